// The tree control from markup in a real window: items built from markup, expanding and collapsing by
// real clicks and keys, the emulated multi-selection with Ctrl and Shift, the events with their bags,
// sorting through a comparer, label editing, the painted labels read back as pixels in both painting
// modes, the item objects and the operations' answers.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqSortSink.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "FqTree.h"
#include "HangWatchdog.h"
#include "../basic/ControlsTestSupport.h"
#include "ListsTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

const DWORD kRoot = 0xFFFF0000u;
const DWORD kBand = 0xFF2060C0u;
const COLORREF kBandRef = RGB(0x20, 0x60, 0xC0);

const char kMarkup[] =
    "<Win name='main' rect='0,0,260,240'><children>"
    // style 39: TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS
    "<TreeCtrl name='tree' rect='10,10,250,230' style='39' multiSelect='true' itemHeight='20'>"
    "<itemSelBk><Brush clrFrom='#2060C0' clrTo='#2060C0'/></itemSelBk><children>"
    "<TreeItem text='Friends'><children><TreeItem text='Ann'/><TreeItem text='Bob'/><TreeItem text='Cy'/>"
    "</children></TreeItem>"
    "<TreeItem text='Family'><children><TreeItem text='Dad'/></children></TreeItem>"
    "<TreeItem text='Work' textColor='#FF0000'/>"
    "</children></TreeCtrl></children></Win>";

