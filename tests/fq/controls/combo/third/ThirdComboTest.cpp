// The third combo box from markup in a real window, driven by real mouse and keyboard input: both styles
// opening and closing the list, a click choosing a row, the keys and the wheel, typing into the editable
// part, the rows painted by the list or by the box's own hook through FQMSG_CUSTOMDRAWITEM; the list-box
// calls over a table with indexes in and out of range, and the deleting events; pixels of the closed box
// and the open list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqComboBox2.h"
#include "RealInput.h"
#include "runtime/CFqRefSink.h"
#include "controls/combo/third/CFqComboBox2.h"
#include "../ComboFixture.h"

using atl::CComPtr;
using atl::CComQIPtr;
using namespace ComboInput;
using namespace ComboLook;

namespace {

const COLORREF kOwnerDrawn = RGB(0x00, 0xA0, 0x00);
const int kRow = 20;

std::wstring TextOf(BSTR text) { return text ? std::wstring(text) : std::wstring(L"(null)"); }

// Paints the rows whose item data is 7 itself, and notes every row it was offered.
class OwnerDraw : public CFqDispatchSink<IFqMsgHook, &IID_IFqMsgHook> {
public:
    struct Offer {
        int data;
        BOOL highlighted;
        RECT row;
    };
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *handled, LRESULT *, BOOL *, BOOL *) override
    {
        if (!record || record->dwMsgId != FQMSG_CUSTOMDRAWITEM || record->dwSize != 48)
            return S_OK;
        auto *item = reinterpret_cast<tagComboList2DrawItemArg *>(record);
        offers.push_back(Offer{item->nItemData, item->bHighlighted, item->rcItem});
        if (item->nItemData == 7 && brush) {
            brush->Draw(item->hCanvas, &item->rcItem);
            *handled = TRUE;
        }
        return S_OK;
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }

    std::vector<Offer> offers;
    CComPtr<IFqDraw> brush;
};

// Vetoes deletions when asked and notes the bags.
class DeleteWatch : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        int item = -1;
        if (args)
            args->GetInt(L"nItem", &item);
        seen.push_back({eventId, item});
        if (eventId == FQEVT_COMBO2_DELETING && cancel && args)
            args->PutInt(L"bCancel", 1);
        return S_OK;
    }
    std::vector<std::pair<int, int>> seen;
    bool cancel = false;
};

class ThirdComboFixture : public ComboWindowFixture<IFqComboBox2> {
protected:
    void OpenBox(const std::string &attributes)
    {
        const std::string button = ButtonPicture(L"fq_combo2_button.bmp");
        std::string markup = "<Win name='main' rect='0,0,320,240' tabGroup='true'>" +
                             BrushOf("background", RGB(255, 255, 255)) + "<children><ComboBox2 name='combo' rect='" +
                             std::to_string(kX) + "," + std::to_string(kY) + "," + std::to_string(kX + kW) + "," +
                             std::to_string(kY + kH) + "' tabOrder='1' " + attributes + ">" +
                             BrushOf("normalBkg", kNormalBkg) + BrushOf("highlightBkg", kHighlightBkg) +
                             BrushOf("pushedBkg", kPushedBkg) + BrushOf("itemNormalBkg", kItemBkg) +
                             BrushOf("itemHighlightBkg", kItemLit) + "<buttonNormal><Texture file='" + button +
                             "'/></buttonNormal></ComboBox2></children></Win>";
        OpenWindow(markup, L"combo2", 320, 240);
    }
    POINT TextPoint() const { return POINT{kLeft + kX + 20, kTop + kY + kH / 2}; }
    POINT ButtonPoint() const { return POINT{kLeft + kX + kW - kButtonSide / 2, kTop + kY + kH / 2}; }
    CComPtr<IFqComboBoxList2> List()
    {
        auto *box = dynamic_cast<CFqComboBox2 *>(FqFrameImpl(m_box));
        return CComPtr<IFqComboBoxList2>(box ? box->List() : nullptr);
    }
    CFqComboBox2 *Impl() { return dynamic_cast<CFqComboBox2 *>(FqFrameImpl(m_box)); }
    HWND ListWindow() { return HwndOf(List()); }
    bool ListOpen() { return IsWindowVisible(ListWindow()) != FALSE; }
    int CurSel()
    {
        int index = -2;
        m_box->GetCurSel(&index);
        return index;
    }
    std::wstring Text()
    {
        BSTR text = nullptr;
        m_box->get_text(&text);
        std::wstring value = TextOf(text);
        SysFreeString(text);
        return value;
    }
    COLORREF ListPixel(int x, int y) { return PaintedPixel(ListWindow(), x, y); }
    // A screen point in the middle of a row of the open list (border 2).
    POINT RowPoint(int row)
    {
        RECT r = {0, 0, 0, 0};
        GetWindowRect(ListWindow(), &r);
        return POINT{r.left + 30, r.top + 2 + row * kRow + kRow / 2};
    }
    std::vector<int> Combo2Events()
    {
        std::vector<int> ids;
        for (int id : m_log->ids)
            if (id >= FQEVT_COMBO2_SELCHANGE && id <= FQEVT_COMBO2_DELETED)
                ids.push_back(id);
        return ids;
    }
    int Count()
    {
        int n = -1;
        m_box->GetCount(&n);
        return n;
    }
    std::vector<std::wstring> Texts()
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < Count(); ++i) {
            BSTR text = nullptr;
            m_box->GetLBText(i, &text);
            texts.push_back(TextOf(text));
            SysFreeString(text);
        }
        return texts;
    }

    int hot_ = -2;
};

