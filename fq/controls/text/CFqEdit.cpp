/*
 * Runs a native edit window on behalf of a markup element and keeps the two in step. AttachTo
 * collects the style and creates the window, after which frame messages drive its place,
 * visibility, enabling and keyboard focus. Setters write to the native window, to the static text
 * and brush that the element paints with, or to both. Style bits live twice, in m_style for
 * creation and in the window afterwards. Many methods return E_FAIL while there is no window, so
 * AttachTo has to come first.
 */
#include "CFqEdit.h"

#include "elements/kit/FqControlAttributes.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "controls/native/FqEditLimit.h"
#include "controls/native/FqNativeChild.h"

namespace {

const DWORD kMultiLineOn = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
// A multi-line edit wraps at its width only without horizontal scrolling, so both bits have to go.
const DWORD kMultiLineOnRemoved = WS_HSCROLL | ES_AUTOHSCROLL;
const DWORD kMultiLineOffRemoved = WS_VSCROLL | ES_WANTRETURN | ES_AUTOVSCROLL;
// DT_NOPREFIX keeps an ampersand in the text as a plain character instead of an underline mark.
const UINT kMultiLineFormat = DT_EDITCONTROL | DT_NOPREFIX | DT_WORDBREAK;
const UINT kSingleLineFormat = DT_NOPREFIX | DT_SINGLELINE;
const WCHAR kPasswordShown = L'*';
// The measured size is the static text's plus this much in each direction.
const int kMeasureInset = 2;
const UINT kMultiLineKeys[] = {VK_UP, VK_DOWN, VK_RETURN};
const UINT kFocusCall = 1;

DWORD WindowStyle(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

} // namespace

CFqEdit::CFqEdit() : CFqEdit(new CFqForwardingEditWnd(), kDefaultStyle) {}

// Runs before any window exists, so the colours are only handed to the window object here. If the
// static text or the brush can't be created its pointer stays null, which the later code tests
// before each use.
CFqEdit::CFqEdit(CFqForwardingEditWnd *native, DWORD style)
    : m_nativeObject(native), m_native(*native), m_style(style), m_focus(0), m_editMargin{0, 0, 0, 0},
      m_forwardInput(TRUE), m_nativeParent(nullptr)
{
    CreateFontStringElement(&m_staticText);
    if (m_staticText)
        m_staticText->put_format(kSingleLineFormat);
    // Equal from and to colours make the brush a solid fill, matching the static background given
    // to the native window below.
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqBrush, m_staticBackground)) &&
        m_staticBackground) {
        m_staticBackground->put_clrFrom(CFqEditWnd::kStaticBkColor);
        m_staticBackground->put_clrTo(CFqEditWnd::kStaticBkColor);
    }
    m_native.SetStaticBkColor(CFqEditWnd::kStaticBkColor);
    m_native.SetEditBkColor(CFqEditWnd::kEditBkColor);
    m_focusSink.Create(this)->Bind(&CFqEdit::OnFocusCall);
}

// Runs later than the focus change that queued it, so it tests everything again: the element may
// have lost the focus or been hidden since.
int CFqEdit::OnFocusCall(UINT)
{
    if (m_focus && IsNativeVisible() && ::GetFocus() != m_native.m_hWnd)
        ::SetFocus(m_native.m_hWnd);
    return 0;
}

CFqEdit::~CFqEdit()
{
    // Withdrawn first, so that no queued focus call reaches an object that is being destroyed.
    JvTimer::EraseAsyncCallback(m_focusSink.Get(), 0);
    if (m_native.m_hWnd)
        m_native.DestroyWindow();
    m_staticBackground = nullptr;
    m_staticText = nullptr;
}

// Gives the window of the parent frame, or null while there is no parent or the parent has no
// window yet.
HWND CFqEdit::HostWindow()
{
    HWND hwnd = nullptr;
    atl::CComPtr<IFqFrame> parent;
    if (SUCCEEDED(GetParent(&parent)) && parent)
        parent->GetHwnd(&hwnd);
    return hwnd;
}

