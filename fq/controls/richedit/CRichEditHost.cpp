/*
 * Hosts the system's windowless text services inside a rectangle of the owner's window, answering
 * their ITextHost calls from its own fields and feeding them messages through Forward. An owner
 * has to be bound before Init, which creates the services. A property change follows one order:
 * the field or bit is stored first, then Raise tells the services, which call back into the TxGet
 * methods for the new value. Scroll bars, scroll positions and notifications go out through the
 * notify interface. The caret is drawn and blinked here. Many calls nest, since the services call
 * back while a message to them is still running.
 */
#include "controls/richedit/CRichEditHost.h"

#include <cstring>
#include <new>

#include <richole.h>

#include "controls/richedit/FqTextServices.h"
#include "mirrane/JvTimer.h"
#include "runtime/FqComClass.h"
#include "runtime/FqRegistry.h"

namespace {

constexpr DWORD kDefaultBits = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_SHOWACCELERATOR |
                               TXTBIT_SAVESELECTION | TXTBIT_WORDWRAP | TXTBIT_ALLOWBEEP;
// The same bits serve as window style and as edit style: the ES_ values equal the ECO_ values that
// EM_SETOPTIONS works with, so one m_style field holds both.
constexpr DWORD kDefaultStyle = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
constexpr DWORD kOptionStyleBits = ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY | ECO_SAVESEL;
constexpr DWORD kOptionKeepMask = 0xFEFF763F; // the style bits EM_SETOPTIONS never touches
// The exact complement of the keep mask: what ECOOP_SET clears from the style is also what
// EM_GETOPTIONS reports. Auto word selection is in neither mask, as it is kept in m_autoWordSel.
constexpr DWORD kGetOptionsMask = 0x010089C0;
constexpr DWORD kStyleVertical = 0x00400000;
constexpr DWORD kStyleSelectionBar = 0x01000000;
// Taken when EM_EXLIMITTEXT arrives with a limit of zero.
constexpr DWORD kExLimitDefault = 65536;
constexpr int kDefaultBarThickness = 15;
constexpr int kWheelStep = WHEEL_DELTA;
constexpr int kHimetricPerInch = 2540;
constexpr int kTwipsPerInch = 1440;
constexpr UINT kBlinkTimer = 0;
constexpr WCHAR kPasswordChar = L'*';
// A COLORREF holds blue in its third byte, so the value is pure blue.
constexpr COLORREF kHotLight = 0x00FF0000;

// Pixels per inch of the screen; every Init rewrites them, all hosts share them.
int g_dpiX = 96;
int g_dpiY = 96;

// Inverted rectangles count as empty too, as when the padding is larger than the owner's
// rectangle.
bool IsEmptyArea(const RECT &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

CRichEditHost::CRichEditHost() : m_bits(kDefaultBits)
{
    m_blinkSink.Create(this, &CRichEditHost::OnBlink);
}

CRichEditHost::~CRichEditHost()
{
    // The timer goes before its sink is cleared, so no blink can reach a host that is being
    // destroyed. The services are deactivated while the host's members still exist, because they
    // may call back while they shut down.
    JvTimer::EraseTimerCallback(m_blinkSink, kBlinkTimer);
    m_blinkSink.Clear();
    if (m_services)
        m_services->OnTxInPlaceDeactivate();
    m_services.Release();
}

void CRichEditHost::Bind(IRichEditHostOwner *owner, IRichEditHostNotify *notify)
{
    // Either pointer can be null, before binding or after the owner lets the host go, so the
    // methods test them at each use.
    m_owner = owner;
    m_notify = notify;
}

HRESULT STDMETHODCALLTYPE CRichEditHost::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // IRichEditHost, IDispatch and IProvideClassInfo are answered by the member m_face, not by the
    // host's own base, but the reference for whichever pointer goes out is counted on the host
    // below.
    if (IsEqualIID(iid, IID_IUnknown))
        *out = static_cast<IUnknown *>(this);
    else if (IsEqualIID(iid, IID_IRichEditHost) || IsEqualIID(iid, IID_IDispatch))
        *out = static_cast<IRichEditHost *>(&m_face);
    else if (IsEqualIID(iid, IID_IProvideClassInfo))
        *out = static_cast<IProvideClassInfo *>(&m_face);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CRichEditHost::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

ULONG STDMETHODCALLTYPE CRichEditHost::Release()
{
    // The new count is held in a local because m_refs no longer exists once the object has deleted
    // itself.
    LONG left = InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

// The services measure in HIMETRIC, 2540 units to the inch. At 96 dpi a width of 15 pixels becomes
// 397 units, and 397 units round back to 15 pixels.
LONG CRichEditHost::ToHimetricX(int pixels) const { return MulDiv(pixels, kHimetricPerInch, g_dpiX); }
LONG CRichEditHost::ToHimetricY(int pixels) const { return MulDiv(pixels, kHimetricPerInch, g_dpiY); }
int CRichEditHost::ToPixelsX(LONG himetric) const { return MulDiv(himetric, g_dpiX, kHimetricPerInch); }
int CRichEditHost::ToPixelsY(LONG himetric) const { return MulDiv(himetric, g_dpiY, kHimetricPerInch); }

// The owner's rectangle less its padding, in the coordinates of the owner window; an empty
// rectangle when no owner is bound.
RECT CRichEditHost::TextArea() const
{
    if (!m_owner)
        return RECT{};
    return FqRectLess(m_owner->OwnerRect(), m_owner->OwnerPadding());
}

// Builds the default formats, stores the screen scale, creates the services and activates them.
// The device context is used just to read the resolution and may be null.
HRESULT CRichEditHost::Init(HDC dc)
{
    const Alive alive(this);
    if (!m_owner)
        return E_NOINTERFACE;
    // The font is only a source of values for the default character format. Each return after its
    // creation has to delete it.
    HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Tahoma");
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof(lf), &lf)) {
        if (font)
            DeleteObject(font);
        return E_FAIL;
    }
    int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    // Both axes fall back to 96 together, so a half-known resolution is never mixed with the
    // default.
    if (dpiY <= 0 || dpiX <= 0)
        dpiX = dpiY = 96;

    m_charFormat = CHARFORMAT2W{};
    m_charFormat.cbSize = sizeof(CHARFORMAT2W);
    m_charFormat.dwMask = CFM_ALL | CFM_BACKCOLOR;
    // With the automatic colour effects set, the text and back colours come from the system
    // colours, and the zeroed colour fields do not matter.
    m_charFormat.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    if (lf.lfWeight >= FW_BOLD)
        m_charFormat.dwEffects |= CFE_BOLD;
    if (lf.lfItalic)
        m_charFormat.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline)
        m_charFormat.dwEffects |= CFE_UNDERLINE;
    if (lf.lfStrikeOut)
        m_charFormat.dwEffects |= CFE_STRIKEOUT;
    // Character heights are in twips, 1440 to the inch. The font height of 12 at 96 dpi gives 180
    // twips, which is 9 points. The sign is dropped because a LOGFONT uses it to tell character
    // height from cell height.
    m_charFormat.yHeight = MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, kTwipsPerInch, dpiY);
    m_charFormat.bCharSet = lf.lfCharSet;
    m_charFormat.bPitchAndFamily = lf.lfPitchAndFamily;
    lstrcpynW(m_charFormat.szFaceName, lf.lfFaceName, LF_FACESIZE);

    m_paraFormat = PARAFORMAT2{};
    m_paraFormat.cbSize = sizeof(PARAFORMAT2);
    m_paraFormat.dwMask = PFM_ALL;
    m_paraFormat.wAlignment = PFA_LEFT;
    m_paraFormat.cTabCount = 1;
    // One tab stop at 720 twips, half an inch.
    m_paraFormat.rgxTabs[0] = 720;

    // A style set before Init is kept; only an untouched zero style gets the default.
    if (m_style == 0)
        m_style = kDefaultStyle;
    g_dpiX = dpiX;
    g_dpiY = dpiY;
    m_viewInset = RECT{};

    // Formats, style and scale have to be in place by now, because the services ask the host for
    // its properties while they are being created.
    HRESULT hr = FqTextServices::Create(this, m_services);
    if (FAILED(hr)) {
        DeleteObject(font);
        return E_FAIL;
    }
    // An empty area does not replace m_clientRect, so the last usable rectangle stays available to
    // TxGetClientRect.
    RECT area = TextArea();
    if (!IsEmptyArea(area))
        m_clientRect = area;
    m_extent.cx = ToHimetricX(area.right - area.left);
    m_extent.cy = ToHimetricY(area.bottom - area.top);
    // Activation can fail, for example while the element has no size yet. The outcome is
    // remembered so that OnSize can try again.
    m_inPlaceActive = SUCCEEDED(m_services->OnTxInPlaceActivate(&area));
    m_services->OnTxUIActivate();
    DeleteObject(font);
    return S_OK;
}

