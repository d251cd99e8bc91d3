/*
 * Turns browser operations into named calls to Velkin over m_link. Plain input numbers go by
 * value, while results and whole VARIANTs go by reference to memory of the caller or of the method
 * itself, so the call has to be done with them when it returns. GetFlag and PutFlag share one
 * table that leads from a property name to its pair of calls. GetDocument asks for an object id,
 * binds a local proxy to it and keeps that in m_document.
 */
#include "CWebBrowser2.h"

#include "CHTMLDocument2.h"
#include "runtime/FqComClass.h"
#include "velkin/VelkinProtocol.h"

FQ_COM_CLASS(CWebBrowser2, IJvOPCallObject);

namespace {

// The match is exact and case-sensitive. A null or unknown name gives null, which GetFlag and
// PutFlag turn into E_INVALIDARG.
const VelkinFlagCalls *FlagOf(LPCWSTR property)
{
    for (const VelkinFlagCalls &flag : kVelkinFlags)
        if (property && wcscmp(property, flag.property) == 0)
            return &flag;
    return nullptr;
}

// The VARIANT just points at p and owns nothing, so it needs no VariantClear, but p has to outlive
// the call.
void SetRef(VARIANT &v, VARTYPE type, void *p)
{
    v.vt = VT_BYREF | type;
    v.byref = p;
}

} // namespace

void CWebBrowser2::FinalRelease()
{
    m_document = nullptr;
    m_link.Drop();
}

HRESULT CWebBrowser2::SetEvents(DWORD callbackId)
{
    VARIANT a;
    a.vt = VT_UI4;
    a.ulVal = callbackId;
    return SendToVelkin<kCallSetWebBrowserEvents>(m_link, a);
}

HRESULT CWebBrowser2::Navigate2(VARIANT *url, VARIANT *flags, VARIANT *target, VARIANT *postData, VARIANT *headers)
{
    // One empty value per argument: where the caller passes null, a[i] points here, so the peer
    // reads VT_EMPTY instead of meeting a null pointer.
    VARIANT empty[5];
    VARIANT *given[5] = {url, flags, target, postData, headers};
    VARIANT a[5];
    for (int i = 0; i < 5; ++i) {
        VariantInit(&empty[i]);
        SetRef(a[i], VT_VARIANT, given[i] ? given[i] : &empty[i]);
    }
    HRESULT hr = SendToVelkin<kCallNavigate2>(m_link, a);
    // Clears the local values in case the call wrote into one; the caller's own VARIANTs remain
    // the caller's to clear.
    for (VARIANT &v : empty)
        VariantClear(&v);
    return hr;
}

HRESULT CWebBrowser2::QueryStatusWB(DWORD command, DWORD *status)
{
    if (!status)
        return E_POINTER;
    VARIANT a[2];
    a[0].vt = VT_UI4;
    a[0].ulVal = command;
    SetRef(a[1], VT_UI4, status);
    return SendToVelkin<kCallQueryStatusWB>(m_link, a);
}

HRESULT CWebBrowser2::ExecWB(DWORD command, DWORD option, VARIANT *in, VARIANT *out)
{
    // none[1] also catches a result the caller did not ask for, and clearing it below keeps that
    // result from leaking.
    VARIANT none[2];
    VariantInit(&none[0]);
    VariantInit(&none[1]);
    VARIANT a[4];
    a[0].vt = VT_UI4;
    a[0].ulVal = command;
    a[1].vt = VT_UI4;
    a[1].ulVal = option;
    SetRef(a[2], VT_VARIANT, in ? in : &none[0]);
    SetRef(a[3], VT_VARIANT, out ? out : &none[1]);
    HRESULT hr = SendToVelkin<kCallExecWB>(m_link, a);
    VariantClear(&none[0]);
    VariantClear(&none[1]);
    return hr;
}

HRESULT CWebBrowser2::ShowBrowserBar(VARIANT *clsid, VARIANT *show, VARIANT *size)
{
    // Unlike in ExecWB and Navigate2, no argument may be left out here.
    if (!clsid || !show || !size)
        return E_POINTER;
    VARIANT a[3];
    SetRef(a[0], VT_VARIANT, clsid);
    SetRef(a[1], VT_VARIANT, show);
    SetRef(a[2], VT_VARIANT, size);
    return SendToVelkin<kCallShowBrowserBar>(m_link, a);
}

HRESULT CWebBrowser2::GetReadyState(DWORD *state)
{
    if (!state)
        return E_POINTER;
    VARIANT a;
    SetRef(a, VT_UI4, state);
    return SendToVelkin<kCallGetReadyState>(m_link, a);
}

HRESULT CWebBrowser2::GetFlag(LPCWSTR property, VARIANT_BOOL *value)
{
    if (!value)
        return E_POINTER;
    const VelkinFlagCalls *flag = FlagOf(property);
    if (!flag)
        return E_INVALIDARG;
    VARIANT a;
    SetRef(a, VT_BOOL, value);
    return m_link.Send(kVelkinCalls[flag->get].name, 1, &a); // every flag call carries one value
}

HRESULT CWebBrowser2::PutFlag(LPCWSTR property, VARIANT_BOOL value)
{
    const VelkinFlagCalls *flag = FlagOf(property);
    if (!flag)
        return E_INVALIDARG;
    VARIANT a;
    a.vt = VT_BOOL;
    a.boolVal = value;
    return m_link.Send(kVelkinCalls[flag->put].name, 1, &a);
}

HRESULT CWebBrowser2::Stop() { return SendToVelkin<kCallStop>(m_link); }

HRESULT CWebBrowser2::Quit() { return SendToVelkin<kCallQuit>(m_link); }

HRESULT CWebBrowser2::TranslateAccelerator(UINT msg, WPARAM wParam, LPARAM lParam)
{
    VARIANT a[3];
    a[0].vt = VT_UINT;
    a[0].uintVal = msg;
    a[1].vt = VT_UINT;
    // Only the low 32 bits of wParam and lParam travel. For key messages these hold the virtual
    // key, and the repeat count with the key flags.
    a[1].uintVal = UINT(wParam);
    a[2].vt = VT_UINT;
    a[2].uintVal = UINT(lParam);
    return SendToVelkin<kCallTranslateAccelerator>(m_link, a);
}

HRESULT CWebBrowser2::GetDocument(atl::CComPtr<CHTMLDocument2> &document)
{
    if (!m_document) {
        LONG id = 0;
        VARIANT a;
        SetRef(a, VT_I4, &id);
        HRESULT hr = SendToVelkin<kCallGetDocument>(m_link, a);
        // Only a document that exists is kept: a page loaded later is asked for again.
        if (FAILED(hr) || id == 0)
            return FAILED(hr) ? hr : E_FAIL;
        // Bound before it is stored, so a failed BindTo leaves m_document null and the next call
        // asks for an id again.
        atl::CComPtr<CHTMLDocument2> made;
        if (FAILED(CHTMLDocument2::Make(made)))
            return E_OUTOFMEMORY;
        hr = made->BindTo(VELKIN_CLIENT_ID, DWORD(id));
        if (FAILED(hr))
            return hr;
        m_document = made;
    }
    document = m_document;
    return S_OK;
}
