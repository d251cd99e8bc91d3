// The list control from markup in a real window, in report view with its columns and rows from markup:
// the header's hot tracking, custom paint request (1401) and click event, the minimum column width
// against a real drag, check boxes toggled by real clicks, in-place editing begun and ended by real
// input, sorting by a column click through the sort bag, the events 512 to 523, the rows' colours, the
// checked row and the sorted header read back as pixels, and the rows' references.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "FqFontString.h"
#include "FqList.h"
#include "HangWatchdog.h"
#include "../basic/ControlsTestSupport.h"
#include "ListsTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

const COLORREF kUnchecked = RGB(0x20, 0x40, 0xE0), kChecked = RGB(0xE0, 0x20, 0x20);
const COLORREF kArrowUp = RGB(0x10, 0xA0, 0x10), kArrowDown = RGB(0xA0, 0x10, 0xA0);
const int kListX = 10, kListY = 10;

// A comparer as a host writes it: it is handed the two rows' data objects, which hold the rows' cells
// ("cell0", "cell1", ...) and the list's "nColumn" and "bAccend", and answers nonzero when the first
// row goes after the second; numbers when both texts are numbers.
class ColumnSort : public CFqDispatchSink<IFqElementSort, &IID_IFqElementSort> {
public:
    STDMETHOD(Compare)(IFqElement *a, IFqElement *b, BOOL *after) override
    {
        CComQIPtr<IJvData> left(a), right(b);
        if (!left || !right) {
            ++notData;
            return E_INVALIDARG;
        }
        int column = -1;
        BOOL ascending = TRUE;
        left->GetInt(L"nColumn", &column);
        left->GetBOOL(L"bAccend", &ascending);
        columns.push_back(column);
        const std::wstring name = L"cell" + std::to_wstring(column);
        CJvBSTR x, y;
        left->GetString(name.c_str(), &x);
        right->GetString(name.c_str(), &y);
        const int order = _wtoi(x.GetString()) - _wtoi(y.GetString());
        const int byText = wcscmp(x.GetString() ? x.GetString() : L"", y.GetString() ? y.GetString() : L"");
        const int cmp = order ? order : byText;
        *after = ascending ? cmp > 0 : cmp < 0;
        return S_OK;
    }
    std::vector<int> columns;
    int notData = 0;
};

// Keeps the header's custom paint requests; marks those of one column handled.
class PaintRequests : public CFqDispatchSink<IFqMsgHook, &IID_IFqMsgHook> {
public:
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *handled, LRESULT *, BOOL *, BOOL *) override
    {
        if (!record || record->dwMsgId != FQMSG_CUSTOMDRAWITEM)
            return S_OK;
        const DWORD *words = reinterpret_cast<const DWORD *>(record);
        sizes.push_back(words[2]);
        states[words[11]] = static_cast<int>(words[6]);
        if (static_cast<int>(words[11]) == takeColumn)
            *handled = TRUE;
        return S_OK;
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }
    std::vector<DWORD> sizes;
    int states[8] = {};
    int takeColumn = -1;
};

