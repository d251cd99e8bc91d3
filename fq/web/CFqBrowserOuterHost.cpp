/*
 * Stands between a browser element and an optional host object. Set keeps the host's IIEHost
 * interface, and the other calls go to it or give a fixed answer without one. GetIDsOfNames and
 * Invoke look at the element's own member first; Invoke notes its value and still passes the call
 * on.
 */
#include "CFqBrowserOuterHost.h"

const wchar_t CFqBrowserOuterHost::kEnableDefaultExplorerName[] = L"EnableDefaultExplorer";

void CFqBrowserOuterHost::Set(IUnknown *host)
{
    atl::CComPtr<IIEHost> calls;
    if (host)
        calls.QueryFrom(host);
    m_host = calls;
}

HRESULT CFqBrowserOuterHost::GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids)
{
    if (count == 0)
        return S_OK;
    if (!names || !ids)
        return E_POINTER;
    // The name is compared without regard to case.
    if (names[0] && lstrcmpiW(names[0], kEnableDefaultExplorerName) == 0) {
        ids[0] = kEnableDefaultExplorerId;
        // The member is a property: it has no named arguments.
        if (count == 1)
            return S_OK;
        // Names after the first stand for arguments. A count of 3 gives the member's DISPID, then
        // DISPID_UNKNOWN twice.
        for (UINT i = 1; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    if (!m_host)
        return DISP_E_UNKNOWNNAME;
    return m_host->GetIDsOfNames(riid, names, count, locale, ids);
}

HRESULT CFqBrowserOuterHost::Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params,
                                    VARIANT *result, EXCEPINFO *exception, UINT *argumentError)
{
    // Other argument types leave the switch as it was. Only VARIANT_TRUE (-1) turns it on; a
    // VT_BOOL holding 1 turns it off.
    if (member == kEnableDefaultExplorerId && params && params->cArgs > 0 && params->rgvarg &&
        V_VT(&params->rgvarg[0]) == VT_BOOL)
        m_defaultBrowser = V_BOOL(&params->rgvarg[0]) == VARIANT_TRUE;
    if (!m_host)
        return S_OK;
    return m_host->Invoke(member, riid, locale, flags, params, result, exception, argumentError);
}

HRESULT CFqBrowserOuterHost::OnDocumentComplete() { return m_host ? m_host->OnDocumentComplete() : S_OK; }

HRESULT CFqBrowserOuterHost::ShowContextMenu(DWORD id, POINT *point, IUnknown *commandTarget, IDispatch *element)
{
    return m_host ? m_host->ShowContextMenu(id, point, commandTarget, element) : S_OK;
}

HRESULT CFqBrowserOuterHost::OnBrowserMouseDown() { return m_host ? m_host->OnBrowserMouseDown() : S_OK; }

HRESULT CFqBrowserOuterHost::ShowMessage() { return m_host ? m_host->ShowMessage() : S_FALSE; }

HRESULT CFqBrowserOuterHost::OnRefresh() { return m_host ? m_host->OnRefresh() : S_OK; }

HRESULT CFqBrowserOuterHost::GetDropTarget(IDropTarget *browserTarget, IDropTarget **target)
{
    return m_host ? m_host->GetDropTarget(browserTarget, target) : S_OK;
}
