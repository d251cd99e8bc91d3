/*
 * Runs a native report-style list view whose rows are painted here and whose row data are
 * IFqListItem objects. Inserts, changes and deletions pass through ProcessWindowMessage, which
 * keeps one reference per row in m_rowItems, whether this class or the host sent the message. The
 * parent reflects draw, measure and notify messages back as OCM_ messages, which lead to painting,
 * sorting, check boxes and the edit box. Paint gathers shared state in m_paint for PaintRow and
 * the cell painters, whose measured widths later limit how narrow a column may be dragged.
 */
#include "CFqListWnd.h"

#include <vector>

#include "atl/ComPtr.h"
#include "controls/lists/FqNativeListKit.h"
#include "controls/native/FqNativeChild.h"
#include "elements/windows/FqMsgReflect.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "layout/CJvWinSBService.h"
#include "pentrix/Pentrix.h"

namespace {

// Messages a control's parent receives. OnCreate has them sent back to the list as OCM_ messages,
// and OnDestroy takes that back.
const UINT kReflected[] = {WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM};
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_REPORT;
const DWORD kBackground = 0xFFFBFBFBu;
const DWORD kDisabledText = 0xFF808080u;
const UINT kFormatLeft = 0x8824, kFormatCentre = 0x8825, kFormatRight = 0x8826;
// A first guess only: CellText doubles its buffer until the text fits.
const size_t kFirstTextBuffer = 256;
const UINT kFirstControlId = 0x7100, kLastControlId = 0x7FFF;
// The row colours: selected (fill, border), even rows (first, third, ...), odd rows.
const DWORD kSelectedFill = 0xFFE8F6FFu, kSelectedBorder = 0xFFACD5F0u;
const DWORD kEvenFill = 0xFFF4F8FBu, kOddFill = 0xFFFBFBFBu;
const DWORD kSelectedText = 0xFFFFFFFFu;
const GUID kTextureKey = {0x40C0A0B4, 0x33E3, 0x4091, {0xAE, 0x36, 0x91, 0x8F, 0x9C, 0x09, 0xE3, 0x50}};


// What a sort hands the comparison: the list that knows its rows' items, and the bag ("nColumn",
// "bAccend", "pSort": the comparer).
struct RowSort {
    const CFqListWnd *list;
    IJvData *bag; // borrowed: the sort holds it
};

// The two rows' item data and the sort. The comparer is asked about the rows' data objects, handed in
// its element slots, after the column and the direction were written into both; a nonzero answer puts
// the first row after the second, zero keeps them as equal. A row without an item (the host's own) or
// without data is equal to every row.
int CALLBACK CompareRows(LPARAM left, LPARAM right, LPARAM context)
{
    const RowSort *sort = reinterpret_cast<const RowSort *>(context);
    if (!sort)
        return 0;
    IFqListItem *a = sort->list->RowItem(left);
    IFqListItem *b = sort->list->RowItem(right);
    IJvData *bag = sort->bag;
    if (!a || !b)
        return 0;
    atl::CComPtr<IJvData> first, second;
    if (FAILED(a->GetData(&first)) || FAILED(b->GetData(&second)) || !first || !second || !bag)
        return 0;
    atl::CComPtr<IFqElementSort> comparer;
    Util::Data::GetInterface(bag, L"pSort", comparer);
    if (!comparer)
        return 0;
    int column = 0;
    BOOL ascending = TRUE;
    bag->GetInt(L"nColumn", &column);
    bag->GetBOOL(L"bAccend", &ascending);
    // The comparer sees nothing but the two data objects, so the column and direction travel
    // inside them. Both keys stay in the rows' data after the sort.
    for (IJvData *data : {first.p, second.p}) {
        data->PutInt(L"nColumn", column);
        data->PutBOOL(L"bAccend", ascending);
    }
    BOOL after = 0;
    comparer->Compare(reinterpret_cast<IFqElement *>(first.p), reinterpret_cast<IFqElement *>(second.p), &after);
    return after ? 1 : 0;
}

// Bridges the edit box's plain function pointer to the method; the context is the list given in
// the constructor, which owns the box as a member and so outlives it.
void OnEditEnd(void *context, bool commit)
{
    static_cast<CFqListWnd *>(context)->EditEnded(commit);
}

} // namespace

CFqListWnd::CFqListWnd()
    : m_sink(nullptr), m_inserting(nullptr), m_sortColumn(-1), m_ascending(TRUE), m_canClickColumn(TRUE), m_editWanted(FALSE)
{
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqFontString, m_text)) && m_text) {
        static_cast<IFqDraw *>(m_text.p)->put_colorize(FALSE);
        // The measuring interface belongs to the same text object, so CalcSize answers for
        // whatever text and format were last put into m_text. The cell painters set those first
        // and measure after.
        m_measure.QueryFrom(m_text);
    }
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqBrush, m_fill)) && m_fill) {
        m_fill->put_drawType(0);
        m_fill->put_clrFrom(kBackground);
    }
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqShape, m_shape)) && m_shape)
        m_shape->put_shape(0);
    m_edit.SetEndHandler(&OnEditEnd, this);
}

CFqListWnd::~CFqListWnd()
{
    // Cleared first so that the messages sent while the window is destroyed fire no events into an
    // owner that may itself be going away.
    m_sink = nullptr;
    // The window must go while the members still exist, because its WM_DESTROY handler works on
    // them.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_forwarder.Detach();
}

HWND CFqListWnd::CreateList(HWND parent)
{
    FqRegisterCommonControls(ICC_LISTVIEW_CLASSES);
    // Owner-draw messages name their control by id (0 means a menu), and the row height is asked
    // for by id while the list is still under its first parent: each list gets an id of its own.
    static UINT nextId = kFirstControlId;
    const UINT id = nextId;
    // Ids run from 0x7100 to 0x7FFF, 3840 of them, and then start over.
    nextId = nextId >= kLastControlId ? kFirstControlId : nextId + 1;
    RECT empty = {0, 0, 0, 0};
    // WM_CREATE is handled inside this call, so the header is subclassed and reflection is on
    // before the lines below run.
    if (!Create(parent, &empty, nullptr, kListStyle, 0, id))
        return nullptr;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) | LVS_OWNERDRAWFIXED | LVS_SINGLESEL);
    ::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // The row height is measured with the list's font: the one the rows are painted with, so that
    // the painted text fits its row.
    if (HFONT font = RowFont())
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return m_hWnd;
}

// Null when a step fails; callers then leave the control with the font it has. The handle is
// borrowed from the font object, and nothing here deletes it.
HFONT CFqListWnd::RowFont() const
{
    atl::CComPtr<IFqFont> font;
    HFONT handle = nullptr;
    if (m_text && SUCCEEDED(m_text->get_font(&font)) && font && SUCCEEDED(font->GetHFont(&handle)))
        return handle;
    return nullptr;
}