// The order matters: the properties that shape the style are read first, then the window is
// created with the result, and only then does the base class attach. A null metadata leaves the
// default style.
HRESULT CFqEdit::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    if (!hostFrame || !Util::Fq::IsValidFqElement(host))
        return E_FAIL;
    atl::CComPtr<IJvData> props;
    if (metadata)
        metadata->GetData(L"properties", &props);
    FqAttributeReader read(props);
    // This replaces the whole default style, ES_AUTOHSCROLL included, so it must come before the
    // properties below, which change single bits of m_style.
    read.UInt(L"style", [&](unsigned int style) { m_style = style | WS_CHILD | WS_VISIBLE; });
    // Set before creation because an edit control doesn't take a change of ES_MULTILINE
    // afterwards. With no window yet, these setters change only the kept style.
    read.Bool(L"multiline", this, &CFqEdit::put_multiLine);
    read.Bool(L"readOnly", this, &CFqEdit::put_readOnly);
    read.Bool(L"scrollV", this, &CFqEdit::put_vertScroll);
    if (m_forwardInput)
        m_native.Forwarder().Attach(GetSelfControl());
    m_native.Forwarder().AddKey(VK_LEFT);
    m_native.Forwarder().AddKey(VK_RIGHT);
    // Created under the thread's notification parent, then moved into the host's window once it exists
    // (markup builds the tree before the window is created).
    HWND notifyParent = FqNotifyParentWindow();
    // The rectangle is empty because PlaceNativeWindow sets the real one during layout.
    if (!notifyParent || !m_native.Create(notifyParent, RECT{0, 0, 0, 0}, m_style))
        return E_FAIL;
    m_nativeParent = notifyParent;
    m_native.SetNotifySink(this);
    m_native.SetLimit(FqEditLimit::kDefaultLimitType, 0);
    SetAuxFlag(TRUE); // the native-child flag
    put_ncHitTest(HTCLIENT);
    put_tabStop(TRUE);
    SetNotifyWindowRect(TRUE); // moves of the element in its window move the native window
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (SUCCEEDED(hr))
        EnsureNativeParent();
    return hr;
}

// Stops the pending focus call and destroys the window before the base class is torn down. With
// the static text released, later measuring fails and painting of the text is skipped.
HRESULT CFqEdit::Uninit()
{
    JvTimer::EraseAsyncCallback(m_focusSink.Get(), 0);
    if (m_native.m_hWnd)
        m_native.DestroyWindow();
    m_native.Forwarder().Detach();
    m_staticText = nullptr;
    return CFqControl::Uninit();
}

// The text, default text and left and right margin setters fail without a native window, so those
// attributes take effect only once AttachTo has created it.
HRESULT CFqEdit::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"defaultText", this, &CFqEdit::put_defaultText);
    read.Text(L"limitType", this, &CFqEdit::put_limitType);
    read.Int(L"limitLength", this, &CFqEdit::put_limitLength);
    read.Text(L"text", this, &CFqEdit::put_text);
    read.Color(L"staticBkColor", this, &CFqEdit::put_staticBkColor);
    read.Color(L"staticTextColor", this, &CFqEdit::put_staticTextColor);
    read.Color(L"editBkColor", this, &CFqEdit::put_editBkColor);
    read.Color(L"editTextColor", this, &CFqEdit::put_editTextColor);
    read.Bool(L"number", this, &CFqEdit::put_number);
    read.Font(L"font", this, &CFqEdit::put_font);
    read.Int(L"leftMargin", this, &CFqEdit::put_leftMargin);
    read.Int(L"rightMargin", this, &CFqEdit::put_rightMargin);
    read.Rect(L"editMargin", [&](RECT r) { put_editMargin(r.left, r.top, r.right, r.bottom); });
    return S_OK;
}

// Measures the static text, not the native window. With a width hint of 100 the text is measured
// at 98, and a result of 40 by 16 is reported as 42 by 18.
HRESULT CFqEdit::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_staticText);
    if (!size || !measure || FAILED(measure->CalcSize(widthHint - kMeasureInset, heightHint, size)))
        return E_FAIL;
    size->cx += kMeasureInset;
    size->cy += kMeasureInset;
    return S_OK;
}

// PlaceNativeWindow and this method call each other; the recursion ends when FqAdoptNativeChild
// reports no further move.
void CFqEdit::EnsureNativeParent()
{
    if (!m_native.m_hWnd)
        return;
    if (FqAdoptNativeChild(m_native.m_hWnd, HostWindow(), &m_nativeParent))
        PlaceNativeWindow();
}

