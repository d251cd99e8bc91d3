// The skin button's painting (pixels of its bitmaps), its toggle mode, and the hyperlink's target
// through a recorder of the shell's calls.
#include "CCheckTreeCtrl.h"
#include "CEditExLite.h"
#include "CHyperLink.h"
#include "CSkinButtonLite.h"
#include "TestFolder.h"
#include "WizardResource.h"

#include "mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Colours of the test bitmaps: dark edge columns, and the face of each look.
const COLORREF kEdge = RGB(60, 60, 60);
// The faces differ from each other, from the edge and from the canvas's white, so one pixel is
// enough to tell which look was painted.
const COLORREF kNormalFace = RGB(220, 220, 220);
const COLORREF kPressedFace = RGB(150, 170, 210);
const COLORREF kAlternateFace = RGB(240, 220, 160);

// A bitmap in memory to paint on and read pixels from. It owns its device context and bitmap and
// releases both when it leaves its scope.
class Canvas
{
public:
    Canvas(int w, int h)
    {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with m_dc: a new memory context holds a
        // monochrome bitmap, and a bitmap made from it would lose the colours.
        m_bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT rc = {0, 0, w, h};
        // White is none of the test colours, so a pixel that was not painted fails the comparison.
        FillRect(m_dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // The bitmap has to be taken out of the context before it is deleted, because GDI does not
        // delete a bitmap that is still selected.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Loads the normal look from the program's resources. The caller owns the bitmap and deletes it;
// the result is null if loading fails.
HBITMAP Normal()
{
    return static_cast<HBITMAP>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_SKINBTN_NORMAL), IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
}

TEST(SkinButtonPaint, ExactSizeIsOneCopyAndWiderKeepsEdgesAndRepeatsTheMiddle)
{
    HBITMAP bitmap = Normal();
    ASSERT_TRUE(bitmap);
    {
        // At 66 pixels, the width taken as one exact copy, columns 62 and 65 fall in the right
        // edge and 33 in the middle.
        Canvas c(66, 20);
        CSkinButtonLite::PaintStretched(c.dc(), RECT{0, 0, 66, 20}, bitmap);
        EXPECT_EQ(kEdge, c.At(0, 10));
        EXPECT_EQ(kEdge, c.At(65, 10));
        EXPECT_EQ(kEdge, c.At(62, 10));
        EXPECT_EQ(kNormalFace, c.At(33, 10));
    }
    {
        Canvas c(150, 20);
        CSkinButtonLite::PaintStretched(c.dc(), RECT{0, 0, 150, 20}, bitmap);
        // At 150 pixels the edges keep their five columns on each side, 0 to 4 and 145 to 149.
        // They are not stretched with the button.
        for (int x : {0, 4, 145, 149})
            EXPECT_EQ(kEdge, c.At(x, 10)) << x;
        // Columns 5 and 144 are the first and last of the middle part. The 140 columns between the
        // edges are filled by repeating the bitmap's middle.
        for (int x : {5, 60, 75, 100, 144})
            EXPECT_EQ(kNormalFace, c.At(x, 10)) << x;
    }
    DeleteObject(bitmap);
}

// Fixture with a real button in a visible parent window. Face() reports which look the button
// paints in its current state.
class SkinButtonWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(m_parent);
        // The pointer far away, so the button is not hovered.
        SetCursorPos(1200, 1000);
        // Created as an ordinary push button on purpose, so the test can see the control switch
        // itself to owner drawing.
        ASSERT_TRUE(m_button.Create(L"&OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 150, 20},
                                    CWnd::FromHandle(m_parent), 100));
    }
    void TearDown() override
    {
        m_button.DestroyWindow();
        DestroyWindow(m_parent);
    }
    // Calls DrawItem with a hand-made record and returns one pixel. The record's item state stays
    // 0, so a pressed look can only come from the button's own toggle state. The point (20, 3)
    // lies beyond the five edge columns and so shows the face.
    COLORREF Face()
    {
        Canvas c(150, 20);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.hwndItem = m_button.m_hWnd;
        dis.hDC = c.dc();
        dis.rcItem = RECT{0, 0, 150, 20};
        m_button.DrawItem(&dis);
        return c.At(20, 3);
    }
    HWND m_parent = nullptr;
    CSkinButtonLite m_button;
};