// The header gets the same borrowed pointer, so setting null here silences both windows.
void CFqListWnd::SetSink(FqListWndSink *sink)
{
    m_sink = sink;
    m_header.SetSink(sink);
}

void CFqListWnd::Fire(int eventId, IJvData *bag)
{
    if (m_sink)
        m_sink->FireListEvent(eventId, bag);
}

void CFqListWnd::FireKey(int eventId, DWORD key)
{
    if (!m_sink)
        return;
    // If no bag can be made the event is still fired, with a null bag, so the key press is not
    // lost.
    atl::CComPtr<IJvData> bag = FqNewEventBag();
    if (bag)
        bag->PutDWORD(L"key", key);
    Fire(eventId, bag);
}

void CFqListWnd::FirePoint(int eventId, int x, int y)
{
    if (!m_sink)
        return;
    atl::CComPtr<IJvData> bag = FqNewEventBag();
    if (bag) {
        bag->PutInt(L"nX", x);
        bag->PutInt(L"nY", y);
    }
    Fire(eventId, bag);
}

int CFqListWnd::Count() const
{
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// Returns a borrowed pointer. It is null for a bad index and for a row whose item data is not an
// item known to the list. A caller that may cause the row to be deleted must hold its own
// reference, as CommitEdit does.
IFqListItem *CFqListWnd::ItemAt(int index) const
{
    if (!m_hWnd || index < 0)
        return nullptr;
    LVITEMW lv = {};
    lv.mask = LVIF_PARAM;
    lv.iItem = index;
    if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv)))
        return nullptr;
    return RowItem(lv.lParam);
}

// The host can insert rows with any number as item data, so the value is used only as a lookup key
// and is not dereferenced until it is found. A row inserted by the host with item data 7 gives
// null here.
IFqListItem *CFqListWnd::RowItem(LPARAM itemData) const
{
    IFqListItem *item = reinterpret_cast<IFqListItem *>(itemData);
    return item && m_rowItems.count(item) ? item : nullptr;
}

// One reference per row: an item shown in two rows has two entries, and stays known until both
// rows are gone.
void CFqListWnd::RowTakes(IFqListItem *item)
{
    m_rowItems[item].emplace_back(item);
}

// Drops one row's reference. The map entry goes with the last one, after which RowItem no longer
// knows the pointer; an unknown item is ignored.
void CFqListWnd::RowLets(IFqListItem *item)
{
    auto it = m_rowItems.find(item);
    if (it == m_rowItems.end())
        return;
    // Let go after the entry is changed: the item's end may reach the list again.
    atl::CComPtr<IFqListItem> row = std::move(it->second.back());
    it->second.pop_back();
    if (it->second.empty())
        m_rowItems.erase(it);
}

LRESULT CFqListWnd::OnInsertItem(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The A and W records have the same layout.
    const LVITEMW *lv = reinterpret_cast<const LVITEMW *>(lParam);
    IFqListItem *item = nullptr;
    if (lv && (lv->mask & LVIF_PARAM)) {
        // The item data counts as an item in two cases: InsertItem announced it through
        // m_inserting, or a row already holds it. Anything else is the host's own number and gets
        // no reference.
        item = m_inserting && lv->lParam == reinterpret_cast<LPARAM>(m_inserting) ? m_inserting : RowItem(lv->lParam);
        // Cleared before the native insert, so an insert nested in it cannot be taken for the
        // announced one.
        m_inserting = nullptr;
    }
    // The reference is taken after the native insert, because a failed insert answers -1 and
    // leaves no row to hold it.
    const LRESULT row = DefWindowProc(message, wParam, lParam);
    if (row >= 0 && item)
        RowTakes(item); // also a host's row with a copy of a row's item data
    return row;
}

LRESULT CFqListWnd::OnSetItem(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LVITEMW *lv = reinterpret_cast<const LVITEMW *>(lParam);
    // Item data belongs to the row as a whole, so a change without LVIF_PARAM, or to a subitem,
    // moves no reference.
    if (!lv || !(lv->mask & LVIF_PARAM) || lv->iSubItem)
        return DefWindowProc(message, wParam, lParam);
    LVITEMW old = {};
    old.mask = LVIF_PARAM;
    old.iItem = lv->iItem;
    // The old item data must be read before the native call overwrites it.
    const bool read = DefWindowProc(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&old)) != 0;
    IFqListItem *before = read ? RowItem(old.lParam) : nullptr;
    IFqListItem *after = RowItem(lv->lParam);
    const LPARAM written = lv->lParam;
    const LRESULT set = DefWindowProc(message, wParam, lParam);
    // When a row goes from item A to item B, B gains a reference before A loses one. Writing the
    // same value again changes nothing, and a failed call leaves the references as they were.
    if (set && read && old.lParam != written) {
        if (after)
            RowTakes(after);
        if (before)
            RowLets(before);
    }
    return set;
}

LRESULT CFqListWnd::OnDeleteItem(WPARAM wParam, LPARAM lParam)
{
    // Looked up before the deletion, since the row can no longer be asked for its item data
    // afterwards. The reference is let go only if the row really went.
    IFqListItem *item = ItemAt(static_cast<int>(wParam));
    const LRESULT deleted = DefWindowProc(LVM_DELETEITEM, wParam, lParam);
    if (deleted && item)
        RowLets(item);
    return deleted;
}

LRESULT CFqListWnd::OnDeleteAllItems()
{
    const int count = Count();
    // The items are collected while the rows still exist. An item shown in two rows is listed
    // twice and so is let go twice.
    std::vector<IFqListItem *> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        if (IFqListItem *item = ItemAt(i))
            items.push_back(item);
    const LRESULT deleted = DefWindowProc(LVM_DELETEALLITEMS, 0, 0);
    if (deleted)
        for (IFqListItem *item : items)
            RowLets(item);
    return deleted;
}