class TreeFixture : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        Open(kMarkup, 260, 240);
        m_tree = Find<IFqTreeCtrl>(L"tree");
        ASSERT_TRUE(m_tree);
        m_tree->GetTreeWindow(&m_native);
        ASSERT_TRUE(m_native);
        ASSERT_EQ(m_hwnd, GetParent(m_native)) << "moved into the host's window";
        m_log = LogAll(m_tree);
    }
    void TearDown() override
    {
        m_log = nullptr;
        m_tree = nullptr;
        MarkupWindowFixture::TearDown();
    }
    std::wstring Text(DWORD item)
    {
        CComPtr<IFqTreeItem> object;
        m_tree->GetItem(item, &object);
        CJvBSTR text;
        if (object)
            object->get_text(&text);
        return text.GetString();
    }
    DWORD ItemNamed(const std::wstring &text, DWORD parent = kRoot)
    {
        DWORD child = 0;
        m_tree->GetChildItem(parent == kRoot ? 0 : parent, &child);
        if (parent == kRoot)
            m_tree->GetRootItem(&child);
        for (; child; m_tree->GetNextSiblingItem(child, &child)) {
            if (Text(child) == text)
                return child;
            if (DWORD below = ItemNamed(text, child))
                return below;
        }
        return 0;
    }
    std::vector<std::wstring> Children(DWORD parent)
    {
        std::vector<std::wstring> texts;
        DWORD child = 0;
        for (m_tree->GetChildItem(parent, &child); child; m_tree->GetNextSiblingItem(child, &child))
            texts.push_back(Text(child));
        return texts;
    }
    std::vector<std::wstring> Selected()
    {
        std::vector<std::wstring> texts;
        DWORD item = 0;
        for (m_tree->GetFirstSelectedItem(&item); item; m_tree->GetNextSelectedItem(item, &item))
            texts.push_back(Text(item));
        return texts;
    }
    RECT TextRect(DWORD item)
    {
        // TVM_GETITEMRECT takes the item's handle in the rectangle's first bytes.
        RECT r = {};
        HTREEITEM handle = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(item));
        memcpy(&r, &handle, sizeof handle);
        SendMessageW(m_native, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    POINT ScreenOf(DWORD item)
    {
        RECT r = TextRect(item);
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(m_native, &p);
        return p;
    }
    // The expand button left of the item's label, found by the control's own hit test.
    POINT ButtonOf(DWORD item)
    {
        RECT r = TextRect(item);
        TVHITTESTINFO info = {};
        for (int x = r.left - 1; x >= 0; --x) {
            info.pt = POINT{x, (r.top + r.bottom) / 2};
            SendMessageW(m_native, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
            if (info.flags & TVHT_ONITEMBUTTON) {
                ClientToScreen(m_native, &info.pt);
                return info.pt;
            }
        }
        return POINT{-1, -1};
    }
    bool Expanded(DWORD item)
    {
        UINT state = 0;
        CComQIPtr<IFqTreeItemHost>(m_tree)->GetItemState(item, &state, TVIS_EXPANDED);
        return (state & TVIS_EXPANDED) != 0;
    }
    void ExpandAll()
    {
        m_tree->Expand(ItemNamed(L"Friends"), TVE_EXPAND);
        m_tree->Expand(ItemNamed(L"Family"), TVE_EXPAND);
        PumpMessages();
    }

    CComPtr<IFqTreeCtrl> m_tree;
    HWND m_native = nullptr;
    CComPtr<BagLog> m_log;
};

TEST_F(TreeFixture, MarkupItemsBuildTheHierarchy)
{
    UINT count = 0;
    m_tree->GetCount(&count);
    EXPECT_EQ(7u, count);
    DWORD root = 0;
    m_tree->GetRootItem(&root);
    EXPECT_EQ(L"Friends", Text(root));
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bob", L"Cy"}), Children(root));
    EXPECT_EQ((std::vector<std::wstring>{L"Dad"}), Children(ItemNamed(L"Family")));
    CComPtr<IFqTreeItem> work;
    m_tree->GetItem(ItemNamed(L"Work"), &work);
    DWORD colour = 0;
    EXPECT_EQ(S_OK, work->get_textColor(&colour));
    EXPECT_EQ(0xFFFF0000u, colour);
}

// A real click on the button expands, a second one collapses; the keys Right and Left do the same on
// the selected item; each reports 940 and then 941 with the item and its states.
TEST_F(TreeFixture, ExpandAndCollapseByClickAndKeysReportBothSteps)
{
    Focus(m_tree);
    const DWORD friends = ItemNamed(L"Friends");
    ASSERT_FALSE(Expanded(friends));
    const POINT button = ButtonOf(friends);
    ASSERT_GE(button.x, 0) << "the item has an expand button";
    ASSERT_TRUE(ClickReal(button));
    EXPECT_TRUE(Expanded(friends));
    const int expanding = m_log->IndexOf(FQEVT_TREE_ITEMEXPANDING);
    const int expanded = m_log->IndexOf(FQEVT_TREE_ITEMEXPANDED);
    ASSERT_GE(expanding, 0);
    ASSERT_GT(expanded, expanding);
    IJvData *bag = m_log->bags[expanded];
    EXPECT_EQ(friends, BagDword(bag, L"itemNew"));
    BOOL state = FALSE;
    bag->GetBOOL(L"itemNewState", &state);
    EXPECT_TRUE(state) << "expanded once the control is done";
    ASSERT_TRUE(ClickReal(button));
    EXPECT_FALSE(Expanded(friends));

    m_log->Clear();
    ASSERT_TRUE(ClickReal(ScreenOf(friends)));
    ASSERT_TRUE(KeyReal(VK_RIGHT));
    EXPECT_TRUE(Expanded(friends));
    EXPECT_EQ(1, m_log->Count(FQEVT_TREE_ITEMEXPANDED));
    ASSERT_TRUE(KeyReal(VK_LEFT));
    EXPECT_FALSE(Expanded(friends));
    EXPECT_EQ(2, m_log->Count(FQEVT_TREE_ITEMEXPANDED));
    IJvData *key = m_log->Last(FQEVT_TREE_KEYDOWN);
    EXPECT_EQ(static_cast<DWORD>(VK_LEFT), BagDword(key, L"uKey"));
    EXPECT_EQ(1, BagInt(key, L"nRepeat"));
}

// A plain click selects and reports 930 (with the point), 938 and 931; Ctrl adds and removes single
// items, Shift selects the range from the anchor; the selection walks see it all.
TEST_F(TreeFixture, CtrlAndShiftClicksBuildTheMultiSelection)
{
    ExpandAll();
    Focus(m_tree);
    const DWORD ann = ItemNamed(L"Ann"), bob = ItemNamed(L"Bob"), cy = ItemNamed(L"Cy");
    ASSERT_TRUE(ClickReal(ScreenOf(ann)));
    EXPECT_EQ(std::vector<std::wstring>{L"Ann"}, Selected());
    IJvData *down = m_log->Last(FQEVT_TREE_LBUTTONDOWN);
    ASSERT_TRUE(down);
    const RECT annRect = TextRect(ann);
    EXPECT_EQ((annRect.left + annRect.right) / 2, BagInt(down, L"x"));
    EXPECT_EQ((annRect.top + annRect.bottom) / 2, BagInt(down, L"y"));
    EXPECT_EQ(ann, BagDword(m_log->Last(FQEVT_TREE_ITEMSELECTED), L"dwItemNew"));
    EXPECT_GE(m_log->Count(FQEVT_TREE_CLICK), 1);

    m_log->Clear();
    ASSERT_TRUE(ClickReal(ScreenOf(cy), VK_CONTROL));
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Cy"}), Selected());
    IJvData *changed = m_log->Last(FQEVT_TREE_SELCHANGED);
    ASSERT_TRUE(changed);
    EXPECT_EQ(cy, BagDword(changed, L"dwItemNew"));

    ASSERT_TRUE(ClickReal(ScreenOf(bob), VK_SHIFT));
    EXPECT_EQ((std::vector<std::wstring>{L"Bob", L"Cy"}), Selected()) << "the range from the Ctrl anchor";

    ASSERT_TRUE(ClickReal(ScreenOf(cy), VK_CONTROL));
    EXPECT_EQ(std::vector<std::wstring>{L"Bob"}, Selected()) << "Ctrl on a selected item drops it alone";

    // A plain click on the caret still reports the unchanged selection.
    ASSERT_TRUE(ClickReal(ScreenOf(ann)));
    m_log->Clear();
    PumpMessagesFor(GetDoubleClickTime() + 50); // a press, not a double click
    ASSERT_TRUE(ClickReal(ScreenOf(ann)));
    changed = m_log->Last(FQEVT_TREE_SELCHANGED);
    ASSERT_TRUE(changed);
    EXPECT_EQ(ann, BagDword(changed, L"dwItemOld"));
    EXPECT_EQ(ann, BagDword(changed, L"dwItemNew"));

    ASSERT_TRUE(ClickReal(ScreenOf(cy), VK_CONTROL));
    ASSERT_EQ(2u, Selected().size());
    ASSERT_TRUE(KeyReal(VK_DOWN));
    EXPECT_LE(Selected().size(), 1u) << "an arrow key clears the multi-selection before the caret moves";
}

// Right-clicking a selected item keeps the multi-selection, an unselected one replaces it, empty space
// leaves no caret.
TEST_F(TreeFixture, RightClicksFollowTheSelectionRules)
{
    ExpandAll();
    Focus(m_tree);
    const DWORD ann = ItemNamed(L"Ann"), cy = ItemNamed(L"Cy"), dad = ItemNamed(L"Dad");
    m_tree->SelectItem(ann, TVGN_CARET);
    ASSERT_TRUE(ClickReal(ScreenOf(cy), VK_CONTROL));
    ASSERT_EQ(2u, Selected().size());
    auto rightClick = [&](POINT p) {
        return PlayRealInput({{RealInputStep::kMoveTo, p.x, p.y, 0, 40},
                              {RealInputStep::kRightDown, 0, 0, 0, 60},
                              {RealInputStep::kRightUp, 0, 0, 0, 60},
                              {RealInputStep::kKey, 0, 0, VK_ESCAPE, 40}},
                             80);
    };
    ASSERT_TRUE(rightClick(ScreenOf(ann)));
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Cy"}), Selected());
    EXPECT_EQ(1, m_log->Count(FQEVT_TREE_RBUTTONDOWN));
    ASSERT_TRUE(rightClick(ScreenOf(dad)));
    EXPECT_EQ(std::vector<std::wstring>{L"Dad"}, Selected());
    RECT client;
    GetClientRect(m_native, &client);
    POINT empty = {client.right / 2, client.bottom - 5};
    ClientToScreen(m_native, &empty);
    ASSERT_TRUE(rightClick(empty));
    EXPECT_TRUE(Selected().empty());
    DWORD caret = 1;
    m_tree->GetNextItem(0, &caret, TVGN_CARET);
    EXPECT_EQ(0u, caret);
}

// A comparer as a host writes it: it is handed the two items' data objects and answers TRUE when the
// first goes before the second; ascending by "rank".
class RankSort : public CFqDispatchSink<IFqElementSort, &IID_IFqElementSort> {
public:
    STDMETHOD(Compare)(IFqElement *a, IFqElement *b, BOOL *before) override
    {
        ++calls;
        CComQIPtr<IJvData> first(a), second(b);
        if (!first || !second) {
            ++notData;
            return E_INVALIDARG;
        }
        *before = Rank(first) < Rank(second);
        return S_OK;
    }
    static int Rank(IJvData *data)
    {
        int rank = 0;
        data->GetInt(L"rank", &rank);
        return rank;
    }
    int calls = 0, notData = 0;
};

TEST_F(TreeFixture, SortChildrenHandsTheComparerTheItemsDataAndSortsAscending)
{
    const DWORD friends = ItemNamed(L"Friends");
    const struct {
        const wchar_t *name;
        int rank;
    } ranks[] = {{L"Ann", 3}, {L"Bob", 1}, {L"Cy", 2}};
    for (const auto &r : ranks) {
        CComPtr<IJvData> data;
        Util::Data::CreateJvData(&data);
        data->PutInt(L"rank", r.rank);
        m_tree->SetItemData(ItemNamed(r.name), data);
    }
    CComPtr<RankSort> sort;
    sort.Attach(new RankSort());
    CComPtr<IFqTreeItem> parent;
    m_tree->GetItem(friends, &parent);
    ASSERT_EQ(S_OK, parent->SortChildren(FALSE, sort));
    EXPECT_EQ((std::vector<std::wstring>{L"Bob", L"Cy", L"Ann"}), Children(friends));
    EXPECT_GT(sort->calls, 0);
    EXPECT_EQ(0, sort->notData) << "every comparison gets two data objects";

    // A new item without data, then a changed rank: the next sort sees both.
    DWORD eve = 0;
    m_tree->InsertItemEx(CJvBSTR(L"Eve"), nullptr, nullptr, friends, 0xFFFF0002u, &eve);
    CComPtr<IJvData> bobData;
    m_tree->GetItemData(ItemNamed(L"Bob"), &bobData);
    bobData->PutInt(L"rank", 9);
    m_tree->SetItemData(ItemNamed(L"Bob"), bobData);
    ASSERT_EQ(S_OK, parent->SortChildren(FALSE, sort));
    std::vector<std::wstring> order = Children(friends);
    ASSERT_EQ(4u, order.size());
    auto at = [&](const wchar_t *name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_LT(at(L"Cy"), at(L"Ann"));
    EXPECT_LT(at(L"Ann"), at(L"Bob"));

    // An item the host inserted into the native control itself sorts by the data it was given.
    CComPtr<IJvData> eveData;
    Util::Data::CreateJvData(&eveData);
    eveData->PutInt(L"rank", 5);
    m_tree->SetItemData(eve, eveData);
    TVINSERTSTRUCTW insert = {};
    insert.hParent = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(friends));
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(L"Zed");
    insert.item.lParam = 2; // the host's own value
    const DWORD zed = static_cast<DWORD>(SendMessageW(m_native, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    ASSERT_TRUE(zed);
    CComPtr<IJvData> zedData;
    Util::Data::CreateJvData(&zedData);
    zedData->PutInt(L"rank", 0);
    m_tree->SetItemData(zed, zedData);
    ASSERT_EQ(S_OK, parent->SortChildren(FALSE, sort));
    order = Children(friends);
    EXPECT_EQ((std::vector<std::wstring>{L"Zed", L"Cy", L"Ann", L"Eve", L"Bob"}), order);
}

// The native tree answers each message that names an item after a search through all its items (under
// Wine): a sort asks the control once, however many items the tree holds, and never walks them.
TEST_F(TreeFixture, SortAsksTheControlOnceWhateverTheItemCount)
{
    const DWORD friends = ItemNamed(L"Friends");
    CComPtr<RankSort> sort;
    sort.Attach(new RankSort());
    for (int count : {100, 400}) {
        for (int i = 0; i < count; ++i) {
            DWORD made = 0;
            m_tree->InsertItemEx(CJvBSTR(L"more"), nullptr, nullptr, friends, 0xFFFF0002u, &made);
            CComPtr<IJvData> data;
            Util::Data::CreateJvData(&data);
            data->PutInt(L"rank", (i * 37) % 101);
            m_tree->SetItemData(made, data);
        }
        int sent = 0;
        {
            SentToClass log(L"FqTreeView", [&](const CWPSTRUCT &m) { sent += m.message >= TV_FIRST && m.message < TV_FIRST + 0x100; });
            ASSERT_TRUE(log.Hooked());
            CComQIPtr<IFqTreeItemHost>(m_tree)->SortChildren(friends, FALSE, sort);
        }
        EXPECT_EQ(1, sent) << count << " more items";
        int last = -1;
        bool ascending = true;
        DWORD child = 0;
        for (m_tree->GetChildItem(friends, &child); child; m_tree->GetNextSiblingItem(child, &child)) {
            CComPtr<IJvData> data;
            m_tree->GetItemData(child, &data);
            if (!data)
                continue;
            const int rank = RankSort::Rank(data);
            ascending = ascending && rank >= last;
            last = rank;
        }
        EXPECT_TRUE(ascending) << count << " more items";
    }
}

// A comparer that records the data objects it is handed and, on one call, runs a change of its owner's.
class ChangingSort : public CFqDispatchSink<IFqElementSort, &IID_IFqElementSort> {
public:
    STDMETHOD(Compare)(IFqElement *a, IFqElement *b, BOOL *before) override
    {
        pairs.emplace_back(a, b);
        if (static_cast<int>(pairs.size()) == changeAt && change)
            change();
        CComQIPtr<IJvData> first(a), second(b);
        if (!first || !second)
            return E_INVALIDARG;
        *before = RankSort::Rank(first) < RankSort::Rank(second);
        return S_OK;
    }
    std::vector<std::pair<IFqElement *, IFqElement *>> pairs;
    int changeAt = 0;
    std::function<void()> change;
};

// The "rank" of each child's data in the sibling order, -1 for a child without data.
std::vector<int> ChildRanks(IFqTreeCtrl *tree, DWORD parent)
{
    std::vector<int> ranks;
    DWORD child = 0;
    for (tree->GetChildItem(parent, &child); child; tree->GetNextSiblingItem(child, &child)) {
        CComPtr<IJvData> data;
        tree->GetItemData(child, &data);
        ranks.push_back(data ? RankSort::Rank(data) : -1);
    }
    return ranks;
}

// The tree's links as the control holds them: every child names its parent and its previous sibling,
// and the walk meets as many items as the control counts. Empty when whole, else what is wrong.
std::string TreeFault(IFqTreeCtrl *tree)
{
    std::string fault;
    UINT walked = 0;
    std::function<void(DWORD)> walk = [&](DWORD parent) {
        DWORD child = 0, previous = 0;
        tree->GetChildItem(parent == kRoot ? 0 : parent, &child);
        if (parent == kRoot)
            tree->GetRootItem(&child);
        for (; child && fault.empty(); previous = child, tree->GetNextSiblingItem(child, &child)) {
            if (++walked > 100000) {
                fault = "the sibling walk does not end";
                return;
            }
            DWORD up = 1, back = 1;
            tree->GetParentItem(child, &up);
            tree->GetPrevSiblingItem(child, &back);
            if (up != (parent == kRoot ? 0 : parent))
                fault = "an item names another parent";
            else if (back != previous)
                fault = "an item names another previous sibling";
            else
                walk(child);
        }
    };
    walk(kRoot);
    UINT count = 0;
    tree->GetCount(&count);
    if (fault.empty() && count != walked)
        fault = "the walk meets " + std::to_string(walked) + " of " + std::to_string(count) + " items";
    return fault;
}

// A comparer that changes the tree on its tenth call, through the tree's operations or by messages to
// its native window: what would change the items or their links is refused with a log line (the control
// itself keeps the children it sorts in an array of its own), what leaves them is done; the sort ends,
// the tree is whole and sorted, and tearing it down later faults nowhere.
TEST_F(TreeFixture, ComparerThatChangesTheTreeIsRefusedAndTheTreeStaysWhole)
{
    const int kChildren = 40;
    DWORD group = 0, victim = 0;
    const struct {
        const char *what;
        bool refused;
        std::function<bool()> change; // whether it took effect
    } cases[] = {
        {"DeleteItem", true, [&] { return m_tree->DeleteItem(victim) == S_OK; }},
        {"InsertItemEx", true,
         [&] {
             DWORD made = 0;
             m_tree->InsertItemEx(CJvBSTR(L"new"), nullptr, nullptr, group, 0xFFFF0002u, &made);
             return made != 0;
         }},
        {"DeleteAllItems", true, [&] { return m_tree->DeleteAllItems() == S_OK; }},
        {"SortChildren", true,
         [&] { return CComQIPtr<IFqTreeItemHost>(m_tree)->SortChildren(group, FALSE, nullptr) == S_OK; }},
        {"collapse and reset", true,
         [&] { return m_tree->Expand(group, TVE_COLLAPSE | TVE_COLLAPSERESET) == S_OK; }},
        {"TVM_DELETEITEM", true,
         [&] { return SendMessageW(m_native, TVM_DELETEITEM, 0, static_cast<LPARAM>(victim)) != 0; }},
        {"TVM_INSERTITEMW", true,
         [&] {
             TVINSERTSTRUCTW insert = {};
             insert.hParent = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(group));
             insert.hInsertAfter = TVI_FIRST;
             insert.item.mask = TVIF_TEXT;
             insert.item.pszText = const_cast<LPWSTR>(L"host's");
             return SendMessageW(m_native, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)) != 0;
         }},
        {"TVM_SORTCHILDREN", true,
         [&] { return SendMessageW(m_native, TVM_SORTCHILDREN, FALSE, static_cast<LPARAM>(group)) != 0; }},
        {"text, data and state (allowed)", false,
         [&] {
             CComPtr<IJvData> old, data;
             m_tree->GetItemData(victim, &old);
             Util::Data::CreateJvData(&data);
             data->PutInt(L"rank", RankSort::Rank(old)); // a new object, the order kept
             CComQIPtr<IFqTreeItemHost> host(m_tree);
             return host->SetItemText(victim, CJvBSTR(L"renamed")) == S_OK && m_tree->SetItemData(victim, data) == S_OK &&
                    host->SetItemState(victim, TVIS_BOLD, TVIS_BOLD) == S_OK;
         }},
    };
    LogCapture log;
    CHangWatchdog watchdog;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_tree->InsertItemEx(CJvBSTR(L"group"), nullptr, nullptr, kRoot, 0xFFFF0002u, &group);
        ASSERT_TRUE(group);
        for (int i = 0; i < kChildren; ++i) {
            DWORD child = 0;
            m_tree->InsertItemEx(CJvBSTR(L"child"), nullptr, nullptr, group, 0xFFFF0002u, &child);
            CComPtr<IJvData> data;
            Util::Data::CreateJvData(&data);
            data->PutInt(L"rank", (i * 17) % kChildren);
            m_tree->SetItemData(child, data);
            if (i == 5)
                victim = child;
        }
        m_tree->Expand(group, TVE_EXPAND);
        UINT countBefore = 0;
        m_tree->GetCount(&countBefore);
        const int linesBefore = log.Lines("the tree is being sorted");
        bool tookEffect = false;
        CComPtr<ChangingSort> sort;
        sort.Attach(new ChangingSort());
        sort->changeAt = 10;
        sort->change = [&] { tookEffect = c.change(); };

        // A tree whose links the sort broke can send the walks below round for ever too.
        watchdog.Arm(std::string("sorting while the comparer makes a change: ") + c.what, 30000);
        EXPECT_EQ(S_OK, CComQIPtr<IFqTreeItemHost>(m_tree)->SortChildren(group, FALSE, sort));

        EXPECT_GE(sort->pairs.size(), 10u);
        EXPECT_EQ(!c.refused, tookEffect);
        EXPECT_EQ(c.refused ? 1 : 0, log.Lines("the tree is being sorted") - linesBefore) << "a line per refusal";
        EXPECT_EQ("", TreeFault(m_tree));
        UINT count = 0;
        m_tree->GetCount(&count);
        EXPECT_EQ(countBefore, count);
        const std::vector<int> ranks = ChildRanks(m_tree, group);
        EXPECT_EQ(static_cast<size_t>(kChildren), ranks.size());
        EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));

        // What was refused inside works once the sort is over.
        DWORD made = 0;
        m_tree->InsertItemEx(CJvBSTR(L"after"), nullptr, nullptr, group, 0xFFFF0002u, &made);
        EXPECT_TRUE(made);
        EXPECT_EQ(S_OK, m_tree->DeleteItem(group));
        EXPECT_EQ("", TreeFault(m_tree));
        watchdog.Disarm();
    }
    EXPECT_EQ(0, watchdog.Faults()) << watchdog.LastFault();
}

