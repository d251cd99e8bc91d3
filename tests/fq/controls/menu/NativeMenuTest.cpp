// The native menu from markup and from code: entries built owner-drawn with process-wide command ids,
// measured and drawn by the menu, shown by TrackPopup with the chosen entry reported from a real click
// (also through a cascading sub-menu), and the item operations.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/menu/CFqMenu.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/windows/FqMsgReflect.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqMenu.h"
#include "../basic/ControlsTestSupport.h"
#include "MenuTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// Exercises the native menu in two ways. Menus made in code by NewMenu and AddItem are built and
// then questioned directly: Measure sends a measure message by hand with the entry that EntryAt
// reads from the native item. The menu from this markup is shown in a real window, where
// TrackPopup blocks the test thread while a background thread moves the mouse or presses a key.
// Listeners and handles are therefore set up before the popup, and results written by the thread
// are read after Join.
const char kMenuMarkup[] =
    "<Menu name='menu' imageScalingBkColor='#FF2050A0' menuWidth='150'>"
    "<selectedBackground><Brush clrFrom='#FFF08000'/></selectedBackground>"
    "<children>"
    "<MenuItem name='open' cmdId='7' text='Open' reportId='open'/>"
    "<MenuItem name='line' seperator='1'/>"
    "<MenuItem name='save' cmdId='8' text='Save' check='1'/>"
    "<MenuItem name='more' text='More'><subMenu><Menu><children>"
    "<MenuItem name='deep' cmdId='20' text='Deep'/></children></Menu></subMenu></MenuItem>"
    "<MenuItem name='gone' cmdId='9' text='Gone' enable='0'/>"
    "</children></Menu>";

// The attach to no parent matters: TrackPopup on a menu that was only created answers
// ERROR_NOT_FOUND. The result is null when creation fails, which callers assert on, and a caller
// detaches the menu when done.
CComPtr<IFqMenu> NewMenu()
{
    CComPtr<IFqMenu> menu;
    Util::Fq::CreateObject(IID_IFqMenu, menu);
    if (menu)
        menu->AttachTo(nullptr, nullptr);
    return menu;
}

// The menu itself creates the element, which is filled in before it is added. The result is null,
// with nothing added, when the element is missing or is no menu item.
CComPtr<IFqMenuItem> AddItem(IFqMenu *menu, LPCWSTR text, UINT cmdId = 0, bool separator = false)
{
    CComPtr<IFqElement> element;
    menu->CreateMenuItem(&element);
    CComQIPtr<IFqMenuItem> item(element);
    if (!item)
        return nullptr;
    item->put_text(CJvBSTR(text));
    item->put_cmdId(cmdId);
    item->put_seperator(separator ? TRUE : FALSE);
    menu->AddItem(element);
    return item;
}

HMENU HandleOf(IFqMenu *menu)
{
    HMENU handle = nullptr;
    menu->GetHMENU(&handle);
    return handle;
}

const CFqMenu::Entry *EntryAt(HMENU menu, int position)
{
    // Looks the item up by position and asks only for its data, which the menu has set to a
    // pointer to its own entry. The pointer is borrowed, so it must not be kept past the entry's
    // life; a position without an item gives null.
    MENUITEMINFOW info = {sizeof(info)};
    info.fMask = MIIM_DATA;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info))
        return nullptr;
    return reinterpret_cast<const CFqMenu::Entry *>(info.dwItemData);
}

SIZE Measure(IFqMenu *menu, const CFqMenu::Entry *entry)
{
    // The structure starts zeroed, so a size of 0 in the result means that no handler filled it
    // in. The item data is what tells the menu which entry is meant.
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemData = reinterpret_cast<ULONG_PTR>(entry);
    tagItemArg arg;
    FqInitFrameMsg(&arg, FQMSG_MEASUREITEM);
    arg.pItem = &measure;
    BOOL handled = FALSE;
    LRESULT result = 0;
    CComQIPtr<IFqFrame> frame(menu);
    Util::Fq::DispatchFrameMsg(frame, FqBaseArg(&arg), &handled, &result, TRUE);
    return SIZE{static_cast<LONG>(measure.itemWidth), static_cast<LONG>(measure.itemHeight)};
}