class ListFixture : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        m_unchecked = WriteSolidBmp(L"fq_list_unchecked.bmp", 12, 12, kUnchecked);
        m_checked = WriteSolidBmp(L"fq_list_checked.bmp", 12, 12, kChecked);
        const std::string u(m_unchecked.begin(), m_unchecked.end()), c(m_checked.begin(), m_checked.end());
        std::string textures;
        for (const char *state : {"Normal", "Highlight", "Pushed"})
            textures += std::string(" unchecked") + state + "Texture='" + u + "' checked" + state + "Texture='" + c + "'";
        const std::string markup =
            "<Win name='main' rect='0,0,360,260'><children>"
            "<ListCtrl name='list' rect='10,10,350,250' canEditItem='true' clrText='#000000'" + textures + ">"
            "<arrowUp><Brush clrFrom='#10A010' clrTo='#10A010'/></arrowUp>"
            "<arrowDown><Brush clrFrom='#A010A0' clrTo='#A010A0'/></arrowDown><children>"
            "<ListColumn text='Name' width='120'/><ListColumn text='Size' width='80'/><ListColumn text='Done' width='60'/>"
            "<ListItem texts='alpha|3'/><ListItem texts='beta|1'/><ListItem texts='gamma|2'/>"
            "</children></ListCtrl></children></Win>";
        Open(markup.c_str(), 360, 260);
        m_list = Find<IFqListCtrl>(L"list");
        ASSERT_TRUE(m_list);
        m_native = FindWindowExW(m_hwnd, nullptr, L"FqListView", nullptr);
        ASSERT_TRUE(m_native);
        m_header = reinterpret_cast<HWND>(SendMessageW(m_native, LVM_GETHEADER, 0, 0));
        ASSERT_TRUE(m_header);
        for (int row = 0; row < 3; ++row) {
            CComPtr<IJvData> data;
            Util::Data::CreateJvData(&data);
            for (int column = 0; column < 2; ++column) {
                CJvBSTR text;
                Item(row)->GetSubItemText(column, &text);
                data->PutString((L"cell" + std::to_wstring(column)).c_str(), text.GetString());
            }
            Item(row)->SetData(data);
        }
        m_log = LogAll(m_list);
        PumpMessages();
    }
    void TearDown() override
    {
        m_log = nullptr;
        m_list = nullptr;
        MarkupWindowFixture::TearDown();
        DeleteFileW(m_unchecked.c_str());
        DeleteFileW(m_checked.c_str());
    }
    CComPtr<IFqListItem> Item(int row)
    {
        CComPtr<IFqListItem> item;
        m_list->GetItem(row, &item);
        return item;
    }
    std::wstring Cell(int row, int column)
    {
        wchar_t text[256] = {};
        LVITEMW lv = {};
        lv.iSubItem = column;
        lv.pszText = text;
        lv.cchTextMax = 256;
        SendMessageW(m_native, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&lv));
        return text;
    }
    std::vector<std::wstring> Column(int column)
    {
        std::vector<std::wstring> texts;
        int count = 0;
        m_list->GetItemCount(&count);
        for (int row = 0; row < count; ++row) {
            CJvBSTR text;
            Item(row)->GetSubItemText(column, &text);
            texts.push_back(text.GetString());
        }
        return texts;
    }
    RECT CellRect(int row, int column)
    {
        RECT r = {};
        r.top = column;
        r.left = LVIR_BOUNDS;
        SendMessageW(m_native, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        if (column == 0)
            r.right = r.left + static_cast<int>(SendMessageW(m_native, LVM_GETCOLUMNWIDTH, 0, 0));
        return r;
    }
    POINT Screen(HWND hwnd, int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    POINT CellPoint(int row, int column)
    {
        RECT r = CellRect(row, column);
        return Screen(m_native, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    POINT HeaderPoint(int column)
    {
        RECT r = {};
        SendMessageW(m_header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&r));
        return Screen(m_header, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void AwayFromDoubleClick() { PumpMessagesFor(GetDoubleClickTime() + 60); }

    CComPtr<IFqListCtrl> m_list;
    HWND m_native = nullptr, m_header = nullptr;
    CComPtr<BagLog> m_log;
    std::wstring m_unchecked, m_checked;
};

TEST_F(ListFixture, ColumnsAndRowsComeFromMarkup)
{
    EXPECT_EQ(3, SendMessageW(m_header, HDM_GETITEMCOUNT, 0, 0));
    int width = 0;
    m_list->GetColumnWidth(1, &width);
    EXPECT_EQ(80, width);
    int count = 0;
    m_list->GetItemCount(&count);
    EXPECT_EQ(3, count);
    EXPECT_EQ(L"alpha", Cell(0, 0));
    EXPECT_EQ(L"3", Cell(0, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}), Column(0));
    RECT header;
    GetClientRect(m_header, &header);
    EXPECT_EQ(20, header.bottom) << "the header is always 20 high";

    CComPtr<IFqListItem> none;
    EXPECT_EQ(E_INVALIDARG, m_list->GetItem(3, &none)) << "past the end is an error, not an empty answer";
    EXPECT_FALSE(none);
    int selected = 5;
    EXPECT_EQ(E_FAIL, m_list->GetSelectedItem(&selected));
    EXPECT_EQ(-1, selected);
}

// The pointer over a header item makes it hot in the paint request; a click reports 0 with the item and
// the point, a second click within the double-click time nothing; a handled request leaves the item's text out.
// Rows are measured with the font they are painted with (the framework's default font), so that their
// text fits.
TEST_F(ListFixture, RowsAreAtLeastAsHighAsTheirPaintedFont)
{
    CComPtr<IFqFontString> text;
    CComPtr<IFqFont> font;
    HFONT painted = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFontString, text));
    ASSERT_TRUE(SUCCEEDED(text->get_font(&font)) && font && SUCCEEDED(font->GetHFont(&painted)) && painted);
    EXPECT_EQ(painted, reinterpret_cast<HFONT>(SendMessageW(m_native, WM_GETFONT, 0, 0)));
    HDC dc = GetDC(m_native);
    HGDIOBJ old = SelectObject(dc, painted);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_native, dc);
    const RECT first = CellRect(0, 1);
    EXPECT_GE(first.bottom - first.top, metrics.tmHeight) << "the painted text fits its row";

}