// An item deleted by a message to the native window (the host's own TVM_DELETEITEM) takes its entries
// and those of its children from every store, and an item object still bound to its handle stores
// nothing more: the items made next, which get the same handles under Wine, start without image, data,
// gray state or text colour.
TEST_F(TreeFixture, ItemsDeletedThroughTheNativeWindowLeaveNothingToTheNextItems)
{
    CComQIPtr<IFqTreeItemHost> host(m_tree);
    CComPtr<IFqBrush> image = SolidBrush(0xFF00FF00u), selected = SolidBrush(0xFF0000FFu);
    bool handleGivenAgain = false;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        DWORD parent = 0, child = 0;
        m_tree->InsertItemEx(CJvBSTR(L"old"), image, selected, kRoot, 0xFFFF0002u, &parent);
        m_tree->InsertItemEx(CJvBSTR(L"old child"), image, selected, parent, 0xFFFF0002u, &child);
        ASSERT_TRUE(parent && child);
        for (DWORD item : {parent, child}) {
            CComPtr<IJvData> data;
            Util::Data::CreateJvData(&data);
            data->PutInt(L"rank", 7);
            m_tree->SetItemData(item, data);
            host->SetItemGray(item, TRUE);
            host->SetItemTextColor(item, 0xFF00FF00u);
        }
        CComPtr<IFqTreeItem> stale;
        m_tree->GetItem(child, &stale);
        ASSERT_TRUE(SendMessageW(m_native, TVM_DELETEITEM, 0, static_cast<LPARAM>(parent)));
        CComPtr<IJvData> late;
        Util::Data::CreateJvData(&late);
        EXPECT_EQ(E_INVALIDARG, stale->put_data(late));
        EXPECT_EQ(E_INVALIDARG, stale->put_gray(TRUE));
        EXPECT_EQ(E_INVALIDARG, stale->put_textColor(0xFF00FF00u));
        EXPECT_EQ(E_INVALIDARG, stale->put_image(image));
        EXPECT_EQ(E_INVALIDARG, stale->put_imageSel(selected));
        DWORD made[2] = {};
        for (DWORD &item : made)
            m_tree->InsertItemEx(CJvBSTR(L"new"), nullptr, nullptr, kRoot, 0xFFFF0002u, &item);
        for (DWORD item : made) {
            handleGivenAgain = handleGivenAgain || item == parent || item == child;
            CComPtr<IJvData> data;
            EXPECT_EQ(S_FALSE, m_tree->GetItemData(item, &data));
            EXPECT_FALSE(data);
            CComPtr<IFqDraw> draw;
            EXPECT_EQ(S_FALSE, m_tree->GetItemImage(item, &draw));
            EXPECT_FALSE(draw);
            EXPECT_EQ(S_FALSE, m_tree->GetItemSelImage(item, &draw));
            EXPECT_FALSE(draw);
            BOOL gray = TRUE;
            EXPECT_EQ(S_FALSE, host->GetItemGray(item, &gray));
            DWORD colour = 0;
            EXPECT_EQ(E_FAIL, host->GetItemTextColor(item, &colour));
        }
        // Nor does a sort hand the comparer the old items' data for them.
        CComPtr<ChangingSort> sort;
        sort.Attach(new ChangingSort());
        CComQIPtr<IFqTreeItemHost>(m_tree)->SortChildren(kRoot, FALSE, sort);
        EXPECT_TRUE(sort->pairs.empty());
        for (DWORD item : made)
            m_tree->DeleteItem(item);
    }
    EXPECT_TRUE(handleGivenAgain) << "the control gives a deleted item's handle again";
}

