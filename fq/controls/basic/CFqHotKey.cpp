/*
 * Puts the system's hot-key input window into the element tree. AttachTo creates that window under
 * the notify window and moves it into the host's window if it can; otherwise the first paint does
 * so through Place. From then on frame messages drive its position, visibility and enabled state,
 * while messages of the native window pass through the forwarder to the control. The key
 * combination lives only in the native window, so GetHotKey, SetHotKey and SetRules are messages
 * to it and have no effect without it.
 */
#include "CFqHotKey.h"

#include <commctrl.h>

#include "controls/native/FqNativeChild.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "elements/kit/FqAttributeReader.h"

namespace {

const DWORD kNativeStyle = WS_CHILD | WS_VISIBLE;

// The system's hot-key class exists once the common controls registered it.
void RegisterHotKeyClass()
{
    static bool done = false;
    if (done)
        return;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_HOTKEY_CLASS};
    ::InitCommonControlsEx(&controls);
    done = true;
}

} // namespace

BOOL CFqHotKeyWnd::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD)
{
    // The answer to a forwarded message is 0, whoever handles it. Returning FALSE leaves the
    // message to the system's own hot-key procedure, which does the real input work.
    result = 0;
    BOOL handled = FALSE;
    m_forwarder.ForwardMessage(message, wParam, lParam, &handled);
    return handled;
}

CFqHotKey::CFqHotKey() : m_nativeParent(nullptr) {}

CFqHotKey::~CFqHotKey()
{
    // Windows destroys child windows along with their parent, so the handle may already be dead
    // here.
    if (m_native.m_hWnd && ::IsWindow(m_native.m_hWnd))
        m_native.DestroyWindow();
    m_native.Forwarder().Detach();
}

HRESULT CFqHotKey::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    if (!hostFrame || !Util::Fq::IsValidFqElement(host))
        return E_FAIL;
    // The attach parameter's properties change nothing here.
    m_native.Forwarder().Attach(GetSelfControl());
    RegisterHotKeyClass();
    HWND notifyParent = FqNotifyParentWindow();
    // The window is created visible but with an empty rectangle, so nothing shows until Place
    // gives it one. A child window also needs a parent at creation, hence the failure without a
    // notify window.
    RECT empty = {0, 0, 0, 0};
    if (!notifyParent || !m_native.Create(notifyParent, &empty, nullptr, kNativeStyle))
        return E_FAIL;
    m_nativeParent = notifyParent;
    const LONG exStyle = ::GetWindowLongW(m_native.m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongW(m_native.m_hWnd, GWL_EXSTYLE, exStyle & ~WS_EX_CLIENTEDGE);
    SetAuxFlag(TRUE); // the native-child flag, as the text box sets it
    put_ncHitTest(HTCLIENT);
    SetNotifyWindowRect(TRUE);
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // If the window cannot move yet, attaching still succeeds and m_nativeParent stays the notify
    // window, which the paint case in HandleFrameMsg looks for.
    if (SUCCEEDED(hr) && FqAdoptNativeChild(m_native.m_hWnd, FqHostWindowOf(*this), &m_nativeParent))
        Place();
    return hr;
}

HRESULT CFqHotKey::Uninit()
{
    if (m_native.m_hWnd)
        m_native.DestroyWindow();
    // Detached only after DestroyWindow, so messages sent during destruction still find the
    // forwarder attached.
    m_native.Forwarder().Detach();
    return CFqControl::Uninit();
}

HRESULT CFqHotKey::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Font(L"font", this, &CFqHotKey::put_font);
    return S_OK;
}

void CFqHotKey::Place()
{
    // m_nativeParent goes by address, so the helper can record a new parent; once it differs from
    // the notify window, paints no longer call Place.
    FqPlaceNativeChildOf(*this, m_native.m_hWnd, &m_nativeParent);
}

void CFqHotKey::SyncVisible()
{
    FqSyncNativeWindowVisible(*this, m_native.m_hWnd, &m_nativeParent);
}

void CFqHotKey::SyncEnabled()
{
    FqSyncNativeWindowEnabled(*this, m_native.m_hWnd);
}

HRESULT CFqHotKey::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                  BOOL *continueRoute)
{
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_PAINT:
        // The first paint comes once the host's window exists: the native window moves into it.
        if (m_nativeParent == FqNotifyParentWindow())
            Place();
        break;
    case FQMSG_KEYDOWN:
    case FQMSG_SYSKEYDOWN:
        EventSupporter().FireEvent(FQEVT_HOTKEYINPUT, nullptr);
        break;
    // With a parent the element's state decides visibility; without one the native window is
    // hidden outright.
    case FQMSG_PARENTCHANGE:
        if (reinterpret_cast<const tagParentChangeArg *>(record)->pParent)
            SyncVisible();
        else if (m_native.m_hWnd)
            ::ShowWindow(m_native.m_hWnd, SW_HIDE);
        break;
    // The element takes the framework's focus first, then the native window takes the keyboard
    // focus, without which keys would not reach it.
    case FQMSG_DEFAULTACTION:
        SetFocus();
        if (m_native.m_hWnd)
            ::SetFocus(m_native.m_hWnd);
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
    case FQMSG_WINDOWRECTCHANGE:
        Place();
        break;
    case FQMSG_HIDDENCHANGE:
    case FQMSG_INHERITEDSHOWCHANGE:
        SyncVisible();
        return S_OK;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE:
        SyncEnabled();
        return S_OK;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqHotKey::put_font(IFqFont *font)
{
    HFONT handle = nullptr;
    // WM_SETFONT lends the handle and does not copy the font, so it must stay valid while the
    // window uses it. A font given before the window exists is not kept.
    if (font && m_native.m_hWnd && SUCCEEDED(font->GetHFont(&handle)) && handle)
        ::SendMessageW(m_native.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    return S_OK;
}

HRESULT CFqHotKey::GetHotKey(WORD *virtualKey, WORD *modifiers)
{
    if (!virtualKey || !modifiers)
        return E_POINTER;
    // The low byte is the key, the high byte the modifier flags: Ctrl+A comes back as 0x0241,
    // giving key 0x41 and modifiers 2. Without a window both are 0.
    const LRESULT value = m_native.m_hWnd ? ::SendMessageW(m_native.m_hWnd, HKM_GETHOTKEY, 0, 0) : 0;
    *virtualKey = LOBYTE(LOWORD(value));
    *modifiers = HIBYTE(LOWORD(value));
    return S_OK;
}

HRESULT CFqHotKey::SetHotKey(WORD virtualKey, WORD modifiers)
{
    // Packs the word GetHotKey takes apart; only the low byte of each argument survives.
    if (m_native.m_hWnd)
        ::SendMessageW(m_native.m_hWnd, HKM_SETHOTKEY, MAKEWORD(LOBYTE(virtualKey), modifiers), 0);
    return S_OK;
}

HRESULT CFqHotKey::SetRules(WORD invalid, WORD defaultModifiers)
{
    // The first argument holds the modifier combinations the window refuses, the second the
    // modifiers it uses in their place.
    if (m_native.m_hWnd)
        ::SendMessageW(m_native.m_hWnd, HKM_SETRULES, invalid, MAKELPARAM(defaultModifiers, 0));
    return S_OK;
}