TEST_F(ListFixture, HeaderTracksTheHotItemAndReportsClicks)
{
    CComPtr<PaintRequests> requests;
    requests.Attach(new PaintRequests());
    CComQIPtr<IFqMsgHookSupporter> hooks(m_list);
    ASSERT_TRUE(hooks);
    hooks->AddMsgHook(requests);
    const POINT size = HeaderPoint(1);
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, size.x - 5, size.y, 0, 40},
                               {RealInputStep::kMoveTo, size.x, size.y, 0, 80}},
                              120));
    RedrawWindow(m_header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(requests->sizes.empty());
    EXPECT_EQ(48u, requests->sizes.back());
    EXPECT_EQ(2, requests->states[1]) << "hot";
    EXPECT_EQ(1, requests->states[0]);

    ASSERT_TRUE(ClickReal(size));
    ASSERT_EQ(1, m_log->Count(FQEVT_LIST_HEADERCLICK));
    IJvData *click = m_log->Last(FQEVT_LIST_HEADERCLICK);
    EXPECT_EQ(1, BagInt(click, L"nIndex"));
    POINT local = size;
    ScreenToClient(m_header, &local);
    EXPECT_EQ(local.x, BagInt(click, L"nX"));
    EXPECT_EQ(local.y, BagInt(click, L"nY"));
    ASSERT_TRUE(ClickReal(size));
    EXPECT_EQ(1, m_log->Count(FQEVT_LIST_HEADERCLICK)) << "within the double-click time";
    AwayFromDoubleClick();
    ASSERT_TRUE(ClickReal(size));
    EXPECT_EQ(2, m_log->Count(FQEVT_LIST_HEADERCLICK));

    // A handled request: the item's text is not drawn (the header text colour is gone from it).
    RECT item = {};
    SendMessageW(m_header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const COLORREF text = RGB(0x00, 0x38, 0x60);
    EXPECT_GT(CountWindowPixels(m_header, item, text), 0);
    requests->takeColumn = 0;
    EXPECT_EQ(0, CountWindowPixels(m_header, item, text));
    hooks->DelMsgHook(requests);
}

// Without "titleBg" the header paints the button face, as a native header would; a background set later
// replaces it, and taking it away again brings the button face back.
TEST_F(ListFixture, HeaderWithoutBackgroundPaintsTheButtonFace)
{
    RECT client = {}, last = {};
    GetClientRect(m_header, &client);
    SendMessageW(m_header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last));
    ASSERT_LT(last.right + 8, client.right) << "room right of the last item";
    const RECT past = {last.right + 4, client.top + 2, client.right - 2, client.bottom - 2};
    const int all = (past.right - past.left) * (past.bottom - past.top);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(all, CountWindowPixels(m_header, past, face));
    const COLORREF chosen = RGB(0x30, 0x90, 0x60);
    CComPtr<IFqBrush> background = SolidBrush(0xFF000000u | (GetRValue(chosen) << 16) | (GetGValue(chosen) << 8) |
                                              GetBValue(chosen));
    m_list->put_titleBg(CComQIPtr<IFqDraw>(background));
    EXPECT_EQ(all, CountWindowPixels(m_header, past, chosen));
    m_list->put_titleBg(nullptr);
    EXPECT_EQ(all, CountWindowPixels(m_header, past, face));
}