int TextWidth(LPCWSTR text)
{
    // Measures with the font string element at run time, so the expected widths in the tests
    // follow the font in use instead of fixed numbers.
    CComPtr<IFqFontString> part;
    CreateFontStringElement(&part);
    part->put_text(CJvBSTR(text));
    return MeasurePart(part, -1, -1).cx;
}

TEST(NativeMenu, EveryPlainEntryTakesTheNextProcessWideId)
{
    MarkupScope scope;
    CComPtr<IFqMenu> menus[3] = {NewMenu(), NewMenu(), NewMenu()};
    // Read before any build, because building is what hands out ids. If this is 100, the three
    // menus must get 100 and 101, 102 and 103, then 104 and 105, although all six items share
    // cmdId 1.
    const UINT first = CFqMenu::PeekNextCommandId();
    for (IFqMenu *menu : menus) {
        ASSERT_TRUE(menu);
        AddItem(menu, L"a", 1);
        AddItem(menu, L"b", 1);
        ASSERT_EQ(S_OK, menu->BuildMenu());
    }
    UINT id = first;
    for (IFqMenu *menu : menus)
        for (int position = 0; position < 2; ++position) {
            UINT native = 0;
            menu->GetMenuItemID(position, &native);
            EXPECT_EQ(id++, native) << "the items' own cmdId does not matter";
        }
    for (IFqMenu *menu : menus)
        menu->Detach();
}

TEST(NativeMenu, EntriesAreMeasuredByTheirKind)
{
    MarkupScope scope;
    CComPtr<IFqMenu> menu = NewMenu();
    ASSERT_TRUE(menu);
    AddItem(menu, L"Open");
    AddItem(menu, L"", 0, true);
    AddItem(menu, L"");
    AddItem(menu, L"A rather long entry text");
    ASSERT_EQ(S_OK, menu->BuildMenu());
    HMENU handle = HandleOf(menu);
    const int open = TextWidth(L"Open");
    const int longer = TextWidth(L"A rather long entry text");
    SIZE plain = Measure(menu, EntryAt(handle, 0));
    EXPECT_EQ(21, plain.cy);
    // The entry adds 17 + 16 = 33 to its text, the same 33 that the last width check uses.
    EXPECT_EQ(open + 17 + 16, plain.cx);
    EXPECT_EQ(6, Measure(menu, EntryAt(handle, 1)).cy) << "separator";
    SIZE empty = Measure(menu, EntryAt(handle, 2));
    EXPECT_EQ(21, empty.cy);
    EXPECT_EQ(100, empty.cx);
    // Changed after the build and without another one, so the width has to be read at measuring
    // time. At open + 60 it exceeds the entry's own open + 33 and wins.
    menu->put_menuWidth(open + 60);
    EXPECT_EQ(open + 60, Measure(menu, EntryAt(handle, 0)).cx) << "raised to the menu width";
    // The menu width is a minimum, not a cap. With texts 30 and 140 wide, the entry needs 173
    // against a menu width of 90 and stays at 173.
    EXPECT_EQ(longer + 33 > open + 60 ? longer + 33 : open + 60, Measure(menu, EntryAt(handle, 3)).cx);
    // Owner-draw data that is not one of the menu's entries is left alone.
    CFqMenu::Entry stranger;
    EXPECT_EQ(0, Measure(menu, &stranger).cy);
    menu->Detach();
}

TEST(NativeMenu, LongTextsAreCutTo254Characters)
{
    MarkupScope scope;
    CComPtr<IFqMenu> menu = NewMenu();
    ASSERT_TRUE(menu);
    // The two lengths show that the cut does not start at 254: a text of 255 stays whole, while
    // one of 300 comes out as 254.
    const std::wstring cut(300, L'x'), kept(255, L'y');
    AddItem(menu, cut.c_str());
    AddItem(menu, kept.c_str());
    ASSERT_EQ(S_OK, menu->BuildMenu());
    EXPECT_EQ(254, EntryAt(HandleOf(menu), 0)->text.GetLength());
    EXPECT_EQ(255, EntryAt(HandleOf(menu), 1)->text.GetLength());
    menu->Detach();
}

