/*
 * Puts an element's face on a native tree view window. AttachTo makes the window and moves it into
 * the host's; after that, calls become tree view messages through Send or go to the window class
 * with its painter and its per-item stores. Items travel as DWORD handles, with 0 for none, and
 * GetItem wraps one in an object on request. A bound data source fills the tree through
 * FillFromSource, which replaces the items it made earlier. Uninit cuts the window off from the
 * element before the window goes, since its messages could otherwise come back to an element being
 * taken down.
 */
#include "CFqTreeCtrl.h"

#include "controls/lists/FqNativeListKit.h"
#include "controls/native/FqNativeChild.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqElementApi.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "layout/CJvWinSBService.h"

namespace {

// The fields of a provider's tree node; its first item goes first among its siblings.
const wchar_t kSourceTextField[] = L"text";
const wchar_t kSourceChildrenField[] = L"children";
const DWORD kSourceFirst = 0xFFFF0001u; // TVI_FIRST

const DWORD kNativeStyle = WS_CHILD | WS_VISIBLE;
const COLORREF kWhite = 0xFFFFFF;
// The four bits in which a tree view item keeps its state image index, counted from 1, with 0 for
// no image.
const UINT kStateImageMask = 0xF000;
// Image 2 is the ticked box and image 1 the empty one, each shifted up by 12 bits: 2 << 12 is
// 0x2000.
const UINT kStateChecked = 0x2000, kStateUnchecked = 0x1000;

} // namespace

CFqTreeCtrl::CFqTreeCtrl() : m_nativeParent(nullptr), m_source(this) {}

CFqTreeCtrl::~CFqTreeCtrl()
{
    // Cleared first: destroying the window sends it messages at once, and they must not reach an
    // element that is half gone.
    m_wnd.SetOwner(nullptr);
    // The handle may be stale, because Windows destroys a child window along with its parent.
    if (m_wnd.m_hWnd && ::IsWindow(m_wnd.m_hWnd))
        m_wnd.DestroyWindow();
    m_wnd.Forwarder().Detach();
}

// Without a window the answer is 0. Getters built on this then report 0, and methods that test the
// answer, such as Expand, return E_FAIL, while plain setters such as put_indent drop the value and
// still return S_OK.
LRESULT CFqTreeCtrl::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return m_wnd.m_hWnd ? ::SendMessageW(m_wnd.m_hWnd, message, wParam, lParam) : 0;
}

void CFqTreeCtrl::FireTreeEvent(int eventId, IJvData *bag)
{
    EventSupporter().FireEvent(eventId, bag);
}

IFqTreeCtrl *CFqTreeCtrl::TreeObject()
{
    // The reference this query takes is released on return, so a caller that keeps the pointer
    // must add its own.
    atl::CComQIPtr<IFqTreeCtrl> self(GetSelfControl());
    return self.p; // borrowed: the COM object owns this element
}

HRESULT CFqTreeCtrl::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    // The host must be a frame as well as a valid element; otherwise nothing has been created yet
    // and there is nothing to undo.
    if (!hostFrame || !Util::Fq::IsValidFqElement(host))
        return E_FAIL;
    // Owner and forwarder are set before the window exists, because Windows sends the first
    // messages while it is still being created.
    m_wnd.SetOwner(this);
    m_wnd.Forwarder().Attach(GetSelfControl());
    // Made under the thread's notification window, whose reflection reaches the tree wherever the
    // window later moves; it moves into the host's window as soon as that exists.
    HWND notifyParent = FqNotifyParentWindow();
    if (!notifyParent || !m_wnd.CreateTree(notifyParent, kNativeStyle, 0))
        return E_FAIL;
    m_redraw.Created(m_wnd.m_hWnd);
    // Records where the window really is; the helpers that adopt, place and follow get the address
    // of this field.
    m_nativeParent = notifyParent;
    Send(TVM_SETBKCOLOR, 0, kWhite);
    atl::CComPtr<IJvWinSBService> scrollBars;
    // The service is optional: without it the attach goes on.
    if (Util::Fq::GetWinSBService(&scrollBars) && scrollBars)
        scrollBars->AddWindow(m_wnd.m_hWnd);
    IFqFontString *text = m_wnd.Painter().FontString();
    atl::CComPtr<IFqFont> font;
    HFONT handle = nullptr;
    if (text && SUCCEEDED(text->get_font(&font)) && font && SUCCEEDED(font->GetHFont(&handle)) && handle) {
        // The native control gets the painter's own font, so what it measures by itself, such as
        // the default row height, fits the text that is painted.
        Send(WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
        text->put_font(font);
    }
    SetAuxFlag(TRUE);
    put_ncHitTest(HTCLIENT);
    SetNotifyWindowRect(TRUE);
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // The window leaves the notification parent only after the base class has attached. The result
    // returned is the base's alone, so a window that could not be adopted yet does not make the
    // attach fail.
    if (SUCCEEDED(hr) && FqAdoptNativeChild(m_wnd.m_hWnd, FqHostWindowOf(*this), &m_nativeParent))
        Place();
    return hr;
}

