/*
 * Wraps a native list view in a framework control: its methods become list-view messages through
 * Send, or calls on m_wnd, which holds the window, its header and its drawing settings. AttachTo
 * creates the window, which the style changes in ParseAttributes need, and Uninit destroys it.
 * Frame messages let the native window follow the control's frame. Rows come from InsertItem or
 * from a bound data source; FillFromSource makes the latter and remembers them in m_sourceRows, so
 * that a change replaces those rows and leaves the others alone.
 */
#include "CFqListCtrl.h"

#include "controls/lists/FqNativeListKit.h"
#include "controls/native/FqNativeChild.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqObjectApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "layout/CJvWinSBService.h"
#include "markup/data/FqDataReference.h"

namespace {

const UINT kArrowKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};

} // namespace

CFqListCtrl::CFqListCtrl() : m_nativeParent(nullptr), m_source(this) {}

CFqListCtrl::~CFqListCtrl()
{
    // The sink goes first, so that nothing the window reports while it is destroyed is passed to
    // an object already in its destructor.
    m_wnd.SetSink(nullptr);
    // IsWindow covers a handle whose window has already gone.
    if (m_wnd.m_hWnd && ::IsWindow(m_wnd.m_hWnd))
        m_wnd.DestroyWindow();
    m_wnd.Forwarder().Detach();
}

LRESULT CFqListCtrl::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Without a window the answer is 0. SetItemState and UpdateItem turn that into E_FAIL; HitTest
    // checks the window itself, because there 0 would mean the first row.
    return m_wnd.m_hWnd ? ::SendMessageW(m_wnd.m_hWnd, message, wParam, lParam) : 0;
}

void CFqListCtrl::FireListEvent(int eventId, IJvData *bag)
{
    EventSupporter().FireEvent(eventId, bag);
}

BOOL CFqListCtrl::DispatchToSelf(tagBaseArg *record)
{
    BOOL handled = FALSE;
    LRESULT result = 0;
    // True needs both a dispatch that succeeded and a handler that set the flag; the message's
    // result is dropped.
    return SUCCEEDED(Util::Fq::DispatchFrameMsg(GetSelfFrame(), record, &handled, &result, TRUE)) && handled;
}

HRESULT CFqListCtrl::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    // Refused before anything is created, so there is nothing to undo.
    if (!hostFrame || !Util::Fq::IsValidFqElement(host))
        return E_FAIL;
    if (metadata) {
        // The row metrics before the native list first asks for its row height.
        atl::CComPtr<IJvData> properties;
        if (SUCCEEDED(metadata->GetData(L"properties", &properties)) && properties) {
            // Written straight into the fields here; ParseAttributes reads the same three again
            // through the setters, when the window exists.
            FqAttributeReader read(properties);
            read.Int(L"imgToMargin", m_wnd.imgToMargin);
            read.Int(L"textToImg", m_wnd.textToImg);
            read.Int(L"itemHeight", m_wnd.itemHeight);
        }
    }
    m_wnd.Forwarder().Attach(GetSelfControl());
    for (UINT key : kArrowKeys)
        m_wnd.Forwarder().AddKey(key);
    HWND notifyParent = FqNotifyParentWindow();
    // Set before CreateList, so the sink is already in place for what the window reports during
    // its creation.
    m_wnd.SetSink(this);
    if (!notifyParent || !m_wnd.CreateList(notifyParent))
        return E_FAIL;
    // Applies a Lock that came before the window existed; without it the new window would draw
    // although the element is locked.
    m_redraw.Created(m_wnd.m_hWnd);
    // Records the parent the window has now. The adopting, placing and following helpers all get
    // this field by address, so it has to be right before the first of them runs.
    m_nativeParent = notifyParent;
    atl::CComPtr<IJvWinSBService> scrollBars;
    if (Util::Fq::GetWinSBService(&scrollBars) && scrollBars)
        scrollBars->AddWindow(m_wnd.m_hWnd);
    SetAuxFlag(TRUE);
    put_ncHitTest(HTCLIENT);
    SetNotifyWindowRect(TRUE);
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // The window starts under the notify parent and is moved to the host's window only after the
    // base has attached. It is placed here only if that move succeeds.
    if (SUCCEEDED(hr) && FqAdoptNativeChild(m_wnd.m_hWnd, FqHostWindowOf(*this), &m_nativeParent))
        Place();
    return hr;
}

