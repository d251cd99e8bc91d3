// The scrolling toolbar in a real window: items from markup and from code, the scrolling layout (which
// items show, parking, the pull-back at the end, the leading group, the plus button, a column), the
// scroll buttons by real clicks, the held repeat on hand-ticked timers and the wheel, sorting by
// "strSortKey" and by a comparer (also when the item data changes while locked), the events 896-899
// with a refused insertion, and the item operations' failures.
#include <gtest/gtest.h>

#include "controls/toolbars/CFqToolbar.h"
#include "elements/base/CFqSortSink.h"
#include "ToolbarTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

const LONG kParked = CFqToolbar::kParked;

// Six 40 x 30 buttons a..f in a toolbar 200 wide: four show, then the two scroll buttons (14 each).
std::string Buttons(int count, int width = 40)
{
    std::string items;
    for (int i = 0; i < count; ++i) {
        const char name[2] = {static_cast<char>('a' + i), 0};
        items += std::string("<Button name='") + name + "' rect='0,0," + std::to_string(width) + ",30' text='" + name + "'/>";
    }
    return items;
}

class ToolbarTest : public MarkupWindowFixture {
protected:
    void Build(const std::string &attributes, const std::string &items, int width = 200)
    {
        const std::string markup = "<Win name='main' rect='0,0,400,120' backgroundColor='#FFFFFFFF'><children>"
                                   "<Toolbar name='bar' rect='0,0," + std::to_string(width) + ",30' " + attributes +
                                   "><children>" + items + "</children></Toolbar></children></Win>";
        Open(markup.c_str(), 400, 120);
        m_bar = Find<IFqToolbar>(L"bar");
        ASSERT_TRUE(m_bar);
        SetForegroundWindow(m_hwnd);
        PumpMessages();
    }
    void TearDown() override
    {
        m_bar = nullptr;
        MarkupWindowFixture::TearDown();
    }
    CComPtr<IFqFrame> Item(LPCWSTR name) { return Find<IFqFrame>(name); }
    LONG LeftOf(LPCWSTR name) { return RectOf(Item(name)).left; }
    // The left edges of a..f; kParked for parked ones.
    std::vector<LONG> Lefts(int count)
    {
        std::vector<LONG> lefts;
        for (int i = 0; i < count; ++i) {
            const wchar_t name[2] = {static_cast<wchar_t>(L'a' + i), 0};
            lefts.push_back(LeftOf(name));
        }
        return lefts;
    }
    // The forward and backward buttons: the toolbar's children that are no items, in child order.
    std::vector<CComPtr<IFqFrame>> ScrollButtons()
    {
        std::vector<CComPtr<IFqFrame>> buttons;
        CComQIPtr<IFqFrame> bar(m_bar.p);
        int count = 0;
        bar->GetChildCount(&count);
        for (int i = 0; i < count; ++i) {
            CComPtr<IFqFrame> child;
            bar->GetChild(i, &child);
            CJvBSTR name;
            child->get_name(&name);
            int z = 0;
            child->get_zOrder(&z);
            if (name.IsEmpty() && z != 5) // the plus button stands above the others
                buttons.push_back(child);
        }
        return buttons;
    }
    CComPtr<IFqFrame> ForwardButton() { return ScrollButtonAt(true); }
    CComPtr<IFqFrame> BackwardButton() { return ScrollButtonAt(false); }
    CComPtr<IFqFrame> ScrollButtonAt(bool leftOne)
    {
        std::vector<CComPtr<IFqFrame>> buttons = ScrollButtons();
        if (buttons.size() < 2)
            return nullptr;
        const bool firstIsLeft = RectOf(buttons[0]).left <= RectOf(buttons[1]).left;
        return buttons[(firstIsLeft == leftOne) ? 0 : 1];
    }
    POINT ScreenMiddle(IFqFrame *frame) { return MiddleOf(ScreenRectOf(frame)); }

