/*
 * Runs an editable drop-down box: a native edit window, a button and an optional icon in the
 * frame, and a floating list that holds the items. HandleFrameMsg turns input into one of three
 * visual states; SetVisualState applies the state to the button and background and opens or closes
 * the list. The list reports its hiding to OnListEvent, which brings the state back in line.
 * SelectItem copies an item's text and icon into the box. The list may never have been created,
 * and Uninit drops all parts, so methods test for them.
 */
#include "CFqComboBoxPearl.h"

#include "controls/native/FqNativeChild.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqFontString.h"
#include "../FqComboShared.h"

namespace {

const wchar_t kListName[] = L"ComboBoxPearlList";
// ScrollIntoView looks the list's scroll view up by this name, so it has to match the one the list
// gives its view; without a match the step mode is simply not switched.
const wchar_t kListViewName[] = L"ComboBoxPearlListView";
const DWORD kEditStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
const UINT kEditKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
// The edit's measure without a font, and the text its height is measured by with one.
const SIZE kEditSize = {100, 16};
const wchar_t kMeasureText[] = L"12345";
// Added to the height of the sample text when a font is set.
const int kEditExtraHeight = 2;
// The icon is followed by this gap.
const int kIconGap = 3;

} // namespace

// The button part exists from here until Uninit, before AttachTo makes the other parts, so button
// draws can be set on a box that is not attached yet.
CFqComboBoxPearl::CFqComboBoxPearl()
    : m_editParent(nullptr), m_button(new CFqComboButtonPart()), m_iconRect{0, 0, 0, 0}, m_editRect{0, 0, 0, 0},
      m_buttonRect{0, 0, 0, 0}, m_border{0, 0, 0, 0}, m_layoutPending(false), m_listHeight(kDefaultListHeight),
      m_editTopOffset(0)
{
    m_listSink.Create(this)->Bind(&CFqComboBoxPearl::OnListEvent);
}

// Covers a box that goes away without Uninit; after Uninit the edit is already gone and nothing is
// left to do. The sink is reset first so that list events no longer reach the dying box.
CFqComboBoxPearl::~CFqComboBoxPearl()
{
    m_listSink.Reset();
    if (m_edit && m_edit->m_hWnd)
        m_edit->DestroyWindow();
}

int CFqComboBoxPearl::State() { return FqComboState(m_machine); }

// Builds the edit, the machine and the list before the base gets the metadata, because InsertChild
// fails without a list and put_textFont has no effect without an edit. A failure of the edit or
// the machine ends the attach; a failure to create the list does not.
HRESULT CFqComboBoxPearl::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> parent(host);
    if (!parent)
        return E_INVALIDARG;
    if (!Util::Fq::IsValidFqElement(host) || !m_button)
        return E_FAIL;

    // The edit is made under the thread's notification parent and moved into the parent's window once
    // that exists: markup builds the tree before its window.
    atl::CWindowObjectPtr<CFqComboBoxPearlEdit> edit(new CFqComboBoxPearlEdit());
    for (UINT key : kEditKeys)
        edit->Forwarder().AddKey(key);
    edit->SetOwner(this);
    HWND notifyParent = FqNotifyParentWindow();
    if (!notifyParent || !edit->Create(notifyParent, RECT{0, 0, 0, 0}, kEditStyle, 0)) {
        // The edit is about to be dropped, so it must not keep a pointer to the box.
        edit->SetOwner(nullptr);
        return E_FAIL;
    }
    edit->SetLimit(1, 0);
    m_editParent = notifyParent;
    // Kept only after its window was created, so a failed creation leaves m_edit as it was.
    m_edit = std::move(edit);

    if (FAILED(FqMakeComboStateMachine(m_machine)))
        return E_FAIL;

    atl::CComPtr<IFqComboBoxPearlList> list;
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqComboBoxPearlList, list)) &&
        list) {
        // The list is attached to the box's host, not to the box; SetOwner is what links it back.
        list->AttachTo(host, metadata);
        atl::CComQIPtr<IFqComboBoxPearl> self(GetSelfFrame());
        list->SetOwner(self);
        list->put_name(CJvBSTR(kListName));
        FqComboListenToList(list, m_listSink.Get());
        m_list = list;
    }

    put_ncHitTest(HTCLIENT);
    SetAuxFlag(TRUE); // the native-child flag
    SetNotifyWindowRect(TRUE); // window moves move the edit's native window
    // Success codes other than S_OK are folded into S_OK at the end, while failures pass through
    // unchanged.
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // The edit takes the keys a box takes.
    m_edit->Forwarder().Attach(GetSelfControl());
    // Moves the edit at once if the parent already has a window; otherwise a later layout, parent
    // change or paint does it.
    AdoptEdit();
    SyncEdit();
    return SUCCEEDED(hr) ? S_OK : hr;
}

