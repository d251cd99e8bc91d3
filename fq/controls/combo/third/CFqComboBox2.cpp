/*
 * Drives a combo box made of a text part, a button part and a floating list. The visual state
 * lives in the state machine, and SetVisualState is the one place here that changes it: it swaps
 * the background and the button picture, then opens or closes the list to match. Mouse, key, focus
 * and list events all end there. The items and the selection belong to the list, so most item
 * calls are passed on to it; a selection comes back through OnSelChange, which copies the row's
 * text into the text part. AttachTo must come before the calls that need the list or the text
 * part.
 */
#include "CFqComboBox2.h"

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
#include "CFqCombo2EditPart.h"
#include "CFqCombo2LabelPart.h"
#include "../FqComboShared.h"

namespace {

// The text part's insets: left, the gap before the button, and above and below (one more for the edit).
const int kLeftInset = 3;
const int kButtonGap = 3;
const int kLabelInset = 1;
const int kEditInset = 2;

} // namespace

CFqComboBox2::CFqComboBox2()
    : m_style(FQCOMBOBOX2_DROPLIST), m_listHeight(kDefaultListHeight), m_textRect{0, 0, 0, 0}, m_buttonRect{0, 0, 0, 0}
{
    m_listSink.Create(this)->Bind(&CFqComboBox2::OnListEvent);
}

CFqComboBox2::~CFqComboBox2()
{
    // The sink calls back into this object, so it is let go first. The text part is still here
    // only when Uninit has not run, since Uninit empties the pointer.
    m_listSink.Reset();
    if (m_textPart)
        m_textPart->DestroyPart();
}

IFqComboBox2 *CFqComboBox2::Self()
{
    atl::CComQIPtr<IFqComboBox2> self(GetSelfFrame());
    // The owner holds this object: the pointer stays valid without the reference.
    return self;
}

// Read from the machine at each call; the box keeps no copy of its own that could drift from it.
int CFqComboBox2::State() { return FqComboState(m_machine); }

// Builds the machine, then the text part, then the list, and hands over to the base last. The
// order matters: ParseAttributes skips the list's attributes while m_list is null, so the list has
// to be in place before the base receives the metadata.
HRESULT CFqComboBox2::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    if (!hostFrame || !Util::Fq::IsValidFqElement(host))
        return E_FAIL;
    if (FAILED(FqMakeComboStateMachine(m_machine)))
        return E_FAIL;
    if (FAILED(BuildTextPart(hostFrame)))
        return E_FAIL;
    atl::CComPtr<IFqComboBoxList2> list;
    if (FAILED(Util::Fq::CreateObject(IID_IFqComboBoxList2, list)) ||
        !list)
        return E_FAIL;
    list->AttachTo(host, metadata);
    list->SetOwner(Self());
    // From here OnListEvent hears the list's hide events, which is how the box learns that the
    // list closed without its doing.
    FqComboListenToList(list, m_listSink.Get());
    m_list = list;
    SetNotifyWindowRect(TRUE);
    put_ncHitTest(HTCLIENT);
    put_tabStop(TRUE);
    return CFqControl::AttachTo(host, metadata);
}

// Takes down what AttachTo built, with the base last. The members are emptied as they go, and the
// methods that use the text part or the list directly test them for null, so a late call finds
// nothing to work on.
HRESULT CFqComboBox2::Uninit()
{
    for (atl::CComPtr<IFqDraw> &draw : m_stateBkg)
        draw = nullptr;
    if (m_textPart)
        m_textPart->DestroyPart();
    m_textPart.reset();
    if (m_list) {
        atl::CComQIPtr<IFqEventSupporter> events(m_list);
        // The listener goes before the list is detached, so that closing down the list cannot call
        // back into a half-dismantled box.
        if (events)
            events->DelEventListenerAnyId(m_listSink.Get());
        m_list->Detach();
    }
    m_list = nullptr;
    m_machine = nullptr;
    m_button.Destroy();
    return CFqControl::Uninit();
}

HRESULT CFqComboBox2::Lock()
{
    if (m_list)
        m_list->Lock();
    return CFqControl::Lock();
}

// LayoutParts does nothing while the control is locked, so whatever changed under the lock is laid
// out here, after the base has released it. If a lock is still held, LayoutParts simply returns
// again.
HRESULT CFqComboBox2::Unlock()
{
    if (m_list)
        m_list->Unlock();
    HRESULT hr = CFqControl::Unlock();
    LayoutParts();
    return hr;
}

