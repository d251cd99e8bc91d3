/*
 * Runs the native tree window: turns its messages and notifications into events for the owner and
 * adds multiple selection, per-item data and sorting by that data. Items inserted here carry a key
 * in their lParam, a 1-based index into m_keyed, so a sort finds their data without asking the
 * control. m_keys leads from handle to key, while m_hostParams and m_hostValues track lParams the
 * host wrote itself, so that new keys avoid them. Inserts, lParam writes and deletions pass
 * through the message handlers, which keep these tables in step. Painting goes to the painter.
 */
#include "CFqTreeViewWnd.h"

#include <vector>

#include "controls/lists/FqNativeListKit.h"
#include "controls/native/FqNativeChild.h"
#include "elements/windows/FqMsgReflect.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "layout/CJvWinSBService.h"
#include "runtime/FqLog.h"

namespace {

// The control sends these to its parent; reflection brings them back here, WM_NOTIFY as
// OCM_NOTIFY.
const UINT kReflected[] = {WM_NOTIFY, WM_DRAWITEM};
const DWORD kDefaultStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const size_t kFirstTextBuffer = 256;

// Handles travel through the interfaces as DWORD. H and D are inverses for handles that fit in 32
// bits.
HTREEITEM H(DWORD item)
{
    return reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(item));
}

DWORD D(HTREEITEM item)
{
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(item));
}


// What a sort hands the callback: the window that knows the items by their keys, and the comparer.
struct SortContext {
    const CFqTreeViewWnd *wnd;
    IFqElementSort *comparer; // borrowed: the caller holds it for the sort
};

// The comparer is asked about the two items' data objects, handed in its element slots: TRUE puts the
// first before the second, anything else after it. Items without data are equal to every item.
int CALLBACK CompareItems(LPARAM left, LPARAM right, LPARAM context)
{
    const SortContext *sort = reinterpret_cast<const SortContext *>(context);
    if (!sort || !sort->comparer)
        return 0;
    // Both data objects are held for the call, because the comparer is outside code that may
    // replace an item's data while it runs.
    atl::CComPtr<IJvData> first(sort->wnd->KeyedData(left)), second(sort->wnd->KeyedData(right));
    if (!first || !second)
        return 0;
    atl::CComPtr<IFqElementSort> comparer(sort->comparer);
    // Starts as FALSE, so a comparer that fails without writing it places the first item after the
    // second.
    BOOL before = FALSE;
    comparer->Compare(reinterpret_cast<IFqElement *>(first.p), reinterpret_cast<IFqElement *>(second.p), &before);
    return before ? -1 : 1;
}

} // namespace

CFqTreeViewWnd::CFqTreeViewWnd()
    : m_owner(nullptr), m_imageList(nullptr), m_imageOn(FALSE), m_imageWidth(16), m_imageHeight(16), m_multi(FALSE),
      m_anchor(0), m_pending(0), m_pendingOn(false), m_writingKey(false), m_sorting(0), m_selectedByClick(0),
      m_editCommand(false)
{
}

CFqTreeViewWnd::~CFqTreeViewWnd()
{
    // Destroyed first, while the members that the WM_DESTROY handling uses still exist. That
    // handling frees the image list too, so the test below finds a list only if none was freed
    // there.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_forwarder.Detach();
    if (m_imageList)
        ImageList_Destroy(m_imageList);
    m_painter.Release();
    m_stores.Clear();
}

HWND CFqTreeViewWnd::CreateTree(HWND parent, DWORD style, DWORD exStyle)
{
    FqRegisterCommonControls(ICC_TREEVIEW_CLASSES);
    RECT empty = {0, 0, 0, 0};
    // A style of zero counts as not given and takes the default. The window starts with no size
    // and has to be placed afterwards.
    return Create(parent, &empty, nullptr, style ? style : kDefaultStyle, exStyle);
}

void CFqTreeViewWnd::Fire(int eventId, IJvData *bag)
{
    if (!m_owner)
        return;
    atl::CComPtr<IJvData> fresh(bag);
    // Events without values still get a bag, so the owner is not handed the null that was passed
    // in.
    if (!fresh)
        fresh = FqNewEventBag();
    m_owner->FireTreeEvent(eventId, fresh);
}

void CFqTreeViewWnd::FirePoint(int eventId, int x, int y)
{
    if (!m_owner)
        return;
    atl::CComPtr<IJvData> bag = FqNewEventBag();
    if (bag) {
        bag->PutInt(L"x", x);
        bag->PutInt(L"y", y);
    }
    Fire(eventId, bag);
}

// For notifications that carry no position: takes the cursor's place at this moment, in client
// coordinates.
void CFqTreeViewWnd::FireCursorPoint(int eventId)
{
    if (!m_owner)
        return;
    POINT p = {0, 0};
    ::GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    FirePoint(eventId, p.x, p.y);
}

