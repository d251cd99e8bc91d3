// The combo box list built in code over a window from markup: the item area at one item height, with
// hidden items and with a magnified hot item; sorted insertion, prefix filtering and the visible-item
// walk the arrow keys use; scrolling an item into view; argument errors; and the tip, whose delayed
// appearance runs on a hand-ticked clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "FqComboBox.h"
#include "FqFontString.h"
#include "ManualTimers.h"
#include "controls/combo/CFqComboBoxList.h"
#include "../basic/ControlsTestSupport.h"
#include "ComboTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// Each test gets a fresh list attached to a 320 by 240 window opened from markup. The helpers
// below lay it out and read sizes back from its frames, so a test needs only items, a size and the
// expected numbers.
class ComboListFixture : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        Open("<Win name='main' rect='0,0,320,240'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background>"
             "</Win>",
             320, 240);
        ASSERT_HRESULT_SUCCEEDED(
            Util::Fq::CreateObject(IID_IFqComboBoxList, m_list));
        ASSERT_TRUE(m_list);
        ASSERT_HRESULT_SUCCEEDED(m_list->AttachTo(m_win, nullptr));
        // Without a box the list has no width of its own.
        m_list->put_autoWidth(FALSE);
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, so the list may never have been
        // created. It is detached and released before the base class takes down what it set up,
        // the reverse of SetUp's order.
        if (m_list)
            m_list->Detach();
        m_list = nullptr;
        MarkupWindowFixture::TearDown();
    }
    // The items come back in the order of the texts, which is not the list's order once auto sort
    // is on. The vector holds its own references, so a test can compare pointers and still use an
    // item after removing it from the list.
    std::vector<CComPtr<IFqComboBoxItem>> Fill(const std::vector<std::wstring> &texts)
    {
        std::vector<CComPtr<IFqComboBoxItem>> items;
        for (const std::wstring &text : texts) {
            items.push_back(MakeItem(text));
            EXPECT_EQ(S_OK, m_list->AddItem(items.back()));
        }
        return items;
    }
    // Lays out at once, so that the rectangles read next belong to the new size.
    void Size(int cx, int cy)
    {
        m_list->put_size(SIZE{cx, cy});
        m_list->UpdateLayout(0);
    }
    // Reads the rectangle of the scroll view's first child, so the result follows the rows and not
    // the view around them. A missing view or child also reads as 0, because RectOf returns an
    // empty rectangle for null.
    int ContentHeight()
    {
        CComPtr<IFqScrollView> view;
        m_list->GetListView(&view);
        CComPtr<IFqFrame> content;
        if (view)
            view->GetContentChild(0, &content);
        RECT r = RectOf(content);
        return r.bottom - r.top;
    }
    // Asks the list for a size instead of reading a laid-out rectangle, which is why it can differ
    // from ContentHeight: 204 against 140 once three rows are filtered out. It stays 0 if the list
    // does not offer the interface.
    int MeasuredHeight()
    {
        CComQIPtr<IFqCalcSizeSupporter> measure(m_list);
        SIZE size = {0, 0};
        if (measure)
            measure->CalcSize(-1, -1, &size);
        return size.cy;
    }

    CComPtr<IFqComboBoxList> m_list;
};

// Numbers run from 0, so a count of 3 gives stem0, stem1 and stem2. The shared stem lets one
// prefix filter pick out the whole group.
std::vector<std::wstring> Numbered(const std::wstring &stem, int count)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(stem + std::to_wstring(i));
    return texts;
}

TEST_F(ComboListFixture, ItemAreaCountsShownRowsAndMeasuresAllOfThem)
{
    std::vector<std::wstring> texts = Numbered(L"keep", 7);
    for (const std::wstring &t : Numbered(L"drop", 3))
        texts.push_back(t);
    auto items = Fill(texts);
    Size(200, 300);
    EXPECT_EQ(200, ContentHeight()) << "ten rows of 20";
    EXPECT_EQ(204, MeasuredHeight()) << "plus the default margin of 2 above and below";
    // Index 2 has two rows of 20 above it, so it spans 40 to 60. The rectangle is relative to the
    // content, so the margin of 2 is not in it.
    RECT third = RectOf(items[2]);
    EXPECT_EQ(40, third.top);
    EXPECT_EQ(60, third.bottom);

    // No UpdateLayout follows, so the filter itself has to lay the rows out again for the height
    // to drop to 7 x 20 = 140.
    ASSERT_EQ(S_OK, m_list->FilterItems(CJvBSTR(L"keep")));
    EXPECT_EQ(140, ContentHeight()) << "the three hidden rows take no room";
    EXPECT_EQ(204, MeasuredHeight()) << "the measure counts hidden rows too";
    int visible = 0;
    m_list->GetVisibleItemCount(&visible);
    EXPECT_EQ(7, visible);
}