HRESULT CFqTreeCtrl::Uninit()
{
    m_source.Unbind();
    // Only the handles are forgotten here; the items themselves go with the window.
    m_sourceItems.clear();
    m_wnd.SetOwner(nullptr); // no event after this
    // Inside one of the control's own notifications (a listener destroyed the tree) the window goes
    // once the control has returned.
    m_wnd.DestroyWindowWhenIdle();
    m_wnd.Forwarder().Detach();
    return CFqControl::Uninit();
}

HRESULT CFqTreeCtrl::Lock()
{
    m_redraw.Lock(m_wnd.m_hWnd);
    return S_OK;
}

HRESULT CFqTreeCtrl::Unlock()
{
    m_redraw.Unlock(m_wnd.m_hWnd);
    return S_OK;
}

// Needs the window from AttachTo: setters that go through Send lose their value without it, and
// put_style fails.
HRESULT CFqTreeCtrl::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Bool(L"enableImage", this, &CFqTreeCtrl::put_enableImage);
    read.Size(L"imageSize", [&](SIZE s) { put_imageSize(s.cx, s.cy); });
    read.Draw(L"itemSelBk", this, &CFqTreeCtrl::put_itemSelBk);
    read.UInt(L"style", [&](unsigned int bits) { put_style(bits); });
    read.Color(L"bkColor", this, &CFqTreeCtrl::put_bkColor);
    read.UInt(L"indent", this, &CFqTreeCtrl::put_indent);
    read.UInt(L"itemHeight", this, &CFqTreeCtrl::put_itemHeight);
    read.Color(L"textColor", this, &CFqTreeCtrl::put_textColor);
    read.Color(L"lineColor", this, &CFqTreeCtrl::put_lineColor);
    read.Bool(L"multiSelect", this, &CFqTreeCtrl::put_multiSelect);
    // Binding fills the tree at once, so with this read last the items are inserted when the
    // settings above are already in force.
    read.Text(L"dataSource", this, &CFqTreeCtrl::put_dataSource);
    return S_OK;
}

void CFqTreeCtrl::Place()
{
    FqPlaceNativeChildOf(*this, m_wnd.m_hWnd, &m_nativeParent);
}

HRESULT CFqTreeCtrl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    // Compares COM identity, since two interface pointers to one object can differ in value.
    // Messages for other frames go straight to the base class.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    // A record the helper takes ends here: the base class does not see it, and this method leaves
    // the handled flag and result as they were.
    if (FqNativeChildFollowFrameMsg(*this, m_wnd.m_hWnd, &m_nativeParent, record))
        return S_OK;
    // The default action moves the keyboard to the tree and then still takes the normal route
    // below.
    if (record->dwMsgId == FQMSG_DEFAULTACTION)
        SetFocus();
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqTreeCtrl::Invalidate(RECT *rect)
{
    // The whole native window is repainted whatever rectangle was asked for, without erasing the
    // background first; the rectangle matters only to the frame's own call below.
    if (m_wnd.m_hWnd)
        ::InvalidateRect(m_wnd.m_hWnd, nullptr, FALSE);
    return CFqFrame::Invalidate(rect);
}