// lParams the host writes itself (its own TVM_INSERTITEM or TVM_SETITEM, with no data given through the
// tree) are never taken for the tree's keys, whatever their value: such an item is one without data,
// equal to every item, so a sort of it and one item with data asks the comparer nothing. The host's
// values stay as it wrote them, and the tree's own items still sort by their data.
TEST_F(TreeFixture, HostsOwnLParamsAreNeverTakenForTheTreesKeys)
{
    auto lParamOf = [&](DWORD item) {
        TVITEMW tv = {};
        tv.mask = TVIF_PARAM;
        tv.hItem = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(item));
        SendMessageW(m_native, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        return tv.lParam;
    };
    auto hostItem = [&](DWORD parent, LPARAM value) {
        TVINSERTSTRUCTW insert = {};
        insert.hParent = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(parent));
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(L"host's");
        insert.item.lParam = value;
        return static_cast<DWORD>(SendMessageW(m_native, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    };
    auto ranked = [&](DWORD parent, int rank) {
        DWORD item = 0;
        m_tree->InsertItemEx(CJvBSTR(L"ranked"), nullptr, nullptr, parent, 0xFFFF0002u, &item);
        CComPtr<IJvData> data;
        Util::Data::CreateJvData(&data);
        data->PutInt(L"rank", rank);
        m_tree->SetItemData(item, data);
        return item;
    };
    auto group = [&] {
        DWORD item = 0;
        m_tree->InsertItemEx(CJvBSTR(L"group"), nullptr, nullptr, kRoot, 0xFFFF0002u, &item);
        return item;
    };

    const DWORD elsewhere = group();
    const DWORD x = ranked(elsewhere, 5);
    const DWORD xSibling = ranked(elsewhere, 1);

    struct Pair {
        const char *what;
        DWORD parent, host;
        LPARAM value;
    };
    std::vector<Pair> pairs;
    auto add = [&](const char *what, std::function<LPARAM(DWORD sibling)> value) {
        const DWORD parent = group();
        const DWORD sibling = ranked(parent, 1);
        const LPARAM v = value(sibling);
        pairs.push_back({what, parent, hostItem(parent, v), v});
    };
    add("another item's key", [&](DWORD) { return lParamOf(x); });
    add("the sibling's key", [&](DWORD sibling) { return lParamOf(sibling); });
    add("1", [](DWORD) { return 1; });
    add("2", [](DWORD) { return 2; });
    // A key that a delete freed, written by the host before the tree gives it again.
    add("a freed key", [&](DWORD) {
        const DWORD gone = ranked(kRoot, 3);
        const LPARAM key = lParamOf(gone);
        m_tree->DeleteItem(gone);
        return key;
    });
    ranked(elsewhere, 9);
    // A value written later by the host's TVM_SETITEM over an item it inserted with another.
    const DWORD setParent = group();
    ranked(setParent, 1);
    const DWORD setItem = hostItem(setParent, 0x77);
    TVITEMW tv = {};
    tv.mask = TVIF_PARAM;
    tv.hItem = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(setItem));
    tv.lParam = lParamOf(xSibling);
    ASSERT_TRUE(SendMessageW(m_native, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
    pairs.push_back({"a key written by TVM_SETITEM", setParent, setItem, tv.lParam});
    // The host's read and write back of one of the tree's items leaves its key.
    TVITEMW whole = {};
    whole.mask = TVIF_PARAM | TVIF_STATE;
    whole.hItem = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(x));
    whole.stateMask = 0xFF;
    SendMessageW(m_native, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&whole));
    ASSERT_TRUE(SendMessageW(m_native, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&whole)));

    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(p.host);
        CComPtr<ChangingSort> sort;
        sort.Attach(new ChangingSort());
        EXPECT_EQ(S_OK, CComQIPtr<IFqTreeItemHost>(m_tree)->SortChildren(p.parent, FALSE, sort));
        EXPECT_TRUE(sort->pairs.empty()) << "an item without data is equal to every item";
        EXPECT_EQ(p.value, lParamOf(p.host)) << "the host's value stays";
        CComPtr<IJvData> none;
        EXPECT_EQ(S_FALSE, m_tree->GetItemData(p.host, &none));
    }
    // The tree's own items still sort by their own data, each comparison with two distinct objects.
    CComPtr<ChangingSort> sort;
    sort.Attach(new ChangingSort());
    EXPECT_EQ(S_OK, CComQIPtr<IFqTreeItemHost>(m_tree)->SortChildren(elsewhere, FALSE, sort));
    EXPECT_EQ(3u, Children(elsewhere).size());
    for (const auto &pair : sort->pairs)
        EXPECT_NE(pair.first, pair.second);
    EXPECT_EQ((std::vector<int>{1, 5, 9}), ChildRanks(m_tree, elsewhere));
}

