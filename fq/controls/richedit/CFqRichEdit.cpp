/*
 * Runs a windowless rich edit inside a frame element. Frame messages and API calls become edit
 * messages sent to a CRichEditHost, which calls back into the element for its window, rectangles,
 * scroll bars and notices. The host exists from AttachTo to Uninit, and calls outside that span
 * mostly answer E_NOINTERFACE. Scroll bars and the bottom button are child elements made on demand
 * and laid out from the inset the host reports. Links are kept in a map by cookie, with character
 * ranges that callers must keep current through MarkLinks and UpdateLinks.
 */
#include "controls/richedit/CFqRichEdit.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "controls/richedit/FqTextServices.h"
#include "elements/controls/CFqCoControl.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "mirrane/JvTimer.h"
#include "pentrix/Pentrix.h"

namespace {

// Added to whatever mask the services start with. Without ENM_LINK there would be no EN_LINK
// notices, and OnLinkNotify would never run.
constexpr DWORD kAttachEventMask = ENM_CHANGE | ENM_SELCHANGE | ENM_LINK;
constexpr DWORD kEditStyleMask = SES_USECTF | SES_USEAIMM;
constexpr DWORD kOptionVertical = 0x00400000;
// A COLORREF holds blue in its high byte: this one is red 0x00, green 0x72, blue 0xC1.
constexpr COLORREF kLinkColour = 0x00C17200;
constexpr COLORREF kRemovedLinkColour = 0x00808080;
constexpr DWORD kHintColour = 0xFF808080;
constexpr UINT kHintFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kBlinkInterval = 500;
constexpr UINT kBlinkTimer = 0;
constexpr int kZoomPreset = 64;
constexpr int kBarEventFirst = 100;      // line up .. end scroll, then the two size events
constexpr int kBarEventEnd = 111;
constexpr int kBarSizeV = 109;
constexpr int kBarSizeH = 110;
constexpr int kScrollTypeVertical = 1;
constexpr int kScrollTypeHorizontal = 0;
constexpr int kLinesAboveScrolledChar = 5;
constexpr int kStreamInText = SF_TEXT | SF_UNICODE | SFF_SELECTION;
constexpr LPCWSTR kOnceClickField = L"bLinkOnceClick";

// The scroll codes of the bars' events 100 to 108, in event order.
constexpr WORD kBarScrollCodes[] = {SB_LINEUP,     SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION,
                                    SB_THUMBTRACK, SB_TOP,      SB_BOTTOM, SB_ENDSCROLL};

// The system messages behind the IME frame messages 1201 to 1212, in order.
constexpr UINT kImeMessages[] = {WM_IME_SETCONTEXT, WM_IME_NOTIFY,  WM_IME_CONTROL, WM_IME_COMPOSITIONFULL,
                                 WM_IME_SELECT,     WM_IME_CHAR,    WM_IME_REQUEST, WM_IME_KEYDOWN,
                                 WM_IME_KEYUP,      WM_IME_STARTCOMPOSITION, WM_IME_ENDCOMPOSITION,
                                 WM_IME_COMPOSITION};

// Gives null when the record is too short for T, so fields past its end are never read. Size alone
// does not prove the kind: a longer record of another message passes too, which is why callers
// also compare the message id.
template <class T>
const T *RecordAs(const tagBaseArg *record)
{
    return record && record->dwSize >= sizeof(T) ? reinterpret_cast<const T *>(record) : nullptr;
}

// A text handed to the services as a stream of its UTF-16 bytes, in pieces of the size they ask for.
struct TextStream {
    const BYTE *bytes;
    LONG left;
};

// Hands out the smaller of what is wanted and what is left. Once nothing is left it reports 0
// bytes without an error, which is how a stream-in ends normally.
DWORD CALLBACK ReadTextStream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG *given)
{
    auto *stream = reinterpret_cast<TextStream *>(cookie);
    const LONG n = std::min(wanted, stream->left);
    if (n > 0)
        memcpy(buffer, stream->bytes, static_cast<size_t>(n));
    stream->bytes += n;
    stream->left -= n;
    *given = n;
    return 0;
}

// The caller's stream-in, cut off at a bound: what lies past it is not read.
struct BoundedStream {
    EDITSTREAM *caller;
    DWORD left;
    // Lets StreamIn tell a load stopped at the bound from one that ended by itself.
    bool cut;
};

DWORD CALLBACK ReadBoundedStream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG *given)
{
    auto *stream = reinterpret_cast<BoundedStream *>(cookie);
    *given = 0;
    if (stream->left == 0) {
        stream->cut = true;
        return 1; // a non-zero answer ends the stream as an error
    }
    // The caller's callback is never asked for more than the remaining allowance: with 10 bytes
    // left and 4096 wanted it is asked for 10.
    const LONG asked = static_cast<LONG>(std::min<DWORD>(static_cast<DWORD>(wanted), stream->left));
    LONG got = 0;
    const DWORD error = stream->caller->pfnCallback(stream->caller->dwCookie, buffer, asked, &got);
    if (error)
        return error;
    // The reported count is held between 0 and what was asked. A negative or larger count would
    // make the unsigned remainder wrap and lift the bound.
    got = std::max<LONG>(0, std::min(got, asked));
    stream->left -= static_cast<DWORD>(got);
    *given = got;
    return 0;
}

} // namespace

// Both sinks exist before any bar or timer can be created, so EnsureBar and StartBlink may use
// them without a check.
CFqRichEdit::CFqRichEdit()
{
    m_blinkSink.Create(this, &CFqRichEdit::OnBlinkTimer);
    m_barSink.Create(this)->Bind(&CFqRichEdit::OnBarEvent);
}

// The timer, the sinks and the host all point back at this element. The host is reference counted
// and may outlive it, so its pointers are cleared rather than relying on its release.
CFqRichEdit::~CFqRichEdit()
{
    JvTimer::EraseTimerCallback(m_blinkSink, kBlinkTimer);
    m_blinkSink.Clear();
    m_barSink.Reset();
    if (m_host)
        m_host->Bind(nullptr, nullptr);
}

// ---- attach and markup

HRESULT CFqRichEdit::AttachTo(IFqElement *host, IJvData *metadata)
{
    // The host element must be a frame, and a second attach is refused while a host is held;
    // Uninit makes attaching possible again.
    atl::CComQIPtr<IFqFrame> parent(host);
    if (!parent || m_host)
        return E_FAIL;
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    put_ncHitTest(HTCLIENT);
    put_tabStop(TRUE);

    atl::CComPtr<CRichEditHost> made(new CRichEditHost()); // made with no reference: this is its first
    m_host = made;
    m_host->Bind(this, this);
    // A style given before the attach was only stored by put_style and takes effect here.
    m_host->put_style(m_style);
    // Markup attaches before the window exists: the screen's device context gives the same pixels per inch.
    HWND window = nullptr;
    parent->GetHwnd(&window);
    HDC dc = GetDC(window);
    m_host->Init(dc);
    ReleaseDC(window, dc);

    put_oleDrop(TRUE);
    LRESULT mask = 0;
    // The mask is read first and extended, so bits the services set by themselves stay on.
    HostMessage(EM_GETEVENTMASK, 0, 0, &mask);
    HostMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(static_cast<DWORD>(mask) | kAttachEventMask));
    put_doubleClick(TRUE);
    LRESULT options = 0;
    HostMessage(EM_GETOPTIONS, 0, 0, &options);
    // ECOOP_SET replaces the whole option word, hence the read before it: only the vertical bit is
    // cleared and the others are written back as they were.
    HostMessage(EM_SETOPTIONS, ECOOP_SET, static_cast<LPARAM>(static_cast<DWORD>(options) & ~kOptionVertical));
    // This passes through SendMessage like any other call, so a zoom event is raised when the
    // services accept the ratio.
    HostMessage(EM_SETZOOM, 100, 100);
    HostMessage(EM_AUTOURLDETECT, FALSE, 0);
    HostMessage(EM_SETEDITSTYLE, kEditStyleMask, kEditStyleMask);
    return S_OK;
}

// The blink is stopped first, while the bottom button it must reset is still held. The host is
// unbound before it is released, because a call still running on it may hold another reference and
// must not call back into this element.
HRESULT CFqRichEdit::Uninit()
{
    StopBlink();
    ForgetActiveObject(false);
    if (m_host)
        m_host->Bind(nullptr, nullptr);
    m_host = nullptr;
    m_bottomButton = nullptr;
    m_vbar = nullptr;
    m_hbar = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqRichEdit::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    // Replaces the whole mask set up in AttachTo instead of adding to it: markup that leaves
    // ENM_LINK out turns link notices off.
    read.UInt(L"eventMask", [&](unsigned int v) { SetEventMask(v); });
    read.Int(L"limitText", this, &CFqRichEdit::LimitText);
    read.Bool(L"modify", this, &CFqRichEdit::SetModify);
    read.Bool(L"readOnly", this, &CFqRichEdit::put_readOnly);
    // Comes before the text attribute, because a rich edit refuses to change its text mode once it
    // holds text.
    read.UInt(L"textMode", [&](unsigned int v) { SetTextMode(v); });
    read.Bool(L"transBackground", this, &CFqRichEdit::put_transBackground);
    read.Text(L"text", this, &CFqRichEdit::SetText);
    read.Bool(L"multiline", this, &CFqRichEdit::put_multiline);
    read.Bool(L"password", this, &CFqRichEdit::put_password);
    read.Bool(L"showcaret", this, &CFqRichEdit::put_showCaret);
    read.Text(L"hintText", this, &CFqRichEdit::put_hintText);
    return S_OK;
}

