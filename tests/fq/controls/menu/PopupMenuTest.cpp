// The popup menu from markup in real windows with real input: opened beside a frame by the export,
// navigated by keys (arrows, Enter, Escape, Left and Right across sub-menus, '&' shortcuts), sub-menus
// opened and closed on the hand-ticked hover timers, separators collapsed, placement on the monitor,
// the empty menu, commands and the item events reaching their listeners, a chain of three menus
// closed at once, the outside click, the modal loop, the thread hooks, and the pixels of an open menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/menu/CFqMenuEx.h"
#include "controls/menu/CFqMenuItemEx.h"
#include "controls/menu/CFqMenuWindow.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "fq/FqWindowApi.h"
#include "runtime/FqComClass.h"
#include "FqMenuEx.h"
#include "../basic/ControlsTestSupport.h"
#include "MenuTestSupport.h"
#include "HangWatchdog.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// These colours are compared with exact pixels in the painting test. The hot colour has to stay
// equal to the '#FFF08000' brush in Item, and the paper colour to the white backgroundColor in
// Menu. The check and arrow colours fill the bitmaps that SetUp writes. As the four differ, a
// sampled pixel tells which part was painted there.
const COLORREF kHot = RGB(0xF0, 0x80, 0x00);
const COLORREF kCheck = RGB(0x00, 0xC0, 0x00);
const COLORREF kArrow = RGB(0x00, 0x00, 0xE0);
const COLORREF kPaper = RGB(0xFF, 0xFF, 0xFF);

// Cuts every wide character down to one char, so it suits plain ASCII text. The image paths pass
// through here on their way into the markup.
std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

// One item's markup; every item highlights with the hot brush.
std::string Item(const char *name, const char *attributes, const std::string &inner = "")
{
    // The name, the attributes and the inner markup are pasted in unescaped. The caller must write
    // '&' as '&amp;' and keep single quotes out of the values.
    return std::string("<MenuItemEx name='") + name + "' " + attributes +
           "><hightlightBackground><Brush clrFrom='#FFF08000'/></hightlightBackground>" + inner + "</MenuItemEx>";
}

// Not in block mode unless the attributes say otherwise.
std::string Menu(const char *name, const char *attributes, const std::string &items)
{
    // A plain substring search, so that the attribute is not written twice. "blockMode='1'"
    // suppresses the default, while "autoDestroy='0'" gets blockMode='0' in front of it. The
    // default matters because a popup in block mode returns only when its menu has closed, and a
    // test that sends keys after Popup() would not get that far.
    const bool block = std::string(attributes).find("blockMode") != std::string::npos;
    // The border of 2 is part of what the tests measure: a sub-menu is expected 2 pixels above its
    // opening item, so that the two rows line up.
    return std::string("<MenuEx name='") + name + "' " + (block ? "" : "blockMode='0' ") +
           "border='2,2,2,2' backgroundColor='#FFFFFFFF' " + attributes + "><children>" + items + "</children></MenuEx>";
}

std::string SubMenu(const std::string &menu) { return "<subMenu>" + menu + "</subMenu>"; }