// Tells the services that the properties in the mask have changed and what their bits are now.
// Before Init it does nothing, and nothing is lost: the new values sit in the fields from which
// the services are answered once they exist.
void CRichEditHost::Raise(DWORD mask, DWORD bits)
{
    const Alive alive(this);
    if (m_services)
        m_services->OnTxPropertyBitsChange(mask, bits);
}

// Changes only the host's own copy; the caller has to Raise the same bit for the services to
// notice.
void CRichEditHost::SetBits(DWORD bit, bool on)
{
    m_bits = on ? (m_bits | bit) : (m_bits & ~bit);
}

// The plain way to the services, around the host's own handling in SendMessage. A null result is
// allowed, and without services the answer is 0 with E_NOINTERFACE.
HRESULT CRichEditHost::Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    const Alive alive(this);
    LRESULT ignored = 0;
    if (!m_services) {
        if (result)
            *result = 0;
        return E_NOINTERFACE;
    }
    return m_services->TxSendMessage(message, wParam, lParam, result ? result : &ignored);
}

// Messages that touch state the host keeps a copy of are handled here, so that the copy and the
// services stay in step; the rest go to the services as they are.
HRESULT CRichEditHost::SendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    const Alive alive(this);
    LRESULT ignored = 0;
    // Binding to a dummy when the caller wants no result lets each case below write its answer
    // without a null test.
    LRESULT &out = result ? *result : ignored;
    out = 0;
    switch (message) {
    case WM_SETTEXT: {
        HRESULT hr = Forward(message, wParam, lParam, &out);
        if (FAILED(hr))
            return hr;
        // Text set by the program may be longer than the limit, which then grows to fit. With a
        // limit of 65536, a text of 70000 characters raises it to 70000, while a shorter text
        // leaves it alone.
        DWORD length = lParam ? static_cast<DWORD>(lstrlenW(reinterpret_cast<LPCWSTR>(lParam))) : 0;
        if (length > m_maxLength) {
            m_maxLength = length;
            Forward(EM_EXLIMITTEXT, 0, static_cast<LPARAM>(m_maxLength), nullptr);
        }
        out = 1;
        return hr;
    }
    case WM_SHOWWINDOW:
        m_shown = wParam ? TRUE : FALSE;
        // The visibility flag only gates Draw. Raising both bits makes the services fetch the
        // extent and client rectangle again.
        Raise(TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE, TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE);
        return S_OK;
    case EM_SETREADONLY:
        // Style, property bit and services all carry the read-only state. The two copies are
        // changed before Raise, since the services may ask for the bits while they handle it.
        m_style = wParam ? (m_style | ES_READONLY) : (m_style & ~ES_READONLY);
        SetBits(TXTBIT_READONLY, wParam != 0);
        Raise(TXTBIT_READONLY, wParam ? TXTBIT_READONLY : 0);
        out = 1;
        return S_OK;
    case WM_VSCROLL:
        // The dragged position becomes the reader's place, the one TxSetScrollPos returns to when
        // new text would move the view.
        if (LOWORD(wParam) == SB_THUMBTRACK)
            m_lastVPos = HIWORD(wParam);
        return Forward(message, wParam, lParam, &out);
    case WM_MOUSEWHEEL: {
        // With Ctrl or Shift held the services get the wheel message themselves. Ctrl with the
        // wheel zooms, so they are then told to fetch the extent again.
        if (GET_KEYSTATE_WPARAM(wParam) & (MK_CONTROL | MK_SHIFT)) {
            HRESULT hr = Forward(message, wParam, lParam, &out);
            Raise(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
            return hr;
        }
        // A wheel turned towards the user reports a negative delta, but a positive line count
        // scrolls down, so the sign is flipped. A raw delta of -240 at three lines a notch gives
        // 240 / 120 * 3, six lines down.
        int delta = -static_cast<short>(HIWORD(wParam));
        UINT lines = 0;
        if ((delta >= kWheelStep || delta <= -kWheelStep) &&
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
            if (lines == WHEEL_PAGESCROLL)
                Forward(WM_VSCROLL, delta > 0 ? SB_PAGEDOWN : SB_PAGEUP, 0, nullptr);
            else
                Forward(EM_LINESCROLL, 0, delta / kWheelStep * static_cast<int>(lines), nullptr);
        }
        return S_OK;
    }
    case EM_EXLIMITTEXT:
        m_maxLength = lParam ? static_cast<DWORD>(lParam) : kExLimitDefault;
        Raise(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
        // The services read the limit from the host only once, when made: they are told it too.
        Forward(EM_EXLIMITTEXT, 0, static_cast<LPARAM>(m_maxLength), nullptr);
        return S_OK;
    case EM_GETLIMITTEXT:
        out = static_cast<LRESULT>(m_maxLength);
        return m_services ? S_OK : E_NOINTERFACE;
    case EM_GETEVENTMASK:
        out = m_eventMask;
        return S_OK;
    case EM_SETEVENTMASK:
        // The host keeps a copy, so EM_GETEVENTMASK can be answered without the services.
        m_eventMask = lParam;
        return Forward(message, wParam, lParam, &out);
    case EM_HIDESELECTION:
        // Only a non-zero lParam changes the lasting style; otherwise the message just hides or
        // shows the selection for now. ES_NOHIDESEL and TXTBIT_HIDESELECTION have opposite
        // meanings, so one is cleared when the other is set.
        if (lParam) {
            if (wParam)
                m_style &= ~ES_NOHIDESEL;
            else
                m_style |= ES_NOHIDESEL;
            SetBits(TXTBIT_HIDESELECTION, wParam != 0);
            Raise(TXTBIT_HIDESELECTION, wParam ? TXTBIT_HIDESELECTION : 0);
        }
        return Forward(message, wParam, lParam, &out);
    case EM_SETBKGNDCOLOR: {
        COLORREF previous = m_backColor;
        out = static_cast<LRESULT>(previous);
        if (wParam) {
            m_customBack = false;
            m_backColor = GetSysColor(COLOR_WINDOW);
        } else {
            m_customBack = true;
            m_backColor = static_cast<COLORREF>(lParam);
        }
        // The message makes the services ask for their colours again, and TxGetSysColor then
        // answers COLOR_WINDOW with the custom colour. The fields above have to be set before it
        // is sent.
        Forward(WM_SYSCOLORCHANGE, 0, 0, nullptr);
        if (m_backColor != previous)
            TxInvalidateRect(nullptr, TRUE);
        return S_OK;
    }
    case EM_SETCHARFORMAT: {
        // A selection format belongs to the text alone. Without that flag the format is stored as
        // the host's default, which the services fetch through TxGetCharFormat after the Raise
        // below.
        if (wParam & SCF_SELECTION)
            return Forward(message, wParam, lParam, &out);
        const CHARFORMATW *format = reinterpret_cast<const CHARFORMATW *>(lParam);
        if (format)
            OnTxCharFormatChange(format);
        Forward(message, 0, lParam, nullptr);
        Raise(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
        out = 0;
        return S_OK;
    }
    case EM_SETOPTIONS:
        SetOptions(wParam, lParam, &out);
        return S_OK;
    case EM_GETOPTIONS:
        out = (m_style & kGetOptionsMask) | (m_autoWordSel ? ECO_AUTOWORDSELECTION : 0);
        return S_OK;
    case EM_SETZOOM: {
        HRESULT hr = Forward(message, wParam, lParam, &out);
        // Zooming changes how much text fits, so the services have to work out the layout against
        // the extent anew.
        Raise(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
        return hr;
    }
    default:
        return Forward(message, wParam, lParam, &out);
    }
}

// Combines the requested options with m_style according to the operation, then reports the
// properties that changed. Auto word selection is handled on its own because it is not a style bit
// here.
void CRichEditHost::SetOptions(WPARAM operation, LPARAM options, LRESULT *result)
{
    const DWORD part = static_cast<DWORD>(options) & kOptionStyleBits;
    const bool wordBit = (options & ECO_AUTOWORDSELECTION) != 0;
    DWORD style = m_style;
    switch (operation) {
    case ECOOP_SET:
        // Bits inside the keep mask survive a set. From the default style 0x200044, setting
        // ECO_READONLY alone gives 0x200804: multiline and the vertical bar stay, auto scroll is
        // dropped and read-only comes in.
        style = (style & kOptionKeepMask) | part;
        m_autoWordSel = wordBit;
        break;
    case ECOOP_OR:
        style |= part;
        if (wordBit)
            m_autoWordSel = true;
        break;
    case ECOOP_AND:
        // The keep mask is added to the operand so that an AND can only clear option bits, never
        // window bits such as WS_VSCROLL.
        style &= (part | kOptionKeepMask);
        if (m_autoWordSel && !wordBit)
            m_autoWordSel = false;
        break;
    case ECOOP_XOR:
        style ^= part;
        if (wordBit)
            m_autoWordSel = !m_autoWordSel;
        break;
    default:
        break;
    }
    DWORD changeMask = 0;
    if (m_autoWordSel != wordBit)
        changeMask |= TXTBIT_AUTOWORDSEL;
    SetBits(TXTBIT_AUTOWORDSEL, wordBit);
    if (style != m_style) {
        // The exclusive or leaves just the bits that differ, so unchanged properties are not
        // announced.
        DWORD changed = style ^ m_style;
        m_style = style;
        if (changed & ES_NOHIDESEL)
            changeMask |= TXTBIT_HIDESELECTION;
        if (changed & ES_READONLY)
            changeMask |= TXTBIT_READONLY;
        if (changed & kStyleVertical)
            changeMask |= TXTBIT_VERTICAL;
        if (changed & kStyleSelectionBar)
            changeMask |= TXTBIT_SELBARCHANGE;
        SetBits(TXTBIT_READONLY, (m_style & ES_READONLY) != 0);
        SetBits(TXTBIT_HIDESELECTION, (m_style & ES_NOHIDESEL) == 0);
    }
    if (changeMask) {
        DWORD bits = 0;
        // The current values of the changed properties are read back from m_bits, which is why the
        // SetBits calls have to come before this.
        TxGetPropertyBits(changeMask, &bits);
        Raise(changeMask, bits);
    }
    if (result)
        *result = (m_style & kGetOptionsMask) | (m_autoWordSel ? ECO_AUTOWORDSELECTION : 0);
}

HRESULT CRichEditHost::Draw(HDC dc, RECT *bounds, RECT *, LRESULT *result)
{
    if (!bounds)
        return E_POINTER;
    return Draw(dc, *bounds, result);
}

// Lets the services paint the text and then draws the caret over it, since a windowless host has
// no system caret. A hidden host draws nothing and still succeeds.
HRESULT CRichEditHost::Draw(HDC dc, const RECT &bounds, LRESULT *result)
{
    const Alive alive(this);
    if (!m_services || !m_shown)
        return S_OK;
    if (result)
        *result = 0;
    RECTL rc = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    HRESULT hr = m_services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &rc, nullptr, nullptr,
                                    nullptr, 0, TXTVIEW_ACTIVE);
    if (m_showCaret && m_caretCreated && m_blinkOn && m_owner) {
        RECT ownerRect = m_owner->OwnerRect();
        RECT caret = m_caret;
        // The caret is stored relative to the owner's corner, so it moves along with the element;
        // for painting it is turned into window coordinates.
        OffsetRect(&caret, ownerRect.left, ownerRect.top);
        if (m_caretBitmap) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, m_caretBitmap);
            // The caret bitmap is combined by exclusive or, so it inverts the text beneath instead
            // of covering it.
            BitBlt(dc, caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top, source, 0, 0,
                   SRCINVERT);
            // The old bitmap is selected back before the context is deleted, which leaves the
            // caret bitmap free to be selected again at the next paint.
            SelectObject(source, old);
            DeleteDC(source);
        } else {
            FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    return hr;
}

HRESULT CRichEditHost::OnLButtonDown(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    const Alive alive(this);
    if (!m_focused) {
        // The flag is set before SetFocus, which sends its messages at once: an OnFocus call
        // nested in it finds the state already right and returns, so the services get WM_SETFOCUS
        // once. They get it before the click, which they then handle as focused.
        m_focused = true;
        if (m_owner)
            SetFocus(m_owner->OwnerWindow());
        Forward(WM_SETFOCUS, 0, 0, nullptr);
    }
    return Forward(WM_LBUTTONDOWN, wParam, lParam, result);
}

atl::CComPtr<IRichEditOle> CRichEditHost::OleInterface()
{
    IRichEditOle *given = nullptr; // the message hands over a reference
    atl::CComPtr<IRichEditOle> ole;
    if (SUCCEEDED(Forward(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&given), nullptr)))
        ole.Attach(given);
    return ole;
}

HRESULT CRichEditHost::OnLButtonDblClk(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    const Alive alive(this);
    // A double click on a selected embedded object opens it instead of selecting a word.
    LRESULT type = 0;
    if (m_services && SUCCEEDED(Forward(EM_SELECTIONTYPE, 0, 0, &type)) && type == SEL_OBJECT) {
        atl::CComPtr<IRichEditOle> ole = OleInterface();
        if (ole) {
            REOBJECT object = {};
            object.cbStruct = sizeof(object);
            if (SUCCEEDED(ole->GetObject(REO_IOB_SELECTION, &object, REO_GETOBJ_ALL_INTERFACES))) {
                atl::CComPtr<IOleObject> oleObject;
                atl::CComPtr<IOleClientSite> site;
                atl::CComPtr<IStorage> storage;
                // GetObject returned a reference in each of the three pointers. Attaching them at
                // once releases them on every path, including a failed open, which falls through
                // to the ordinary double click.
                oleObject.Attach(object.poleobj);
                site.Attach(object.polesite);
                storage.Attach(object.pstg);
                if (oleObject) {
                    HRESULT hr = oleObject->DoVerb(OLEIVERB_OPEN, nullptr, site, -1,
                                                   m_owner ? m_owner->OwnerWindow() : nullptr, nullptr);
                    if (SUCCEEDED(hr)) {
                        if (result)
                            *result = 0;
                        return hr;
                    }
                }
            }
        }
    }
    return Forward(WM_LBUTTONDBLCLK, wParam, lParam, result);
}

// The input the host passes on unchanged, one message each.
#define FQ_RICHEDIT_FORWARD(Method, message)                                         \
    HRESULT CRichEditHost::Method(WPARAM wParam, LPARAM lParam, LRESULT *result)     \
    {                                                                                \
        return Forward(message, wParam, lParam, result);                             \
    }
FQ_RICHEDIT_FORWARD(OnLButtonUp, WM_LBUTTONUP)
FQ_RICHEDIT_FORWARD(OnRButtonDown, WM_RBUTTONDOWN)
FQ_RICHEDIT_FORWARD(OnRButtonUp, WM_RBUTTONUP)
FQ_RICHEDIT_FORWARD(OnMouseMove, WM_MOUSEMOVE)
FQ_RICHEDIT_FORWARD(OnSysChar, WM_SYSCHAR)
FQ_RICHEDIT_FORWARD(OnKeyDown, WM_KEYDOWN)
FQ_RICHEDIT_FORWARD(OnKeyUp, WM_KEYUP)
FQ_RICHEDIT_FORWARD(OnSysKeyDown, WM_SYSKEYDOWN)
FQ_RICHEDIT_FORWARD(OnSysKeyUp, WM_SYSKEYUP)
#undef FQ_RICHEDIT_FORWARD

HRESULT CRichEditHost::OnSetCursor(int x, int y)
{
    const Alive alive(this);
    if (!m_services)
        return E_NOINTERFACE;
    // The services choose the cursor for the point and call back into TxSetCursor, where the arrow
    // setting can override their choice.
    return m_services->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, nullptr, x, y);
}

