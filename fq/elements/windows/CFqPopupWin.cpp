/*
 * Creates and runs top-level popup windows. Create makes the native window and enters the popup in
 * the framework manager's list; AttachTo also follows the host, whose detach detaches the popup.
 * ApplyLayered turns the layered flag, constant alpha and colour key into window styles and
 * attributes when one of them changes. DoModal runs a nested message loop: it records the owner in
 * the shared modal map, disables it with a count shared by all popups, and leaves through
 * ReleaseModalOwner, which undoes both. Detach and OnWinClosed make the same release, so a popup
 * that ends early still frees its owner.
 */
#include "CFqPopupWin.h"

#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqFrameworkApi.h"
#include "FqFrameworkMgr.h"
#include "mirrane/JvSysUtil.h"
#include "fq/FqMetadataApi.h"

namespace {

// The popup default: a sizable, minimisable, maximisable popup with a system menu.
constexpr DWORD kDefaultPopupStyle =
    WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr UINT kPopupTabOrder = 1;
constexpr BYTE kOpaque = 255;

BYTE KeyAlpha(DWORD argb)
{
    return static_cast<BYTE>(argb >> 24);
}

// Turns 0xAARRGGBB into a COLORREF, whose colour bytes run the other way: 0xFF112233 becomes
// 0x00332211. The top byte is dropped here and read by KeyAlpha, where zero means that no key is
// set.
COLORREF KeyColor(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Windows disabled by running modal popups, with how many popups keep each one disabled.
std::map<HWND, int> &DisabledOwnerCounts()
{
    static std::map<HWND, int> counts;
    return counts;
}

RECT WorkArea()
{
    RECT work = {0, 0, 0, 0};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace

CFqPopupWin::CFqPopupWin() : m_layered(FALSE), m_layeredKey(0), m_popupHwnd(nullptr), m_registered(false)
{
    // A new popup counts as hidden, so Create leaves WS_VISIBLE out of the default style until
    // something clears this.
    m_hidden = TRUE;
}

CFqPopupWin::~CFqPopupWin()
{
    m_disabledOwners.clear();
}

int CFqPopupWin::DisabledCount(HWND owner)
{
    auto it = DisabledOwnerCounts().find(owner);
    return it == DisabledOwnerCounts().end() ? 0 : it->second;
}

// ---- creation

HRESULT CFqPopupWin::Create(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, RECT rect, void *createParam)
{
    put_tabOrder(kPopupTabOrder);
    // A caller's own style is used as it stands; only zero gets the default, made visible if
    // m_hidden is already FALSE.
    if (!style)
        style = m_hidden ? kDefaultPopupStyle : (kDefaultPopupStyle | WS_VISIBLE);
    if (m_layered)
        exStyle |= WS_EX_LAYERED;
    if (FAILED(CreateWin(parent, style, exStyle, name, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, createParam)))
        return E_FAIL;
    m_popupHwnd = GetLiveHwnd();
    if (!m_registered) {
        atl::CComPtr<IFqbaseMgr> framework;
        atl::CComPtr<IFqPopupWin> self = SelfPopup();
        if (Util::Fq::GetFqbaseMgr(&framework) && framework && self && SUCCEEDED(framework->AddPopup(self)))
            m_registered = true;
    }
    return S_OK;
}

atl::CComPtr<IFqPopupWin> CFqPopupWin::SelfPopup()
{
    atl::CComPtr<IFqPopupWin> self;
    IFqFrame *frame = GetSelfFrame();
    self.QueryFrom(frame);
    return self;
}

HRESULT CFqPopupWin::CreatePopup(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, int x, int y, int cx, int cy,
                                 void *createParam)
{
    // Create takes edges, not sizes: x 10 and cx 200 give a right edge of 210, from which Create
    // gets the width 200 back.
    return Create(parent, style, exStyle, name, RECT{x, y, x + cx, y + cy}, createParam);
}

// A popup is not a child element of its host: the host only lends its window as owner.
HRESULT CFqPopupWin::AttachTo(IFqElement *host, IJvData *)
{
    RECT rect = GetRectInternal();
    HWND owner = nullptr;
    atl::CComPtr<IFqFrame> hostFrame;
    if (host && SUCCEEDED(hostFrame.QueryFrom(host)) && hostFrame)
        hostFrame->GetWinHwnd(&owner);
    BSTR name = nullptr;
    get_name(&name);
    HRESULT hr = Create(owner, 0, 0, name, rect, nullptr);
    ::SysFreeString(name);
    if (SUCCEEDED(hr))
        FollowHost(host);
    return hr;
}

void CFqPopupWin::FollowHost(IFqElement *host)
{
    LeaveHost();
    if (!host)
        return;
    CFqDestroySink *sink = m_hostSink.Create(static_cast<void *>(this));
    sink->Bind(&CFqPopupWin::HostDetached);
    // The host is remembered only when it took the listener, so LeaveHost does not try to remove
    // one that was not added.
    if (SUCCEEDED(host->AddDetachListener(sink)))
        m_followedHost = host;
    else
        m_hostSink.Reset();
}

void CFqPopupWin::LeaveHost()
{
    // Moved out before the host is called, so a nested call finds no host and does not remove the
    // listener twice.
    atl::CComPtr<IFqElement> host = std::move(m_followedHost);
    if (host && m_hostSink)
        host->RemoveDetachListener(m_hostSink.Get());
    m_hostSink.Reset();
}

HRESULT CFqPopupWin::HostDetached(void *owner, IFqElement *)
{
    auto *popup = static_cast<CFqPopupWin *>(owner);
    // The host drops its listeners itself; the popup may go with its own detach.
    popup->m_followedHost = nullptr;
    popup->m_hostSink.Reset();
    // This reference keeps the element alive through its Detach, whose LeaveHost finds nothing
    // left to undo; without a COM object the popup is detached directly.
    atl::CComPtr<IFqElement> self(popup->GetSelfElement());
    if (self)
        self->Detach();
    else
        popup->Detach();
    return S_OK;
}

HRESULT CFqPopupWin::Detach()
{
    LeaveHost();
    // Re-enables the owner if the popup is taken away while its modal loop still runs.
    ReleaseModalOwner();
    return CFqControl::Detach();
}

HRESULT CFqPopupWin::Uninit()
{
    LeaveHost();
    // The manager's list holds a reference: leaving it may drop the last outside one.
    if (m_registered) {
        // Cleared before RemovePopup, so a nested Uninit does not try to leave the list again.
        m_registered = false;
        atl::CComPtr<IFqbaseMgr> framework;
        atl::CComPtr<IFqPopupWin> self = SelfPopup();
        if (Util::Fq::GetFqbaseMgr(&framework) && framework && self)
            framework->RemovePopup(self);
    }
    return CFqWin::Uninit();
}

HRESULT CFqPopupWin::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqWin::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Bool(L"layered", [this](BOOL v) { put_layered(v); });
    read.Color(L"layeredKey", [this](DWORD v) { put_layeredKey(v); });
    return S_OK;
}

HRESULT CFqPopupWin::GetWinHwnd(HWND *hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = GetLiveHwnd();
    return S_OK;
}

HRESULT CFqPopupWin::PopupReserved(void *)
{
    return S_FALSE;
}

// ---- layering

BOOL CFqPopupWin::IsNonLayered() const
{
    // Constant alpha is left out: a popup at alpha 128 with no layered flag and no key still
    // counts as non-layered, and its region query goes on to the base class.
    return !m_layered && !KeyAlpha(m_layeredKey);
}

BYTE CFqPopupWin::CurrentAlpha()
{
    BYTE alpha = kOpaque;
    if (FAILED(get_alpha(&alpha)))
        alpha = kOpaque;
    return alpha;
}

void CFqPopupWin::ApplyLayered(BOOL layered, BYTE alpha, DWORD key)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return;
    if (layered) {
        // Cleared and set again: the system forgets the attributes of a constant-alpha layering.
        if ((layered ? TRUE : FALSE) != m_layered) {
            ModifyStyleEx(WS_EX_LAYERED, 0, 0);
            ModifyStyleEx(0, WS_EX_LAYERED, 0);
        }
        Invalidate(nullptr);
        return;
    }
    if (alpha == kOpaque && !KeyAlpha(key)) {
        ModifyStyleEx(WS_EX_LAYERED, 0, 0);
        return;
    }
    // SetLayeredWindowAttributes works only on a window that already has the style. Alpha 255 with
    // a key uses the key alone, alpha 128 without a key the alpha alone, and alpha 128 with a key
    // both.
    ModifyStyleEx(0, WS_EX_LAYERED, 0);
    if (alpha == kOpaque)
        ::SetLayeredWindowAttributes(hwnd, KeyColor(key), kOpaque, LWA_COLORKEY);
    else if (!KeyAlpha(key))
        ::SetLayeredWindowAttributes(hwnd, 0, alpha, LWA_ALPHA);
    else
        ::SetLayeredWindowAttributes(hwnd, KeyColor(key), alpha, LWA_ALPHA | LWA_COLORKEY);
}

HRESULT CFqPopupWin::get_layered(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_layered;
    return S_OK;
}

HRESULT CFqPopupWin::put_layered(BOOL value)
{
    BOOL layered = value ? TRUE : FALSE;
    // ApplyLayered compares its argument with m_layered to see whether the style must be renewed,
    // so the member is updated only afterwards.
    if (layered != m_layered)
        ApplyLayered(layered, CurrentAlpha(), m_layeredKey);
    m_layered = layered;
    return S_OK;
}

HRESULT CFqPopupWin::get_layeredKey(DWORD *argb)
{
    if (!argb)
        return E_POINTER;
    *argb = m_layeredKey;
    return S_OK;
}

HRESULT CFqPopupWin::put_layeredKey(DWORD argb)
{
    bool changed = argb != m_layeredKey;
    m_layeredKey = argb;
    if (changed)
        ApplyLayered(m_layered, CurrentAlpha(), argb);
    return S_OK;
}

// ---- frame messages

HRESULT CFqPopupWin::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    if (record && handled && result && target == GetSelfFrame()) {
        switch (record->dwMsgId) {
        case FQMSG_KILLFOCUS:
            if (atl::CComPtr<IFqControl> focus = m_focusFrame) {
                HWND host = nullptr;
                focus->GetHwnd(&host);
                // A native child window inside (a text box's edit window) taking the keyboard is no
                // loss of the focus: the focus frame is the one that hosts it.
                const HWND gaining = ::GetFocus();
                if (gaining != host && !(host && gaining && ::IsChild(host, gaining)))
                    SendValueMsg(focus, FQMSG_FOCUSCHANGE, 0);
            }
            break;
        case FQMSG_ACTIVATE:
            if (reinterpret_cast<tagActivateArg *>(record)->dwState == WA_ACTIVE) {
                atl::CComPtr<IFqbaseMgr> framework;
                atl::CComPtr<IFqPopupWin> self = SelfPopup();
                if (Util::Fq::GetFqbaseMgr(&framework) && framework && self)
                    framework->SetActivePopup(self);
            }
            break;
        case FQMSG_ALPHACHANGE:
            ApplyLayered(m_layered, static_cast<BYTE>(reinterpret_cast<tagAlphaChangeArg *>(record)->dwAlpha),
                         m_layeredKey);
            return S_OK;
        case FQMSG_SHOWWINDOW:
            // Follows what the system reports, whoever caused the change; ShowFloating in the
            // floating window relies on it.
            m_hidden = reinterpret_cast<tagShowWindowArg *>(record)->dwShown ? FALSE : TRUE;
            break;
        case FQMSG_QUERYWINDOWREGION:
            // A layered window's shape is its alpha: no region.
            if (!IsNonLayered()) {
                *handled = TRUE;
                *result = 0;
                reinterpret_cast<tagQueryWindowRegionArg *>(record)->hrgn = nullptr;
                return S_OK;
            }
            break;
        default:
            break;
        }
    }
    return CFqWin::HandleFrameMsg(target, record, handled, result, continueRoute);
}

