/*
 * Keeps the items of the combo box and shows them as rows of equal height in a scrolling view
 * inside a floating window. The view holds one content frame as tall as all rows together; a
 * message hook on that frame paints the rows and turns pointer positions into row indices. Two
 * indices drive it, the hot row that is drawn highlighted and the selected row, with -1 for none.
 * Selection calls and clicks store the new index first and then tell the owner box through Notify.
 * Rows are laid out when the window's size changes, not when items are added.
 */
#include "CFqComboBoxList2.h"

#include <algorithm>

#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "../FqComboShared.h"

namespace {

// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in an
// item's text from being taken as an underline mark.
const UINT kRowFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

} // namespace

CFqComboBoxList2::CFqComboBoxList2()
    : m_owner(nullptr), m_itemHeight(kDefaultItemHeight), m_itemBorder{2, 2, 2, 2}, m_listBorder{2, 2, 2, 2},
      m_normalTextColor(kNormalTextColor), m_highlightTextColor(kHighlightTextColor), m_hot(-1), m_selected(-1)
{
    m_hook.Create(this)->BindHandle(&CFqComboBoxList2::OnContentMsg);
}

CFqComboBoxList2::~CFqComboBoxList2() { m_hook.Reset(); }

HRESULT CFqComboBoxList2::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqFloatingWnd::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    IFqFrame *self = GetSelfFrame(); // borrowed
    if (FAILED(FqComboMakeListView(self, m_listBorder, nullptr, m_view, m_content)))
        return E_FAIL;
    // The content is a separate frame, so its messages do not come through HandleFrameMsg; the
    // hook brings them to OnContentMsg.
    atl::CComQIPtr<IFqMsgHookSupporter> hooks(m_content);
    if (hooks)
        hooks->AddMsgHook(m_hook.Get());

    // Attaching puts the default height back, so a height of one's own has to be set afterwards.
    // The scroll step is kept equal to one row.
    m_itemHeight = kDefaultItemHeight;
    m_view->put_scrollStep(0, m_itemHeight);
    put_ncHitTest(HTCLIENT);
    atl::CComQIPtr<IFqWin> win(self);
    if (win)
        win->put_fixPosition(TRUE);
    return S_OK;
}

HRESULT CFqComboBoxList2::Uninit()
{
    // Cleared first, so that nothing during the teardown can reach the box through Notify.
    m_owner = nullptr;
    if (m_content) {
        atl::CComQIPtr<IFqMsgHookSupporter> hooks(m_content);
        // The hook is removed while the content still exists, and before it is detached, so the
        // detaching does not call back here.
        if (hooks)
            hooks->DelMsgHook(m_hook.Get());
        m_content->Detach();
    }
    m_content = nullptr;
    if (m_view)
        m_view->Detach();
    m_view = nullptr;
    m_normalDraw = nullptr;
    m_highlightDraw = nullptr;
    return CFqFloatingWnd::Uninit();
}

// The width of -1 stands for no wish of its own; the box gives the list its own width. The height
// is the borders plus all rows: with borders of 2 and 2 and five rows of 20 it is 104.
HRESULT CFqComboBoxList2::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    size->cx = -1;
    size->cy = m_listBorder.top + m_listBorder.bottom + m_itemHeight * static_cast<int>(m_items.size());
    return S_OK;
}

// ---- properties

HRESULT CFqComboBoxList2::put_itemNormalBkg(IFqDraw *draw)
{
    m_normalDraw = draw;
    return S_OK;
}

HRESULT CFqComboBoxList2::put_itemHighlightBkg(IFqDraw *draw)
{
    m_highlightDraw = draw;
    return S_OK;
}

HRESULT CFqComboBoxList2::put_itemHeight(int height)
{
    m_itemHeight = height;
    // Keeps one scroll step equal to one row. The content's own height is worked out again in
    // LayoutContent, at the next size change.
    if (m_view)
        m_view->put_scrollStep(0, height);
    return S_OK;
}

HRESULT CFqComboBoxList2::put_itemNormalTextColor(DWORD argb)
{
    m_normalTextColor = argb;
    return S_OK;
}

HRESULT CFqComboBoxList2::put_itemHighlightTextColor(DWORD argb)
{
    m_highlightTextColor = argb;
    return S_OK;
}

HRESULT CFqComboBoxList2::put_itemBorder(int left, int top, int right, int bottom)
{
    m_itemBorder = {left, top, right, bottom};
    return S_OK;
}