TEST_F(ComboListFixture, MagnifiedHotRowAndItsNeighbours)
{
    auto items = Fill(Numbered(L"row", 5));
    m_list->put_multiple(2.0);
    // The row is lit before Size runs, so the layout there already sees it. The heights 20, 30,
    // 40, 30 and 20 add up to 140, of which the hot row and its two neighbours take 100.
    ASSERT_EQ(S_OK, items[2]->SetState(1));
    Size(200, 300);
    const int expected[] = {20, 30, 40, 30, 20};
    for (int i = 0; i < 5; ++i) {
        RECT r = RectOf(items[i]);
        EXPECT_EQ(expected[i], r.bottom - r.top) << "row " << i;
    }
    EXPECT_EQ(140, ContentHeight()) << "2.5 x 2 x 20 for the hot row and its neighbours, 20 for each other";

    // A magnification of 1 (within the tolerance) lays out plain rows whatever is lit.
    m_list->put_multiple(1.0005);
    // Item 2 is still in state 1, so its height of 20 comes from the tolerance and not from a lost
    // highlight.
    m_list->UpdateLayout(0);
    RECT r = RectOf(items[2]);
    EXPECT_EQ(20, r.bottom - r.top);
}

TEST_F(ComboListFixture, AutoSortKeepsEqualTextsInInsertionOrder)
{
    m_list->put_autoSort(TRUE);
    // The second b must go behind the first one. Only a, b, b and the count are checked; the order
    // of C and c is left open.
    auto items = Fill({L"b", L"a", L"b", L"C", L"c"});
    std::vector<std::wstring> texts = ListTexts(m_list);
    ASSERT_EQ(5u, texts.size());
    EXPECT_EQ(L"a", texts[0]);
    EXPECT_EQ(L"b", texts[1]);
    EXPECT_EQ(L"b", texts[2]);
    CComPtr<IFqComboBoxItem> second;
    m_list->GetItem(1, &second);
    EXPECT_EQ(items[0].p, second.p) << "the first b added stays in front of the second";

    // Without auto sort (any value but 1 switches it off) items are appended.
    m_list->put_autoSort(2);
    // "0" would sort in front of the letters, so finding it last shows that it was appended.
    Fill({L"0"});
    EXPECT_EQ(L"0", ListTexts(m_list).back());
}

TEST_F(ComboListFixture, FilterKeepsExactPrefixesOnly)
{
    // "a" is shorter than the prefix "ab", "Abc" differs only in case, and "xab" holds "ab" but
    // not at its start. None of the three may pass that filter.
    auto items = Fill({L"abc", L"a", L"ab", L"Abc", L"xab"});
    struct Case {
        const wchar_t *prefix;
        std::vector<bool> shown;
    } cases[] = {
        {L"ab", {true, false, true, false, false}},
        {L"", {true, true, true, true, true}},
        {L"abcd", {false, false, false, false, false}},
        {L"A", {false, false, false, true, false}},
    };
    // Each filter works on what the one before left hidden, so "Abc", hidden by "abcd", has to
    // come back for "A".
    for (const Case &c : cases) {
        ASSERT_EQ(S_OK, m_list->FilterItems(CJvBSTR(c.prefix)));
        for (size_t i = 0; i < items.size(); ++i) {
            BOOL hidden = FALSE;
            items[i]->get_hidden(&hidden);
            // The prefix is narrowed character by character for the message, which is fine only
            // for ASCII prefixes.
            EXPECT_EQ(c.shown[i], !hidden) << "prefix '" << std::string(c.prefix, c.prefix + wcslen(c.prefix))
                                           << "', item " << i;
        }
    }
    // A filter that matches nothing leaves an empty list, not the last one.
    m_list->FilterItems(CJvBSTR(L"zzz"));
    Size(200, 100);
    EXPECT_EQ(0, ContentHeight());
}