void CFqPopupWin::OnWinClosed()
{
    ReleaseModalOwner();
}

// ---- modal loop

void CFqPopupWin::CenterOver(HWND owner)
{
    if (!owner) {
        CenterWindow();
        return;
    }
    const RECT work = WorkArea();
    RECT reference = work;
    DWORD ownerStyle = static_cast<DWORD>(::GetWindowLongW(owner, GWL_STYLE));
    // An owner that is hidden or minimised has no useful place on the screen, so the work area
    // stays the reference.
    if ((ownerStyle & WS_VISIBLE) && !(ownerStyle & WS_MINIMIZE))
        ::GetWindowRect(owner, &reference);
    RECT rect = GetRectInternal();
    // Moves centre onto centre: a reference from 0 to 1000 and a popup from 0 to 300 give 500 -
    // 150, so it lands at 350 to 650.
    OffsetRect(&rect, (reference.left + reference.right) / 2 - (rect.left + rect.right) / 2,
               (reference.top + reference.bottom) / 2 - (rect.top + rect.bottom) / 2);
    // In this order, so that the right and bottom edges win for a popup larger than the work area.
    if (rect.left < work.left)
        OffsetRect(&rect, work.left - rect.left, 0);
    if (rect.top < work.top)
        OffsetRect(&rect, 0, work.top - rect.top);
    // Work area 0 to 1000, popup 1200 wide: centred at -100 to 1100, the left step moves it to 0
    // to 1200 and this one to -200 to 1000.
    if (rect.right > work.right)
        OffsetRect(&rect, work.right - rect.right, 0);
    if (rect.bottom > work.bottom)
        OffsetRect(&rect, 0, work.bottom - rect.bottom);
    put_rect(rect);
}