// Holds one top-level menu and the button it opens from. A test builds the menu from markup,
// attaches its listeners, pops it up, plays real input and then asks the menu, its items or the
// recorders what happened. Lookups start at m_menu and also reach the items of linked sub-menus. A
// menu that destroys itself on closing is dropped by setting m_menu to null.
class PopupMenuTest : public MarkupWindowFixture {
protected:
    // Also called directly by the test that destroys the main window and needs a new one. The
    // images are written before a menu is built, since the menu markup names their paths.
    void SetUp() override
    {
        m_checkImage = WriteSolidBmp(L"menu_check.bmp", 10, 10, kCheck);
        m_arrowImage = WriteSolidBmp(L"menu_arrow.bmp", 4, 7, kArrow);
        Open("<Win name='main' rect='0,0,400,300' backgroundColor='#FFFFFFFF'><children>"
             "<Button name='source' rect='20,20,100,44' text='Menu'/></children></Win>",
             400, 300);
        m_source = Find<IFqFrame>(L"source");
        // A fatal assertion leaves just this function. GoogleTest then skips the test body by
        // itself, but a test that calls SetUp directly has to check HasFatalFailure afterwards.
        ASSERT_TRUE(m_source);
        // Real keys go to the focused window of the foreground thread. The menus are shown without
        // activation, so this window remains the keyboard target while they are open.
        SetForegroundWindow(m_hwnd);
        ::SetFocus(m_hwnd);
        PumpMessages();
    }
    void TearDown() override
    {
        // The menus are closed and released while the main window still exists, and the image
        // files are deleted once the menu has been let go.
        CloseMenus();
        m_menu = nullptr;
        PumpMessages();
        DeleteFileW(m_checkImage.c_str());
        DeleteFileW(m_arrowImage.c_str());
        MarkupWindowFixture::TearDown();
    }
    // The standard menu: Open, three separators, a checked Save, a disabled item, and More with a
    // sub-menu (Deep, and Deeper with a sub-menu of its own).
    std::string StandardMarkup(const char *attributes = "")
    {
        const std::string arrow = "arrowTexture='" + Narrow(m_arrowImage) + "'";
        const std::string check = "checkTexture='" + Narrow(m_checkImage) + "' check='1'";
        // Written from the inside out, because the text of a sub-menu is embedded in the item that
        // opens it. The attributes passed in go to the top menu alone.
        const std::string third = Menu("third", "", Item("deepest", "text='Deepest'"));
        // The temporary strings behind c_str() live until the end of the full expression, and Item
        // copies them into its result before that.
        const std::string second =
            Menu("second", "", Item("deep", "text='Deep'") + Item("deeper", ("text='Deeper' " + arrow).c_str(), SubMenu(third)));
        // Seven items are listed here. Once popped up, the three separators count as one, which
        // leaves five rows: open, separator, save, gone, more. The arrow keys can stop on open,
        // save and more.
        return Menu("menu", attributes,
                    Item("open", "text='&amp;Open'") + Item("line1", "seperator='1'") + Item("line2", "seperator='1'") +
                        Item("line3", "seperator='1'") + Item("save", ("text='&amp;Save' " + check).c_str()) +
                        Item("gone", "text='Gone' enable='0'") +
                        Item("more", ("text='More' " + arrow).c_str(), SubMenu(second)));
    }
    // Can be called with or without a menu; without one it just pumps the messages still waiting.
    // It leaves m_menu set, so the caller clears it when the menu is no longer wanted.
    void CloseMenus()
    {
        if (m_menu) {
            m_menu->CloseAllMenus();
            m_menu->Detach(); // one kept open (autoDestroy off) ends here
        }
        PumpMessages();
    }
    // The assertions return from this helper and not from the test. Tests that build several menus
    // clear m_menu in between, so a failed build cannot leave them working on the previous menu.
    void BuildMenu(const std::string &markup)
    {
        CComPtr<IFqElement> element;
        ASSERT_EQ(S_OK, m_scope.Build(markup.c_str(), &element));
        m_menu = CComQIPtr<IFqMenuEx>(element.p);
        ASSERT_TRUE(m_menu);
    }
    // Gives null when there is no menu. The search goes down through linked sub-menus: "deep" is
    // found from the top menu although it belongs to the second one.
    CComPtr<IFqMenuItemEx> ItemNamed(LPCWSTR name)
    {
        CComPtr<IFqMenuItemEx> item;
        if (m_menu)
            item.KeepIfSucceeded(m_menu->FindItem(CJvBSTR(name), &item));
        return item;
    }
    CComPtr<IFqMenuEx> SubMenuOf(LPCWSTR name)
    {
        CComPtr<IFqMenuEx> sub;
        if (CComPtr<IFqMenuItemEx> item = ItemNamed(name))
            sub.KeepIfSucceeded(item->get_subMenu(&sub));
        return sub;
    }
    // A null frame gives a null handle, so the helpers built on this one accept a lookup that
    // found nothing.
    static HWND WindowOf(IFqFrame *frame)
    {
        HWND hwnd = nullptr;
        if (frame)
            frame->GetHwnd(&hwnd);
        return hwnd;
    }
    // The handle is tested first, so a frame without a window counts as not visible, just like a
    // hidden one.
    static bool Visible(IFqFrame *frame) { return WindowOf(frame) && IsWindowVisible(WindowOf(frame)); }
    // A null item reads as not highlighted. A check for FALSE therefore does not show that the
    // item exists.
    static BOOL Highlighted(IFqMenuItemEx *item)
    {
        BOOL value = FALSE;
        if (item)
            item->get_highlight(&value);
        return value;
    }
    // In screen coordinates, as real pointer input and the placement checks need them. A null
    // frame gives an empty rectangle at the origin.
    static RECT ScreenRectOf(IFqFrame *frame)
    {
        RECT r = {};
        if (frame)
            frame->GetScreenRect(&r);
        return r;
    }
    // Keys pressed for real while this thread pumps its messages.
    void Keys(std::initializer_list<WORD> keys)
    {
        // The keys are played in list order within one call: {VK_DOWN, VK_DOWN, VK_RETURN} moves
        // the highlight twice and then chooses.
        std::vector<RealInputStep> steps;
        for (WORD key : keys)
            steps.push_back(RealInputStep{RealInputStep::kKey, 0, 0, key, 60});
        PlayRealInput(steps, 80);
    }
    // Moves the real cursor without pressing a button, which is enough to make an item hot and to
    // start the hover timers.
    void PointerTo(POINT at)
    {
        PlayRealInput({RealInputStep{RealInputStep::kMoveTo, at.x, at.y, 0, 80}}, 60);
    }
    // Integer halves of the sums, so an odd sum is rounded: edges 10 and 21 give 15. The button's
    // own rectangle 20,20,100,44 would give 60,32.
    static POINT Middle(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // For menus outside block mode, where the export returns at once and the pump lets the menu
    // settle. The modal test calls the export itself because that call blocks.
    void Popup()
    {
        Util::Fq::PopupMenu(m_menu, m_source);
        PumpMessages();
    }

    std::wstring m_checkImage, m_arrowImage;
    CComPtr<IFqFrame> m_source;
    // The reference that the helpers work on. Tests set it to null after the menu has destroyed
    // itself, and CloseMenus in TearDown then has nothing left to close.
    CComPtr<IFqMenuEx> m_menu;
};

TEST_F(PopupMenuTest, OpensBelowItsSourceWithTheHooksAndCollapsesSeparators)
{
    BuildMenu(StandardMarkup());
    // Counted before the popup to show that the separators are collapsed by showing the menu and
    // not by loading the markup: 7 here, and 7 - 2 = 5 afterwards.
    int before = 0;
    m_menu->GetItemCount(&before);
    EXPECT_EQ(7, before);
    // A starting condition as well as a check: the hook state is static to the class, so a menu
    // left open by an earlier test would show up here.
    EXPECT_TRUE(CFqMenuWindow::NoHookInstalled());
    Popup();
    const RECT source = ScreenRectOf(m_source);
    const RECT menu = ScreenRectOf(m_menu);
    EXPECT_TRUE(Visible(m_menu));
    EXPECT_EQ(source.left, menu.left);
    EXPECT_EQ(source.bottom, menu.top);
    EXPECT_NE(GetForegroundWindow(), WindowOf(m_menu)) << "shown without activation";
    EXPECT_EQ(WindowOf(m_menu), FindWindowW(L"JvMenuWindow", nullptr)) << "an open menu is found by its class";
    EXPECT_TRUE(CFqMenuWindow::HooksInstalled());
    int after = 0;
    m_menu->GetItemCount(&after);
    EXPECT_EQ(5, after) << "three separators in a row show as one";
    BOOL hidden = FALSE;
    CComPtr<IFqMenuItemEx> line2;
    // The collapsed separators stay attached to the menu, hidden.
    CComPtr<IFqElement> attached;
    // Looked up among the attached elements and not through the item list, because a collapsed
    // separator is no longer counted there.
    m_menu->FindElementByName(CJvBSTR(L"line2"), &attached);
    CComQIPtr<IFqFrame> collapsed(attached.p);
    ASSERT_TRUE(collapsed);
    collapsed->get_hidden(&hidden);
    EXPECT_TRUE(hidden);
    // No messages are pumped before the next check, so the hooks have to be gone by the time this
    // call returns.
    m_menu->CloseAllMenus();
    EXPECT_TRUE(CFqMenuWindow::NoHookInstalled()) << "gone with the last open menu";
    m_menu = nullptr;
}

// A popup menu never shown, released, takes its sub-menus (two levels) with it, over repeated loads.
TEST_F(PopupMenuTest, ReleasingAMenuNeverShownFreesItsSubMenus)
{
    // Taken after SetUp, so the main window and its button are part of the baseline. Thirty loads
    // make a small leak obvious: two sub-menus left behind per load would add 60 menu windows.
    const unsigned int elements = GetFqElementCount();
    const size_t windows = CFqMenuWindow::MenuWindowCount();
    for (int load = 0; load < 30; ++load) {
        BuildMenu(StandardMarkup());
        // Shows that the sub-menu really was built. Without it, a load that made no sub-menus
        // would pass the count checks below.
        ASSERT_TRUE(SubMenuOf(L"more"));
        // The menu was not opened, so no closing will destroy it. Detach ends it, and the
        // reference is dropped after that.
        m_menu->Detach();
        m_menu = nullptr;
    }
    EXPECT_EQ(elements, GetFqElementCount());
    EXPECT_EQ(windows, CFqMenuWindow::MenuWindowCount()) << "none left in the menu-window list";
}

TEST_F(PopupMenuTest, ArrowsSkipSeparatorsAndDisabledItemsAndWrap)
{
    BuildMenu(StandardMarkup());
    Popup();
    // Fetched once and kept for the whole walk. With the rows open 0, separator 1, save 2, gone 3,
    // more 4, Down goes 0, 2, 4 and back to 0, and Up from 0 goes to 4.
    CComPtr<IFqMenuItemEx> open = ItemNamed(L"open"), save = ItemNamed(L"save"), more = ItemNamed(L"more");
    Keys({VK_DOWN});
    EXPECT_TRUE(Highlighted(open)) << "none highlighted: the first selectable";
    Keys({VK_DOWN});
    EXPECT_TRUE(Highlighted(save)) << "past the separator";
    EXPECT_FALSE(Highlighted(open));
    Keys({VK_DOWN});
    EXPECT_TRUE(Highlighted(more)) << "past the disabled item";
    Keys({VK_DOWN});
    EXPECT_TRUE(Highlighted(open)) << "wrapped";
    Keys({VK_UP});
    EXPECT_TRUE(Highlighted(more)) << "wrapped backwards";
}

TEST_F(PopupMenuTest, EnterChoosesTheHighlightedItemAfterTheMenusClosed)
{
    BuildMenu(StandardMarkup());
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    CComPtr<IFqMenuItemEx> save = ItemNamed(L"save");
    CComPtr<EventRecorder> onSave = RecordEvents(save);
    Popup();
    // The first Down highlights Open, the second passes the separator to Save, and Enter chooses
    // it.
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    // The choice is reported after the menus have closed, so the messages are pumped a little
    // longer before the recorders are read.
    PumpMessagesFor(50);
    ASSERT_EQ(1, onSave->Count(FQEVT_MENUITEMEX_CHOSEN)) << "102 on the item";
    const RecordedEvent *command = onMenu->Last(FQEVT_COMMAND);
    ASSERT_TRUE(command) << "then 4099 on the menu";
    CJvBSTR name;
    command->args->GetString(L"name", &name);
    EXPECT_STREQ(L"save", name.GetString());
    CComPtr<IFqFrame> frame;
    Util::Data::GetInterface(command->args, L"frame", frame);
    // Compared by COM identity, because pointers to two interfaces of one object need not be
    // equal.
    EXPECT_TRUE(atl::IsSameObject(frame, save));
    EXPECT_EQ(1, onMenu->Count(FQEVT_MENUEX_DESTROYED)) << "the menus closed, this one destroyed itself";
    EXPECT_TRUE(CFqMenuWindow::NoHookInstalled());
    m_menu = nullptr;
}

TEST_F(PopupMenuTest, AmpersandShortcutsChooseTheirItem)
{
    BuildMenu(StandardMarkup());
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    CJvBSTR key;
    ItemNamed(L"open")->get_shortcutKey(&key);
    // The letter is taken from the character after '&' in the text: "&Open" gives "O".
    EXPECT_STREQ(L"O", key.GetString());
    Popup();
    // The virtual-key code of a letter is its uppercase ASCII code, so the character literal
    // serves as the key. Nothing is highlighted beforehand, which shows that the shortcut alone
    // chooses the item.
    Keys({'S'});
    PumpMessagesFor(50);
    const RecordedEvent *command = onMenu->Last(FQEVT_COMMAND);
    ASSERT_TRUE(command);
    CJvBSTR name;
    command->args->GetString(L"name", &name);
    EXPECT_STREQ(L"save", name.GetString());
    m_menu = nullptr;
}

TEST_F(PopupMenuTest, DisabledShortcutsLeaveOnlyEscape)
{
    BuildMenu(StandardMarkup("disableShortcut='1'"));
    Popup();
    BOOL handled = FALSE;
    // Called directly to see the refusal itself: an error code with handled left FALSE. Played as
    // real input, the key would show only that nothing moved.
    EXPECT_EQ(E_FAIL, m_menu->HandleKey(VK_DOWN, &handled));
    EXPECT_FALSE(handled);
    EXPECT_FALSE(Highlighted(ItemNamed(L"open")));
    Keys({VK_ESCAPE});
    EXPECT_FALSE(Visible(m_menu));
    m_menu = nullptr;
}

// A chain of three menus made one after the other and linked by their items: Right and Left open and
// close sub-menus; Escape closes the whole chain, every menu once, in the order they were made.
TEST_F(PopupMenuTest, RightAndLeftOpenAndCloseSubMenusAndEscapeClosesTheChainInOrder)
{
    // autoDestroy is off so that the three menus outlive the closing and can still be compared
    // with the senders of the events.
    BuildMenu(Menu("first", "autoDestroy='0'", Item("open", "text='Open'") + Item("more", "text='More'")));
    CComPtr<IFqElement> element;
    // Built separately, and not nested in the markup of the first, so that the order in which the
    // menus are made is known: first, second, third.
    ASSERT_EQ(S_OK, m_scope.Build(Menu("second", "", Item("deep", "text='Deep'") + Item("deeper", "text='Deeper'")).c_str(),
                                  &element));
    CComQIPtr<IFqMenuEx> second(element.p);
    // Emptied before its address is passed to Build again, so that a held reference is not
    // overwritten.
    element = nullptr;
    ASSERT_EQ(S_OK, m_scope.Build(Menu("third", "", Item("deepest", "text='Deepest'")).c_str(), &element));
    CComQIPtr<IFqMenuEx> third(element.p);
    ASSERT_TRUE(second && third);
    // These two links have to be made in this order. The lookup starts at the first menu, so
    // "deeper" can be found only after the second menu hangs from "more".
    ItemNamed(L"more")->put_subMenu(second);
    ItemNamed(L"deeper")->put_subMenu(third);
    BOOL autoDestroy = TRUE;
    third->get_autoDestroy(&autoDestroy);
    EXPECT_FALSE(autoDestroy) << "taken from the top of the chain";
    CComPtr<EventRecorder> closes;
    // One recorder listens to the three menus, so their events land in a single sequence and the
    // order between menus can be checked.
    closes.Attach(new EventRecorder());
    for (IFqMenuEx *menu : {m_menu.p, second.p, third.p}) {
        CComQIPtr<IFqEventSupporter> events(menu);
        events->AddEventListener(FQEVT_MENUEX_CLOSED, closes);
        events->AddEventListener(FQEVT_MENUEX_DESTROYED, closes);
    }
    Popup();
    // With nothing highlighted, Up picks the last selectable item, which is More, and Right opens
    // its sub-menu.
    Keys({VK_UP, VK_RIGHT});
    EXPECT_TRUE(Visible(second)) << "Right opens the highlighted item's sub-menu";
    EXPECT_TRUE(Highlighted(ItemNamed(L"deep"))) << "with its first item highlighted";
    const RECT more = ScreenRectOf(ItemNamed(L"more")), secondRect = ScreenRectOf(second);
    EXPECT_EQ(more.right, secondRect.left) << "right of the opening item";
    // The 2 is the top border given by Menu: the sub-menu starts that much higher, and its first
    // item lands exactly at more.top.
    EXPECT_EQ(more.top - 2, secondRect.top) << "its first item level with the opening item";
    Keys({VK_LEFT});
    EXPECT_FALSE(Visible(second)) << "Left closes it again";
    EXPECT_TRUE(Visible(m_menu));
    // More is still highlighted after Left. Right opens the second menu on Deep, Down moves to
    // Deeper, and Right opens the third.
    Keys({VK_RIGHT, VK_DOWN, VK_RIGHT});
    EXPECT_TRUE(Visible(third));
    EXPECT_EQ(3u, CFqMenuWindow::OpenMenuCount());
    // Left has already closed the second menu once. Clearing the list makes the count of three
    // below belong to Escape alone.
    closes->events.clear();
    Keys({VK_ESCAPE});
    EXPECT_FALSE(Visible(m_menu));
    EXPECT_FALSE(Visible(second));
    EXPECT_FALSE(Visible(third));
    EXPECT_EQ(0u, CFqMenuWindow::OpenMenuCount());
    EXPECT_TRUE(CFqMenuWindow::NoHookInstalled());
    ASSERT_EQ(3u, closes->events.size()) << "each closed once, none destroyed";
    // Queried for the interface that the recorded senders are compared with, in the order the
    // menus were made.
    CComQIPtr<IFqEventSupporter> first(m_menu.p), middle(second.p), last(third.p);
    EXPECT_TRUE(atl::IsSameObject(closes->events[0].sender, first));
    EXPECT_TRUE(atl::IsSameObject(closes->events[1].sender, middle));
    EXPECT_TRUE(atl::IsSameObject(closes->events[2].sender, last));
    for (const RecordedEvent &e : closes->events)
        EXPECT_EQ(FQEVT_MENUEX_CLOSED, e.id);
    // These two were built on their own and kept on closing. TearDown detaches only the first
    // menu, so they are ended here.
    second->Detach();
    third->Detach();
}

TEST_F(PopupMenuTest, SubMenuOpensAfterTheHoverTimerAndClosesAfterTheLeaveTimer)
{
    // Created before the popup, so that the timers started by hovering are caught. They fire when
    // ticked here, and the test does not depend on how fast the machine is.
    HandTimers timers;
    BuildMenu(StandardMarkup());
    CComPtr<IFqMenuEx> second = SubMenuOf(L"more");
    CComPtr<IFqMenuItemEx> more = ItemNamed(L"more");
    CComPtr<EventRecorder> onMore = RecordEvents(more);
    Popup();
    PointerTo(Middle(ScreenRectOf(more)));
    // The interval shows that hovering has started the timer with the right delay. An interval of
    // 0, as checked after the tick, means that the timer is not running.
    EXPECT_EQ(CFqMenuItemEx::kOpenDelayMs, timers.Interval(CFqMenuItemEx::kOpenTimer));
    EXPECT_GE(onMore->Count(FQEVT_MENUITEMEX_HOVER), 1);
    EXPECT_FALSE(Visible(second)) << "not before the timer";
    timers.Tick(CFqMenuItemEx::kOpenTimer);
    EXPECT_TRUE(Visible(second));
    EXPECT_EQ(1, onMore->Count(FQEVT_MENUITEMEX_SUBMENU));
    EXPECT_EQ(0u, timers.Interval(CFqMenuItemEx::kOpenTimer)) << "one-shot";

    // Onto the sub-menu: the leave timer finds the pointer there and keeps it open.
    const RECT deep = ScreenRectOf(ItemNamed(L"deep"));
    // The pointer has left the opening item, but it now rests on the sub-menu, and the close timer
    // checks that when it fires.
    PointerTo(POINT{deep.left + 10, (deep.top + deep.bottom) / 2});
    timers.Tick(CFqMenuItemEx::kCloseTimer);
    EXPECT_TRUE(Visible(second));

    // Back to another item of the first menu: closed after the leave timer.
    PointerTo(Middle(ScreenRectOf(ItemNamed(L"open"))));
    // Leaving for another item only starts the timer; the sub-menu stays visible until the tick.
    EXPECT_EQ(CFqMenuItemEx::kCloseDelayMs, timers.Interval(CFqMenuItemEx::kCloseTimer));
    EXPECT_TRUE(Visible(second));
    timers.Tick(CFqMenuItemEx::kCloseTimer);
    EXPECT_FALSE(Visible(second));
    EXPECT_TRUE(Visible(m_menu));
}

TEST_F(PopupMenuTest, ClickOnAnItemChoosesItAndOneOutsideClosesEverything)
{
    BuildMenu(StandardMarkup());
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    Popup();
    // A disabled item swallows the click; the menu stays.
    const POINT gone = Middle(ScreenRectOf(ItemNamed(L"gone")));
    // The press and release steps carry no position: they take effect where the move step has left
    // the pointer.
    PlayRealInput({{RealInputStep::kMoveTo, gone.x, gone.y, 0, 60}, {RealInputStep::kLeftDown, 0, 0, 0, 30},
                   {RealInputStep::kLeftUp, 0, 0, 0, 60}});
    EXPECT_TRUE(Visible(m_menu));
    EXPECT_EQ(0, onMenu->Count(FQEVT_COMMAND));
    // A press in the main window: every menu closes.
    PlayRealInput({{RealInputStep::kMoveTo, kLeft + 300, kTop + 250, 0, 60}, {RealInputStep::kLeftDown, 0, 0, 0, 30},
                   {RealInputStep::kLeftUp, 0, 0, 0, 60}});
    EXPECT_EQ(1, onMenu->Count(FQEVT_MENUEX_DESTROYED));
    EXPECT_EQ(0, onMenu->Count(FQEVT_COMMAND));
    // The outside click has destroyed the first menu, so the second half of the test needs a new
    // one.
    m_menu = nullptr;

    BuildMenu(StandardMarkup());
    onMenu = RecordEvents(m_menu);
    Popup();
    const POINT open = Middle(ScreenRectOf(ItemNamed(L"open")));
    PlayRealInput({{RealInputStep::kMoveTo, open.x, open.y, 0, 60}, {RealInputStep::kLeftDown, 0, 0, 0, 30},
                   {RealInputStep::kLeftUp, 0, 0, 0, 80}});
    const RecordedEvent *command = onMenu->Last(FQEVT_COMMAND);
    ASSERT_TRUE(command);
    CJvBSTR name;
    command->args->GetString(L"name", &name);
    EXPECT_STREQ(L"open", name.GetString());
    m_menu = nullptr;
}

TEST_F(PopupMenuTest, AListenerThatKeepsTheMenusOpenLeavesThemHiddenButAlive)
{
    BuildMenu(StandardMarkup("autoDestroy='0'"));
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    // Runs while the event is being delivered, so what it writes into the arguments can still be
    // read by the menu. The recorder hears other events too, hence the test of the id, and the
    // arguments are checked for null before use.
    onMenu->answer = [](int id, IJvData *args) {
        if (id == FQEVT_COMMAND && args)
            args->PutInt(L"closeMenu", 0);
    };
    Popup();
    Keys({VK_DOWN, VK_RETURN});
    PumpMessagesFor(50);
    EXPECT_EQ(1, onMenu->Count(FQEVT_COMMAND));
    EXPECT_FALSE(Visible(m_menu)) << "the chain was hidden before the command";
    EXPECT_EQ(0, onMenu->Count(FQEVT_MENUEX_DESTROYED));
    EXPECT_EQ(0, onMenu->Count(FQEVT_MENUEX_CLOSED)) << "not closed: only hidden";
    // Shown again, closed by Escape: hidden, not destroyed, and told so.
    Popup();
    EXPECT_TRUE(Visible(m_menu));
    // Escape sends no command, so the listener has no say this time. The menu closes in the
    // ordinary way, and autoDestroy='0' keeps the object.
    Keys({VK_ESCAPE});
    EXPECT_EQ(1, onMenu->Count(FQEVT_MENUEX_CLOSED));
    EXPECT_EQ(0, onMenu->Count(FQEVT_MENUEX_DESTROYED));
}

TEST_F(PopupMenuTest, DeleteButtonRemovesTheItem)
{
    const std::wstring cross = WriteSolidBmp(L"menu_cross.bmp", 12, 12, RGB(0xC0, 0, 0));
    BuildMenu(Menu("menu", "", Item("keep", "text='Keep'") +
                                   Item("drop", ("text='Drop item' canDelete='1' delTexture='" + Narrow(cross) + "'").c_str())));
    CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
    CComPtr<IFqMenuItemEx> drop = ItemNamed(L"drop");
    // Listening to the id itself: the menu's own listener detaches the item before listeners of every
    // event would hear of it.
    CComPtr<EventRecorder> onDrop;
    // Attach takes over the reference that comes with new, without adding a second one.
    onDrop.Attach(new EventRecorder());
    CComQIPtr<IFqEventSupporter>(drop.p)->AddEventListener(FQEVT_MENUITEMEX_DELETE, onDrop);
    Popup();
    const RECT row = ScreenRectOf(drop);
    PointerTo(Middle(row));
    // Moving the pointer onto the row makes its delete button appear. Invalidating everything and
    // updating at once forces the paint that gives the button its position, before the click is
    // aimed at it.
    m_menu->Invalidate(nullptr);
    UpdateWindow(WindowOf(m_menu)); // the delete button is placed when painted
    const POINT button = {row.right - 11, (row.top + row.bottom) / 2};
    PlayRealInput({{RealInputStep::kMoveTo, button.x, button.y, 0, 60}, {RealInputStep::kLeftDown, 0, 0, 0, 30},
                   {RealInputStep::kLeftUp, 0, 0, 0, 80}});
    EXPECT_EQ(1, onDrop->Count(FQEVT_MENUITEMEX_DELETE));
    const RecordedEvent *deleted = onMenu->Last(FQEVT_MENUEX_ITEMDELETED);
    ASSERT_TRUE(deleted);
    CJvBSTR name;
    deleted->args->GetString(L"name", &name);
    EXPECT_STREQ(L"drop", name.GetString());
    int count = 0;
    m_menu->GetItemCount(&count);
    // Two items less the deleted one. The click must not count as a choice as well, so no command
    // is expected below.
    EXPECT_EQ(1, count);
    EXPECT_TRUE(Visible(m_menu)) << "resized and still shown";
    EXPECT_EQ(0, onMenu->Count(FQEVT_COMMAND));
    DeleteFileW(cross.c_str());
}

TEST_F(PopupMenuTest, OpenMenuShowsTheHotItemTheCheckAndTheSubMenuArrow)
{
    BuildMenu(StandardMarkup());
    Popup();
    CComPtr<IFqMenuItemEx> open = ItemNamed(L"open");
    // Hovering makes Open the hot item; Save is left cold for comparison.
    PointerTo(Middle(ScreenRectOf(open)));
    // RDW_UPDATENOW paints before the call returns, so the pixels read below belong to the hovered
    // state.
    RedrawWindow(WindowOf(m_menu), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    HWND window = WindowOf(m_menu);
    RECT menu = ScreenRectOf(m_menu);
    // Turns an offset within an item into window coordinates: an item at screen x 122 in a menu at
    // 120 with dx 3 is read at x 5. The menu's rectangle is taken once, so the menu must not move
    // between samples. GetPixel returns CLR_INVALID for a point outside the clipping region, which
    // equals none of the expected colours.
    auto pixel = [&](IFqFrame *frame, int dx, int dy) {
        RECT r = ScreenRectOf(frame);
        HDC dc = GetDC(window);
        COLORREF c = GetPixel(dc, r.left - menu.left + dx, r.top - menu.top + dy);
        ReleaseDC(window, dc);
        return c;
    };
    const RECT openRect = ScreenRectOf(open);
    // Sampled close to the upper right corner, where no text is expected. The same spot on Save
    // has to be paper, so the two checks together show that only the hot row is filled.
    EXPECT_EQ(kHot, pixel(open, openRect.right - openRect.left - 3, 2)) << "the hot item's background";
    CComPtr<IFqMenuItemEx> save = ItemNamed(L"save");
    const RECT saveRect = ScreenRectOf(save);
    const int saveHeight = saveRect.bottom - saveRect.top;
    EXPECT_EQ(kCheck, pixel(save, 8, saveHeight / 2)) << "the check image in the image column";
    EXPECT_EQ(kPaper, pixel(save, saveRect.right - saveRect.left - 3, 2)) << "not hot";
    CComPtr<IFqMenuItemEx> more = ItemNamed(L"more");
    const RECT moreRect = ScreenRectOf(more);
    const int width = moreRect.right - moreRect.left, height = moreRect.bottom - moreRect.top;
    // The point has to fall on the 4 by 7 arrow image, so a different image size in SetUp may need
    // a different offset here.
    EXPECT_EQ(kArrow, pixel(more, width - 8 - 2, height / 2)) << "the sub-menu arrow at the right";
}

TEST_F(PopupMenuTest, EmptyMenuGetsOnePlaceholderItem)
{
    BuildMenu(Menu("menu", "", ""));
    Popup();
    int count = 0;
    m_menu->GetItemCount(&count);
    ASSERT_EQ(1, count);
    CComPtr<IFqMenuItemEx> item;
    m_menu->GetItem(0, &item);
    CJvBSTR text;
    item->get_text(&text);
    EXPECT_GT(text.Length(), 0u);
    // Hidden and not closed: closing would destroy this menu, and the second popup is there to
    // show that the placeholder is not added twice.
    m_menu->SetShowState(SW_HIDE);
    Popup();
    m_menu->GetItemCount(&count);
    EXPECT_EQ(1, count) << "no second one";
}

TEST_F(PopupMenuTest, PlacementKeepsTheMenuOnTheMonitor)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    BuildMenu(StandardMarkup());
    // Without a source frame the position is a screen point. On a screen 1920 wide the point is x
    // 1910, and the menu's right edge, not its left, has to land there.
    m_menu->Popup(nullptr, screenWidth - 10, 100);
    RECT r = ScreenRectOf(m_menu);
    EXPECT_EQ(screenWidth - 10, r.right) << "opens to the left of a point at the right edge";
    // Hiding keeps the menu alive, so the same one can be placed again.
    m_menu->SetShowState(SW_HIDE);
    m_menu->Popup(nullptr, 100, screenHeight - 5);
    r = ScreenRectOf(m_menu);
    EXPECT_EQ(screenHeight - 5, r.bottom) << "and above a point at the bottom";
    m_menu->SetShowState(SW_HIDE);
    m_menu->put_disableAdjustPos(TRUE);
    // With the adjustment switched off, the lower limit still holds: -40,-30 becomes 0,0.
    m_menu->Popup(nullptr, -40, -30);
    r = ScreenRectOf(m_menu);
    EXPECT_EQ(0, r.left) << "never left of or above the origin";
    EXPECT_EQ(0, r.top);
}

TEST_F(PopupMenuTest, ModalLoopEndsWithTheMenuAndPassesAQuitOn)
{
    BuildMenu(StandardMarkup("blockMode='1'"));
    // The popup call below blocks this thread, so Escape has to come from another one that is
    // started first. The sleep gives the menu time to open; a key sent too early would find no
    // menu to close, and the loop would go on waiting.
    BackgroundInput input([] {
        Sleep(300);
        SendKey(VK_ESCAPE);
    });
    Util::Fq::PopupMenu(m_menu, m_source); // returns once the menu closed
    input.Join();
    EXPECT_EQ(0u, CFqMenuWindow::OpenMenuCount());
    m_menu = nullptr;

    BuildMenu(StandardMarkup("blockMode='1'"));
    // Posted before the popup, so the modal loop meets the quit while it runs. It has to end and
    // post the quit again for the outer message loop.
    PostQuitMessage(7);
    Util::Fq::PopupMenu(m_menu, m_source);
    MSG msg = {};
    // Removing the message also keeps the quit away from the message pumps in TearDown and in
    // later tests.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is passed on";
    EXPECT_EQ(7u, msg.wParam) << "with its exit code";
}

TEST_F(PopupMenuTest, ListingOperationsKeepGroupsAndRefuseWhatTheyCannotDo)
{
    BuildMenu(Menu("menu", "", Item("first", "text='First'")));
    // Makes an item that belongs to the menu but is not in its list yet, so each call below
    // decides how it is listed. A null group leaves the item ungrouped.
    auto make = [&](LPCWSTR name, LPCWSTR group) {
        CComPtr<IFqMenuItemEx> item;
        m_menu->CreateItem(&item);
        item->put_name(CJvBSTR(name));
        item->put_text(CJvBSTR(name));
        if (group)
            item->put_group(CJvBSTR(group));
        return item;
    };
    int count = 0;
    CComPtr<IFqMenuItemEx> a1 = make(L"a1", L"A");
    m_menu->GetItemCount(&count);
    EXPECT_EQ(1, count) << "a created item is attached but not listed";
    EXPECT_EQ(S_OK, m_menu->AddItem(a1));
    EXPECT_EQ(E_FAIL, m_menu->AddItem(a1)) << "listed once";
    EXPECT_EQ(S_OK, m_menu->AddItem(make(L"a2", L"A")));
    EXPECT_EQ(S_OK, m_menu->AddItem(make(L"a3", L"A")));
    std::vector<std::wstring> order;
    m_menu->GetItemCount(&count);
    for (int i = 0; i < count; ++i) {
        CComPtr<IFqMenuItemEx> item;
        m_menu->GetItem(i, &item);
        CJvBSTR name;
        item->get_name(&name);
        order.push_back(name.GetString());
    }
    // Step by step: first, a1; then first, a2, a1; then first, a2, a3, a1. The member added first
    // stays at the end of its group.
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"a2", L"a3", L"a1"}), order)
        << "each new member goes before the last member of its group";
    // count is still 4 here. Inserting at 4 appends and makes the list 5 long, so count + 2 = 6 on
    // the next line lies past the end and is refused.
    EXPECT_EQ(S_OK, m_menu->InsertItemAt(count, make(L"end", nullptr))) << "at the count: appended";
    EXPECT_EQ(E_FAIL, m_menu->InsertItemAt(count + 2, make(L"past", nullptr)));
    EXPECT_EQ(E_FAIL, m_menu->InsertItemBefore(CJvBSTR(L"nobody"), make(L"x", nullptr)));
    EXPECT_EQ(S_OK, m_menu->RemoveItem(CJvBSTR(L"a2")));
    EXPECT_EQ(E_FAIL, m_menu->RemoveItem(CJvBSTR(L"a2")));
    CComPtr<IFqMenuItemEx> none;
    // Four items are left after the removal, so index 99 is out of range and must fail.
    EXPECT_EQ(E_FAIL, m_menu->GetItem(99, &none));
}