HRESULT CRichEditHost::OnFocus(BOOL gained, LRESULT *result)
{
    const Alive alive(this);
    // A repeated gain or loss is dropped here, so the services see each focus change once.
    if ((gained != FALSE) == m_focused)
        return S_OK;
    if (gained) {
        m_focused = true;
        if (m_owner)
            SetFocus(m_owner->OwnerWindow());
        return Forward(WM_SETFOCUS, 0, 0, result);
    }
    // The caret is hidden while m_caretCreated is still set. TxShowCaret returns early without it,
    // and the blink timer would go on running.
    TxShowCaret(FALSE);
    m_caretCreated = false;
    m_focused = false;
    return Forward(WM_KILLFOCUS, 0, 0, result);
}

HRESULT CRichEditHost::OnChar(WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (wParam == L'\t')
        return S_FALSE; // tab moves the focus
    return Forward(WM_CHAR, wParam, lParam, result);
}

HRESULT CRichEditHost::OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // Input method messages belong to the focused element; S_FALSE tells the caller that this one
    // did not take the message.
    if (!m_focused)
        return S_FALSE;
    return Forward(message, wParam, lParam, result);
}

HRESULT CRichEditHost::GetText(BSTR *text)
{
    const Alive alive(this);
    if (!text)
        return E_POINTER;
    *text = nullptr;
    if (!m_services)
        return E_NOINTERFACE;
    // The services allocate the string, and the caller has to free it with SysFreeString.
    return m_services->TxGetText(text);
}

