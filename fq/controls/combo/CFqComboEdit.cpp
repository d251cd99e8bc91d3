/*
 * Shows a text as a button and swaps it for a native edit window while it is being edited. The
 * native window holds the text in both modes, and the button shows a copy of it or the default
 * text. put_mode makes the switch: a click on the button starts editing, and Return or a loss of
 * focus ends it. The native window doesn't follow the frame tree by itself, so the message handler
 * moves, shows and enables it. AttachTo creates it, and setting text fails before that.
 */
#include "CFqComboEdit.h"

#include <algorithm>

#include "controls/native/FqNativeChild.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"

namespace {

// The button's look comes from this markup config unless "buttonConfig" names another.
const wchar_t kButtonConfig[] = L"iconbutton";
// The native window: a hidden single-line child that scrolls its text sideways.
const DWORD kNativeStyle = WS_CHILD | ES_AUTOHSCROLL;
// The native window's own limit type until one is set: GBK bytes.
const int kNativeLimitType = 1;

} // namespace

CFqComboEdit::CFqComboEdit()
    : m_nativeParent(nullptr),
      m_buttonConfig(kButtonConfig),
      m_border{0, 0, 0, 0},
      m_mode(FQCOMBOEDIT_DISPLAY),
      m_maxWidth(kNoBound),
      m_minWidth(kNoBound),
      m_limitType(0)
{
    Util::Fq::CreateObject(IID_IFqButton, m_button);
    if (m_button)
        m_button->put_config(m_buttonConfig);
}

CFqComboEdit::~CFqComboEdit() = default;

HRESULT CFqComboEdit::AttachTo(IFqElement *host, IJvData *metadata)
{
    // Created under the thread's notification parent, then moved into the host's window once it exists
    // (markup builds the tree before the window is created).
    HWND notifyParent = FqNotifyParentWindow();
    // A window left from an earlier attach is used again rather than created twice.
    if (!m_native.m_hWnd) {
        if (!notifyParent || !m_native.Create(notifyParent, RECT{0, 0, 0, 0}, kNativeStyle, 0))
            return E_FAIL;
        m_nativeParent = notifyParent;
        m_native.SetLimit(kNativeLimitType, 0);
    }
    put_ncHitTest(HTCLIENT);
    SetNotifyWindowRect(TRUE); // moves of the control in its window move the native window
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    if (m_button) {
        m_button->AttachTo(GetSelfFrame(), nullptr);
        m_button->put_sizeAsParent(TRUE);
        m_button->put_location(POINT{0, 0});
        m_button->put_prefix(FALSE); // the text is shown as it is, no mnemonics
        m_button->put_border(m_border.left, m_border.top, m_border.right, m_border.bottom);
    }
    atl::CComQIPtr<IFqComboEdit> self(m_owner);
    m_native.SetOwner(self);
    GiveButtonFont();
    put_tabStop(TRUE);
    EnsureNativeParent();
    return hr;
}

HRESULT CFqComboEdit::Uninit()
{
    // Cut off first, because destroying the window can still raise notifications such as a loss of
    // focus, which must not reach a control being taken down.
    m_native.SetOwner(nullptr);
    if (m_button)
        m_button->Detach();
    m_button = nullptr;
    if (m_native.m_hWnd)
        m_native.DestroyWindow();
    m_editBkg = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqComboEdit::ParseAttributes(IJvData *node)
{
    // The text is kept only if the native window exists, since put_text stores it there. The width
    // bounds are written straight to their fields and used at the next measuring.
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"text", this, &CFqComboEdit::put_text);
    read.Text(L"defaultText", this, &CFqComboEdit::put_defaultText);
    read.Text(L"buttonConfig", this, &CFqComboEdit::put_buttonConfig);
    read.Color(L"textColor", this, &CFqComboEdit::put_textColor);
    read.Rect(L"border", this, &CFqComboEdit::put_border);
    read.Enum(L"mode", this, &CFqComboEdit::put_mode);
    read.Int(L"maxWidth", m_maxWidth);
    read.Int(L"minWidth", m_minWidth);
    read.Draw(L"editBkg", m_editBkg);
    return S_OK;
}

std::wstring CFqComboEdit::NativeText() const
{
    std::wstring text;
    m_native.GetText(&text);
    return text;
}