HRESULT CFqComboBox2::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Draw(L"normalBkg", this, &CFqComboBox2::put_normalBkg);
    read.Draw(L"highlightBkg", this, &CFqComboBox2::put_highlightBkg);
    read.Draw(L"pushedBkg", this, &CFqComboBox2::put_pushedBkg);
    read.Draw(L"buttonNormal", this, &CFqComboBox2::put_buttonNormal);
    read.Draw(L"buttonHighlight", this, &CFqComboBox2::put_buttonHighlight);
    read.Draw(L"buttonPushed", this, &CFqComboBox2::put_buttonPushed);
    // These setters only pass values on to the list, so without one there is nothing to read them
    // into.
    if (m_list) {
        read.Draw(L"listBkg", this, &CFqComboBox2::put_listBkg);
        read.Rect(L"listBorderSize", [&](RECT r) { put_listBorderSize(r.left, r.top, r.right, r.bottom); });
        read.Text(L"scrollviewConfig", this, &CFqComboBox2::put_scrollviewConfig);
        read.Draw(L"itemNormalBkg", this, &CFqComboBox2::put_itemNormalBkg);
        read.Draw(L"itemHighlightBkg", this, &CFqComboBox2::put_itemHighlightBkg);
        read.Color(L"itemNormalTextColor", this, &CFqComboBox2::put_itemNormalTextColor);
        read.Color(L"itemHighlightTextColor", this, &CFqComboBox2::put_itemHighlightTextColor);
        read.Rect(L"itemBorder", [&](RECT r) { put_itemBorder(r.left, r.top, r.right, r.bottom); });
        read.Int(L"itemHeight", this, &CFqComboBox2::put_itemHeight);
    }
    // Through put_style, a style that differs from the stored one replaces the text part when the
    // box already has a parent frame, and is only stored when it has none.
    read.Enum(L"style", this, &CFqComboBox2::put_style);
    read.Int(L"listHeight", this, &CFqComboBox2::put_listHeight);
    if (m_list)
        read.Text(L"strings", this, &CFqComboBox2::put_strings);
    return S_OK;
}

// ---- the text part

HRESULT CFqComboBox2::BuildTextPart(IFqFrame *host)
{
    // Replaces the text part by one of the form m_style names. The old part is destroyed first, so
    // a failure leaves the box with no part at all; put_style relies on this and builds the
    // previous form again. m_textPart is set only once the new part has been created.
    if (m_style != FQCOMBOBOX2_EDIT && m_style != FQCOMBOBOX2_DROPLIST)
        return E_FAIL;
    if (m_textPart)
        m_textPart->DestroyPart();
    m_textPart.reset();
    std::unique_ptr<CFqCombo2TextPart> part;
    if (m_style == FQCOMBOBOX2_EDIT) {
        std::unique_ptr<CFqCombo2EditPart> edit(new CFqCombo2EditPart());
        // The native window is born with the box's current visibility; a fixed WS_VISIBLE would
        // show an edit over a hidden box.
        BOOL visible = FALSE;
        IsVisible(&visible);
        edit->SetWindowStyle(WS_CHILD | ES_AUTOHSCROLL | (visible ? WS_VISIBLE : 0));
        edit->Forwarder().Attach(GetSelfControl());
        edit->SetOwner(Self());
        part = std::move(edit);
    } else {
        part.reset(new CFqCombo2LabelPart());
    }
    // DestroyPart runs even though the creation failed, to release whatever was made before the
    // failing step.
    if (!part->CreatePart(host)) {
        part->DestroyPart();
        return E_FAIL;
    }
    m_textPart = std::move(part);
    // CalcSize counts the text part's width, so a new part makes any automatic size out of date.
    // The layout then gives the part its rectangle.
    InvalidateAutoSize();
    LayoutParts();
    BOOL enabled = FALSE;
    IsEnabled(&enabled);
    m_textPart->EnablePart(enabled);
    if (atl::CComPtr<IFqFont> font = FqComboDefaultFont())
        m_textPart->SetFont(font);
    return S_OK;
}

