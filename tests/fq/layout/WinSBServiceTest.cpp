// The skinned scroll bars of native windows: user32's scroll functions patched under Wine, the kit
// answering for the windows it took over, the service's window set, its skin attributes, its drawing
// of each part with the skin's textures (pixels), a native list box in a framework window painted by
// it, and the patches counted per service. The patches can be made once per process: the last test of
// this file takes them out.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "PumpMessages.h"
#include "TestFiles.h"
#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "coolsb/CoolScrollBar.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "layout/CJvWinSBService.h"
#include "layout/FqScrollBarApiHooks.h"
#include "FqWin.h"
#include "FqMarkupServices.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"
#include "fq/FqElementApi.h"

namespace {

// The position of a name here is also its row in Entries::bytes, and both loops of Entries run to
// a literal 8. A ninth function needs the array size and both loop bounds changed along with this
// list.
const char *const kHookedNames[] = {"EnableScrollBar", "GetScrollInfo", "GetScrollPos", "GetScrollRange",
                                    "SetScrollInfo", "SetScrollPos", "SetScrollRange", "ShowScrollBar"};
// Only the first eight bytes of each function are compared, so a change further into its code
// would go unnoticed by Unchanged.
const int kEntryBytes = 8;

// user32's entry code as it was before any patch (taken at load, before any test ran).
struct Entries {
    // One row per name in kHookedNames, in the same order.
    BYTE bytes[8][kEntryBytes];
    Entries()
    {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        for (int i = 0; i < 8; ++i)
            memcpy(bytes[i], reinterpret_cast<void *>(GetProcAddress(user32, kHookedNames[i])), kEntryBytes);
    }
    // Reads the live code again and stops at the first row that differs. True therefore means that
    // all eight entries match the copy, while false only says that at least one does not.
    bool Unchanged() const
    {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        for (int i = 0; i < 8; ++i)
            if (memcmp(bytes[i], reinterpret_cast<void *>(GetProcAddress(user32, kHookedNames[i])), kEntryBytes))
                return false;
        return true;
    }
};
// A namespace-scope object, so its constructor runs before main. The shared service is a static
// inside Shared() and is built at its first call, which is what puts this copy ahead of the
// patches.
const Entries g_entries;

// Gives the caller the one counted reference made here, so releasing the returned pointer ends the
// service unless something else took a reference. If CreateInstance fails, created stays null and
// the result is an empty pointer.
atl::CComPtr<CJvWinSBService> NewService()
{
    atl::CComObject<CJvWinSBService> *created = nullptr;
    atl::CComObject<CJvWinSBService>::CreateInstance(&created);
    return atl::CComPtr<CJvWinSBService>(created);
}

// The service every test but the last uses; the last one lets it go.
atl::CComPtr<CJvWinSBService> &Shared()
{
    // Built once, at the first call. It is returned by reference so that the last test can release
    // it in place. After that, Shared() gives back the empty pointer and does not build another
    // service.
    static atl::CComPtr<CJvWinSBService> service = NewService();
    return service;
}

// A 24-bit BMP of one colour (0x00RRGGBB).
std::wstring SolidBmp(const std::wstring &name, DWORD rgb)
{
    const int side = 2, row = 8; // 2 pixels * 3 bytes, padded to 4
    // 14 bytes of file header, 40 of info header, then two rows of 8: 70 bytes in all. Header
    // fields not written below stay zero, which for the compression field means plain uncompressed
    // pixels.
    std::string bytes(54 + row * side, '\0');
    // Copies through memcpy because some fields lie at offsets that are not multiples of four,
    // such as the file size at 2. The bytes land in little-endian order, as the format wants.
    auto put32 = [&](int at, DWORD v) { memcpy(&bytes[at], &v, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<DWORD>(bytes.size()));
    // Where the pixels begin: straight after the two headers.
    put32(10, 54);
    // The size of the info header, which also tells a reader which kind of header it is.
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    // One colour plane and 24 bits per pixel. Both are 16-bit fields, and setting the low byte is
    // enough since the high one is already zero.
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int at = 54 + y * row + x * 3;
            // A BMP stores blue first, so 0x804000 is written as 00 40 80. All pixels are the
            // same, so the bottom-up row order of the format makes no difference.
            bytes[at] = static_cast<char>(rgb & 0xFF);
            bytes[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);
            bytes[at + 2] = static_cast<char>((rgb >> 16) & 0xFF);
        }
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The path depends on the name alone: the same name with another colour goes to the same file.
    std::wstring path = std::wstring(dir) + L"fq_winsb_" + name + L".bmp";
    fqtest::WriteFileBytes(path, bytes);
    return path;
}

// Writes the bitmap to disk and loads it through the texture's file property. When no texture can
// be created, the caller gets an empty pointer and no file is written.
atl::CComPtr<IFqTexture> SolidTexture(const wchar_t *name, DWORD rgb)
{
    atl::CComPtr<IFqTexture> texture = Create<IFqTexture>(IID_IFqTexture);
    if (texture)
        texture->put_file(atl::CComBSTR(SolidBmp(name, rgb).c_str()));
    return texture;
}

atl::CComPtr<IJvData> NewNode()
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

// The name does double duty: it is the attribute the service looks up and also part of the
// bitmap's file name.
void PutTexture(IJvData *node, const wchar_t *name, DWORD rgb)
{
    atl::CComPtr<IFqTexture> texture = SolidTexture(name, rgb);
    node->PutInterface(name, IID_IFqTexture, texture);
}

// The colours in this file are written 0xRRGGBB, while a COLORREF keeps red in the lowest byte.
// 0x804000 becomes 0x004080, the form GetPixel returns.
COLORREF AsPixel(DWORD rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// LBS_NOINTEGRALHEIGHT keeps the box at exactly the height asked for, where it would otherwise
// shrink to whole items. For a child window the menu argument is its identifier, here 7.
HWND NewListBox(HWND parent, int x, int y, int w, int h)
{
    return CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, x, y, w, h,
                           parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
}

// A window whose scroll information nobody but the test sets (a list box keeps its own).
HWND NewPlain(HWND parent, int x, int y, int w, int h)
{
    // Starts with a vertical bar only. The first test relies on the missing WS_HSCROLL to see
    // ShowScrollBar add it.
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, x, y, w, h, parent, nullptr,
                           nullptr, nullptr);
}

// The top-level parent for a test's controls. Destroying it destroys its children too, so a test
// that leaves early through an ASSERT still cleans up its windows.
struct PopupWindow {
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 300, 300, nullptr,
                                nullptr, nullptr, nullptr);
    ~PopupWindow() { DestroyWindow(hwnd); }
};

} // namespace