// Takes the box apart in dependency order: callbacks are cut before the objects that make them are
// destroyed, and the base is shut down last.
HRESULT CFqComboBoxPearl::Uninit()
{
    // Must come before the sink's Reset, because the listener is removed by the pointer that Get
    // still returns here.
    if (m_list) {
        atl::CComQIPtr<IFqEventSupporter> events(m_list);
        if (events)
            events->DelEventListenerAnyId(m_listSink.Get());
    }
    m_listSink.Reset();
    if (m_edit) {
        // Destroying a window sends it further messages; with the owner cleared and the forwarder
        // detached they no longer reach the box.
        m_edit->SetOwner(nullptr);
        m_edit->Forwarder().Detach();
        if (m_edit->m_hWnd)
            m_edit->DestroyWindow();
        m_edit.reset();
    }
    if (m_button)
        m_button->Destroy();
    m_button.reset();
    m_icon = nullptr;
    for (atl::CComPtr<IFqDraw> &draw : m_stateBkg)
        draw = nullptr;
    m_machine = nullptr;
    m_selected = nullptr;
    m_hot = nullptr;
    if (m_list)
        m_list->Detach();
    m_list = nullptr;
    return CFqControl::Uninit();
}

// The base attributes are read first. The rest go through the public setters, so markup gets the
// same checks and relayout as a call: a listHeight of 0, for example, is refused by put_listHeight
// and the earlier height stays.
HRESULT CFqComboBoxPearl::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Rect(L"borderSize", [&](RECT r) { put_borderSize(r.left, r.top, r.right, r.bottom); });
    read.Draw(L"normalBkg", this, &CFqComboBoxPearl::put_normalBkg);
    read.Draw(L"highlightBkg", this, &CFqComboBoxPearl::put_highlightBkg);
    read.Draw(L"pushedBkg", this, &CFqComboBoxPearl::put_pushedBkg);
    read.Font(L"textFont", this, &CFqComboBoxPearl::put_textFont);
    read.Draw(L"buttonNormalDraw", this, &CFqComboBoxPearl::put_buttonNormalDraw);
    read.Draw(L"buttonHighlightDraw", this, &CFqComboBoxPearl::put_buttonHighlightDraw);
    read.Draw(L"buttonPushedDraw", this, &CFqComboBoxPearl::put_buttonPushedDraw);
    read.Int(L"listHeight", this, &CFqComboBoxPearl::put_listHeight);
    return S_OK;
}

// The box accepts only items as children and hands them to the list, so they sit in the list and
// not in the box's own frame. A frame of another kind gives E_INVALIDARG.
HRESULT CFqComboBoxPearl::InsertChild(IFqFrame *child, IJvData *)
{
    atl::CComQIPtr<IFqComboBoxPearlItem> item(child);
    if (!item)
        return E_INVALIDARG;
    if (!m_list)
        return E_FAIL;
    return m_list->AddItem(item);
}

HRESULT CFqComboBoxPearl::RemoveChild(IFqFrame *child)
{
    atl::CComQIPtr<IFqComboBoxPearlItem> item(child);
    if (!item)
        return E_INVALIDARG;
    return RemoveItem(item);
}

// Focus has two levels: the frame takes it first, and only if that succeeds does the native edit
// window get the keyboard.
HRESULT CFqComboBoxPearl::SetFocus()
{
    HRESULT hr = CFqControl::SetFocus();
    if (SUCCEEDED(hr) && m_edit && m_edit->m_hWnd)
        ::SetFocus(m_edit->m_hWnd);
    return hr;
}

// ---- layout

void CFqComboBoxPearl::AdoptEdit()
{
    if (!m_edit || !m_edit->m_hWnd)
        return;
    // The parent's window is asked for, and it may not exist yet; host is then null.
    atl::CComPtr<IFqFrame> parent;
    GetParent(&parent);
    HWND host = nullptr;
    if (parent)
        parent->GetHwnd(&host);
    if (FqAdoptNativeChild(m_edit->m_hWnd, host, &m_editParent)) {
        FqComboPlaceEdit(m_edit->m_hWnd, GetSelfFrame(), m_editRect);
        SyncEdit();
    }
}

// The native window does not follow the frame by itself, so its enabled and shown state are copied
// here. It shows only when the box is enabled and visible and the edit has left the notification
// parent. While it is hidden, FQMSG_PAINT draws the text instead. SW_SHOWNA shows it without
// activating it.
void CFqComboBoxPearl::SyncEdit()
{
    if (!m_edit || !m_edit->m_hWnd)
        return;
    BOOL enabled = FALSE, visible = FALSE;
    IsEnabled(&enabled);
    IsVisible(&visible);
    ::EnableWindow(m_edit->m_hWnd, enabled);
    ::ShowWindow(m_edit->m_hWnd, enabled && visible && m_editParent != FqNotifyParentWindow() ? SW_SHOWNA : SW_HIDE);
}