const char kStrings[] = "strings=';alpha;;beta;gamma;delta;'";

// The list-box calls over one table: each row is a call on the box, what it answers and the items after.
TEST_F(ThirdComboFixture, ListBoxCallsOverATable)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kStrings));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta", L"gamma", L"delta"}), Texts())
        << "empty pieces between semicolons are skipped";
    struct Step {
        const char *what;
        std::function<HRESULT(IFqComboBox2 *)> call;
        HRESULT expected;
        std::vector<std::wstring> after;
        int curSel;
    };
    const std::vector<std::wstring> four = {L"alpha", L"beta", L"gamma", L"delta"};
    const std::vector<Step> steps = {
        {"select 2", [](IFqComboBox2 *b) { return b->SetCurSel(2); }, S_OK, four, 2},
        {"select -1", [](IFqComboBox2 *b) { return b->SetCurSel(-1); }, E_FAIL, four, 2},
        {"select past the end", [](IFqComboBox2 *b) { return b->SetCurSel(4); }, E_FAIL, four, 2},
        {"insert before 0", [](IFqComboBox2 *b) { return b->InsertString(0, CJvBSTR(L"zero")); }, S_OK,
         {L"zero", L"alpha", L"beta", L"gamma", L"delta"}, 3},
        {"insert past the end appends", [](IFqComboBox2 *b) { return b->InsertString(9, CJvBSTR(L"nine")); }, S_OK,
         {L"zero", L"alpha", L"beta", L"gamma", L"delta", L"nine"}, 3},
        {"insert null", [](IFqComboBox2 *b) { return b->InsertString(0, nullptr); }, E_INVALIDARG,
         {L"zero", L"alpha", L"beta", L"gamma", L"delta", L"nine"}, 3},
        {"delete before the selection", [](IFqComboBox2 *b) { return b->DeleteString(0); }, S_OK,
         {L"alpha", L"beta", L"gamma", L"delta", L"nine"}, 2},
        {"delete -2", [](IFqComboBox2 *b) { return b->DeleteString(-2); }, E_INVALIDARG,
         {L"alpha", L"beta", L"gamma", L"delta", L"nine"}, 2},
        {"delete past the end keeps the list", [](IFqComboBox2 *b) { return b->DeleteString(5); }, E_INVALIDARG,
         {L"alpha", L"beta", L"gamma", L"delta", L"nine"}, 2},
        {"delete the selection", [](IFqComboBox2 *b) { return b->DeleteString(2); }, S_OK,
         {L"alpha", L"beta", L"delta", L"nine"}, -1},
        {"add null", [](IFqComboBox2 *b) { return b->AddString(nullptr); }, E_INVALIDARG,
         {L"alpha", L"beta", L"delta", L"nine"}, -1},
        {"select by text", [](IFqComboBox2 *b) { return b->SelectString(CJvBSTR(L"delta")); }, S_OK,
         {L"alpha", L"beta", L"delta", L"nine"}, 2},
        {"select a text no item has", [](IFqComboBox2 *b) { return b->SelectString(CJvBSTR(L"omega")); }, S_OK,
         {L"alpha", L"beta", L"delta", L"nine"}, 2},
        {"reset", [](IFqComboBox2 *b) { return b->ResetContent(); }, S_OK, {}, -1},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(step.expected, step.call(m_box)) << step.what;
        EXPECT_EQ(step.after, Texts()) << step.what;
        EXPECT_EQ(step.curSel, CurSel()) << step.what;
    }

    m_box->put_strings(CJvBSTR(L"a;b;a;c"));
    struct Find {
        int start;
        const wchar_t *text;
        int expected;
    };
    const Find finds[] = {{0, L"a", 0}, {1, L"a", 2}, {3, L"a", -1}, {-1, L"a", 0}, {9, L"c", 3}, {0, L"A", -1}};
    for (const Find &f : finds) {
        int index = -2;
        EXPECT_EQ(S_OK, m_box->FindString(f.start, CJvBSTR(f.text), &index));
        EXPECT_EQ(f.expected, index) << "from " << f.start;
    }
    int index = 0;
    EXPECT_EQ(E_INVALIDARG, m_box->FindString(0, nullptr, &index));
    struct Data {
        int index;
        HRESULT set, get;
    };
    const Data data[] = {{0, S_OK, S_OK}, {3, S_OK, S_OK}, {-1, S_OK, E_FAIL}, {4, S_OK, E_FAIL}};
    for (const Data &d : data) {
        EXPECT_EQ(d.set, m_box->SetItemData(d.index, 100 + d.index)) << d.index;
        int value = 0;
        EXPECT_EQ(d.get, m_box->GetItemData(d.index, &value)) << d.index;
        if (d.get == S_OK) {
            EXPECT_EQ(100 + d.index, value);
        }
    }
    BSTR text = nullptr;
    EXPECT_EQ(E_FAIL, m_box->GetLBText(4, &text));
    EXPECT_EQ(E_FAIL, m_box->GetLBText(-1, &text));
    BSTR held = SysAllocString(L"held");
    EXPECT_EQ(E_FAIL, m_box->GetLBText(0, &held)) << "an out pointer already holding a string";
    EXPECT_EQ(std::wstring(L"held"), held);
    SysFreeString(held);
}