void CFqEdit::PlaceNativeWindow()
{
    if (!m_native.m_hWnd)
        return;
    EnsureNativeParent();
    const RECT padding = GetPaddingRect();
    // Padding and edit margin add up on each side: a left padding of 4 and a left margin of 3 pass
    // 7.
    FqPlaceNativeChild(m_native.m_hWnd, GetWindowRectInternal(),
                       RECT{padding.left + m_editMargin.left, padding.top + m_editMargin.top,
                            padding.right + m_editMargin.right, padding.bottom + m_editMargin.bottom});
}

// Both flags start as FALSE, so a query that fails without writing its flag counts as disabled or
// hidden.
bool CFqEdit::IsEnabledAndVisible()
{
    BOOL enabled = FALSE, visible = FALSE;
    IsEnabled(&enabled);
    IsVisible(&visible);
    return enabled && visible;
}

void CFqEdit::SyncNativeVisibility()
{
    if (!m_native.m_hWnd)
        return;
    EnsureNativeParent();
    ::ShowWindow(m_native.m_hWnd, IsEnabledAndVisible() ? SW_SHOWNA : SW_HIDE);
}

// IsWindowVisible also looks at the parent windows, so this is false while the host window is
// hidden, even if the edit itself is set to show.
BOOL CFqEdit::IsNativeVisible() const
{
    return m_native.m_hWnd && ::IsWindowVisible(m_native.m_hWnd);
}

HRESULT CFqEdit::OnSetFocusMsg()
{
    if (!m_native.m_hWnd)
        return S_OK;
    // A hidden window is brought up to date first, since the element may have become visible
    // without the native window following yet.
    if (!IsNativeVisible())
        SyncNativeVisibility();
    SetFocus();
    ::SetFocus(m_native.m_hWnd);
    return S_OK;
}