// Switches between the two forms. With no parent frame the style is only stored, for AttachTo to
// use; with one the part is rebuilt at once. Asking for the style already in use succeeds without
// touching the part.
HRESULT CFqComboBox2::put_style(int style)
{
    // An unknown style is refused before anything changes: the box keeps its part.
    if (style != FQCOMBOBOX2_EDIT && style != FQCOMBOBOX2_DROPLIST)
        return E_INVALIDARG;
    if (style == m_style)
        return S_OK;
    atl::CComPtr<IFqFrame> parent;
    GetParent(&parent);
    if (!parent) {
        // Before attachment: the attachment builds the part of the stored style.
        if (m_textPart)
            return E_FAIL;
        m_style = style;
        return S_OK;
    }
    const int previous = m_style;
    m_style = style;
    // BuildTextPart has already destroyed the old part by the time it fails, so putting m_style
    // back is not enough: the previous form is built anew.
    if (FAILED(BuildTextPart(parent))) {
        m_style = previous;
        BuildTextPart(parent);
        return E_FAIL;
    }
    // BuildTextPart sets the enabled state but never calls ShowPart; this brings the new part's
    // visibility into line too.
    SyncTextPart();
    return S_OK;
}

HRESULT CFqComboBox2::get_style(int *style)
{
    if (!style)
        return E_INVALIDARG;
    *style = m_style;
    return S_OK;
}

// Splits the client area: the button takes its own width at the right and the text part gets the
// rest, less the insets. For a client area of 200 by 24 and a button 18 wide, the button spans 182
// to 200 and the text 3 to 179; vertically the text spans 2 to 22 in the edit style and 1 to 23 in
// the other.
void CFqComboBox2::LayoutParts()
{
    if (CheckLocked())
        return;
    const RECT r = GetClientRect();
    // A button that cannot tell its size counts as zero wide, which leaves the text part the whole
    // width but for the insets.
    SIZE button = {0, 0};
    if (FAILED(m_button.CalcSize(&button)))
        button = {0, 0};
    m_buttonRect = {r.right - button.cx, r.top, r.right, r.bottom};
    const int inset = m_style == FQCOMBOBOX2_EDIT ? kEditInset : kLabelInset;
    m_textRect = {r.left + kLeftInset, r.top + inset, m_buttonRect.left - kButtonGap, r.bottom - inset};
    if (m_textPart)
        m_textPart->SetPartRect(GetSelfFrame(), m_textRect);
}

// The hints are ignored. The width is the two gaps plus button and text, so a button of 18 and a
// text of 60 give 3 + 3 + 18 + 60 = 84. The height is the button's alone; the text part's height
// plays no role.
HRESULT CFqComboBox2::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    SIZE button = {0, 0};
    if (FAILED(m_button.CalcSize(&button)))
        button = {0, 0};
    const SIZE text = m_textPart ? m_textPart->GetPartSize() : SIZE{0, 0};
    size->cx = kLeftInset + kButtonGap + button.cx + text.cx;
    size->cy = button.cy;
    return S_OK;
}

// Needed because the text part may be a native window, which does not follow the frame's enabled
// and visible state by itself. The part is shown only when the box is both enabled and visible.
// SW_SHOWNA shows it without activating it, so a state change does not pull the activation over.
void CFqComboBox2::SyncTextPart()
{
    if (!m_textPart)
        return;
    BOOL enabled = FALSE, visible = FALSE;
    IsEnabled(&enabled);
    IsVisible(&visible);
    m_textPart->EnablePart(enabled);
    m_textPart->ShowPart(enabled && visible ? SW_SHOWNA : SW_HIDE);
}

HRESULT CFqComboBox2::SetFocus()
{
    if (m_textPart)
        m_textPart->FocusPart();
    return CFqControl::SetFocus();
}

// ---- properties