// 386 before, 387 after, both with "nItem"; a veto keeps the item; an index outside the items deletes
// nothing and announces nothing.
TEST_F(ThirdComboFixture, DeleteStringEventsAndVeto)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kStrings));
    CComPtr<DeleteWatch> watch;
    watch.Attach(new DeleteWatch());
    CComQIPtr<IFqEventSupporter> events(m_box);
    events->AddEventListener(FQEVT_COMBO2_DELETING, watch);
    events->AddEventListener(FQEVT_COMBO2_DELETED, watch);

    watch->cancel = true;
    EXPECT_EQ(S_OK, m_box->DeleteString(1));
    EXPECT_EQ(4, Count());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{FQEVT_COMBO2_DELETING, 1}}), watch->seen);

    watch->cancel = false;
    watch->seen.clear();
    EXPECT_EQ(S_OK, m_box->DeleteString(1));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"gamma", L"delta"}), Texts());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{FQEVT_COMBO2_DELETING, 1}, {FQEVT_COMBO2_DELETED, 1}}), watch->seen);

    watch->seen.clear();
    EXPECT_EQ(E_INVALIDARG, m_box->DeleteString(3));
    EXPECT_EQ(E_INVALIDARG, m_box->DeleteString(-1));
    EXPECT_TRUE(watch->seen.empty());
    EXPECT_EQ(3, Count()) << "nothing deleted";
}

