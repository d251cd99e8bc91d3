/*
 * Wraps the native edit control: messages are looked at first in ProcessWindowMessage, and those
 * that return FALSE go on to the control. Typing and pasting pass through RecordBeforeChange,
 * which stores text and selection; the control then changes its text, the parent sends EN_CHANGE
 * back as OCM_COMMAND, and OnTextChange uses the record to cut an overlong result. UTF-16 limits
 * are left to the control's own EM_LIMITTEXT. Listeners run synchronously inside Notify and may
 * destroy the window, hence the IsWindow tests after some notifications. The forwarding subclass
 * passes on what the base did not handle.
 */
#include "CFqEditWnd.h"

#include <olectl.h>

#include <vector>

#include "elements/kit/FqControlAttributes.h"
#include "elements/windows/FqMsgReflect.h"
#include "fq/FqEventIds.h"
#include "layout/CJvWinSBService.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqKeyState.h"
#include "runtime/FqRegistry.h"
#include "FqEditLimit.h"

namespace {

const WCHAR kTab = 9, kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13, kCtrlZ = 26;
// Text formats of the hint: multi-line boxes wrap, single-line ones stay on one line.
const UINT kMultiLineFormat = DT_EDITCONTROL | DT_NOPREFIX | DT_WORDBREAK;
const UINT kSingleLineFormat = DT_NOPREFIX | DT_SINGLELINE;
// The child notifications the parent sends back to this window.
const UINT kReflected[] = {WM_NOTIFY, WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_COMMAND};

COLORREF ToColorRef(DWORD argb)
{
    // Colours are kept as 0xAARRGGBB, while GDI wants 0x00BBGGRR: opaque red 0xFFFF0000 becomes
    // 0x000000FF. The mask matters because GDI gives a non-zero top byte a meaning of its own.
    return Util::Fq::SwapRedBlue(argb) & 0x00FFFFFF;
}

atl::CComPtr<IJvData> NewBag()
{
    // The result is null when creation fails, so callers test it before filling it; the
    // notification is then sent without arguments.
    atl::CComPtr<IJvData> bag;
    Util::Data::CreateJvData(&bag);
    return bag;
}

} // namespace

CFqEditWnd::CFqEditWnd()
    : m_savedSelStart(0),
      m_savedSelEnd(0),
      m_limitType(FqEditLimit::kDefaultLimitType),
      m_limitLength(0),
      m_cutSuppressed(0),
      m_staticTextColor(kTextColor),
      m_editTextColor(kTextColor),
      m_hintBkColor(kEditBkColor),
      m_sink(nullptr)
{
    // Without a hint object the window still works: the hint functions test m_hint and OnPaint
    // leaves painting to the control.
    if (CreateFontStringElement(&m_hint))
        m_hint->put_color(kHintColor);
    m_staticBrush.SetColor(ToColorRef(kStaticBkColor));
    m_editBrush.SetColor(ToColorRef(kEditBkColor));
}

CFqEditWnd::~CFqEditWnd()
{
    // Must come first: WM_DESTROY still runs through OnDestroy, which uses members released below.
    // During this destructor virtual calls stay in this class, so a forwarding subclass, already
    // destroyed, is not entered.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_sink = nullptr;
    m_staticBrush.Reset();
    m_editBrush.Reset();
    m_hint = nullptr;
}

HWND CFqEditWnd::Create(HWND parent, const RECT &rect, DWORD style, DWORD exStyle)
{
    RECT place = rect;
    return atl::CWindowImpl<CFqEditWnd>::Create(parent, &place, nullptr, style ? style : kDefaultStyle, exStyle);
}

void CFqEditWnd::Notify(int id, IJvData *args)
{
    if (m_sink)
        m_sink->OnEditNotify(id, args);
}

void CFqEditWnd::SendKey(int id, WPARAM key, BOOL *handled)
{
    if (!m_sink)
        return;
    atl::CComPtr<IJvData> bag = NewBag();
    if (bag)
        bag->PutInt(L"key", static_cast<int>(key));
    // The listener answers by writing "handle" into the same bag before Notify returns. With no
    // such key, or with a null handled pointer as for key-up, the caller's value is left alone.
    Notify(id, bag);
    int handle = 0;
    if (handled && bag && bag->HasKey(L"handle") && SUCCEEDED(bag->GetInt(L"handle", &handle)))
        *handled = handle != 0;
}