TEST(WinSBService, PatchesUser32AndLeavesOtherWindowsToTheRealFunctions)
{
    // The first use of Shared() in this file, so this line is where the service is built and the
    // patches go in. The entry comparison below has to come after it.
    ASSERT_TRUE(Shared());
    ASSERT_TRUE(Shared()->HooksInstalled()) << "every user32 entry point could be moved";
    EXPECT_FALSE(g_entries.Unchanged());
    EXPECT_EQ(CoolSB_GetDrawCallback(), Shared()->GetDrawCallback());

    PopupWindow top;
    // Never given to AddWindow, so each patched function has to pass its calls on to the system.
    HWND list = NewPlain(top.hwnd, 0, 0, 100, 100);
    SCROLLINFO set = {sizeof(set), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 200, 20, 50, 0};
    SetScrollInfo(list, SB_VERT, &set, FALSE);
    SCROLLINFO got = {sizeof(got), SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &got));
    EXPECT_EQ(200, got.nMax);
    EXPECT_EQ(20u, got.nPage);
    EXPECT_EQ(50, got.nPos);
    // SetScrollPos returns the position it replaces: 50 from the SetScrollInfo above, then 60 is
    // read back.
    EXPECT_EQ(50, SetScrollPos(list, SB_VERT, 60, FALSE));
    EXPECT_EQ(60, GetScrollPos(list, SB_VERT));
    int minimum = -1, maximum = -1;
    EXPECT_TRUE(SetScrollRange(list, SB_HORZ, 0, 30, FALSE));
    EXPECT_TRUE(GetScrollRange(list, SB_HORZ, &minimum, &maximum));
    EXPECT_EQ(30, maximum);
    EXPECT_TRUE(ShowScrollBar(list, SB_HORZ, TRUE));
    // The window was created without WS_HSCROLL, so finding the style now means the call got
    // through to user32.
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) << "the system's own bar";
    EXPECT_TRUE(EnableScrollBar(list, SB_VERT, ESB_DISABLE_BOTH));
    // Passing calls through must not make the kit take the window over as a side effect.
    EXPECT_FALSE(CoolSB_IsInitialized(list));
}