HRESULT CFqRichEdit::SetShowState(UINT command)
{
    // The services have no window of their own that would receive WM_SHOWWINDOW, so the message is
    // sent by hand. Every command except SW_HIDE counts as shown.
    if (m_host)
        m_host->SendMessage(WM_SHOWWINDOW, command != SW_HIDE, 0, nullptr);
    return CFqControl::SetShowState(command);
}

// ---- owner and notify

HWND CFqRichEdit::OwnerWindow()
{
    HWND hwnd = nullptr;
    GetHwnd(&hwnd);
    return hwnd;
}

RECT CFqRichEdit::OwnerRect() { return GetWindowRectInternal(); }

RECT CFqRichEdit::OwnerPadding() { return GetPaddingRect(); }

// The window rectangle less the padding and less the strip taken by the scroll bars. The hit test
// and GetTextRect both use it, so a point over a bar counts as outside the text.
RECT CFqRichEdit::TextArea() { return FqRectLess(FqRectLess(GetWindowRectInternal(), GetPaddingRect()), m_viewInset); }

// The inset is stored before the layout, since Layout takes the bar sizes from it.
void CFqRichEdit::OnViewInset(const RECT &insetPixels)
{
    m_viewInset = insetPixels;
    Layout();
}

// Link notices go to OnLinkNotify, which finds the link concerned. Any other code, and a link
// notice without data, is passed on to listeners as a general notify event.
void CFqRichEdit::OnNotify(DWORD code, void *data)
{
    if (code == EN_LINK && data) {
        OnLinkNotify(static_cast<const ENLINK *>(data));
        return;
    }
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        bag->PutInt(L"dwNotify", static_cast<int>(code));
        bag->PutInt(L"dwParam", static_cast<int>(reinterpret_cast<INT_PTR>(data)));
    }
    FireEvent(FQEVT_RICHEDIT_NOTIFY, bag);
}

// Answers 1 with or without a bar, so the host does not learn from the result that no bar was
// there to take the range.
int CFqRichEdit::SetScrollRange(int bar, int minPos, int maxPos, int page, BOOL redraw)
{
    if (IFqScrollBar *b = Bar(bar))
        b->SetRange(minPos, maxPos, page, redraw);
    return 1;
}

int CFqRichEdit::SetScrollPos(int bar, int pos, BOOL redraw)
{
    IFqScrollBar *b = Bar(bar);
    if (!b)
        return 1;
    if (bar == SB_VERT) {
        int mn = 0, mx = 0, page = 0;
        b->GetRange(&mn, &mx, &page);
    }
    b->SetPos(pos, redraw);
    return 1;
}

// Makes the bar if needed and answers the thickness to reserve for it. That value is the one
// OnBarEvent stored last; when a visible bar later reports another size, OnBarEvent has the host
// show it again.
int CFqRichEdit::PrepareScrollBar(int bar)
{
    EnsureBar(bar);
    return bar == SB_VERT ? m_vbarWidth : m_hbarHeight;
}

// ---- scroll bars, bottom button and layout

IFqScrollBar *CFqRichEdit::EnsureBar(int bar)
{
    if (bar != SB_VERT && bar != SB_HORZ)
        return nullptr;
    // A reference to the member, so the assignment at the end fills the right slot for either
    // direction.
    atl::CComPtr<IFqScrollBar> &held = bar == SB_VERT ? m_vbar : m_hbar;
    if (held)
        return held;
    atl::CComPtr<IFqScrollBar> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqScrollBar, made)) || !made)
        return nullptr;
    const bool vertical = bar == SB_VERT;
    made->put_type(vertical ? kScrollTypeVertical : kScrollTypeHorizontal);
    made->put_name(CJvBSTR(vertical ? L"re_vscroll" : L"re_hscroll"));
    if (FAILED(made->AttachTo(GetSelfFrame(), nullptr)))
        return nullptr;
    // A new bar starts hidden. ShowBar compares against that state, so the first real showing is
    // announced to listeners.
    made->SetShowState(SW_HIDE);
    if (CFqControl *impl = FqControlImpl(made))
        impl->EventSupporter().AddEventListenerRange(kBarEventFirst, kBarEventEnd, m_barSink.Get());
    made->put_config(CJvBSTR(vertical ? L"vertscrollbar" : L"horzscrollbar"));
    // Stored only after the whole setup: a bar that could not be attached leaves the slot empty,
    // and the next call tries again.
    held = made;
    return held;
}

// Asking to hide also creates the bar when there is none, which is why Layout checks the members
// before it hides one.
void CFqRichEdit::ShowBar(int bar, bool show, const RECT *rect)
{
    IFqScrollBar *b = EnsureBar(bar);
    if (!b)
        return;
    BOOL hidden = TRUE;
    b->get_hidden(&hidden);
    const bool visible = !hidden;
    // Listeners hear of a change only, and before the bar itself is switched. Repeated layouts
    // with the same state raise no event.
    if (visible != show) {
        atl::CComPtr<IJvData> bag = NewEventBag();
        if (bag) {
            bag->PutBOOL(L"bShow", show ? TRUE : FALSE);
            bag->PutInt(L"nScrollType", bar == SB_VERT ? kScrollTypeVertical : kScrollTypeHorizontal);
        }
        FireEvent(FQEVT_RICHEDIT_SCROLLBARSHOW, bag);
    }
    // The rectangle is set before the bar is shown, so it does not appear at its old place first.
    // A visible bar is still moved here when only the layout changed.
    if (show && rect)
        b->put_rect(*rect);
    if (visible != show)
        b->SetShowState(show ? SW_SHOW : SW_HIDE);
}

// Kept only when creation and attach both succeed; until then each layout that needs the button
// tries again.
IFqButton *CFqRichEdit::EnsureBottomButton()
{
    if (m_bottomButton)
        return m_bottomButton;
    atl::CComPtr<IFqButton> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqButton, made)) || !made ||
        FAILED(made->AttachTo(GetSelfFrame(), nullptr)))
        return nullptr;
    made->put_config(CJvBSTR(L"richeditbottombutton"));
    made->SetShowState(SW_HIDE);
    made->put_margin(RECT{0, 0, 0, 0});
    m_bottomButton = made;
    return m_bottomButton;
}

// The view inset decides everything here: its width is the vertical bar's and its height the
// horizontal bar's. Zero in one direction hides that bar, and the bottom button goes with the
// vertical one.
void CFqRichEdit::Layout()
{
    const RECT r = GetClientRect();
    const int w = m_viewInset.right - m_viewInset.left;
    const int h = m_viewInset.bottom - m_viewInset.top;
    if (w < 1) {
        if (m_bottomButtonOn && m_bottomButton)
            m_bottomButton->SetShowState(SW_HIDE);
        if (m_vbar)
            ShowBar(SB_VERT, false, nullptr);
    } else {
        // For a client area of 200 by 100, a width of 12, a height of 10 and the button on, the
        // button takes 188,88 to 200,100. The vertical bar ends at 100 - 12 - 1 - 10 = 77, and the
        // horizontal one runs from 0 to 188 at 90 to 100.
        RECT vertical = {r.right - w, r.top, r.right, r.bottom};
        if (m_bottomButtonOn) {
            if (IFqButton *button = EnsureBottomButton()) {
                button->put_rect(RECT{r.right - w, r.bottom - w, r.right, r.bottom});
                button->SetShowState(SW_SHOW);
            }
            vertical.bottom = r.bottom - w - 1;
        }
        if (h > 0)
            vertical.bottom -= h;
        ShowBar(SB_VERT, true, &vertical);
    }
    if (h > 0) {
        RECT horizontal = {r.left, r.bottom - h, r.right, r.bottom};
        if (w >= 1)
            horizontal.right -= w;
        ShowBar(SB_HORZ, true, &horizontal);
    } else if (m_hbar) {
        ShowBar(SB_HORZ, false, nullptr);
    }
}