HRESULT CFqTreeCtrl::SetFocus()
{
    if (!m_wnd.m_hWnd)
        return S_OK; // no window to give the keyboard to
    // The element's side runs first: the system call below sends its focus messages before it
    // returns, so their handlers run after the base class has done its part.
    CFqControl::SetFocus();
    ::SetFocus(m_wnd.m_hWnd);
    return S_OK;
}

// Makes a new object on each call, so two calls for one item give two objects with the same
// handle. The handle is not checked here, and on failure the out pointer stays null.
HRESULT CFqTreeCtrl::GetItem(DWORD item, IFqTreeItem **result)
{
    if (!result)
        return E_INVALIDARG;
    *result = nullptr;
    atl::CComPtr<IFqTreeItem> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqTreeItem, made)) || !made)
        return E_FAIL;
    // The item object is attached without a host or metadata; its link to the tree is the handle
    // and tree set below.
    made->AttachTo(nullptr, nullptr);
    atl::CComQIPtr<IFqTreeItemBinding> binding(made);
    if (!binding)
        return E_FAIL;
    binding->SetHandle(item);
    binding->SetTree(TreeObject());
    *result = made.Detach();
    return S_OK;
}

HRESULT CFqTreeCtrl::GetTreeWindow(HWND *hwnd)
{
    if (!hwnd)
        return E_INVALIDARG;
    *hwnd = m_wnd.m_hWnd;
    return S_OK;
}

HRESULT CFqTreeCtrl::get_enableImage(BOOL *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_wnd.ImageEnabled();
    return S_OK;
}

HRESULT CFqTreeCtrl::put_enableImage(BOOL value)
{
    m_wnd.EnableImage(value);
    return S_OK;
}

HRESULT CFqTreeCtrl::get_imageSize(SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    *size = m_wnd.ImageSize();
    return S_OK;
}

HRESULT CFqTreeCtrl::put_imageSize(int cx, int cy)
{
    return m_wnd.SetImageSize(cx, cy);
}

HRESULT CFqTreeCtrl::put_itemSelBk(IFqDraw *draw)
{
    m_wnd.Painter().SetSelectionBand(draw);
    return S_OK;
}

HRESULT CFqTreeCtrl::InsertItem(DWORD parent, DWORD insertAfter, DWORD *item)
{
    return InsertItemEx(nullptr, nullptr, nullptr, parent, insertAfter, item);
}

HRESULT CFqTreeCtrl::InsertItemEx(BSTR text, IFqDraw *image, IFqDraw *imageSel, DWORD parent, DWORD insertAfter,
                                  DWORD *item)
{
    // S_OK does not prove that an item was made: the caller must also test the handle for 0, as
    // InsertNodes does.
    if (!item)
        return E_INVALIDARG;
    *item = m_wnd.InsertItemEx(text, image, imageSel, parent, insertAfter);
    return S_OK;
}

HRESULT CFqTreeCtrl::DeleteItem(DWORD item)
{
    return m_wnd.DeleteItem(item) ? S_OK : E_FAIL;
}

HRESULT CFqTreeCtrl::DeleteAllItems()
{
    return m_wnd.DeleteAllItems() ? S_OK : E_FAIL;
}

HRESULT CFqTreeCtrl::ItemHasChildren(DWORD item, int *children)
{
    if (!children)
        return E_INVALIDARG;
    // Zeroed because the message's answer is not looked at: for an item the control does not know,
    // the count stays 0.
    TVITEMW tv = {};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(item));
    Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    *children = tv.cChildren;
    return S_OK;
}

HRESULT CFqTreeCtrl::Expand(DWORD item, UINT code)
{
    // E_FAIL covers a refusal by the control as well as a missing window. The code is a TVE_
    // value, passed on as it is.
    return Send(TVM_EXPAND, code, static_cast<LPARAM>(item)) ? S_OK : E_FAIL;
}