// An empty text shows the default text instead. The tool tip follows only when asked, which
// OnEditUpdate does and put_text doesn't.
void CFqComboEdit::ShowOnButton(const std::wstring &text, bool tip)
{
    if (!m_button)
        return;
    const CJvBSTR shown(text.empty() ? m_defaultText.c_str() : text.c_str());
    m_button->put_text(shown);
    if (tip)
        m_button->put_toolTip(shown);
}

// Gives the native window the button's font, so the text looks alike in both modes. WM_SETFONT
// doesn't hand over the handle: it stays the property of the font object.
void CFqComboEdit::GiveButtonFont()
{
    atl::CComPtr<IFqFont> font;
    HFONT handle = nullptr;
    if (m_button && m_native.m_hWnd && SUCCEEDED(font.KeepIfSucceeded(m_button->get_font(&font))) && font &&
        SUCCEEDED(font->GetHFont(&handle)) && handle)
        ::SendMessageW(m_native.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
}

// Called before each placing or showing, since the host window may appear or change after
// attaching. PlaceNativeWindow calls back here, so the recursion ends only when FqAdoptNativeChild
// answers false for a parent already in place.
void CFqComboEdit::EnsureNativeParent()
{
    HWND host = nullptr;
    if (IFqFrame *self = GetSelfFrame())
        self->GetHwnd(&host);
    if (m_native.m_hWnd && FqAdoptNativeChild(m_native.m_hWnd, host, &m_nativeParent))
        PlaceNativeWindow();
}

void CFqComboEdit::PlaceNativeWindow()
{
    if (!m_native.m_hWnd)
        return;
    EnsureNativeParent();
    FqPlaceNativeChild(m_native.m_hWnd, GetWindowRectInternal(), m_border);
}

void CFqComboEdit::SyncNativeWindow()
{
    if (!m_native.m_hWnd)
        return;
    EnsureNativeParent();
    // Both start as FALSE, so a failed query hides the window. It is shown only while editing in a
    // control that is visible and enabled.
    BOOL visible = FALSE, enabled = FALSE;
    IsVisible(&visible);
    IsEnabled(&enabled);
    const bool shown = m_mode == FQCOMBOEDIT_EDITING && visible && enabled;
    if ((::IsWindowVisible(m_native.m_hWnd) != FALSE) != shown)
        ::ShowWindow(m_native.m_hWnd, shown ? SW_SHOW : SW_HIDE);
}

HRESULT CFqComboEdit::get_border(RECT *border) { return FqGetValue(m_border, border); }

// The button and the native window get the same border, so both lay out their text in the same
// area.
HRESULT CFqComboEdit::put_border(RECT border)
{
    m_border = border;
    if (m_button)
        m_button->put_border(border.left, border.top, border.right, border.bottom);
    PlaceNativeWindow();
    return S_OK;
}

HRESULT CFqComboEdit::get_text(BSTR *value)
{
    if (!m_button || !m_native.m_hWnd)
        return E_FAIL;
    // Read from the native window, because the button may be showing the default text.
    return CopyText(NativeText().c_str(), value);
}

HRESULT CFqComboEdit::put_text(BSTR value)
{
    if (!m_button || !m_native.m_hWnd)
        return E_FAIL;
    const std::wstring text = FqTextOf(value);
    ShowOnButton(text, false);
    m_native.SetText(text, false);
    GiveButtonFont();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqComboEdit::get_defaultText(BSTR *value) { return CopyText(m_defaultText.c_str(), value); }

HRESULT CFqComboEdit::put_defaultText(BSTR value)
{
    m_defaultText = FqTextOf(value);
    // The button changes only while there is no text. The empty string passed below makes
    // ShowOnButton choose the new default.
    if (m_button && NativeText().empty()) {
        ShowOnButton(std::wstring(), false);
        GiveButtonFont();
    }
    InvalidateAutoSize();
    return S_OK;
}

// The type is only stored and takes effect at the next put_limitLength, so it must be set before
// the length.
FQ_FIELD_PROPERTY(CFqComboEdit, limitType, int, m_limitType)

HRESULT CFqComboEdit::put_limitLength(int value)
{
    // A type of 0 (none set) keeps the window's own.
    m_native.SetLimit(m_limitType, value);
    return S_OK;
}

HRESULT CFqComboEdit::get_mode(int *value) { return FqGetValue(m_mode, value); }

// Other values are refused before anything changes. Setting the current mode again still runs the
// whole switch and fires the event.
HRESULT CFqComboEdit::put_mode(int value)
{
    if (value != FQCOMBOEDIT_EDITING && value != FQCOMBOEDIT_DISPLAY)
        return E_INVALIDARG;
    // Stored before the checks, so the mode is kept even when E_FAIL is answered. The measuring
    // and showing below read it, and so does OnEditKillFocus when hiding the window takes its
    // focus.
    m_mode = value;
    if (!m_button || !m_native.m_hWnd || !::IsWindowEnabled(m_native.m_hWnd))
        return E_FAIL;
    InvalidateAutoSize();
    PlaceNativeWindow();
    if (value == FQCOMBOEDIT_EDITING) {
        m_button->SetShowState(SW_HIDE);
        // The window has to be visible before it takes the focus. The selection from 0 to -1 then
        // covers the whole text, so typing replaces it.
        SyncNativeWindow();
        ::SetFocus(m_native.m_hWnd);
        ::SendMessageW(m_native.m_hWnd, EM_SETSEL, 0, -1);
        ::SendMessageW(m_native.m_hWnd, EM_SCROLLCARET, 0, 0);
    } else {
        SyncNativeWindow();
        m_button->SetShowState(SW_SHOW);
    }
    FireEvent(FQEVT_COMBOEDIT_MODECHANGE, nullptr);
    return S_OK;
}

HRESULT CFqComboEdit::get_editBkg(IFqDraw **draw) { return FqGetObject(m_editBkg, draw); }

HRESULT CFqComboEdit::put_editBkg(IFqDraw *draw)
{
    m_editBkg = draw;
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboEdit::get_buttonConfig(BSTR *value) { return CopyText(m_buttonConfig.GetString(), value); }

HRESULT CFqComboEdit::put_buttonConfig(BSTR value)
{
    // The name is kept even when there is no button to take it and E_FAIL is answered.
    m_buttonConfig = value;
    return m_button ? m_button->put_config(value) : E_FAIL;
}

HRESULT CFqComboEdit::put_textColor(DWORD argb)
{
    if (!m_button)
        return E_FAIL;
    // One colour serves all three button states, so the text doesn't change colour under the
    // mouse.
    m_button->put_normalColor(argb);
    m_button->put_highlightColor(argb);
    m_button->put_pushedColor(argb);
    return S_OK;
}

// Runs when the native text changes: copies it to the button and its tool tip, then fits the
// control and the native window to the new width.
HRESULT CFqComboEdit::OnEditUpdate()
{
    const std::wstring text = NativeText();
    ShowOnButton(text, true);
    RECT before = {0, 0, 0, 0};
    // Read before the size is invalidated, as the old rectangle is needed for repainting the
    // parent below.
    get_rect(&before);
    InvalidateAutoSize();
    PlaceNativeWindow();
    Invalidate(nullptr);
    // The width follows the text: what the control covered before is painted again too.
    atl::CComPtr<IFqFrame> parent;
    if (SUCCEEDED(GetParent(&parent)) && parent)
        parent->Invalidate(&before);
    // The low word is the start of the selection and the high word its end. Equal values mean a
    // bare caret, and only a caret at the very end leads to the scrolling below.
    const DWORD selection = m_native.GetSel();
    const int length = static_cast<int>(text.size());
    if (!text.empty() && LOWORD(selection) == HIWORD(selection) && HIWORD(selection) == length) {
        // The caret at the end: the view scrolls back so that as much of the text shows as fits.
        const int carets[][2] = {{0, 0}, {length, length}, {-1, -1}};
        // For "abc" the caret goes to 0, which brings the view to the start, then to 3, which
        // scrolls just far enough to show the end. A start of -1 then clears any selection.
        for (const auto &caret : carets) {
            ::SendMessageW(m_native.m_hWnd, EM_SETSEL, static_cast<WPARAM>(caret[0]), caret[1]);
            ::SendMessageW(m_native.m_hWnd, EM_SCROLLCARET, 0, 0);
        }
    }
    return S_OK;
}

HRESULT CFqComboEdit::OnEditKillFocus()
{
    // Hiding the focused window takes the focus away again: only the first loss leaves editing.
    return m_mode == FQCOMBOEDIT_EDITING ? put_mode(FQCOMBOEDIT_DISPLAY) : S_OK;
}

// Return has nothing to commit, since the native window already holds the text; it only switches
// the mode.
HRESULT CFqComboEdit::OnEditKeyDown(UINT key, UINT)
{
    return key == VK_RETURN && m_mode == FQCOMBOEDIT_EDITING ? put_mode(FQCOMBOEDIT_DISPLAY) : S_OK;
}

// The window still belongs to this control, so the caller must not destroy it. The handle is null
// before AttachTo, and the answer is S_OK even then.
HRESULT CFqComboEdit::GetEditHwnd(HWND *hwnd)
{
    if (!hwnd)
        return E_INVALIDARG;
    *hwnd = m_native.m_hWnd;
    return S_OK;
}

HRESULT CFqComboEdit::SetButtonValue(IJvData *values)
{
    if (!m_button)
        return E_NOINTERFACE;
    if (!values)
        return E_INVALIDARG;
    return m_button->ParseAttributes(values);
}

FQ_FIELD_PROPERTY(CFqComboEdit, maxWidth, int, m_maxWidth, InvalidateAutoSize(), PlaceNativeWindow())
FQ_FIELD_PROPERTY(CFqComboEdit, minWidth, int, m_minWidth, InvalidateAutoSize(), PlaceNativeWindow())

void CFqComboEdit::FitWidth(SIZE *size) const
{
    // The minimum is applied last and wins a conflict: with a maximum of 50 and a minimum of 80, a
    // width of 60 becomes 50 and then 80.
    if (m_maxWidth != kNoBound)
        size->cx = std::min<LONG>(size->cx, m_maxWidth);
    if (m_minWidth != kNoBound)
        size->cx = std::max<LONG>(size->cx, m_minWidth);
}

HRESULT CFqComboEdit::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_INVALIDARG;
    const std::wstring text = NativeText();
    *size = SIZE{0, 0};
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_button);
    // With no text the button would be measured by its default text, which isn't shown while
    // editing, so a fixed size is used.
    if (text.empty() && m_mode == FQCOMBOEDIT_EDITING) {
        *size = SIZE{kEmptyEditingWidth, kEmptyEditingHeight};
    } else if (measure && SUCCEEDED(measure->CalcSize(-1, -1, size))) {
        const int length = static_cast<int>(text.size());
        // Display mode adds a fixed slack. While editing, the slack grows with each character up
        // to a limit, leaving room to type. If the button can't be measured, the size stays 0 by 0
        // before the bounds are applied.
        size->cx += m_mode == FQCOMBOEDIT_DISPLAY ? kDisplaySlack : std::min(length + kEditingSlack, kEditingSlackMax);
    }
    FitWidth(size);
    return S_OK;
}

HRESULT CFqComboEdit::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                     BOOL *continueRoute)
{
    // The click arrives with the button as its target, so it is caught before the test for the
    // control's own frame. The base class still gets the message afterwards.
    if (record && target && m_button && atl::IsSameObject(target, m_button) && record->dwMsgId == FQMSG_LCLICK) {
        put_mode(FQCOMBOEDIT_EDITING);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_PAINT:
        // The edit background is drawn before the base class handles the paint message, and only
        // in editing mode.
        if (m_mode == FQCOMBOEDIT_EDITING && m_editBkg && record->dwSize >= sizeof(tagPaintArg)) {
            RECT content = GetClientRect();
            m_editBkg->Draw(reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas), &content);
        }
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
    case FQMSG_WINDOWRECTCHANGE:
        // These changes affect the frame only; the native window has to be moved to match.
        PlaceNativeWindow();
        break;
    case FQMSG_PARENTCHANGE:
    case FQMSG_HIDDENCHANGE:
    case FQMSG_INHERITEDSHOWCHANGE:
        SyncNativeWindow();
        break;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE: {
        BOOL enabled = FALSE;
        IsEnabled(&enabled);
        // The native window needs the enabled state for itself too, because put_mode refuses to
        // switch while that window is disabled.
        if (m_native.m_hWnd)
            ::EnableWindow(m_native.m_hWnd, enabled);
        SyncNativeWindow();
        break;
    }
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