HRESULT CFqComboBox2::PutStateBackground(int state, IFqDraw *draw)
{
    // The picture is kept for later state changes, and applied at once only when the box is in
    // that very state. The state is used as an index unchecked; the three callers pass the fixed
    // state constants.
    m_stateBkg[state] = draw;
    if (State() == state)
        put_background(draw);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqComboBox2::put_normalBkg(IFqDraw *draw) { return PutStateBackground(FQCOMBO_STATE_NORMAL, draw); }
HRESULT CFqComboBox2::put_highlightBkg(IFqDraw *draw) { return PutStateBackground(FQCOMBO_STATE_HIGHLIGHT, draw); }
HRESULT CFqComboBox2::put_pushedBkg(IFqDraw *draw) { return PutStateBackground(FQCOMBO_STATE_PUSHED, draw); }

HRESULT CFqComboBox2::put_buttonNormal(IFqDraw *draw)
{
    // m_buttonRect and m_textRect both derive from the button's size, which a new picture can
    // change, hence the layout after the set.
    m_button.SetDraw(CFqComboButtonPart::kNormal, draw);
    LayoutParts();
    return S_OK;
}

HRESULT CFqComboBox2::put_buttonHighlight(IFqDraw *draw)
{
    m_button.SetDraw(CFqComboButtonPart::kHighlight, draw);
    LayoutParts();
    return S_OK;
}

HRESULT CFqComboBox2::put_buttonPushed(IFqDraw *draw)
{
    m_button.SetDraw(CFqComboButtonPart::kPushed, draw);
    LayoutParts();
    return S_OK;
}

// The list keeps this and the following item and list properties; the box stores no copy, so they
// have no home before AttachTo has made the list.
HRESULT CFqComboBox2::put_listBkg(IFqDraw *draw) { return FqGetFromPart(m_list, &IFqComboBoxList2::put_background, draw); }

HRESULT CFqComboBox2::put_listBorderSize(int left, int top, int right, int bottom)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::put_listBorderSize, left, top, right, bottom);
}

HRESULT CFqComboBox2::put_scrollviewConfig(BSTR config)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::put_scrollviewConfig, config);
}

HRESULT CFqComboBox2::put_itemNormalBkg(IFqDraw *draw)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::put_itemNormalBkg, draw);
}

HRESULT CFqComboBox2::put_itemHighlightBkg(IFqDraw *draw)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::put_itemHighlightBkg, draw);
}

HRESULT CFqComboBox2::put_itemNormalTextColor(DWORD argb)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::put_itemNormalTextColor, argb);
}

HRESULT CFqComboBox2::put_itemHighlightTextColor(DWORD argb)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::put_itemHighlightTextColor, argb);
}

HRESULT CFqComboBox2::put_itemBorder(int left, int top, int right, int bottom)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::put_itemBorder, left, top, right, bottom);
}

HRESULT CFqComboBox2::put_itemHeight(int height) { return FqGetFromPart(m_list, &IFqComboBoxList2::put_itemHeight, height); }

// An upper limit, not a fixed height: ShowList takes less when the rows need less. It is read when
// the list opens, so a list already open keeps its size.
HRESULT CFqComboBox2::put_listHeight(int height)
{
    m_listHeight = height;
    return S_OK;
}

// Adds the parts between semicolons to the items already there, and skips empty parts. In "a;;b"
// the parts found are 0 to 1, 2 to 2 and 3 to 4, so "a" and "b" are added.
HRESULT CFqComboBox2::put_strings(BSTR strings)
{
    if (!strings || !m_list)
        return E_FAIL;
    const std::wstring all = FqTextOf(strings);
    size_t from = 0;
    // The last part ends at the text's length, which sets from to one past it and ends the loop;
    // an empty text makes one pass and adds nothing.
    while (from <= all.size()) {
        size_t to = all.find(L';', from);
        if (to == std::wstring::npos)
            to = all.size();
        if (to > from)
            m_list->AddString(CJvBSTR(all.substr(from, to - from).c_str()));
        from = to + 1;
    }
    return S_OK;
}

HRESULT CFqComboBox2::put_text(BSTR text)
{
    if (!text || !m_textPart)
        return E_FAIL;
    m_textPart->SetText(text);
    LayoutParts();
    Invalidate(nullptr);
    return S_OK;
}

// The part itself checks the out pointer, so a refusal there also comes back as E_FAIL.
HRESULT CFqComboBox2::get_text(BSTR *text)
{
    if (!m_textPart || !m_textPart->GetText(text))
        return E_FAIL;
    return S_OK;
}

HRESULT CFqComboBox2::SetNumberOnly(BOOL numberOnly)
{
    if (!m_textPart)
        return E_FAIL;
    m_textPart->SetNumberOnly(numberOnly);
    return S_OK;
}

HRESULT CFqComboBox2::SetLimitText(int limit)
{
    if (!m_textPart)
        return E_FAIL;
    m_textPart->SetLimitText(limit);
    return S_OK;
}

// ---- the list calls

HRESULT CFqComboBox2::AddString(BSTR text) { return FqGetFromPart(m_list, &IFqComboBoxList2::AddString, text); }

HRESULT CFqComboBox2::InsertString(int index, BSTR text)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::InsertString, index, text);
}