// After a full paint a column cannot be dragged narrower than its widest content.
TEST_F(ListFixture, ColumnKeepsItsMeasuredMinimumWidthAgainstADrag)
{
    RedrawWindow(m_native, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT item = {};
    SendMessageW(m_header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const POINT divider = Screen(m_header, item.right - 1, (item.top + item.bottom) / 2);
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, divider.x, divider.y, 0, 40},
                               {RealInputStep::kLeftDown, 0, 0, 0, 60},
                               {RealInputStep::kMoveTo, divider.x - 60, divider.y, 0, 60},
                               {RealInputStep::kMoveTo, divider.x - 110, divider.y, 0, 60},
                               {RealInputStep::kLeftUp, 0, 0, 0, 60}},
                              80));
    int width = 0;
    m_list->GetColumnWidth(0, &width);
    EXPECT_LT(width, 120) << "the drag narrowed it";
    EXPECT_GT(width, 10 + 20) << "but not below the widest text of the column";
}

// A click on a cell's check box toggles it (523 with the cell, then 515); the checked texture is painted.
TEST_F(ListFixture, CheckBoxesToggleByRealClicks)
{
    for (int row = 0; row < 3; ++row)
        m_list->SetCheckState(row, 2, 1);
    m_list->SetCheckState(2, 2, 3);
    const RECT cell = CellRect(1, 2);
    EXPECT_GT(CountWindowPixels(m_native, cell, kUnchecked), 40);
    EXPECT_EQ(0, CountWindowPixels(m_native, cell, kChecked));
    ASSERT_TRUE(ClickReal(CellPoint(1, 2)));
    int state = 0;
    m_list->GetCheckState(1, 2, &state);
    EXPECT_EQ(2, state);
    const int changed = m_log->IndexOf(FQEVT_LIST_CHECKCHANGED);
    ASSERT_GE(changed, 0);
    EXPECT_EQ(1, BagInt(m_log->bags[changed], L"nItem"));
    EXPECT_EQ(2, BagInt(m_log->bags[changed], L"nSubItem"));
    bool clickAfter = false;
    for (size_t i = changed + 1; i < m_log->ids.size(); ++i)
        clickAfter |= m_log->ids[i] == FQEVT_LIST_CLICK;
    EXPECT_TRUE(clickAfter);
    SetCursorPos(900, 900);
    EXPECT_GT(CountWindowPixels(m_native, cell, kChecked), 40) << "the checked row";

    AwayFromDoubleClick();
    m_log->Clear();
    ASSERT_TRUE(ClickReal(CellPoint(2, 2)));
    m_list->GetCheckState(2, 2, &state);
    EXPECT_EQ(3, state) << "a state other than 1 and 2 never toggles";
    EXPECT_EQ(0, m_log->Count(FQEVT_LIST_CHECKCHANGED));
}

// A click on the selected row begins the control's own edit box over the cell; Enter commits (522),
// Escape does not.
TEST_F(ListFixture, CellEditBegunAndEndedByRealInput)
{
    m_list->SelectItem(0);
    ::SetFocus(m_native);
    PumpMessages();
    const POINT cell = CellPoint(0, 0);
    ASSERT_TRUE(ClickReal(cell));
    PumpMessagesFor(GetDoubleClickTime() + 200); // the list view begins an edit after the double-click time
    HWND edit = FindWindowExW(m_native, nullptr, L"FqListEdit", nullptr);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(IsWindowVisible(edit)) << "the edit box is shown over the cell";
    RECT box;
    GetWindowRect(edit, &box);
    RECT first = CellRect(0, 0);
    MapWindowPoints(m_native, nullptr, reinterpret_cast<POINT *>(&first), 2);
    EXPECT_EQ(first.right, box.right) << "over the first column only";
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kKey, 0, 0, 'Q', 40}, {RealInputStep::kKey, 0, 0, VK_RETURN, 80}}, 80));
    EXPECT_FALSE(IsWindowVisible(edit));
    IJvData *edited = m_log->Last(FQEVT_LIST_ITEMEDITED);
    ASSERT_TRUE(edited);
    EXPECT_EQ(0, BagInt(edited, L"Item"));
    EXPECT_EQ(0, BagInt(edited, L"SubItem"));
    CJvBSTR value;
    edited->GetString(L"Value", &value);
    EXPECT_STREQ(L"q", value.GetString());
    EXPECT_EQ(L"q", Cell(0, 0));
    EXPECT_EQ(L"q", Column(0)[0]);

    AwayFromDoubleClick();
    m_log->Clear();
    ASSERT_TRUE(ClickReal(cell));
    PumpMessagesFor(GetDoubleClickTime() + 200);
    ASSERT_TRUE(IsWindowVisible(edit));
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kKey, 0, 0, 'Z', 40}, {RealInputStep::kKey, 0, 0, VK_ESCAPE, 80}}, 80));
    EXPECT_FALSE(IsWindowVisible(edit));
    EXPECT_EQ(0, m_log->Count(FQEVT_LIST_ITEMEDITED));
    EXPECT_EQ(L"q", Cell(0, 0));
}