// One sink serves both bars, so the sender's COM identity decides which one is meant. A sender
// that is neither of the held bars is answered with E_FAIL.
HRESULT CFqRichEdit::OnBarEvent(int eventId, IFqEventSupporter *sender, IJvData *args)
{
    int bar = -1;
    if (m_vbar && atl::IsSameObject(sender, m_vbar))
        bar = SB_VERT;
    else if (m_hbar && atl::IsSameObject(sender, m_hbar))
        bar = SB_HORZ;
    if (bar < 0)
        return E_FAIL;
    if (eventId == kBarSizeV || eventId == kBarSizeH) {
        int size = 0;
        // The width matters for the vertical bar and the height for the horizontal one; the other
        // combination is ignored.
        const bool mine = (eventId == kBarSizeV) == (bar == SB_VERT);
        if (!mine || !args || FAILED(args->GetInt(eventId == kBarSizeV ? L"nWidth" : L"nHeight", &size)))
            return S_OK;
        (bar == SB_VERT ? m_vbarWidth : m_hbarHeight) = size;
        BOOL hidden = TRUE;
        Bar(bar)->get_hidden(&hidden);
        // Showing a visible bar again makes the host take up its new size. A hidden bar needs
        // nothing now: the stored size is handed out by PrepareScrollBar.
        if (!hidden && m_host)
            m_host->TxShowScrollBar(bar, TRUE);
        return S_OK;
    }
    // Events 100 to 108 index the scroll code table, so 104 is SB_THUMBPOSITION. Later events of
    // the range that are not size events fall out at the bounds check.
    const int index = eventId - kBarEventFirst;
    if (index < 0 || index >= static_cast<int>(sizeof(kBarScrollCodes) / sizeof(kBarScrollCodes[0])))
        return S_OK;
    int pos = 0;
    const WORD code = kBarScrollCodes[index];
    // Only the thumb codes carry a position; for the others it stays 0.
    if ((code == SB_THUMBPOSITION || code == SB_THUMBTRACK) && args)
        args->GetInt(L"nPos", &pos);
    // The flag is set around the message alone, so the host can tell this scroll from one the text
    // causes by itself.
    UserScroll(TRUE);
    HostMessage(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    UserScroll(FALSE);
    UpdateAtBottom();
    return S_OK;
}

// A bar that is missing or hidden means everything fits. Otherwise, with a range up to 100 and a
// page of 20, position 70 gives 90 and there is more below, while position 80 reaches 100 and
// there is not.
BOOL CFqRichEdit::HasContentBelow()
{
    if (!m_vbar)
        return FALSE;
    BOOL hidden = TRUE;
    m_vbar->get_hidden(&hidden);
    if (hidden)
        return FALSE;
    int mn = 0, mx = 0, page = 0, pos = 0;
    m_vbar->GetRange(&mn, &mx, &page);
    m_vbar->GetPos(&pos);
    return pos + page < mx ? TRUE : FALSE;
}

// To be called after a scroll has reached the bars, since the answer comes from the vertical bar's
// position. Reaching the end also stops the blinking button.
void CFqRichEdit::UpdateAtBottom()
{
    m_atBottom = !HasContentBelow();
    if (m_atBottom)
        StopBlink();
}

// Each call with TRUE needs its FALSE. The pair normally encloses one host call; a mouse press is
// the exception and keeps the flag on until the button is released.
void CFqRichEdit::UserScroll(BOOL on)
{
    if (m_host)
        m_host->put_userScroll(on);
}

void CFqRichEdit::ScrollVertically(WORD code, WORD position)
{
    UserScroll(TRUE);
    HostMessage(WM_VSCROLL, MAKEWPARAM(code, position), 0);
    UserScroll(FALSE);
}

// The layout runs in both cases: the vertical bar gives up room for the button or takes it back.
HRESULT CFqRichEdit::put_bottomButton(BOOL value)
{
    m_bottomButtonOn = value;
    if (!value && m_bottomButton)
        m_bottomButton->SetShowState(SW_HIDE);
    Layout();
    return S_OK;
}

// Answers 0 when the blinking starts, and 1 when it already runs or nothing lies below the visible
// text. The running check keeps a second interval from being set.
int CFqRichEdit::StartBlink()
{
    if (!HasContentBelow() || m_blinking)
        return 1;
    m_blinkPhase = 0;
    JvTimer::SetInterval(kBlinkInterval, m_blinkSink, kBlinkTimer);
    m_blinking = true;
    return 0;
}

// Clears the highlight as well as the timer, because the last tick may have left the button lit.
// Does nothing when no blink is running, so callers need not check.
HRESULT CFqRichEdit::StopBlink()
{
    if (!m_blinking)
        return S_OK;
    JvTimer::EraseTimerCallback(m_blinkSink, kBlinkTimer);
    m_blinkPhase = 0;
    if (m_bottomButton) {
        m_bottomButton->ModifyState(0, FQSTATE_VISUAL_MASK, FALSE);
        m_bottomButton->Invalidate(nullptr);
    }
    m_blinking = false;
    return S_OK;
}

// The phase goes 0, 1, 0, and the highlight follows it. At 500 ms a tick, the button is lit for
// half of each second.
HRESULT CFqRichEdit::BlinkTick()
{
    m_blinkPhase = m_blinkPhase ? 0 : 1;
    if (m_bottomButton) {
        m_bottomButton->ModifyState(m_blinkPhase ? FQSTATE_HIGHLIGHT : 0, FQSTATE_VISUAL_MASK, FALSE);
        m_bottomButton->Invalidate(nullptr);
    }
    return S_OK;
}

void CFqRichEdit::OnBlinkTimer(UINT) { BlinkTick(); }

// ---- messages to the services

HRESULT CFqRichEdit::SendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    atl::CComPtr<CRichEditHost> host = m_host; // kept across the call
    if (!host)
        return E_NOINTERFACE;
    LRESULT out = 0;
    HRESULT hr = host->SendMessage(message, wParam, lParam, &out);
    if (result)
        *result = out;
    // Listeners are told of a zoom only when the services accepted it, that is when both the call
    // and the message's own result say so.
    if (message == EM_SETZOOM && out && hr == S_OK)
        FireZoom(static_cast<int>(wParam), static_cast<int>(lParam));
    return hr;
}

// The element's own calls share the public path, so they get the same reference on the host and
// the same zoom event.
HRESULT CFqRichEdit::HostMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    return SendMessage(message, wParam, lParam, result);
}

void CFqRichEdit::FireZoom(int numerator, int denominator)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        bag->PutInt(L"wParam", numerator);
        bag->PutInt(L"lParam", denominator);
    }
    FireEvent(FQEVT_RICHEDIT_ZOOM, bag);
}