// Asks before deleting: the first event carries the index and a bCancel flag that a listener may
// set to TRUE. A cancelled delete still answers S_OK, so success does not prove that the item is
// gone. The second event reuses the same bag and is fired only after the list has deleted the
// item.
HRESULT CFqComboBox2::DeleteString(int index)
{
    if (!m_list)
        return E_FAIL;
    int count = 0;
    // The count is checked here, and not left to the list, because the list takes -1 as an order
    // to clear everything.
    m_list->GetCount(&count);
    // Nothing is deleted, and nothing announced, for an index outside the items.
    if (index < 0 || index >= count)
        return E_INVALIDARG;
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        Util::Metadata::Put(bag, L"nItem", index);
        Util::Metadata::PutBOOL(bag, L"bCancel", FALSE);
    }
    FireEvent(FQEVT_COMBO2_DELETING, bag);
    BOOL cancel = FALSE;
    if (bag && SUCCEEDED(Util::Metadata::GetBOOL(bag, L"bCancel", &cancel)) && cancel)
        return S_OK;
    if (FAILED(m_list->DeleteString(index)))
        return E_FAIL;
    FireEvent(FQEVT_COMBO2_DELETED, bag);
    return S_OK;
}

// The list reads -1 as all items. This goes straight to the list, so neither the deleting nor the
// deleted event is fired and nothing can cancel it.
HRESULT CFqComboBox2::ResetContent() { return FqGetFromPart(m_list, &IFqComboBoxList2::DeleteString, -1); }

HRESULT CFqComboBox2::FindString(int start, BSTR text, int *index)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::FindString, start, text, index);
}

HRESULT CFqComboBox2::GetLBText(int index, BSTR *text)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::GetLBText, index, text);
}

HRESULT CFqComboBox2::GetCount(int *count) { return FqGetFromPart(m_list, &IFqComboBoxList2::GetCount, count); }
HRESULT CFqComboBox2::SetCurSel(int index) { return FqGetFromPart(m_list, &IFqComboBoxList2::SetCurSel, index); }
HRESULT CFqComboBox2::GetCurSel(int *index) { return FqGetFromPart(m_list, &IFqComboBoxList2::GetCurSel, index); }
HRESULT CFqComboBox2::SelectString(BSTR text) { return FqGetFromPart(m_list, &IFqComboBoxList2::SelectString, text); }

// Works through the visual state, so the background and the button change together with the list,
// and asking for the state already in force does nothing.
HRESULT CFqComboBox2::ShowDropDown(BOOL show)
{
    SetVisualState(show ? FQCOMBO_STATE_PUSHED : FQCOMBO_STATE_NORMAL);
    return S_OK;
}

HRESULT CFqComboBox2::SetItemData(int index, int value)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::SetItemData, index, value);
}

HRESULT CFqComboBox2::GetItemData(int index, int *value)
{
    return FqGetFromPart(m_list, &IFqComboBoxList2::GetItemData, index, value);
}

// Called by the list after it has stored the new selection. A mouse pick closes the list by
// returning the state to normal; a change marked as made by keyboard leaves it open, so the arrows
// can go on. The event is fired only when the index differs, so clicking the selected row again
// just closes the list and refreshes the text.
HRESULT CFqComboBox2::OnSelChange(int oldIndex, int newIndex, BOOL byKeyboard)
{
    if (!byKeyboard && State() != FQCOMBO_STATE_NORMAL)
        SetVisualState(FQCOMBO_STATE_NORMAL);
    // Must start as null, since the list refuses an out pointer that already holds a string. For a
    // newIndex of -1 the call fails and the text part keeps its old text.
    BSTR text = nullptr;
    if (m_list && SUCCEEDED(m_list->GetLBText(newIndex, &text)) && text && m_textPart)
        m_textPart->SetText(text);
    ::SysFreeString(text);
    LayoutParts();
    Invalidate(nullptr);
    if (oldIndex != newIndex)
        FireEvent(FQEVT_COMBO2_SELCHANGE, nullptr);
    return S_OK;
}

// ---- the list

bool CFqComboBox2::ListShown() { return FqComboWindowShown(m_list); }