HRESULT CRichEditHost::SetText(LPCWSTR text)
{
    const Alive alive(this);
    if (!m_services)
        return E_NOINTERFACE;
    // A null text empties the control. Unlike WM_SETTEXT, this path leaves the length limit as it
    // is.
    return m_services->TxSetText(text ? text : L"");
}

HRESULT CRichEditHost::GetTextServices(IUnknown **services)
{
    if (!services)
        return E_POINTER;
    *services = nullptr;
    if (!m_services)
        return E_NOINTERFACE;
    return m_services.QueryInterface(services);
}

HRESULT CRichEditHost::put_transBackground(BOOL value)
{
    m_transparent = value;
    // The bit carries no value of its own; it makes the services call TxGetBackStyle again.
    Raise(TXTBIT_BACKSTYLECHANGE, TXTBIT_BACKSTYLECHANGE);
    return S_OK;
}

HRESULT CRichEditHost::put_multiline(BOOL value)
{
    SetBits(TXTBIT_MULTILINE, value != FALSE);
    if (value) {
        m_style |= ES_MULTILINE;
    } else {
        // The style loses the multiline bit before the bars are hidden, because hiding them runs a
        // resize in which the services may ask TxGetScrollBars for the style.
        m_style &= ~ES_MULTILINE;
        TxShowScrollBar(SB_BOTH, FALSE);
    }
    Raise(TXTBIT_MULTILINE | TXTBIT_SCROLLBARCHANGE, (value ? TXTBIT_MULTILINE : 0) | TXTBIT_SCROLLBARCHANGE);
    return S_OK;
}