TEST_F(SkinButtonWindow, BecomesOwnerDrawnAndPaintsItsLooks)
{
    ASSERT_TRUE(m_button.AreBitmapsLoaded());
    // The button type is a number within the masked bits, not a single flag, so the whole masked
    // value is compared.
    EXPECT_EQ(DWORD(BS_OWNERDRAW), m_button.GetStyle() & BS_TYPEMASK);
    EXPECT_EQ(kNormalFace, Face());
    m_button.m_alternate = TRUE;
    EXPECT_EQ(kAlternateFace, Face());
    m_button.m_alternate = FALSE;

    // Toggle mode: pressed look after the first click, normal after the second.
    m_button.SetToggle(TRUE);
    for (int click = 1; click <= 2; ++click)
    {
        SendMessageW(m_button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(m_button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        // The state changes once for each full click, down and up: on after the first, off after
        // the second.
        EXPECT_EQ(click == 1, m_button.IsToggled() != FALSE);
        EXPECT_EQ(click == 1 ? kPressedFace : kNormalFace, Face()) << click;
    }
    // Flat never shows the pressed look.
    SendMessageW(m_button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(m_button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The click just sent was the third and left the button toggled on. Without the flat setting
    // Face() would give the pressed colour here.
    m_button.m_flat = TRUE;
    EXPECT_EQ(kNormalFace, Face());
}

// ---- hyperlink ---------------------------------------------------------------------------------------

struct ShellCall
{
    // What was to be started: the browser's path, or the URL itself when the shell is left to
    // choose the program.
    std::wstring file;
    std::wstring params;
};
// Global because the replaced function is a plain function pointer and cannot carry an object
// along.
std::vector<ShellCall> g_shell;
// Result handed back to the link. ShellExecute reports success by a value above 32, so 42 counts
// as started and 2 as failed.
INT_PTR g_shellResult = 42;

// Records the target and parameters in the order of the calls and starts nothing. Null strings are
// stored as empty ones, so the cases can write L"" for both.
HINSTANCE WINAPI RecordShell(HWND, LPCWSTR, LPCWSTR file, LPCWSTR params, LPCWSTR, INT)
{
    g_shell.push_back({file ? file : L"", params ? params : L""});
    return reinterpret_cast<HINSTANCE>(g_shellResult);
}

// Key under HKEY_LOCAL_MACHINE whose value EXE holds the path of the browser to prefer.
const wchar_t kBrowserKey[] = L"SOFTWARE\\Oskarn\\Wendrik";

// Fixture that sends the link's shell calls to RecordShell and clears the browser key after each
// test, so one test's browser does not reach the next.
class HyperLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_shell.clear();
        g_shellResult = 42;
        m_link.SetShellExecute(RecordShell);
    }
    // Also runs for tests that never created the key. The failure is ignored then.
    void TearDown() override { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kBrowserKey); }
    void SetBrowser(const std::wstring& path)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kBrowserKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                                 &key, nullptr));
        // The size is given in bytes and includes the terminator, as REG_SZ data needs. Setting
        // the value again replaces the path of the previous case.
        RegSetValueExW(key, L"EXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD((path.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    TestFolder m_dir;
    CHyperLink m_link;
};