    CComPtr<IFqToolbar> m_bar;
};

TEST_F(ToolbarTest, OverflowShowsScrollButtonsAndRealClicksScrollToTheEndAndBack)
{
    Build("", Buttons(6));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e", L"f"}), ItemNames(m_bar));
    EXPECT_EQ((std::vector<LONG>{0, 40, 80, 120, kParked, kParked}), Lefts(6));
    CComPtr<IFqFrame> forward = ForwardButton(), backward = BackwardButton();
    ASSERT_TRUE(forward);
    ASSERT_TRUE(backward);
    EXPECT_FALSE(HiddenOf(forward));
    EXPECT_FALSE(HiddenOf(backward));
    EXPECT_EQ((RECT{172, 0, 186, 30}), RectOf(forward)) << "full height, never 0 pixels high";
    EXPECT_EQ((RECT{186, 0, 200, 30}), RectOf(backward));
    EXPECT_FALSE(EnabledOf(forward)) << "nothing scrolled out yet";
    EXPECT_TRUE(EnabledOf(backward));
    RECT parked = RectOf(Item(L"e"));
    EXPECT_EQ(40, parked.right - parked.left) << "a parked item keeps its size";

    // Real clicks on the backward button: one item per click, pulled back at the end.
    ClickReal(ScreenMiddle(backward));
    EXPECT_EQ((std::vector<LONG>{kParked, 0, 40, 80, 120, kParked}), Lefts(6));
    EXPECT_TRUE(EnabledOf(forward));
    ClickReal(ScreenMiddle(backward));
    EXPECT_EQ((std::vector<LONG>{kParked, kParked, 0, 40, 80, 120}), Lefts(6));
    EXPECT_FALSE(EnabledOf(backward)) << "the last item shows";
    ClickReal(ScreenMiddle(backward));
    EXPECT_EQ((std::vector<LONG>{kParked, kParked, 0, 40, 80, 120}), Lefts(6)) << "no scrolling past the end";

    // The forward button goes back, and stops at the first item.
    ClickReal(ScreenMiddle(forward));
    ClickReal(ScreenMiddle(forward));
    ClickReal(ScreenMiddle(forward));
    EXPECT_EQ((std::vector<LONG>{0, 40, 80, 120, kParked, kParked}), Lefts(6));

    // ScrollToItem brings a parked item in as the last shown one; on a shown item nothing changes.
    EXPECT_EQ(S_OK, m_bar->ScrollToItem(CJvBSTR(L"f")));
    EXPECT_EQ((std::vector<LONG>{kParked, kParked, 0, 40, 80, 120}), Lefts(6));
    EXPECT_EQ(S_OK, m_bar->ScrollToItem(CJvBSTR(L"d")));
    EXPECT_EQ(40, LeftOf(L"d"));
    EXPECT_EQ(S_FALSE, m_bar->ScrollToItem(CJvBSTR(L"nobody")));

    // Room returns: every item shows, the scroll buttons go, the offset is back at 0.
    CComQIPtr<IFqFrame>(m_bar.p)->put_rect(RECT{0, 0, 300, 30});
    m_bar->UpdateLayout();
    EXPECT_EQ((std::vector<LONG>{0, 40, 80, 120, 160, 200}), Lefts(6));
    EXPECT_TRUE(HiddenOf(forward));
    EXPECT_TRUE(HiddenOf(backward));
    EXPECT_FALSE(EnabledOf(forward));
    EXPECT_FALSE(EnabledOf(backward));
    CComQIPtr<IFqFrame>(m_bar.p)->put_rect(RECT{0, 0, 200, 30});
    m_bar->UpdateLayout();
    EXPECT_EQ((std::vector<LONG>{0, 40, 80, 120, kParked, kParked}), Lefts(6)) << "scrolled back to the start";
}