TEST(WinSBService, AddWindowHandsTheBarsToTheKitOnce)
{
    CJvWinSBService *service = Shared();
    PopupWindow top;
    HWND list = NewPlain(top.hwnd, 0, 0, 120, 100);
    SCROLLINFO before = {sizeof(before), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 90, 10, 30, 0};
    // Set before AddWindow, while the system still owns the bar, so that there is something to
    // take over: maximum 90 and position 30 are read back further down.
    SetScrollInfo(list, SB_VERT, &before, FALSE);

    ASSERT_EQ(S_OK, service->AddWindow(list));
    EXPECT_TRUE(GetPropW(list, COOLSB_PROPERTY));
    EXPECT_EQ(E_FAIL, service->AddWindow(list)) << "added twice";
    CoolSBBarState state = {};
    ASSERT_TRUE(CoolSB_GetBarState(list, SB_VERT, &state));
    // No skin sizes have been read by the shared service at this point, so these are its defaults:
    // 15 for arrow, thickness and smallest thumb.
    EXPECT_EQ(kCoolSBStyleFlat, state.style);
    EXPECT_EQ(15, state.arrowLength);
    EXPECT_EQ(15, state.thickness);
    EXPECT_EQ(15u, state.minThumb);

    // The kit took the window's scroll information over and answers for it now.
    SCROLLINFO got = {sizeof(got), SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &got));
    EXPECT_EQ(90, got.nMax);
    EXPECT_EQ(30, got.nPos);
    // Without SIF_RANGE the maximum stays 90. With a page of 40 the last position is 90 - 40 + 1 =
    // 51, so the requested 200 becomes 51, which is also the return value.
    SCROLLINFO page = {sizeof(page), SIF_PAGE | SIF_POS, 0, 0, 40, 200, 0};
    EXPECT_EQ(51, SetScrollInfo(list, SB_VERT, &page, TRUE)) << "position limited to maximum - page + 1";
    EXPECT_EQ(51, GetScrollPos(list, SB_VERT));
    EXPECT_EQ(51, CoolSB_GetScrollPos(list, SB_VERT));
    // Returns the old position, 51, and limits the new one at the other end: -5 becomes the
    // minimum, 0.
    EXPECT_EQ(51, SetScrollPos(list, SB_VERT, -5, FALSE));
    EXPECT_EQ(0, GetScrollPos(list, SB_VERT));
    // Hiding has to show in two places: the window's WS_VSCROLL style, which other code reads, and
    // the visible flag in the kit's own state.
    EXPECT_TRUE(ShowScrollBar(list, SB_VERT, FALSE));
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    ASSERT_TRUE(CoolSB_GetBarState(list, SB_VERT, &state));
    EXPECT_FALSE(state.visible);
    EXPECT_TRUE(ShowScrollBar(list, SB_VERT, TRUE));
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);

    EXPECT_EQ(S_OK, service->RemoveWindow(list));
    EXPECT_FALSE(GetPropW(list, COOLSB_PROPERTY));
    // The first removal already dropped the window, so a second one fails just as adding twice
    // does.
    EXPECT_EQ(E_FAIL, service->RemoveWindow(list));
    EXPECT_EQ(E_FAIL, service->AddWindow(nullptr));
    EXPECT_FALSE(service->IsRecorded(nullptr)) << "a window the kit refused is not recorded";
    // A handle that is not null but no longer names a window. AddWindow must fail on it and leave
    // no record behind.
    HWND gone = NewListBox(top.hwnd, 0, 0, 10, 10);
    DestroyWindow(gone);
    EXPECT_EQ(E_FAIL, service->AddWindow(gone));
    EXPECT_FALSE(service->IsRecorded(gone));
}

// The common controls' list and tree views set their scroll information through user32's exported
// functions, so the patches route it to the kit: the kit's bar follows the items, and the control
// scrolls by the kit's position. (Wine's own edit and list box inside user32 call the lower layer
// directly and are not routed.)
HWND NewView(HWND parent, bool tree, int x, int y, int w, int h)
{
    // The tree view needs no more set-up than this, while the list view below also gets a column.
    if (tree)
        return CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, x, y, w, h, parent, nullptr,
                               nullptr, nullptr);
    HWND view = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LVS_REPORT |
                                LVS_NOCOLUMNHEADER, x, y, w, h, parent, nullptr, nullptr, nullptr);
    // In report mode a list view shows its rows only once it has a column. Half the window's width
    // keeps the column narrower than the client area, so no horizontal bar is needed for it.
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = w / 2;
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    return view;
}