// Gives 0,0 when there is no host, as the range is filled in by the services.
CHARRANGE CFqRichEdit::Selection()
{
    CHARRANGE range = {0, 0};
    HostMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

// The range 0,-1 selects the whole text; equal ends place the caret.
void CFqRichEdit::Select(LONG start, LONG end)
{
    CHARRANGE range = {start, end};
    HostMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

CHARFORMATW CFqRichEdit::SelectionFormat()
{
    CHARFORMATW format = {};
    // The services recognise the structure's version by this size, so it must be set before the
    // call.
    format.cbSize = sizeof(format);
    HostMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
}

// Each generated method sends one message and returns its result through out, which may be null.
// Without a host the result stays 0, so out is still written while the return value reports the
// failure.
#define FQ_RICHEDIT_OUT_MESSAGE(Method, Type, message, wParamValue, lParamValue)   \
    HRESULT CFqRichEdit::Method                                                     \
    {                                                                               \
        LRESULT r = 0;                                                              \
        HRESULT hr = HostMessage(message, wParamValue, lParamValue, &r);            \
        if (out)                                                                    \
            *out = static_cast<Type>(r);                                            \
        return hr;                                                                  \
    }

// LineFromChar and LineLength take a character position, LineIndex a line number. LineLength
// measures the line containing that character, so a line number must go through LineIndex first.
FQ_RICHEDIT_OUT_MESSAGE(GetFirstVisibleLine(int *out), int, EM_GETFIRSTVISIBLELINE, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(GetLineCount(int *out), int, EM_GETLINECOUNT, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(LineFromChar(int position, int *out), int, EM_EXLINEFROMCHAR, 0, position)
FQ_RICHEDIT_OUT_MESSAGE(LineIndex(int line, int *out), int, EM_LINEINDEX, line, 0)
FQ_RICHEDIT_OUT_MESSAGE(LineLength(int position, int *out), int, EM_LINELENGTH, position, 0)
FQ_RICHEDIT_OUT_MESSAGE(GetSelectionType(WORD *out), WORD, EM_SELECTIONTYPE, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(CanRedo(BOOL *out), BOOL, EM_CANREDO, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(CanUndo(BOOL *out), BOOL, EM_CANUNDO, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(GetLimitText(int *out), int, EM_GETLIMITTEXT, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(GetEventMask(DWORD *out), DWORD, EM_GETEVENTMASK, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(GetModify(BOOL *out), BOOL, EM_GETMODIFY, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(GetTextMode(DWORD *out), DWORD, EM_GETTEXTMODE, 0, 0)
FQ_RICHEDIT_OUT_MESSAGE(GetOptions(DWORD, DWORD *out), DWORD, EM_GETOPTIONS, 0, 0)
#undef FQ_RICHEDIT_OUT_MESSAGE

HRESULT CFqRichEdit::CharFromPos(int x, int y, int *position)
{
    POINTL point = {x, y};
    LRESULT r = 0;
    HRESULT hr = HostMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&point), &r);
    if (position)
        *position = static_cast<int>(r);
    return hr;
}

HRESULT CFqRichEdit::GetTextLength(int *length)
{
    // Code page 1200 is UTF-16, so the length is counted in the same units as the text buffers and
    // character positions used here.
    GETTEXTLENGTHEX how = {GTL_DEFAULT, 1200};
    LRESULT r = 0;
    HRESULT hr = HostMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0, &r);
    if (length)
        *length = static_cast<int>(r);
    return hr;
}

HRESULT CFqRichEdit::SetOptions(DWORD operation, DWORD options) { return HostMessage(EM_SETOPTIONS, LOWORD(operation), options); }
// The message takes the characters in wParam and the lines in lParam, the reverse of this method's
// parameters.
HRESULT CFqRichEdit::LineScroll(int lines, int characters) { return HostMessage(EM_LINESCROLL, characters, lines); }
HRESULT CFqRichEdit::HideSelection(BOOL hide, BOOL changeStyle) { return HostMessage(EM_HIDESELECTION, hide, changeStyle); }
HRESULT CFqRichEdit::SetSel(int start, int end)
{
    CHARRANGE range = {start, end};
    return HostMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}
HRESULT CFqRichEdit::EmptyUndoBuffer() { return HostMessage(EM_EMPTYUNDOBUFFER, 0, 0); }
// The extended message carries the limit in lParam, in full 32 bits; a limit of zero selects the
// control's default of 64K characters.
HRESULT CFqRichEdit::LimitText(int limit) { return HostMessage(EM_EXLIMITTEXT, 0, limit); }
HRESULT CFqRichEdit::SetEventMask(DWORD mask) { return HostMessage(EM_SETEVENTMASK, 0, mask); }
HRESULT CFqRichEdit::SetModify(BOOL modified) { return HostMessage(EM_SETMODIFY, modified, 0); }
HRESULT CFqRichEdit::SetTextMode(DWORD mode) { return HostMessage(EM_SETTEXTMODE, mode, 0); }

HRESULT CFqRichEdit::GetSel(int *start, int *end)
{
    CHARRANGE range = {0, 0};
    HRESULT hr = HostMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    if (start)
        *start = range.cpMin;
    if (end)
        *end = range.cpMax;
    return hr;
}

HRESULT CFqRichEdit::PosFromChar(int position, int *x, int *y)
{
    POINTL point = {0, 0};
    // This form of the message writes the point through wParam. The caller's values are touched
    // only when the call succeeded.
    HRESULT hr = HostMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), position);
    if (SUCCEEDED(hr)) {
        if (x)
            *x = point.x;
        if (y)
            *y = point.y;
    }
    return hr;
}

HRESULT CFqRichEdit::GetLine(int line, WCHAR *buffer, int size, int *copied)
{
    // The size travels in the buffer's first word: a size that does not fit there is refused.
    if (!buffer || size < 1 || size > 0xFFFF)
        return E_INVALIDARG;
    // Checked before the size word is written, so the caller's buffer stays untouched when there
    // is no host.
    if (!m_host)
        return E_NOINTERFACE;
    *reinterpret_cast<WORD *>(buffer) = static_cast<WORD>(size);
    LRESULT r = 0;
    HRESULT hr = HostMessage(EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer), &r);
    if (copied)
        *copied = static_cast<int>(r);
    return hr;
}

HRESULT CFqRichEdit::GetTextRange(int start, int end, WCHAR *buffer, int size, int *copied)
{
    if (!buffer || size < 1)
        return E_INVALIDARG;
    // From here on each early return leaves an empty string and a count of zero, so a caller that
    // overlooks the error reads no stale text.
    buffer[0] = 0;
    if (copied)
        *copied = 0;
    if (!m_host)
        return E_NOINTERFACE;
    int length = 0;
    GetTextLength(&length);
    // A negative end, or one past the text, means the end of the text: 3,-1 gives everything from
    // character 3. The start is not adjusted but refused when out of range.
    if (end < 0 || end > length)
        end = length;
    if (start < 0 || start > end)
        return E_INVALIDARG;
    // Room for the terminating null is counted too: 2 to 7 is five characters, so a size of 5 is
    // refused and 6 is enough.
    if (end - start >= size)
        return E_NOT_SUFFICIENT_BUFFER; // the services would write past the caller's buffer
    TEXTRANGEW range = {{start, end}, buffer};
    LRESULT r = 0;
    HRESULT hr = HostMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range), &r);
    if (copied)
        *copied = static_cast<int>(r);
    return hr;
}

HRESULT CFqRichEdit::GetSelText(WCHAR *buffer, int size, int *copied)
{
    if (!buffer || size < 1)
        return E_INVALIDARG;
    // An empty selection gives an empty string and a count of zero.
    CHARRANGE range = Selection();
    return GetTextRange(range.cpMin, range.cpMax, buffer, size, copied);
}

HRESULT CFqRichEdit::StreamIn(int format, EDITSTREAM *stream, int *result)
{
    if (!stream || !stream->pfnCallback)
        return E_INVALIDARG;
    if (!m_host)
        return E_NOINTERFACE;
    // The services read through our callback, which calls the caller's with the caller's own
    // cookie. Both structures live on the stack, which suffices because the stream-in finishes
    // before the message returns.
    BoundedStream bounded = {stream, kStreamInLimit, false};
    EDITSTREAM ours = {reinterpret_cast<DWORD_PTR>(&bounded), 0, &ReadBoundedStream};
    LRESULT r = 0;
    HRESULT hr = HostMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&ours), &r);
    // The caller's structure never reaches the services, so the error has to be copied back by
    // hand.
    stream->dwError = ours.dwError;
    if (result)
        *result = static_cast<int>(r);
    // A load stopped at the bound counts as a failure even if the message itself succeeded; what
    // was read before the stop is not taken out here.
    return bounded.cut ? E_FAIL : hr;
}

// The caller's stream goes to the services directly. No bound applies, as the amount is given by
// the text already held.
HRESULT CFqRichEdit::StreamOut(int format, EDITSTREAM *stream, int *result)
{
    if (!stream)
        return E_INVALIDARG;
    LRESULT r = 0;
    HRESULT hr = HostMessage(EM_STREAMOUT, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(stream), &r);
    if (result)
        *result = static_cast<int>(r);
    return hr;
}

HRESULT CFqRichEdit::GetOleInterface(IUnknown **ole)
{
    if (!ole)
        return E_POINTER;
    *ole = nullptr;
    if (!m_host)
        return E_NOINTERFACE;
    // Detach passes the reference on, so the caller must release the interface.
    atl::CComPtr<IRichEditOle> given = m_host->OleInterface();
    if (!given)
        return E_FAIL;
    *ole = given.Detach();
    return S_OK;
}

// The structure goes to the services as it stands: the caller must have set cbSize, and for the
// set calls the mask of the fields that count.
HRESULT CFqRichEdit::GetDefaultCharFormat(CHARFORMATW *format)
{
    return format ? HostMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(format)) : E_INVALIDARG;
}
HRESULT CFqRichEdit::SetDefaultCharFormat(CHARFORMATW *format)
{
    return format ? HostMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(format)) : E_INVALIDARG;
}
HRESULT CFqRichEdit::GetParaFormat(PARAFORMAT *format)
{
    return format ? HostMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(format)) : E_INVALIDARG;
}
HRESULT CFqRichEdit::SetParaFormat(PARAFORMAT *format)
{
    return format ? HostMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(format)) : E_INVALIDARG;
}
HRESULT CFqRichEdit::GetSelectionCharFormat(CHARFORMATW *format)
{
    return format ? HostMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format)) : E_INVALIDARG;
}
HRESULT CFqRichEdit::SetSelectionCharFormat(CHARFORMATW *format)
{
    return format ? HostMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format)) : E_INVALIDARG;
}

// Only kept for the caller: storing a format changes neither the text nor the selection, and it
// works without a host.
HRESULT CFqRichEdit::put_storedCharFormat(CHARFORMATW *format)
{
    if (!format)
        return E_INVALIDARG;
    m_storedFormat = *format;
    return S_OK;
}

HRESULT CFqRichEdit::get_storedCharFormat(CHARFORMATW *format)
{
    if (!format)
        return E_INVALIDARG;
    *format = m_storedFormat;
    return S_OK;
}

// ---- host properties

#define FQ_RICHEDIT_HOST_GET(Method, Type, hostCall) \
    HRESULT CFqRichEdit::Method(Type *value)          \
    {                                                 \
        if (!value)                                   \
            return E_POINTER;                         \
        if (!m_host)                                  \
            return E_NOINTERFACE;                     \
        *value = m_host->hostCall();                  \
        return S_OK;                                  \
    }

FQ_RICHEDIT_HOST_GET(IsReadOnly, BOOL, IsReadOnly)
FQ_RICHEDIT_HOST_GET(get_transBackground, BOOL, get_transBackground)
FQ_RICHEDIT_HOST_GET(get_showCaret, BOOL, get_showCaret)
FQ_RICHEDIT_HOST_GET(get_style, DWORD, get_style)
#undef FQ_RICHEDIT_HOST_GET

HRESULT CFqRichEdit::put_readOnly(BOOL value)
{
    // Dropping is switched together with the flag, so a read-only text does not accept drops.
    // Making the text writable turns dropping on again, even if it had been turned off separately.
    put_oleDrop(value ? FALSE : TRUE);
    return HostMessage(EM_SETREADONLY, value, 0);
}

// These settings live in the host alone. One made before AttachTo is refused and not remembered,
// unlike the style.
#define FQ_RICHEDIT_HOST_PUT(Method, hostCall)    \
    HRESULT CFqRichEdit::Method(BOOL value)        \
    {                                              \
        if (!m_host)                               \
            return E_NOINTERFACE;                  \
        m_host->hostCall(value);                   \
        return S_OK;                               \
    }

FQ_RICHEDIT_HOST_PUT(put_transBackground, put_transBackground)
FQ_RICHEDIT_HOST_PUT(put_multiline, put_multiline)
FQ_RICHEDIT_HOST_PUT(put_password, put_password)
FQ_RICHEDIT_HOST_PUT(put_showCaret, put_showCaret)
FQ_RICHEDIT_HOST_PUT(put_arrowCursor, put_arrowCursor)
FQ_RICHEDIT_HOST_PUT(put_keepPosition, put_keepPosition)
#undef FQ_RICHEDIT_HOST_PUT