HRESULT CFqListCtrl::Uninit()
{
    // Unbound first, so that a provider's change cannot start a refill while the window is being
    // destroyed.
    m_source.Unbind();
    // Drops the references to the rows made from the source.
    m_sourceRows.clear();
    if (m_wnd.m_hWnd)
        m_wnd.DestroyWindow();
    m_wnd.SetSink(nullptr);
    m_wnd.Forwarder().Detach();
    return CFqControl::Uninit();
}

HRESULT CFqListCtrl::Lock()
{
    m_redraw.Lock(m_wnd.m_hWnd);
    return S_OK;
}

HRESULT CFqListCtrl::Unlock()
{
    m_redraw.Unlock(m_wnd.m_hWnd);
    return S_OK;
}

HRESULT CFqListCtrl::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    // Bits are only added to the window's style; an attribute cannot clear one that is already
    // set.
    read.UInt(L"style", [&](unsigned int bits) { AddStyle(bits); });
    read.Draw(L"arrowUp", this, &CFqListCtrl::put_arrowUp);
    read.Draw(L"arrowDown", this, &CFqListCtrl::put_arrowDown);
    read.Int(L"imgToMargin", this, &CFqListCtrl::put_imgToMargin);
    read.Int(L"textToImg", this, &CFqListCtrl::put_textToImg);
    read.Color(L"clrText", this, &CFqListCtrl::put_clrText);
    read.Color(L"hClrText", this, &CFqListCtrl::put_hClrText);
    read.Int(L"hArrowToText", this, &CFqListCtrl::put_hArrowToText);
    read.Draw(L"titleBg", this, &CFqListCtrl::put_titleBg);
    read.Draw(L"titleHightLightBg", this, &CFqListCtrl::put_titleHightLightBg);
    read.Draw(L"titleDownBg", this, &CFqListCtrl::put_titleDownBg);
    read.Draw(L"titleLine", this, &CFqListCtrl::put_titleLine);
    read.Draw(L"itemBg", this, &CFqListCtrl::put_itemBg);
    read.Draw(L"itemBgOdd", this, &CFqListCtrl::put_itemBgOdd);
    read.Draw(L"itemBgHighlight", this, &CFqListCtrl::put_itemBgHighlight);
    read.Bool(L"showHeader", this, &CFqListCtrl::put_showHeader);
    read.Int(L"itemHeight", this, &CFqListCtrl::put_itemHeight);
    read.Bool(L"canClickColumn", this, &CFqListCtrl::put_canClickColumn);
    read.Bool(L"canEditItem", this, &CFqListCtrl::put_canEditItem);
    read.Text(L"uncheckedNormalTexture", this, &CFqListCtrl::put_uncheckedNormalTexture);
    read.Text(L"uncheckedHighlightTexture", this, &CFqListCtrl::put_uncheckedHighlightTexture);
    read.Text(L"uncheckedPushedTexture", this, &CFqListCtrl::put_uncheckedPushedTexture);
    read.Text(L"checkedNormalTexture", this, &CFqListCtrl::put_checkedNormalTexture);
    read.Text(L"checkedHighlightTexture", this, &CFqListCtrl::put_checkedHighlightTexture);
    read.Text(L"checkedPushedTexture", this, &CFqListCtrl::put_checkedPushedTexture);
    // Has to be read before dataSource: put_dataSource fills the rows at once, and each row takes
    // its texts by the field names known at that moment.
    read.Text(L"dataFields", this, &CFqListCtrl::put_dataFields);
    read.Text(L"dataSource", this, &CFqListCtrl::put_dataSource);
    return S_OK;
}

void CFqListCtrl::Place()
{
    FqPlaceNativeChildOf(*this, m_wnd.m_hWnd, &m_nativeParent);
}

HRESULT CFqListCtrl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    // Messages for another frame, or without a record, are left to the base; only the control's
    // own frame moves the native window.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    if (FqNativeChildFollowFrameMsg(*this, m_wnd.m_hWnd, &m_nativeParent, record))
        return S_OK;
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqListCtrl::Invalidate(RECT *rect)
{
    // The native list is invalidated as a whole, whatever the rectangle; only the base frame gets
    // the rectangle. FALSE leaves the background unerased.
    if (m_wnd.m_hWnd)
        ::InvalidateRect(m_wnd.m_hWnd, nullptr, FALSE);
    return CFqFrame::Invalidate(rect);
}