// The one path behind the navigation getters below, which differ only in the TVGN_ code and in the
// starting item.
HRESULT CFqTreeCtrl::Walk(DWORD item, UINT code, DWORD *out) const
{
    if (!out)
        return E_INVALIDARG;
    *out = m_wnd.Next(item, code);
    return S_OK;
}

HRESULT CFqTreeCtrl::GetNextItem(DWORD item, DWORD *next, UINT code) { return Walk(item, code, next); }
HRESULT CFqTreeCtrl::GetChildItem(DWORD item, DWORD *child) { return Walk(item, TVGN_CHILD, child); }
HRESULT CFqTreeCtrl::GetNextSiblingItem(DWORD item, DWORD *next) { return Walk(item, TVGN_NEXT, next); }
HRESULT CFqTreeCtrl::GetPrevSiblingItem(DWORD item, DWORD *previous) { return Walk(item, TVGN_PREVIOUS, previous); }
HRESULT CFqTreeCtrl::GetParentItem(DWORD item, DWORD *parent) { return Walk(item, TVGN_PARENT, parent); }
// The first visible item and the root are looked up without a starting item, hence the 0 here and
// in GetRootItem.
HRESULT CFqTreeCtrl::GetFirstVisibleItem(DWORD *item) { return Walk(0, TVGN_FIRSTVISIBLE, item); }
HRESULT CFqTreeCtrl::GetNextVisibleItem(DWORD item, DWORD *next) { return Walk(item, TVGN_NEXTVISIBLE, next); }
HRESULT CFqTreeCtrl::GetPrevVisibleItem(DWORD item, DWORD *previous) { return Walk(item, TVGN_PREVIOUSVISIBLE, previous); }
HRESULT CFqTreeCtrl::GetRootItem(DWORD *item) { return Walk(0, TVGN_ROOT, item); }

HRESULT CFqTreeCtrl::SelectItem(DWORD item, UINT code)
{
    Send(TVM_SELECTITEM, code, static_cast<LPARAM>(item));
    // Moving the caret also marks the item selected. Other codes, such as TVGN_DROPHILITE or
    // TVGN_FIRSTVISIBLE, leave the selected state alone.
    if (code == TVGN_CARET)
        m_wnd.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    return S_OK;
}

HRESULT CFqTreeCtrl::SelectItemMulti(DWORD item)
{
    // Acts as a click on the item, with the Ctrl key read at the moment of the call: the high bit
    // of GetKeyState means the key is down. The effect thus depends on the keyboard, even when
    // code makes the call.
    m_wnd.ClickSelect(item, (::GetKeyState(VK_CONTROL) & 0x8000) ? MK_CONTROL : 0, false);
    return S_OK;
}

HRESULT CFqTreeCtrl::ClearSelection()
{
    m_wnd.ClearSelection();
    return S_OK;
}

HRESULT CFqTreeCtrl::DeselectItem(DWORD item)
{
    m_wnd.Deselect(item);
    return S_OK;
}

HRESULT CFqTreeCtrl::GetPrevSelectedItem(DWORD item, DWORD *previous)
{
    if (!previous)
        return E_INVALIDARG;
    *previous = m_wnd.PrevSelected(item);
    return S_OK;
}

HRESULT CFqTreeCtrl::GetNextSelectedItem(DWORD item, DWORD *next)
{
    if (!next)
        return E_INVALIDARG;
    *next = m_wnd.NextSelected(item);
    return S_OK;
}

HRESULT CFqTreeCtrl::GetFirstSelectedItem(DWORD *item)
{
    if (!item)
        return E_INVALIDARG;
    *item = m_wnd.FirstSelected();
    return S_OK;
}

HRESULT CFqTreeCtrl::EditLabel(DWORD item)
{
    m_wnd.EditLabel(item);
    return S_OK;
}

HRESULT CFqTreeCtrl::HitTest(int x, int y, UINT *flags, DWORD *item)
{
    if (!item)
        return E_INVALIDARG;
    *item = m_wnd.HitTestClient(POINT{x, y}, flags);
    return S_OK;
}