// An http address goes to the registered browser first and falls back to the shell if the browser
// cannot be used or does not start. The mailto case has other text in front of the word, so it is
// recognised inside the address and not just at its beginning.
TEST_F(HyperLinkTest, TargetByUrlAndBrowser)
{
    const std::wstring browser = m_dir / L"Wendrik.exe";
    // The file only has to exist. Nothing runs it, because the recorder takes the call.
    ASSERT_TRUE(TestFolder::WriteFile(browser, "MZ"));
    // A folder whose attributes carry more than the directory bit (a dot name is hidden under Wine).
    const std::wstring folder = m_dir / L".Wendrik";
    CreateDirectoryW(folder.c_str(), nullptr);
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    // The browser gets the address in quotes, with one character of code 2 between the address and
    // the closing quote. The fallback passes the bare address.
    const std::wstring quoted = std::wstring(L"\"http://a.example/\x0002\"");
    const struct
    {
        const char* name;
        std::wstring browserPath;  // "" none
        const wchar_t* url;
        // Returned for each call of the case. With 2 the fallback is reported as failed too, and
        // still no third call may follow.
        INT_PTR browserResult;
        std::vector<ShellCall> calls;
    } cases[] = {
        {"browser installed", browser, L"http://a.example/", 42, {{browser, quoted}}},
        {"mailto goes to the shell", browser, L"x mailto:someone@a.example", 42, {{L"x mailto:someone@a.example", L""}}},
        {"browser fails to start", browser, L"http://a.example/", 2, {{browser, quoted}, {L"http://a.example/", L""}}},
        {"browser path is a folder", folder, L"http://a.example/", 42, {{L"http://a.example/", L""}}},
    };
    for (const auto& c : cases)
    {
        g_shell.clear();
        g_shellResult = c.browserResult;
        SetBrowser(c.browserPath);
        m_link.OpenURL(nullptr, c.url, SW_SHOW);
        // Stops the test on a wrong number of calls, since the loop below indexes g_shell by the
        // expected list.
        ASSERT_EQ(c.calls.size(), g_shell.size()) << c.name;
        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            EXPECT_EQ(c.calls[i].file, g_shell[i].file) << c.name;
            EXPECT_EQ(c.calls[i].params, g_shell[i].params) << c.name;
        }
    }
}

TEST_F(HyperLinkTest, ClickOpensTheUrlUnlessDisabled)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 60, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control's id, here 1008.
    HWND stat = CreateWindowExW(0, L"STATIC", L"site", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 0, 100, 14, parent,
                                reinterpret_cast<HMENU>(1008), nullptr, nullptr);
    ASSERT_TRUE(m_link.SubclassWindow(stat));
    LOGFONTW lf = {};
    // Reads the font back from the window, which shows that subclassing gave the control an
    // underlined font.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(stat, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    EXPECT_TRUE(lf.lfUnderline);

    m_link.m_strURL = L"mailto:x@a.example";
    // The link opens when the button goes down, so no release is needed.
    SendMessageW(stat, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ASSERT_EQ(1u, g_shell.size());
    EXPECT_EQ(L"mailto:x@a.example", g_shell[0].file);
    m_link.m_disabled = TRUE;
    SendMessageW(stat, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    // The count is unchanged from the first click: the disabled link ignored the second.
    EXPECT_EQ(1u, g_shell.size());
    // Detaches the link before its window goes away with the parent, because the link object lives
    // on as a fixture member.
    m_link.UnsubclassWindow();
    DestroyWindow(parent);
}

}  // namespace

// ---- check tree --------------------------------------------------------------------------------------