// Does nothing when the list is already as asked, which also stops the hide event from leading to
// a second hide.
void CFqComboBox2::ShowList(bool show)
{
    if (!m_list || show == ListShown())
        return;
    if (!show) {
        m_list->ShowFloating(FALSE, TRUE);
        return;
    }
    RECT box = {0, 0, 0, 0};
    GetScreenRect(&box);
    // Takes the smaller of the limit and the measured height. With rows of 20 and borders of 2 and
    // 2, three items need 64 and get 64, while ten need 204 and get the default limit of 100. An
    // empty list opens at the full limit.
    int height = m_listHeight, count = 0;
    m_list->GetCount(&count);
    if (count > 0) {
        const SIZE measured = MeasurePart(m_list, -1, -1);
        if (measured.cy < height)
            height = measured.cy;
    }
    const int width = box.right - box.left;
    // Place and size are set before showing, so the list does not appear first where it was last
    // time.
    m_list->put_location(FqComboListPlace(box, width, height));
    m_list->put_size(SIZE{width, height});
    m_list->ShowFloating(TRUE, TRUE);
}

// The range check guards the index into m_stateBkg, and the test against the current state ends
// any loop between this method and the events it causes.
void CFqComboBox2::SetVisualState(int state)
{
    if (state < FQCOMBO_STATE_NORMAL || state > FQCOMBO_STATE_PUSHED || state == State())
        return;
    // The machine takes the new state before ShowList runs: hiding the list can lead back here
    // through OnListEvent, and that inner call has to compare with the new state, not the old one.
    if (m_machine)
        m_machine->put_state(static_cast<BYTE>(state));
    m_button.SetState(state);
    put_background(m_stateBkg[state]);
    ShowList(state == FQCOMBO_STATE_PUSHED);
    Invalidate(nullptr);
}

POINT CFqComboBox2::ToLocal(int screenX, int screenY) { return FqComboToLocal(GetSelfFrame(), screenX, screenY); }

bool CFqComboBox2::InBoxOnScreen(int x, int y) { return FqComboOnFrame(GetSelfFrame(), x, y); }

HRESULT CFqComboBox2::OnListEvent(int eventId, IFqEventSupporter *, IJvData *args)
{
    const POINT at = FqComboEventPoint(args);
    const int x = at.x, y = at.y;
    if (eventId == FQEVT_BEFOREHIDE && args) {
        // A press on the opener closes the list itself, through the state machine: no hide and reopen.
        const bool onOpener = m_style == FQCOMBOBOX2_EDIT ? FqComboInRect(m_buttonRect, ToLocal(x, y))
                                                          : InBoxOnScreen(x, y);
        if (onOpener)
            Util::Metadata::PutBOOL(args, L"bCancelHide", TRUE);
    } else if (eventId == FQEVT_HIDDEN) {
        // The list is gone, so the box must leave the pushed state; it stays lit if the pointer is
        // over it and turns normal otherwise.
        SetVisualState(InBoxOnScreen(x, y) ? FQCOMBO_STATE_HIGHLIGHT : FQCOMBO_STATE_NORMAL);
    }
    return S_OK;
}

// ---- input

void CFqComboBox2::OnKeyDown(UINT key, BOOL *handled)
{
    if (!m_list)
        return;
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
        *handled = TRUE;
        // Only the list is hidden here. The state follows from the list's hidden event in
        // OnListEvent.
        ShowList(false);
        break;
    case VK_DOWN:
    case VK_UP: {
        *handled = TRUE;
        // Opening comes first, so the arrow moves within a visible list.
        if (State() != FQCOMBO_STATE_PUSHED)
            SetVisualState(FQCOMBO_STATE_PUSHED);
        // The step starts from the hot row, so the arrows go on from the row under the pointer,
        // and from the selection when no row is hot. With neither, Down takes the first item and
        // Up the last.
        int count = 0, from = -1;
        m_list->GetCount(&count);
        m_list->GetHotItem(&from);
        if (from == -1)
            m_list->GetCurSel(&from);
        if (from == -1) {
            if (count > 0)
                m_list->SetCurSel(key == VK_DOWN ? 0 : count - 1);
        } else {
            // No wrapping: with three items, Down from index 2 gives 3, which is out of range, and
            // the selection stays.
            const int next = key == VK_DOWN ? from + 1 : from - 1;
            if (next >= 0 && next < count)
                m_list->SetCurSel(next);
        }
        break;
    }
    default:
        break;
    }
}