HRESULT CFqRichEdit::put_holdPosition(BOOL value)
{
    if (!m_host)
        return E_NOINTERFACE;
    // On release the bottom state is worked out anew from the bar, and before the host is let go,
    // so that it describes the view as it was held.
    if (!value)
        m_atBottom = !HasContentBelow();
    m_host->put_holdPosition(value);
    return S_OK;
}

// Stored first: before the attach the call answers E_NOINTERFACE, yet AttachTo later applies the
// value.
HRESULT CFqRichEdit::put_style(DWORD value)
{
    m_style = value;
    if (!m_host)
        return E_NOINTERFACE;
    m_host->put_style(value);
    return S_OK;
}

HRESULT CFqRichEdit::put_xorPaint(BOOL value)
{
    m_xorPaint = value;
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqRichEdit::put_hintText(BSTR text)
{
    // The hint object is made on first use and then reused, so later calls change only its text.
    // OnPaintMsg takes its existence as the sign that a hint was set.
    if (!m_hint) {
        atl::CComPtr<IFqFontString> hint;
        if (FAILED(Util::Fq::CreateObject(IID_IFqFontString, hint)) ||
            !hint)
            return E_FAIL;
        hint->put_color(kHintColour);
        hint->put_format(kHintFormat);
        m_hint = hint;
    }
    m_hint->put_text(text);
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqRichEdit::GetTextRect(RECT *rect)
{
    if (!rect)
        return E_INVALIDARG;
    *rect = TextArea();
    return S_OK;
}

HRESULT CFqRichEdit::GetScrollInfo(int bar, int *min, int *max, int *page, int *pos)
{
    // Here 1 is the vertical bar and 0 the horizontal one, the same values as SB_VERT and SB_HORZ.
    // A bar that was never needed does not exist, and the call fails instead of making one.
    IFqScrollBar *b = bar == 1 ? m_vbar.p : bar == 0 ? m_hbar.p : nullptr;
    if (!b)
        return E_FAIL;
    int mn = 0, mx = 0, pg = 0, p = 0;
    b->GetRange(&mn, &mx, &pg);
    b->GetPos(&p);
    if (min)
        *min = mn;
    if (max)
        *max = mx;
    if (page)
        *page = pg;
    if (pos)
        *pos = p;
    return S_OK;
}

// Position -1 goes to the top, -2 to the bottom, and anything lower is refused. The result tells
// whether the first visible line changed: S_OK if so, S_FALSE if the view was already there.
HRESULT CFqRichEdit::ScrollToChar(int position)
{
    if (!m_host)
        return E_FAIL;
    int firstBefore = 0;
    GetFirstVisibleLine(&firstBefore);
    if (position >= 0) {
        UserScroll(TRUE);
        LRESULT line = 0, first = 0;
        HostMessage(EM_EXLINEFROMCHAR, 0, position, &line);
        HostMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &first);
        const LONG target = std::max<LONG>(static_cast<LONG>(line) - kLinesAboveScrolledChar, 0);
        HostMessage(EM_LINESCROLL, 0, target - static_cast<LONG>(first));
        UserScroll(FALSE);
        UpdateAtBottom();
    } else if (position == -2) {
        ScrollVertically(SB_BOTTOM);
        m_atBottom = TRUE;
        StopBlink();
    } else if (position == -1) {
        ScrollVertically(SB_TOP);
        m_atBottom = FALSE;
    } else {
        return E_INVALIDARG;
    }
    int firstAfter = 0;
    GetFirstVisibleLine(&firstAfter);
    return firstAfter != firstBefore ? S_OK : S_FALSE;
}

// ---- text

HRESULT CFqRichEdit::GetText(BSTR *text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    if (!m_host)
        return E_NOINTERFACE;
    HRESULT hr = m_host->GetText(text);
    if (FAILED(hr))
        return hr;
    // The mode decides about the last character: in plain text a closing CR belongs to the
    // caller's text and must stay.
    LRESULT mode = 0;
    HostMessage(EM_GETTEXTMODE, 0, 0, &mode);
    // In rich text the services may end the text with a paragraph mark of their own; only such a
    // mark is dropped, never a real last character.
    const UINT length = *text ? SysStringLen(*text) : 0;
    // One mark at most is dropped: "abc\r\r" becomes "abc\r". The shorter copy is made before the
    // old string is freed, as it is read from it.
    if (!(mode & TM_PLAINTEXT) && length > 0 && (*text)[length - 1] == L'\r') {
        BSTR shorter = SysAllocStringLen(*text, length - 1);
        SysFreeString(*text);
        *text = shorter;
        if (!shorter)
            return E_OUTOFMEMORY;
    }
    // Callers get an allocated empty string for an empty text, so success never comes with a null.
    if (!*text)
        *text = SysAllocString(L"");
    return S_OK;
}

// Replaces everything, in the default format instead of that of the old selection. A null text
// counts as empty.
HRESULT CFqRichEdit::SetText(BSTR text)
{
    if (!m_host)
        return E_NOINTERFACE;
    Clear();
    CHARFORMATW format = {};
    format.cbSize = sizeof(format);
    HostMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    CJvBSTR empty(L"");
    return InsertText(text ? text : static_cast<BSTR>(empty), &format);
}

HRESULT CFqRichEdit::Clear()
{
    // The links go first: their ranges mean nothing once the text is gone, and a listener told of
    // the change must not find them.
    m_links.clear();
    m_pressedLink = -1;
    const atl::CComPtr<CRichEditHost> host(m_host); // the change notice may destroy the element
    if (!host)
        return E_NOINTERFACE;
    // The whole text is selected and replaced by nothing, without an undo entry. The scroll
    // position is reset on the held reference, since the element may be gone by then.
    Select(0, -1);
    HostMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    host->ResetScrollPos();
    return S_OK;
}

HRESULT CFqRichEdit::InsertText(BSTR text, CHARFORMATW *format) { return InsertTextAs(text, format, false); }
HRESULT CFqRichEdit::InsertTextUndoable(BSTR text, CHARFORMATW *format) { return InsertTextAs(text, format, true); }

HRESULT CFqRichEdit::InsertTextSelFormat(BSTR text, BOOL undoable)
{
    return InsertTextAs(text, nullptr, undoable != FALSE);
}

// Replaces the selection by the text and leaves the caret behind it. The route depends on the
// input: a lone CR and undoable text go through EM_REPLACESEL, other text is streamed in as plain
// Unicode. The format is applied before and after, so that the whole inserted run carries it by
// either route.
HRESULT CFqRichEdit::InsertTextAs(BSTR text, CHARFORMATW *format, bool undoable)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_host)
        return E_NOINTERFACE;
    CHARFORMATW own;
    // Without a format the text takes the one at the selection, read before anything changes.
    if (!format) {
        own = SelectionFormat();
        format = &own;
    }
    const CHARRANGE before = Selection();
    HostMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
    const size_t length = wcslen(text);
    // A single CR is inserted as a full CR LF line break.
    if (length == 1 && text[0] == L'\r') {
        HostMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n"));
    } else if (undoable) {
        HostMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
    } else if (length) {
        // Plain text, never read as RTF whatever it holds.
        TextStream source = {reinterpret_cast<const BYTE *>(text), static_cast<LONG>(length * sizeof(WCHAR))};
        EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0, &ReadTextStream};
        HostMessage(EM_STREAMIN, kStreamInText, reinterpret_cast<LPARAM>(&stream));
    } else {
        // An empty text still removes what was selected.
        HostMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    }
    // With the caret at 5 and three characters inserted, the selection is now 8,8. The range 5 to
    // 8 is selected and formatted, and then the caret goes back to 8.
    const CHARRANGE after = Selection();
    Select(before.cpMin, after.cpMax);
    HostMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
    Select(after.cpMin, after.cpMax);
    return S_OK;
}

// ---- links

