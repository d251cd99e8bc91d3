/*
 * Unpacks browser events sent by Velkin and passes them to the owner's event sink. OnCall finds
 * the row by name and checks the argument count and the owner; the handlers rely on that and use
 * a[] and m_owner without testing them again. Small helpers check the type of each VARIANT and
 * fall back to 0, null or a local when it does not fit. Frame numbers become token objects, which
 * m_frames holds until FinalRelease.
 */
#include "COPJvWebBrowserEvents.h"

#include "atl/ComPtr.h"
#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"

FQ_COM_CLASS(COPJvWebBrowserEvents, IJvOPCallObject);

namespace {

// Stands for one frame of the page in Velkin; it answers nothing.
class CFqOPFrameToken final : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG left = InterlockedDecrement(&m_refs);
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    STDMETHODIMP GetTypeInfoCount(UINT *n) override
    {
        if (n)
            *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Starts at 0, so the first CComPtr to take the token makes it 1 and the last Release deletes
    // it.
    LONG m_refs = 0;
};

// Signed values are read through the same 32 bits: a VT_I4 of -1 comes back as 0xFFFFFFFF, and the
// LONG cast in NavigateError makes it -1 again.
DWORD NumberOf(const VARIANT &v)
{
    if (v.vt == (VT_BYREF | VT_UI4) && v.pulVal)
        return *v.pulVal;
    if (v.vt == VT_UI4 || v.vt == VT_UINT || v.vt == VT_I4 || v.vt == VT_INT)
        return v.ulVal;
    return 0;
}

// The string still belongs to the VARIANT, so whoever receives it must not free it.
BSTR TextOf(const VARIANT &v) { return v.vt == VT_BSTR ? v.bstrVal : nullptr; }

VARIANT_BOOL *FlagOf(const VARIANT &v, VARIANT_BOOL *fallback)
{
    return v.vt == (VT_BYREF | VT_BOOL) && v.pboolVal ? v.pboolVal : fallback;
}

VARIANT *VariantOf(const VARIANT &v, VARIANT *fallback)
{
    return v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal ? v.pvarVal : fallback;
}

} // namespace

void COPJvWebBrowserEvents::FinalRelease()
{
    m_owner = nullptr;
    m_frames.clear();
}

IDispatch *COPJvWebBrowserEvents::Frame(DWORD identity)
{
    if (!identity)
        return nullptr;
    // operator[] adds an empty entry for a new number, filled just below. The map holds the
    // reference; the returned pointer is borrowed.
    atl::CComPtr<IDispatch> &token = m_frames[identity];
    if (!token)
        token = new CFqOPFrameToken();
    return token;
}

STDMETHODIMP COPJvWebBrowserEvents::OnCall(LPCWSTR name, int count, VARIANT *a)
{
    const VelkinCallRow<COPJvWebBrowserEvents> *row = VelkinFindCall(kCalls, name);
    if (!row)
        return E_FAIL;
    // Comes before the count and owner checks, so a release by the peer takes effect even after
    // the owner has gone.
    if (row->call == kCallRelease)
        return Dropped();
    // Every event is logged; only one with its count (and an owner to hear it) goes on.
    LogPrintf(L"COPJvWebBrowserEvents.cpp", __LINE__, L"OnCall", 3, L"OPIE", L"%s", name);
    // A dropped event still answers S_OK, whereas an unknown name got E_FAIL above.
    if (count != kVelkinCalls[row->call].count || (count && !a) || !m_owner)
        return S_OK;
    return (this->*row->handler)(a);
}

// A flag or a post-data value written to when the peer sent no pointer of its own: nothing goes back.
HRESULT COPJvWebBrowserEvents::BeforeNavigate2(VARIANT *a)
{
    VARIANT_BOOL spare = VARIANT_FALSE;
    VARIANT noData;
    VariantInit(&noData);
    m_owner->BeforeNavigate2(Frame(NumberOf(a[0])), TextOf(a[1]), TextOf(a[2]), VariantOf(a[3], &noData), TextOf(a[4]),
                             FlagOf(a[5], &spare));
    // Frees whatever the sink may have put into the local value; post data that came from the peer
    // is not touched.
    VariantClear(&noData);
    return S_OK;
}

HRESULT COPJvWebBrowserEvents::NavigateError(VARIANT *a)
{
    VARIANT_BOOL spare = VARIANT_FALSE;
    m_owner->NavigateError(Frame(NumberOf(a[0])), TextOf(a[1]), TextOf(a[2]), LONG(NumberOf(a[3])),
                           FlagOf(a[4], &spare));
    return S_OK;
}

HRESULT COPJvWebBrowserEvents::DocumentComplete(VARIANT *a)
{
    m_owner->DocumentComplete(Frame(NumberOf(a[0])), TextOf(a[1]));
    return S_OK;
}

HRESULT COPJvWebBrowserEvents::NavigateComplete2(VARIANT *a)
{
    m_owner->NavigateComplete2(Frame(NumberOf(a[0])), TextOf(a[1]));
    return S_OK;
}

HRESULT COPJvWebBrowserEvents::DownloadBegin(VARIANT *)
{
    m_owner->DownloadBegin();
    return S_OK;
}

HRESULT COPJvWebBrowserEvents::DownloadComplete(VARIANT *)
{
    m_owner->DownloadComplete();
    return S_OK;
}

HRESULT COPJvWebBrowserEvents::NewWindow3(VARIANT *a)
{
    // The new window is never handed over: a page opens its windows through the owner's choice.
    VARIANT_BOOL spare = VARIANT_FALSE;
    // a[0] is not read. The sink gets the address of this local, and anything it stores there is
    // released on return.
    atl::CComPtr<IDispatch> none;
    m_owner->NewWindow3(&none, FlagOf(a[1], &spare), NumberOf(a[2]), TextOf(a[3]), TextOf(a[4]));
    return S_OK;
}
