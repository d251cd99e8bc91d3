/*
 * Reference-counted factory that makes one kind of object, the container served to clients. The
 * count starts at 0, so whoever creates the factory must take a reference before anything releases
 * one.
 */
#include "COPFactory.h"

#include "COPWActiveXContainer.h"
#include "velkin/VelkinProtocol.h"

STDMETHODIMP COPFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvOPObjectFactory)) {
        *ppv = static_cast<IJvOPObjectFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COPFactory::AddRef() { return ULONG(InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) COPFactory::Release()
{
    LONG left = InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return ULONG(left);
}

STDMETHODIMP COPFactory::CreateObject(GUID clsid, IJvOPCallObject** ppObject)
{
    if (!ppObject || !IsEqualGUID(clsid, CLSID_VelkinContainer)) return E_FAIL;
    // Detach hands the reference held here to the caller, who must release it.
    atl::CComPtr<COPWActiveXContainer> made(new COPWActiveXContainer());
    *ppObject = made.Detach();
    return S_OK;
}