HRESULT CFqEdit::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                BOOL *continueRoute)
{
    // Only messages aimed at this element's own frame are handled here; those for other frames go
    // to the base class untouched.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    if (FqNativeChildSwallows(record->dwMsgId))
        return S_OK;
    switch (record->dwMsgId) {
    case FQMSG_PAINT:
        // The size is checked before the cast, because a shorter record has no canvas to read.
        if (record->dwSize >= sizeof(tagPaintArg))
            return OnPaintMsg(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
        return S_OK;
    case FQMSG_PARENTCHANGE: {
        // Without a parent the element is off the tree, but the native window would stay on
        // screen, so it is hidden explicitly.
        IFqFrame *parent = reinterpret_cast<const tagParentChangeArg *>(record)->pParent;
        if (parent && m_native.m_hWnd)
            SyncNativeVisibility();
        else if (m_native.m_hWnd)
            ::ShowWindow(m_native.m_hWnd, SW_HIDE);
        break;
    }
    case FQMSG_DEFAULTACTION:
        if (m_native.m_hWnd) {
            SetFocus();
            ::SetFocus(m_native.m_hWnd);
        }
        break;
    case FQMSG_FOCUSCHANGE:
        // OnFocusCall reads this flag, so a focus loss that arrives before the deferred call
        // cancels it. On a loss, the keyboard goes back to the host window only if the edit still
        // holds it, and not while the edit sits under the notification parent.
        m_focus = record->dwParam[0] ? 1 : 0;
        SyncNativeVisibility();
        // The keyboard follows the window's focus frame: typing goes where the focus is shown. Taken
        // after the current message, whose own handling (a Tab key's) may still move the focus.
        if (m_native.m_hWnd && m_focus)
            JvTimer::SetAsyncCallback(m_focusSink.Get(), kFocusCall);
        else if (m_native.m_hWnd && !m_focus && ::GetFocus() == m_native.m_hWnd && m_nativeParent != FqNotifyParentWindow())
            ::SetFocus(m_nativeParent);
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
    case FQMSG_WINDOWRECTCHANGE:
        PlaceNativeWindow();
        break;
    case FQMSG_HIDDENCHANGE:
    case FQMSG_INHERITEDSHOWCHANGE:
        SyncNativeVisibility();
        break;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE: {
        BOOL enabled = FALSE;
        IsEnabled(&enabled);
        if (m_native.m_hWnd)
            ::EnableWindow(m_native.m_hWnd, enabled);
        SyncNativeVisibility();
        // Returns here instead of breaking out, so the base class handler doesn't see enable
        // changes.
        return S_OK;
    }
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

std::wstring CFqEdit::PaintedText()
{
    std::wstring text;
    m_native.GetText(&text);
    // Either the live or the kept style is enough to mask. The length is preserved, so "abc" is
    // painted as "***".
    const DWORD windowStyle = m_native.m_hWnd ? WindowStyle(m_native.m_hWnd) : 0;
    if ((windowStyle | m_style) & ES_PASSWORD)
        text.assign(text.size(), kPasswordShown);
    return text;
}

void CFqEdit::PaintStaticText(HANDLE canvas)
{
    if (!m_staticText)
        return;
    m_staticText->put_text(CJvBSTR(PaintedText().c_str()));
    RECT r = GetClientRect();
    // The native left margin is added so that the painted text starts where the edit shows it.
    r.left += LOWORD(m_native.GetMargins());
    m_staticText->Draw(reinterpret_cast<UINT_PTR>(canvas), &r);
}

// An enabled edit draws its own text, so the element paints only the text of a disabled one or the
// background of a read-only one. The disabled state is tested first and wins when both apply.
HRESULT CFqEdit::OnPaintMsg(HANDLE canvas)
{
    EnsureNativeParent();
    if (!canvas)
        return S_OK;
    if (!IsEnabledAndVisible()) {
        PaintStaticText(canvas);
    } else if (m_native.m_hWnd && (WindowStyle(m_native.m_hWnd) & ES_READONLY) && m_staticBackground) {
        RECT r = GetClientRect();
        m_staticBackground->Draw(reinterpret_cast<UINT_PTR>(canvas), &r);
    }
    return S_OK;
}

void CFqEdit::OnEditNotify(int id, IJvData *args)
{
    // The static text is what CalcSize measures, so it takes the new text before the automatic
    // size is updated. The event fires last, when handlers find both already current.
    if (id == FQEVT_EDIT_CHANGE) {
        std::wstring text;
        m_native.GetText(&text);
        if (m_staticText)
            m_staticText->put_text(CJvBSTR(text.c_str()));
        InvalidateAutoSize();
        UpdateAutoSize();
    }
    EventSupporter().FireEvent(id, args);
}

void CFqEdit::ChangeStyle(DWORD remove, DWORD add)
{
    // Bits are added after the removal, so a bit named in both masks ends up set.
    m_style = (m_style & ~remove) | add;
    if (!m_native.m_hWnd)
        return;
    const DWORD old = WindowStyle(m_native.m_hWnd);
    // Worked out from the window's own style, not m_style, so that bits Windows maintains, such as
    // WS_DISABLED after EnableWindow, survive.
    const DWORD now = (old & ~remove) | add;
    if (now != old)
        ::SetWindowLongW(m_native.m_hWnd, GWL_STYLE, static_cast<LONG>(now));
}

void CFqEdit::SetMultiLineKeys(bool on)
{
    for (UINT key : kMultiLineKeys) {
        if (on)
            m_native.Forwarder().AddKey(key);
        else
            m_native.Forwarder().RemoveKey(key);
    }
}

// Having no window is not an error here: the caller gets S_OK and a null handle.
HRESULT CFqEdit::get_hwnd(HWND *hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = m_native.m_hWnd && ::IsWindow(m_native.m_hWnd) ? m_native.m_hWnd : nullptr;
    return S_OK;
}

HRESULT CFqEdit::GetHwnd2(HWND *hwnd)
{
    if (!hwnd || !m_native.m_hWnd || !::IsWindow(m_native.m_hWnd))
        return CFqControl::GetHwnd2(hwnd);
    *hwnd = m_native.m_hWnd;
    return S_OK;
}

HRESULT CFqEdit::ClearText()
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    ::SetWindowTextW(m_native.m_hWnd, L"");
    return S_OK;
}

HRESULT CFqEdit::SetParentWindow(HWND parent)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    ::SetParent(m_native.m_hWnd, parent);
    // Kept in step with the real parent, because the focus handling in HandleFrameMsg gives the
    // keyboard back to this window.
    m_nativeParent = parent;
    return S_OK;
}

HRESULT CFqEdit::SetFont(IFqFont *font)
{
    put_font(font);
    return S_OK;
}

// Follows the rules of EM_SETSEL: 0 and -1 select the whole text, and a start of -1 removes the
// selection. The caret is then scrolled into view.
HRESULT CFqEdit::SetSel(int start, int end)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    ::SendMessageW(m_native.m_hWnd, EM_SETSEL, start, end);
    ::SendMessageW(m_native.m_hWnd, EM_SCROLLCARET, 0, 0);
    return S_OK;
}