// A column click sorts through the comparer with the column and direction in the rows' data; the
// same column again sorts the other way; the header shows the arrow of the direction.
TEST_F(ListFixture, ColumnClickSortsThroughTheSortBag)
{
    CComPtr<ColumnSort> sort;
    sort.Attach(new ColumnSort());
    m_list->SetSortObject(sort);
    ASSERT_TRUE(ClickReal(HeaderPoint(1)));
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3"}), Column(1)) << "the first click sorts ascending";
    EXPECT_EQ(0, sort->notData) << "every comparison gets two data objects";
    ASSERT_FALSE(sort->columns.empty());
    EXPECT_EQ(1, sort->columns.back());
    RECT item = {};
    SendMessageW(m_header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_GT(CountWindowPixels(m_header, item, kArrowUp), 20) << "ascending arrow";
    AwayFromDoubleClick();
    ASSERT_TRUE(ClickReal(HeaderPoint(1)));
    EXPECT_EQ((std::vector<std::wstring>{L"3", L"2", L"1"}), Column(1));
    EXPECT_GT(CountWindowPixels(m_header, item, kArrowDown), 20) << "descending arrow";
    EXPECT_EQ(0, CountWindowPixels(m_header, item, kArrowUp));
    AwayFromDoubleClick();
    ASSERT_TRUE(ClickReal(HeaderPoint(0)));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}), Column(0)) << "another column: ascending";

    // SortItems: mode 1 and 2 keep their direction; column -1 sorts by column 0.
    const struct {
        int column, mode;
        std::vector<std::wstring> names;
    } cases[] = {{0, 2, {L"gamma", L"beta", L"alpha"}},
                 {0, 2, {L"gamma", L"beta", L"alpha"}},
                 {-1, 1, {L"alpha", L"beta", L"gamma"}},
                 {0, 3, {L"alpha", L"beta", L"gamma"}}}; // -1 before: column 0 is a new one
    for (const auto &c : cases) {
        EXPECT_EQ(S_OK, m_list->SortItems(sort, c.column, c.mode));
        EXPECT_EQ(c.names, Column(0)) << "column " << c.column << " mode " << c.mode;
    }
    m_list->put_canClickColumn(FALSE);
    const std::vector<std::wstring> before = Column(0);
    AwayFromDoubleClick();
    ASSERT_TRUE(ClickReal(HeaderPoint(0)));
    EXPECT_EQ(before, Column(0)) << "clicking off";
}