TEST(NativeMenu, ItemOperationsAnswerWhatTheyDid)
{
    MarkupScope scope;
    CComPtr<IFqMenu> menu = NewMenu(), sub = NewMenu();
    ASSERT_TRUE(menu && sub);
    EXPECT_EQ(E_FAIL, menu->BuildMenu()) << "no items";
    CComPtr<IFqMenuItem> plain = AddItem(menu, L"Plain", 5);
    CComPtr<IFqMenuItem> deep = AddItem(sub, L"Deep", 6);
    CComPtr<IFqMenuItem> opener = AddItem(menu, L"More");
    opener->put_subMenu(sub);

    // The keys in the bag name the properties to change. UpdateItem looks for the item's own
    // cmdId, unlike FindItem and DeleteMenu below, which take the native id given by the build.
    CComPtr<IJvData> change = NewEventBag();
    change->PutString(L"text", L"Renamed");
    change->PutInt(L"enable", 0);
    EXPECT_EQ(S_OK, menu->UpdateItem(5, change)) << "a change that reached its item";
    CJvBSTR text;
    plain->get_text(&text);
    EXPECT_STREQ(L"Renamed", text.GetString());
    BOOL enable = TRUE;
    plain->get_enable(&enable);
    EXPECT_FALSE(enable);
    EXPECT_EQ(E_FAIL, menu->UpdateItem(6, change)) << "only a sub-menu's item carries the id";
    deep->get_text(&text);
    EXPECT_STREQ(L"Renamed", text.GetString()) << "but the sub-menu's item is updated";
    EXPECT_EQ(E_INVALIDARG, menu->UpdateItem(5, nullptr));

    // Only the top menu is built here, yet a native id is read from the sub-menu's item further
    // down, so the build has to reach sub-menus as well.
    ASSERT_EQ(S_OK, menu->BuildMenu());
    int count = 0;
    menu->GetMenuItemCount(&count);
    EXPECT_EQ(2, count);
    CComPtr<IFqFrame> subFrame;
    EXPECT_EQ(S_OK, menu->GetSubMenu(1, &subFrame));
    EXPECT_TRUE(IsSameObject(subFrame, sub));
    UINT native = 0;
    menu->GetMenuItemID(0, &native);
    CComPtr<IFqElement> found;
    EXPECT_EQ(S_OK, menu->FindItem(native, &found));
    EXPECT_TRUE(IsSameObject(found, plain));
    UINT deepId = 0;
    sub->GetMenuItemID(0, &deepId);
    found = nullptr;
    EXPECT_EQ(S_OK, menu->FindItem(deepId, &found)) << "found in the sub-menu";
    EXPECT_TRUE(IsSameObject(found, deep));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), menu->FindItem(1, &found));

    EXPECT_EQ(E_FAIL, menu->DeleteMenu(native + 1000)) << "nothing deleted is no success";
    // Removes the plain item by its native id and leaves the opener, so the count falls from 2 to
    // 1.
    EXPECT_EQ(S_OK, menu->DeleteMenu(native));
    menu->GetMenuItemCount(&count);
    EXPECT_EQ(1, count);
    menu->Detach();
}

TEST(NativeMenu, PointsOffEveryMonitorAreKeptOnTheWorkArea)
{
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        int x, y, expected;
    } cases[] = {{-500, 100, work.left}, {300, 100, 300}, {work.right + 700, 100, work.right}};
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, CFqMenu::ClampToMonitor(c.x, c.y)) << c.x;
}

class NativeMenuWindow : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        Open("<Win name='main' rect='0,0,300,200' backgroundColor='#FFFFFFFF'/>", 300, 200);
        CComPtr<IFqElement> element;
        ASSERT_EQ(S_OK, m_scope.Build(kMenuMarkup, &element));
        m_menu = CComQIPtr<IFqMenu>(element);
        ASSERT_TRUE(m_menu);
    }
    // The screen rectangle of the entry at the position of an open menu (asked of the menu's own
    // window: given the owner, Wine maps the rectangle from the owner's client area).
    static RECT EntryRect(HWND, HMENU menu, int position)
    {
        // Stays all zero when the menu has no such item, so a wrong position shows up as clicks
        // near the screen's corner.
        RECT r = {};
        GetMenuItemRect(nullptr, menu, position, &r);
        return r;
    }
    CComPtr<IFqMenu> m_menu;
};