void AddRows(HWND view, bool tree, int rows)
{
    for (int i = 0; i < rows; ++i) {
        if (tree) {
            TVINSERTSTRUCTW insert = {};
            // hParent stays null from the zeroed struct, which makes each node a root item. With
            // no nesting, every node counts as one row of the scroll range.
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            insert.item.pszText = const_cast<LPWSTR>(L"node");
            SendMessageW(view, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
        } else {
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(L"row");
            SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    // Paints and then handles waiting messages, so the control has settled its scroll information
    // before the caller reads it from the kit.
    UpdateWindow(view);
    PumpMessages();
}

void InitCommonViews()
{
    // Registers the window classes that NewView creates. Without them CreateWindowExW would have
    // no such class. Calling it again in each test does no harm.
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&classes);
}

TEST(WinSBService, NativeListAndTreeScrollCallsReachTheKit)
{
    CJvWinSBService *service = Shared();
    InitCommonViews();
    PopupWindow top;
    const int kRows = 60;
    for (bool tree : {false, true}) {
        const char *kind = tree ? "tree" : "list";
        HWND view = NewView(top.hwnd, tree, 0, 0, 120, 100);
        ASSERT_EQ(S_OK, service->AddWindow(view)) << kind;
        AddRows(view, tree, kRows);
        SCROLLINFO kit = {sizeof(kit), SIF_ALL};
        ASSERT_TRUE(CoolSB_GetScrollInfo(view, SB_VERT, &kit)) << kind;
        // Both controls count rows from zero, so 60 rows give a maximum of 59.
        EXPECT_EQ(kRows - 1, kit.nMax) << kind;
        EXPECT_GT(kit.nPage, 0u) << kind;
        CoolSBBarState state = {};
        ASSERT_TRUE(CoolSB_GetBarState(view, SB_VERT, &state));
        EXPECT_TRUE(state.visible) << kind;
        EXPECT_EQ(15, state.windowRect.right - state.windowRect.left) << kind;

        // Sent to the control as a scroll bar would send it. Each line is one row in both
        // controls, so two of them bring the kit's position to 2.
        SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        PumpMessages();
        EXPECT_EQ(2, CoolSB_GetScrollPos(view, SB_VERT)) << kind;
        // Given back before it is destroyed, so the shared service carries no record of a dead
        // window into the next pass or test.
        service->RemoveWindow(view);
        DestroyWindow(view);
    }
}

// The kit's own hit testing and tracking: a press on the down arrow scrolls the control a line, a
// thumb dragged down scrolls it through SB_THUMBTRACK.
TEST(WinSBService, PressesOnTheSkinnedBarScrollTheControl)
{
    CJvWinSBService *service = Shared();
    InitCommonViews();
    PopupWindow top;
    HWND view = NewView(top.hwnd, false, 0, 0, 120, 100);
    ASSERT_EQ(S_OK, service->AddWindow(view));
    AddRows(view, false, 60);
    CoolSBBarState state = {};
    ASSERT_TRUE(CoolSB_GetBarState(view, SB_VERT, &state));
    RECT frame;
    GetWindowRect(view, &frame);
    // The kit's windowRect is measured from the window's top left corner, while non-client mouse
    // messages carry screen coordinates. Adding the frame's origin turns one into the other.
    auto screen = [&](int x, int y) { return MAKELPARAM(frame.left + x, frame.top + y); };
    int x = (state.windowRect.left + state.windowRect.right) / 2;
    // Three pixels above the bar's bottom edge, well inside a 15-pixel arrow.
    LPARAM downArrow = screen(x, state.windowRect.bottom - 3);
    EXPECT_EQ(HTVSCROLL, SendMessageW(view, WM_NCHITTEST, 0, downArrow));
    SendMessageW(view, WM_NCLBUTTONDOWN, HTVSCROLL, downArrow);
    EXPECT_EQ(view, GetCapture()) << "tracking the press";
    // Ends the tracking, which must also give up the capture.
    SendMessageW(view, WM_LBUTTONUP, 0, 0);
    EXPECT_NE(view, GetCapture());
    // One press and release is one line. The kit's position and the list's own top row must agree
    // on it, since either could move without the other.
    EXPECT_EQ(1, CoolSB_GetScrollPos(view, SB_VERT));
    EXPECT_EQ(1, SendMessageW(view, LVM_GETTOPINDEX, 0, 0));

    // The thumb sits below the up arrow; drag it half the track down.
    LPARAM thumb = screen(x, state.windowRect.top + state.arrowLength + 2);
    // The grab point is two pixels past the arrow. The thumb has to cover it even though the
    // position is already 1 from the arrow press.
    SendMessageW(view, WM_NCLBUTTONDOWN, HTVSCROLL, thumb);
    // Halfway down the whole bar. The press took screen coordinates, but WM_MOUSEMOVE and
    // WM_LBUTTONUP carry client ones, hence the conversion.
    POINT to = {frame.left + x, frame.top + (state.windowRect.top + state.windowRect.bottom) / 2};
    ScreenToClient(view, &to);
    SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    PumpMessages();
    int first = static_cast<int>(SendMessageW(view, LVM_GETTOPINDEX, 0, 0));
    // The exact row depends on the row height and so on the font, which is why only a lower bound
    // is checked. The kit and the view must still agree exactly.
    EXPECT_GT(first, 10) << "the view followed the thumb";
    EXPECT_EQ(first, CoolSB_GetScrollPos(view, SB_VERT));
    service->RemoveWindow(view);
}

namespace {
// File-scope variables because a window procedure gets no pointer of the test's own to reach its
// data through.
WNDPROC g_beneath = nullptr;
int g_seen = 0;
// Counts a single message, LVM_GETITEMCOUNT, and hands every message down the chain, so the
// control behaves as if this procedure were not there.
LRESULT CALLBACK Counting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == LVM_GETITEMCOUNT)
        ++g_seen;
    return CallWindowProcW(g_beneath, hwnd, message, wParam, lParam);
}
} // namespace

// Someone subclassed the control after the kit took it: giving it back keeps every message flowing to
// the control's own procedure.
TEST(WinSBService, WindowSubclassedOverTheKitStillWorksWhenGivenBack)
{
    CJvWinSBService *service = Shared();
    InitCommonViews();
    PopupWindow top;
    HWND view = NewView(top.hwnd, false, 0, 0, 120, 100);
    ASSERT_EQ(S_OK, service->AddWindow(view));
    AddRows(view, false, 5);
    // AddWindow has already run, so the procedure returned here is the kit's. Counting sits on top
    // of it and calls it for each message.
    g_beneath = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Counting)));
    // The kit cannot take itself out by restoring the old procedure, as that would cut Counting
    // off. The property goes, but the kit's procedure stays in the chain and must keep forwarding.
    ASSERT_EQ(S_OK, service->RemoveWindow(view));
    EXPECT_FALSE(GetPropW(view, COOLSB_PROPERTY));
    // Cleared here so that only the message sent on the next line is counted.
    g_seen = 0;
    EXPECT_EQ(5, SendMessageW(view, LVM_GETITEMCOUNT, 0, 0)) << "the list view still answers";
    EXPECT_EQ(1, g_seen);
    EXPECT_EQ(E_FAIL, service->AddWindow(view)) << "the kit's procedure is still in the chain";
    DestroyWindow(view);
}