TEST_F(ToolbarTest, HeldScrollButtonRepeatsOnItsTimersAndTheWheelScrolls)
{
    HandTimers timers;
    Build("", Buttons(8));
    CComPtr<IFqFrame> backward = BackwardButton(), forward = ForwardButton();
    ASSERT_TRUE(backward);
    PressReal(ScreenMiddle(backward));
    EXPECT_EQ(kParked, LeftOf(L"a")) << "the press scrolls at once";
    EXPECT_EQ(CFqToolbar::kRepeatDelayMs, timers.Interval(CFqToolbar::kRepeatDelayTimer));
    timers.Tick(CFqToolbar::kRepeatDelayTimer);
    EXPECT_EQ(0u, timers.Interval(CFqToolbar::kRepeatDelayTimer));
    EXPECT_EQ(CFqToolbar::kRepeatMs, timers.Interval(CFqToolbar::kRepeatTimer));
    timers.Tick(CFqToolbar::kRepeatTimer);
    EXPECT_EQ(0, LeftOf(L"c"));
    for (int i = 0; i < 6; ++i)
        timers.Tick(CFqToolbar::kRepeatTimer); // past the end: pulled back each time
    EXPECT_EQ((std::vector<LONG>{kParked, kParked, kParked, kParked, 0, 40, 80, 120}), Lefts(8));
    ReleaseReal();
    EXPECT_EQ(0u, timers.Interval(CFqToolbar::kRepeatTimer)) << "the release stops the repeat";

    // Holding the forward button stops at the first item.
    PressReal(ScreenMiddle(forward));
    timers.Tick(CFqToolbar::kRepeatDelayTimer);
    for (int i = 0; i < 8; ++i)
        timers.Tick(CFqToolbar::kRepeatTimer);
    ReleaseReal();
    EXPECT_EQ(0, LeftOf(L"a"));

    // The wheel over the toolbar: towards the user scrolls on, away from the user back.
    WheelReal(ScreenMiddle(Item(L"b")), -1);
    EXPECT_EQ(kParked, LeftOf(L"a"));
    EXPECT_EQ(0, LeftOf(L"b"));
    WheelReal(ScreenMiddle(Item(L"c")), 1);
    EXPECT_EQ(0, LeftOf(L"a"));
}