HRESULT CRichEditHost::put_password(BOOL value)
{
    SetBits(TXTBIT_USEPASSWORD, value != FALSE);
    // Once the bit is on, the services ask TxGetPasswordChar for the character to show in place of
    // the text.
    Raise(TXTBIT_USEPASSWORD, value ? TXTBIT_USEPASSWORD : 0);
    return S_OK;
}

// Fits the services to the owner's current rectangle and reports the room taken by the scroll
// bars. It can be entered again from within itself, because a new extent may make the services
// show or hide a bar, which calls TxShowScrollBar and from there OnSize. Returns 1 when such a
// nested call did the work.
int CRichEditHost::OnSize()
{
    const Alive alive(this);
    if (!m_owner || !m_services)
        return 0;
    RECT area = TextArea();
    if (IsEmptyArea(area))
        return 0;
    const RECT insetOnEntry = m_viewInset;
    RECT text = area;
    text.left += ToPixelsX(m_viewInset.left);
    text.top += ToPixelsY(m_viewInset.top);
    text.right -= ToPixelsX(m_viewInset.right);
    text.bottom -= ToPixelsY(m_viewInset.bottom);
    // The extent leaves out the room of the bars. With 200 pixels and a right inset of 397 units,
    // 15 pixels go and 185 remain, which is 4895 units at 96 dpi.
    SIZEL extent = {ToHimetricX(text.right - text.left), ToHimetricY(text.bottom - text.top)};
    m_extent = extent;
    try {
        Raise(TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE, TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE);
    } catch (...) {
    }
    if (m_extent.cx != extent.cx || m_extent.cy != extent.cy)
        return 1; // a scroll bar came or went meanwhile and the nested resize finished the work
    Raise(TXTBIT_SCROLLBARCHANGE, TXTBIT_SCROLLBARCHANGE);
    // A second chance for an activation that did not succeed in Init.
    if (!m_inPlaceActive) {
        m_inPlaceActive = SUCCEEDED(m_services->OnTxInPlaceActivate(&text));
        if (m_inPlaceActive)
            m_services->OnTxUIActivate();
    }
    // If the inset changed during this call, the nested call has already reported the new one, so
    // only an unchanged inset is reported here.
    if (EqualRect(&insetOnEntry, &m_viewInset) && m_notify && m_inPlaceActive) {
        RECT pixels = {ToPixelsX(m_viewInset.left), ToPixelsY(m_viewInset.top), ToPixelsX(m_viewInset.right),
                       ToPixelsY(m_viewInset.bottom)};
        m_notify->OnViewInset(pixels);
    }
    return 0;
}