namespace {

// Dispatches what is already queued and returns as soon as the queue is empty, without waiting.
void PumpQueued()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Fixture with a small tree: the root holds child and greyed, and child holds grandchild.
class CheckTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_FULLROWSELECT,
                                  RECT{0, 0, 280, 280}, CWnd::FromHandle(m_parent), 300));
        // The check boxes are state images from this bitmap, so it has to be set before the items
        // get their states.
        ASSERT_TRUE(m_tree.SetCheckImages(IDB_CHECKTREE_STATES));
        m_root = m_tree.InsertItem(L"root");
        m_child = m_tree.InsertItem(L"child", m_root);
        m_grey = m_tree.InsertItem(L"greyed", m_root);
        m_grandchild = m_tree.InsertItem(L"grandchild", m_child);
        m_tree.SetCheck(m_root, CCheckTreeCtrl::CHECK_UNCHECKED);
        m_tree.SetCheck(m_child, CCheckTreeCtrl::CHECK_CHECKED);
        m_tree.SetCheck(m_grey, CCheckTreeCtrl::CHECK_GREY_UNCHECKED);
        m_tree.SetCheck(m_grandchild, CCheckTreeCtrl::CHECK_UNCHECKED);
        // Both levels are opened because the tree gives no rectangle for an item hidden under a
        // closed parent.
        m_tree.Expand(m_root, TVE_EXPAND);
        m_tree.Expand(m_child, TVE_EXPAND);
    }
    void TearDown() override
    {
        m_tree.DestroyWindow();
        DestroyWindow(m_parent);
    }
    // A point on the item's check box, found by the tree's own hit test.
    bool StateIconPoint(HTREEITEM item, POINT& pt)
    {
        RECT rc = {};
        // TVM_GETITEMRECT expects the item's handle at the start of the rectangle it fills, so the
        // handle is copied in first.
        memcpy(&rc, &item, sizeof(item));
        if (!SendMessageW(m_tree.m_hWnd, TVM_GETITEMRECT, TRUE, LPARAM(&rc)))
            return false;
        // With TRUE above, the rectangle covers only the item's text. The check box lies to the
        // left of it, so the search ends where the text begins.
        for (int x = 0; x < rc.left; ++x)
        {
            TVHITTESTINFO hit = {};
            hit.pt = {x, (rc.top + rc.bottom) / 2};
            // The item alone is not enough: its lines and expand button give the same item, and
            // only the flag tells the box from them.
            if (reinterpret_cast<HTREEITEM>(SendMessageW(m_tree.m_hWnd, TVM_HITTEST, 0, LPARAM(&hit))) == item &&
                (hit.flags & TVHT_ONITEMSTATEICON))
            {
                pt = hit.pt;
                return true;
            }
        }
        return false;
    }
    // Clicks the middle row of the item's check box. A failed assertion leaves only this helper
    // and not the test that called it.
    void ClickBox(HTREEITEM item)
    {
        POINT pt;
        ASSERT_TRUE(StateIconPoint(item, pt));
        // The tree tracks the press until the release: queue the release first.
        PostMessageW(m_tree.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        SendMessageW(m_tree.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        // Handles what the click left in the queue before the test reads the states.
        PumpQueued();
    }
    // States in the order root, child, greyed, grandchild. The numbers are 1 unchecked, 2 checked,
    // 3 greyed unchecked and 4 greyed checked.
    std::vector<int> Checks() const
    {
        return {m_tree.GetCheck(m_root), m_tree.GetCheck(m_child), m_tree.GetCheck(m_grey),
                m_tree.GetCheck(m_grandchild)};
    }

    HWND m_parent = nullptr;
    CCheckTreeCtrl m_tree;
    HTREEITEM m_root = nullptr, m_child = nullptr, m_grey = nullptr, m_grandchild = nullptr;
};

TEST_F(CheckTreeTest, ClickOnTheBoxCascadesToAllDescendants)
{
    ClickBox(m_root);
    EXPECT_TRUE(m_tree.WasChanged());
    // The root went from 1 to 2 and its descendants follow. The greyed item follows in its own
    // kind, from 3 to 4, and stays greyed.
    EXPECT_EQ((std::vector<int>{2, 2, 4, 2}), Checks());
    ClickBox(m_root);
    // Clearing the root clears the child too, although the child was checked at the start:
    // descendants take the root's state and do not get an earlier one back.
    EXPECT_EQ((std::vector<int>{1, 1, 3, 1}), Checks());
    // A greyed item cannot be toggled, and neither changes anything else.
    ClickBox(m_grey);
    // The answer belongs to the latest click, so the change reported after the first click no
    // longer shows.
    EXPECT_FALSE(m_tree.WasChanged());
    EXPECT_EQ((std::vector<int>{1, 1, 3, 1}), Checks());
    // A click beside the box only selects.
    RECT rc = {};
    memcpy(&rc, &m_child, sizeof(m_child));
    SendMessageW(m_tree.m_hWnd, TVM_GETITEMRECT, TRUE, LPARAM(&rc));
    // Three pixels into the child's text, clear of the box. The release is queued first for the
    // same reason as in ClickBox.
    PostMessageW(m_tree.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 3, (rc.top + rc.bottom) / 2));
    SendMessageW(m_tree.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 3, (rc.top + rc.bottom) / 2));
    PumpQueued();
    EXPECT_FALSE(m_tree.WasChanged());
    EXPECT_EQ(m_child, m_tree.GetSelectedItem());
    EXPECT_EQ((std::vector<int>{1, 1, 3, 1}), Checks());
}