TEST_F(ToolbarTest, LayoutCases)
{
    struct Case {
        const char *label;
        const char *attributes;
        int items;
        int itemWidth;
        int toolbarWidth;
        std::vector<LONG> lefts;
        bool scrollButtons;
    };
    const Case cases[] = {
        {"everything fits", "", 4, 40, 200, {0, 40, 80, 120}, false},
        {"exactly the width fits without buttons", "", 5, 40, 200, {0, 40, 80, 120, 160}, false},
        {"a leading group stays", "scrollBeginIndex='2'", 6, 40, 200, {0, 40, 80, 120, kParked, kParked}, true},
        {"a begin index past the count: all lead", "scrollBeginIndex='9'", 6, 40, 200, {0, 40, 80, 120, 160, 200}, false},
        {"a first item too large for any room", "", 2, 300, 200, {kParked, kParked}, true},
        {"a toolbar too narrow for the scroll buttons shows none", "", 3, 40, 20, {kParked, kParked, kParked}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Build(c.attributes, Buttons(c.items, c.itemWidth), c.toolbarWidth);
        EXPECT_EQ(c.lefts, Lefts(c.items));
        CComPtr<IFqFrame> forward = ForwardButton(), backward = BackwardButton();
        ASSERT_TRUE(forward && backward);
        EXPECT_EQ(c.scrollButtons, !HiddenOf(forward));
        EXPECT_EQ(c.scrollButtons, !HiddenOf(backward));
        if (c.scrollButtons) {
            EXPECT_GT(RectOf(backward).bottom - RectOf(backward).top, 0);
        }
        int begin = -1;
        m_bar->get_scrollBeginIndex(&begin);
        EXPECT_LE(begin, c.items) << "stored back clamped";
        TearDown();
    }
}

TEST_F(ToolbarTest, HiddenItemsPlusButtonColumnAndNaturalSize)
{
    Build("plusButton='1'", Buttons(3));
    CComPtr<IFqFrame> b = Item(L"b");
    b->put_hidden(TRUE);
    m_bar->UpdateLayout();
    EXPECT_EQ(0, LeftOf(L"a"));
    EXPECT_EQ(40, LeftOf(L"c")) << "a hidden item takes no space";
    BOOL plus = FALSE;
    m_bar->get_plusButton(&plus);
    EXPECT_TRUE(plus);
    EXPECT_EQ(E_FAIL, m_bar->put_plusButton(TRUE)) << "there is one already";
    SIZE withPlus = {};
    CComQIPtr<IFqCalcSizeSupporter>(m_bar.p)->CalcSize(-1, -1, &withPlus);
    EXPECT_EQ(S_OK, m_bar->put_plusButton(FALSE));
    SIZE natural = {};
    CComQIPtr<IFqCalcSizeSupporter>(m_bar.p)->CalcSize(-1, -1, &natural);
    EXPECT_EQ(80, natural.cx) << "the visible items";
    EXPECT_EQ(30, natural.cy);
    EXPECT_GT(withPlus.cx, natural.cx) << "and the plus button";
    EXPECT_EQ(E_FAIL, m_bar->put_plusButton(FALSE));
    CJvBSTR file;
    EXPECT_EQ(E_FAIL, m_bar->get_plusBtnFile(&file));

    // A column: items top to bottom, the scroll buttons 18 high at the bottom across the width.
    TearDown();
    Build("orientation='vertical'", Buttons(6), 60);
    CComQIPtr<IFqFrame>(m_bar.p)->put_rect(RECT{0, 0, 60, 110});
    m_bar->UpdateLayout();
    EXPECT_EQ(0, RectOf(Item(L"a")).top);
    EXPECT_EQ(30, RectOf(Item(L"b")).top);
    EXPECT_EQ(kParked, RectOf(Item(L"c")).top) << "two of 30 fit above the 36 of the scroll buttons";
    std::vector<CComPtr<IFqFrame>> buttons = ScrollButtons();
    ASSERT_EQ(2u, buttons.size());
    RECT first = RectOf(buttons[0]), second = RectOf(buttons[1]);
    if (first.top > second.top)
        std::swap(first, second);
    EXPECT_EQ((RECT{0, 74, 60, 92}), first) << "the forward button above the backward one";
    EXPECT_EQ((RECT{0, 92, 60, 110}), second);
}

TEST_F(ToolbarTest, SortingBySortKeyAndByComparer)
{
    Build("", Buttons(4));
    const wchar_t *keys[] = {L"c", nullptr, L"a", L"b"}; // d has none
    for (int i = 0; i < 4; ++i) {
        const wchar_t name[2] = {static_cast<wchar_t>(L'a' + i), 0};
        if (keys[i])
            CComQIPtr<IFqControl>(Item(name))->put_itemData(StringNode(L"strSortKey", keys[i]));
    }
    // Each item-data change sorts, whatever autoSort says.
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"d", L"a", L"b"}), ItemNames(m_bar));
    EXPECT_EQ(0, LeftOf(L"c"));
    EXPECT_EQ(120, LeftOf(L"b")) << "items without a key after those with one";

    // While locked the sort waits for the unlock.
    CComQIPtr<IFqElement> bar(m_bar.p);
    bar->Lock();
    CComQIPtr<IFqControl>(Item(L"b"))->put_itemData(StringNode(L"strSortKey", L"0"));
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"d", L"a", L"b"}), ItemNames(m_bar));
    bar->Unlock();
    EXPECT_EQ(L"b", ItemNames(m_bar).front());

    // A comparer of the caller: reverse name order.
    class ByNameDescending {
    public:
        HRESULT Compare(IFqElement *x, IFqElement *y, BOOL *before)
        {
            CJvBSTR a, b;
            x->get_name(&a);
            y->get_name(&b);
            *before = wcscmp(a.GetString(), b.GetString()) > 0;
            return S_OK;
        }
    } order;
    CComSinkPtr<CFqSortSink<ByNameDescending>> sorter;
    sorter.Create(&order)->Bind(&ByNameDescending::Compare);
    CComQIPtr<IFqItemContainer> container(m_bar.p);
    ASSERT_TRUE(container);
    container->SetSorter(sorter.Get());
    container->Sort();
    EXPECT_EQ((std::vector<std::wstring>{L"d", L"c", L"b", L"a"}), ItemNames(m_bar));
    container->SetSorter(nullptr);
    m_bar->Sort();
    EXPECT_EQ(L"b", ItemNames(m_bar).front()) << "the default order again";
}