HRESULT CFqTreeCtrl::SetRedraw(BOOL redraw)
{
    // Goes straight to the control, apart from m_redraw, which Lock and Unlock use.
    Send(WM_SETREDRAW, redraw);
    return S_OK;
}

// Keeps the setters for pictures, grey state and text colour from storing a value under a handle
// the tree does not hold. Handle 0 does not count as foreign and is passed on to the stores. The
// matching getters do not ask.
bool CFqTreeCtrl::Foreign(DWORD item) const
{
    return item && !m_wnd.Holds(item);
}

HRESULT CFqTreeCtrl::SetItemData(DWORD item, IJvData *data)
{
    // The window does this one itself, so there is no Foreign test here as in the picture setters,
    // although GetItemData reads the stores directly.
    return m_wnd.SetItemData(item, data);
}

HRESULT CFqTreeCtrl::GetItemData(DWORD item, IJvData **data)
{
    return m_wnd.Stores().GetData(item, data);
}

HRESULT CFqTreeCtrl::SetItemImage(DWORD item, IFqDraw *draw)
{
    return Foreign(item) ? E_INVALIDARG : m_wnd.Stores().PutDraw(CFqTreeStores::kImage, item, draw);
}

HRESULT CFqTreeCtrl::GetItemImage(DWORD item, IFqDraw **draw)
{
    return m_wnd.Stores().GetDraw(CFqTreeStores::kImage, item, draw);
}

HRESULT CFqTreeCtrl::SetItemSelImage(DWORD item, IFqDraw *draw)
{
    return Foreign(item) ? E_INVALIDARG : m_wnd.Stores().PutDraw(CFqTreeStores::kSelImage, item, draw);
}

HRESULT CFqTreeCtrl::GetItemSelImage(DWORD item, IFqDraw **draw)
{
    return m_wnd.Stores().GetDraw(CFqTreeStores::kSelImage, item, draw);
}

HRESULT CFqTreeCtrl::SetPaintBackground(IFqDraw *draw)
{
    m_wnd.Painter().SetPaintBackground(draw);
    return S_OK;
}

HRESULT CFqTreeCtrl::put_multiSelect(BOOL value)
{
    m_wnd.SetMultiSelect(value);
    return S_OK;
}

HRESULT CFqTreeCtrl::get_multiSelect(BOOL *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_wnd.MultiSelect();
    return S_OK;
}

HRESULT CFqTreeCtrl::get_itemHeight(UINT *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = static_cast<UINT>(Send(TVM_GETITEMHEIGHT));
    return S_OK;
}

HRESULT CFqTreeCtrl::put_itemHeight(UINT value)
{
    // The control rounds an odd height down unless TVS_NONEVENHEIGHT is set, so 21 reads back as
    // 20.
    Send(TVM_SETITEMHEIGHT, value);
    return S_OK;
}