HRESULT CFqListCtrl::InsertColumn(int index, IFqListColumn *column)
{
    if (!column)
        return E_FAIL;
    CJvBSTR text;
    int width = 0;
    column->get_text(&text);
    column->get_width(&width);
    LVCOLUMNW lvc = {};
    // The mask has no width flag: the width follows in a message of its own, once the column's
    // real index is known.
    lvc.mask = LVCF_FMT | LVCF_TEXT;
    lvc.fmt = LVCFMT_LEFT;
    lvc.pszText = const_cast<LPWSTR>(text.GetString() ? text.GetString() : L"");
    // The answer can differ from the index asked for: INT_MAX on a list with three columns appends
    // and gives 3. Setting the width at the index asked for would then miss the column.
    const int at = static_cast<int>(Send(LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&lvc)));
    if (at < 0)
        return E_FAIL;
    Send(LVM_SETCOLUMNWIDTH, at, MAKELPARAM(width, 0));
    return S_OK;
}

HRESULT CFqListCtrl::UpdateHeader()
{
    HWND header = m_wnd.Header().m_hWnd;
    if (header && ::IsWindowVisible(header))
        ::RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return S_OK;
}

HRESULT CFqListCtrl::InsertItem(int index, IFqListItem *item)
{
    return m_wnd.InsertItem(index, item);
}

HRESULT CFqListCtrl::DeleteAllItems()
{
    m_wnd.DeleteAllItems();
    return S_OK;
}

HRESULT CFqListCtrl::DeleteItem(int index)
{
    return m_wnd.DeleteItem(index);
}

HRESULT CFqListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW lv = {};
    lv.state = state;
    // Only the bits in the mask change. The list view takes index -1 as every row.
    lv.stateMask = mask;
    return Send(LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&lv)) ? S_OK : E_FAIL;
}

HRESULT CFqListCtrl::UpdateItem(int index)
{
    return Send(LVM_UPDATE, index) ? S_OK : E_FAIL;
}

HRESULT CFqListCtrl::GetSelectedItem(int *index)
{
    // The search starts at -1, before the first row. With nothing selected the caller gets both -1
    // in the index and E_FAIL.
    if (!index)
        return E_FAIL;
    *index = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return *index >= 0 ? S_OK : E_FAIL;
}

HRESULT CFqListCtrl::GetSelectedCount(int *count)
{
    if (!count)
        return E_FAIL;
    *count = static_cast<int>(Send(LVM_GETSELECTEDCOUNT));
    return S_OK;
}

HRESULT CFqListCtrl::GetItemCount(int *count)
{
    if (!count)
        return E_FAIL;
    *count = m_wnd.Count();
    return S_OK;
}

HRESULT CFqListCtrl::SelectItem(int index)
{
    // Scrolls only if the row took the state, and FALSE asks for the whole row to be visible. The
    // answer is S_OK even when the row does not exist. Other selected rows of a multiple-selection
    // list stay selected.
    if (SUCCEEDED(SetItemState(index, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED)))
        Send(LVM_ENSUREVISIBLE, index, FALSE);
    return S_OK;
}

HRESULT CFqListCtrl::GetItem(int index, IFqListItem **item)
{
    if (!item)
        return E_FAIL;
    if (index < 0 || index >= m_wnd.Count())
        return E_INVALIDARG;
    IFqListItem *found = m_wnd.ItemAt(index);
    // A row with no item object still answers S_OK and leaves the out pointer untouched, so a
    // caller has to start it at null and test it, as FillFromSource does. A found item is given
    // with a reference that the caller releases.
    if (found) {
        found->AddRef();
        *item = found;
    }
    return S_OK;
}

HRESULT CFqListCtrl::ClearSelection()
{
    // Each search starts after the row just cleared. With rows 1 and 4 selected, -1 finds 1, 1
    // finds 4, and 4 finds -1, which ends the loop. A row that refuses the change stops it with
    // E_FAIL, which leaves the later rows selected.
    for (int row = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); row >= 0;
         row = static_cast<int>(Send(LVM_GETNEXTITEM, row, LVNI_SELECTED)))
        if (FAILED(SetItemState(row, 0, LVIS_SELECTED)))
            return E_FAIL;
    return S_OK;
}