// Items built from markup: each reaches the native control in one message (its insertion with its
// text), so the messages per item stay the same from a small tree to a four times larger one.
TEST_F(TreeFixture, MarkupItemsReachTheControlInOneMessageEach)
{
    auto build = [&](int count) {
        std::string markup = "<Win name='w' rect='0,0,200,200'><children><TreeCtrl name='t' rect='0,0,200,200'><children>";
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0)
                markup += std::string(i ? "</children></TreeItem>" : "") + "<TreeItem text='group'><children>";
            else
                markup += "<TreeItem text='leaf' textColor='#FF0000'/>";
        }
        markup += "</children></TreeItem></children></TreeCtrl></children></Win>";
        int sent = 0;
        CComPtr<IFqElement> root;
        {
            SentToClass log(L"FqTreeView", [&](const CWPSTRUCT &m) { sent += m.message >= TV_FIRST && m.message < TV_FIRST + 0x100; });
            EXPECT_EQ(S_OK, m_scope.Build(markup.c_str(), &root));
        }
        CComPtr<IFqElement> found;
        root->FindElementByName(CJvBSTR(L"t"), &found);
        UINT items = 0;
        CComQIPtr<IFqTreeCtrl>(found)->GetCount(&items);
        EXPECT_EQ(static_cast<UINT>(count), items);
        root->Detach();
        return sent;
    };
    const int small = build(200), large = build(800);
    EXPECT_LE(large - small, 600) << "messages per item: " << (large - small) / 600.0;
}