HRESULT CFqEdit::GetSel(int *start, int *end)
{
    if (!start || !end || !m_native.m_hWnd)
        return E_FAIL;
    // Positions are read through pointers because the message's packed return value has only 16
    // bits for each.
    DWORD s = 0, e = 0;
    ::SendMessageW(m_native.m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    *start = static_cast<int>(s);
    *end = static_cast<int>(e);
    return S_OK;
}

// A null text counts as empty, which deletes the selection.
HRESULT CFqEdit::ReplaceSel(BSTR text, BOOL canUndo)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    ::SendMessageW(m_native.m_hWnd, EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text ? text : L""));
    return S_OK;
}

HRESULT CFqEdit::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    ChangeStyle(remove, add);
    // A change to the window's frame, such as a scroll bar, shows only after SWP_FRAMECHANGED,
    // which the caller passes in flags. Zero skips the call.
    if (m_native.m_hWnd && flags)
        ::SetWindowPos(m_native.m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return S_OK;
}

// The output is cleared before anything can fail. On success the caller owns the string and frees
// it with SysFreeString.
HRESULT CFqEdit::get_text(BSTR *text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    std::wstring value;
    if (!m_native.m_hWnd || !m_native.GetText(&value))
        return E_FAIL;
    *text = ::SysAllocString(value.c_str());
    return *text ? S_OK : E_OUTOFMEMORY;
}

// Writes the native window and the static copy together, so that measuring and painting use the
// same text; null means empty.
HRESULT CFqEdit::put_text(BSTR text)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    const std::wstring value = text ? text : L"";
    m_native.SetText(value, true);
    if (m_staticText)
        m_staticText->put_text(CJvBSTR(value.c_str()));
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqEdit::put_defaultText(BSTR text)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    m_native.SetDefaultText(text);
    return S_OK;
}

HRESULT CFqEdit::get_defaultText(BSTR *text)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    return m_native.GetDefaultText(text);
}

// Turning it on takes the default style from 0x50000080 to 0x50001044: horizontal scrolling goes,
// and multi-line, vertical scrolling and Enter come in. Turning it off again gives 0x50000084,
// with the multi-line bit 0x4 left set.
HRESULT CFqEdit::put_multiLine(BOOL on)
{
    if (on)
        ChangeStyle(kMultiLineOnRemoved, kMultiLineOn);
    else
        ChangeStyle(kMultiLineOffRemoved, ES_AUTOHSCROLL); // ES_MULTILINE stays
    SetMultiLineKeys(on != FALSE);
    if (m_staticText)
        m_staticText->put_format(on ? kMultiLineFormat : kSingleLineFormat);
    return S_OK;
}

HRESULT CFqEdit::put_readOnly(BOOL on)
{
    ChangeStyle(on ? 0 : ES_READONLY, on ? ES_READONLY : 0);
    // A live edit control takes this state from the message, not from a style write; the kept bit
    // serves a window that is still to be created.
    if (m_native.m_hWnd)
        ::SendMessageW(m_native.m_hWnd, EM_SETREADONLY, on, 0);
    return S_OK;
}

// Restricts what is typed from now on; text already in the edit stays as it is.
HRESULT CFqEdit::put_number(BOOL on)
{
    ChangeStyle(on ? 0 : ES_NUMBER, on ? ES_NUMBER : 0);
    return S_OK;
}

HRESULT CFqEdit::put_vertScroll(BOOL on)
{
    ChangeStyle(on ? 0 : WS_VSCROLL, on ? WS_VSCROLL : 0);
    return S_OK;
}

HRESULT CFqEdit::put_staticBkColor(DWORD argb)
{
    // Tries again in case the constructor could not create the brush.
    if (!m_staticBackground)
        Util::Fq::CreateObject(IID_IFqBrush, m_staticBackground);
    if (m_staticBackground) {
        m_staticBackground->put_clrFrom(argb);
        m_staticBackground->put_clrTo(argb);
    }
    m_native.SetStaticBkColor(argb);
    return S_OK;
}

