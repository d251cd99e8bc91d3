/*
 * Holds a single script handler and calls it when the proxy fires the event. Scripts look up
 * attachEvent or detachEvent through GetIDsOfNames and call it through Invoke, while C++ code
 * calls the same methods directly. Fire then calls the handler's default member.
 */
#include "CFqProxyEvent.h"

#include <new>
#include <vector>

atl::CComPtr<CFqProxyEvent> CFqProxyEvent::Create()
{
    atl::CComPtr<CFqProxyEvent> event;
    // Attach takes over the new object's first reference without adding one; a failed allocation
    // leaves the pointer null.
    event.Attach(new (std::nothrow) CFqProxyEvent());
    return event;
}

STDMETHODIMP CFqProxyEvent::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CFqProxyEvent::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CFqProxyEvent::GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids)
{
    // Just names[0] is resolved; further names, which would be argument names, are ignored.
    if (!names || !count || !ids || !names[0])
        return E_INVALIDARG;
    // Exact, case-sensitive: these are the two names scripts use.
    if (lstrcmpW(names[0], L"attachEvent") == 0) {
        ids[0] = kDispidAttachEvent;
        return S_OK;
    }
    if (lstrcmpW(names[0], L"detachEvent") == 0) {
        ids[0] = kDispidDetachEvent;
        return S_OK;
    }
    return E_NOTIMPL;
}

STDMETHODIMP CFqProxyEvent::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                                   UINT *)
{
    if (id != kDispidAttachEvent && id != kDispidDetachEvent)
        return E_NOTIMPL;
    // detachEvent needs its one argument too, although the value is ignored and whatever handler
    // is set goes.
    if (!params || params->cArgs != 1 || !params->rgvarg)
        return DISP_E_BADPARAMCOUNT;
    if (id == kDispidAttachEvent)
        return attachEvent(params->rgvarg[0]);
    return detachEvent(&params->rgvarg[0]);
}

STDMETHODIMP CFqProxyEvent::attachEvent(VARIANT value)
{
    if (V_VT(&value) == VT_DISPATCH) {
        // A null dispatch pointer is accepted and leaves the event without a handler.
        m_handler = V_DISPATCH(&value);
        return S_OK;
    }
    if (V_VT(&value) == VT_UNKNOWN) {
        // Cleared first, so an object without IDispatch also ends with no handler, still with
        // S_OK.
        m_handler = nullptr;
        if (IUnknown *object = V_UNKNOWN(&value)) {
            atl::CComPtr<IDispatch> handler;
            if (SUCCEEDED(handler.QueryFrom(object)))
                m_handler = std::move(handler);
        }
        return S_OK;
    }
    return E_FAIL;
}

STDMETHODIMP CFqProxyEvent::detachEvent(VARIANT *)
{
    m_handler = nullptr;
    return S_OK;
}

void CFqProxyEvent::Fire(const VARIANT *args, UINT count)
{
    if (!m_handler)
        return;
    // The handler may detach itself while it runs.
    atl::CComPtr<IDispatch> handler(m_handler);
    // Positional arguments go last-first into DISPPARAMS.
    std::vector<VARIANT> reversed(args, args + count);
    // Three arguments a, b, c become c, b, a: 3 / 2 gives one swap and the middle one stays. The
    // copies are shallow and are not cleared here, so the caller keeps ownership of the values.
    for (UINT i = 0; i < count / 2; ++i)
        std::swap(reversed[i], reversed[count - 1 - i]);
    DISPPARAMS params = {count ? reversed.data() : nullptr, nullptr, count, 0};
    VARIANT result;
    VariantInit(&result);
    handler->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                    nullptr);
    VariantClear(&result);
}

HRESULT CFqProxyEvent::GetAsVariant(VARIANT *out)
{
    if (!out)
        return E_POINTER;
    // Frees the old content, so out must already be an initialised VARIANT.
    VariantClear(out);
    V_VT(out) = VT_DISPATCH;
    V_DISPATCH(out) = this;
    AddRef();
    return S_OK;
}