TEST(WinSBService, SkinSizesReachEveryRecordedWindow)
{
    CJvWinSBService *service = Shared();
    PopupWindow top;
    HWND a = NewListBox(top.hwnd, 0, 0, 100, 100), b = NewListBox(top.hwnd, 100, 0, 100, 100);
    ASSERT_EQ(S_OK, service->AddWindow(a));
    ASSERT_EQ(S_OK, service->AddWindow(b));
    atl::CComPtr<IJvData> node = NewNode();
    // Width and height differ on purpose: the checks below can then tell which one feeds which
    // size. Width 20 becomes the thickness and the smallest thumb, height 12 the arrow length, for
    // both bars alike.
    node->PutInt(L"scrollBarWidth", 20);
    node->PutInt(L"scrollBarHeight", 12);
    EXPECT_EQ(S_OK, service->ReadSkinConfig(node));
    // Without a node the call reports S_FALSE and leaves the sizes alone, as the 12 and 20 read
    // next show.
    EXPECT_EQ(S_FALSE, service->ReadSkinConfig(nullptr));
    for (HWND window : {a, b})
        for (int bar : {SB_HORZ, SB_VERT}) {
            CoolSBBarState state = {};
            ASSERT_TRUE(CoolSB_GetBarState(window, bar, &state));
            EXPECT_EQ(12, state.arrowLength);
            EXPECT_EQ(20, state.thickness);
            EXPECT_EQ(20u, state.minThumb);
        }
    // A recorded window destroyed without RemoveWindow is skipped.
    DestroyWindow(a);
    // Also puts the shared service back to 15 by 15, which later tests count on for their pixel
    // positions.
    node->PutInt(L"scrollBarWidth", 15);
    node->PutInt(L"scrollBarHeight", 15);
    EXPECT_EQ(S_OK, service->ReadSkinConfig(node));
    CoolSBBarState state = {};
    ASSERT_TRUE(CoolSB_GetBarState(b, SB_VERT, &state));
    EXPECT_EQ(15, state.thickness);
    // Drops the record of the window destroyed above, which the service still holds.
    service->RemoveWindow(a);
    service->RemoveWindow(b);
}

TEST(WinSBService, ElementTakesTheSkinConfigName)
{
    IFqWinSBElement *element = Shared()->GetElement();
    ASSERT_TRUE(element);
    atl::CComBSTR config;
    // The returned string belongs to the caller, and the CComBSTR frees it.
    element->get_config(&config);
    EXPECT_STREQ(L"winsbservice", config.m_str);
    // Attributes the element reads go on to the skin.
    atl::CComPtr<IJvData> node = NewNode();
    node->PutInt(L"scrollBarWidth", 17);
    element->ParseAttributes(node);
    EXPECT_EQ(17, Shared()->GetBarWidth());
    // Puts the shared service's width back to 15 for the tests that follow.
    node->PutInt(L"scrollBarWidth", 15);
    element->ParseAttributes(node);
}

namespace {
// A configuration named "winsbservice" that applies fixed attributes, as the skin's configuration does.
class SkinConfigAgent : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public IFqElementImpl<SkinConfigAgent, IFqConfigAgent, &IID_IFqConfigAgent> {
public:
    // IFqElement and IDispatch are both answered through the IFqConfigAgent pointer, so a caller
    // asking for any of the three gets the same interface pointer.
    BEGIN_COM_MAP(SkinConfigAgent)
        COM_INTERFACE_ENTRY(IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IFqElement, IFqConfigAgent)
        COM_INTERFACE_ENTRY2(IDispatch, IFqConfigAgent)
    END_COM_MAP()
    SkinConfigAgent() { m_impl.SetOwner(static_cast<IFqConfigAgent *>(this)); }
    CFqElement &GetImpl() { return m_impl; }

    // What Apply hands to the element. It has to be filled in before a service is created, since
    // Apply runs while that happens.
    atl::CComPtr<IJvData> attributes;
    int applied = 0;

    // Counts the call before looking at the element, so a call with null is counted too, though it
    // returns E_FAIL. Otherwise the result is that of the element's own parsing.
    STDMETHOD(Apply)(IFqElement *element, long) override
    {
        ++applied;
        return element ? element->ParseAttributes(attributes) : E_FAIL;
    }
    // From here to Reapply the calls report success and do nothing, apart from IsUsed, which says
    // TRUE.
    STDMETHOD(PrepareMetadata)(IJvData *) override { return S_OK; }
    STDMETHOD(Notify)(IFqElement *) override { return S_OK; }
    STDMETHOD(IsUsed)(BOOL *used) override { *used = TRUE; return S_OK; }
    STDMETHOD(AddElement)(IFqElement *) override { return S_OK; }
    STDMETHOD(RemoveElement)(IFqElement *) override { return S_OK; }
    STDMETHOD(Reapply)() override { return S_OK; }
    // The property calls from here on are refused. The getters leave their out argument unwritten,
    // so a caller must look at the result first.
    STDMETHOD(get_configType)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_configType)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_comboConfig)(BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(put_comboConfig)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_configProp)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_configProp)(IJvArray *) override { return E_NOTIMPL; }
    STDMETHOD(get_configEffect)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_configEffect)(IJvArray *) override { return E_NOTIMPL; }
    STDMETHOD(get_configPost)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_configPost)(BOOL) override { return E_NOTIMPL; }