HRESULT CFqRichEdit::InsertLink(BSTR text, REFGUID link, IJvData *data, CHARFORMATW *format, DWORD *cookie)
{
    if (!m_host)
        return E_NOINTERFACE;
    CHARFORMATW own;
    if (!format) {
        own = SelectionFormat();
        format = &own;
    }
    // The insertion replaces the selection, so the link starts at its lower end; its upper end is
    // read after the insertion.
    const LONG start = Selection().cpMin;
    // The caller's structure is changed for the insertion, so the three fields are saved here and
    // written back at the end.
    const DWORD savedMask = format->dwMask, savedEffects = format->dwEffects;
    const COLORREF savedColour = format->crTextColor;
    format->dwMask |= CFM_COLOR | CFM_UNDERLINE;
    format->dwEffects = (format->dwEffects | CFE_UNDERLINE) & ~CFE_AUTOCOLOR; // the link colour shows
    format->crTextColor = kLinkColour;
    InsertTextAs(text, format, false); // a null text changes nothing; the range is still a link
    const LONG end = Selection().cpMax;
    Select(start, end);
    CHARFORMAT2W linkFormat = {};
    // CHARFORMAT2W begins with the fields of CHARFORMATW, so the shorter structure is copied over
    // its start. The size is then corrected, or the services would take it for the old version and
    // ignore the rest.
    memcpy(&linkFormat, format, sizeof(CHARFORMATW));
    linkFormat.cbSize = sizeof(linkFormat);
    linkFormat.dwMask |= CFM_LINK;
    linkFormat.dwEffects |= CFE_LINK;
    HostMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&linkFormat));
    // Typing after the link goes on without the link, its underline or its colour.
    Select(end, end);
    linkFormat.dwEffects &= ~(CFE_LINK | CFE_UNDERLINE);
    // If the text had the automatic colour before, that flag is put back too, since otherwise the
    // stored colour would be used in its place.
    linkFormat.dwEffects |= savedEffects & CFE_AUTOCOLOR;
    linkFormat.crTextColor = savedColour;
    HostMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&linkFormat));

    Link made;
    made.start = start;
    made.end = end;
    made.guid = link;
    // The link keeps its own copy of the data, so later changes the caller makes at the top level
    // of its object do not reach it.
    if (data && SUCCEEDED(Util::Data::CreateJvData(&made.data)) && made.data)
        data->CopyTo(made.data);
    // The key is the cookie that events report and RemoveLink expects. It comes from a counter
    // that removals do not set back.
    const DWORD key = m_nextCookie++;
    m_links[key] = made;
    if (cookie)
        *cookie = key;
    format->dwMask = savedMask;
    format->dwEffects = savedEffects;
    format->crTextColor = savedColour;
    return S_OK;
}

// The text stays and only stops being a link: it turns grey and loses the underline. An unknown
// cookie fails, so a second removal does no harm.
HRESULT CFqRichEdit::RemoveLink(DWORD cookie)
{
    auto found = m_links.find(cookie);
    if (found == m_links.end())
        return E_FAIL;
    // Copied before the entry is erased, because its range is still needed for the format change.
    const Link link = found->second;
    m_links.erase(found);
    // A press on this link must not turn into a click after its removal.
    if (static_cast<LONG>(cookie) == m_pressedLink)
        m_pressedLink = -1;
    if (!m_host)
        return S_OK;
    const CHARRANGE kept = Selection();
    Select(link.start, link.end);
    CHARFORMAT2W plain = {};
    plain.cbSize = sizeof(plain);
    // The effects are left at zero while the mask names link and underline, which switches both
    // off; attributes outside the mask stay as they are.
    plain.dwMask = CFM_COLOR | CFM_UNDERLINE | CFM_LINK;
    plain.crTextColor = kRemovedLinkColour;
    HostMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&plain));
    Select(kept.cpMin, kept.cpMax);
    return S_OK;
}

// First half of the update around an insertion: call it before the text changes, then UpdateLinks
// with TRUE. Links added in between are unmarked and keep their place, since their range is
// already right.
HRESULT CFqRichEdit::MarkLinks(int position)
{
    for (auto &entry : m_links)
        if (entry.second.start >= position)
            entry.second.moved = true;
    return S_OK;
}

// After four characters inserted at 10, the call 10,14,TRUE moves a marked link 20-25 to 24-29.
// After 10 to 14 was deleted, the same range with FALSE drops a link 11-13 and moves 20-25 to
// 16-21. Links that start before the range are left alone.
HRESULT CFqRichEdit::UpdateLinks(int from, int to, BOOL inserted)
{
    const LONG shift = to - from;
    for (auto it = m_links.begin(); it != m_links.end();) {
        Link &link = it->second;
        if (link.start < from) {
            ++it;
            continue;
        }
        if (inserted) {
            if (link.moved) {
                link.start += shift;
                link.end += shift;
                // The mark is used up, so the next insertion needs its own MarkLinks call.
                link.moved = false;
            }
        } else if (link.end <= to) {
            // Erasing gives the next entry, so the loop must not advance again.
            it = m_links.erase(it);
            continue;
        } else {
            link.start -= shift;
            link.end -= shift;
        }
        ++it;
    }
    return S_OK;
}

void CFqRichEdit::OnLinkNotify(const ENLINK *notice)
{
    // The notice gives a character range, not a cookie. The first link, in cookie order, that lies
    // wholly within that range is taken; without one the notice goes out as a general notify
    // event.
    auto found = std::find_if(m_links.begin(), m_links.end(), [&](const std::pair<const DWORD, Link> &entry) {
        return entry.second.start >= notice->chrg.cpMin && entry.second.end <= notice->chrg.cpMax;
    });
    if (found == m_links.end()) {
        atl::CComPtr<IJvData> bag = NewEventBag();
        if (bag) {
            bag->PutInt(L"dwNotify", EN_LINK);
            bag->PutInt(L"dwParam", static_cast<int>(reinterpret_cast<INT_PTR>(notice)));
        }
        FireEvent(FQEVT_RICHEDIT_NOTIFY, bag);
        return;
    }
    // Copies: a listener may remove the link or clear the text.
    const DWORD cookie = found->first;
    const atl::CComPtr<IJvData> data = found->second.data;
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        bag->PutInt(L"dwMsg", static_cast<int>(notice->msg));
        bag->PutGUID(L"guidLink", found->second.guid);
        bag->PutInt(L"dwCookie", static_cast<int>(cookie));
        if (data)
            bag->PutData(L"pIDataInfo", data);
    }
    // Read before the event is raised, so the steps after it depend on the copies and no longer on
    // the notice.
    const UINT message = notice->msg;
    FireEvent(FQEVT_RICHEDIT_LINKMSG, bag);
    if (message == WM_LBUTTONDOWN) {
        m_pressedLink = static_cast<LONG>(cookie);
    } else if (message == WM_LBUTTONUP) {
        const CHARRANGE selection = Selection();
        // A click needs the press and the release on the same link and an empty selection:
        // dragging across the link to select its text does not count.
        const bool click = m_pressedLink == static_cast<LONG>(cookie) && selection.cpMin == selection.cpMax;
        m_pressedLink = -1;
        if (click) {
            FireEvent(FQEVT_RICHEDIT_LINKCLICK, bag);
            int once = 0;
            // A link whose data has a non-zero once field works a single time. The click event
            // comes first, so listeners still find the link in place.
            if (data && SUCCEEDED(data->GetInt(kOnceClickField, &once)) && once)
                RemoveLink(cookie);
        }
    }
}

// ---- embedded objects

atl::CComPtr<IFqRichEditObject> CFqRichEdit::ObjectAt(POINT client)
{
    const atl::CComPtr<CRichEditHost> host(m_host);
    if (!host)
        return nullptr;
    POINTL point = {client.x, client.y};
    LRESULT position = 0;
    HostMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&point), &position);
    POINTL topLeft = {0, 0};
    HostMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&topLeft), position);
    // The services answer the nearest character position, which may be the one after the object
    // under the point. If the point lies left of or above that character, the one before it is
    // tried.
    if ((point.x < topLeft.x || point.y < topLeft.y) && position > 0) {
        --position;
        HostMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&topLeft), position);
    }
    atl::CComPtr<IRichEditOle> ole = host->OleInterface();
    if (!ole)
        return nullptr;
    REOBJECT object = {};
    object.cbStruct = sizeof(object);
    object.cp = static_cast<LONG>(position);
    if (FAILED(ole->GetObject(REO_IOB_USE_CP, &object, REO_GETOBJ_POLEOBJ)))
        return nullptr;
    atl::CComPtr<IOleObject> oleObject;
    // The services return the object with a reference for the caller, which Attach takes over
    // without adding another.
    oleObject.Attach(object.poleobj);
    atl::CComPtr<IFqRichEditObject> embedded;
    if (!oleObject || FAILED(oleObject.QueryInterface(&embedded)))
        return nullptr;
    // The object's place: its site's window context when the site gives one, else its character's
    // position and its extent.
    RECT place = {};
    bool placed = false;
    atl::CComPtr<IOleClientSite> site;
    atl::CComPtr<IOleInPlaceSite> inPlace;
    if (SUCCEEDED(oleObject->GetClientSite(&site)) && site && SUCCEEDED(site.QueryInterface(&inPlace))) {
        IOleInPlaceFrame *frame = nullptr;  // handed over by the call
        IOleInPlaceUIWindow *document = nullptr;
        RECT clip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof(info);
        placed = SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &place, &clip, &info));
        atl::CComPtr<IOleInPlaceFrame> frameHeld;
        atl::CComPtr<IOleInPlaceUIWindow> documentHeld;
        // Both interfaces come with references that have to be released even though neither is
        // used here.
        frameHeld.Attach(frame);
        documentHeld.Attach(document);
    }
    if (!placed) {
        const int dpiX = 96, dpiY = 96;
        HDC screen = GetDC(nullptr);
        const int x = screen ? GetDeviceCaps(screen, LOGPIXELSX) : dpiX;
        const int y = screen ? GetDeviceCaps(screen, LOGPIXELSY) : dpiY;
        ReleaseDC(nullptr, screen);
        // Object extents are in hundredths of a millimetre, 2540 to the inch: an extent of 1270 at
        // 96 pixels per inch is 48 pixels.
        place = {topLeft.x, topLeft.y, topLeft.x + MulDiv(object.sizel.cx, x, 2540),
                 topLeft.y + MulDiv(object.sizel.cy, y, 2540)};
    }
    // The nearest character can be far from the point, for example past the end of a line, so the
    // object counts only when the point is really inside it.
    if (!PtInRect(&place, client))
        return nullptr;
    return embedded;
}