HRESULT CFqTreeCtrl::put_style(DWORD value)
{
    if (!m_wnd.m_hWnd)
        return E_FAIL;
    const DWORD old = static_cast<DWORD>(::GetWindowLongW(m_wnd.m_hWnd, GWL_STYLE));
    // Bits can only be added, not cleared. From 0x50000000 (WS_CHILD and WS_VISIBLE), a value of
    // 0x1 gives 0x50000001; the same call again changes nothing and returns E_FAIL.
    const DWORD style = old | value | WS_CHILD;
    if (style == old)
        return E_FAIL;
    ::SetWindowLongW(m_wnd.m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    // Told after the new style is in place, so the painter can read it from the window.
    m_wnd.Painter().StyleChanged();
    return S_OK;
}

HRESULT CFqTreeCtrl::get_style(DWORD *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_wnd.m_hWnd ? static_cast<DWORD>(::GetWindowLongW(m_wnd.m_hWnd, GWL_STYLE)) : 0;
    return S_OK;
}

HRESULT CFqTreeCtrl::PutColor(UINT message, DWORD argb)
{
    // The control takes a COLORREF, which has red in the low byte and no alpha: red 0x11, green
    // 0x22, blue 0x33 is 0x332211. Transparency therefore has no effect on these colours.
    Send(message, 0, static_cast<LPARAM>(FqColorrefFromArgb(argb)));
    return S_OK;
}

HRESULT CFqTreeCtrl::GetColor(UINT message, DWORD *argb) const
{
    if (!argb)
        return E_INVALIDARG;
    *argb = FqArgbFromColorref(static_cast<COLORREF>(Send(message)));
    return S_OK;
}

HRESULT CFqTreeCtrl::get_bkColor(DWORD *value) { return GetColor(TVM_GETBKCOLOR, value); }
HRESULT CFqTreeCtrl::put_bkColor(DWORD value) { return PutColor(TVM_SETBKCOLOR, value); }
HRESULT CFqTreeCtrl::get_textColor(DWORD *value) { return GetColor(TVM_GETTEXTCOLOR, value); }
HRESULT CFqTreeCtrl::put_textColor(DWORD value) { return PutColor(TVM_SETTEXTCOLOR, value); }
HRESULT CFqTreeCtrl::get_lineColor(DWORD *value) { return GetColor(TVM_GETLINECOLOR, value); }
HRESULT CFqTreeCtrl::put_lineColor(DWORD value) { return PutColor(TVM_SETLINECOLOR, value); }

HRESULT CFqTreeCtrl::get_indent(UINT *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = static_cast<UINT>(Send(TVM_GETINDENT));
    return S_OK;
}

HRESULT CFqTreeCtrl::put_indent(UINT value)
{
    Send(TVM_SETINDENT, value);
    return S_OK;
}

HRESULT CFqTreeCtrl::GetCount(UINT *count)
{
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<UINT>(Send(TVM_GETCOUNT));
    return S_OK;
}

HRESULT CFqTreeCtrl::GetVisibleCount(UINT *count)
{
    // This is how many rows fit fully into the window, not how many items are showing: a tree of
    // three items can report twenty.
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<UINT>(Send(TVM_GETVISIBLECOUNT));
    return S_OK;
}

HRESULT CFqTreeCtrl::GetCheck(DWORD item, int *check)
{
    // Turns the one-based image index into a check value: 0x2000 / 4096 - 1 is 1 for ticked,
    // 0x1000 gives 0 for empty, and an item without a state image gives -1.
    if (!check)
        return E_INVALIDARG;
    *check = static_cast<int>(m_wnd.ItemState(item, kStateImageMask) / 4096) - 1;
    return S_OK;
}

HRESULT CFqTreeCtrl::SetCheck(DWORD item, BOOL check)
{
    // The mask covers all four index bits, so the old index is replaced. If 0x1000 stayed behind
    // when 0x2000 is set, the index would become 3 and GetCheck would report 2.
    return m_wnd.SetItemState(item, check ? kStateChecked : kStateUnchecked, kStateImageMask) ? S_OK : E_FAIL;
}

HRESULT CFqTreeCtrl::GetItemState(DWORD item, UINT *state, UINT mask)
{
    if (!state)
        return E_INVALIDARG;
    *state = m_wnd.ItemState(item, mask);
    return S_OK;
}

HRESULT CFqTreeCtrl::SetItemState(DWORD item, UINT state, UINT mask)
{
    return m_wnd.SetItemState(item, state, mask) ? S_OK : E_FAIL;
}

HRESULT CFqTreeCtrl::GetItemText(DWORD item, BSTR *text)
{
    if (!text)
        return E_INVALIDARG;
    *text = ::SysAllocString(m_wnd.ItemText(item).GetString());
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqTreeCtrl::SetItemText(DWORD item, BSTR text)
{
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(item));
    // A null string clears the text. The cast is there because the structure has one writable
    // pointer for reading and writing; when setting, the control only copies from it.
    tv.pszText = const_cast<LPWSTR>(text ? text : L"");
    return Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) ? S_OK : E_FAIL;
}