HRESULT CFqListCtrl::DeselectItem(int index)
{
    // The range check also keeps out -1, which the state message would apply to every row.
    // Deselecting a row that is not selected is a success.
    if (index < 0 || index >= m_wnd.Count())
        return E_FAIL;
    if (Send(LVM_GETITEMSTATE, index, LVIS_SELECTED) & LVIS_SELECTED)
        return SetItemState(index, 0, LVIS_SELECTED);
    return S_OK;
}

HRESULT CFqListCtrl::ModifyStyle(DWORD remove, DWORD add)
{
    if (!m_wnd.m_hWnd)
        return E_FAIL;
    const DWORD old = static_cast<DWORD>(::GetWindowLongW(m_wnd.m_hWnd, GWL_STYLE));
    // Removal comes first, so a bit in both arguments ends up set. With old 0x5, remove 0x4 and
    // add 0x2, the result is 0x3.
    const DWORD style = (old & ~remove) | add;
    // An unchanged style answers E_FAIL. AddStyle and SetNoHeader ignore this answer, so repeating
    // either of them still gives S_OK.
    if (style == old)
        return E_FAIL;
    ::SetWindowLongW(m_wnd.m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    return S_OK;
}

HRESULT CFqListCtrl::GetNextItemBelow(int index, int *next)
{
    // Having no row below is not an error: the caller gets -1 with S_OK.
    if (!next)
        return E_FAIL;
    *next = static_cast<int>(Send(LVM_GETNEXTITEM, index, LVNI_BELOW));
    return S_OK;
}

HRESULT CFqListCtrl::GetNextSelectedItem(int index, int *next)
{
    // The row at index itself is not considered, so passing back the last answer walks the
    // selection; -1 starts it, and -1 also marks its end.
    if (!next)
        return E_FAIL;
    *next = static_cast<int>(Send(LVM_GETNEXTITEM, index, LVNI_SELECTED));
    return S_OK;
}

HRESULT CFqListCtrl::SetSortObject(IFqElementSort *comparer)
{
    m_wnd.SetComparer(comparer);
    return S_OK;
}

HRESULT CFqListCtrl::SortItems(IFqElementSort *comparer, int column, int mode)
{
    return m_wnd.SortItems(comparer, column, mode);
}

HRESULT CFqListCtrl::HitTest(int x, int y, UINT *flags, int *index)
{
    if (!index)
        return E_FAIL;
    // The point is in the native list's client coordinates. Without a window the index is -1 and
    // the flags stay 0.
    LVHITTESTINFO hit = {};
    hit.pt = POINT{x, y};
    *index = m_wnd.m_hWnd ? static_cast<int>(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) : -1;
    if (flags)
        *flags = hit.flags;
    return S_OK;
}

HRESULT CFqListCtrl::put_itemHeight(int height)
{
    m_wnd.SetItemHeight(height);
    return S_OK;
}

HRESULT CFqListCtrl::SetNoHeader(BOOL noHeader)
{
    if (noHeader)
        ModifyStyle(0, LVS_NOCOLUMNHEADER);
    else
        ModifyStyle(LVS_NOCOLUMNHEADER, 0);
    return S_OK;
}

HRESULT CFqListCtrl::SetRedraw(BOOL redraw)
{
    Send(WM_SETREDRAW, redraw);
    return S_OK;
}

HRESULT CFqListCtrl::SetColumnWidth(int column, int width)
{
    // Only the low 16 bits of the width travel in the message: 300 arrives as 300, but 70000 would
    // arrive as 4464.
    Send(LVM_SETCOLUMNWIDTH, column, MAKELPARAM(LOWORD(width), 0));
    return S_OK;
}

HRESULT CFqListCtrl::GetColumnWidth(int column, int *width)
{
    if (!width)
        return E_FAIL;
    *width = static_cast<int>(Send(LVM_GETCOLUMNWIDTH, column));
    return S_OK;
}

HRESULT CFqListCtrl::GetCheckState(int index, int column, int *state)
{
    // Checks live in the item object, per column, and not in the native row's state, so a row
    // without an item has none to report.
    IFqListItem *item = m_wnd.ItemAt(index);
    if (!state || !item)
        return E_FAIL;
    return item->GetSubItemCheck(column, state);
}

HRESULT CFqListCtrl::SetCheckState(int index, int column, int state)
{
    IFqListItem *item = m_wnd.ItemAt(index);
    if (!item)
        return E_FAIL;
    item->SetSubItemCheck(column, state);
    // The native list knows nothing of the item's change, so the row has to be redrawn by hand.
    m_wnd.RedrawRow(index);
    return S_OK;
}

HRESULT CFqListCtrl::EnsureVisible(int index)
{
    Send(LVM_ENSUREVISIBLE, index, FALSE);
    return S_OK;
}

HRESULT CFqListCtrl::SetColumnImageSize(int column, int width, int height)
{
    m_wnd.SetColumnImageSize(column, width, height);
    return S_OK;
}

HRESULT CFqListCtrl::GetStyle(DWORD *style)
{
    if (!style)
        return E_FAIL;
    *style = m_wnd.m_hWnd ? static_cast<DWORD>(::GetWindowLongW(m_wnd.m_hWnd, GWL_STYLE)) : 0;
    return S_OK;
}

HRESULT CFqListCtrl::AddStyle(DWORD bits)
{
    ModifyStyle(0, bits);
    return S_OK;
}

HRESULT CFqListCtrl::put_clrText(DWORD value)
{
    // Stored for later drawing; no repaint is asked for here, so a caller that changes it on a
    // visible list has to call Invalidate.
    m_wnd.textColor = value;
    return S_OK;
}

HRESULT CFqListCtrl::put_hClrText(DWORD value)
{
    m_wnd.Header().SetTextColor(value);
    return S_OK;
}

HRESULT CFqListCtrl::put_imgToMargin(int value)
{
    m_wnd.imgToMargin = value;
    return S_OK;
}

HRESULT CFqListCtrl::put_textToImg(int value)
{
    m_wnd.textToImg = value;
    return S_OK;
}

HRESULT CFqListCtrl::put_hArrowToText(int value)
{
    m_wnd.Header().SetArrowGap(value);
    return S_OK;
}

HRESULT CFqListCtrl::put_titleBg(IFqDraw *draw)
{
    m_wnd.Header().SetBackground(draw);
    return S_OK;
}

HRESULT CFqListCtrl::put_titleHightLightBg(IFqDraw *draw)
{
    m_wnd.Header().SetHotBackground(draw);
    return S_OK;
}

HRESULT CFqListCtrl::put_titleDownBg(IFqDraw *draw)
{
    m_wnd.Header().SetDownBackground(draw);
    return S_OK;
}

HRESULT CFqListCtrl::put_titleLine(IFqDraw *draw)
{
    m_wnd.Header().SetSeparator(draw);
    return S_OK;
}

HRESULT CFqListCtrl::put_itemBg(IFqDraw *draw)
{
    m_wnd.itemBg = draw;
    return S_OK;
}

HRESULT CFqListCtrl::put_itemBgOdd(IFqDraw *draw)
{
    m_wnd.itemBgOdd = draw;
    return S_OK;
}

HRESULT CFqListCtrl::put_itemBgHighlight(IFqDraw *draw)
{
    m_wnd.itemBgHighlight = draw;
    return S_OK;
}

HRESULT CFqListCtrl::put_arrowUp(IFqDraw *draw)
{
    // SetArrows takes the pair, so the other arrow is read back and passed along; a null in its
    // place would replace it.
    m_wnd.Header().SetArrows(draw, m_wnd.Header().ArrowDown());
    return S_OK;
}

HRESULT CFqListCtrl::get_arrowUp(IFqDraw **draw)
{
    return FqGetObject(atl::CComPtr<IFqDraw>(m_wnd.Header().ArrowUp()), draw, E_FAIL);
}

HRESULT CFqListCtrl::put_arrowDown(IFqDraw *draw)
{
    // The same pairing the other way round: the up arrow is kept.
    m_wnd.Header().SetArrows(m_wnd.Header().ArrowUp(), draw);
    return S_OK;
}

HRESULT CFqListCtrl::get_arrowDown(IFqDraw **draw)
{
    return FqGetObject(atl::CComPtr<IFqDraw>(m_wnd.Header().ArrowDown()), draw, E_FAIL);
}

HRESULT CFqListCtrl::put_canClickColumn(BOOL can)
{
    m_wnd.SetCanClickColumn(can);
    return S_OK;
}

HRESULT CFqListCtrl::put_canEditItem(BOOL can)
{
    m_wnd.SetEditing(can);
    return S_OK;
}

// The six texture setters differ only in the slot they fill, checked or unchecked in three states
// each, and each passes on the answer of PutCheckTexture.
HRESULT CFqListCtrl::put_uncheckedNormalTexture(BSTR file) { return m_wnd.PutCheckTexture(CFqListWnd::kUncheckedNormal, file); }
HRESULT CFqListCtrl::put_uncheckedHighlightTexture(BSTR file) { return m_wnd.PutCheckTexture(CFqListWnd::kUncheckedHot, file); }
HRESULT CFqListCtrl::put_uncheckedPushedTexture(BSTR file) { return m_wnd.PutCheckTexture(CFqListWnd::kUncheckedPushed, file); }
HRESULT CFqListCtrl::put_checkedNormalTexture(BSTR file) { return m_wnd.PutCheckTexture(CFqListWnd::kCheckedNormal, file); }
HRESULT CFqListCtrl::put_checkedHighlightTexture(BSTR file) { return m_wnd.PutCheckTexture(CFqListWnd::kCheckedHot, file); }
HRESULT CFqListCtrl::put_checkedPushedTexture(BSTR file) { return m_wnd.PutCheckTexture(CFqListWnd::kCheckedPushed, file); }

HRESULT CFqListCtrl::put_dataFields(BSTR fields)
{
    // The position of a piece is the column it fills: "name|size" takes column 0 from the key name
    // and column 1 from size. Rows already made keep their texts until the next fill.
    m_fields = FqSplitCells(fields ? fields : L"");
    return S_OK;
}

HRESULT CFqListCtrl::put_dataSource(BSTR reference)
{
    const HRESULT hr = m_source.Bind(reference);
    // Runs even when Bind fails or the reference is empty: the former binding has ended by then,
    // Items gives null, and the fill only takes the old source's rows away.
    FillFromSource();
    return hr;
}

void CFqListCtrl::ItemSourceChanged() { FillFromSource(); }

void CFqListCtrl::FillFromSource()
{
    int count = 0;
    GetItemCount(&count);
    // Goes from the last row to the first, because a deletion shifts only the rows after it, and
    // those have been visited. It stops early once no remembered row is left.
    for (int row = count - 1; row >= 0 && !m_sourceRows.empty(); --row) {
        atl::CComPtr<IFqListItem> item;
        if (FAILED(GetItem(row, &item)) || !item)
            continue;
        // Rows are matched by object and not by index, because a sort or another insertion may
        // have moved them.
        for (auto made = m_sourceRows.begin(); made != m_sourceRows.end(); ++made)
            if (made->p == item.p) {
                DeleteItem(row);
                m_sourceRows.erase(made);
                // The erase has made the iterator invalid, and an item is remembered once, so the
                // search ends here.
                break;
            }
    }
    // What remains are rows that were already gone from the list; only their references are
    // dropped.
    m_sourceRows.clear();
    atl::CComPtr<IJvArray> rows = m_source.Items();
    // With no array to show, the list keeps just the rows that others inserted.
    if (!rows)
        return;
    // No exit lies between this and the SetRedraw(TRUE) at the end; a return added in the loop
    // would leave the list without drawing.
    SetRedraw(FALSE);
    // Counts inserted rows apart from the entries, so a skipped entry leaves no gap: if the second
    // of three entries is skipped, the third becomes row 1. Starting at 0 puts the source's rows
    // ahead of the others.
    int at = 0;
    for (int i = 0; i < rows->GetCount(); ++i) {
        atl::CComPtr<IJvData> entry, data;
        atl::CComPtr<IFqListItem> item;
        if (FAILED(rows->GetData(i, &entry)) || !entry || FAILED(Util::Data::CreateJvData(&data)) || !data ||
            FAILED(Util::Fq::CreateObject(IID_IFqListItem, item)) || !item)
            continue; // an entry that is not a node gives no row
        for (size_t c = 0; c < m_fields.size(); ++c) {
            CJvStringW text;
            // A missing key, or a value that gives no text, leaves that cell unset and the row is
            // still made.
            if (entry->HasKey(m_fields[c].c_str()) && SUCCEEDED(FqDataValueText(entry, m_fields[c].c_str(), text)))
                item->SetSubItemText(static_cast<int>(c), CJvBSTR(text));
        }
        // The row's own copy: a sort writes its column and direction into the row's data.
        entry->CopyTo(data);
        item->SetData(data);
        if (SUCCEEDED(InsertItem(at, item))) {
            // Only a row that really went in is remembered, since this list decides what the next
            // fill deletes.
            m_sourceRows.push_back(item);
            ++at;
        }
    }
    SetRedraw(TRUE);
}