TEST_F(ToolbarTest, EventsAndARefusedInsertion)
{
    Build("plusButton='1'", Buttons(2));
    CComPtr<EventRecorder> events = RecordEvents(m_bar);
    // A press on the toolbar itself (right of the items) and a right press.
    RECT screen = ScreenRectOf(CComQIPtr<IFqFrame>(m_bar.p));
    POINT empty = {screen.left + 150, screen.top + 15};
    ClickReal(empty);
    ASSERT_EQ(1, events->Count(FQEVT_TOOLBAR_LBUTTONDOWN));
    int x = 0, y = 0;
    Util::Metadata::Get(events->Last(FQEVT_TOOLBAR_LBUTTONDOWN)->args, L"nX", &x);
    Util::Metadata::Get(events->Last(FQEVT_TOOLBAR_LBUTTONDOWN)->args, L"nY", &y);
    EXPECT_EQ(empty.x, x) << "screen coordinates";
    EXPECT_EQ(empty.y, y);
    PlayRealInput({RealInputStep{RealInputStep::kRightDown, 0, 0, 0, 40}, RealInputStep{RealInputStep::kRightUp, 0, 0, 0, 60}}, 60);
    EXPECT_EQ(1, events->Count(FQEVT_TOOLBAR_RBUTTONDOWN));
    // A press on an item is the item's.
    ClickReal(MiddleOf(ScreenRectOf(Item(L"a"))));
    EXPECT_EQ(1, events->Count(FQEVT_TOOLBAR_LBUTTONDOWN));

    // 898 before every child; a listener's "bAbort" keeps the child out.
    events->answer = [](int id, IJvData *args) {
        if (id == FQEVT_TOOLBAR_CHILDINSERTING && args)
            Util::Metadata::PutBOOL(args, L"bAbort", TRUE);
    };
    CComPtr<IFqElement> refused;
    Util::Fq::CreateObject(IID_IFqButton, refused);
    EXPECT_EQ(E_ABORT, refused->AttachTo(CComQIPtr<IFqElement>(m_bar.p), nullptr));
    EXPECT_EQ(2u, ItemNames(m_bar).size());
    events->answer = nullptr;
    CComPtr<IFqElement> taken;
    Util::Fq::CreateObject(IID_IFqButton, taken);
    taken->put_name(CJvBSTR(L"z"));
    EXPECT_EQ(S_OK, taken->AttachTo(CComQIPtr<IFqElement>(m_bar.p), nullptr));
    EXPECT_EQ(L"z", ItemNames(m_bar).back()) << "appended as an item";
    EXPECT_EQ(2, events->Count(FQEVT_TOOLBAR_CHILDINSERTING));
    atl::CComPtr<IFqFrame> pFrame;
    Util::Data::GetInterface(events->Last(FQEVT_TOOLBAR_CHILDINSERTING)->args, L"pFrame", pFrame);
    EXPECT_TRUE(atl::IsSameObject(pFrame, taken));

    // 899: a real click on the plus button (it has no image: give it room first).
    CComPtr<IFqFrame> plus;
    CComQIPtr<IFqFrame> barFrame(m_bar.p);
    int children = 0;
    barFrame->GetChildCount(&children);
    for (int i = 0; i < children; ++i) {
        CComPtr<IFqFrame> child;
        barFrame->GetChild(i, &child);
        int z = 0;
        child->get_zOrder(&z);
        if (z == 5)
            plus = child;
    }
    ASSERT_TRUE(plus);
    plus->put_rect(RECT{170, 0, 190, 30});
    ClickReal(MiddleOf(ScreenRectOf(plus)));
    EXPECT_EQ(1, events->Count(FQEVT_TOOLBAR_PLUSCLICK));
}