void CRichEditHost::InvalidateCaret()
{
    if (!m_owner)
        return;
    // The same shift to window coordinates as in Draw, so the invalidated rectangle matches the
    // drawn one.
    RECT ownerRect = m_owner->OwnerRect();
    RECT caret = m_caret;
    OffsetRect(&caret, ownerRect.left, ownerRect.top);
    TxInvalidateRect(&caret, FALSE);
}

void CRichEditHost::OnBlink(UINT)
{
    if (!m_caretCreated)
        return;
    m_blinkOn = !m_blinkOn;
    InvalidateCaret();
}

// ITextHost

HDC CRichEditHost::TxGetDC()
{
    if (!m_owner)
        return nullptr;
    // Markup attaches elements before their window exists: the services measure on the screen then.
    HWND window = m_owner->OwnerWindow();
    if (!window)
        return GetDC(nullptr);
    HDC dc = GetDC(window);
    if (dc) {
        RECT r = m_owner->OwnerRect();
        HRGN clip = CreateRectRgnIndirect(&r);
        // Clipping to the owner's rectangle keeps the services from painting over neighbouring
        // elements in the shared window. SelectClipRgn copies the region, so it can be deleted
        // straight away.
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
    }
    return dc;
}

INT CRichEditHost::TxReleaseDC(HDC dc)
{
    // The window is found in the same way as in TxGetDC, including null for the screen.
    HWND window = m_owner ? m_owner->OwnerWindow() : nullptr;
    return ReleaseDC(window, dc);
}

// Reserves or gives back room for a bar by changing the view inset, then lays the text out again.
// The bar itself is the notify side's, which is asked for its thickness only when it is to be
// shown.
WINBOOL CRichEditHost::TxShowScrollBar(INT bar, WINBOOL show)
{
    const Alive alive(this);
    if (!m_notify)
        return FALSE;
    LONG room = 0;
    if (show) {
        int thickness = m_notify->PrepareScrollBar(bar);
        // A reported thickness of zero counts as 15 pixels, which is an inset of 397 units at 96
        // dpi.
        room = MulDiv(thickness ? thickness : kDefaultBarThickness, kHimetricPerInch, g_dpiX);
    }
    if (bar == SB_VERT || bar == SB_BOTH)
        m_viewInset.right = room;
    if (bar == SB_HORZ || bar == SB_BOTH)
        m_viewInset.bottom = room;
    // The services have to know the new inset before OnSize gives them the extent that goes with
    // it.
    Raise(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
    OnSize();
    return TRUE;
}

WINBOOL CRichEditHost::TxEnableScrollBar(INT, INT)
{
    return TRUE;
}

WINBOOL CRichEditHost::TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL redraw)
{
    if (!m_notify || !m_services)
        return FALSE;
    // The call brings no page size, so it is read from the services and passed on with the range.
    LONG mn = 0, mx = 0, pos = 0, page = 0;
    BOOL enabled = FALSE;
    if (bar == SB_VERT)
        m_services->TxGetVScroll(&mn, &mx, &pos, &page, &enabled);
    else
        m_services->TxGetHScroll(&mn, &mx, &pos, &page, &enabled);
    return m_notify->SetScrollRange(bar, minPos, maxPos, page, redraw);
}

// Decides where the view stays when the services move it. Without m_keepPosition the move passes
// straight through. Otherwise a user's scroll is accepted and remembered, a view at the bottom
// follows the growing text, and elsewhere the reader's last place is restored. The scroll messages
// sent from here call this method again, and m_userScroll and m_clampingScroll steer those nested
// calls.
WINBOOL CRichEditHost::TxSetScrollPos(INT bar, INT position, WINBOOL redraw)
{
    const Alive alive(this);
    if (!m_services)
        return FALSE;
    LONG mn = 0, mx = 0, pos = 0, page = 0;
    BOOL enabled = FALSE;
    auto readBar = [&] {
        if (bar == SB_VERT)
            m_services->TxGetVScroll(&mn, &mx, &pos, &page, &enabled);
        else
            m_services->TxGetHScroll(&mn, &mx, &pos, &page, &enabled);
    };
    readBar();
    const UINT scrollMessage = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    if (!m_notify)
        return FALSE;
    if (!m_keepPosition)
        return m_notify->SetScrollPos(bar, position, redraw);
    // Read before any scrolling below, which may change the answer. Holding the position turns off
    // following the bottom.
    const BOOL atBottom = m_holdPosition ? FALSE : m_notify->IsAtBottom();
    // A position past the end is brought back to the last one, never before the first (a page larger
    // than the range has nowhere to scroll). The services answer the scroll by setting the position
    // again: that nested call takes the position as it comes.
    if (position + page > mx && !m_clampingScroll) {
        // In a range of 0 to 500 with a page of 200, position 400 would show past the end, so 300
        // is used. With a page of 600 the difference is negative and the first position is used.
        const int end = mx - page > mn ? static_cast<int>(mx - page) : static_cast<int>(mn);
        if (position != end) {
            const BOOL userScroll = m_userScroll;
            // With the flag set, the nested call takes the user branch and records the position
            // instead of undoing it. The former value is put back afterwards, as a real user
            // scroll may be under way.
            m_userScroll = TRUE;
            m_clampingScroll = true;
            NotifyScrollRange(bar, mn, mx, page, redraw);
            SendMessage(scrollMessage, MAKEWPARAM(SB_THUMBPOSITION, end), 0, nullptr);
            m_clampingScroll = false;
            m_userScroll = userScroll;
            // The scroll may have changed the range or page, and the bottom worked out below
            // depends on both.
            readBar();
        }
        position = end;
    }
    // Only the vertical position has a remembered place; a horizontal move is just shown.
    if (bar != SB_VERT) {
        NotifyScrollPos(bar, position, redraw);
        return TRUE;
    }
    // Taken for the user's own scrolling and for the nested calls made by this method; the
    // position becomes the reader's new place.
    if (m_userScroll) {
        m_lastVPos = position;
        NotifyScrollPos(bar, position, redraw);
        return TRUE;
    }
    if (atBottom) {
        // When text is added and the range grows from 500 to 560 with a page of 200, the last
        // position moves from 300 to 360 and the view is scrolled there.
        const int bottom = mx - page;
        if (position != bottom) {
            m_userScroll = TRUE;
            NotifyScrollRange(SB_VERT, mn, mx, page, redraw);
            SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, bottom), 0, nullptr);
            m_userScroll = FALSE;
        }
        NotifyScrollPos(SB_VERT, bottom, redraw);
        m_lastVPos = bottom;
        return TRUE;
    }
    // Not at the bottom: the services' own move is undone, the reader's place is kept. Without a move
    // there is nothing to undo (a scroll sent then would only repaint, and the repaint set the position
    // again).
    m_userScroll = TRUE;
    // If the reader is at 120 and an insertion moves the view to 300, the services are sent back
    // to 120 and the bar is set to 120 as well.
    if (position != m_lastVPos)
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_lastVPos), 0, nullptr);
    NotifyScrollPos(SB_VERT, m_lastVPos, redraw);
    m_userScroll = FALSE;
    return TRUE;
}