HRESULT CFqListWnd::InsertItem(int index, IFqListItem *item)
{
    if (!item || !m_hWnd)
        return E_FAIL;
    CJvBSTR first;
    item->GetSubItemText(0, &first);
    LVITEMW lv = {};
    lv.mask = LVIF_TEXT | LVIF_PARAM;
    // A negative index inserts at the front; one past the end appends, which is how markup rows
    // add themselves with INT_MAX.
    lv.iItem = index < 0 ? 0 : index;
    lv.pszText = const_cast<LPWSTR>(first.GetString() ? first.GetString() : L"");
    lv.lParam = reinterpret_cast<LPARAM>(item);
    // Keeps the item alive through the messages below, even if a handler deletes the new row at
    // once.
    atl::CComPtr<IFqListItem> hold(item);
    m_inserting = item; // the row takes its reference as it is made
    // The message passes through OnInsertItem, which matches m_inserting and takes the row's
    // reference. The answer is the row's real position, which may differ from the index asked for.
    const int row = static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
    m_inserting = nullptr;
    if (row < 0)
        return E_FAIL;
    int texts = 0;
    item->GetSubItemTextCount(&texts);
    // Column 0 went in with the insert itself. The native cells are filled as well as the item's
    // because CellText, and so the edit box, reads them, while PaintRow paints the item's texts.
    for (int column = 1; column < texts; ++column) {
        CJvBSTR text;
        item->GetSubItemText(column, &text);
        LVITEMW cell = {};
        cell.iSubItem = column;
        cell.pszText = const_cast<LPWSTR>(text.GetString() ? text.GetString() : L"");
        ::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    }
    return S_OK;
}

void CFqListWnd::DeleteAllItems()
{
    // Each row lets its item's reference go as it is deleted (OnDeleteAllItems).
    if (m_hWnd)
        ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
}

HRESULT CFqListWnd::DeleteItem(int index)
{
    if (index < 0 || !m_hWnd)
        return E_FAIL;
    // The native list refuses an index past the end, which becomes E_FAIL.
    return ::SendMessageW(m_hWnd, LVM_DELETEITEM, index, 0) ? S_OK : E_FAIL;
}

HRESULT CFqListWnd::PutCheckTexture(CheckTexture which, BSTR file)
{
    atl::CComPtr<IFqTexture> &texture = m_checks[which];
    // The texture is made on first use; later calls just give it another file. Until a state has
    // its texture, CheckBox finds no box for it, so it is neither drawn nor clickable.
    if (!texture) {
        if (FAILED(Util::Fq::CreateObject(kTextureKey, texture)) || !texture)
            return E_FAIL;
        texture->put_trans(TRUE);
    }
    return texture->put_file(file);
}

// Affects clicks on the header and the arrow. A sort asked for through SortItems still runs.
void CFqListWnd::SetCanClickColumn(BOOL can)
{
    m_canClickColumn = can;
    m_header.SetArrowShown(can);
}