// Offers a message to the embedded object that was last clicked. True means it took the message
// and the text must not see it; S_FALSE or an error lets the text have it.
bool CFqRichEdit::ActiveObjectTakes(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    if (!m_activeObject)
        return false;
    // A reference of its own, as handling the message may lead to the member being cleared.
    atl::CComPtr<IFqRichEditObject> active = m_activeObject;
    BOOL took = FALSE;
    LRESULT ignored = 0;
    HRESULT hr = active->OnFrameMessage(record, handled ? handled : &took, result ? result : &ignored);
    return SUCCEEDED(hr) && hr != S_FALSE;
}

void CFqRichEdit::ForgetActiveObject(bool uiDeactivate)
{
    if (!m_activeObject)
        return;
    atl::CComPtr<IFqRichEditObject> active;
    // The member is emptied before the object is called, so a call back into the element during
    // the deactivation already finds no active object.
    active.Attach(m_activeObject.Detach());
    if (uiDeactivate) {
        atl::CComQIPtr<IOleInPlaceObject> inPlace(active);
        if (inPlace)
            inPlace->UIDeactivate();
    }
}

// ---- frame messages

HRESULT CFqRichEdit::OnMouseMsg(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    // The records differ by message, so the point is read according to the id. The result tells
    // HandleFrameMsg how to go on: S_OK when an embedded object took the message, S_FALSE when the
    // control base comes next.
    const DWORD id = record->dwMsgId;
    POINT point = {};
    DWORD keys = 0;
    if (const auto *down = RecordAs<tagMouseButtonDownArg>(record); down && id == FQMSG_LBUTTONDOWN) {
        point = {down->x, down->y};
        keys = down->dwKeyState;
    } else if (const auto *cursor = RecordAs<tagSetCursorArg>(record); cursor && id == FQMSG_SETCURSOR) {
        point = {cursor->x, cursor->y};
    } else if (const auto *mouse = RecordAs<tagMouseArg>(record)) {
        point = {mouse->x, mouse->y};
        keys = mouse->dwKeyState;
    }
    ScreenToClient(OwnerWindow(), &point);
    // Presses and clicks start out as not handled, other mouse messages as handled. An embedded
    // object gets this as its starting value too.
    BOOL mine = (id == FQMSG_LBUTTONDOWN || id == FQMSG_LCLICK) ? FALSE : TRUE;

    const atl::CComPtr<CRichEditHost> host(m_host); // kept should a listener destroy the element
    atl::CComPtr<IFqRichEditObject> object = ObjectAt(point);
    if (object) {
        // Only a press changes the active object. The former one is told before the new one takes
        // its place.
        if (id == FQMSG_LBUTTONDOWN && !atl::IsSameObject(object, m_activeObject)) {
            if (m_activeObject)
                m_activeObject->OnDeactivated();
            m_activeObject = object;
        }
        LRESULT objectResult = 0;
        BOOL objectHandled = mine;
        HRESULT hr = object->OnFrameMessage(record, &objectHandled, &objectResult);
        if (SUCCEEDED(hr)) {
            atl::CComPtr<IJvData> bag = NewEventBag();
            if (bag) {
                bag->PutInterface(L"pIOleInterface", IID_IFqRichEditObject, object);
                bag->PutInt(L"pIOLEMsgID", static_cast<int>(id));
            }
            // Listeners hear of each message the object did not fail on, even when its S_FALSE
            // passes the message on to the text.
            FireEvent(FQEVT_RICHEDIT_OBJECTMSG, bag);
        }
        if (SUCCEEDED(hr) && hr != S_FALSE) {
            if (handled)
                *handled = objectHandled;
            if (result)
                *result = objectResult;
            return S_OK;
        }
    } else if (id == FQMSG_LBUTTONDOWN) {
        // A press beside all objects ends the activation, so keys go to the text again.
        ForgetActiveObject(true);
    }

    if (host) {
        const LPARAM at = MAKELPARAM(point.x, point.y);
        LRESULT ignored = 0;
        switch (id) {
        case FQMSG_MOUSEMOVE:
            host->OnMouseMove(keys, at, &ignored);
            break;
        case FQMSG_LBUTTONDOWN:
            UserScroll(TRUE); // until the button is released
            host->OnLButtonDown(keys, at, &ignored);
            break;
        case FQMSG_LBUTTONUP:
            // The bottom state is taken while the scroll flag from the press is still on; the flag
            // is then cleared before the host sees the release.
            UpdateAtBottom();
            UserScroll(FALSE);
            host->OnLButtonUp(keys, at, &ignored);
            break;
        case FQMSG_RBUTTONDOWN:
            host->OnRButtonDown(keys, at, &ignored);
            break;
        case FQMSG_RBUTTONUP:
            host->OnRButtonUp(keys, at, &ignored);
            break;
        case FQMSG_LDBLCLICK:
            host->OnLButtonDblClk(keys, at, &ignored);
            break;
        case FQMSG_SETCURSOR:
            host->OnSetCursor(point.x, point.y);
            break;
        default:
            break;
        }
    }
    if (handled)
        *handled = mine;
    return S_FALSE; // the control's own handling follows
}

HRESULT CFqRichEdit::OnPaintMsg(const tagPaintArg *record)
{
    HPCANVAS canvas = reinterpret_cast<HPCANVAS>(record->hCanvas);
    if (!canvas)
        return S_OK;
    const RECT local = GetClientRect();
    int length = 0;
    // The hint replaces the text drawing altogether, and only while the text is empty and the
    // element lacks the focus. With the focus the services draw as usual.
    if (m_hint && !HasFocus() && SUCCEEDED(GetTextLength(&length)) && length == 0) {
        double fontHeight = 0;
        m_hint->get_height(&fontHeight);
        RECT r = local;
        r.top = static_cast<LONG>(r.top + 1 - ((r.bottom - r.top) - fontHeight) * 0.5);
        m_hint->Draw(reinterpret_cast<UINT_PTR>(canvas), &r);
        return S_OK;
    }
    if (!m_host)
        return S_OK;
    // The services lay out and hit-test in window coordinates: the canvas is drawn in them too.
    const RECT window = GetWindowRectInternal();
    const RECT bounds = FqRectLess(window, GetPaddingRect());
    // Moves the origin for one drawing call and puts it back. For a window rectangle starting at
    // 50,20 the shift is -50,-20, so the text point 60,30 lands on 10,10 of the canvas.
    auto drawInto = [&](HDC dc, int dx, int dy) {
        POINT old = {};
        GetViewportOrgEx(dc, &old);
        SetViewportOrgEx(dc, old.x + dx, old.y + dy, nullptr);
        LRESULT ignored = 0;
        m_host->Draw(dc, bounds, &ignored);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
    };
    HDC target = GetCanvasHandle(canvas);
    if (m_xorPaint) {
        // Into a bitmap of the canvas from its origin to the text's bottom-right corner, then inverted on.
        HDC memory = CreateCompatibleDC(target);
        HBITMAP bitmap = CreateCompatibleBitmap(target, local.right, local.bottom);
        if (memory && bitmap) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            RECT all = {0, 0, local.right, local.bottom};
            // Black is zero, and zero combined by exclusive or changes nothing: only pixels the
            // services draw in another colour affect the canvas.
            FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            drawInto(memory, -window.left, -window.top);
            BitBlt(target, local.left, local.top, local.right - local.left, local.bottom - local.top, memory,
                   local.left, local.top, SRCINVERT);
            // The bitmap has to leave the device context before it can be deleted.
            SelectObject(memory, previous);
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
    } else if (!(GetCanvasFilter(canvas) & PX_FILTER_ALPHA)) {
        drawInto(target, -window.left, -window.top);
    } else {
        // GDI text leaves the alpha channel alone: drawn on a copy, blended back whole.
        const RECT extent = {0, 0, local.right, local.bottom};
        // An empty area gets no copy and draws nothing.
        HPCANVAS copy = local.right > 0 && local.bottom > 0 ? CreateCanvas(local.right, local.bottom, canvas) : 0;
        if (copy) {
            BlendCanvas(copy, &extent, canvas, &extent, 255);
            drawInto(GetCanvasHandle(copy), -window.left, -window.top);
            BlendCanvas(canvas, &extent, copy, &extent, 255);
            DeleteCanvas(copy);
        }
    }
    return S_OK;
}