// The owner may unbind the host while a scroll it was sent runs (its listeners may let it go).
void CRichEditHost::NotifyScrollRange(int bar, int minPos, int maxPos, int page, BOOL redraw)
{
    if (m_notify)
        m_notify->SetScrollRange(bar, minPos, maxPos, page, redraw);
}

void CRichEditHost::NotifyScrollPos(int bar, int pos, BOOL redraw)
{
    if (m_notify)
        m_notify->SetScrollPos(bar, pos, redraw);
}

void CRichEditHost::TxInvalidateRect(LPCRECT rect, WINBOOL erase)
{
    HWND window = m_owner ? m_owner->OwnerWindow() : nullptr;
    // A null rectangle invalidates the whole window. Before the window exists there is nothing to
    // repaint.
    if (window)
        InvalidateRect(window, rect, erase);
}

void CRichEditHost::TxViewChange(WINBOOL)
{
    RECT area = TextArea();
    TxInvalidateRect(&area, TRUE);
}

WINBOOL CRichEditHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height)
{
    BITMAP info = {};
    // CreateCaret defines the value 1 as a request for a grey caret, not a real bitmap, so it must
    // not reach GetObjectW. Such a caret is drawn as a plain rectangle.
    const HBITMAP kGreyCaret = reinterpret_cast<HBITMAP>(1);
    if (bitmap && bitmap != kGreyCaret && GetObjectW(bitmap, sizeof(info), &info)) {
        m_caretBitmap = bitmap;
        width = info.bmWidth;
        height = info.bmHeight;
    } else {
        m_caretBitmap = nullptr;
    }
    m_caretCreated = true;
    // Hiding comes after the flag is set, as TxShowCaret would otherwise do nothing, and before
    // m_caret is replaced, so that the old caret's place is repainted. The new rectangle sits at
    // the origin until TxSetCaretPos moves it.
    TxShowCaret(FALSE);
    m_caret = RECT{0, 0, width, height};
    return TRUE;
}

WINBOOL CRichEditHost::TxShowCaret(WINBOOL show)
{
    if (!m_caretCreated)
        return FALSE;
    LRESULT ignored = 0;
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end), &ignored);
    // A caret is shown only for an empty selection; with a range selected, a request to show it
    // hides it and stops the timer.
    if (show && start == end) {
        // Each show begins in the visible phase, so the caret is seen at once after a move instead
        // of waiting for a blink.
        m_blinkOn = true;
        InvalidateCaret();
        JvTimer::SetInterval(GetCaretBlinkTime(), m_blinkSink, kBlinkTimer);
    } else {
        m_blinkOn = false;
        JvTimer::EraseTimerCallback(m_blinkSink, kBlinkTimer);
        InvalidateCaret();
    }
    return TRUE;
}

WINBOOL CRichEditHost::TxSetCaretPos(INT x, INT y)
{
    RECT ownerRect = m_owner ? m_owner->OwnerRect() : RECT{};
    const int width = m_caret.right - m_caret.left;
    const int height = m_caret.bottom - m_caret.top;
    // The services give window coordinates. With the owner's left edge at 100, an x of 130 is
    // stored as 30; the size set at creation is kept.
    m_caret.left = x - ownerRect.left;
    m_caret.top = y - ownerRect.top;
    m_caret.right = m_caret.left + width;
    m_caret.bottom = m_caret.top + height;
    return TRUE;
}

WINBOOL CRichEditHost::TxSetTimer(UINT, UINT)
{
    // FALSE tells the services that they got no timer, so TxKillTimer has nothing to stop.
    return FALSE;
}

void CRichEditHost::TxKillTimer(UINT) {}

void CRichEditHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CRichEditHost::TxSetCapture(WINBOOL capture)
{
    // The capture is the thread's: only the one the services took for the owner window is let go.
    HWND window = m_owner ? m_owner->OwnerWindow() : nullptr;
    if (capture) {
        // Without an owner window (the element went inside the services' call) there is nothing to
        // capture for: SetCapture(null) would take the pointer from the window holding it for a press,
        // whose release would then be lost to the non-client area.
        if (!window)
            return;
        SetCapture(window);
        m_captured = true;
    } else if (m_captured) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: a nested call then
        // finds nothing left to release.
        m_captured = false;
        if (window && GetCapture() == window)
            ReleaseCapture();
    }
}

// The host takes the focus itself in OnLButtonDown and OnFocus, so the services' request is left
// unanswered.
void CRichEditHost::TxSetFocus() {}

