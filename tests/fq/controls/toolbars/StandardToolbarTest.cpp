// The standard toolbar in a real window: the items that fit stay in the row in display order, the
// rest go into the overflow panel behind the drop button, by priority; room coming back brings them
// back; the drop button opens the overflow menu by a real click, comes up again when it closes and
// opens it again at the next click; text hiding in the row but not in the menu; a refused insertion;
// items found in the overflow.
#include <gtest/gtest.h>

#include <atomic>

#include "controls/toolbars/CFqStandardToolbar.h"
#include "elements/base/CFqSortSink.h"
#include "ToolbarTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// Six 40 x 30 buttons a..f with sort keys 1..6.
std::string Items()
{
    // Build sets the sort keys afterwards, through the item interface. The two-element array ends
    // the one-letter name with a zero, so i = 2 gives "c" for both name and text.
    std::string items;
    for (int i = 0; i < 6; ++i) {
        const char name[2] = {static_cast<char>('a' + i), 0};
        items += std::string("<Button name='") + name + "' rect='0,0,40,30' text='" + name + "'/>";
    }
    return items;
}

// Holds the toolbar under test. Its 200 pixels are too few for the six items' 240, so a test
// starts with an overflow unless it resizes the bar.
class StandardToolbarTest : public MarkupWindowFixture {
protected:
    // The attributes go into the StandardToolbar tag as they are, so a caller writes them in
    // markup form, such as textHidden='1'.
    void Build(const std::string &attributes = "")
    {
        const std::string markup = "<Win name='main' rect='0,0,400,200' backgroundColor='#FFFFFFFF'><children>"
                                   "<StandardToolbar name='std' rect='0,0,200,30' " + attributes + "><children>" +
                                   Items() + "</children></StandardToolbar></children></Win>";
        Open(markup.c_str(), 400, 200);
        m_bar = Find<IFqStandardToolbar>(L"std");
        ASSERT_TRUE(m_bar);
        // Key and name run in step: i = 2 gives item "c" the key "3".
        for (int i = 0; i < 6; ++i) {
            const wchar_t name[2] = {static_cast<wchar_t>(L'a' + i), 0}, key[2] = {static_cast<wchar_t>(L'1' + i), 0};
            CComQIPtr<IFqControl>(Item(name))->put_itemData(StringNode(L"strSortKey", key));
        }
        // The keys arrive after the items are in the bar, so the order has to be asked for
        // explicitly. Real clicks and keys then need the window in front and its pending messages
        // handled.
        m_bar->Sort();
        SetForegroundWindow(m_hwnd);
        PumpMessages();
    }
    void TearDown() override
    {
        // The toolbar reference goes before the fixture takes down the window that the bar lives
        // in.
        m_bar = nullptr;
        MarkupWindowFixture::TearDown();
    }
    // Searches from the toolbar by name and also finds items that sit in the overflow, which lets
    // the tests follow an item wherever the layout has put it.
    CComPtr<IFqFrame> Item(LPCWSTR name)
    {
        CComPtr<IFqElement> found;
        if (m_bar)
            CComQIPtr<IFqElement>(m_bar.p)->FindElementByName(CJvBSTR(name), &found);
        return CComQIPtr<IFqFrame>(found.p);
    }
    // An item counts as in the row when its parent frame is the toolbar itself; in the overflow it
    // has another parent. The two pointers are of different interfaces, hence the comparison by
    // object. The name must exist, as the result of the search is used unchecked.
    bool InRow(LPCWSTR name)
    {
        CComPtr<IFqFrame> parent;
        Item(name)->GetParent(&parent);
        return atl::IsSameObject(parent, m_bar);
    }
    // The flags stand in the order a to f, whatever the order on screen, so they tell which items
    // are in the row but not where.
    std::vector<bool> Row()
    {
        std::vector<bool> row;
        for (LPCWSTR name : {L"a", L"b", L"c", L"d", L"e", L"f"})
            row.push_back(InRow(name));
        return row;
    }
    CComPtr<IFqFrame> DropButton() { return Item(L"ExpandBtn"); }
    void Resize(LONG width)
    {
        // The new rectangle is followed by an explicit layout, so that callers can read the row
        // and the item rectangles straight afterwards.
        CComQIPtr<IFqFrame>(m_bar.p)->put_rect(RECT{0, 0, width, 30});
        m_bar->Relayout();
    }

    CComPtr<IFqStandardToolbar> m_bar;
};