// The events of the list's own input, with their bags; typed characters never reach the native list.
TEST_F(ListFixture, InputReportsTheListEvents)
{
    Focus(m_list);
    ::SetFocus(m_native);
    PumpMessages();
    EXPECT_GE(m_log->Count(FQEVT_LIST_SETFOCUS), 1);
    ASSERT_TRUE(ClickReal(CellPoint(1, 0)));
    EXPECT_GE(m_log->Count(FQEVT_LIST_LBUTTONDOWN), 1);
    EXPECT_GE(m_log->Count(FQEVT_LIST_CLICK), 1);
    EXPECT_GE(m_log->Count(FQEVT_LIST_ITEMCHANGED), 1);
    int selected = -1;
    m_list->GetSelectedItem(&selected);
    EXPECT_EQ(1, selected);

    ASSERT_TRUE(KeyReal('G'));
    m_list->GetSelectedItem(&selected);
    EXPECT_EQ(1, selected) << "no incremental search";
    IJvData *typed = m_log->Last(FQEVT_LIST_CHAR);
    EXPECT_EQ(static_cast<DWORD>('g'), BagDword(typed, L"key"));
    EXPECT_EQ(static_cast<DWORD>('G'), BagDword(m_log->Last(FQEVT_LIST_KEYUP), L"key"));
    ASSERT_TRUE(KeyReal(VK_DOWN));
    m_list->GetSelectedItem(&selected);
    EXPECT_EQ(2, selected) << "the arrow keys stay with the native list";
    EXPECT_EQ(static_cast<DWORD>(VK_DOWN), BagDword(m_log->Last(FQEVT_LIST_KEYDOWN), L"key"));

    const POINT right = CellPoint(0, 1);
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, right.x, right.y, 0, 40},
                               {RealInputStep::kRightDown, 0, 0, 0, 60},
                               {RealInputStep::kRightUp, 0, 0, 0, 60}},
                              80));
    POINT local = right;
    ScreenToClient(m_native, &local);
    IJvData *rclick = m_log->Last(FQEVT_LIST_RCLICK);
    ASSERT_TRUE(rclick);
    EXPECT_EQ(local.x, BagInt(rclick, L"nX"));
    EXPECT_EQ(local.y, BagInt(rclick, L"nY"));

    AwayFromDoubleClick();
    const POINT twice = CellPoint(2, 1);
    ASSERT_TRUE(PlayRealInput({{RealInputStep::kMoveTo, twice.x, twice.y, 0, 40},
                               {RealInputStep::kLeftDown, 0, 0, 0, 30},
                               {RealInputStep::kLeftUp, 0, 0, 0, 30},
                               {RealInputStep::kLeftDown, 0, 0, 0, 30},
                               {RealInputStep::kLeftUp, 0, 0, 0, 60}},
                              80));
    EXPECT_EQ(1, m_log->Count(FQEVT_LIST_DBLCLICK));
    ::SetFocus(m_hwnd);
    PumpMessages();
    EXPECT_GE(m_log->Count(FQEVT_LIST_KILLFOCUS), 1);
}