void CFqComboBoxPearl::Layout()
{
    // A locked box only notes that a layout is due; FQMSG_LOCK or the next paint makes up for it
    // once the lock is off.
    if (CheckLocked()) {
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    RECT r = GetClientRect();
    SIZE button = {0, 0};
    if (!m_button || FAILED(m_button->CalcSize(&button)))
        button = {0, 0};
    // Taken before the border is subtracted, so the button fills the full height at the right
    // edge. With a client area of 200 by 24, borders of 2 and a button 20 wide, it is 180, 0, 200,
    // 24.
    m_buttonRect = {r.right - button.cx, r.top, r.right, r.bottom};
    r = {r.left + m_border.left, r.top + m_border.top, r.right - m_border.right, r.bottom - m_border.bottom};
    m_iconRect = {0, 0, 0, 0};
    // The icon is a square as high as the area inside the border: 2, 2, 22, 22 in the same
    // example.
    if (m_icon)
        m_iconRect = {r.left, r.top, r.left + (r.bottom - r.top), r.bottom};
    m_editRect = {0, 0, 0, 0};
    if (!m_edit || !m_edit->m_hWnd)
        return;
    SIZE measured = kEditSize;
    // Only the height is measured; the width of kEditSize counts in CalcSize alone.
    if (IFqFont *font = m_edit->Font()) {
        atl::CComPtr<IFqFontString> sample;
        if (CreateFontStringElement(&sample)) {
            sample->put_font(font);
            sample->put_text(CJvBSTR(kMeasureText));
            measured.cy = MeasurePart(sample, -1, -1).cy + kEditExtraHeight;
        }
    }
    const LONG iconWidth = m_icon ? (m_iconRect.right - m_iconRect.left) + kIconGap : 0;
    // In the example the edit starts at 2 + 20 + 3 = 25 and ends at the button, giving 25, 2, 180,
    // 22.
    m_editRect = {r.left + iconWidth, r.top + m_editTopOffset, m_buttonRect.left, r.bottom};
    const LONG spare = (m_editRect.bottom - m_editRect.top) - measured.cy;
    // Centres the edit vertically: 20 high with 16 needed leaves 4 spare, so 2 go from each side
    // and the result is 25, 4, 180, 20. An odd spare of 5 also takes 2 from each side, leaving one
    // extra pixel in the height. An area that is too low is left as it is.
    if (spare > 0) {
        const LONG half = static_cast<LONG>(spare * 0.5);
        m_editRect.top += half;
        m_editRect.bottom -= half;
    }
    // The rectangle has to be final here, since AdoptEdit may place the edit with it. The call
    // after it covers an edit that AdoptEdit did not place.
    AdoptEdit();
    FqComboPlaceEdit(m_edit->m_hWnd, GetSelfFrame(), m_editRect);
}

// Ignores the size offered. The width is the side borders, the button and 100 for the edit; the
// height is the button's alone. Borders of 2 and a button of 20 by 24 give 124 by 24, with or
// without an icon.
HRESULT CFqComboBoxPearl::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    SIZE button = {0, 0};
    if (!m_button || FAILED(m_button->CalcSize(&button)))
        button = {0, 0};
    size->cx = m_border.left + m_border.right + button.cx + kEditSize.cx;
    size->cy = button.cy;
    return S_OK;
}

// ---- properties

HRESULT CFqComboBoxPearl::put_borderSize(int left, int top, int right, int bottom)
{
    m_border = {left, top, right, bottom};
    Layout();
    return S_OK;
}