TEST_F(CheckTreeTest, SpaceNeverToggles)
{
    m_tree.SelectItem(m_child);
    SetFocus(m_tree.m_hWnd);
    // Press, character and release are sent one by one because sent messages are not translated:
    // the key press alone would produce no character.
    SendMessageW(m_tree.m_hWnd, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(m_tree.m_hWnd, WM_CHAR, L' ', 0);
    SendMessageW(m_tree.m_hWnd, WM_KEYUP, VK_SPACE, 0xC0000001);
    // The selected child keeps its 2, and the others have their states from SetUp.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1}), Checks());
}

}  // namespace

// ---- edit with a coloured read-only background -----------------------------------------------------------

namespace {

TEST(EditExLite, ReadOnlyBackgroundHasTheChosenColourAndOtherKindsGoToTheParent)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 200, 60, nullptr, nullptr));
    CEditExLite edit;
    // A read-only edit asks its parent for colours with WM_CTLCOLORSTATIC, the message sent in the
    // loop below.
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{0, 0, 150, 20}, &parent, 400));
    HDC dc = GetDC(edit.m_hWnd);
    const struct
    {
        COLORREF color;
    } colors[] = {{RGB(192, 192, 192)}, {RGB(236, 233, 216)}};
    for (size_t i = 0; i < 2; ++i)
    {
        // The first pass leaves the colour alone and so checks the default of 192, 192, 192. The
        // second checks a colour set by the caller.
        if (i == 1)
            edit.SetBkColor(colors[i].color);
        // Puts an unrelated colour into the context, so the expected one can only come from the
        // answer to the message.
        SetBkColor(dc, RGB(1, 2, 3));
        // The question goes to the parent, as it would during painting, and the edit's own answer
        // has to come back from there.
        HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(parent.m_hWnd, WM_CTLCOLORSTATIC, WPARAM(dc),
                                                              LPARAM(edit.m_hWnd)));
        ASSERT_TRUE(brush);
        LOGBRUSH lb = {};
        // Reads the colour out of the returned brush. The brush is not deleted here, since the one
        // who answers the message keeps it.
        GetObjectW(brush, sizeof(lb), &lb);
        EXPECT_EQ(colors[i].color, lb.lbColor);
        EXPECT_EQ(colors[i].color, GetBkColor(dc));
    }
    // An editable edit gets the parent's default answer, not the chosen colour.
    SetBkColor(dc, RGB(1, 2, 3));
    // The edit itself is still read-only. The kind of message alone stands for the editable case.
    SendMessageW(parent.m_hWnd, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(edit.m_hWnd));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetBkColor(dc));
    // The context was taken from the edit's window, so it is given back before that window is
    // destroyed.
    ReleaseDC(edit.m_hWnd, dc);
    edit.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