// Rows are painted by the list: the selected row's border and fill, the alternating fills.
TEST_F(ListFixture, RowsPaintTheirColours)
{
    m_list->SelectItem(1);
    SetCursorPos(900, 900);
    PumpMessages();
    RECT client;
    GetClientRect(m_native, &client);
    const RECT row0 = CellRect(0, 2), row1 = CellRect(1, 2), row2 = CellRect(2, 2);
    auto mid = [&](RECT r) { return WindowPixel(m_native, (r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    EXPECT_EQ(RGB(0xF4, 0xF8, 0xFB), mid(row0)) << "first row";
    EXPECT_EQ(RGB(0xE8, 0xF6, 0xFF), mid(row1)) << "selected";
    EXPECT_EQ(RGB(0xF4, 0xF8, 0xFB), mid(row2)) << "third row";
    EXPECT_EQ(RGB(0xAC, 0xD5, 0xF0), WindowPixel(m_native, (row1.left + row1.right) / 2, row1.top)) << "border";
    EXPECT_EQ(RGB(0xFB, 0xFB, 0xFB), WindowPixel(m_native, client.right / 2, client.bottom - 4)) << "below the rows";
}

// A row height set after the native list exists moves the native rows, not only the painting: rows sit
// one height apart, hit tests follow them and the third row is painted where the list now puts it.
TEST_F(ListFixture, RowHeightSetLaterMovesTheNativeRows)
{
    for (int height : {34, 24}) {
        SCOPED_TRACE(height);
        ASSERT_EQ(S_OK, m_list->put_itemHeight(height));
        PumpMessages();
        const RECT row0 = CellRect(0, 2), row2 = CellRect(2, 2);
        EXPECT_EQ(height, row0.bottom - row0.top);
        EXPECT_EQ(row0.top + 2 * height, row2.top);
        const int x = (row2.left + row2.right) / 2, thirdBottom = row0.top + 3 * height;
        int index = -1;
        m_list->HitTest(x, thirdBottom - 2, nullptr, &index);
        EXPECT_EQ(2, index);
        EXPECT_EQ(RGB(0xF4, 0xF8, 0xFB), WindowPixel(m_native, x, thirdBottom - 3))
            << "the third row's fill reaches its new bottom";
        EXPECT_EQ(RGB(0xFB, 0xFB, 0xFB), WindowPixel(m_native, x, thirdBottom + 3)) << "below the rows";
    }
}

// Rows from markup are inserted while the list draws nothing (Wine's list view otherwise sets its
// scroll bars after every row, which grows with the rows): the markup builder's lock holds for the
// native list from its creation, and the unlock at the end turns drawing on once.
TEST_F(ListFixture, MarkupRowsAreInsertedWithDrawingOff)
{
    std::string markup = "<Win name='w' rect='0,0,300,200'><children><ListCtrl name='l' rect='0,0,300,200'><children>"
                         "<ListColumn text='Name' width='100'/>";
    for (int i = 0; i < 50; ++i)
        markup += "<ListItem texts='row|" + std::to_string(i) + "'/>";
    markup += "</children></ListCtrl></children></Win>";
    int inserted = 0, insertedDrawing = 0, drawingOn = 0;
    bool drawing = true;
    CComPtr<IFqElement> root;
    {
        SentToClass log(L"FqListView", [&](const CWPSTRUCT &m) {
            if (m.message == WM_SETREDRAW) {
                drawing = m.wParam != 0;
                drawingOn += drawing;
            } else if (m.message == LVM_INSERTITEMW) {
                ++inserted;
                insertedDrawing += drawing;
            }
        });
        ASSERT_TRUE(log.Hooked());
        ASSERT_EQ(S_OK, m_scope.Build(markup.c_str(), &root));
    }
    EXPECT_EQ(50, inserted);
    EXPECT_EQ(0, insertedDrawing) << "rows inserted while the list draws";
    EXPECT_TRUE(drawing) << "drawing on again at the end of the build";
    EXPECT_EQ(1, drawingOn);
    root->Detach();
}

TEST_F(ListFixture, RowsHoldOneReferenceToTheirItems)
{
    CComPtr<IFqListItem> item;
    Util::Fq::CreateObject(IID_IFqListItem, item);
    ASSERT_TRUE(item);
    item->SetSubItemText(0, CJvBSTR(L"delta"));
    item->SetSubItemText(2, CJvBSTR(L"x"));
    int texts = 0;
    item->GetSubItemTextCount(&texts);
    EXPECT_EQ(2, texts);
    auto references = [&]() {
        item.p->AddRef();
        return item.p->Release();
    };
    const ULONG alone = references();
    ASSERT_EQ(S_OK, m_list->InsertItem(100, item)) << "past the end appends";
    EXPECT_EQ(alone + 1, references());
    CComPtr<IFqListItem> last;
    m_list->GetItem(3, &last);
    EXPECT_TRUE(atl::IsSameObject(item, last));
    last = nullptr;
    EXPECT_EQ(L"delta", Cell(3, 0));
    EXPECT_EQ(E_FAIL, m_list->DeleteItem(-1));
    ASSERT_EQ(S_OK, m_list->DeleteItem(3));
    EXPECT_EQ(alone, references()) << "released exactly once";

    m_list->InsertItem(0, item);
    m_list->DeleteAllItems();
    EXPECT_EQ(alone, references());
    m_list->InsertItem(0, item);
    m_win->Destroy();
    PumpMessages();
    m_win = nullptr;
    EXPECT_EQ(alone, references()) << "the window's end releases the rows";
}

// Rows the host inserts into the native list itself (LVM_INSERTITEM) carry lParams the list did not
// write: such a row is one without an item (GetItem leaves the out value, its check state fails, it
// paints empty, sorts as equal to every row, a click on it toggles nothing), and it is deleted without a
// release. A row given a copy of a row's item holds a reference of its own; a row whose item the host
// writes over lets its reference go.
TEST_F(ListFixture, HostsOwnRowsAreRowsWithoutAnItem)
{
    CHangWatchdog watchdog;
    watchdog.Arm("the host's own rows", 120000);
    auto lParamOf = [&](int row) {
        LVITEMW lv = {};
        lv.mask = LVIF_PARAM;
        lv.iItem = row;
        SendMessageW(m_native, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
        return lv.lParam;
    };
    auto hostRow = [&](int index, LPARAM value) {
        LVITEMW lv = {};
        lv.mask = LVIF_TEXT | LVIF_PARAM;
        lv.iItem = index;
        lv.pszText = const_cast<LPWSTR>(L"host's");
        lv.lParam = value;
        return static_cast<int>(SendMessageW(m_native, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
    };
    CComPtr<IFqListItem> first = Item(0);
    ASSERT_TRUE(first);
    auto references = [&]() {
        first.p->AddRef();
        return first.p->Release();
    };
    const ULONG inOneRow = references();

    ASSERT_EQ(1, hostRow(1, 0x1234));
    ASSERT_EQ(4, hostRow(4, lParamOf(0))); // a copy of the first row's item
    EXPECT_EQ(inOneRow + 1, references()) << "the copy's row holds a reference of its own";
    CComPtr<IFqListItem> found;
    EXPECT_EQ(S_OK, m_list->GetItem(1, &found));
    EXPECT_FALSE(found) << "the out value is left as it was";
    int state = 0;
    EXPECT_EQ(E_FAIL, m_list->GetCheckState(1, 0, &state));
    EXPECT_EQ(E_FAIL, m_list->SetCheckState(1, 0, 1));
    m_list->GetItem(4, &found);
    EXPECT_TRUE(atl::IsSameObject(first, found));
    found = nullptr;

    // Painted, sorted and clicked with the other rows.
    RedrawWindow(m_native, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CComPtr<ColumnSort> sort;
    sort.Attach(new ColumnSort());
    EXPECT_EQ(S_OK, m_list->SortItems(sort, 1, 1));
    EXPECT_EQ(0, sort->notData) << "the comparer is handed data objects only";
    int count = 0;
    m_list->GetItemCount(&count);
    ASSERT_EQ(5, count);
    int host = -1;
    for (int row = 0; row < count; ++row)
        if (lParamOf(row) == 0x1234)
            host = row;
    ASSERT_GE(host, 0);
    ASSERT_TRUE(ClickReal(CellPoint(host, 2)));
    EXPECT_EQ(0, m_log->Count(FQEVT_LIST_CHECKCHANGED));

    // The host writes a value of its own over a row of the list's: that row's reference goes.
    int firstRow = -1;
    for (int row = 0; row < count && firstRow < 0; ++row)
        if (lParamOf(row) == reinterpret_cast<LPARAM>(first.p))
            firstRow = row;
    ASSERT_GE(firstRow, 0);
    LVITEMW over = {};
    over.mask = LVIF_PARAM;
    over.iItem = firstRow;
    over.lParam = 0x5678;
    ASSERT_TRUE(SendMessageW(m_native, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&over)));
    EXPECT_EQ(inOneRow, references());

    EXPECT_EQ(S_OK, m_list->DeleteItem(host));
    m_list->DeleteAllItems();
    EXPECT_EQ(inOneRow - 1, references()) << "each row of the item let its reference go once";
    hostRow(0, 0x4321);
    m_win->Destroy();
    PumpMessages();
    m_win = nullptr;
    watchdog.Disarm();
    EXPECT_EQ(0, watchdog.Faults()) << watchdog.LastFault();
}

TEST_F(ListFixture, StylesSelectionAndHeaderAnswers)
{
    DWORD style = 0;
    m_list->GetStyle(&style);
    EXPECT_TRUE(style & LVS_OWNERDRAWFIXED);
    EXPECT_EQ(E_FAIL, m_list->ModifyStyle(0, LVS_REPORT)) << "nothing changes";
    m_list->put_showHeader(FALSE);
    m_list->GetStyle(&style);
    EXPECT_TRUE(style & LVS_NOCOLUMNHEADER);
    m_list->put_showHeader(TRUE);
    m_list->GetStyle(&style);
    EXPECT_FALSE(style & LVS_NOCOLUMNHEADER);

    m_list->SelectItem(0);
    int count = 0;
    m_list->GetSelectedCount(&count);
    EXPECT_EQ(1, count);
    EXPECT_EQ(S_OK, m_list->ClearSelection());
    m_list->GetSelectedCount(&count);
    EXPECT_EQ(0, count) << "the first row too";
    EXPECT_EQ(E_FAIL, m_list->DeselectItem(3));
    EXPECT_EQ(E_FAIL, m_list->GetCheckState(0, 0, nullptr));

    CComPtr<IFqDraw> up;
    EXPECT_EQ(S_OK, m_list->get_arrowUp(&up));
    EXPECT_TRUE(up) << "the arrows read back";
}

} // namespace