TEST_F(NativeMenuWindow, RealClickChoosesAnEntryDrawnByTheMenu)
{
    CComPtr<EventRecorder> onItems;
    onItems.Attach(new EventRecorder());
    // Has to come before TrackPopup, which does not return until the menu is closed.
    ASSERT_EQ(S_OK, m_menu->AddCommandListener(onItems)) << "on every plain item, the sub-menu's too";
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    // Fetched while the menu is still filled; the thread needs it for the entry rectangles, and
    // the end of the test looks it up again to see that it is no longer registered.
    const HMENU handle = HandleOf(m_menu);
    // Written by the input thread and read only after Join. They are declared before the thread
    // object, so its destructor waits for the thread before they go away.
    COLORREF hot = 0, plain = 0;
    BackgroundInput input([&] {
        // #32768 is the window class the system gives to popup menus. If none appears, the colours
        // stay 0 and the checks below fail.
        if (!WaitForWindow(L"#32768"))
            return;
        Sleep(200);
        RECT saveRect = EntryRect(m_hwnd, handle, 2), openRect = EntryRect(m_hwnd, handle, 0);
        // Only hovers at first, so that save is drawn as the hot entry; the pause lets that
        // drawing reach the screen before its pixel is read, and the click follows after.
        SetCursorPos(saveRect.right - 8, (saveRect.top + saveRect.bottom) / 2);
        Sleep(300);
        hot = ScreenPixel(saveRect.right - 4, saveRect.top + 3);
        plain = ScreenPixel(openRect.right - 4, openRect.top + 3);
        ClickAt(saveRect.right - 8, (saveRect.top + saveRect.bottom) / 2);
    });
    CComQIPtr<IFqFrame> owner(m_win);
    EXPECT_EQ(S_OK, m_menu->TrackPopup(owner, kLeft + 20, kTop + 20));
    input.Join();
    // The markup colour #FFF08000 is alpha FF followed by red F0, green 80 and blue 00.
    EXPECT_EQ(RGB(0xF0, 0x80, 0x00), hot) << "the selected background under the hot entry";
    EXPECT_EQ(RGB(0x20, 0x50, 0xA0), plain) << "the menu's own background";
    const RecordedEvent *command = onItems->Last(FQEVT_COMMAND);
    ASSERT_TRUE(command) << "fired on the chosen item";
    int cmdId = 0;
    command->args->GetInt(L"nCmdId", &cmdId);
    // This is the cmdId from the markup, not the native id that the build assigned.
    EXPECT_EQ(8, cmdId);
    CComPtr<IFqMenuItem> reported;
    Util::Data::GetInterface(command->args, L"pMenuItem", reported);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(IsSameObject(reported, command->sender)) << "the item is the sender";
    CJvBSTR name;
    reported->get_name(&name);
    EXPECT_STREQ(L"save", name.GetString());
    // The menu was not asked to raise events itself, so the command reaches the item's listener
    // alone.
    EXPECT_EQ(0, onMenu->Count(FQEVT_COMMAND));
    EXPECT_EQ(1, onMenu->Count(FQEVT_DETACHED)) << "the menu is filled for one popup";
    CComPtr<IFqFrame> registered = FqReflect::FindMenuFrame(handle);
    EXPECT_FALSE(registered) << "its handle left the map";
}

TEST_F(NativeMenuWindow, EntryOfACascadingSubMenuIsReportedOnTheMenuWhenAsked)
{
    // Moves the report from the items to the menu, which is why this test listens on the menu
    // only.
    m_menu->put_menuRaiseEvent(TRUE);
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    const HMENU handle = HandleOf(m_menu);
    BackgroundInput input([&] {
        if (!WaitForWindow(L"#32768"))
            return;
        Sleep(200);
        RECT more = EntryRect(m_hwnd, handle, 3);
        ClickAt(more.left + 30, (more.top + more.bottom) / 2); // opens the sub-menu
        // The sub-menu opens with a delay, and its entry has no usable screen rectangle until it
        // is shown.
        Sleep(400);
        HMENU sub = GetSubMenu(handle, 3);
        RECT deep = EntryRect(m_hwnd, sub, 0);
        ClickAt(deep.left + 30, (deep.top + deep.bottom) / 2);
    });
    CComQIPtr<IFqFrame> owner(m_win);
    m_menu->TrackPopup(owner, kLeft + 20, kTop + 20);
    input.Join();
    const RecordedEvent *command = onMenu->Last(FQEVT_COMMAND);
    ASSERT_TRUE(command);
    int cmdId = 0;
    command->args->GetInt(L"nCmdId", &cmdId);
    EXPECT_EQ(20, cmdId);
}