TEST_F(ComboListFixture, VisibleWalkSkipsHiddenItems)
{
    // The filter shows indexes 0, 2 and 3. The hidden b2 at the end makes the last shown item
    // differ from the last item, so a walk that merely stopped at the end of the list would fail.
    auto items = Fill({L"a1", L"b", L"a2", L"a3", L"b2"});
    m_list->FilterItems(CJvBSTR(L"a"));
    // Running out of items is not an error: the call still returns S_OK and leaves the out pointer
    // null. Every call starts with a fresh null pointer, since a filled one is refused.
    auto next = [&](IFqComboBoxItem *from) {
        CComPtr<IFqComboBoxItem> out;
        EXPECT_EQ(S_OK, m_list->GetNextVisibleItem(from, &out));
        return out;
    };
    auto prev = [&](IFqComboBoxItem *from) {
        CComPtr<IFqComboBoxItem> out;
        EXPECT_EQ(S_OK, m_list->GetPrevVisibleItem(from, &out));
        return out;
    };
    EXPECT_EQ(items[0].p, next(nullptr).p) << "from none: the first shown";
    EXPECT_EQ(items[2].p, next(items[0]).p) << "the hidden b is skipped";
    EXPECT_EQ(nullptr, next(items[3]).p) << "after the last shown: none";
    EXPECT_EQ(items[3].p, prev(nullptr).p) << "from none backwards: the last shown";
    EXPECT_EQ(items[0].p, prev(items[2]).p);
    EXPECT_EQ(nullptr, prev(items[0]).p);
    // The text matches the filter, so it is membership of the list that decides here, not the
    // prefix.
    CComPtr<IFqComboBoxItem> stranger = MakeItem(L"a9");
    EXPECT_EQ(nullptr, next(stranger).p) << "an item of no list";

    CComPtr<IFqComboBoxItem> held = items[0];
    EXPECT_EQ(E_FAIL, m_list->GetNextVisibleItem(nullptr, &held.p)) << "an out pointer that holds a value";
    EXPECT_EQ(E_FAIL, m_list->GetNextVisibleItem(nullptr, nullptr));
}