TEST_F(StandardToolbarTest, ItemsThatDoNotFitMoveToTheOverflowAndComeBack)
{
    Build();
    int count = 0;
    m_bar->GetItemCount(&count);
    EXPECT_EQ(6, count) << "the drop button is no item";
    // Each item needs its width plus room for the drop button, except the last.
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false, false}), Row());
    // Three items of 40 lie before d. It ends at 160 and with the 15 of the drop button needs 175
    // of 200; e would need 200 + 15 = 215 and goes out.
    EXPECT_EQ(120, RectOf(Item(L"d")).left);
    CComPtr<IFqFrame> drop = DropButton();
    ASSERT_TRUE(drop);
    EXPECT_FALSE(HiddenOf(drop));
    EXPECT_EQ((RECT{160, 0, 175, 30}), RectOf(drop)) << "15 wide, right after the last item that fits";

    // At 300 all six fit in 240, so no drop button is needed and f starts at 5 x 40 = 200.
    Resize(300);
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true, true}), Row());
    EXPECT_EQ(200, RectOf(Item(L"f")).left);
    EXPECT_TRUE(HiddenOf(drop));
    // At 100, b ends at 80 and needs 95 with the drop button, while c would need 135.
    Resize(100);
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false}), Row());
    SIZE natural = {};
    CComQIPtr<IFqCalcSizeSupporter>(m_bar.p)->CalcSize(-1, -1, &natural);
    EXPECT_EQ(240, natural.cx) << "every item counts, in the row or not";
    EXPECT_EQ(30, natural.cy);

    // A priority comparer: f first, then the others by key; the row keeps the display order.
    class FFirst {
    public:
        // Sets before when x ranks ahead of y. If just one of them is f, that one wins; otherwise
        // the names decide, which run in the same order as the keys. Two equal names give false,
        // which keeps the order strict.
        HRESULT Compare(IFqElement *x, IFqElement *y, BOOL *before)
        {
            CJvBSTR a, b;
            x->get_name(&a);
            y->get_name(&b);
            const bool af = wcscmp(a.GetString(), L"f") == 0, bf = wcscmp(b.GetString(), L"f") == 0;
            *before = af != bf ? af : wcscmp(a.GetString(), b.GetString()) < 0;
            return S_OK;
        }
    } order;
    // The sink passes its comparisons on to order, which is declared first and so outlives the
    // sorter in this scope.
    CComSinkPtr<CFqSortSink<FFirst>> sorter;
    sorter.Create(&order)->Bind(&FFirst::Compare);
    CComQIPtr<IFqToolbarPriority> priority(m_bar.p);
    ASSERT_TRUE(priority);
    priority->SetPriorityComparer(sorter.Get());
    // By priority f, a, b and c take 160, or 175 with the drop button; d would need 215. Shown in
    // display order, f follows c at 3 x 40 = 120.
    Resize(200);
    m_bar->Sort();
    EXPECT_EQ((std::vector<bool>{true, true, true, false, false, true}), Row());
    EXPECT_EQ(120, RectOf(Item(L"f")).left) << "after c in the row";
}

TEST_F(StandardToolbarTest, TheDropButtonOpensTheOverflowMenuByARealClick)
{
    Build("textHidden='1'");
    BOOL hidden = FALSE;
    CComQIPtr<IFqButton>(Item(L"a"))->get_textHidden(&hidden);
    EXPECT_TRUE(hidden) << "texts hidden in the row";
    CComQIPtr<IFqButton>(Item(L"e"))->get_textHidden(&hidden);
    EXPECT_FALSE(hidden) << "shown in the menu";

    CComPtr<IFqFrame> drop = DropButton(), e = Item(L"e");
    ASSERT_TRUE(drop && e);
    const POINT at = MiddleOf(ScreenRectOf(drop));
    bool menuShown = false;
    HWND menuWindow = nullptr;
    {
        // The clicks and waits run beside this thread, which must keep pumping messages for the
        // toolbar to react. The script sleeps 600 ms in all, well within the 1200 ms of pumping.
        BackgroundInput input([&]() {
            ClickAt(at.x, at.y);
            Sleep(400);
            // Asked while the menu should be open. A window other than the main one shows that e
            // has moved into the menu's window. The finding is stored before Escape closes it.
            e->GetHwnd(&menuWindow);
            menuShown = menuWindow && menuWindow != m_hwnd && IsWindowVisible(menuWindow);
            SendKey(VK_ESCAPE);
            Sleep(200);
        });
        PumpMessagesFor(1200);
    }
    PumpMessages();
    EXPECT_TRUE(menuShown) << "the overflow items show in the menu's own window";
    EXPECT_FALSE(menuWindow && IsWindowVisible(menuWindow)) << "closed by Escape";
    // Starts at -1, which has bit 2 set, so a state that was never written fails the check below
    // instead of passing it.
    int state = -1;
    CComQIPtr<IFqControl>(drop.p)->get_state(&state);
    EXPECT_EQ(0, state & 2) << "the drop button comes up again when the menu goes";
}