// The label edit of the control reports its begin and its end with the typed text; the label stays.
TEST_F(TreeFixture, LabelEditReportsTheTextAndKeepsTheLabel)
{
    // Only here: with the style every click on the selected item begins an edit of the control's own.
    ASSERT_EQ(S_OK, m_tree->put_style(TVS_EDITLABELS));
    Focus(m_tree);
    const DWORD work = ItemNamed(L"Work");
    ASSERT_TRUE(ClickReal(ScreenOf(work)));
    m_tree->EditLabel(work);
    PumpMessages();
    EXPECT_EQ(1, m_log->Count(FQEVT_TREE_BEGINLABELEDIT));
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kKey, 0, 0, 'Z', 40},
                               {RealInputStep::kKey, 0, 0, VK_RETURN, 60}},
                              80));
    IJvData *end = m_log->Last(FQEVT_TREE_ENDLABELEDIT);
    ASSERT_TRUE(end);
    CJvBSTR typed;
    end->GetString(L"strText", &typed);
    EXPECT_STREQ(L"z", typed.GetString());
    EXPECT_EQ(L"Work", Text(work));
}

// With the style a label edit begins only by a click on the item that is already selected, or by the
// edit command: the click that selects an item begins none, also when it moves the selection.
TEST_F(TreeFixture, LabelEditBeginsOnlyOnTheSelectedItem)
{
    ASSERT_EQ(S_OK, m_tree->put_style(TVS_EDITLABELS));
    Focus(m_tree);
    const DWORD family = ItemNamed(L"Family"), work = ItemNamed(L"Work");
    auto editing = [&] { return SendMessageW(m_native, TVM_GETEDITCONTROL, 0, 0) != 0; };
    auto settle = [&] { PumpMessagesFor(2 * GetDoubleClickTime() + 100); };
    for (DWORD item : {work, family}) {
        SCOPED_TRACE(Text(item));
        ASSERT_TRUE(ClickReal(ScreenOf(item)));
        settle();
        DWORD caret = 0;
        m_tree->GetNextItem(0, &caret, TVGN_CARET);
        EXPECT_EQ(item, caret);
        EXPECT_EQ(0, m_log->Count(FQEVT_TREE_BEGINLABELEDIT)) << "the selecting click";
        EXPECT_FALSE(editing());
    }
    ASSERT_TRUE(ClickReal(ScreenOf(family)));
    settle();
    EXPECT_EQ(1, m_log->Count(FQEVT_TREE_BEGINLABELEDIT)) << "a click on the selected item";
    EXPECT_TRUE(editing());
    ASSERT_TRUE(KeyReal(VK_ESCAPE));
    PumpMessages();
    EXPECT_FALSE(editing());

    m_tree->EditLabel(work);
    PumpMessages();
    EXPECT_EQ(2, m_log->Count(FQEVT_TREE_BEGINLABELEDIT)) << "the command on an item not selected";
    EXPECT_TRUE(editing());
    ASSERT_TRUE(KeyReal(VK_ESCAPE));
    settle();
    EXPECT_EQ(2, m_log->Count(FQEVT_TREE_BEGINLABELEDIT));
}