HRESULT CFqEdit::put_staticTextColor(DWORD argb)
{
    if (m_staticText)
        m_staticText->put_color(argb);
    m_native.SetStaticTextColor(argb);
    return S_OK;
}

HRESULT CFqEdit::get_staticTextColor(DWORD *argb)
{
    if (!argb)
        return E_POINTER;
    return m_staticText ? m_staticText->get_color(argb) : E_FAIL;
}

HRESULT CFqEdit::put_editBkColor(DWORD argb)
{
    m_native.SetEditBkColor(argb);
    return S_OK;
}

HRESULT CFqEdit::put_editTextColor(DWORD argb)
{
    m_native.SetEditTextColor(argb);
    return S_OK;
}

HRESULT CFqEdit::put_leftMargin(int margin)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    // One message sets both margins, so the right one is read back and passed again. With margins
    // of 2 and 5, a new left margin of 8 sends 8 in the low word and 5 in the high word.
    const DWORD margins = m_native.GetMargins();
    ::SendMessageW(m_native.m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, HIWORD(margins)));
    return S_OK;
}

HRESULT CFqEdit::put_rightMargin(int margin)
{
    if (!m_native.m_hWnd)
        return E_FAIL;
    // The mirror case: the left margin, in the low word, is passed through unchanged.
    const DWORD margins = m_native.GetMargins();
    ::SendMessageW(m_native.m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(LOWORD(margins), margin));
    return S_OK;
}

// Without a window the margin is only stored, and the next placement applies it.
HRESULT CFqEdit::put_editMargin(int left, int top, int right, int bottom)
{
    m_editMargin = RECT{left, top, right, bottom};
    PlaceNativeWindow();
    return S_OK;
}

HRESULT CFqEdit::get_editMargin(RECT *margin)
{
    if (!margin)
        return E_POINTER;
    *margin = m_editMargin;
    return S_OK;
}

HRESULT CFqEdit::put_forwardInput(BOOL on)
{
    // AttachTo reads this flag too, so turning forwarding off beforehand keeps it from attaching
    // the forwarder.
    m_forwardInput = on;
    if (on)
        m_native.Forwarder().Attach(GetSelfControl());
    else
        m_native.Forwarder().Detach();
    return S_OK;
}

HRESULT CFqEdit::get_forwardInput(BOOL *on)
{
    if (!on)
        return E_POINTER;
    *on = m_forwardInput;
    return S_OK;
}

HRESULT CFqEdit::put_limitType(BSTR type)
{
    // The current length is passed back in, so that changing the type doesn't reset it.
    m_native.SetLimit(FqEditLimit::ParseLimitType(type), m_native.GetLimitLength());
    return S_OK;
}

HRESULT CFqEdit::put_limitLength(int length)
{
    m_native.SetLimitLength(length);
    return S_OK;
}

HRESULT CFqEdit::AddStyle(DWORD style)
{
    m_style = style | WS_CHILD | WS_VISIBLE;
    if (style & ES_MULTILINE)
        SetMultiLineKeys(true);
    if (!m_native.m_hWnd)
        return E_FAIL;
    const DWORD old = WindowStyle(m_native.m_hWnd);
    // E_FAIL here means that the window already has all the requested bits and nothing was
    // written. The kept style has been replaced by then, and so it has when there is no window.
    if ((old | m_style) == old)
        return E_FAIL;
    ::SetWindowLongW(m_native.m_hWnd, GWL_STYLE, static_cast<LONG>(old | m_style));
    return S_OK;
}

// Reports the live window style, which can differ from the kept one.
HRESULT CFqEdit::get_style(DWORD *style)
{
    if (!style)
        return E_POINTER;
    if (!m_native.m_hWnd)
        return E_FAIL;
    *style = WindowStyle(m_native.m_hWnd);
    return S_OK;
}

// A null font is ignored and still returns S_OK. The static text takes the font object, and the
// edit takes its HFONT.
HRESULT CFqEdit::put_font(IFqFont *font)
{
    if (!font)
        return S_OK;
    if (m_staticText)
        m_staticText->put_font(font);
    HFONT handle = nullptr;
    // The edit doesn't take ownership of the handle, so the handle must stay valid while the edit
    // uses it; TRUE redraws at once.
    if (m_native.m_hWnd && SUCCEEDED(font->GetHFont(&handle)) && handle)
        ::SendMessageW(m_native.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    return S_OK;
}