HRESULT CFqComboBoxList2::put_listBorderSize(int left, int top, int right, int bottom)
{
    m_listBorder = {left, top, right, bottom};
    if (m_view)
        m_view->put_margin(m_listBorder);
    return S_OK;
}

HRESULT CFqComboBoxList2::put_scrollviewConfig(BSTR config)
{
    if (!config)
        return E_INVALIDARG;
    if (!m_view)
        return E_FAIL;
    return m_view->put_config(config);
}

HRESULT CFqComboBoxList2::SetOwner(IFqComboBox2 *box)
{
    m_owner = box;
    return S_OK;
}

// ---- items

HRESULT CFqComboBoxList2::AddString(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    m_items.push_back(Item{FqTextOf(text), 0});
    return S_OK;
}

HRESULT CFqComboBoxList2::InsertString(int index, BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    // Any index that is not an existing row, -1 and the count included, appends instead of
    // failing.
    if (!Valid(index))
        return AddString(text);
    m_items.insert(m_items.begin() + index, Item{FqTextOf(text), 0});
    // Keeps the selection on the same item. With row 2 selected, an insert at 1 or 2 moves it to
    // 3, and an insert at 3 leaves it at 2.
    if (m_selected >= index)
        ++m_selected;
    return S_OK;
}

// The index -1 clears the whole list. Otherwise the selection stays with its item: with row 3
// selected, deleting row 1 makes it 2, and deleting row 3 itself leaves none. The owner is not
// notified.
HRESULT CFqComboBoxList2::DeleteString(int index)
{
    if (index == -1) {
        m_items.clear();
        m_selected = -1;
        return S_OK;
    }
    // Any other index outside the items deletes nothing.
    if (!Valid(index))
        return E_INVALIDARG;
    m_items.erase(m_items.begin() + index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    return S_OK;
}

// Looks for an exact match of the whole text, case included, from start to the end without
// wrapping round. A start outside the items means 0. Finding nothing is still S_OK, with -1 in the
// index.
HRESULT CFqComboBoxList2::FindString(int start, BSTR text, int *index)
{
    if (!text || !index)
        return E_INVALIDARG;
    *index = -1;
    if (!Valid(start))
        start = 0;
    const std::wstring wanted = FqTextOf(text);
    for (int i = start; i < static_cast<int>(m_items.size()); ++i)
        if (m_items[i].text == wanted) {
            *index = i;
            break;
        }
    return S_OK;
}

// The out pointer must hold null on entry, so that no string of the caller's is overwritten. The
// caller frees the result with SysFreeString.
HRESULT CFqComboBoxList2::GetLBText(int index, BSTR *text)
{
    if (!Valid(index) || !text || *text)
        return E_FAIL;
    *text = ::SysAllocStringLen(m_items[index].text.c_str(), static_cast<UINT>(m_items[index].text.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqComboBoxList2::GetCount(int *count) { return FqGetValue(static_cast<int>(m_items.size()), count, kNullOutAnswer); }

// An index outside the items is refused, so -1 cannot be used to clear the selection. The new
// index is stored before Notify because the owner reads the row back during that call. Notify is
// sent even when the index is unchanged; the owner compares old and new. TRUE makes the owner
// leave an open list open.
HRESULT CFqComboBoxList2::SetCurSel(int index)
{
    const int old = m_selected;
    if (!Valid(index))
        return E_FAIL;
    m_selected = m_hot = index;
    if (m_content)
        m_content->Invalidate(nullptr);
    BringIntoView(index);
    Notify(old, index, TRUE);
    return S_OK;
}

HRESULT CFqComboBoxList2::GetCurSel(int *index) { return FqGetValue(m_selected, index, kNullOutAnswer); }

HRESULT CFqComboBoxList2::SelectString(BSTR text)
{
    if (!text)
        return E_FAIL;
    const int old = m_selected;
    const std::wstring wanted = FqTextOf(text);
    // Without a match the selection stays as it was, and the owner is then told of an old and a
    // new index that are equal.
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        if (m_items[i].text == wanted) {
            m_selected = m_hot = i;
            break;
        }
    if (m_content)
        m_content->Invalidate(nullptr);
    if (m_selected != -1)
        BringIntoView(m_selected);
    Notify(old, m_selected, TRUE);
    return S_OK;
}

// An index outside the items is ignored and still answers S_OK, unlike GetItemData, which fails.
HRESULT CFqComboBoxList2::SetItemData(int index, int value)
{
    if (Valid(index))
        m_items[index].data = value;
    return S_OK;
}

HRESULT CFqComboBoxList2::GetItemData(int index, int *value)
{
    if (!Valid(index) || !value)
        return E_FAIL;
    *value = m_items[index].data;
    return S_OK;
}

// A positive n moves towards the first row, a negative one towards the last.
HRESULT CFqComboBoxList2::ScrollLines(int n)
{
    if (!m_view)
        return S_OK;
    return m_view->ScrollBy(0, n * m_itemHeight);
}

HRESULT CFqComboBoxList2::GetHotItem(int *index) { return FqGetValue(m_hot, index, kNullOutAnswer); }

void CFqComboBoxList2::Notify(int oldIndex, int newIndex, BOOL byKeyboard)
{
    if (m_owner)
        m_owner->OnSelChange(oldIndex, newIndex, byKeyboard);
}

// ---- the rows

RECT CFqComboBoxList2::VisibleRect()
{
    // The shown part of the content, in content coordinates, which the row rectangles use too.
    // With a scroll offset of 40 and a view of 180 by 100 the answer is 0, 40, 180, 140.
    if (!m_view)
        return RECT{0, 0, 0, 0};
    POINT p = {0, 0};
    RECT v = {0, 0, 0, 0};
    m_view->GetScrollOffset(&p);
    m_view->GetViewRect(&v);
    return RECT{0, p.y, v.right - v.left, p.y + (v.bottom - v.top)};
}

// Scrolls by the least distance that shows the whole row, and not at all when it is in view. With
// rows of 20 and 0 to 80 visible, row 5 spans 100 to 120, so the step is 80 - 120 = -40 and the
// offset becomes 40.
void CFqComboBoxList2::BringIntoView(int index)
{
    if (!m_view || !Valid(index))
        return;
    const RECT r = VisibleRect();
    const int top = index * m_itemHeight;
    if (top < r.top)
        m_view->ScrollBy(0, r.top - top);
    else if (r.bottom < top + m_itemHeight)
        m_view->ScrollBy(0, r.bottom - (top + m_itemHeight));
}

// Takes a point in content coordinates and tests only rows that are at least partly visible. The
// answer is -1 for a point on none of them, such as the space below the last row.
int CFqComboBoxList2::HitTest(POINT p)
{
    const RECT r = VisibleRect();
    if (IsRectEmpty(&r))
        return -1;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const RECT row = {r.left, i * m_itemHeight, r.right, (i + 1) * m_itemHeight};
        if (row.bottom <= r.top)
            continue;
        if (row.top >= r.bottom)
            break;
        if (FqComboInRect(row, p))
            return i;
    }
    return -1;
}

void CFqComboBoxList2::LayoutContent()
{
    if (!m_view || !m_content || CheckLocked())
        return;
    RECT v = {0, 0, 0, 0};
    m_view->GetViewRect(&v);
    const int width = v.right - v.left;
    const int height = m_itemHeight * static_cast<int>(m_items.size());
    // Giving the content its height can make the scroll bar appear and narrow the view, which is
    // why the view is measured a second time. If 180 shrinks to 164, the rows are set again at
    // 164.
    m_content->put_rect(RECT{0, 0, width, height});
    m_view->GetViewRect(&v);
    // The bar came or went: the rows take the new width.
    if (v.right - v.left != width)
        m_content->put_rect(RECT{0, 0, v.right - v.left, height});
    Invalidate(nullptr);
}

void CFqComboBoxList2::PaintRows(UINT_PTR canvas)
{
    const RECT r = VisibleRect();
    if (!canvas || IsRectEmpty(&r))
        return;
    atl::CComPtr<IFqFontString> text;
    if (!CreateFontStringElement(&text))
        return;
    text->put_format(kRowFormat);
    atl::CComQIPtr<IFqFrame> owner(m_owner);
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        RECT row = {r.left, i * m_itemHeight, r.right, (i + 1) * m_itemHeight};
        // Rows above the visible part are skipped and the first one below it ends the loop, so a
        // long list paints only what shows.
        if (row.bottom <= r.top)
            continue;
        if (row.top >= r.bottom)
            break;
        const bool hot = i == m_hot;
        // The owner is offered the row first, with its canvas, rectangle, data and highlight. If
        // it reports the row handled, nothing of the standard drawing follows for that row.
        if (owner) {
            tagComboList2DrawItemArg record = {};
            InitBaseArg48(reinterpret_cast<tagBaseArg48 *>(&record));
            record.dwMsgId = FQMSG_CUSTOMDRAWITEM;
            record.bHighlighted = hot;
            record.hCanvas = canvas;
            record.rcItem = row;
            record.nItemData = m_items[i].data;
            BOOL handled = FALSE;
            LRESULT result = 0;
            Util::Fq::DispatchFrameMsg(owner, reinterpret_cast<tagBaseArg *>(&record), &handled, &result, TRUE);
            if (handled)
                continue;
        }
        // Without a picture for this state the row gets no background, and only its text is drawn.
        if (IFqDraw *background = hot ? m_highlightDraw : m_normalDraw) // borrowed
            background->Draw(canvas, &row);
        RECT inner = {row.left + m_itemBorder.left, row.top + m_itemBorder.top, row.right - m_itemBorder.right,
                      row.bottom - m_itemBorder.bottom};
        text->put_color(hot ? m_highlightTextColor : m_normalTextColor);
        text->put_text(CJvBSTR(m_items[i].text.c_str()));
        text->Draw(canvas, &inner);
    }
}

HRESULT CFqComboBoxList2::OnContentMsg(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *continueRoute,
                                       BOOL *passOn)
{
    if (!record || !m_content || !atl::IsSameObject(target, m_content))
        return S_OK;
    switch (record->dwMsgId) {
    case FQMSG_PAINT:
        // The rows are the content's whole picture.
        if (passOn)
            *passOn = FALSE;
        if (continueRoute)
            *continueRoute = FALSE;
        if (record->dwSize >= sizeof(tagPaintArg))
            PaintRows(reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas));
        break;
    case FQMSG_MOUSEMOVE:
    case FQMSG_MOUSEENTER: {
        const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
        POINT p = {arg->x, arg->y};
        // The mouse record is in screen coordinates, while HitTest works in those of the content.
        Util::Fq::ScreenPoint2ClientPoint(m_content, p);
        const int hot = HitTest(p);
        // Repaints only when the pointer reaches another row, not on every move. Off the rows the
        // hot index becomes -1.
        if (hot != m_hot) {
            m_hot = hot;
            m_content->Invalidate(nullptr);
        }
        break;
    }
    case FQMSG_LCLICK: {
        const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
        POINT p = {arg->x, arg->y};
        Util::Fq::ScreenPoint2ClientPoint(m_content, p);
        const int old = m_selected;
        // A click on no row gives -1. FALSE marks the change as made by mouse, which makes the
        // owner close the list.
        m_selected = HitTest(p);
        Notify(old, m_selected, FALSE);
        break;
    }
    default:
        break;
    }
    return S_OK;
}

HRESULT CFqComboBoxList2::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                         BOOL *continueRoute)
{
    if (record && atl::IsSameObject(target, GetSelfFrame())) {
        if (record->dwMsgId == FQMSG_SHOWWINDOW) {
            const bool shown = reinterpret_cast<const tagShowWindowArg *>(record)->dwShown != 0;
            // Showing and hiding both put the highlight back on the selection, so a row the
            // pointer last crossed does not stay lit.
            m_hot = m_selected;
            if (shown && m_selected != -1 && m_view) {
                // The selection becomes the top row.
                POINT p = {0, 0};
                m_view->GetScrollOffset(&p);
                // The step is the current offset minus the row's top. At offset 40 with row 5 of
                // height 20 it is 40 - 100 = -60, which brings the offset to 100, the top of that
                // row.
                m_view->ScrollBy(0, p.y - m_selected * m_itemHeight);
            }
        } else if (record->dwMsgId == FQMSG_SIZECHANGE) {
            // The base handles the new size first, since LayoutContent measures the view
            // afterwards.
            HRESULT hr = CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
            LayoutContent();
            return hr;
        }
    }
    return CFqFloatingWnd::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqComboBoxList2::PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                          BOOL *continueRoute)
{
    // The shared hit test has the first say; what it answers does not reach the base.
    if (FqComboListHitTest(record, handled, result, continueRoute))
        return S_OK;
    return CFqFloatingWnd::PreviewFrameMsg(target, record, handled, result, continueRoute);
}