// Labels are painted by the tree: the band of "itemSelBk" behind the selected label with white text,
// an item's own colour, gray over everything; the item under the pointer keeps the plain look.
TEST_F(TreeFixture, NativeModePaintsTheLabelsWithTheFrameworksDraws)
{
    ExpandAll();
    Focus(m_tree);
    const DWORD ann = ItemNamed(L"Ann"), bob = ItemNamed(L"Bob"), work = ItemNamed(L"Work"), dad = ItemNamed(L"Dad");
    m_tree->SelectItem(ann, TVGN_CARET);
    CComQIPtr<IFqTreeItemHost> host(m_tree);
    host->SetItemGray(dad, TRUE);
    host->SetItemTextColor(dad, 0xFF00FF00u);
    SetCursorPos(ScreenOf(bob).x, ScreenOf(bob).y); // hot
    PumpMessages();

    const RECT annRect = TextRect(ann), bobRect = TextRect(bob), workRect = TextRect(work), dadRect = TextRect(dad);
    EXPECT_GT(CountWindowPixels(m_native, annRect, kBandRef), (annRect.bottom - annRect.top) * 4) << "selected band";
    EXPECT_GT(CountWindowPixels(m_native, annRect, RGB(255, 255, 255)), 0) << "white text on the band";
    EXPECT_EQ(0, CountWindowPixels(m_native, bobRect, kBandRef)) << "the hot item has no band";
    EXPECT_GT(CountWindowPixels(m_native, bobRect, RGB(0, 0, 0)), 0) << "and black text";
    EXPECT_GT(CountWindowPixels(m_native, workRect, RGB(255, 0, 0)), 0) << "its own colour";
    EXPECT_GT(CountWindowPixels(m_native, dadRect, RGB(0x80, 0x80, 0x80)), 0) << "gray wins";
    EXPECT_EQ(0, CountWindowPixels(m_native, dadRect, RGB(0, 255, 0)));

    // Without a band of its own the selection sits on the system's highlight, not on the background.
    m_tree->put_itemSelBk(nullptr);
    EXPECT_GT(CountWindowPixels(m_native, annRect, GetSysColor(COLOR_HIGHLIGHT)), (annRect.bottom - annRect.top) * 4);
}

// Own mode: the paint background and the labels only (no lines, no buttons).
TEST_F(TreeFixture, OwnModePaintsTheBackgroundAndTheLabelsOnly)
{
    ExpandAll();
    CComPtr<IFqBrush> green = SolidBrush(0xFF108040u);
    m_tree->SetPaintBackground(green);
    RECT client;
    GetClientRect(m_native, &client);
    const DWORD work = ItemNamed(L"Work");
    const RECT workRect = TextRect(work);
    RECT left = {0, 0, workRect.left - 2, client.bottom};
    EXPECT_EQ(left.right * left.bottom, CountWindowPixels(m_native, left, RGB(0x10, 0x80, 0x40)))
        << "left of the labels there is only the background";
    EXPECT_GT(CountWindowPixels(m_native, workRect, RGB(255, 0, 0)), 0);
    m_tree->SetPaintBackground(nullptr);
    EXPECT_LT(CountWindowPixels(m_native, left, RGB(0x10, 0x80, 0x40)), left.right * left.bottom / 2);
}