// Style 1: any press on the box opens the list under it at the rows' height, a second press closes it;
// the closed and open box and the rows are read back; a click on a row chooses it and fires 384 once.
TEST_F(ThirdComboFixture, DropListOpensChoosesAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kStrings));
    EXPECT_EQ(kNormalBkg, Pixel(kX + 40, kY + 2)) << "the closed box";
    EXPECT_EQ(kButton, Pixel(kX + kW - 4, kY + kH / 2)) << "the drop button";
    MoveTo(TextPoint().x, TextPoint().y);
    EXPECT_EQ(kHighlightBkg, Pixel(kX + 40, kY + 2)) << "the whole box lights in style 1";

    ClickAt(TextPoint().x, TextPoint().y);
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(kPushedBkg, Pixel(kX + 40, kY + 2));
    RECT list = {0, 0, 0, 0};
    GetWindowRect(ListWindow(), &list);
    EXPECT_EQ(kLeft + kX, list.left);
    EXPECT_EQ(kTop + kY + kH, list.top) << "under the box";
    EXPECT_EQ(kW, list.right - list.left);
    EXPECT_EQ(4 * kRow + 4, list.bottom - list.top) << "the measured rows, below the list height";
    EXPECT_EQ(kItemBkg, ListPixel(100, 2 + kRow / 2)) << "a plain row";

    const POINT row = RowPoint(2);
    MoveTo(row.x, row.y);
    int hot = -2;
    List()->GetHotItem(&hot);
    EXPECT_EQ(2, hot);
    EXPECT_EQ(kItemLit, ListPixel(100, 2 + 2 * kRow + kRow / 2)) << "the row under the pointer is lit";
    EXPECT_EQ(kItemBkg, ListPixel(100, 2 + 1 * kRow + kRow / 2));
    m_log->ids.clear();
    ClickAt(row.x, row.y);
    EXPECT_FALSE(ListOpen()) << "a chosen row closes the list";
    EXPECT_EQ(2, CurSel());
    EXPECT_EQ(L"gamma", Text());
    EXPECT_EQ(std::vector<int>{FQEVT_COMBO2_SELCHANGE}, Combo2Events());
    EXPECT_EQ(0, Impl()->State());

    // The same row again: the list closes, nothing changed, nothing fired.
    ClickAt(TextPoint().x, TextPoint().y);
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(kItemLit, ListPixel(100, 2 + 2 * kRow + kRow / 2)) << "the selection shows lit on opening";
    m_log->ids.clear();
    ClickAt(RowPoint(2).x, RowPoint(2).y);
    EXPECT_FALSE(ListOpen());
    EXPECT_TRUE(Combo2Events().empty());

    // A press on the box while open closes it (the list's own hiding is refused for it).
    ClickAt(TextPoint().x, TextPoint().y);
    ASSERT_TRUE(ListOpen());
    ClickAt(TextPoint().x, TextPoint().y);
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(1, Impl()->State()) << "the pointer rests on the box";

    // An outside press closes it too (from a thread of its own: the background runs a move loop).
    ClickAt(TextPoint().x, TextPoint().y);
    ASSERT_TRUE(ListOpen());
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, kLeft + 250, kTop + 150, 0, 40},
                               {RealInputStep::kLeftDown, 0, 0, 0, 40},
                               {RealInputStep::kLeftUp, 0, 0, 0, 40}}));
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(0, Impl()->State());
    EXPECT_EQ(2, CurSel());
}