TEST_F(ComboListFixture, ArgumentErrorsChangeNothing)
{
    auto items = Fill({L"one", L"two"});
    CComPtr<IFqComboBoxItem> out;
    // With two items, 2 is the first index past the end.
    EXPECT_EQ(E_INVALIDARG, m_list->GetItem(2, &out));
    EXPECT_EQ(E_INVALIDARG, m_list->GetItem(-1, &out));
    EXPECT_EQ(E_INVALIDARG, m_list->GetItem(0, nullptr));
    CComPtr<IFqComboBoxItem> held = items[1];
    EXPECT_EQ(E_INVALIDARG, m_list->GetItem(0, &held.p));
    EXPECT_EQ(E_INVALIDARG, m_list->GetItemCount(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_list->GetVisibleItemCount(nullptr));
    CComPtr<IFqComboBoxItem> stranger = MakeItem(L"three");
    int index = -1;
    EXPECT_EQ(E_FAIL, m_list->GetItemIndex(stranger, &index));
    EXPECT_EQ(E_FAIL, m_list->GetItemIndex(nullptr, &index));
    EXPECT_EQ(E_FAIL, m_list->RemoveItem(stranger));
    EXPECT_EQ(E_FAIL, m_list->RemoveItem(nullptr));
    EXPECT_EQ(E_FAIL, m_list->AddItem(nullptr));
    EXPECT_EQ(E_FAIL, m_list->EnsureItemVisible(nullptr));
    EXPECT_EQ(E_NOTIMPL, m_list->ListReserved1());
    EXPECT_EQ(E_NOTIMPL, m_list->ListReserved4());
    // The refused additions and removals above must have left both items in place.
    EXPECT_EQ(2u, ListTexts(m_list).size());

    ASSERT_EQ(S_OK, m_list->RemoveItem(items[0]));
    // Indexes are positions, so "two" moves from 1 to 0 when the item before it goes.
    ASSERT_EQ(S_OK, m_list->GetItemIndex(items[1], &index));
    EXPECT_EQ(0, index);
    m_list->RemoveAllItems();
    EXPECT_TRUE(ListTexts(m_list).empty());
}

TEST_F(ComboListFixture, EnsureVisibleBringsTheRowToTheNearerEdge)
{
    auto items = Fill(Numbered(L"row", 10));
    Size(200, 64); // 60 pixels of view: three rows
    CComPtr<IFqScrollView> view;
    m_list->GetListView(&view);
    ASSERT_TRUE(view);
    view->put_unitScroll(FALSE);
    auto offset = [&] {
        POINT p = {0, 0};
        view->GetScrollOffset(&p);
        return p.y;
    };
    ASSERT_EQ(S_OK, m_list->EnsureItemVisible(items[5]));
    EXPECT_EQ(60, offset()) << "row 5 ends at 120, the view's bottom edge at 60";
    ASSERT_EQ(S_OK, m_list->EnsureItemVisible(items[4]));
    EXPECT_EQ(60, offset()) << "already in view: no move";
    // The view now shows 60 to 120, and row 1 spans 20 to 40 above it, so the offset drops to the
    // row's top.
    ASSERT_EQ(S_OK, m_list->EnsureItemVisible(items[1]));
    EXPECT_EQ(20, offset()) << "row 1 comes to the top";
}

class ComboTipFixture : public ComboListFixture {
protected:
    // The tip the list made for itself.
    HWND TipWindow()
    {
        auto *list = dynamic_cast<CFqComboBoxList *>(FqFrameImpl(m_list));
        return list && list->Tip() ? HwndOf(list->Tip()) : nullptr;
    }
    // As a member it exists before SetUp creates the list and outlives the Detach in TearDown.
    ManualTimers m_timers;
};

TEST_F(ComboTipFixture, AppearsOnTheTickSizedToItsText)
{
    EXPECT_EQ(E_FAIL, m_list->HideTip()) << "no tip made yet";
    EXPECT_EQ(E_FAIL, m_list->ShowTip(nullptr, 0, 0)) << "a null text shows nothing";
    EXPECT_TRUE(m_timers.running.empty());

    const wchar_t text[] = L"a longer item text";
    ASSERT_EQ(S_OK, m_list->ShowTip(CJvBSTR(text), 300, 200));
    // The id is asserted before the interval is read, because indexing a map with a missing key
    // would add it.
    ASSERT_EQ(1u, m_timers.running.count(1));
    EXPECT_EQ(500u, m_timers.running[1]);
    HWND tip = TipWindow();
    ASSERT_TRUE(tip);
    EXPECT_FALSE(IsWindowVisible(tip)) << "not before the tick";
    const LONG ex = GetWindowLongW(tip, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);

    m_timers.Tick(1);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_TRUE(m_timers.running.empty()) << "the tick fires once";
    // A separate font string measures the same text, so the expected size follows the machine's
    // font instead of a fixed number.
    CComPtr<IFqFontString> measureText;
    Util::Fq::CreateObject(IID_IFqFontString, measureText);
    ASSERT_TRUE(measureText);
    measureText->put_format(DT_SINGLELINE | DT_NOPREFIX);
    measureText->put_text(CJvBSTR(text));
    SIZE textSize = {0, 0};
    CComQIPtr<IFqCalcSizeSupporter>(measureText)->CalcSize(-1, -1, &textSize);
    RECT r = {0, 0, 0, 0};
    GetWindowRect(tip, &r);
    EXPECT_EQ(300, r.left);
    EXPECT_EQ(200, r.top);
    EXPECT_EQ(textSize.cx + 6, r.right - r.left) << "3 pixels left and right of the text";
    EXPECT_EQ(textSize.cy + 8, r.bottom - r.top) << "4 above and below";
    EXPECT_NE(tip, WindowFromPoint(POINT{r.left + 5, r.top + 5})) << "the mouse passes through";

    ASSERT_EQ(S_OK, m_list->HideTip());
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ComboTipFixture, HiddenBeforeTheTickNeverShows)
{
    ASSERT_EQ(S_OK, m_list->ShowTip(CJvBSTR(L"text"), 300, 200));
    ASSERT_EQ(1u, m_timers.running.count(1));
    m_list->HideTip();
    EXPECT_TRUE(m_timers.running.empty()) << "the pending show is cancelled";
    m_timers.Tick(1);
    PumpMessages();
    // ShowTip already made the window, so it exists here and has merely never been shown.
    HWND tip = TipWindow();
    ASSERT_TRUE(tip);
    EXPECT_FALSE(IsWindowVisible(tip));
}

} // namespace