HRESULT CFqTreeCtrl::SortChildren(DWORD item, BOOL recurse, IFqElementSort *comparer)
{
    return m_wnd.SortChildren(item, recurse, comparer);
}

HRESULT CFqTreeCtrl::GetItemGray(DWORD item, BOOL *gray)
{
    return m_wnd.Stores().GetGray(item, gray);
}

HRESULT CFqTreeCtrl::SetItemGray(DWORD item, BOOL gray)
{
    return Foreign(item) ? E_INVALIDARG : m_wnd.Stores().PutGray(item, gray);
}

HRESULT CFqTreeCtrl::GetItemTextColor(DWORD item, DWORD *color)
{
    if (!color)
        return E_INVALIDARG;
    return m_wnd.Stores().GetTextColor(item, color);
}

HRESULT CFqTreeCtrl::SetItemTextColor(DWORD item, DWORD color)
{
    return Foreign(item) ? E_INVALIDARG : m_wnd.Stores().PutTextColor(item, color);
}

HRESULT CFqTreeCtrl::put_dataSource(BSTR reference)
{
    // The tree is refilled even when binding fails, so the items of the earlier source do not stay
    // behind; the caller still gets the binding's result.
    const HRESULT hr = m_source.Bind(reference);
    FillFromSource();
    return hr;
}

// A change rebuilds the source's items from scratch, so handles to them that a caller kept are no
// longer valid afterwards.
void CFqTreeCtrl::ItemSourceChanged() { FillFromSource(); }

void CFqTreeCtrl::FillFromSource()
{
    // Only the top items were recorded, since deleting one takes its whole branch, including items
    // a caller added under it. Top-level items inserted by other means stay.
    for (DWORD item : m_sourceItems)
        DeleteItem(item); // with its children
    m_sourceItems.clear();
    atl::CComPtr<IJvArray> nodes = m_source.Items();
    // With no list to show, the tree is left without source items.
    if (!nodes)
        return;
    // Painting is off during the inserts, so a long list does not redraw row by row.
    SetRedraw(FALSE);
    InsertNodes(nodes, CFqTreeViewWnd::kRoot);
    SetRedraw(TRUE);
}

void CFqTreeCtrl::InsertNodes(IJvArray *nodes, DWORD parent)
{
    // The first node goes to the front and each later one behind the last item made, which keeps
    // the source's order: A, B, C stay A, B, C, where inserting all of them at the front would
    // give C, B, A. At the root this also puts them ahead of items already there.
    DWORD after = kSourceFirst;
    for (int i = 0; i < nodes->GetCount(); ++i) {
        atl::CComPtr<IJvData> node, data;
        atl::CComPtr<IJvArray> children;
        CJvBSTR text;
        DWORD made = 0;
        if (FAILED(nodes->GetData(i, &node)) || !node)
            continue; // an entry that is not a node gives no item
        // The result is not tested: a node without text still gives an item, and its children are
        // still read.
        node->GetString(kSourceTextField, &text);
        // A failed insert drops the node with its branch. The insertion point has not moved, so
        // the next node follows the last item that was made.
        if (FAILED(InsertItemEx(text, nullptr, nullptr, parent, after, &made)) || !made)
            continue;
        after = made;
        // Deeper items are left out because FillFromSource removes them through their top item.
        if (parent == CFqTreeViewWnd::kRoot)
            m_sourceItems.push_back(made);
        // The item's own copy of its node, without the children (they are items of their own).
        if (SUCCEEDED(Util::Data::CreateJvData(&data)) && data && SUCCEEDED(node->CopyTo(data))) {
            // Removed from the copy only; the node itself keeps its children, which the recursion
            // below reads.
            data->Remove(kSourceChildrenField, JVDT_ARRAY);
            SetItemData(made, data);
        }
        // Children go in after their parent exists, since its new handle is their parent argument;
        // the recursion is as deep as the source's nesting.
        if (SUCCEEDED(node->GetArray(kSourceChildrenField, &children)) && children)
            InsertNodes(children, made);
    }
}