// Each state keeps its own background. A draw set for the current state shows at once; one for
// another state waits until SetVisualState enters that state. The two setters below work the same
// way.
HRESULT CFqComboBoxPearl::put_normalBkg(IFqDraw *draw)
{
    m_stateBkg[FQCOMBO_STATE_NORMAL] = draw;
    if (State() == FQCOMBO_STATE_NORMAL)
        put_background(draw);
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_highlightBkg(IFqDraw *draw)
{
    m_stateBkg[FQCOMBO_STATE_HIGHLIGHT] = draw;
    if (State() == FQCOMBO_STATE_HIGHLIGHT)
        put_background(draw);
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_pushedBkg(IFqDraw *draw)
{
    m_stateBkg[FQCOMBO_STATE_PUSHED] = draw;
    if (State() == FQCOMBO_STATE_PUSHED)
        put_background(draw);
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_defaultText(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_edit)
        return E_FAIL;
    m_edit->SetDefaultText(text);
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_textFont(IFqFont *font)
{
    if (!font)
        return E_INVALIDARG;
    if (m_edit)
        m_edit->SetFont(font);
    Layout();
    return S_OK;
}

// Changes only the edit's text, with null taken as empty; the selected item stays as it is.
HRESULT CFqComboBoxPearl::put_text(BSTR text)
{
    if (!m_edit || !m_edit->m_hWnd)
        return E_FAIL;
    ::SetWindowTextW(m_edit->m_hWnd, text ? text : L"");
    Layout();
    Invalidate(nullptr);
    return S_OK;
}

// The caller owns the returned string and frees it with SysFreeString.
HRESULT CFqComboBoxPearl::get_text(BSTR *text)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_edit || !m_edit->m_hWnd)
        return E_FAIL;
    std::wstring value;
    m_edit->GetText(&value);
    *text = ::SysAllocString(value.c_str());
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqComboBoxPearl::put_icon(IFqDraw *draw)
{
    m_icon = draw;
    Layout();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_buttonNormalDraw(IFqDraw *draw)
{
    if (!m_button)
        return E_FAIL;
    m_button->SetDraw(CFqComboButtonPart::kNormal, draw);
    Layout();
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_buttonHighlightDraw(IFqDraw *draw)
{
    if (!m_button)
        return E_FAIL;
    m_button->SetDraw(CFqComboButtonPart::kHighlight, draw);
    Layout();
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_buttonPushedDraw(IFqDraw *draw)
{
    if (!m_button)
        return E_FAIL;
    m_button->SetDraw(CFqComboButtonPart::kPushed, draw);
    Layout();
    return S_OK;
}

// The height is an upper limit for the open list. The width of 0 passed on is a placeholder that
// UpdateListRect replaces with the box's width before the list shows.
HRESULT CFqComboBoxPearl::put_listHeight(int height)
{
    if (height < 1)
        return E_INVALIDARG;
    m_listHeight = height;
    if (m_list)
        m_list->put_size(SIZE{0, height});
    return S_OK;
}

// Records the item only; switching highlights is left to the caller.
HRESULT CFqComboBoxPearl::put_hotItem(IFqComboBoxPearlItem *item)
{
    m_hot = item;
    return S_OK;
}

// The caller's pointer must be null on entry, so a reference it still holds cannot be overwritten
// and leaked. get_list and get_selectedItem ask the same.
HRESULT CFqComboBoxPearl::get_hotItem(IFqComboBoxPearlItem **item)
{
    if (!item || *item)
        return E_INVALIDARG;
    return FqGetObject(m_hot, item);
}

HRESULT CFqComboBoxPearl::get_list(IFqComboBoxPearlList **list)
{
    if (!list || *list)
        return E_INVALIDARG;
    if (!m_list)
        return E_FAIL;
    return m_list.CopyTo(list);
}

HRESULT CFqComboBoxPearl::UpdateListRect()
{
    if (!m_list)
        return S_OK;
    RECT box = {0, 0, 0, 0};
    GetScreenRect(&box);
    int count = 0, height = m_listHeight;
    m_list->GetItemCount(&count);
    // The list is as high as its content up to m_listHeight: with a limit of 200, a measure of 120
    // gives 120 and one of 500 gives 200. An empty list is not measured and opens at the full
    // limit.
    if (count) {
        const SIZE measured = MeasurePart(m_list, -1, -1);
        height = std::min(static_cast<int>(measured.cy), m_listHeight);
    }
    m_list->put_location(FqComboListPlace(box, box.right - box.left, height));
    // As wide as the box (the list's own measure says the same).
    m_list->put_size(SIZE{box.right - box.left, height});
    return S_OK;
}

HRESULT CFqComboBoxPearl::SetLimit(int type, int length)
{
    if (!m_edit)
        return E_FAIL;
    m_edit->SetLimit(type, length);
    return S_OK;
}

// Takes EM_SETSEL's values: 0 and -1 select the whole text. With noScroll set, the caret is not
// scrolled into view.
HRESULT CFqComboBoxPearl::SetSel(int start, int end, BOOL noScroll)
{
    if (!m_edit || !m_edit->m_hWnd)
        return E_FAIL;
    ::SendMessageW(m_edit->m_hWnd, EM_SETSEL, start, end);
    if (!noScroll)
        ::SendMessageW(m_edit->m_hWnd, EM_SCROLLCARET, 0, 0);
    return S_OK;
}

HRESULT CFqComboBoxPearl::GetSel(int *start, int *end)
{
    if (!start || !end)
        return E_INVALIDARG;
    if (!m_edit || !m_edit->m_hWnd)
        return E_FAIL;
    // The positions are read through the pointers because the message's return value packs them
    // into 16 bits each.
    DWORD s = 0, e = 0;
    ::SendMessageW(m_edit->m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    *start = static_cast<int>(s);
    *end = static_cast<int>(e);
    return S_OK;
}

HRESULT CFqComboBoxPearl::get_buttonState(int *state)
{
    if (!state)
        return E_INVALIDARG;
    if (!m_button)
        return E_FAIL;
    *state = m_button->GetState();
    return S_OK;
}

HRESULT CFqComboBoxPearl::put_editTopOffset(int offset)
{
    m_editTopOffset = offset;
    Layout();
    return S_OK;
}

// ---- items

HRESULT CFqComboBoxPearl::GetItemCount(int *count) { return FqGetFromPart(m_list, &IFqComboBoxPearlList::GetItemCount, count); }

HRESULT CFqComboBoxPearl::AddItem(IFqComboBoxPearlItem *item)
{
    if (!item)
        return E_INVALIDARG;
    return FqGetFromPart(m_list, &IFqComboBoxPearlList::AddItem, item);
}

// Announces the removal, lets a handler cancel it through bCancel, clears the box's own references
// and then asks the list. A cancelled removal also answers S_OK.
HRESULT CFqComboBoxPearl::RemoveItem(IFqComboBoxPearlItem *item)
{
    if (!item)
        return E_INVALIDARG;
    if (!m_list)
        return E_FAIL;
    // The box and the list drop their references along the way; this one keeps the item alive
    // until the last event has fired.
    atl::CComPtr<IFqComboBoxPearlItem> keep = item;
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        Util::Metadata::PutBOOL(bag, L"bCancel", FALSE);
        bag->PutInterface(L"pItem", IID_IFqComboBoxPearlItem, item);
    }
    FireEvent(FQEVT_PEARLCOMBO_ITEMREMOVING, bag);
    BOOL cancel = FALSE;
    if (bag && SUCCEEDED(Util::Metadata::GetBOOL(bag, L"bCancel", &cancel)) && cancel)
        return S_OK;
    // Goes through SelectItem so that the edit's text is emptied and FQEVT_PEARLCOMBO_SELCHANGE
    // fires as for any change of selection.
    if (m_selected == item) {
        SelectItem(nullptr);
        put_icon(nullptr);
    }
    if (m_hot == item)
        m_hot = nullptr;
    HRESULT hr = m_list->RemoveItem(item);
    if (SUCCEEDED(hr)) {
        int count = 0;
        m_list->GetItemCount(&count);
        if (!count)
            put_icon(nullptr);
        FireEvent(FQEVT_PEARLCOMBO_ITEMREMOVED, bag);
    }
    return hr;
}

void CFqComboBoxPearl::Unhighlight(IFqComboBoxPearlItem *item)
{
    if (item)
        item->put_highlight(0);
}

// The common path for clicks of the wheel, arrow keys and calls by index or text. Null clears the
// selection together with the edit's text and the icon. There is no test for an unchanged item, so
// selecting the same one again fires the change event again.
HRESULT CFqComboBoxPearl::SelectItem(IFqComboBoxPearlItem *item)
{
    atl::CComPtr<IFqComboBoxPearlItem> keep = item;
    // Both old highlights go off before the new one goes on; otherwise selecting the current item
    // again would leave it without its highlight.
    Unhighlight(m_selected);
    m_selected = item;
    Unhighlight(m_hot);
    m_hot = item;
    CJvBSTR text;
    atl::CComPtr<IFqDraw> icon;
    if (item) {
        item->get_text(&text);
        item->get_icon(&icon);
        item->put_highlight(1);
    }
    if (m_edit && m_edit->m_hWnd)
        ::SetWindowTextW(m_edit->m_hWnd, text.Length() ? text.GetString() : L"");
    m_icon = icon;
    // The icon decides where the edit starts, so gaining or losing one needs a new layout.
    Layout();
    Invalidate(nullptr);
    // Selects the whole text, so that typing replaces it.
    SetSel(0, -1, TRUE);
    if (ListShown())
        m_list->LayoutItemsAnimated();
    FireEvent(FQEVT_PEARLCOMBO_SELCHANGE, nullptr);
    return S_OK;
}

HRESULT CFqComboBoxPearl::get_selectedItem(IFqComboBoxPearlItem **item)
{
    if (!item || *item)
        return E_INVALIDARG;
    return FqGetObject(m_selected, item);
}

HRESULT CFqComboBoxPearl::RemoveAllItems()
{
    return FqGetFromPart(m_list, &IFqComboBoxPearlList::RemoveAllItems);
}

HRESULT CFqComboBoxPearl::SelectItemByIndex(int index)
{
    atl::CComPtr<IFqComboBoxPearlItem> item;
    if (!m_list || FAILED(m_list->GetItem(index, &item)) || !item)
        return E_FAIL;
    SelectItem(item);
    return S_OK;
}

// Gives -1 for a null item, a missing list or an item the list cannot find; OnKeyDown and OnWheel
// build on that value.
int CFqComboBoxPearl::IndexOf(IFqComboBoxPearlItem *item)
{
    int index = -1;
    if (!m_list || !item || FAILED(m_list->GetItemIndex(item, &index)))
        return -1;
    return index;
}

HRESULT CFqComboBoxPearl::GetSelectedIndex(int *index)
{
    if (!index)
        return E_INVALIDARG;
    *index = -1;
    if (!m_list)
        return E_FAIL;
    // Nothing selected is not an error: the index stays -1 and the answer is S_OK.
    if (m_selected)
        return m_list->GetItemIndex(m_selected, index);
    return S_OK;
}

// Selects the first item with an equal text, so a duplicate further down is not reached this way.
// S_FALSE means no match, with the selection unchanged.
HRESULT CFqComboBoxPearl::SelectItemByText(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_list)
        return E_FAIL;
    int count = 0;
    m_list->GetItemCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqComboBoxPearlItem> item;
        CJvBSTR itemText;
        if (SUCCEEDED(m_list->GetItem(i, &item)) && item && SUCCEEDED(item->get_text(&itemText)) &&
            FqTextOf(itemText) == FqTextOf(text))
            return SelectItem(item);
    }
    return S_FALSE;
}

HRESULT CFqComboBoxPearl::IsListVisible(BOOL *visible)
{
    if (!visible)
        return E_INVALIDARG;
    if (!m_list)
        return E_FAIL;
    *visible = ListShown() ? TRUE : FALSE;
    return S_OK;
}

// Unlike SelectItem with null, leaves the edit's text alone. OnEditChange calls it once the text
// has become empty.
HRESULT CFqComboBoxPearl::ClearSelection()
{
    Unhighlight(m_selected);
    Unhighlight(m_hot);
    m_selected = nullptr;
    m_hot = nullptr;
    m_icon = nullptr;
    Layout();
    Invalidate(nullptr);
    SetSel(0, -1, TRUE);
    if (m_list) {
        if (ListShown())
            m_list->LayoutItemsAnimated();
        else
            m_list->LayoutItems();
    }
    FireEvent(FQEVT_PEARLCOMBO_SELCHANGE, nullptr);
    return S_OK;
}

// ---- the list

bool CFqComboBoxPearl::ListShown() { return FqComboWindowShown(m_list); }

void CFqComboBoxPearl::ScrollIntoView(IFqComboBoxPearlItem *item)
{
    if (!m_list || !item)
        return;
    atl::CComPtr<IFqElement> found;
    m_list->FindElementByName(CJvBSTR(kListViewName), &found);
    atl::CComQIPtr<IFqScrollView> view(found);
    // Exact pixels while the item is brought into view, whole rows again afterwards.
    if (view)
        view->put_unitScroll(FALSE);
    m_list->EnsureVisible(item);
    if (view)
        view->put_unitScroll(TRUE);
}

// Shows or hides the list window only. The machine is not stepped here; after a hide, OnListEvent
// does that when FQEVT_HIDDEN arrives. Asking for what already holds does nothing.
void CFqComboBoxPearl::ShowList(bool show)
{
    if (!m_list || show == ListShown())
        return;
    if (!show) {
        m_list->ShowFloating(FALSE, TRUE);
        return;
    }
    // A hot item left from the last opening gives way to the selection. Its highlight goes off
    // before the selected item's goes on, because both can be the same item.
    if (m_hot) {
        m_hot->put_highlight(0);
        m_hot = m_selected;
    }
    if (m_selected)
        m_selected->put_highlight(1);
    // Placed and sized before it shows, so the list does not appear at its old position; rows are
    // laid out before one of them is scrolled to.
    UpdateListRect();
    m_list->ShowFloating(TRUE, TRUE);
    m_list->LayoutItems();
    ScrollIntoView(m_selected);
}

// The one place that steps the machine, so that button, background and list change together.
// Values outside the three states are refused, which also keeps the index into m_stateBkg in
// range.
void CFqComboBoxPearl::SetVisualState(int state)
{
    if (state < FQCOMBO_STATE_NORMAL || state > FQCOMBO_STATE_PUSHED || state == State())
        return;
    // The machine moves first: if hiding the list reports back through OnListEvent while ShowList
    // runs, the comparison with State() already sees the new state.
    if (m_machine)
        m_machine->put_state(static_cast<BYTE>(state));
    if (m_button)
        m_button->SetState(state);
    put_background(m_stateBkg[state]);
    ShowList(state == FQCOMBO_STATE_PUSHED);
    Invalidate(nullptr);
}

POINT CFqComboBoxPearl::ToLocal(int screenX, int screenY) { return FqComboToLocal(GetSelfFrame(), screenX, screenY); }

bool CFqComboBoxPearl::InBoxOnScreen(int x, int y) { return FqComboOnFrame(GetSelfFrame(), x, y); }

HRESULT CFqComboBoxPearl::OnListEvent(int eventId, IFqEventSupporter *, IJvData *args)
{
    // Screen coordinates, or 0, 0 when the event carries none.
    const POINT at = FqComboEventPoint(args);
    const int x = at.x, y = at.y;
    if (eventId == FQEVT_BEFOREHIDE && args) {
        // The press on the button closes the list itself, through the state machine.
        if (FqComboInRect(m_buttonRect, ToLocal(x, y)))
            Util::Metadata::PutBOOL(args, L"bCancelHide", TRUE);
    } else if (eventId == FQEVT_HIDDEN) {
        // The whole box counts here, not just the button. If the pointer is beside the button, the
        // next mouse move returns the state to normal.
        SetVisualState(InBoxOnScreen(x, y) ? FQCOMBO_STATE_HIGHLIGHT : FQCOMBO_STATE_NORMAL);
    }
    return S_OK;
}

// ---- input

void CFqComboBoxPearl::OnKeyDown(UINT key, BOOL *handled)
{
    // The event goes out before the box acts on the key. The bag is not read back, so a handler
    // cannot stop the action through it.
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag)
        Util::Metadata::Put(bag, L"key", static_cast<int>(key));
    FireEvent(FQEVT_PEARLCOMBO_KEYDOWN, bag);
    // Counted after the event, since a handler may have added or removed items.
    int count = 0;
    if (m_list)
        m_list->GetItemCount(&count);
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
        // Both keys only close the list and keep the selection; they count as handled even when it
        // is closed.
        ShowList(false);
        *handled = TRUE;
        break;
    case VK_DOWN: {
        if (State() != FQCOMBO_STATE_PUSHED)
            SetVisualState(FQCOMBO_STATE_PUSHED);
        // Starts from the hot item, else from the selected one. With three items and neither set,
        // i is -1 and item 0 is selected; at item 2 nothing moves, as the keys do not wrap.
        int i = m_hot ? IndexOf(m_hot) : (m_selected ? IndexOf(m_selected) : -1);
        if (count && i != count - 1) {
            SelectItemByIndex(i + 1);
            ScrollIntoView(m_selected);
        }
        *handled = TRUE;
        break;
    }
    case VK_UP: {
        // Up does not open the list, and with nothing hot or selected the default 0 means no move.
        int i = m_hot ? IndexOf(m_hot) : (m_selected ? IndexOf(m_selected) : 0);
        if (count && i > 0) {
            SelectItemByIndex(i - 1);
            ScrollIntoView(m_selected);
        }
        *handled = TRUE;
        break;
    }
    default:
        break;
    }
}

// An open list scrolls and keeps the selection; over a closed one each step selects a neighbour
// with wrapping. With three items and the last selected, a delta of -120 selects item 0.
void CFqComboBoxPearl::OnWheel(int delta)
{
    if (!m_list)
        return;
    if (ListShown()) {
        m_list->Scroll(0, delta);
        return;
    }
    int count = 0;
    m_list->GetItemCount(&count);
    if (!count)
        return;
    SelectItemByIndex(FqComboWheelIndex(count, m_selected ? IndexOf(m_selected) : -1, delta));
}

// The event fires for each change, and only then does an empty text drop the selection. A text
// that is merely edited leaves the selected item in place.
void CFqComboBoxPearl::OnEditChange()
{
    FireEvent(FQEVT_PEARLCOMBO_EDITCHANGE, nullptr);
    BSTR text = nullptr;
    if (SUCCEEDED(get_text(&text)) && text && !*text)
        ClearSelection();
    ::SysFreeString(text);
}

void CFqComboBoxPearl::OnEditSetFocus() { FireEvent(FQEVT_PEARLCOMBO_SETFOCUS, nullptr); }

// Messages for other frames go straight to the base. For the box's own, a case that breaks also
// lets the base handle the message, while one that returns S_OK ends it here.
HRESULT CFqComboBoxPearl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                         BOOL *continueRoute)
{
    if (!record || !target || !handled || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE: {
        const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
        // Only the button reacts to hovering, so moves within the box are tested against its
        // rectangle. The pushed state is left alone while the list is open.
        const bool inButton = FqComboInRect(m_buttonRect, ToLocal(arg->x, arg->y));
        const int state = State();
        if (state == FQCOMBO_STATE_HIGHLIGHT && !inButton)
            SetVisualState(FQCOMBO_STATE_NORMAL);
        else if (state == FQCOMBO_STATE_NORMAL && inButton)
            SetVisualState(FQCOMBO_STATE_HIGHLIGHT);
        break;
    }
    case FQMSG_MOUSEENTER:
    case FQMSG_LBUTTONDOWN: {
        const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
        BYTE next = 0;
        if (FqComboInRect(m_buttonRect, ToLocal(arg->x, arg->y))) {
            // A press comes before any move when the pointer arrived while the list was open.
            if (record->dwMsgId == FQMSG_LBUTTONDOWN && State() == FQCOMBO_STATE_NORMAL)
                SetVisualState(FQCOMBO_STATE_HIGHLIGHT);
            // The message id is the machine's input. A press in state 0 is first raised to 1, then
            // the arc leads to 2 and the list opens; a press in state 2 leads back to 1 and closes
            // it.
            if (FqComboStateArc(m_machine, record->dwMsgId, &next)) {
                SetVisualState(next);
                *handled = TRUE;
            }
        }
        break;
    }
    case FQMSG_MOUSELEAVE: {
        BYTE next = 0;
        // Only the highlight state has an arc for leaving, so a pointer that moves off to the open
        // list does not close it.
        if (FqComboStateArc(m_machine, record->dwMsgId, &next)) {
            SetVisualState(next);
            *handled = TRUE;
        }
        break;
    }
    case FQMSG_MOUSEWHEEL:
        // Taken here: the window would offer an untaken wheel to the focus frame as well.
        OnWheel(reinterpret_cast<const tagMouseWheelArg *>(record)->nDelta);
        *handled = TRUE;
        return S_OK;
    case FQMSG_KEYDOWN:
        OnKeyDown(reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey, handled);
        return S_OK;
    case FQMSG_PAINT:
        // The host's window exists by the first paint: the edit moves into it then at the latest.
        AdoptEdit();
        if (m_layoutPending && !CheckLocked())
            Layout();
        // The size check makes sure the record is large enough to hold hCanvas before it is read.
        if (record->dwSize >= sizeof(tagPaintArg)) {
            const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
            if (canvas) {
                if (m_icon)
                    m_icon->Draw(canvas, &m_iconRect);
                if (m_button && !IsRectEmpty(&m_buttonRect))
                    m_button->Paint(canvas, m_buttonRect, *this);
                // What shows while the edit window is hidden.
                BSTR text = nullptr;
                if (SUCCEEDED(get_text(&text)) && text && *text) {
                    atl::CComPtr<IFqFontString> shown;
                    if (CreateFontStringElement(&shown)) {
                        if (IFqFont *font = m_edit ? m_edit->Font() : nullptr)
                            shown->put_font(font);
                        shown->put_text(text);
                        shown->Draw(canvas, &m_editRect);
                    }
                }
                ::SysFreeString(text);
            }
        }
        return S_OK;
    case FQMSG_ERASEBACKGROUND:
        // An open list keeps the pressed padding during the erase. When the box has no such draw,
        // the helper runs nothing and the base erases as usual.
        if (State() == FQCOMBO_STATE_PUSHED) {
            HRESULT hr = S_OK;
            if (FqComboEraseWithPressedPadding(
                    *this, [&] { return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute); },
                    &hr))
                return hr;
        }
        break;
    case FQMSG_SETFOCUS:
        FireEvent(FQEVT_PEARLCOMBO_SETFOCUS, nullptr);
        break;
    case FQMSG_FOCUSCHANGE:
        // Closes the list when the first parameter is zero.
        if (!record->dwParam[0])
            ShowList(false);
        break;
    case FQMSG_PARENTCHANGE:
        if (m_edit && m_edit->m_hWnd) {
            IFqFrame *parent = reinterpret_cast<const tagParentChangeArg *>(record)->pParent; // borrowed
            HWND host = nullptr;
            if (parent)
                parent->GetWinHwnd(&host);
            // The new parent is taken from the record. Without a window there, the edit stays
            // where it is, and SyncEdit still updates whether it shows.
            if (host && FqAdoptNativeChild(m_edit->m_hWnd, host, &m_editParent))
                FqComboPlaceEdit(m_edit->m_hWnd, GetSelfFrame(), m_editRect);
            SyncEdit();
        }
        break;
    case FQMSG_LOCK:
        if (m_layoutPending && !CheckLocked())
            Layout();
        return S_OK;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE: {
        // The base handles the change first, so that Layout works from the updated frame.
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        Layout();
        return hr;
    }
    case FQMSG_WINDOWRECTCHANGE:
        Layout();
        break;
    case FQMSG_HIDDENCHANGE:
    case FQMSG_INHERITEDSHOWCHANGE:
        SyncEdit();
        break;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE:
        SyncEdit();
        return S_OK;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