TEST(PopupMenuClasses, AreCreatableThroughTheClassTableAndCom)
{
    MarkupScope scope;
    CComPtr<IFqMenuEx> menu;
    EXPECT_TRUE(CreateMenuExElement(&menu));
    CComPtr<IFqMenuItemEx> item;
    EXPECT_TRUE(CreateMenuItemExElement(&item));
    CJvBSTR config;
    // Attached first, since the configuration name is read from an item that has its menu.
    item->AttachTo(menu, nullptr);
    item->get_config(&config);
    EXPECT_STREQ(L"menuItemEx", config.GetString());
    CComPtr<IFqMenuWindow> plain;
    EXPECT_EQ(S_OK, FqCreateComInstance(FqClass_CFqCoMenuWindow, plain));
    ASSERT_TRUE(plain);
    CComPtr<IFqMenuWindow> viaRegistry;
    // The expectation holds if the call fails or if it succeeds with a null pointer. What it rules
    // out is an object actually being returned.
    EXPECT_FALSE(SUCCEEDED(Util::Fq::CreateObject(IID_IFqMenuWindow, viaRegistry)) &&
                 viaRegistry)
        << "the plain menu window is made through COM only";
    menu->Detach();
}


// A chain of three menus opened by real keys from a button, then the button's window destroyed: the
// menus close with it (destroyed, or hidden when kept), and a real click where the top menu was
// reaches no menu and faults nothing.
TEST_F(PopupMenuTest, MenusCloseWithTheWindowTheyWereOpenedFrom)
{
    // The two ways a menu can end when its window goes: destroyed with it, or only hidden because
    // autoDestroy is off.
    const struct {
        const char *what;
        const char *attributes;
    } cases[] = {{"destroyed on close", ""}, {"kept", "autoDestroy='0'"}};
    CHangWatchdog watchdog;
    for (const auto &c : cases) {
        watchdog.Arm(std::string(c.what) + ": menus opened from a window that is then destroyed", 30000);
        // Compared with the count at the end of the case, so an earlier fault is not blamed on
        // this one.
        const LONG faults = watchdog.Faults();
        // The first case uses the window from the fixture's SetUp. It destroys that window, so the
        // second case has to make a new one.
        if (!m_win) {
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        BuildMenu(StandardMarkup(c.attributes));
        CComPtr<IFqMenuEx> second = SubMenuOf(L"more");
        CComPtr<IFqMenuEx> third;
        if (CComPtr<IFqMenuItemEx> deeper = ItemNamed(L"deeper"))
            deeper->get_subMenu(&third);
        ASSERT_TRUE(second && third) << c.what;
        CComPtr<EventRecorder> onMenu = RecordEvents(m_menu);
        Popup();
        // Up highlights More, Right opens the second menu on Deep, Down moves to Deeper, and Right
        // opens the third.
        Keys({VK_UP, VK_RIGHT, VK_DOWN, VK_RIGHT});
        ASSERT_TRUE(Visible(third)) << c.what << ": three levels open";
        ASSERT_EQ(3u, CFqMenuWindow::OpenMenuCount()) << c.what;
        // The handles and the click position are taken now, because the menus may no longer be
        // able to give them once the window is gone.
        const HWND windows[] = {WindowOf(m_menu), WindowOf(second), WindowOf(third)};
        const POINT top = Middle(ScreenRectOf(ItemNamed(L"open")));
        // Dropped so that the test's own references do not keep the sub-menus alive through the
        // closing.
        second = nullptr;
        third = nullptr;

        m_source = nullptr;
        m_win->Destroy();
        m_win = nullptr;
        PumpMessagesFor(100);
        EXPECT_EQ(0u, CFqMenuWindow::OpenMenuCount()) << c.what;
        // A destroyed menu has no window left, while a kept one may still have a hidden window.
        // Both are accepted; a visible one is not.
        for (HWND hwnd : windows)
            EXPECT_FALSE(IsWindow(hwnd) && IsWindowVisible(hwnd)) << c.what << ": a menu outlived its window";

        // Pressed where Open used to be, so a menu that still reacted to input would choose it and
        // send a command.
        PlayRealInput({{RealInputStep::kMoveTo, top.x, top.y, 0, 60}, {RealInputStep::kLeftDown, 0, 0, 0, 30},
                       {RealInputStep::kLeftUp, 0, 0, 0, 80}});
        PumpMessagesFor(50);
        EXPECT_EQ(0, onMenu->Count(FQEVT_COMMAND)) << c.what << ": nothing chosen";
        EXPECT_EQ(faults, watchdog.Faults()) << c.what << ": a fault (" << watchdog.LastFault() << ")";
        // Ends the menu that was only hidden in the "kept" case, before the next case builds its
        // own.
        CloseMenus();
        m_menu = nullptr;
    }
    watchdog.Disarm();
}

// The menu destroyed by a listener of each event it fires while real keys and clicks open, walk,
// choose and close it (kept open by a listener or not): every run ends within a bounded wait, without a
// fault, with the menu closed, and the main window takes input again.
TEST_F(PopupMenuTest, DestroyedInEachOfItsEventsTheMenusStillClose)
{
    // The scripts look up their items when they run and not when the table is made, because each
    // run works on a newly built menu.
    const struct {
        const char *what;
        const char *attributes;
        std::function<void()> drive;
    } scripts[] = {
        {"keys choose", "", [this] { Keys({VK_DOWN, VK_RETURN}); }},
        {"a click chooses", "",
         [this] {
             const POINT open = Middle(ScreenRectOf(ItemNamed(L"open")));
             PlayRealInput({{RealInputStep::kMoveTo, open.x, open.y, 0, 60}, {RealInputStep::kLeftDown, 0, 0, 0, 30},
                            {RealInputStep::kLeftUp, 0, 0, 0, 80}});
         }},
        {"a sub-menu, then Escape", "", [this] { Keys({VK_UP, VK_RIGHT, VK_ESCAPE}); }},
        {"kept, then Escape", "autoDestroy='0'", [this] { Keys({VK_ESCAPE}); }},
    };
    CHangWatchdog watchdog;
    for (const auto &script : scripts) {
        // The run without destroying collects the distinct event ids that the script produces. The
        // list therefore follows what the menu really fires and needs no upkeep here.
        watchdog.Arm(std::string(script.what) + ", a run without destroying", 20000);
        BuildMenu(StandardMarkup(script.attributes));
        CComPtr<EventRecorder> heard = RecordEvents(m_menu);
        Popup();
        script.drive();
        PumpMessagesFor(50);
        std::vector<int> events;
        for (const RecordedEvent &e : heard->events)
            if (std::find(events.begin(), events.end(), e.id) == events.end())
                events.push_back(e.id);
        CloseMenus();
        m_menu = nullptr;
        // With no events the loop below would not run at all, and the script would pass without
        // testing anything.
        EXPECT_FALSE(events.empty()) << script.what;

        for (int id : events) {
            const std::string run = std::string(script.what) + ", destroyed in event " + std::to_string(id);
            // Armed again for each run, so that the time limit covers one run and the label names
            // the event at which it got stuck.
            watchdog.Arm(run, 20000);
            const LONG faults = watchdog.Faults();
            BuildMenu(StandardMarkup(script.attributes));
            CComPtr<EventRecorder> destroyer = RecordEvents(m_menu);
            IFqMenuEx *menu = m_menu; // borrowed: the fixture holds it
            int destroyed = 0;
            destroyer->answer = [&](int eventId, IJvData *) {
                if (eventId == id && !destroyed) {
                    // Counted before the call, because destroying the menu can fire further events
                    // and bring the same id back into this listener. The guard then keeps it from
                    // destroying the menu twice.
                    ++destroyed;
                    CComQIPtr<IFqFrame>(menu)->Destroy();
                }
            };
            Popup();
            script.drive();
            PumpMessagesFor(80);
            // Exactly one also proves that the event came up again in this run, so the menu really
            // was destroyed from inside it.
            EXPECT_EQ(1, destroyed) << run;
            EXPECT_FALSE(Visible(m_menu)) << run;
            CloseMenus();
            // The listener refers to variables of this loop round, so it is removed before the
            // menu is released.
            destroyer->answer = nullptr;
            m_menu = nullptr;
            // A click in the main window, away from the button, to see that ordinary input still
            // gets through. The fault count is compared after it, so the click is covered as well.
            PlayRealInput({{RealInputStep::kMoveTo, kLeft + 300, kTop + 250, 0, 40},
                           {RealInputStep::kLeftDown, 0, 0, 0, 30}, {RealInputStep::kLeftUp, 0, 0, 0, 40}});
            EXPECT_EQ(faults, watchdog.Faults()) << run << ": a fault (" << watchdog.LastFault() << ")";
        }
    }
    watchdog.Disarm();
}

} // namespace