BOOL CFqEditWnd::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD)
{
    BOOL handled = FALSE;
    result = 0;
    switch (message) {
    case WM_CREATE:
        // The parent receives these notifications, so each is registered here to come back as an
        // OCM_ message; OnDestroy removes the same set.
        for (UINT reflected : kReflected)
            FqReflect::ModifyReflectMsg(m_hWnd, reflected, TRUE);
        return FALSE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    case WM_SETFOCUS:
        Notify(FQEVT_EDIT_SETFOCUS);
        result = DefWindowProc(message, wParam, lParam);
        ::InvalidateRect(m_hWnd, nullptr, TRUE); // the hint goes
        return TRUE;
    case WM_KILLFOCUS:
        Notify(FQEVT_EDIT_KILLFOCUS);
        // A listener may have destroyed the window; TRUE then keeps the message from a control
        // that no longer exists.
        if (!::IsWindow(m_hWnd))
            return TRUE;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return FALSE;
    case WM_PAINT:
        result = OnPaint(&handled);
        return handled;
    case EM_SETSEL:
        result = OnSetSel(wParam, lParam, &handled);
        return handled;
    case WM_KEYDOWN:
        result = OnKeyDown(wParam, &handled);
        return handled;
    case WM_KEYUP:
        SendKey(FQEVT_EDIT_KEYUP, wParam, nullptr);
        return FALSE;
    case WM_CHAR:
        result = OnChar(wParam, &handled);
        return handled;
    case WM_COMMAND:
    case OCM_COMMAND:
        // Other reflected commands end here, while a plain WM_COMMAND with another code still goes
        // to the native control.
        if (HIWORD(wParam) == EN_CHANGE) {
            OnTextChange();
            return TRUE;
        }
        return message == OCM_COMMAND;
    case OCM_NOTIFY:
        return TRUE;
    case OCM_CTLCOLOREDIT:
    case OCM_CTLCOLORSTATIC:
        result = OnCtlColor(reinterpret_cast<HDC>(wParam));
        return TRUE;
    case WM_MOUSEACTIVATE:
        m_activation.OnMouseActivate(lParam);
        return FALSE;
    case WM_LBUTTONDOWN: {
        // Its release may have come already, in the activation before it (see CFqPressActivation).
        const bool released = m_activation.TakeReleased(WM_LBUTTONDOWN);
        // Read before Notify, because a listener may run a modal loop in which the button goes up.
        // If it was down here and is up after the native press, the control never saw the release
        // and is given one below.
        const bool held = FqKeyHeld(VK_LBUTTON);
        Notify(FQEVT_EDIT_LBUTTONDOWN);
        if (::IsWindow(m_hWnd))
            BeforeNativePress(wParam, lParam);
        if (!::IsWindow(m_hWnd))
            return TRUE;
        result = DefWindowProc(message, wParam, lParam);
        // Taken before the native press took the capture (in the activation, or by a modal loop of a
        // listener of the notification or of the focus the press takes), the release is handed to the
        // edit: otherwise it would keep the pointer until some later click.
        if ((held || released) && ::IsWindow(m_hWnd) && !FqKeyHeld(VK_LBUTTON))
            DefWindowProc(WM_LBUTTONUP, wParam & ~static_cast<WPARAM>(MK_LBUTTON), lParam);
        return TRUE;
    }
    case WM_LBUTTONUP:
        m_activation.OnRelease(WM_LBUTTONDOWN);
        Notify(FQEVT_EDIT_LBUTTONUP);
        return FALSE;
    case WM_RBUTTONDOWN:
    case WM_CONTEXTMENU: // the menu would come with the release (or the keyboard) all the same
    case WM_CUT:
    case WM_COPY:
        // For a password box TRUE swallows the message with result 0; other boxes return FALSE and
        // the control acts as usual.
        return HasStyle(ES_PASSWORD);
    case WM_PASTE:
        // The text and selection must be stored before the control pastes, since OnTextChange sees
        // only the finished text and needs them to find the inserted part.
        RecordBeforeChange();
        return HasStyle(ES_PASSWORD);
    case WM_MOUSEWHEEL:
        if (m_sink && !m_wheelReported) {
            atl::CComPtr<IJvData> bag = NewBag();
            if (bag) {
                // The high word is a signed distance: 0xFF88 is -120, so bUp is FALSE, while
                // wDistance carries the raw word 65416.
                bag->PutBOOL(L"bUp", static_cast<short>(HIWORD(wParam)) >= 0);
                bag->PutWORD(L"wDistance", HIWORD(wParam));
            }
            Notify(FQEVT_EDIT_MOUSEWHEEL, bag);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT CFqEditWnd::OnSetSel(WPARAM, LPARAM, BOOL *handled)
{
    *handled = FALSE;
    return 0;
}

void CFqEditWnd::OnDestroy()
{
    // Leaves the skinned scroll bars; a window that never joined them makes no service to leave.
    atl::CComPtr<IJvWinSBService> scrollBars;
    if (Util::Fq::FindServiceForGetter(scrollBars) && scrollBars)
        scrollBars->RemoveWindow(m_hWnd);
    for (UINT reflected : kReflected)
        FqReflect::ModifyReflectMsg(m_hWnd, reflected, FALSE);
    m_sink = nullptr; // no notification reaches an owner after this
    m_hint = nullptr;
}

void CFqEditWnd::SetLimit(int type, int length)
{
    // The type is set before the length because SetLimitLength looks at it to decide what the
    // native control is told. An unknown type keeps the old one, but the length is still applied.
    if (FqEditLimit::IsLimitType(type))
        m_limitType = type;
    SetLimitLength(length);
}

void CFqEditWnd::SetLimitType(int type)
{
    if (FqEditLimit::IsLimitType(type))
        m_limitType = type;
}

void CFqEditWnd::SetLimitLength(int length)
{
    m_limitLength = length < 0 ? 0 : length;
    // For the byte limits 0 is sent, which lifts the native limit to the system's maximum; the
    // control counts UTF-16 units and could not enforce bytes. Those limits are kept by OnChar and
    // OnTextChange instead.
    if (m_hWnd)
        SendMessageW(EM_LIMITTEXT, m_limitType == FqEditLimit::kLimitUtf16 ? m_limitLength : 0, 0);
    m_lastText.clear();
}

void CFqEditWnd::SetText(const std::wstring &text, bool keepPrevious)
{
    // What is kept is the text last recorded, not what the window shows at this moment.
    if (keepPrevious)
        m_previousText = m_lastText;
    std::wstring shown = text;
    // The cut is needed for UTF-16 limits too, since EM_LIMITTEXT restricts user input but not
    // text set by the program.
    if (m_limitLength > 0 && MeasureText(text) > m_limitLength)
        CutToLimit(text, m_limitLength, &shown);
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, shown.c_str());
}

BOOL CFqEditWnd::GetText(std::wstring *text) const
{
    // Cleared before anything can fail, so callers that ignore the result, such as
    // GetRemainingRoom, work with an empty string. An empty window is a success; a missing window
    // or a failed read is not.
    text->clear();
    if (!m_hWnd)
        return FALSE;
    const int length = ::GetWindowTextLengthW(m_hWnd);
    if (length <= 0)
        return TRUE;
    std::vector<WCHAR> buffer(length + 1);
    const int read = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    if (read <= 0)
        return FALSE;
    text->assign(buffer.data(), read);
    return TRUE;
}

void CFqEditWnd::SetDefaultText(LPCWSTR text)
{
    if (!m_hint)
        return;
    BSTR value = ::SysAllocString(text ? text : L"");
    m_hint->put_text(value);
    ::SysFreeString(value);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

HRESULT CFqEditWnd::GetDefaultText(BSTR *text) const
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    return m_hint ? m_hint->get_text(text) : E_FAIL;
}

int CFqEditWnd::MeasureText(const std::wstring &text) const
{
    return FqEditLimit::MeasureText(m_limitType, text);
}

int CFqEditWnd::CutToLimit(const std::wstring &text, int room, std::wstring *out) const
{
    return FqEditLimit::CutToLimit(m_limitType, text, room, out);
}

int CFqEditWnd::GetRemainingRoom() const
{
    std::wstring text;
    GetText(&text);
    // Goes negative when the text is over the limit, and also when the limit is 0, so OnChar
    // leaves before using it in that case.
    return m_limitLength - MeasureText(text);
}

int CFqEditWnd::GetCharUnits(WCHAR ch) const
{
    return FqEditLimit::GetCharUnits(m_limitType, ch);
}

void CFqEditWnd::SetStaticBkColor(DWORD argb)
{
    m_staticBrush.SetColor(ToColorRef(argb));
    m_staticBrush.Realize();
}

void CFqEditWnd::SetEditBkColor(DWORD argb)
{
    m_editBrush.SetColor(ToColorRef(argb));
    m_editBrush.Realize();
}

DWORD CFqEditWnd::GetSel() const
{
    // The return value packs the start in the low word and the end in the high word, so it serves
    // only positions up to 65535. RecordBeforeChange passes pointers to get the full 32-bit
    // values.
    return m_hWnd ? static_cast<DWORD>(::SendMessageW(m_hWnd, EM_GETSEL, 0, 0)) : 0;
}

DWORD CFqEditWnd::GetMargins() const
{
    return m_hWnd ? static_cast<DWORD>(::SendMessageW(m_hWnd, EM_GETMARGINS, 0, 0)) : 0;
}

BOOL CFqEditWnd::CanUndo() const
{
    return m_hWnd && ::SendMessageW(m_hWnd, EM_CANUNDO, 0, 0) != 0;
}

void CFqEditWnd::RecordBeforeChange()
{
    DWORD start = 0, end = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    m_savedSelStart = static_cast<int>(start);
    m_savedSelEnd = static_cast<int>(end);
    GetText(&m_lastText);
}

void CFqEditWnd::OnTextChange()
{
    // With UTF-16 the control has already enforced the limit, and a length of 0 means no limit, so
    // there is nothing to cut.
    if (m_limitType == FqEditLimit::kLimitUtf16 || m_limitLength < 1 || m_cutSuppressed) {
        Notify(FQEVT_EDIT_CHANGE);
        return;
    }
    std::wstring current;
    GetText(&current);
    if (MeasureText(current) <= m_limitLength) {
        Notify(FQEVT_EDIT_CHANGE);
        return;
    }
    FqEditLimit::Rebuilt rebuilt =
        FqEditLimit::RebuildToLimit(m_limitType, m_limitLength, m_lastText, m_savedSelStart, m_savedSelEnd, current);
    // The recorded selection belonged to the change just handled and would not match the rebuilt
    // text, which becomes the new record.
    m_savedSelStart = m_savedSelEnd = 0;
    m_lastText = rebuilt.text;
    ::SetWindowTextW(m_hWnd, rebuilt.text.c_str()); // within the limit now: its own change only notifies
    // Setting the text moves the caret to the start, so it is put back behind the part of the
    // insertion that was kept.
    if (rebuilt.caret > 0) {
        ::SendMessageW(m_hWnd, EM_SETSEL, rebuilt.caret, rebuilt.caret);
        ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
    }
    Notify(FQEVT_EDIT_CHANGE);
}

LRESULT CFqEditWnd::OnChar(WPARAM wParam, BOOL *handled)
{
    const WCHAR ch = static_cast<WCHAR>(wParam);
    if (m_sink) {
        atl::CComPtr<IJvData> bag = NewBag();
        if (bag)
            bag->PutInt(L"key", static_cast<int>(wParam));
        Notify(FQEVT_EDIT_CHAR, bag);
    }
    // The listener has been told of the tab by now; handling it here keeps the character out of
    // the text.
    if (ch == kTab) {
        *handled = TRUE;
        return 1;
    }
    *handled = FALSE;
    if (m_limitType == FqEditLimit::kLimitUtf16 || m_limitLength <= 0)
        return 0;
    DWORD start = 0, end = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Typing replaces the selection, so its units count as free room. The selection is measured in
    // limit units, not characters, to be comparable with the rest.
    int selected = 0;
    if (end > start) {
        std::wstring text;
        GetText(&text);
        if (start < text.size())
            selected = MeasureText(text.substr(start, end - start));
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        // Steps in only when the native control has nothing to undo, as after text set by the
        // program, which empties its undo buffer. The text kept by SetText returns and the last
        // recorded text takes its place.
        if (ch == kCtrlZ && !CanUndo()) {
            const std::wstring remembered = m_lastText;
            SetText(m_previousText, false);
            m_previousText = remembered;
        }
        return 0;
    }
    if (ch == kBackspace)
        return 0;
    if ((ch == kCarriageReturn || ch == kLineFeed) && !HasStyle(ES_WANTRETURN)) {
        *handled = TRUE;
        return 0;
    }
    // With a GBK limit of 10 and 9 bytes used, a two-byte character needs 2 but finds 1 and is
    // refused; with one selected byte, 1 + 1 is enough.
    if (selected + GetRemainingRoom() < GetCharUnits(ch)) {
        *handled = TRUE;
        return 0;
    }
    RecordBeforeChange(); // a character whose units were counted short is cut back at the change
    return 0;
}

LRESULT CFqEditWnd::OnKeyDown(WPARAM wParam, BOOL *handled)
{
    *handled = FALSE;
    // The native control pastes (Shift+Insert), copies (Ctrl+Insert) and cuts (Shift+Delete) on these
    // keys without a WM_PASTE, WM_COPY or WM_CUT that the password style could refuse.
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    if (HasStyle(ES_PASSWORD) && ((wParam == VK_INSERT && (shift || control)) || (wParam == VK_DELETE && shift))) {
        *handled = TRUE;
        return 0;
    }
    SendKey(FQEVT_EDIT_KEYDOWN, wParam, handled);
    return 0;
}

LRESULT CFqEditWnd::OnPaint(BOOL *handled)
{
    *handled = FALSE;
    if (!m_hint)
        return 0;
    BSTR hintText = nullptr;
    m_hint->get_text(&hintText);
    const bool hasHint = hintText && hintText[0];
    ::SysFreeString(hintText);
    // Each of these cases returns before BeginPaint, so the update region is still intact and the
    // native control can paint normally.
    if (!hasHint || ::GetFocus() == m_hWnd || ::GetWindowTextLengthW(m_hWnd) >= 1 || !::IsWindowEnabled(m_hWnd))
        return 0;
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    HPCANVAS canvas = CreateCanvasFromDC(dc);
    if (canvas) {
        SetCanvasWindow(canvas, m_hWnd);
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        FillSolidRect(canvas, Util::Fq::Premultiply(m_hintBkColor), &client);
        RECT hintRect = client;
        // The low word is the left margin, which lines the hint up with typed text.
        hintRect.left = LOWORD(GetMargins());
        m_hint->put_format(HasStyle(ES_MULTILINE) ? kMultiLineFormat : kSingleLineFormat);
        m_hint->Draw(reinterpret_cast<UINT_PTR>(canvas), &hintRect);
        DeleteCanvas(canvas);
    }
    ::EndPaint(m_hWnd, &paint);
    *handled = TRUE;
    return 0;
}

LRESULT CFqEditWnd::OnCtlColor(HDC dc)
{
    // Decided from the window's present state, so both colour messages can share this handler.
    const bool staticLook = HasStyle(ES_READONLY) || !::IsWindowEnabled(m_hWnd);
    CFqCachedBrush &brush = staticLook ? m_staticBrush : m_editBrush;
    ::SetTextColor(dc, ToColorRef(staticLook ? m_staticTextColor : m_editTextColor));
    ::SetBkColor(dc, brush.GetColor());
    // The constructor only sets colours; the brush is made at first use here unless a background
    // setter has done so already.
    if (!brush.GetBrush())
        brush.Realize();
    HBRUSH answer = brush.GetBrush();
    if (!answer) // the cache had no entry: the system's colours stand in
        answer = ::GetSysColorBrush(staticLook ? COLOR_BTNFACE : COLOR_WINDOW);
    return reinterpret_cast<LRESULT>(answer);
}

void CFqForwardingEditWnd::BeforeNativePress(WPARAM wParam, LPARAM lParam)
{
    // The base answers a left press with TRUE, so it never reaches the forwarding step in
    // ProcessWindowMessage and has to be forwarded from here.
    m_forwarder.ForwardMessage(WM_LBUTTONDOWN, wParam, lParam, nullptr);
}

BOOL CFqForwardingEditWnd::ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                LRESULT &result, DWORD mapId)
{
    if (CFqEditWnd::ProcessWindowMessage(hWnd, message, wParam, lParam, result, mapId))
        return TRUE;
    const bool wheelHandedOn = message == WM_MOUSEWHEEL && m_forwarder.HandsOnWheel(wParam);
    BOOL handled = FALSE;
    // Saved and put back rather than simply cleared, because forwarding can re-enter this function
    // with the copy of the wheel, and the outer call's mark must survive the inner one.
    const bool reported = m_wheelReported;
    if (wheelHandedOn)
        m_wheelReported = true;
    m_forwarder.ForwardMessage(message, wParam, lParam, &handled);
    m_wheelReported = reported;
    if (wheelHandedOn && !handled) {
        // The native control still scrolls by it, but its default passes a wheel it does not take on
        // to the parent, the framework window that has had it already: marked, the window ignores it.
        result = DefWindowProc(message, wParam | CFqChildWndMsgForwarder::kForwardedWheel, lParam);
        return TRUE;
    }
    return handled;
}