TEST_F(NativeMenuWindow, EscapeChoosesNothing)
{
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    BackgroundInput input([&] {
        if (WaitForWindow(L"#32768")) {
            Sleep(150);
            SendKey(VK_ESCAPE);
        }
    });
    CComQIPtr<IFqFrame> owner(m_win);
    // S_OK here as well as after a click, so the return value does not tell whether an entry was
    // chosen; only the command event does.
    EXPECT_EQ(S_OK, m_menu->TrackPopup(owner, kLeft + 20, kTop + 20));
    input.Join();
    EXPECT_EQ(0, onMenu->Count(FQEVT_COMMAND));
    EXPECT_EQ(1, onMenu->Count(FQEVT_DETACHED));
}

TEST(NativeMenu, TrackPopupRefusesWhatItCannotShow)
{
    MarkupScope scope;
    CComPtr<IFqMenu> menu = NewMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(E_INVALIDARG, menu->TrackPopup(nullptr, 0, 0));
    CComPtr<IFqMenu> unattached;
    Util::Fq::CreateObject(IID_IFqMenu, unattached);
    CComQIPtr<IFqFrame> frame(menu);
    // The owner frame is valid this time, so the refusal can only come from the menu not being
    // attached.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), unattached->TrackPopup(frame, 0, 0));
    menu->Detach();
}

// A menu released without ever being shown frees its whole tree: its sub-menus (which only a build
// would list) with their items and native menus, over repeated loads; so does one shown once.
TEST(NativeMenu, ReleasingAMenuFreesItsSubMenusShownOrNot)
{
    MarkupScope scope;
    const char markup[] = "<Menu name='top'><children>"
                          "<MenuItem name='one' text='One'><subMenu><Menu><children>"
                          "<MenuItem name='a' cmdId='1' text='A'/></children></Menu></subMenu></MenuItem>"
                          "<MenuItem name='two' text='Two'><subMenu><Menu><children>"
                          "<MenuItem name='b' cmdId='2' text='B'/></children></Menu></subMenu></MenuItem>"
                          "<MenuItem name='plain' cmdId='3' text='Plain'/>"
                          "</children></Menu>";
    for (bool built : {false, true}) {
        SCOPED_TRACE(built ? "built" : "never shown");
        // The baselines are taken anew in each round, so the built round is not measured against
        // what the first one left.
        const unsigned int elements = GetFqElementCount();
        const DWORD userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        std::vector<HMENU> handles;
        // A copy of the map, since the live one changes with each load; handles not in the copy
        // belong to the first load.
        std::map<HMENU, atl::CComPtr<IFqFrame>> registered = *FqReflect::GetMenuFrameMap();
        const int kLoads = 300;
        for (int load = 0; load < kLoads; ++load) {
            CComPtr<IFqElement> element;
            ASSERT_EQ(S_OK, scope.Build(markup, &element));
            CComQIPtr<IFqMenu> menu(element);
            ASSERT_TRUE(menu);
            if (built)
                menu->BuildMenu();
            if (load == 0) // the native menus of one load: the top menu's and its two sub-menus'
                for (const auto &entry : *FqReflect::GetMenuFrameMap())
                    if (!registered.count(entry.first))
                        handles.push_back(entry.first);
            // Detaching comes before the smart pointers release the menu at the end of the pass,
            // so the counts are compared only after the loop.
            element->Detach();
        }
        // Three in both rounds, so the native menus exist from loading on and not only after a
        // build.
        EXPECT_EQ(3u, handles.size());
        EXPECT_EQ(elements, GetFqElementCount()) << "every menu and item of the " << kLoads << " loads is gone";
        EXPECT_EQ(registered.size(), FqReflect::GetMenuFrameMap()->size());
        for (HMENU handle : handles) {
            EXPECT_FALSE(IsMenu(handle)) << "native menu destroyed";
            EXPECT_FALSE(FqReflect::FindMenuFrame(handle)) << "and out of the handle map";
        }
        // Where the system counts them: no native menu of the loads is left over.
        EXPECT_GE(userObjects + 10, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    }
}

} // namespace
