#include "CFqTextureSkinListener.h"

#include <new>

#include "CFqTexture.h"

CFqTextureSkinListener *CFqTextureSkinListener::Create(CFqTexture *owner, Callback callback)
{
    return new (std::nothrow) CFqTextureSkinListener(owner, callback);
}

CFqTextureSkinListener::CFqTextureSkinListener(CFqTexture *owner, Callback callback)
    : m_ref(1), m_owner(owner), m_callback(callback)
{
}

void CFqTextureSkinListener::SetOwner(CFqTexture *owner, Callback callback)
{
    m_owner = owner;
    m_callback = callback;
}

STDMETHODIMP CFqTextureSkinListener::QueryInterface(REFIID riid, void **out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IFqSkinChangeListener)) {
        *out = static_cast<IFqSkinChangeListener *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CFqTextureSkinListener::AddRef() { return static_cast<ULONG>(++m_ref); }

STDMETHODIMP_(ULONG) CFqTextureSkinListener::Release()
{
    LONG count = --m_ref;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

STDMETHODIMP CFqTextureSkinListener::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CFqTextureSkinListener::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CFqTextureSkinListener::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) { return E_NOTIMPL; }

STDMETHODIMP CFqTextureSkinListener::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *)
{
    return E_NOTIMPL;
}

STDMETHODIMP CFqTextureSkinListener::OnSkinChanged()
{
    if (!m_owner || !m_callback)
        return S_OK;
    return (m_owner->*m_callback)();
}