TEST_F(TreeFixture, PropertiesAnswerAsTheNativeControlHoldsThem)
{
    const struct {
        HRESULT (STDMETHODCALLTYPE IFqTreeCtrl::*put)(DWORD);
        HRESULT (STDMETHODCALLTYPE IFqTreeCtrl::*get)(DWORD *);
        DWORD given, expected;
    } colours[] = {
        {&IFqTreeCtrl::put_bkColor, &IFqTreeCtrl::get_bkColor, 0xFF123456u, 0xFF123456u},
        {&IFqTreeCtrl::put_textColor, &IFqTreeCtrl::get_textColor, 0x40ABCDEFu, 0xFFABCDEFu},
        {&IFqTreeCtrl::put_lineColor, &IFqTreeCtrl::get_lineColor, 0x00102030u, 0xFF102030u},
    };
    for (const auto &c : colours) {
        EXPECT_EQ(S_OK, (m_tree.p->*c.put)(c.given));
        DWORD back = 0;
        EXPECT_EQ(S_OK, (m_tree.p->*c.get)(&back));
        EXPECT_EQ(c.expected, back);
    }
    DWORD style = 0;
    m_tree->get_style(&style);
    EXPECT_EQ(E_FAIL, m_tree->put_style(TVS_HASBUTTONS)) << "already set";
    EXPECT_EQ(S_OK, m_tree->put_style(TVS_FULLROWSELECT));
    DWORD now = 0;
    m_tree->get_style(&now);
    EXPECT_EQ(style | TVS_FULLROWSELECT, now);

    EXPECT_EQ(E_INVALIDARG, m_tree->put_imageSize(0, 16)) << "an image list of width 0 cannot be made";
    EXPECT_EQ(E_INVALIDARG, m_tree->put_imageSize(16, -1));
    EXPECT_EQ(S_OK, m_tree->put_imageSize(24, 12));
    SIZE size = {};
    m_tree->get_imageSize(&size);
    EXPECT_EQ(24, size.cx);
    EXPECT_EQ(12, size.cy);
    m_tree->put_enableImage(TRUE);
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageW(m_native, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    ASSERT_TRUE(list);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(24, cx);
    EXPECT_EQ(24, cy) << "square";

    EXPECT_EQ(E_INVALIDARG, m_tree->GetCount(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_tree->HitTest(1, 1, nullptr, nullptr));
    DWORD hit = 0;
    EXPECT_EQ(S_OK, m_tree->HitTest(1, 1, nullptr, &hit)) << "flags are optional";
}

TEST_F(TreeFixture, ItemObjectsForwardToTheTreeAndForgetDeletedItems)
{
    const DWORD work = ItemNamed(L"Work");
    CComPtr<IFqTreeItem> one, two;
    m_tree->GetItem(work, &one);
    m_tree->GetItem(work, &two);
    ASSERT_TRUE(one && two);
    EXPECT_FALSE(atl::IsSameObject(one, two));
    EXPECT_EQ(S_OK, one->put_text(CJvBSTR(L"Job")));
    CJvBSTR seen;
    two->get_text(&seen);
    EXPECT_STREQ(L"Job", seen.GetString());
    BOOL gray = TRUE;
    EXPECT_EQ(S_FALSE, one->get_gray(&gray));
    EXPECT_FALSE(gray);
    EXPECT_EQ(S_OK, one->put_textColor(0x00112233u));
    DWORD colour = 0;
    two->get_textColor(&colour);
    EXPECT_EQ(0xFF112233u, colour);
    int check = 5;
    one->get_check(&check);
    EXPECT_EQ(-1, check) << "no state image";
    EXPECT_EQ(E_INVALIDARG, one->get_text(nullptr));

    // A deleted item's entries go with it.
    CComPtr<IJvData> data;
    Util::Data::CreateJvData(&data);
    one->put_data(data);
    one->put_gray(TRUE);
    m_tree->DeleteItem(work);
    DWORD again = 0;
    m_tree->InsertItemEx(CJvBSTR(L"New"), nullptr, nullptr, kRoot, 0xFFFF0002u, &again);
    CComPtr<IJvData> none;
    EXPECT_EQ(S_FALSE, m_tree->GetItemData(work, &none));
    EXPECT_FALSE(none);
    CComQIPtr<IFqTreeItemHost> host(m_tree);
    EXPECT_EQ(S_FALSE, host->GetItemGray(work, &gray));
    EXPECT_EQ(E_FAIL, host->GetItemTextColor(work, &colour));

    // An item never bound to a tree answers E_FAIL.
    CComPtr<IFqTreeItem> loose;
    Util::Fq::CreateObject(IID_IFqTreeItem, loose);
    ASSERT_TRUE(loose);
    CJvBSTR text;
    EXPECT_EQ(E_FAIL, loose->get_text(&text));
    EXPECT_EQ(E_FAIL, loose->put_check(TRUE));
    EXPECT_EQ(E_FAIL, loose->put_gray(TRUE));
}

TEST_F(TreeFixture, NativeWindowFollowsTheElementAndGoesQuietAfterUninit)
{
    CComQIPtr<IFqFrame> frame(m_tree);
    frame->put_enable(FALSE);
    EXPECT_FALSE(IsWindowEnabled(m_native));
    frame->put_enable(TRUE);
    EXPECT_TRUE(IsWindowEnabled(m_native));
    frame->put_hidden(TRUE);
    EXPECT_FALSE(IsWindowVisible(m_native));
    frame->put_hidden(FALSE);
    EXPECT_TRUE(IsWindowVisible(m_native));
    RECT r;
    GetWindowRect(m_native, &r);
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&r), 2);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(230, r.bottom);

    CComQIPtr<IFqControl>(m_tree)->DoDefaultAction(0);
    PumpMessages();
    EXPECT_EQ(m_native, GetFocus()) << "the default action focuses the native window";
    EXPECT_GE(m_log->Count(FQEVT_TREE_SETFOCUS), 1);

    HWND native = m_native;
    m_log->Clear();
    CComQIPtr<IFqElement>(m_tree)->Detach();
    PumpMessages();
    EXPECT_FALSE(IsWindow(native));
    for (int id : m_log->ids)
        EXPECT_FALSE(id >= FQEVT_TREE_BEGINLABELEDIT && id <= FQEVT_TREE_KEYDOWN) << "tree event " << id;
}

} // namespace