void CFqListWnd::SetItemHeight(int height)
{
    // 0 means the height is taken from the font when the rows are measured.
    itemHeight = height;
    if (!m_hWnd)
        return;
    // An owner-drawn list measures its rows (WM_MEASUREITEM, answered with itemHeight) when its size
    // changes, and keeps that height otherwise: tell it its own size again so that it measures anew.
    RECT bounds = {0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &bounds);
    WINDOWPOS pos = {m_hWnd, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOOWNERZORDER};
    ::SendMessageW(m_hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CFqListWnd::SetEditing(BOOL on)
{
    // Without a window the wish is only remembered; OnCreate calls this again once the window
    // exists.
    if (!m_hWnd) {
        m_editWanted = on;
        return;
    }
    const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    // LVS_EDITLABELS makes the native list announce an edit with LVN_BEGINLABELEDIT. OnNotify
    // refuses the native edit and shows this box instead, so the style and the box belong
    // together.
    if (on) {
        ::SetWindowLongW(m_hWnd, GWL_STYLE, style | LVS_EDITLABELS);
        // The box is kept hidden between edits, so switching editing on twice creates no second
        // one.
        if (!m_edit.m_hWnd) {
            RECT empty = {0, 0, 0, 0};
            m_edit.Create(m_hWnd, &empty, nullptr, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0);
            if (HFONT font = RowFont())
                ::SendMessageW(m_edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
    } else if (m_edit.m_hWnd) {
        m_edit.DestroyWindow();
        ::SetWindowLongW(m_hWnd, GWL_STYLE, style & ~LVS_EDITLABELS);
    }
}

LRESULT CFqListWnd::OnCreate(LPARAM)
{
    // Done before the native creation, so that messages the list sends to its parent during it are
    // already reflected.
    for (UINT reflected : kReflected)
        FqReflect::ModifyReflectMsg(m_hWnd, reflected, TRUE);
    // The native list view sets itself up here; its header can be asked for only afterwards.
    LRESULT result = DefWindowProc();
    HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    if (header) {
        ::SetWindowLongW(header, GWL_STYLE, ::GetWindowLongW(header, GWL_STYLE) | 0x8000);
        m_header.SubclassWindow(header);
    }
    if (m_editWanted)
        SetEditing(TRUE);
    return result;
}

// Runs before the native list handles WM_DESTROY, while it can still answer for its rows. The rows
// go first, through the usual path that lets their references go, and then the helper windows and
// the drawing objects.
void CFqListWnd::OnDestroy()
{
    atl::CComPtr<IJvWinSBService> scrollBars;
    if (Util::Fq::GetWinSBService(&scrollBars) && scrollBars)
        scrollBars->RemoveWindow(m_hWnd);
    DeleteAllItems();
    // No row is left to hold what remains (a row the class procedure deleted without passing here).
    std::unordered_map<IFqListItem *, std::vector<atl::CComPtr<IFqListItem>>> left;
    // The map is emptied by a swap before the references are released, so an item whose end
    // reaches back into the list finds a consistent, empty map.
    left.swap(m_rowItems);
    left.clear();
    for (UINT reflected : kReflected)
        FqReflect::ModifyReflectMsg(m_hWnd, reflected, FALSE);
    if (m_header.m_hWnd)
        m_header.DestroyWindow();
    if (m_edit.m_hWnd)
        m_edit.DestroyWindow();
    m_comparer = nullptr;
    itemBg = itemBgOdd = itemBgHighlight = nullptr;
    for (auto &texture : m_checks)
        texture = nullptr;
}

// A case that leaves handled TRUE ends the message here. The others fall through to the shared
// native child handling at the bottom, which may still set the result.
BOOL CFqListWnd::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD)
{
    result = 0;
    BOOL handled = TRUE;
    switch (message) {
    case WM_CREATE:
        result = OnCreate(lParam);
        break;
    case WM_DESTROY:
        OnDestroy();
        handled = FALSE;
        break;
    case LVM_INSERTITEMA:
    case LVM_INSERTITEMW:
        result = OnInsertItem(message, wParam, lParam);
        break;
    case LVM_SETITEMA:
    case LVM_SETITEMW:
        result = OnSetItem(message, wParam, lParam);
        break;
    case LVM_DELETEITEM:
        result = OnDeleteItem(wParam, lParam);
        break;
    case LVM_DELETEALLITEMS:
        result = OnDeleteAllItems();
        break;
    // Claims the background is erased: Paint fills its whole bitmap itself, and a separate erase
    // would show as flicker.
    case WM_ERASEBKGND:
        result = 1;
        break;
    case WM_PAINT:
        Paint();
        break;
    case OCM_DRAWITEM:
        PaintRow(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        result = TRUE;
        break;
    case OCM_MEASUREITEM: {
        MEASUREITEMSTRUCT *measure = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
        if (measure) {
            UINT height = static_cast<UINT>(itemHeight);
            // Without a set height a row is as tall as a line of the list's font: a height of 15
            // and an external leading of 1 give 16. This is why CreateList gives the control the
            // painting font.
            if (!height) {
                HDC dc = ::GetDC(m_hWnd);
                HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
                TEXTMETRICW tm = {};
                ::GetTextMetricsW(dc, &tm);
                ::SelectObject(dc, old);
                ::ReleaseDC(m_hWnd, dc);
                height = tm.tmHeight + tm.tmExternalLeading;
            }
            measure->itemHeight = height;
        }
        result = TRUE;
        break;
    }
    case OCM_COMPAREITEM:
    case OCM_DELETEITEM:
        break;
    // A notification the list itself sent to its parent, reflected back. The plain WM_NOTIFY below
    // comes from the list's own child, the header.
    case OCM_NOTIFY:
        result = OnNotify(reinterpret_cast<NMHDR *>(lParam), handled);
        break;
    case WM_NOTIFY:
        result = OnHeaderNotify(reinterpret_cast<NMHDR *>(lParam), handled);
        break;
    // The list view sees its focus changes too: its own focus state decides whether a click on the
    // selected row goes on to begin a label edit.
    case WM_SETFOCUS:
        Fire(FQEVT_LIST_SETFOCUS);
        handled = FALSE;
        break;
    case WM_KILLFOCUS:
        Fire(FQEVT_LIST_KILLFOCUS);
        handled = FALSE;
        break;
    case WM_LBUTTONDOWN:
        Fire(FQEVT_LIST_LBUTTONDOWN);
        // The cell is noted at button down because BeginEdit, which comes later, takes its row and
        // column from here. A click beside the rows stores -1 for both, so no edit can start from
        // it.
        if (m_edit.m_hWnd) {
            LVHITTESTINFO hit = {};
            // The casts keep the sign: a low word of 0xFFFE means x = -2, not 65534.
            hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            m_edit.rememberedRow = hit.iItem;
            m_edit.rememberedColumn = hit.iItem < 0 ? -1 : hit.iSubItem;
        }
        handled = FALSE;
        break;
    case WM_LBUTTONUP:
        Fire(FQEVT_LIST_CLICK);
        handled = FALSE;
        break;
    case WM_LBUTTONDBLCLK: {
        LVHITTESTINFO hit = {};
        hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // A quick second click on a check box is not reported as a double click on the row. Either
        // way the native list does not see the message.
        if (hit.iItem < 0 || !CheckBoxHit(hit.iItem, hit.iSubItem, hit.pt))
            Fire(FQEVT_LIST_DBLCLICK);
        break;
    }
    case WM_RBUTTONUP:
        FirePoint(FQEVT_LIST_RCLICK, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_KEYDOWN:
        FireKey(FQEVT_LIST_KEYDOWN, static_cast<DWORD>(wParam));
        handled = FALSE;
        break;
    case WM_KEYUP:
        FireKey(FQEVT_LIST_KEYUP, static_cast<DWORD>(wParam));
        handled = FALSE;
        break;
    case WM_CHAR:
        FireKey(FQEVT_LIST_CHAR, static_cast<DWORD>(wParam));
        break; // the native list never sees characters: no incremental search
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        // The box is placed once, in BeginEdit, and would stay behind when the cells scroll away
        // under it, so the edit is ended without a commit.
        EndEdit();
        handled = FALSE;
        break;
    default:
        handled = FALSE;
        break;
    }
    return handled || FqNativeChildLeftOver(m_hWnd, m_forwarder, message, wParam, lParam, result);
}

// Stops a column from being made narrower than the widest content the row painters measured in it.
// Answering TRUE to the changing notification refuses the new width; columns not measured yet and
// lists without a visible header are left free.
LRESULT CFqListWnd::OnHeaderNotify(NMHDR *header, BOOL &handled)
{
    handled = FALSE;
    if (!header || header->hwndFrom != m_header.m_hWnd)
        return 0;
    if (header->code != HDN_ITEMCHANGINGW && header->code != HDN_ITEMCHANGINGA)
        return 0;
    const NMHEADERW *change = reinterpret_cast<const NMHEADERW *>(header);
    if (!change->pitem || !(change->pitem->mask & HDI_WIDTH))
        return 0;
    auto measured = m_widths.find(change->iItem);
    const bool shown = !(::GetWindowLongW(m_hWnd, GWL_STYLE) & LVS_NOCOLUMNHEADER) && ::IsWindowVisible(m_header.m_hWnd);
    if (measured == m_widths.end() || measured->second <= 0 || change->pitem->cxy >= measured->second || !shown)
        return 0;
    // With a measured width of 120, a drag to 80 is refused and the column set to 120, while 150
    // passes. Setting 120 may raise the same notification again, but 120 is not below 120, so it
    // goes through and the recursion ends.
    handled = TRUE;
    ::SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, change->iItem, MAKELPARAM(measured->second, 0));
    return TRUE; // refused
}

// Handles the list's own notifications. With handled left TRUE the returned value is the final
// answer; the cases that set it FALSE do their work and let the notification go on.
LRESULT CFqListWnd::OnNotify(NMHDR *header, BOOL &handled)
{
    handled = TRUE;
    if (!header)
        return 0;
    switch (header->code) {
    case LVN_ENDLABELEDITW:
        // Sent by EditEnded by way of the parent, not by the native label editor, which is refused
        // in the next case.
        return CommitEdit(reinterpret_cast<const NMLVDISPINFOW *>(header));
    case LVN_BEGINLABELEDITW:
        BeginEdit();
        return TRUE; // the native edit never runs
    case LVN_COLUMNCLICK: {
        handled = FALSE;
        // Clicks sort only once SortItems has supplied a comparer.
        if (!m_comparer || !m_canClickColumn)
            return 0;
        const int column = reinterpret_cast<const NMLISTVIEW *>(header)->iSubItem;
        // Must run before m_sortColumn is overwritten. Starting unsorted, clicks on columns 2, 2
        // and 0 give ascending, descending and ascending.
        m_ascending = column != m_sortColumn ? TRUE : !m_ascending;
        m_sortColumn = column;
        Sort();
        return 0;
    }
    case LVN_ITEMCHANGED: {
        handled = FALSE;
        const NMLISTVIEW *change = reinterpret_cast<const NMLISTVIEW *>(header);
        // A row that has just lost its selection is invalidated out to the right edge of the
        // client area. PaintRow fills that far, past the last column, and the highlight could
        // otherwise remain there.
        if (change->iItem >= 0 && (change->uChanged & LVIF_STATE) && (change->uOldState & LVIS_SELECTED) &&
            !(change->uNewState & LVIS_SELECTED)) {
            RECT row = {};
            // The message reads the wanted kind of rectangle from the left field before it fills
            // the structure.
            row.left = LVIR_BOUNDS;
            if (::SendMessageW(m_hWnd, LVM_GETITEMRECT, change->iItem, reinterpret_cast<LPARAM>(&row))) {
                RECT client;
                ::GetClientRect(m_hWnd, &client);
                row.right = client.right;
                ::InvalidateRect(m_hWnd, &row, TRUE);
            }
        }
        Fire(FQEVT_LIST_ITEMCHANGED);
        return 0;
    }
    case NM_CHAR:
        FireKey(FQEVT_LIST_CHAR, reinterpret_cast<const NMCHAR *>(header)->ch);
        return 0;
    case NM_KEYDOWN:
        FireKey(FQEVT_LIST_KEYDOWN, reinterpret_cast<const NMKEY *>(header)->nVKey);
        return 0;
    case NM_RCLICK: {
        POINT p = {0, 0};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        FirePoint(FQEVT_LIST_RCLICK, p.x, p.y);
        return 0;
    }
    case NM_CLICK: {
        handled = FALSE;
        const NMITEMACTIVATE *click = reinterpret_cast<const NMITEMACTIVATE *>(header);
        if (click->iItem >= 0 && click->iSubItem >= 0 && CheckBoxHit(click->iItem, click->iSubItem, click->ptAction)) {
            // CheckBoxHit answers true only for a row with an item, so the pointer needs no test
            // here.
            IFqListItem *item = ItemAt(click->iItem);
            int state = 0;
            item->GetSubItemCheck(click->iSubItem, &state);
            // Swaps 1 and 2, unchecked and checked. The row is repainted before the event fires,
            // so the host's handler already finds the new state both stored and on screen.
            if (state == 1 || state == 2) {
                item->SetSubItemCheck(click->iSubItem, state == 1 ? 2 : 1);
                RedrawRow(click->iItem);
                atl::CComPtr<IJvData> bag = m_sink ? FqNewEventBag() : nullptr;
                if (bag) {
                    bag->PutInt(L"nItem", click->iItem);
                    bag->PutInt(L"nSubItem", click->iSubItem);
                }
                Fire(FQEVT_LIST_CHECKCHANGED, bag);
            }
        }
        Fire(FQEVT_LIST_CLICK);
        return 0;
    }
    default:
        handled = FALSE;
        return 0;
    }
}

// The first message only marks the row; UpdateWindow has it painted at once.
void CFqListWnd::RedrawRow(int row)
{
    ::SendMessageW(m_hWnd, LVM_REDRAWITEMS, row, row);
    ::UpdateWindow(m_hWnd);
}

// Reads the native cell, not the item's text. An answer that fills the buffer may be cut short, so
// the buffer doubles: a text of 300 characters gives 255 with the first 256, then 300 with 512,
// which is below 511 and therefore complete.
CJvStringW CFqListWnd::CellText(int row, int column) const
{
    std::vector<wchar_t> buffer(kFirstTextBuffer);
    for (;;) {
        LVITEMW lv = {};
        lv.iSubItem = column;
        lv.pszText = buffer.data();
        lv.cchTextMax = static_cast<int>(buffer.size());
        const int length = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&lv)));
        if (length < static_cast<int>(buffer.size()) - 1)
            return CJvStringW(buffer.data());
        buffer.assign(buffer.size() * 2, 0);
    }
}

void CFqListWnd::BeginEdit()
{
    // Does nothing without the edit box or a remembered cell, for example after a click beside the
    // rows.
    if (!m_edit.m_hWnd || m_edit.rememberedRow < 0 || m_edit.rememberedColumn < 0 || !m_hWnd)
        return;
    const int row = m_edit.rememberedRow, column = m_edit.rememberedColumn;
    const CJvStringW text = CellText(row, column);
    ::SetWindowTextW(m_edit.m_hWnd, text.GetString());
    ::SendMessageW(m_edit.m_hWnd, EM_SETSEL, 0, -1);
    ::SendMessageW(m_edit.m_hWnd, EM_SCROLLCARET, 0, 0);
    // LVM_GETSUBITEMRECT takes its input in the rectangle itself: the column in top and the kind
    // of rectangle in left.
    RECT cell = {};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    ::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    // For column 0 the native list answers with the bounds of the entire row, so the right edge is
    // cut back to the column's own width.
    if (column == 0)
        cell.right = cell.left + static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, 0, 0));
    ::SetWindowPos(m_edit.m_hWnd, nullptr, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
                   SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_NOZORDER);
    ::SetFocus(m_edit.m_hWnd);
    // Kept apart from the remembered cell, which the next button down on the list overwrites;
    // EditEnded reports this pair.
    m_edit.editedRow = row;
    m_edit.editedColumn = column;
}