private:
    CFqElement m_impl;
};
} // namespace

// A new service's element takes the configuration "winsbservice": its attributes become the skin.
TEST(WinSBService, NewServiceReadsTheSkinConfiguration)
{
    atl::CComObject<SkinConfigAgent> *created = nullptr;
    atl::CComObject<SkinConfigAgent>::CreateInstance(&created);
    // Holds the reference that keeps the agent alive. The raw pointer beside it is only for
    // reaching the test's own fields.
    atl::CComPtr<IFqConfigAgent> agent(created);
    // Name and attributes come first, then the registration, then the service. The service looks
    // for its configuration while it is being created, so anything set later would miss it.
    created->put_name(atl::CComBSTR(L"winsbservice"));
    created->attributes = NewNode();
    PutTexture(created->attributes, L"bkgCross", 0x405060);
    created->attributes->PutInt(L"scrollBarWidth", 18);
    atl::CComPtr<IFqConfigAgentMgr> manager;
    ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&manager) && manager);
    ASSERT_EQ(S_OK, manager->RegisterAgent(agent));

    atl::CComPtr<CJvWinSBService> service = NewService();
    EXPECT_EQ(1, created->applied);
    EXPECT_EQ(18, service->GetBarWidth());
    // The attributes have no scrollBarHeight, so the height stays at its default while the width
    // becomes 18.
    EXPECT_EQ(int(CJvWinSBService::kDefaultBarSize), service->GetBarHeight());
    EXPECT_TRUE(service->GetTexture(CJvWinSBService::BkgCross));
    // Taken out so that services made by later tests do not start with this skin.
    // EachPartIsDrawnWithItsTextures expects a new service to have no bkgCross.
    manager->RemoveAgent(atl::CComBSTR(L"winsbservice"));
    // Released by hand, ahead of the scope's end, so that the count below no longer includes it.
    // The remaining 1 is the shared service, which an earlier test has created.
    service.Release();
    EXPECT_EQ(1, ScrollBarApiHookUsers()) << "the shared service still holds the patches";
}

namespace {
// Each texture has a colour of its own, and none equals the fill used under them, so a wrong pixel
// tells which texture was drawn by mistake.
const DWORD kBkgVert = 0xFF0000, kArrowUp = 0x0000FF, kArrowUpDown = 0x000080, kBarVert = 0x00FF00,
            kBarVertDown = 0x008000, kBarVertHover = 0x00C000, kBkgHorz = 0xFFFF00, kArrowLeftHover = 0x00FFFF,
            kBkgCross = 0xFF00FF, kArrowDown = 0x804000;
}

struct PartCase {
    UINT bar, part, state;
    DWORD expected; // what covers the part's rectangle; 0xFFFFFFFF: nothing drawn
};

// The service lives until Fq stops: its element and the textures it holds are kept for the process
// (left out of a window's count), a replaced texture no longer, and a service that goes lets go of all.
TEST(WinSBService, WhatTheServiceHoldsIsKeptForTheProcess)
{
    // The shared service already has kept elements of its own, so all the checks are made against
    // this starting count.
    const unsigned int before = GetFqKeptElementCount();
    {
        atl::CComPtr<CJvWinSBService> service = NewService();
        ASSERT_TRUE(service);
        EXPECT_EQ(before + 1, GetFqKeptElementCount()) << "its element";
        atl::CComPtr<IJvData> first = NewNode(), second = NewNode();
        PutTexture(first, L"bkgVert", 0x102030);
        PutTexture(first, L"bkgHorz", 0x203040);
        ASSERT_EQ(S_OK, service->ReadSkinConfig(first));
        EXPECT_EQ(before + 3, GetFqKeptElementCount()) << "and its two textures";
        PutTexture(second, L"bkgVert", 0x304050);
        // The second node has no bkgHorz, and the old one stays. The count is still element, old
        // bkgHorz and new bkgVert: three. A name missing from a node does not clear the texture
        // already held.
        ASSERT_EQ(S_OK, service->ReadSkinConfig(second));
        EXPECT_EQ(before + 3, GetFqKeptElementCount()) << "the replaced texture (still alive in its node) is not kept";
    }
    // The service and both nodes left with the block, so nothing of theirs may remain in the
    // count.
    EXPECT_EQ(before, GetFqKeptElementCount());
}

