/*
 * Answers the browser's callbacks on behalf of the page's container. Script errors, context menus,
 * message boxes and drop targets go through HostCalls to the host, and each has a fallback for
 * when there is no IIEHost. Requests to run ActiveX controls arrive through QueryService and
 * ProcessUrlAction and are judged by CFqActiveXPermit. GetIEAcxContainer hands out new containers.
 */
#include "CIEActiveXContainer.h"

#include "CFqActiveXPermit.h"
#include "fq/FqWebApi.h"
#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"

FQ_COM_CLASS(CIEActiveXContainer, IActiveXContainer);

const GUID kCgidDocHostCommandHandler = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

namespace {
const DWORD kClsidContextSize = sizeof(CLSID);
} // namespace

void CIEActiveXContainer::FinalRelease()
{
    // Close runs while m_host is still set; the host is let go only afterwards.
    Close();
    m_host = nullptr;
}

atl::CComPtr<IIEHost> CIEActiveXContainer::HostCalls() const
{
    // Queried anew on each callback, so nothing has to be refreshed when m_host changes.
    atl::CComPtr<IIEHost> host;
    host.QueryFrom(m_host);
    return host;
}

STDMETHODIMP CIEActiveXContainer::Exec(const GUID *group, DWORD command, DWORD, VARIANT *, VARIANT *output)
{
    // A command number has meaning only within its group, so both must match.
    if (!group || !IsEqualGUID(*group, kCgidDocHostCommandHandler) || command != OLECMDID_SHOWSCRIPTERROR)
        return OLECMDERR_E_NOTSUPPORTED;
    // Keep the page's scripts running and show no dialog; the host shows its own warning.
    if (output) {
        // Clears whatever the variant held before its type is overwritten, as that value would
        // leak otherwise.
        VariantClear(output);
        V_VT(output) = VT_BOOL;
        V_BOOL(output) = VARIANT_TRUE;
    }
    LogPrintf(JV_LOG_HERE, 2, L"Web", L"CIEActiveXContainer::Exec| script error in the page");
    if (atl::CComPtr<IIEHost> host = HostCalls())
        host->OnScriptError();
    return S_OK;
}

STDMETHODIMP CIEActiveXContainer::TranslateAccelerator(MSG *message, DWORD)
{
    // The modifiers are not looked at, so Shift+Tab takes the same way out.
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_TAB) {
        // Tab leaves the page for the window around the browser.
        ::SetFocus(::GetParent(m_controlWindow));
        return S_OK;
    }
    return S_FALSE;
}

STDMETHODIMP CIEActiveXContainer::ShowContextMenu(DWORD id, POINT *point, IUnknown *commandTarget,
                                                  IDispatch *element)
{
    atl::CComPtr<IIEHost> host = HostCalls();
    if (!host)
        return E_NOTIMPL;
    // The host's answer goes straight to the browser: S_OK means the menu was dealt with, while
    // E_NOTIMPL above leaves the browser to show its own.
    return host->ShowContextMenu(id, point, commandTarget, element);
}

STDMETHODIMP CIEActiveXContainer::GetHostInfo(DOCHOSTUIINFO *info)
{
    if (!info)
        return E_POINTER;
    info->cbSize = kHostInfoSize;
    info->dwFlags = kHostUiFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

STDMETHODIMP CIEActiveXContainer::GetDropTarget(IDropTarget *browserTarget, IDropTarget **target)
{
    if (!target)
        return E_POINTER;
    *target = nullptr;
    if (atl::CComPtr<IIEHost> host = HostCalls()) {
        // The result is ignored and only *target counts, because a host may answer S_OK without
        // setting one, as an unbound CIEHostSink does.
        host->GetDropTarget(browserTarget, target);
        if (*target)
            return S_OK;
    }
    *target = static_cast<IDropTarget *>(this);
    (*target)->AddRef();
    return S_OK;
}

STDMETHODIMP CIEActiveXContainer::GetExternal(IDispatch **external)
{
    if (!external)
        return E_POINTER;
    *external = static_cast<IDispatch *>(this);
    (*external)->AddRef();
    return S_OK;
}

STDMETHODIMP CIEActiveXContainer::ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD, LRESULT *)
{
    atl::CComPtr<IIEHost> host = HostCalls();
    if (!host)
        return S_FALSE;
    // S_OK suppresses the browser's message box, S_FALSE lets it appear. The host gets neither
    // text nor caption.
    return host->ShowMessage();
}

STDMETHODIMP CIEActiveXContainer::QueryService(REFGUID service, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(service, SID_SInternetSecurityManager) && IsEqualIID(iid, IID_IInternetSecurityManager))
        return QueryInterface(iid, out);
    return E_NOINTERFACE;
}

STDMETHODIMP CIEActiveXContainer::ProcessUrlAction(LPCWSTR, DWORD action, BYTE *policy, DWORD policySize,
                                                   BYTE *context, DWORD contextSize, DWORD, DWORD)
{
    if (action != URLACTION_ACTIVEX_RUN)
        return INET_E_DEFAULT_ACTION;
    CLSID clsid = GUID_NULL;
    // For this action the context carries the control's CLSID; with any other size the check is
    // asked with null.
    const bool named = context && contextSize == kClsidContextSize;
    if (named)
        memcpy(&clsid, context, sizeof(clsid));
    // A permitted control still gets the default action, so the zone policy has the last word.
    if (CFqActiveXPermit::Instance().CheckRequest(named ? &clsid : nullptr))
        return INET_E_DEFAULT_ACTION;
    if (policy && policySize >= sizeof(DWORD)) {
        const DWORD disallow = URLPOLICY_DISALLOW;
        memcpy(policy, &disallow, sizeof(disallow));
    }
    return S_FALSE;
}

namespace Util {
namespace IEEvent {

FQ_API void GetIEAcxContainer(IActiveXContainer **container)
{
    if (!container)
        return;
    *container = nullptr;
    // There is no return value, so a null container is the caller's only sign of failure.
    if (FAILED(CIEActiveXContainer::CreateInstance(container)))
        *container = nullptr;
}

} // namespace IEEvent
} // namespace Util