void CFqListWnd::EndEdit()
{
    m_edit.End();
}

// Called by the edit box once it has hidden itself. An edit that was not committed leaves the cell
// as it was; its text is simply overwritten at the next BeginEdit.
void CFqListWnd::EditEnded(bool commit)
{
    if (!commit || !m_hWnd)
        return;
    const int length = ::GetWindowTextLengthW(m_edit.m_hWnd);
    // One more than the length, for the terminating null.
    std::vector<wchar_t> text(length + 1);
    ::GetWindowTextW(m_edit.m_hWnd, text.data(), length + 1);
    // Reported as the native list would, through the parent, which reflects it back here.
    NMLVDISPINFOW info = {};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = ::GetDlgCtrlID(m_hWnd);
    info.hdr.code = LVN_ENDLABELEDITW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_edit.editedRow;
    info.item.iSubItem = m_edit.editedColumn;
    info.item.pszText = text.data();
    info.item.cchTextMax = length;
    ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

// Stores an edited text and tells the host. An unchanged text, or a row without an item, returns 0
// with no store and no event.
LRESULT CFqListWnd::CommitEdit(const NMLVDISPINFOW *info)
{
    if (!info || info->item.iItem < 0 || info->item.iSubItem < 0 || !info->item.pszText)
        return 0;
    const int row = info->item.iItem, column = info->item.iSubItem;
    if (CellText(row, column) == info->item.pszText)
        return 0;
    IFqListItem *item = ItemAt(row);
    if (!item)
        return 0;
    // The message and the event below can run host code that deletes the row, so the item is held
    // until the end.
    atl::CComPtr<IFqListItem> hold(item);
    LVITEMW cell = {};
    // The text is kept twice, and both copies must change: the native cell, which CellText reads
    // for the next edit, and the item, which PaintRow paints from.
    cell.iSubItem = column;
    cell.pszText = info->item.pszText;
    ::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    hold->SetSubItemText(column, CJvBSTR(info->item.pszText));
    atl::CComPtr<IJvData> bag = m_sink ? FqNewEventBag() : nullptr;
    if (bag) {
        bag->PutInt(L"Item", row);
        bag->PutInt(L"SubItem", column);
        bag->PutString(L"Value", info->item.pszText);
    }
    Fire(FQEVT_LIST_ITEMEDITED, bag);
    return 1;
}

void CFqListWnd::HeaderArrow()
{
    // Before the first sort the column is -1, shown as column 0; Sort applies the same rule to the
    // bag.
    m_header.SetSort(m_sortColumn < 0 ? 0 : m_sortColumn, m_ascending);
    if (m_header.m_hWnd)
        ::InvalidateRect(m_header.m_hWnd, nullptr, TRUE);
}

// Updates the arrow even when there is no comparer, then has the native list reorder its rows
// through CompareRows.
void CFqListWnd::Sort()
{
    HeaderArrow();
    if (!m_comparer || !m_hWnd)
        return;
    atl::CComPtr<IJvData> bag = FqNewEventBag();
    if (!bag)
        return;
    bag->PutInt(L"nColumn", m_sortColumn < 0 ? 0 : m_sortColumn);
    bag->PutInterface(L"pSort", IID_IFqElementSort, m_comparer);
    bag->PutBOOL(L"bAccend", m_ascending);
    // The record may live on the stack because LVM_SORTITEMS returns only after the last
    // comparison. The local bag stays alive just as long, so the bare pointer inside remains
    // valid.
    RowSort sort = {this, bag};
    ::SendMessageW(m_hWnd, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&sort), reinterpret_cast<LPARAM>(&CompareRows));
}

