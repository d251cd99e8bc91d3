#include "CFqDrawColorizeListener.h"

#include <new>

#include "CFqDraw.h"

CFqDrawColorizeListener *CFqDrawColorizeListener::Create(CFqDraw *owner, Callback callback)
{
    return new (std::nothrow) CFqDrawColorizeListener(owner, callback);
}

CFqDrawColorizeListener::CFqDrawColorizeListener(CFqDraw *owner, Callback callback)
    : m_ref(1), m_owner(owner), m_callback(callback)
{
}

void CFqDrawColorizeListener::SetOwner(CFqDraw *owner, Callback callback)
{
    m_owner = owner;
    m_callback = callback;
}

STDMETHODIMP CFqDrawColorizeListener::QueryInterface(REFIID riid, void **out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IFqColorizeListener)) {
        *out = static_cast<IFqColorizeListener *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CFqDrawColorizeListener::AddRef() { return static_cast<ULONG>(++m_ref); }

STDMETHODIMP_(ULONG) CFqDrawColorizeListener::Release()
{
    LONG count = --m_ref;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

STDMETHODIMP CFqDrawColorizeListener::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CFqDrawColorizeListener::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CFqDrawColorizeListener::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *)
{
    return E_NOTIMPL;
}

STDMETHODIMP CFqDrawColorizeListener::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                                             UINT *)
{
    return E_NOTIMPL;
}

STDMETHODIMP CFqDrawColorizeListener::OnColorizeChanged()
{
    if (!m_owner || !m_callback)
        return S_OK;
    return (m_owner->*m_callback)();
}

STDMETHODIMP CFqDrawColorizeListener::Reserved() { return S_OK; }