TEST(WinSBService, EachPartIsDrawnWithItsTextures)
{
    atl::CComPtr<CJvWinSBService> service = NewService();
    atl::CComPtr<IJvData> node = NewNode();
    PutTexture(node, L"bkgVert", kBkgVert);
    PutTexture(node, L"arrowUpNormal", kArrowUp);
    PutTexture(node, L"arrowUpDown", kArrowUpDown);
    PutTexture(node, L"arrowDownNormal", kArrowDown);
    PutTexture(node, L"barVertNormal", kBarVert);
    PutTexture(node, L"barVertHover", kBarVertHover);
    PutTexture(node, L"barVertDown", kBarVertDown);
    PutTexture(node, L"bkgHorz", kBkgHorz);
    PutTexture(node, L"arrowLeftHover", kArrowLeftHover);
    node->PutInt(L"bkgCross", 5); // not a texture: the field stays empty
    ASSERT_EQ(S_OK, service->ReadSkinConfig(node));
    EXPECT_TRUE(service->GetTexture(CJvWinSBService::BkgVert));
    EXPECT_FALSE(service->GetTexture(CJvWinSBService::BkgCross));

    // kUntouched fills the bitmap before each case. kNothing has its top byte set, so it cannot be
    // mistaken for a 24-bit colour.
    const DWORD kUntouched = 0x123456, kNothing = 0xFFFFFFFF;
    // An arrow without a texture for its state shows the bar's background, and a disabled arrow
    // uses the normal texture. A thumb gets no such background: the horizontal one has no texture
    // and leaves the pixels alone, though bkgHorz is set.
    const PartCase cases[] = {
        {SB_VERT, kCoolSBPartFirstArrow, kCoolSBStateNormal, kArrowUp},
        {SB_VERT, kCoolSBPartFirstArrow, kCoolSBStatePressed, kArrowUpDown},
        {SB_VERT, kCoolSBPartFirstArrow, kCoolSBStateHot, kBkgVert}, // no arrowUpHover: the background shows
        {SB_VERT, kCoolSBPartSecondArrow, kCoolSBStateDisabled, kArrowDown},
        {SB_VERT, kCoolSBPartTrackBefore, kCoolSBStateNormal, kBkgVert},
        {SB_VERT, kCoolSBPartTrackAfter, kCoolSBStatePressed, kBkgVert},
        {SB_VERT, kCoolSBPartThumb, kCoolSBStatePressed, kBarVertDown},
        {SB_VERT, kCoolSBPartThumb, kCoolSBStateHot, kBarVertHover},
        {SB_VERT, kCoolSBPartThumb, kCoolSBStateNormal, kBarVert},
        {SB_VERT, 4, kCoolSBStateNormal, kNothing},
        {SB_HORZ, kCoolSBPartFirstArrow, kCoolSBStateHot, kArrowLeftHover},
        {SB_HORZ, kCoolSBPartFirstArrow, kCoolSBStateNormal, kBkgHorz},
        {SB_HORZ, kCoolSBPartThumb, kCoolSBStateNormal, kNothing},
        {kCoolSBCorner, 0, kCoolSBStateNormal, kNothing}, // no bkgCross
    };
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, not from dc: a new memory DC holds a one-pixel monochrome bitmap,
    // and a bitmap compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (const PartCase &c : cases) {
        // Filled afresh for each case, so that what the case before drew cannot pass for this
        // one's result.
        HBRUSH fill = CreateSolidBrush(AsPixel(kUntouched));
        RECT all = {0, 0, 16, 16};
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        CoolSBCustomDraw record = {};
        record.code = kCoolSBCustomDrawCode;
        record.stage = kCoolSBStageItem;
        record.dc = dc;
        // Right and bottom are exclusive: pixels 2 to 11 belong to the part. The test reads (6, 6)
        // inside it and (13, 13) outside.
        record.rect = {2, 2, 12, 12};
        record.part = c.part;
        record.state = c.state;
        record.bar = c.bar;
        // The answer is the same for the cases where nothing is drawn. The kit is told to skip its
        // default drawing there too, so no system-coloured part shows up in a skinned bar.
        EXPECT_EQ(kCoolSBSkipDefault, service->OnCustomDraw(kCoolSBCustomDrawCode, &record));
        COLORREF expected = AsPixel(c.expected == kNothing ? kUntouched : c.expected);
        EXPECT_EQ(expected, GetPixel(dc, 6, 6)) << "bar " << c.bar << " part " << c.part << " state " << c.state;
        EXPECT_EQ(AsPixel(kUntouched), GetPixel(dc, 13, 13)) << "outside the part";
    }
    // The stage before painting carries no DC here and still gets the skip answer. The missing DC
    // matters only for the item stage, below.
    CoolSBCustomDraw pre = {};
    pre.stage = kCoolSBStagePrePaint;
    EXPECT_EQ(kCoolSBSkipDefault, service->OnCustomDraw(kCoolSBCustomDrawCode, &pre));
    // An unknown bar gets 0, unlike the unknown part in the table, which still gets the skip
    // answer.
    CoolSBCustomDraw odd = {};
    odd.stage = kCoolSBStageItem;
    odd.dc = dc;
    odd.bar = 2;
    EXPECT_EQ(0, service->OnCustomDraw(kCoolSBCustomDrawCode, &odd)) << "no such bar";
    odd.dc = nullptr;
    odd.bar = SB_VERT;
    EXPECT_EQ(0, service->OnCustomDraw(kCoolSBCustomDrawCode, &odd)) << "no DC to draw into";
    // The bitmap has to leave the DC before it is deleted, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// A native list view inside a framework window: its vertical bar is painted by the kit through the