HRESULT CFqListWnd::SortItems(IFqElementSort *comparer, int column, int mode)
{
    m_comparer = comparer;
    // 3 toggles, 1 sorts ascending, 2 descending, and other values keep the direction. If column 1
    // was last sorted ascending, mode 3 makes it descending, while mode 3 on column 4 starts
    // ascending. The old m_sortColumn is needed here, so it is replaced only after the switch.
    switch (mode) {
    case 3:
        m_ascending = column != m_sortColumn ? TRUE : !m_ascending;
        break;
    case 1:
        m_ascending = TRUE;
        break;
    case 2:
        m_ascending = FALSE;
        break;
    default:
        break;
    }
    m_sortColumn = column;
    Sort();
    return S_OK;
}

// Paints into a bitmap the size of the update area and copies it to the screen in one step, so
// rows do not flicker. The native list draws into the bitmap and asks for each row through the
// reflected WM_DRAWITEM, which ends in PaintRow.
void CFqListWnd::Paint()
{
    RECT client = {0, 0, 0, 0}, update = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    ::GetUpdateRect(m_hWnd, &update, FALSE);
    // Widened to the right edge because the row backgrounds reach past the last column.
    update.right = client.right;
    ::InvalidateRect(m_hWnd, &update, TRUE);
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!dc)
        return;
    const RECT paint = ps.rcPaint;
    const int width = paint.right - paint.left, height = paint.bottom - paint.top;
    HDC memory = width > 0 && height > 0 ? ::CreateCompatibleDC(dc) : nullptr;
    HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(dc, width, height) : nullptr;
    // An empty area or a failed GDI call ends up here. The bitmap needs the memory context, so one
    // test covers both, and BeginPaint is still matched by EndPaint.
    if (!bitmap) {
        if (memory)
            ::DeleteDC(memory);
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    // The viewport is then shifted so that drawing keeps client coordinates: with a paint area
    // starting at 40, 60, that client point lands on 0, 0 of the bitmap. The shift is undone
    // before the copy, which counts from the bitmap's corner.
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    ::SetViewportOrgEx(memory, -paint.left, -paint.top, nullptr);
    ::SetBkColor(memory, FqColorrefFromArgb(kBackground));
    ::ExtTextOutW(memory, 0, 0, ETO_OPAQUE, &paint, nullptr, 0, nullptr);
    // A paint over the full height starts the width measurements afresh, so a column may shrink
    // once its long texts are gone. A partial paint sees too few rows for that and can only raise
    // the stored widths.
    if (paint.top <= client.top + 22 && paint.bottom >= client.bottom)
        m_widths.clear(); // measured again by the rows painted now

    // What every row needs, taken once: the focus, the row under the pointer and the button.
    m_paint = PaintState();
    // While this is set, PaintRow and CheckBox use the values gathered here instead of asking the
    // system once per row or cell.
    m_paint.active = true;
    m_paint.focus = ::GetFocus() == m_hWnd;
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    LVHITTESTINFO hit = {};
    hit.pt = cursor;
    m_paint.hotRow = static_cast<int>(::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    m_paint.pressed = m_paint.hotRow >= 0 && ::GetAsyncKeyState(VK_LBUTTON) != 0;
    m_paint.dc = memory;
    // The memory context goes along as wParam, which the native list view accepts as the place to
    // draw.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
    // The canvas was made by the first row painted and shared by the rest; here, after the last
    // row, it is freed.
    if (m_paint.canvas)
        DeleteCanvas(m_paint.canvas);
    // Reset at once, so that a later hit test does not use a stale pointer position or a deleted
    // canvas.
    m_paint = PaintState();

    // Below the last row: the background in bands of one row.
    const int rowHeight = itemHeight > 0 ? itemHeight : 20;
    RECT headerRect = {0, 0, 0, 0};
    int y = 2;
    if (m_header.m_hWnd && ::IsWindowVisible(m_header.m_hWnd) && ::GetClientRect(m_header.m_hWnd, &headerRect))
        y = headerRect.bottom + 2;
    // Finds where the visible rows end. With a header of 20, an item height of 20 and three rows
    // from the top index, y goes from 22 to 82, and what lies below is filled with the background.
    // The loop stops early once it has passed the painted area.
    const int top = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0));
    const int count = Count();
    for (int row = top; row < count && y < paint.bottom; ++row)
        y += rowHeight;
    if (y < paint.bottom) {
        RECT below = {client.left, y, client.right, paint.bottom};
        ::ExtTextOutW(memory, 0, 0, ETO_OPAQUE, &below, nullptr, 0, nullptr);
    }
    if (m_header.m_hWnd && ::IsWindowVisible(m_header.m_hWnd))
        ::InvalidateRect(m_header.m_hWnd, nullptr, FALSE);
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    ::BitBlt(dc, paint.left, paint.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
}