void CRichEditHost::TxSetCursor(HCURSOR cursor, WINBOOL)
{
    SetCursor(m_arrowCursor ? LoadCursorW(nullptr, IDC_ARROW) : cursor);
}

WINBOOL CRichEditHost::TxScreenToClient(LPPOINT pt)
{
    return ScreenToClient(m_owner ? m_owner->OwnerWindow() : nullptr, pt);
}

WINBOOL CRichEditHost::TxClientToScreen(LPPOINT pt)
{
    return ClientToScreen(m_owner ? m_owner->OwnerWindow() : nullptr, pt);
}

HRESULT CRichEditHost::TxActivate(LONG *)
{
    return S_OK;
}

HRESULT CRichEditHost::TxDeactivate(LONG)
{
    return S_OK;
}

HRESULT CRichEditHost::TxGetClientRect(LPRECT rect)
{
    RECT area = TextArea();
    // While the element is collapsed the services keep getting the last rectangle that had a size.
    if (!IsEmptyArea(area))
        m_clientRect = area;
    if (rect)
        *rect = m_clientRect;
    return S_OK;
}

HRESULT CRichEditHost::TxGetViewInset(LPRECT rect)
{
    if (rect)
        *rect = m_viewInset;
    return S_OK;
}

HRESULT CRichEditHost::TxGetCharFormat(const CHARFORMATW **format)
{
    if (format)
        *format = reinterpret_cast<const CHARFORMATW *>(&m_charFormat);
    return S_OK;
}

HRESULT CRichEditHost::TxGetParaFormat(const PARAFORMAT **format)
{
    if (format)
        *format = reinterpret_cast<const PARAFORMAT *>(&m_paraFormat);
    return S_OK;
}

COLORREF CRichEditHost::TxGetSysColor(int index)
{
    // Only the window colour can be replaced by EM_SETBKGNDCOLOR, and the link colour is fixed;
    // other indexes follow the system.
    if (index == COLOR_WINDOW && m_customBack)
        return m_backColor;
    if (index == COLOR_HOTLIGHT)
        return kHotLight;
    return GetSysColor(index);
}

HRESULT CRichEditHost::TxGetBackStyle(TXTBACKSTYLE *style)
{
    if (style)
        *style = m_transparent ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CRichEditHost::TxGetMaxLength(DWORD *length)
{
    if (length)
        *length = m_maxLength;
    return S_OK;
}

HRESULT CRichEditHost::TxGetScrollBars(DWORD *bars)
{
    if (bars)
        *bars = (m_style & ES_MULTILINE) ? (m_style & (WS_VSCROLL | ES_AUTOVSCROLL)) : ES_AUTOHSCROLL;
    return S_OK;
}

HRESULT CRichEditHost::TxGetPasswordChar(TCHAR *ch)
{
    if (ch)
        *ch = kPasswordChar;
    return S_OK;
}

HRESULT CRichEditHost::TxGetAcceleratorPos(LONG *cp)
{
    if (cp)
        *cp = -1;
    return S_OK;
}

HRESULT CRichEditHost::TxGetExtent(LPSIZEL extent)
{
    if (extent)
        *extent = m_extent;
    return S_OK;
}

HRESULT CRichEditHost::OnTxCharFormatChange(const CHARFORMATW *format)
{
    // Copy no more than the services gave and no more than the kept format holds.
    if (format && format->cbSize >= sizeof(UINT))
        memcpy(&m_charFormat, format, format->cbSize < sizeof(m_charFormat) ? format->cbSize : sizeof(m_charFormat));
    // The copy also brought in the sender's size. A CHARFORMATW has 92 bytes and the kept format
    // 116, so without this the services would take the stored format for the short one.
    m_charFormat.cbSize = sizeof(m_charFormat);
    return S_OK;
}

HRESULT CRichEditHost::OnTxParaFormatChange(const PARAFORMAT *format)
{
    if (format && format->cbSize >= sizeof(UINT))
        memcpy(&m_paraFormat, format, format->cbSize < sizeof(m_paraFormat) ? format->cbSize : sizeof(m_paraFormat));
    m_paraFormat.cbSize = sizeof(m_paraFormat);
    return S_OK;
}

HRESULT CRichEditHost::TxGetPropertyBits(DWORD mask, DWORD *bits)
{
    if (bits)
        *bits = mask & m_bits;
    return S_OK;
}

HRESULT CRichEditHost::TxNotify(DWORD code, void *data)
{
    if (m_notify)
        m_notify->OnNotify(code, data);
    return S_OK;
}

HIMC CRichEditHost::TxImmGetContext()
{
    return ImmGetContext(m_owner ? m_owner->OwnerWindow() : nullptr);
}

void CRichEditHost::TxImmReleaseContext(HIMC context)
{
    ImmReleaseContext(m_owner ? m_owner->OwnerWindow() : nullptr, context);
}

HRESULT CRichEditHost::TxGetSelectionBarWidth(LONG *width)
{
    if (width)
        *width = 0;
    return S_OK;
}

// ---- creation: by COM (the class's CLSID) and by the object registry (IRichEditHost as the key)

namespace {

HRESULT WINAPI CreateHostForCom(void *outer, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    atl::CComPtr<CRichEditHost> host = new (std::nothrow) CRichEditHost(); // its first reference
    if (!host)
        return E_OUTOFMEMORY;
    // QueryInterface adds the caller's reference. If it fails, the local pointer lets go of the
    // only one and the host is deleted.
    return host->QueryInterface(iid, out);
}

HRESULT CreateHostForRegistry(void **out)
{
    HRESULT hr = CreateHostForCom(nullptr, IID_IRichEditHost, out);
    // Whatever went wrong, the registry sees a single failure code.
    return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

// Registers both creators from its constructor, which runs when the module's static objects are
// initialised. The one instance below exists for that effect alone.
struct HostRegistration {
    HostRegistration()
    {
        FqSetComCreator(FqClass_CRichEditHost, &CreateHostForCom);
        Util::Fq::RegisterObjectCreator(IID_IRichEditHost, &CreateHostForRegistry);
    }
};
const HostRegistration s_hostRegistration;

} // namespace