// service with the skin's textures.
TEST(WinSBService, ListViewInAFrameworkWindowShowsTheSkinnedBar)
{
    CJvWinSBService *service = Shared();
    // Read into the shared service, since it is the one AddWindow is called on below. These
    // textures stay with it after the test.
    atl::CComPtr<IJvData> node = NewNode();
    PutTexture(node, L"bkgVert", kBkgVert);
    PutTexture(node, L"arrowUpNormal", kArrowUp);
    PutTexture(node, L"arrowDownNormal", kArrowDown);
    PutTexture(node, L"barVertNormal", kBarVert);
    ASSERT_EQ(S_OK, service->ReadSkinConfig(node));

    atl::CComPtr<IFqWin> win = Create<IFqWin>(IID_IFqWin);
    ASSERT_TRUE(win);
    // WS_CLIPCHILDREN keeps the parent's painting out of the list's area, so the pixels read below
    // are the list's own.
    ASSERT_EQ(S_OK, win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, L"skinned bars", 60, 60,
                                   300, 240, nullptr, nullptr));
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);
    ASSERT_TRUE(hwnd);
    InitCommonViews();
    HWND list = NewView(hwnd, false, 20, 20, 150, 180);
    ASSERT_EQ(S_OK, service->AddWindow(list));
    AddRows(list, false, 100);
    // The bar lies in the non-client area, which is repainted only with RDW_FRAME. RDW_ALLCHILDREN
    // carries this to the list, and RDW_UPDATENOW has it painted before the call returns.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();

    CoolSBBarState state = {};
    ASSERT_TRUE(CoolSB_GetBarState(list, SB_VERT, &state));
    ASSERT_TRUE(state.visible);
    const RECT &bar = state.windowRect;
    int x = (bar.left + bar.right) / 2;
    // A window DC covers the non-client area and starts at the window's corner, the same origin as
    // windowRect. GetDC would reach the client area only.
    HDC dc = GetWindowDC(list);
    // Seven pixels in from either end is about the middle of a 15-pixel arrow.
    EXPECT_EQ(AsPixel(kArrowUp), GetPixel(dc, x, bar.top + 7)) << "up arrow";
    EXPECT_EQ(AsPixel(kArrowDown), GetPixel(dc, x, bar.bottom - 7)) << "down arrow";
    // 18 pixels from the top is three past the arrow, where the thumb lies at position 0. 18 from
    // the bottom is track, as 100 rows leave the thumb far too short to reach it.
    EXPECT_EQ(AsPixel(kBarVert), GetPixel(dc, x, bar.top + 15 + 3)) << "thumb at the top";
    EXPECT_EQ(AsPixel(kBkgVert), GetPixel(dc, x, bar.bottom - 15 - 3)) << "track below the thumb";
    ReleaseDC(list, dc);

    service->RemoveWindow(list);
    DestroyWindow(hwnd);
    PumpMessages();
}

// Last: the patches belong to every living service; they go with the last one, and the kit's drawing
// callback goes over to the services that remain.
TEST(WinSBService, PatchesStayWhileAnyServiceLivesAndGoWithTheLast)
{
    atl::CComPtr<CJvWinSBService> second = NewService();
    // The patches are in already through the shared service. A further service joins them and
    // reports them as installed, and the drawing callback moves to it as the newest.
    ASSERT_TRUE(second->HooksInstalled());
    EXPECT_EQ(CoolSB_GetDrawCallback(), second->GetDrawCallback());
    PopupWindow top;
    HWND list = NewListBox(top.hwnd, 0, 0, 100, 100);
    // Recorded by the shared service, not by the second, so the window must stay with the kit when
    // the second one goes.
    ASSERT_EQ(S_OK, Shared()->AddWindow(list));
    second.Release();
    EXPECT_EQ(1, ScrollBarApiHookUsers());
    EXPECT_EQ(CoolSB_GetDrawCallback(), Shared()->GetDrawCallback()) << "handed to the service that lives";
    SCROLLINFO info = {sizeof(info), SIF_RANGE, 0, 77, 0, 0, 0};
    SetScrollInfo(list, SB_VERT, &info, FALSE);
    // Asks the kit directly instead of user32, so 77 can be found only if the patched
    // SetScrollInfo passed it on. A failed call gives -1.
    EXPECT_EQ(77, CoolSB_GetScrollInfo(list, SB_VERT, &info) ? info.nMax : -1) << "still routed to the kit";

    // Empties the static pointer itself, so Shared() returns null from here on. Any test that uses
    // it has to be placed before this one, as tests in a suite run in the order they are written.
    Shared().Release();
    EXPECT_EQ(0, ScrollBarApiHookUsers());
    // The entry bytes are back as they were copied at load, and the kit no longer has a callback
    // into a service that is gone.
    EXPECT_TRUE(g_entries.Unchanged());
    EXPECT_EQ(nullptr, CoolSB_GetDrawCallback());
    EXPECT_FALSE(GetPropW(list, COOLSB_PROPERTY)) << "its windows were given back";

    // The trampolines are spent: a later service cannot patch again, and its windows keep the system's bars.
    atl::CComPtr<CJvWinSBService> late = NewService();
    EXPECT_FALSE(late->HooksInstalled());
    // A service without the patches refuses windows, because scroll calls for them would go on
    // reaching the system and not the kit.
    EXPECT_EQ(E_FAIL, late->AddWindow(list));
    EXPECT_FALSE(late->IsRecorded(list));
    // The late service's attempt must not have left any entry half changed.
    EXPECT_TRUE(g_entries.Unchanged());
}