TEST_F(ThirdComboFixture, KeysAndWheel)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kStrings));
    Focus(m_box);
    PressKey(VK_DOWN);
    EXPECT_TRUE(ListOpen()) << "Down opens";
    EXPECT_EQ(0, CurSel()) << "and selects the first";
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(3, CurSel()) << "no step past the last";
    PressKey(VK_UP);
    EXPECT_EQ(2, CurSel());
    PressKey(VK_RETURN);
    EXPECT_FALSE(ListOpen()) << "Enter closes";
    EXPECT_EQ(L"gamma", Text());

    MoveTo(TextPoint().x, TextPoint().y);
    struct Step {
        int from;
        int notches;
        int expected;
    };
    const Step steps[] = {{3, -1, 0}, {0, 1, 3}, {1, -1, 2}, {2, 1, 1}};
    for (const Step &step : steps) {
        m_box->SetCurSel(step.from);
        Wheel(step.notches);
        EXPECT_EQ(step.expected, CurSel()) << "from " << step.from << ", " << step.notches << " notch";
    }
    EXPECT_FALSE(ListOpen()) << "the wheel never opens the list";

    // Open, the wheel scrolls (a list of ten rows five tall); the selection stays.
    m_box->ResetContent();
    m_box->put_strings(CJvBSTR(L"0;1;2;3;4;5;6;7;8;9"));
    m_box->put_listHeight(5 * kRow + 4);
    m_box->SetCurSel(0);
    m_box->ShowDropDown(TRUE);
    PumpMessages();
    ASSERT_TRUE(ListOpen());
    MoveTo(RowPoint(1).x, RowPoint(1).y);
    Wheel(-2);
    EXPECT_EQ(0, CurSel()) << "the open list only scrolls";
    MoveTo(RowPoint(0).x, RowPoint(0).y);
    MoveTo(RowPoint(0).x + 1, RowPoint(0).y);
    List()->GetHotItem(&hot_);
    EXPECT_GT(hot_, 0) << "the rows scrolled: the top row is no longer row 0";
}

// Opening a list whose selection is row 7 of 20 shows row 7 at the top, lit.
TEST_F(ThirdComboFixture, OpeningScrollsTheSelectionToTheTop)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox("listHeight='104'"));
    for (int i = 0; i < 20; ++i)
        m_box->AddString(CJvBSTR(std::to_wstring(i).c_str()));
    m_box->SetCurSel(7);
    m_box->ShowDropDown(TRUE);
    PumpMessages();
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(kItemLit, ListPixel(40, 2 + kRow / 2)) << "the top row is the lit selection";
    MoveTo(RowPoint(1).x, RowPoint(1).y);
    int hot = -2;
    List()->GetHotItem(&hot);
    EXPECT_EQ(8, hot);
}

// The box's hook paints the rows whose data is 7 itself: the list offers every shown row with its
// rectangle, data and highlight, and leaves the taken ones alone.
TEST_F(ThirdComboFixture, OwnerDrawsTheRowsItTakes)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kStrings));
    CComPtr<OwnerDraw> hook;
    hook.Attach(new OwnerDraw());
    CComPtr<IFqBrush> brush;
    Util::Fq::CreateObject(IID_IFqBrush, IID_IFqBrush, reinterpret_cast<void **>(&brush));
    ASSERT_TRUE(brush);
    const DWORD argb = 0xFF000000 | (GetRValue(kOwnerDrawn) << 16) | (GetGValue(kOwnerDrawn) << 8) | GetBValue(kOwnerDrawn);
    brush->put_clrFrom(argb);
    brush->put_clrTo(argb);
    hook->brush = brush;
    CComQIPtr<IFqMsgHookSupporter> hooks(m_box);
    ASSERT_TRUE(hooks);
    hooks->AddMsgHook(hook);
    m_box->SetItemData(1, 7);
    m_box->SetItemData(3, 9);
    m_box->SetCurSel(3);
    m_box->ShowDropDown(TRUE);
    PumpMessages();
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(kOwnerDrawn, ListPixel(100, 2 + 1 * kRow + kRow / 2)) << "the owner's row";
    EXPECT_EQ(kItemBkg, ListPixel(100, 2 + 0 * kRow + kRow / 2)) << "the list's own rows";
    EXPECT_EQ(kItemLit, ListPixel(100, 2 + 3 * kRow + kRow / 2)) << "the lit selection";
    ASSERT_GE(hook->offers.size(), 4u);
    const auto last = std::vector<OwnerDraw::Offer>(hook->offers.end() - 4, hook->offers.end());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(i * kRow, last[i].row.top) << "row " << i;
        EXPECT_EQ((i + 1) * kRow, last[i].row.bottom) << "row " << i;
        EXPECT_EQ(i == 3, last[i].highlighted != FALSE) << "row " << i;
    }
    EXPECT_EQ(7, last[1].data);
    EXPECT_EQ(9, last[3].data);
    EXPECT_EQ(0, last[0].data);
    hooks->DelMsgHook(hook);
}