// An open list scrolls one row per message, whatever the size of delta, and keeps its selection.
// With the list closed the wheel changes the selection itself, which reaches the text part through
// OnSelChange.
void CFqComboBox2::OnWheel(int delta)
{
    if (!m_list)
        return;
    if (ListShown()) {
        m_list->ScrollLines(delta > 0 ? 1 : -1);
        return;
    }
    int count = 0, index = -1;
    m_list->GetCount(&count);
    if (count <= 0)
        return;
    m_list->GetCurSel(&index);
    m_list->SetCurSel(FqComboWheelIndex(count, index, delta));
}

HRESULT CFqComboBox2::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                     BOOL *continueRoute)
{
    // Messages for other frames go to the base untouched. The null test on handled matters further
    // down, where it is written without another check.
    if (!record || !target || !handled || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
    case FQMSG_MOUSELEAVE:
    case FQMSG_LBUTTONDOWN: {
        const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
        // In the editable style only the button part is the opener; a leave counts anywhere.
        const bool opener = m_style == FQCOMBOBOX2_DROPLIST || record->dwMsgId == FQMSG_MOUSELEAVE ||
                            FqComboInRect(m_buttonRect, ToLocal(arg->x, arg->y));
        // A press can come before any move (the pointer arrived while the list was open, or over the edit).
        if (opener && record->dwMsgId == FQMSG_LBUTTONDOWN && State() == FQCOMBO_STATE_NORMAL)
            SetVisualState(FQCOMBO_STATE_HIGHLIGHT);
        BYTE next = 0;
        // The machine decides whether this message leads anywhere from the current state. Without
        // such an arc the message stays unhandled and goes on to the base.
        if (opener && FqComboStateArc(m_machine, record->dwMsgId, &next)) {
            SetVisualState(next);
            *handled = TRUE;
        }
        break;
    }
    case FQMSG_MOUSEMOVE:
        // Entering and leaving concern the whole box, but in the edit style only the button
        // lights, so the moves are followed to see the pointer cross its edge. The pushed state is
        // left alone, or a move would close the list.
        if (m_style == FQCOMBOBOX2_EDIT) {
            const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
            const bool inButton = FqComboInRect(m_buttonRect, ToLocal(arg->x, arg->y));
            const int state = State();
            if (state == FQCOMBO_STATE_NORMAL && inButton)
                SetVisualState(FQCOMBO_STATE_HIGHLIGHT);
            else if (state == FQCOMBO_STATE_HIGHLIGHT && !inButton)
                SetVisualState(FQCOMBO_STATE_NORMAL);
        }
        break;
    case FQMSG_MOUSEWHEEL:
        // Taken here: the window would offer an untaken wheel to the focus frame as well.
        OnWheel(reinterpret_cast<const tagMouseWheelArg *>(record)->nDelta);
        *handled = TRUE;
        return S_OK;
    case FQMSG_KEYDOWN:
        OnKeyDown(reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey, handled);
        return S_OK;
    case FQMSG_PAINT:
        // The size is checked before the record is read as the larger paint type.
        if (record->dwSize >= sizeof(tagPaintArg)) {
            const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
            if (m_textPart)
                m_textPart->PaintPart(canvas);
            if (canvas)
                m_button.Paint(canvas, m_buttonRect, *this);
        }
        return S_OK;
    case FQMSG_ERASEBACKGROUND:
        if (State() == FQCOMBO_STATE_PUSHED) {
            HRESULT hr = S_OK;
            if (FqComboEraseWithPressedPadding(
                    *this, [&] { return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute); },
                    &hr))
                return hr;
        }
        break;
    case FQMSG_PARENTCHANGE:
        if (m_textPart)
            m_textPart->FollowParent(reinterpret_cast<const tagParentChangeArg *>(record)->pParent);
        break;
    case FQMSG_FOCUSCHANGE:
        // A zero first parameter returns a lit or open box to normal, which closes the list as
        // well.
        if (!record->dwParam[0] && State() != FQCOMBO_STATE_NORMAL)
            SetVisualState(FQCOMBO_STATE_NORMAL);
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
    case FQMSG_WINDOWRECTCHANGE: {
        // The base goes first, so that LayoutParts works from the rectangle as it stands after the
        // change.
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        LayoutParts();
        return hr;
    }
    case FQMSG_HIDDENCHANGE:
    case FQMSG_INHERITEDSHOWCHANGE:
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE:
        // The inherited changes count too: a parent that is hidden or disabled must take the
        // native edit with it.
        SyncTextPart();
        break;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