void CFqTreeViewWnd::FireSelChanged(DWORD oldItem, DWORD newItem)
{
    if (!m_owner)
        return;
    atl::CComPtr<IJvData> bag = FqNewEventBag();
    if (bag) {
        bag->PutDWORD(L"dwItemOld", oldItem);
        bag->PutDWORD(L"dwItemNew", newItem);
    }
    Fire(FQEVT_TREE_SELCHANGED, bag);
}

void CFqTreeViewWnd::FireExpand(int eventId, const NMTREEVIEWW *record)
{
    if (!m_owner)
        return;
    atl::CComPtr<IJvData> bag = FqNewEventBag();
    if (bag) {
        bag->PutDWORD(L"itemOld", D(record->itemOld.hItem));
        bag->PutDWORD(L"itemNew", D(record->itemNew.hItem));
        bag->PutBOOL(L"itemOldState", (record->itemOld.state & TVIS_EXPANDED) != 0);
        bag->PutBOOL(L"itemNewState", (record->itemNew.state & TVIS_EXPANDED) != 0);
    }
    Fire(eventId, bag);
}

// A case that leaves handled TRUE ends the message with its result. One that sets it to FALSE has
// done its part, such as firing an event, and the message goes on to FqNativeChildLeftOver.
BOOL CFqTreeViewWnd::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD)
{
    result = 0;
    BOOL handled = TRUE;
    switch (message) {
    case WM_CREATE:
        for (UINT reflected : kReflected)
            FqReflect::ModifyReflectMsg(m_hWnd, reflected, TRUE);
        handled = FALSE;
        break;
    case WM_DESTROY: {
        atl::CComPtr<IJvWinSBService> scrollBars;
        if (Util::Fq::GetWinSBService(&scrollBars) && scrollBars)
            scrollBars->RemoveWindow(m_hWnd);
        for (UINT reflected : kReflected)
            FqReflect::ModifyReflectMsg(m_hWnd, reflected, FALSE);
        // Takes the list away from the control before it is destroyed, so the control never refers
        // to a freed list.
        DefWindowProc(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
        if (m_imageList)
            ImageList_Destroy(m_imageList);
        m_imageList = nullptr;
        ForgetAllItems(); // the control's items go with it, unreported
        handled = FALSE;
        break;
    }
    case TVM_INSERTITEMA:
    case TVM_INSERTITEMW:
        result = OnInsertItem(message, wParam, lParam);
        break;
    case TVM_SETITEMA:
    case TVM_SETITEMW:
        result = OnSetItem(message, wParam, lParam);
        break;
    case TVM_DELETEITEM:
        // When refused, the message ends here with result 0, which the sender reads as failure.
        // Otherwise it goes on to the control, whose deletion notices then clean the tables.
        handled = RefusedInSort(L"deleting an item", message);
        break;
    case TVM_EXPAND:
        // Collapsing with a reset deletes the children.
        handled = (wParam & TVE_COLLAPSERESET) && RefusedInSort(L"collapsing with a reset", message);
        break;
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB:
        result = OnSort(message, wParam, lParam);
        break;
    case WM_SETFOCUS:
        Fire(FQEVT_TREE_SETFOCUS);
        handled = FALSE;
        break;
    case WM_KILLFOCUS:
        Fire(FQEVT_TREE_KILLFOCUS);
        handled = FALSE;
        break;
    case WM_PAINT:
        m_painter.Paint(*this);
        break;
    case WM_ERASEBKGND:
        // Claims the background as erased without touching it; the painter covers the area in one
        // copy, and erasing first would flicker.
        result = 1;
        break;
    case WM_KEYDOWN: {
        // The control takes the highlight only from the old caret item when it moves the caret, so
        // other selected items would stay highlighted unless cleared before it sees the key.
        if (wParam == VK_UP || wParam == VK_DOWN)
            ClearSelection();
        atl::CComPtr<IJvData> bag = m_owner ? FqNewEventBag() : nullptr;
        if (bag) {
            bag->PutDWORD(L"uKey", static_cast<DWORD>(wParam));
            bag->PutInt(L"nRepeat", LOWORD(lParam));
            bag->PutDWORD(L"uFlag", HIWORD(lParam));
        }
        Fire(FQEVT_TREE_KEYDOWN, bag);
        handled = FALSE;
        break;
    }
    case WM_HSCROLL:
        if (::GetWindowLongW(m_hWnd, GWL_STYLE) & TVS_FULLROWSELECT)
            InvalidateSelectedStrips();
        handled = FALSE;
        break;
    case WM_MOUSEMOVE:
        // The casts to short keep the sign: with the mouse captured left of the window, 0xFFFF has
        // to mean -1, not 65535.
        FirePoint(FQEVT_TREE_MOUSEMOVE, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        handled = FALSE;
        break;
    case WM_LBUTTONDOWN: {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // The caret is read before ClickSelect moves it, as the comparison below needs the old
        // one.
        const DWORD hit = HitTestClient(p), caret = Next(0, TVGN_CARET);
        ClickSelect(hit, wParam, true);
        // ClickSelect has already made the item the caret when the control sees the button, so the
        // control takes the click for one on a selected item and may start a label edit. With
        // caret A, a click on B stores B and that edit is refused; another click on B stores 0 and
        // the edit may start.
        m_selectedByClick = hit != caret ? hit : 0;
        FirePoint(FQEVT_TREE_LBUTTONDOWN, p.x, p.y);
        handled = FALSE;
        break;
    }
    case WM_LBUTTONDBLCLK:
        FirePoint(FQEVT_TREE_LDBLCLICK, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        handled = FALSE;
        break;
    case WM_RBUTTONDOWN: {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RightClickSelect(HitTestClient(p));
        FirePoint(FQEVT_TREE_RBUTTONDOWN, p.x, p.y);
        handled = FALSE;
        break;
    }
    case OCM_NOTIFY:
        result = OnNotify(reinterpret_cast<NMHDR *>(lParam), handled);
        break;
    default:
        handled = FALSE;
        break;
    }
    return handled || FqNativeChildLeftOver(m_hWnd, m_forwarder, message, wParam, lParam, result);
}

// handled decides whether the returned value is the final answer. Cases that leave it FALSE only
// observe the notification or fire an event for it.
LRESULT CFqTreeViewWnd::OnNotify(NMHDR *header, BOOL &handled)
{
    handled = FALSE;
    if (!header)
        return 0;
    switch (header->code) {
    case TVN_BEGINLABELEDITW: {
        handled = TRUE;
        const NMTVDISPINFOW *info = reinterpret_cast<const NMTVDISPINFOW *>(header);
        const DWORD item = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(info->item.hItem));
        // An edit requested through EditLabel passes whatever was clicked. A refusal clears the
        // mark, so it stops one edit only.
        if (!m_editCommand && item && item == m_selectedByClick) {
            m_selectedByClick = 0;
            return TRUE; // the click that selected the item: no edit
        }
        Fire(FQEVT_TREE_BEGINLABELEDIT);
        return 0;
    }
    case TVN_ENDLABELEDITW: {
        const NMTVDISPINFOW *info = reinterpret_cast<const NMTVDISPINFOW *>(header);
        atl::CComPtr<IJvData> bag = m_owner ? FqNewEventBag() : nullptr;
        // A cancelled edit arrives with a null text and is reported as an empty string.
        if (bag)
            bag->PutString(L"strText", info->item.pszText ? info->item.pszText : L"");
        Fire(FQEVT_TREE_ENDLABELEDIT, bag);
        handled = TRUE;
        return 0; // the label stays: a listener sets the text it wants
    }
    case TVN_BEGINDRAGW: {
        const NMTREEVIEWW *record = reinterpret_cast<const NMTREEVIEWW *>(header);
        FirePoint(FQEVT_TREE_BEGINDRAG, record->ptDrag.x, record->ptDrag.y);
        handled = TRUE;
        return 0;
    }
    case TVN_ITEMEXPANDINGW:
        FireExpand(FQEVT_TREE_ITEMEXPANDING, reinterpret_cast<const NMTREEVIEWW *>(header));
        // Redrawing stays off until the expanded notification below, so the tree is painted once
        // with its new rows. DefWindowProc sends this straight to the control's own procedure.
        DefWindowProc(WM_SETREDRAW, FALSE, 0);
        return 0;
    case TVN_ITEMEXPANDEDW:
        FireExpand(FQEVT_TREE_ITEMEXPANDED, reinterpret_cast<const NMTREEVIEWW *>(header));
        DefWindowProc(WM_SETREDRAW, TRUE, 0);
        return 0;
    // Both notifications answer 0, so a listener hears of a coming change but cannot stop it
    // through the return value.
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDW: {
        const NMTREEVIEWW *record = reinterpret_cast<const NMTREEVIEWW *>(header);
        if (header->code == TVN_SELCHANGEDW) {
            FireSelChanged(D(record->itemOld.hItem), D(record->itemNew.hItem));
        } else if (m_owner) {
            atl::CComPtr<IJvData> bag = FqNewEventBag();
            if (bag) {
                bag->PutDWORD(L"dwItemOld", D(record->itemOld.hItem));
                bag->PutDWORD(L"dwItemNew", D(record->itemNew.hItem));
            }
            Fire(FQEVT_TREE_SELCHANGING, bag);
        }
        return 0;
    }
    case TVN_DELETEITEMW:
        // For a deletion the control fills in itemOld. After DeleteAllItems the tables are already
        // empty and this finds nothing to remove.
        ItemDeleted(D(reinterpret_cast<const NMTREEVIEWW *>(header)->itemOld.hItem));
        return 0;
    case NM_CUSTOMDRAW:
        handled = TRUE;
        return m_painter.CustomDraw(*this, reinterpret_cast<NMTVCUSTOMDRAW *>(header));
    case NM_CLICK:
        FireCursorPoint(FQEVT_TREE_CLICK);
        return 0;
    case NM_RCLICK:
        FireCursorPoint(FQEVT_TREE_RCLICK);
        return 0;
    default:
        return 0;
    }
}

DWORD CFqTreeViewWnd::HitTestClient(POINT p, UINT *flags) const
{
    TVHITTESTINFO info = {};
    info.pt = p;
    HTREEITEM hit = m_hWnd ? reinterpret_cast<HTREEITEM>(::SendMessageW(m_hWnd, TVM_HITTEST, 0,
                                                                         reinterpret_cast<LPARAM>(&info)))
                           : nullptr;
    if (flags)
        *flags = info.flags;
    return D(hit);
}

// Codes such as TVGN_ROOT and TVGN_CARET need no start item and are called with 0. The answer is 0
// at the end of a walk or without a window, which ends the loops built on it.
DWORD CFqTreeViewWnd::Next(DWORD item, UINT code) const
{
    if (!m_hWnd)
        return 0;
    return static_cast<DWORD>(::SendMessageW(m_hWnd, TVM_GETNEXTITEM, code, static_cast<LPARAM>(item)));
}

UINT CFqTreeViewWnd::ItemState(DWORD item, UINT mask) const
{
    if (!m_hWnd || !item)
        return 0;
    return static_cast<UINT>(::SendMessageW(m_hWnd, TVM_GETITEMSTATE, item, mask));
}

// Only the bits in mask change. The record carries no TVIF_PARAM, so OnSetItem leaves the item's
// key alone.
BOOL CFqTreeViewWnd::SetItemState(DWORD item, UINT state, UINT mask)
{
    if (!m_hWnd)
        return FALSE;
    TVITEMW tv = {};
    tv.mask = TVIF_STATE;
    tv.hItem = H(item);
    tv.state = state;
    tv.stateMask = mask;
    return ::SendMessageW(m_hWnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) != 0;
}

DWORD CFqTreeViewWnd::InsertItemEx(BSTR text, IFqDraw *image, IFqDraw *imageSel, DWORD parent, DWORD insertAfter)
{
    if (!m_hWnd)
        return 0;
    // The key is chosen before the insert so that the item carries it from the start, with no
    // second message to write it.
    const DWORD key = NewKey();
    TVINSERTSTRUCTW insert = {};
    insert.hParent = H(parent);
    insert.hInsertAfter = H(insertAfter);
    // The image indexes stay 0: the item's real images go into the stores below and are drawn by
    // the painter.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text ? text : L"");
    insert.item.lParam = static_cast<LPARAM>(key);
    // Tells OnInsertItem that this lParam is a key and not a value of the host. The handler clears
    // the flag itself; it is cleared again below in case the message never got there.
    m_writingKey = true;
    const DWORD item = static_cast<DWORD>(
        ::SendMessageW(m_hWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    m_writingKey = false;
    if (!item) {
        // A failed or refused insert gives the key back; nothing was bound to it yet.
        m_freeKeys.push_back(key);
        return 0;
    }
    BindKey(key, item);
    m_stores.PutDraw(CFqTreeStores::kImage, item, image);
    m_stores.PutDraw(CFqTreeStores::kSelImage, item, imageSel);
    return item;
}

// Takes a freed key or adds a slot to m_keyed. With three slots the next key is 4; if a host item
// carries the value 4, that slot is passed over and the key is 5. Keys start at 1, so an lParam of
// 0 is never one.
DWORD CFqTreeViewWnd::NewKey()
{
    // A value that one of the host's items carries would name two items: it is left out (its slot
    // stays unused).
    while (!m_freeKeys.empty()) {
        const DWORD key = m_freeKeys.back();
        m_freeKeys.pop_back();
        if (m_hostValues.empty() || !m_hostValues.count(static_cast<LPARAM>(key)))
            return key;
    }
    for (;;) {
        m_keyed.emplace_back();
        const DWORD key = static_cast<DWORD>(m_keyed.size());
        if (m_hostValues.empty() || !m_hostValues.count(static_cast<LPARAM>(key)))
            return key;
    }
}

// Starts the slot without data, so a reused key brings nothing over from its previous item.
void CFqTreeViewWnd::BindKey(DWORD key, DWORD item)
{
    m_keyed[key - 1].item = item;
    m_keyed[key - 1].data = nullptr;
    m_keys[item] = key;
}

// Makes the key available again. Call it only when the item is gone or its lParam has been
// overwritten; otherwise two items could end up with the same key.
void CFqTreeViewWnd::ForgetKey(DWORD item)
{
    auto it = m_keys.find(item);
    if (it == m_keys.end())
        return;
    m_keyed[it->second - 1] = Keyed();
    m_freeKeys.push_back(it->second);
    m_keys.erase(it);
}

// The message passes through OnSetItem like a write by the host, and the flag is what tells the
// two apart.
bool CFqTreeViewWnd::WriteKey(DWORD item, DWORD key)
{
    TVITEMW tv = {};
    tv.mask = TVIF_PARAM;
    tv.hItem = H(item);
    tv.lParam = static_cast<LPARAM>(key);
    m_writingKey = true;
    const bool written = ::SendMessageW(m_hWnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) != 0;
    m_writingKey = false;
    return written;
}

// Gives a key to an item that has none. kRoot is not a real item and has no lParam to write.
void CFqTreeViewWnd::EnsureKey(DWORD item)
{
    if (!m_hWnd || !item || item == kRoot || m_keys.count(item))
        return;
    // An item the tree did not insert (the host's own TVM_INSERTITEM): its lParam becomes a key.
    const DWORD key = NewKey();
    // The host's value is forgotten only once the key has replaced it; after a failed write the
    // item still carries that value.
    if (WriteKey(item, key)) {
        ForgetHostParam(item);
        BindKey(key, item);
    } else {
        m_freeKeys.push_back(key);
    }
}

void CFqTreeViewWnd::ForgetHostParam(DWORD item)
{
    if (m_hostParams.empty())
        return;
    auto it = m_hostParams.find(item);
    if (it == m_hostParams.end())
        return;
    // m_hostValues counts the items that carry each nonzero value. With two host items at 7,
    // deleting one leaves a count of 1, and 7 is still barred as a key.
    auto value = it->second ? m_hostValues.find(it->second) : m_hostValues.end();
    if (value != m_hostValues.end() && --value->second <= 0)
        m_hostValues.erase(value);
    m_hostParams.erase(it);
}

// Called after the control has stored an lParam that is not from this class. Keeps the tables true
// to what the item now carries.
void CFqTreeViewWnd::HostWroteParam(DWORD item, LPARAM value)
{
    auto keyed = m_keys.find(item);
    if (keyed != m_keys.end()) {
        if (static_cast<LPARAM>(keyed->second) == value)
            return; // its key written back as the host read it
        // The item carries the host's value from now on: it is one without data for a sort until it
        // is given data again.
        ForgetKey(item);
    }
    ForgetHostParam(item);
    m_hostParams[item] = value;
    if (!value)
        return;
    // Counted before NewKey is called below, so the replacement key cannot be this same value.
    ++m_hostValues[value];
    // Another item whose key is that value moves to a new key.
    if (value < 1 || static_cast<size_t>(value) > m_keyed.size() || !m_keyed[value - 1].item)
        return;
    // Suppose A has key 3 and the host writes 3 into B. Slot 3 is emptied without being freed, A
    // gets a new key, say 9, and its data moves along. Without this, a sort would take A's data
    // for B.
    const DWORD other = m_keyed[value - 1].item;
    // Holds the data while its slot is reset. NewKey may also grow m_keyed, so no reference into
    // the vector is kept across it.
    atl::CComPtr<IJvData> data = m_keyed[value - 1].data;
    m_keyed[value - 1] = Keyed(); // not free: the host's item carries it
    m_keys.erase(other);
    const DWORD key = NewKey();
    if (WriteKey(other, key)) {
        BindKey(key, other);
        m_keyed[key - 1].data = data;
    } else {
        m_freeKeys.push_back(key);
    }
}

// Data is kept twice: in the stores by handle for reading, and in the key's slot for sorting. Both
// must change together.
HRESULT CFqTreeViewWnd::SetItemData(DWORD item, IJvData *data)
{
    if (item && !Holds(item))
        return E_INVALIDARG;
    // Only real data calls for a key. Clearing the data of an item without one leaves its lParam
    // as the host set it.
    if (data)
        EnsureKey(item);
    const HRESULT hr = m_stores.PutData(item, data);
    auto keyed = m_keys.find(item);
    if (keyed != m_keys.end())
        m_keyed[keyed->second - 1].data = data;
    return hr;
}

IJvData *CFqTreeViewWnd::KeyedData(LPARAM key) const
{
    // An lParam written by the host can be any number, so it may lie outside the table or name a
    // slot without an item. Either way the item counts as having no data.
    if (key < 1 || static_cast<size_t>(key) > m_keyed.size() || !m_keyed[key - 1].item)
        return nullptr;
    return m_keyed[key - 1].data;
}

// Removes every trace of the handle, because the control may give the same value to a later item,
// which would then inherit data or act as the anchor.
void CFqTreeViewWnd::ItemDeleted(DWORD item)
{
    m_stores.Erase(item);
    ForgetKey(item);
    ForgetHostParam(item);
    if (m_anchor == item)
        m_anchor = 0;
    if (m_pending == item)
        m_pending = 0;
    if (m_selectedByClick == item)
        m_selectedByClick = 0;
}

// Keys start again from 1 afterwards, so this is only for when all the items are going.
void CFqTreeViewWnd::ForgetAllItems()
{
    m_stores.Clear();
    m_keyed.clear();
    m_keys.clear();
    m_freeKeys.clear();
    m_hostParams.clear();
    m_hostValues.clear();
    m_anchor = m_pending = m_selectedByClick = 0;
    m_pendingOn = false;
}

// Answers true, and logs, while a sort is running; the caller must then leave the tree alone. A
// message of 0 stands for a direct method call.
bool CFqTreeViewWnd::RefusedInSort(LPCWSTR what, UINT message)
{
    if (!m_sorting)
        return false;
    if (message)
        LogPrintf(JV_LOG_HERE, 2, L"TreeCtrl",
                  L"CFqTreeViewWnd| %s (message 0x%04X) refused: the tree is being sorted", what, message);
    else
        LogPrintf(JV_LOG_HERE, 2, L"TreeCtrl", L"CFqTreeViewWnd| %s refused: the tree is being sorted",
                  what);
    return true;
}

LRESULT CFqTreeViewWnd::OnInsertItem(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Taken and cleared before the control runs, so an insert made from within this one counts as
    // the host's.
    const bool ours = m_writingKey;
    m_writingKey = false;
    if (RefusedInSort(L"inserting an item", message))
        return 0;
    // The A and W records have the same layout.
    const TVINSERTSTRUCTW *insert = reinterpret_cast<const TVINSERTSTRUCTW *>(lParam);
    const LRESULT item = DefWindowProc(message, wParam, lParam);
    // An insert without TVIF_PARAM is recorded with the value 0, which HostWroteParam does not
    // count among the barred values.
    if (item && !ours && insert)
        HostWroteParam(static_cast<DWORD>(item), (insert->item.mask & TVIF_PARAM) ? insert->item.lParam : 0);
    return item;
}

LRESULT CFqTreeViewWnd::OnSetItem(UINT message, WPARAM wParam, LPARAM lParam)
{
    const TVITEMW *tv = reinterpret_cast<const TVITEMW *>(lParam);
    const bool param = tv && (tv->mask & TVIF_PARAM);
    const bool ours = param && m_writingKey;
    // Only a write that includes the lParam uses up the flag; a text or state change in between
    // leaves it for the write it was set for.
    if (param)
        m_writingKey = false;
    const LRESULT set = DefWindowProc(message, wParam, lParam);
    if (set && param && !ours)
        HostWroteParam(D(tv->hItem), tv->lParam);
    return set;
}

LRESULT CFqTreeViewWnd::OnSort(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control sorts an array of the children taken before the first comparison and links them
    // again after the last: an item inserted or deleted meanwhile is lost or linked while freed.
    if (RefusedInSort(L"sorting", message))
        return FALSE;
    // The comparer is outside code and can call back into the tree. While this is above zero, its
    // inserts, deletions and further sorts are refused.
    ++m_sorting;
    const LRESULT sorted = DefWindowProc(message, wParam, lParam);
    --m_sorting;
    return sorted;
}

// False means refused because of a running sort. Without a window there is nothing to delete, and
// that counts as done.
bool CFqTreeViewWnd::DeleteItem(DWORD item)
{
    if (!m_hWnd)
        return true;
    if (item == kRoot)
        return DeleteAllItems();
    if (RefusedInSort(L"deleting an item"))
        return false;
    // The stores forget the item and its descendants as the control reports each one deleted.
    ::SendMessageW(m_hWnd, TVM_DELETEITEM, 0, static_cast<LPARAM>(item));
    return true;
}

bool CFqTreeViewWnd::DeleteAllItems()
{
    // Tested before anything is forgotten; otherwise a refused deletion would leave the items in
    // the tree without their data and keys.
    if (RefusedInSort(L"deleting all items"))
        return false;
    // Every item lies under the root: the stores and the keys empty whole.
    ForgetAllItems();
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TVM_DELETEITEM, 0, static_cast<LPARAM>(kRoot));
    return true;
}

CJvStringW CFqTreeViewWnd::ItemText(DWORD item) const
{
    if (!m_hWnd || !item)
        return CJvStringW();
    std::vector<wchar_t> buffer(kFirstTextBuffer);
    for (;;) {
        TVITEMW tv = {};
        tv.mask = TVIF_TEXT;
        tv.hItem = H(item);
        tv.pszText = buffer.data();
        tv.cchTextMax = static_cast<int>(buffer.size());
        buffer[0] = 0;
        if (!::SendMessageW(m_hWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)))
            return CJvStringW();
        const size_t length = wcsnlen(buffer.data(), buffer.size());
        // The control cuts a long text without saying so, so a text that fills the buffer is taken
        // as cut and read again at twice the size. With 256 characters of room, a length of 254 is
        // accepted and 255 leads to a second read with 512.
        if (length < buffer.size() - 1)
            return CJvStringW(buffer.data());
        buffer.assign(buffer.size() * 2, 0);
    }
}

// The records on the stack suffice because SendMessage returns only after the sort is over. E_FAIL
// also covers a sort refused because another is running.
HRESULT CFqTreeViewWnd::SortChildren(DWORD parent, BOOL recurse, IFqElementSort *comparer)
{
    if (!m_hWnd)
        return E_FAIL;
    // Every item's lParam holds its key since its insertion: the sort asks nothing more of the control.
    atl::CComPtr<IFqElementSort> hold(comparer);
    SortContext sort = {this, hold.p};
    TVSORTCB cb = {};
    cb.hParent = H(parent);
    cb.lpfnCompare = CompareItems;
    cb.lParam = reinterpret_cast<LPARAM>(&sort);
    return ::SendMessageW(m_hWnd, TVM_SORTCHILDRENCB, recurse, reinterpret_cast<LPARAM>(&cb)) ? S_OK : E_FAIL;
}

void CFqTreeViewWnd::InstallImageList()
{
    HIMAGELIST made = m_imageOn ? ImageList_Create(m_imageWidth, m_imageWidth, ILC_COLORDDB, 1, 1) : nullptr;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(made));
    // The old list is freed only after the control has been given the new one, or null when images
    // are off.
    if (m_imageList)
        ImageList_Destroy(m_imageList);
    m_imageList = made;
}

void CFqTreeViewWnd::EnableImage(BOOL on)
{
    m_imageOn = on ? TRUE : FALSE;
    InstallImageList();
}

HRESULT CFqTreeViewWnd::SetImageSize(int width, int height)
{
    // A size below 1 is refused and the old one stays. While images are off a valid size is only
    // stored, and EnableImage uses it later.
    if (width < 1 || height < 1)
        return E_INVALIDARG;
    m_imageWidth = width;
    m_imageHeight = height;
    if (m_imageOn)
        InstallImageList();
    return S_OK;
}

// Changes the highlight bit alone and leaves the caret where it is. This is how several items can
// be selected in a control that has a single caret.
void CFqTreeViewWnd::SetSelectedBit(DWORD item, bool selected)
{
    if (item)
        SetItemState(item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

// The control takes the selected bit from the old caret item and gives it to the new one, so
// callers with several selected items set the bits again afterwards. An item of 0 removes the
// caret.
void CFqTreeViewWnd::MakeCaret(DWORD item)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
}

// Walks the expanded rows from the first top item down; items under a collapsed parent are not
// visited.
DWORD CFqTreeViewWnd::FirstSelected()
{
    for (DWORD item = Next(0, TVGN_ROOT); item; item = Next(item, TVGN_NEXTVISIBLE))
        if (IsSelected(item))
            return item;
    return 0;
}

DWORD CFqTreeViewWnd::NextSelected(DWORD item)
{
    for (DWORD next = Next(item, TVGN_NEXTVISIBLE); next; next = Next(next, TVGN_NEXTVISIBLE))
        if (IsSelected(next))
            return next;
    // While a click is moving the caret, the clicked item may not have its bit yet. It is handed
    // out once, at the end of the walk, so a listener asking for the selection during the change
    // still gets it.
    if (m_pendingOn && m_pending) {
        m_pendingOn = false;
        return m_pending;
    }
    return 0;
}

DWORD CFqTreeViewWnd::PrevSelected(DWORD item)
{
    for (DWORD prev = Next(item, TVGN_PREVIOUSVISIBLE); prev; prev = Next(prev, TVGN_PREVIOUSVISIBLE))
        if (IsSelected(prev) || (m_pendingOn && prev == m_pending))
            return prev;
    if (m_pendingOn && m_pending) {
        m_pendingOn = false;
        return m_pending;
    }
    return 0;
}

// Takes the bits away but leaves the caret. The anchor goes too, so a caller that wants one has to
// set it after this call.
void CFqTreeViewWnd::ClearSelection()
{
    for (DWORD item = Next(0, TVGN_ROOT); item; item = Next(item, TVGN_NEXTVISIBLE))
        if (IsSelected(item))
            SetSelectedBit(item, false);
    m_anchor = 0;
    m_pending = 0;
}

void CFqTreeViewWnd::Deselect(DWORD item)
{
    if (IsSelected(item))
        SetSelectedBit(item, false);
}

// Selects the rows between two items in one walk from the top, whichever end comes first. With
// rows A to E, anchor D and target B, the search stops at B and D becomes the other end; B, C and
// D get the bit and E loses it.
void CFqTreeViewWnd::SelectRange(DWORD anchor, DWORD target)
{
    const DWORD root = Next(0, TVGN_ROOT);
    DWORD item = root;
    while (item && item != anchor && item != target) {
        item = Next(item, TVGN_NEXTVISIBLE);
        if (item && item != anchor && item != target)
            SetSelectedBit(item, false);
    }
    // Neither end is among the expanded rows, so there is no range and the caret stays where it
    // is.
    if (!item)
        return;
    const DWORD otherEnd = item == anchor ? target : anchor;
    // Moved before the bits are written, because moving it changes the bit of the old caret item.
    MakeCaret(target);
    bool inside = true;
    for (; item; item = Next(item, TVGN_NEXTVISIBLE)) {
        SetSelectedBit(item, inside);
        // Switched after the row has been written, so both ends belong to the range. With anchor
        // and target equal, just that row is selected.
        if (item == otherEnd)
            inside = false;
    }
}

void CFqTreeViewWnd::EditLabel(DWORD item)
{
    if (!m_hWnd)
        return;
    // The control sends its begin-edit notification during this call, so the flag has to cover
    // only the call. It keeps OnNotify from refusing the edit as the result of a selecting click.
    m_editCommand = true;
    ::SendMessageW(m_hWnd, TVM_EDITLABELW, 0, static_cast<LPARAM>(item));
    m_editCommand = false;
}

// Selects for a click before the control itself sees the button. In multiple mode Ctrl toggles one
// item, Shift selects from the anchor, and a plain click leaves one item selected.
void CFqTreeViewWnd::ClickSelect(DWORD item, WPARAM keys, bool itemSelectedEvent)
{
    const DWORD root = Next(0, TVGN_ROOT);
    if (!m_multi) {
        if (item) {
            MakeCaret(item);
            if (itemSelectedEvent && m_owner) {
                atl::CComPtr<IJvData> bag = FqNewEventBag();
                if (bag)
                    bag->PutDWORD(L"dwItemNew", item);
                Fire(FQEVT_TREE_ITEMSELECTED, bag);
            }
        }
        return;
    }
    if (keys & MK_CONTROL) {
        m_anchor = item;
        if (!item || item == root)
            return;
        const bool wasSelected = IsSelected(item);
        const DWORD caret = Next(0, TVGN_CARET);
        const bool caretSelected = caret && IsSelected(caret);
        // The rest of the selection is noted before the caret moves, so it can be set again
        // afterwards. With A as selected caret and C selected, Ctrl and a click on B moves the
        // caret to B, which clears A; then B is set, A is restored and C is set again.
        std::vector<DWORD> others;
        for (DWORD s = FirstSelected(); s; s = NextSelected(s))
            if (s != item && s != caret)
                others.push_back(s);
        m_pendingOn = true;
        m_pending = item == caret ? 0 : item;
        MakeCaret(item);
        // MakeCaret has selected the item by now, so the toggle uses the state read before it.
        SetSelectedBit(item, !wasSelected);
        if (caret && caret != item)
            SetSelectedBit(caret, caretSelected);
        for (DWORD other : others)
            SetSelectedBit(other, true);
        // Sent once the bits are settled. The control's own report comes from inside MakeCaret,
        // before the other items are restored, and does not come at all if the item already was
        // the caret.
        FireSelChanged(caret, item);
        m_pendingOn = false;
        return;
    }
    if (!(keys & MK_SHIFT)) {
        const DWORD caret = Next(0, TVGN_CARET);
        const bool caretSelected = caret && IsSelected(caret);
        ClearSelection();
        MakeCaret(item);
        SetSelectedBit(item, true);
        if (itemSelectedEvent && item && m_owner) {
            atl::CComPtr<IJvData> bag = FqNewEventBag();
            if (bag)
                bag->PutDWORD(L"dwItemNew", item);
            Fire(FQEVT_TREE_ITEMSELECTED, bag);
        }
        if (caretSelected && item == caret)
            FireSelChanged(caret, item); // the control reports no change then
        // Set last because ClearSelection above has reset it; the next Shift click selects from
        // here.
        m_anchor = item;
        return;
    }
    if (item == root)
        return;
    const DWORD caret = Next(0, TVGN_CARET);
    // Without an anchor the range starts at the caret as it was before this click.
    if (!m_anchor)
        m_anchor = caret;
    m_pendingOn = true;
    // The control reports the change from within MakeCaret, and a listener walking the selection
    // then is to find this item.
    m_pending = item;
    MakeCaret(item);
    m_pendingOn = false;
    if (m_anchor) {
        SelectRange(m_anchor, item);
        FireSelChanged(caret, item);
    }
}

void CFqTreeViewWnd::RightClickSelect(DWORD item)
{
    if (!m_multi) {
        if (item)
            MakeCaret(item);
        return;
    }
    if (!item) {
        ClearSelection();
        MakeCaret(0);
        return;
    }
    // A right click inside the selection keeps it whole, so a menu opened next can apply to all
    // selected items. The old caret's bit is restored because moving the caret clears it.
    if (IsSelected(item)) {
        const DWORD caret = Next(0, TVGN_CARET);
        const bool caretSelected = caret && IsSelected(caret);
        MakeCaret(item);
        SetSelectedBit(item, true);
        if (caret && caret != item)
            SetSelectedBit(caret, caretSelected);
        return;
    }
    ClearSelection();
    MakeCaret(item);
    SetSelectedBit(item, true);
    m_anchor = 0;
}

// Marks narrow strips at both window edges of the selected rows on view, because a full-row band
// runs to those edges. In a client area 300 wide they cover 0 to 2 and 298 to 300.
void CFqTreeViewWnd::InvalidateSelectedStrips()
{
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    for (DWORD item = FirstSelected(); item; item = NextSelected(item)) {
        bool shown = false;
        const RECT row = FqTreeItemRect(m_hWnd, H(item), FALSE, &shown);
        if (!shown)
            continue;
        RECT left = {client.left, row.top, client.left + 2, row.bottom};
        RECT right = {client.right - 2, row.top, client.right, row.bottom};
        ::InvalidateRect(m_hWnd, &left, FALSE);
        ::InvalidateRect(m_hWnd, &right, FALSE);
    }
}