// Every real click on the drop button opens the menu again after it went (by Escape, by a click
// elsewhere), the pointer resting on the button or not.
TEST_F(StandardToolbarTest, EveryClickOnTheDropButtonOpensTheMenuAgain)
{
    Build();
    CComPtr<IFqFrame> drop = DropButton(), e = Item(L"e");
    ASSERT_TRUE(drop && e);
    const POINT at = MiddleOf(ScreenRectOf(drop));
    const POINT elsewhere = MiddleOf(ScreenRectOf(Item(L"a")));
    // Taken before the first click: the menu's window already exists while hidden, and the same
    // handle serves all five rounds.
    HWND menuWindow = nullptr;
    e->GetHwnd(&menuWindow);
    ASSERT_TRUE(menuWindow && menuWindow != m_hwnd);
    enum Close { kEscape, kClickElsewhere };
    // The order of closings covers each succession: Escape after Escape, a click after Escape, a
    // click after a click, Escape after a click. The input script fills in both flags, and they
    // are checked after it has ended.
    struct Step {
        Close close;
        bool shown, closed;
    } steps[] = {{kEscape, false, false}, {kEscape, false, false}, {kClickElsewhere, false, false},
                 {kClickElsewhere, false, false}, {kEscape, false, false}};
    // Set by the input script and read by the pumping loop, hence atomic.
    std::atomic<bool> done(false);
    {
        BackgroundInput input([&]() {
            for (Step &step : steps) {
                ClickAt(at.x, at.y);
                Sleep(400);
                step.shown = IsWindowVisible(menuWindow) != FALSE;
                if (step.close == kEscape) {
                    SendKey(VK_ESCAPE);
                } else {
                    ClickAt(elsewhere.x, elsewhere.y);
                }
                Sleep(400);
                step.closed = !IsWindowVisible(menuWindow);
                // A menu that stayed open gets one more Escape, so that a failed round does not
                // carry over into the next.
                if (!step.closed)
                    SendKey(VK_ESCAPE);
                // After a click elsewhere the pointer is on item a; it goes back to rest on the
                // button before the next click.
                SetCursorPos(at.x, at.y);
                Sleep(200);
            }
            done = true;
        });
        // Pumps in slices of 100 ms until the script ends. Five rounds sleep about 5 s, and the
        // limit of 20 s keeps a stuck script from holding this loop for good.
        for (int waited = 0; !done && waited < 20000; waited += 100)
            PumpMessagesFor(100);
    }
    PumpMessages();
    // Indexed by the Close value, so the order must match the enum.
    const char *names[] = {"Escape", "a click elsewhere"};
    int index = 0;
    for (const Step &step : steps) {
        EXPECT_TRUE(step.shown) << "click " << index << " opens the menu";
        EXPECT_TRUE(step.closed) << "closed by " << names[step.close] << " after click " << index;
        ++index;
    }
}

TEST_F(StandardToolbarTest, RefusedInsertionRemovalAndTheReservedOperation)
{
    Build();
    CComPtr<EventRecorder> events = RecordEvents(m_bar);
    // Installed after Build, so the six items are already in; from here on an insertion is
    // answered with bAbort and AttachTo reports E_ABORT.
    events->answer = [](int id, IJvData *args) {
        if (id == FQEVT_TOOLBAR_CHILDINSERTING && args)
            Util::Metadata::PutBOOL(args, L"bAbort", TRUE);
    };
    CComPtr<IFqElement> refused;
    Util::Fq::CreateObject(IID_IFqButton, refused);
    EXPECT_EQ(E_ABORT, refused->AttachTo(CComQIPtr<IFqElement>(m_bar.p), nullptr));
    int count = 0;
    m_bar->GetItemCount(&count);
    EXPECT_EQ(6, count);
    EXPECT_EQ(E_NOTIMPL, m_bar->ReservedItemOperation(nullptr));
    CComPtr<IFqControl> item;
    // Indices run from 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(E_INVALIDARG, m_bar->GetItem(6, &item));

    // An item that detaches itself (also from the overflow) leaves both lists.
    Item(L"f")->Detach();
    // At this width f was in the overflow and a in the row, so the count of 4 covers both places.
    // After the layout b moves from 40 to 0.
    Item(L"a")->Detach();
    m_bar->GetItemCount(&count);
    EXPECT_EQ(4, count);
    m_bar->Relayout();
    EXPECT_EQ(0, RectOf(Item(L"b")).left);
    m_bar->RemoveAll();
    m_bar->GetItemCount(&count);
    EXPECT_EQ(0, count);
    // The drop button survives RemoveAll, as it is no item, and hides because nothing is left to
    // overflow.
    EXPECT_TRUE(HiddenOf(DropButton()));
}

} // namespace