// Chooses the texture for a check state and computes where it goes; painting and hit testing share
// it, so the box that reacts to a click is the box on screen. A state other than 1 or 2, or a
// missing texture, gives null and an empty box.
IFqTexture *CFqListWnd::CheckBox(int row, RECT inner, int state, RECT *box) const
{
    *box = RECT{0, 0, 0, 0};
    bool hot = false, pressed = false;
    // In a paint the gathered state is used; a call from a click asks for the pointer and button
    // as they are now.
    if (m_paint.active) {
        hot = m_paint.hotRow == row;
        pressed = hot && m_paint.pressed;
    } else {
        POINT cursor = {0, 0};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(m_hWnd, &cursor);
        LVHITTESTINFO hit = {};
        hit.pt = cursor;
        hot = ::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == row;
        pressed = hot && ::GetAsyncKeyState(VK_LBUTTON) != 0;
    }
    int which = -1;
    if (state == 1)
        which = pressed ? kUncheckedPushed : hot ? kUncheckedHot : kUncheckedNormal;
    else if (state == 2)
        which = pressed ? kCheckedPushed : hot ? kCheckedHot : kCheckedNormal;
    if (which < 0 || !m_checks[which])
        return nullptr;
    IFqTexture *texture = m_checks[which];
    const int h = inner.bottom - inner.top;
    // A square of the cell's height, kept only if the texture cannot tell its own size.
    SIZE size = {h, h};
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(texture);
    SIZE natural = {0, 0};
    if (measure && SUCCEEDED(measure->CalcSize(-1, -1, &natural)))
        size = natural;
    RECT r = inner;
    // Three cases: an unknown size gets a box 16 wide, a texture taller than the cell is scaled
    // down from the left edge, and the rest are centred. A 16 by 16 texture in a cell 50 by 18
    // starts at 17, 1; one of 32 by 32 is shrunk to 18 by 18.
    if (size.cx < 1 || size.cy < 1) {
        r.left = inner.left + (inner.right - inner.left - 16) / 2;
        r.right = r.left + 16;
    } else if (h < size.cy) {
        r.left = inner.left;
        r.right = inner.left + h * size.cx / size.cy;
    } else {
        r.left = inner.left + (inner.right - inner.left - size.cx) / 2;
        r.right = r.left + size.cx;
        r.top = inner.top + (h - size.cy) / 2;
        r.bottom = r.top + size.cy;
    }
    // Keeps the box 2 short of the cell's right edge, and the next test keeps its width from going
    // negative in a very narrow column.
    if (r.right > inner.right - 2)
        r.right = inner.right - 2;
    if (r.right < r.left)
        r.right = r.left;
    *box = r;
    return texture;
}

bool CFqListWnd::CheckBoxHit(int row, int column, POINT client) const
{
    IFqListItem *item = ItemAt(row);
    int state = 0;
    if (!item || FAILED(item->GetSubItemCheck(column, &state)) || state == 0)
        return false;
    RECT rowRect = {};
    rowRect.left = LVIR_BOUNDS;
    if (!::SendMessageW(m_hWnd, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect)))
        return false;
    // Repeats PaintRow's geometry: the same offset of 2, the same sum of column widths and the
    // same inset of 1. A change to the layout there must be made here too, or clicks will miss the
    // painted box.
    int x = rowRect.left + 2;
    for (int c = 0;; ++c) {
        LVCOLUMNW lvc = {};
        lvc.mask = LVCF_FMT | LVCF_WIDTH;
        // The message fails past the last column, which is what ends the loop for a column that
        // does not exist.
        if (!::SendMessageW(m_hWnd, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&lvc)))
            return false;
        if (c == column) {
            RECT inner = {x + 1, rowRect.top + 1, x + lvc.cx - 1, rowRect.bottom - 1};
            if (IsRectEmpty(&inner))
                return false;
            RECT box;
            return CheckBox(row, inner, state, &box) && PtInRect(&box, client);
        }
        x += lvc.cx;
    }
}

// Returns the width the cell would like, which PaintRow records for the column's minimum: the
// texture's natural width or, failing that, the height of the box. Without a texture nothing is
// drawn and it returns 0.
int CFqListWnd::PaintCheckCell(HPCANVAS canvas, int row, RECT inner, int state, bool disabled)
{
    RECT box;
    IFqTexture *texture = CheckBox(row, inner, state, &box);
    if (!texture)
        return 0;
    texture->put_gray(disabled);
    texture->put_smooth(TRUE);
    static_cast<IFqDraw *>(texture)->Draw(canvas, &box);
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(texture);
    SIZE size = {0, 0};
    if (measure && SUCCEEDED(measure->CalcSize(-1, -1, &size)))
        return size.cx;
    return box.bottom - box.top;
}

int CFqListWnd::PaintIconCell(HPCANVAS canvas, int column, RECT inner, IFqElement *element, const CJvBSTR &text,
                              DWORD colour, bool disabled)
{
    const int h = inner.bottom - inner.top;
    SIZE size = {h, h};
    // A size set for the column wins, unless one of its sides is negative; next comes the
    // element's natural size, and last the square of the cell's height.
    auto fixed = m_iconSizes.find(column);
    if (fixed != m_iconSizes.end() && fixed->second.cx >= 0 && fixed->second.cy >= 0) {
        size = fixed->second;
    } else {
        atl::CComQIPtr<IFqCalcSizeSupporter> measure(element);
        SIZE natural = {0, 0};
        if (measure && SUCCEEDED(measure->CalcSize(-1, -1, &natural)))
            size = natural;
    }
    RECT icon = inner;
    icon.left = inner.left + imgToMargin;
    // Sized like a check box but placed from the left margin. An icon of 48 by 24 in a cell 18
    // high becomes 36 wide, 18 * 48 / 24, which keeps its proportions.
    if (size.cx < 1 || size.cy < 1) {
        icon.right = icon.left + 16;
    } else if (h < size.cy) {
        icon.right = icon.left + h * size.cx / size.cy;
    } else {
        icon.top = inner.top + (h - size.cy) / 2;
        icon.bottom = icon.top + size.cy;
        icon.right = icon.left + size.cx;
    }
    if (icon.right > inner.right - 2)
        icon.right = inner.right - 2;
    if (icon.right < icon.left)
        icon.right = icon.left;
    // The text takes what the icon leaves. In a narrow column that can be less than nothing, so
    // the rectangle is closed to zero width.
    RECT textRect = {icon.right + textToImg, inner.top, inner.right, inner.bottom};
    if (textRect.right < textRect.left)
        textRect.right = textRect.left;
    // The element may be other than a texture; greying applies to textures alone, while drawing
    // needs just IFqDraw.
    atl::CComQIPtr<IFqTexture> texture(element);
    if (texture) {
        texture->put_gray(disabled);
        texture->put_smooth(TRUE);
    }
    atl::CComQIPtr<IFqDraw> draw(element);
    if (draw)
        draw->Draw(canvas, &icon);
    int w = 0;
    if (m_text) {
        m_text->put_color(disabled ? kDisabledText : colour);
        m_text->put_text(text);
        m_text->put_format(kFormatLeft);
        SIZE measured = {0, 0};
        if (m_measure && SUCCEEDED(m_measure->CalcSize(-1, -1, &measured)))
            w = measured.cx;
        static_cast<IFqDraw *>(m_text.p)->Draw(canvas, &textRect);
    }
    // The width at which nothing is cut. A text of 60, an icon of 16, margins of 3 and 5 and the
    // spare 10 give 94.
    return w + (icon.right - icon.left) + imgToMargin + textToImg + 10;
}