TEST_F(ToolbarTest, ItemOperationsAndTheirFailures)
{
    Build("", Buttons(3));
    CComPtr<IFqFrame> a = Item(L"a");
    EXPECT_EQ(E_FAIL, m_bar->AddItem(a, nullptr)) << "listed already";
    EXPECT_EQ(E_FAIL, m_bar->AddItem(nullptr, nullptr));
    EXPECT_EQ(3u, ItemNames(m_bar).size());
    int count = 0;
    EXPECT_EQ(E_INVALIDARG, m_bar->GetItemCount(nullptr));
    CComPtr<IFqFrame> item;
    EXPECT_EQ(E_INVALIDARG, m_bar->GetItem(3, &item));
    EXPECT_EQ(E_INVALIDARG, m_bar->GetItem(-1, &item));
    EXPECT_EQ(E_FAIL, m_bar->RemoveItemByName(nullptr));
    EXPECT_EQ(E_FAIL, m_bar->RemoveItemByName(CJvBSTR(L"nobody")));
    EXPECT_EQ(S_OK, m_bar->RemoveItemByName(CJvBSTR(L"b")));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"c"}), ItemNames(m_bar));
    EXPECT_EQ(40, LeftOf(L"c")) << "laid out again";
    EXPECT_EQ(E_FAIL, m_bar->RemoveItem(Item(L"b")));

    // An item that detaches itself leaves the list.
    a->Detach();
    EXPECT_EQ((std::vector<std::wstring>{L"c"}), ItemNames(m_bar));

    // A frame that has another parent is not taken as an item.
    CComPtr<IFqFrame> foreign;
    Util::Fq::CreateObject(IID_IFqButton, foreign);
    CComQIPtr<IFqElement>(foreign.p)->AttachTo(CComQIPtr<IFqElement>(m_win.p), nullptr);
    EXPECT_TRUE(FAILED(m_bar->AddItem(foreign, nullptr)));
    EXPECT_EQ(1u, ItemNames(m_bar).size());

    m_bar->RemoveAllItems();
    m_bar->GetItemCount(&count);
    EXPECT_EQ(0, count);
    SIZE natural = {1, 1};
    CComQIPtr<IFqCalcSizeSupporter>(m_bar.p)->CalcSize(-1, -1, &natural);
    EXPECT_EQ((SIZE{0, 0}).cx, natural.cx) << "an empty toolbar measures nothing";

    // Text and texture hiding reach the button items; only 1 is stored as TRUE.
    TearDown();
    Build("", Buttons(1));
    m_bar->put_textHidden(TRUE);
    m_bar->put_textureHidden(TRUE);
    BOOL text = FALSE, texture = FALSE;
    CComQIPtr<IFqButton>(Item(L"a"))->get_textHidden(&text);
    CComQIPtr<IFqButton>(Item(L"a"))->get_textureHidden(&texture);
    EXPECT_TRUE(text);
    EXPECT_TRUE(texture);
    m_bar->put_textHidden(2);
    BOOL stored = TRUE;
    m_bar->get_textHidden(&stored);
    EXPECT_FALSE(stored);
}

} // namespace