// Style 0: the edit types and fires 385 per change; Left and Right stay in it, Up and Down and Enter
// go to the box; only the button opens the list; disabling hides the edit and enabling brings it back.
TEST_F(ThirdComboFixture, EditableStyleTypesAndKeepsItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(std::string("style='0' ") + kStrings));
    HWND edit = Impl()->EditWindow();
    ASSERT_TRUE(edit);
    EXPECT_EQ(m_hwnd, GetParent(edit)) << "the edit sits in the box's window";
    EXPECT_TRUE(IsWindowVisible(edit));

    MoveTo(TextPoint().x, TextPoint().y);
    EXPECT_EQ(0, Impl()->State()) << "only the button lights";
    ClickAt(TextPoint().x, TextPoint().y);
    EXPECT_FALSE(ListOpen()) << "a press in the edit does not open the list";
    EXPECT_EQ(edit, GetFocus()) << "the edit took the focus";
    m_log->ids.clear();
    TypeText(L"ab");
    EXPECT_EQ(L"ab", Text());
    EXPECT_EQ(2, m_log->Count(FQEVT_COMBO2_EDITCHANGE));
    PressKey(VK_LEFT);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(1u, start) << "Left moved the caret";
    EXPECT_FALSE(ListOpen());
    PressKey(VK_DOWN);
    EXPECT_TRUE(ListOpen()) << "Down reached the box";
    EXPECT_EQ(0, CurSel());
    EXPECT_EQ(L"alpha", Text()) << "the selection's text in the edit";
    PressKey(VK_RETURN);
    EXPECT_FALSE(ListOpen()) << "Enter reached the box";
    EXPECT_EQ(L"alpha", Text()) << "and not the edit";

    MoveTo(ButtonPoint().x, ButtonPoint().y);
    EXPECT_EQ(1, Impl()->State());
    ClickAt(ButtonPoint().x, ButtonPoint().y);
    EXPECT_TRUE(ListOpen());
    // With the list open a press into the edit closes it; the edit does not take the press.
    ClickAt(TextPoint().x, TextPoint().y);
    EXPECT_FALSE(ListOpen());

    m_box->put_enable(FALSE);
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(edit)) << "a disabled box hides its edit";
    m_box->put_enable(TRUE);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(edit));
}

// An unknown style is refused and leaves the box as it was; a style change rebuilds the part.
TEST_F(ThirdComboFixture, StylesAreCheckedBeforeAnythingChanges)
{
    ASSERT_NO_FATAL_FAILURE(OpenBox(kStrings));
    m_box->SetCurSel(1);
    EXPECT_EQ(E_INVALIDARG, m_box->put_style(2));
    EXPECT_EQ(E_INVALIDARG, m_box->put_style(-1));
    int style = -1;
    m_box->get_style(&style);
    EXPECT_EQ(1, style);
    EXPECT_EQ(L"beta", Text()) << "the text part is still there";
    EXPECT_EQ(S_OK, m_box->put_text(CJvBSTR(L"shown")));
    EXPECT_EQ(L"shown", Text());
    EXPECT_EQ(nullptr, Impl()->EditWindow());
    EXPECT_EQ(S_OK, m_box->put_style(0));
    EXPECT_NE(nullptr, Impl()->EditWindow()) << "style 0 brings the edit";
    EXPECT_EQ(S_OK, m_box->put_style(1));
    EXPECT_EQ(nullptr, Impl()->EditWindow());
    EXPECT_EQ(E_INVALIDARG, m_box->get_style(nullptr));
}

} // namespace