void CFqPopupWin::DisableOwner(HWND owner)
{
    m_disabledOwners[owner] = static_cast<DWORD>(::GetWindowLongW(owner, GWL_EXSTYLE));
    // The count starts at 0 for a new owner. Two modal popups over one owner make it 2; the owner
    // is enabled again only when ReleaseModalOwner has brought it down to 0.
    ++DisabledOwnerCounts()[owner];
    for (const auto &entry : m_disabledOwners) {
        // Over a topmost owner the popup must be topmost too, or it could open behind a window
        // that no longer takes input.
        if (entry.second & WS_EX_TOPMOST)
            ::SetWindowPos(GetLiveHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::EnableWindow(entry.first, FALSE);
    }
}

void CFqPopupWin::ReleaseModalOwner()
{
    // The handle as created: the entry must go also once the window itself is gone.
    HWND own = m_popupHwnd;
    if (!own)
        return;
    auto &modal = GetModalOwnerMap();
    for (auto it = modal.begin(); it != modal.end(); ++it) {
        // The map runs from owner to popup, so the popup's entry is found by its value. When
        // nothing matches, nothing changes, so a repeated release has no effect.
        if (it->second != own)
            continue;
        HWND owner = it->first;
        auto &counts = DisabledOwnerCounts();
        auto count = counts.find(owner);
        if (count != counts.end() && --count->second <= 0) {
            ::EnableWindow(owner, TRUE);
            counts.erase(count);
        }
        modal.erase(it);
        return;
    }
}

void CFqPopupWin::RaiseModalPopups()
{
    const auto &modal = GetModalOwnerMap();
    HWND current = ::GetForegroundWindow();
    // Bounded by the map: a chain cannot be longer than its entries.
    for (size_t steps = 0; current && steps <= modal.size(); ++steps) {
        // Example: A owns modal B and B owns modal C. With A in the foreground, B is raised, then
        // C, and the walk ends because C owns nothing.
        auto range = modal.equal_range(current);
        if (range.first == range.second)
            return;
        HWND last = nullptr;
        for (auto it = range.first; it != range.second; ++it) {
            if (::IsWindow(it->second)) {
                ::SetForegroundWindow(it->second);
                ::ShowWindow(it->second, SW_RESTORE);
            }
            last = it->second;
        }
        if (last == current)
            return;
        current = last;
    }
}

HRESULT CFqPopupWin::DoModal(HWND owner, BOOL center)
{
    // The element may be released from inside the loop (its window closed): keep it to the end.
    atl::CComPtr<IFqFrame> keep = GetSelfFrame();
    // The loop below runs until this flag is cleared, WM_QUIT arrives, GetMessageW fails or the
    // window is gone.
    m_modalRunning = TRUE;
    HWND own = GetLiveHwnd();
    // A popup cannot be its own owner, as it would disable itself; the next window down the Z
    // order takes the place, and may be null.
    if (owner && owner == own)
        owner = ::GetWindow(own, GW_HWNDNEXT);
    if (center)
        CenterOver(owner);
    SetShowState(SW_SHOW);
    auto &modal = GetModalOwnerMap();
    if (own && modal.find(own) == modal.end())
        modal.insert({owner, own});
    if (owner)
        DisableOwner(owner);

    MSG msg = {};
    while (m_modalRunning) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 a failure; both end the loop, but only WM_QUIT is posted again.
        if (got <= 0) {
            ReleaseModalOwner();
            // The outer loop must end the way it was asked to: the exit code travels on.
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            return S_OK;
        }
        RaiseModalPopups();
        if ((msg.message == WM_DESTROY && msg.hwnd == own) || !::IsWindow(own) || !m_modalRunning) {
            // The owner is enabled first; the message already taken from the queue is still
            // dispatched, or it would be lost.
            ReleaseModalOwner();
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            return S_OK;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        Util::Window::NotifyIdle(); // the platform's idle work runs inside modal loops too
        if (!m_modalRunning) {
            ReleaseModalOwner();
            return S_OK;
        }
    }
    ReleaseModalOwner();
    return S_OK;
}