// Translates the four drag messages into calls on the drop target of the services. The result code
// is also stored as the message's result.
HRESULT CFqRichEdit::OnDropMsg(tagBaseArg *record, LRESULT *result, BOOL *continueRoute)
{
    const DWORD id = record->dwMsgId;
    DWORD *effect = nullptr;
    IDataObject *data = nullptr; // borrowed from the record
    DWORD keys = 0;
    POINTL point = {0, 0};
    if (const auto *enter = RecordAs<tagOleDragEnterArg>(record); enter && id == FQMSG_OLEDRAGENTER) {
        effect = enter->pdwEffect;
        data = enter->pDataObject;
        keys = enter->dwKeyState;
        point = {enter->x, enter->y};
    } else if (const auto *over = RecordAs<tagOleDragOverArg>(record); over && id == FQMSG_OLEDRAGOVER) {
        effect = over->pdwEffect;
        keys = over->dwKeyState;
        point = {over->x, over->y};
    } else if (const auto *drop = RecordAs<tagOleDropArg>(record); drop && id == FQMSG_OLEDROP) {
        effect = drop->pdwEffect;
        data = drop->pDataObject;
        keys = drop->dwKeyState;
        point = {drop->x, drop->y};
    }
    BOOL acceptsDrop = FALSE;
    get_oleDrop(&acceptsDrop);
    // A refused drag is answered with no effect, so the source shows that dropping is not
    // possible. The route is left as it was, so others may still take the message.
    if (!m_host || m_host->IsReadOnly() || !acceptsDrop) {
        if (effect && id != FQMSG_OLEDRAGLEAVE)
            *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    if (continueRoute)
        *continueRoute = FALSE;
    atl::CComPtr<IUnknown> servicesUnknown;
    atl::CComPtr<ITextServices> services;
    if (FAILED(m_host->GetTextServices(&servicesUnknown)) || !servicesUnknown ||
        FAILED(services.QueryFrom(servicesUnknown, FqTextServices::kIidTextServices)))
        return E_NOINTERFACE;
    IDropTarget *given = nullptr; // the services hand over a reference
    if (FAILED(services->TxGetDropTarget(&given)) || !given)
        return E_NOINTERFACE;
    atl::CComPtr<IDropTarget> target;
    target.Attach(given);
    // A leave message has no effect field, and a record may lack the pointer; this local value
    // gives the target somewhere to write.
    DWORD none = DROPEFFECT_NONE;
    DWORD *answer = effect ? effect : &none;
    HRESULT hr = S_OK;
    switch (id) {
    case FQMSG_OLEDRAGENTER:
        hr = data ? target->DragEnter(data, keys, point, answer) : S_OK;
        break;
    case FQMSG_OLEDRAGOVER:
        hr = target->DragOver(keys, point, answer);
        break;
    case FQMSG_OLEDRAGLEAVE:
        hr = target->DragLeave();
        break;
    case FQMSG_OLEDROP:
        if (!data)
            return S_OK;
        hr = target->Drop(data, keys, point, answer);
        // The text that was just dropped can be typed on at once.
        SetFocus();
        break;
    default:
        break;
    }
    if (result)
        *result = hr;
    return hr;
}

// Central dispatch for messages to the element and to its bottom button. A break leads to the
// control base at the end, while a return keeps the message from it. Keys, characters, wheel and
// input method messages are offered to the active embedded object before the text.
HRESULT CFqRichEdit::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    if (!record || !target)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    const DWORD id = record->dwMsgId;
    // Nothing the button receives goes further; a click on it scrolls to the end and stops the
    // blinking.
    if (m_bottomButton && atl::IsSameObject(target, m_bottomButton)) {
        if (id == FQMSG_LCLICK) {
            ScrollVertically(SB_BOTTOM);
            m_atBottom = TRUE;
            StopBlink();
        }
        return S_OK;
    }
    if (!atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    // A listener of an event the host raises may destroy the element: its host goes with Uninit, so
    // the steps after each host call use the one held here.
    const atl::CComPtr<CRichEditHost> host(m_host);
    LRESULT ignored = 0;
    // The services answer S_FALSE for input they have no use for, which leaves it open to other
    // handling.
    auto hostHandled = [&](HRESULT hr) {
        if (handled)
            *handled = hr != S_FALSE;
    };
    switch (id) {
    case FQMSG_MOUSEMOVE:
    case FQMSG_LBUTTONDOWN:
    case FQMSG_LBUTTONUP:
    case FQMSG_RBUTTONDOWN:
    case FQMSG_RBUTTONUP:
    case FQMSG_LCLICK:
    case FQMSG_SETCURSOR:
    case FQMSG_LDBLCLICK: {
        if (OnMouseMsg(record, handled, result) == S_OK)
            return S_OK; // an embedded object took it
        // The base writes the same flag, so the text's answer is saved and combined with the
        // base's: either one is enough for handled.
        BOOL keep = handled ? *handled : FALSE;
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (handled)
            *handled = *handled || keep;
        return hr;
    }
    case FQMSG_MOUSEWHEEL: {
        if (ActiveObjectTakes(record, handled, result))
            return S_OK;
        // Set before the record is checked, so the wheel counts as handled over this element even
        // when the text cannot scroll.
        if (handled)
            *handled = TRUE;
        const auto *wheel = RecordAs<tagMouseWheelArg>(record);
        if (!wheel || !host)
            return S_OK;
        UserScroll(TRUE);
        LRESULT r = 0;
        // The point stays in screen coordinates, as WM_MOUSEWHEEL defines it, unlike the mouse
        // messages in OnMouseMsg.
        host->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(wheel->dwKeyState, static_cast<short>(wheel->nDelta)),
                          MAKELPARAM(wheel->x, wheel->y), &r);
        if (result)
            *result = r;
        UpdateAtBottom();
        UserScroll(FALSE);
        // With Ctrl or Shift held the wheel may have changed the zoom, so the current ratio is
        // read back and announced. The preset values stay if the services do not fill them in.
        if (wheel->dwKeyState & (MK_CONTROL | MK_SHIFT)) {
            int numerator = kZoomPreset, denominator = kZoomPreset;
            host->SendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator),
                              nullptr);
            FireZoom(numerator, denominator);
        }
        return S_OK;
    }
    case FQMSG_CHAR: {
        if (ActiveObjectTakes(record, handled, result))
            return S_OK;
        const auto *ch = RecordAs<tagCharArg>(record);
        if (ch && host)
            hostHandled(host->OnChar(ch->dwChar, static_cast<LPARAM>(ch->nRepeat), &ignored));
        return S_OK;
    }
    case FQMSG_KEYDOWN:
    case FQMSG_KEYUP:
    case FQMSG_SYSKEYUP:
    case FQMSG_SYSKEYDOWN: {
        // System key presses skip the embedded object, and further down they leave the handled
        // flag alone.
        if (id != FQMSG_SYSKEYDOWN && ActiveObjectTakes(record, handled, result))
            return S_OK;
        const auto *key = RecordAs<tagKeyArg>(record);
        if (!key || !host)
            return S_OK;
        // Rebuilds the lParam of a key message: the repeat count in the low word, the flags in the
        // high word.
        const LPARAM data = MAKELPARAM(key->nRepeat, key->dwFlags);
        if (id == FQMSG_KEYDOWN) {
            // Keys such as Page Down scroll the text, hence the flag around the call and the check
            // for the end after it.
            UserScroll(TRUE);
            hostHandled(host->OnKeyDown(key->dwVirtualKey, data, &ignored));
            UserScroll(FALSE);
            UpdateAtBottom();
        } else if (id == FQMSG_KEYUP) {
            hostHandled(host->OnKeyUp(key->dwVirtualKey, data, &ignored));
        } else if (id == FQMSG_SYSKEYUP) {
            hostHandled(host->OnSysKeyUp(key->dwVirtualKey, data, &ignored));
        } else {
            host->OnSysKeyDown(key->dwVirtualKey, data, &ignored);
        }
        return S_OK;
    }
    case FQMSG_OLEDRAGENTER:
    case FQMSG_OLEDRAGOVER:
    case FQMSG_OLEDRAGLEAVE:
    case FQMSG_OLEDROP:
        return OnDropMsg(record, result, continueRoute);
    case FQMSG_NCHITTEST: {
        if (handled)
            *handled = TRUE;
        if (const auto *hit = RecordAs<tagNcHitTestArg>(record)) {
            POINT point = {hit->x, hit->y};
            ScreenToClient(OwnerWindow(), &point);
            const RECT text = TextArea();
            // Whatever lies outside the text, padding included, is reported as HTVSCROLL.
            if (result)
                *result = PtInRect(&text, point) ? HTCLIENT : HTVSCROLL;
        }
        return S_OK;
    }
    case FQMSG_PAINT:
        if (const auto *paint = RecordAs<tagPaintArg>(record))
            OnPaintMsg(paint);
        break;
    case FQMSG_FOCUSCHANGE:
        // The first parameter of the record is non-zero when the focus arrives and zero when it
        // leaves.
        if (host)
            host->OnFocus(record->dwParam[0] != 0, &ignored);
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE: {
        // The base handles the change first and the host hears of it afterwards, so this case
        // returns by itself instead of reaching the base a second time below.
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (host)
            host->OnSize();
        return hr;
    }
    default:
        // The ids are consecutive and in the order of the table: 1201 picks entry 0 and 1212 entry
        // 11. A change to either order must be made in both.
        if (id >= FQMSG_IMESETCONTEXT && id <= FQMSG_IMECOMPOSITION) {
            if (ActiveObjectTakes(record, handled, result))
                return S_OK;
            const auto *ime = RecordAs<tagImeArg>(record);
            HRESULT hr = S_FALSE;
            if (ime && host) {
                UserScroll(TRUE);
                hr = host->OnImeMessage(kImeMessages[id - FQMSG_IMESETCONTEXT], ime->wParam, ime->lParam,
                                        result ? result : &ignored);
                UserScroll(FALSE);
                UpdateAtBottom();
            }
            // S_FALSE, also the preset when there is no record or host, lets the message go on to
            // the control base.
            if (hr != S_FALSE) {
                if (handled)
                    *handled = TRUE;
                return S_OK;
            }
        }
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