int CFqListWnd::PaintTextCell(HPCANVAS canvas, RECT cell, int format, const CJvBSTR &text, DWORD colour)
{
    if (!m_text)
        return 0;
    // Takes back the 2 that PaintRow added to the row's left edge, except in a column that starts
    // there. A left-aligned column at 102 goes back to 100 and its text starts at 110; the first
    // column at 2 stays and its text starts at 12.
    if (cell.left > 2)
        cell.left -= 2;
    UINT flags = kFormatLeft;
    if (format & LVCFMT_CENTER) {
        flags = kFormatCentre;
    } else if (format & LVCFMT_RIGHT) {
        cell.right -= 10;
        flags = kFormatRight;
    } else {
        cell.left += 10;
    }
    m_text->put_color(colour);
    m_text->put_text(text);
    m_text->put_format(flags);
    SIZE measured = {0, 0};
    // Measured after the text and format are set, because m_measure is a view of the same object.
    if (m_measure)
        m_measure->CalcSize(-1, -1, &measured);
    static_cast<IFqDraw *>(m_text.p)->Draw(canvas, &cell);
    return measured.cx + 10;
}

// Paints one row: first the background over the full client width, then the cells from left to
// right. Texts, icons and checks come from the row's item; a row without an item gets its
// background and empty cells. The context is saved and restored so that nothing done here leaks
// into the native list's drawing.
void CFqListWnd::PaintRow(const DRAWITEMSTRUCT *draw)
{
    if (!draw || !draw->hDC)
        return;
    const int saved = ::SaveDC(draw->hDC);
    if (!saved)
        return;
    const int row = static_cast<int>(draw->itemID);
    RECT rowRect = {};
    rowRect.left = LVIR_BOUNDS;
    ::SendMessageW(m_hWnd, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect));
    rowRect.left += 2;
    const UINT state = static_cast<UINT>(::SendMessageW(m_hWnd, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_DROPHILITED));
    atl::CComPtr<IFqListItem> item(ItemAt(row));
    // A row that is a drop target looks the same as a selected one.
    const bool selected = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
    const bool focus = m_paint.active ? m_paint.focus : ::GetFocus() == m_hWnd;
    BOOL apply = FALSE;
    if (item)
        item->get_applyTextColor(&apply);
    IFqDraw *background = nullptr;
    DWORD fill = 0, border = 0, colour = textColor;
    if (selected) {
        background = itemBgHighlight;
        fill = kSelectedFill;
        border = kSelectedBorder;
        colour = kSelectedText;
        // The row's own highlight colour applies only while the list has the focus; without it a
        // selected row keeps the standard selected text colour.
        if (focus && apply)
            item->get_clrHText(&colour);
    } else {
        // Rows count from 0, so the first row is even here and takes itemBgOdd, the second itemBg.
        const bool even = row % 2 == 0;
        background = even ? itemBgOdd.p : itemBg.p;
        fill = border = even ? kEvenFill : kOddFill;
        if (apply)
            item->get_clrText(&colour);
    }
    // One canvas serves every row of a paint (they all draw into its offscreen context).
    const bool keep = m_paint.active && m_paint.dc == draw->hDC;
    HPCANVAS canvas = keep ? m_paint.canvas : 0;
    if (!canvas) {
        canvas = CreateCanvasFromDC(draw->hDC);
        if (canvas)
            SetCanvasWindow(canvas, m_hWnd);
        if (keep)
            m_paint.canvas = canvas;
    }
    if (canvas) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        RECT back = {rowRect.left, rowRect.top, client.right, rowRect.bottom};
        // A background set by the host replaces both fill and border; the two colours are used
        // only without one.
        if (background) {
            background->Draw(canvas, &back);
        } else if (m_fill && m_shape) {
            m_fill->put_clrFrom(fill);
            m_fill->put_drawType(0);
            m_shape->put_clrBorder(border);
            m_shape->put_fill(m_fill);
            static_cast<IFqDraw *>(m_shape.p)->Draw(canvas, &back);
        }
        BOOL enabled = TRUE;
        if (item)
            item->get_enable(&enabled);
        const bool disabled = !enabled;
        int x = rowRect.left;
        // There is no column count to ask for: the loop runs until the native list has no column
        // of that index.
        for (int c = 0;; ++c) {
            LVCOLUMNW lvc = {};
            lvc.mask = LVCF_FMT | LVCF_WIDTH;
            if (!::SendMessageW(m_hWnd, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&lvc)))
                break;
            RECT inner = {x + 1, rowRect.top + 1, x + lvc.cx - 1, rowRect.bottom - 1};
            int check = 0;
            atl::CComPtr<IFqElement> element;
            CJvBSTR text;
            if (item) {
                item->GetSubItemCheck(c, &check);
                item->GetSubItemElement(c, &element);
                item->GetSubItemText(c, &text);
            }
            const DWORD cellColour = disabled ? kDisabledText : colour;
            int needed = 0;
            // A cell shows one kind of content: a check box hides an icon and a text, and an icon
            // is drawn with its text beside it.
            if (check != 0)
                needed = PaintCheckCell(canvas, row, inner, check, disabled);
            else if (element)
                needed = PaintIconCell(canvas, c, inner, element, text, cellColour, disabled);
            else
                needed = PaintTextCell(canvas, RECT{x, rowRect.top, x + lvc.cx, rowRect.bottom}, lvc.fmt, text, cellColour);
            // A new column starts at 0, and the value grows to the widest cell seen.
            // OnHeaderNotify uses it as the narrowest width a drag may reach, until a paint over
            // the full height clears it.
            int &width = m_widths[c];
            if (needed > width)
                width = needed;
            x += lvc.cx;
        }
        if (!keep)
            DeleteCanvas(canvas);
    }
    ::RestoreDC(draw->hDC, saved);
}
