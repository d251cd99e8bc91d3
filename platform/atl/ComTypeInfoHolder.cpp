/*
 * Loads the type description of one interface on first use and answers the type-information half
 * of IDispatch from it. GetTypeInfo, GetIDsOfNames and Invoke all go through GetTI, which calls
 * Load while the cache is empty. The cached pointers m_pInfo and m_pInvokeInfo are read and
 * changed under one lock shared by every holder. Cleanup empties the cache again, after which the
 * next GetTI would load afresh.
 */
#include "atl/ComTypeInfoHolder.h"
#include "atl/ComPtr.h"

#include "atl/ComCriticalSection.h"
#include "atl/ComModule.h"

namespace atl {

namespace {

CComCriticalSection& HolderLock()
{
    static CComCriticalSection lock;
    return lock;
}

HRESULT FromLibrary(ITypeLib* typeLib, REFGUID iid, ITypeInfo** ppInfo)
{
    *ppInfo = nullptr;
    return typeLib->GetTypeInfoOfGuid(iid, ppInfo);
}

// The vtable description of a dual interface, through which ITypeInfo::Invoke calls the methods: a new
// reference for the caller, or null.
ITypeInfo* VtableSide(ITypeInfo* info)
{
    // The attributes belong to the type info and must be given back, so the test result is copied
    // out before ReleaseTypeAttr.
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)))
        return nullptr;
    bool dualDispatch = attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);
    ITypeInfo* vtable = nullptr;
    HREFTYPE ref;
    // Index -1 asks a dual dispinterface for its matching vtable interface.
    if (dualDispatch && SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref)))
        info->GetRefTypeInfo(ref, &vtable);
    return vtable;
}

}  // namespace

// Runs with HolderLock held by GetTI. The module's own type library is tried first; the registered
// one is only a fallback and needs a library id, from m_plibid or else from the module. With
// neither source the initial E_FAIL is returned.
HRESULT CComTypeInfoHolder::Load(LCID lcid)
{
    CComPtr<ITypeInfo> info;
    HRESULT hr = E_FAIL;
    CComModule* module = GetModule();
    const GUID* libid = m_plibid ? m_plibid : (module ? module->GetLibId() : nullptr);
    if (module) {
        CComPtr<ITypeLib> own;
        if (SUCCEEDED(module->LoadTypeLib(&own)))
            hr = FromLibrary(own, *m_pguid, &info);
    }
    if (FAILED(hr) && libid) {
        CComPtr<ITypeLib> registered;
        hr = ::LoadRegTypeLib(*libid, m_wMajor, m_wMinor, lcid, &registered);
        if (SUCCEEDED(hr))
            hr = FromLibrary(registered, *m_pguid, &info);
    }
    if (FAILED(hr))
        return hr;
    // Must come before Detach, which leaves info empty.
    m_pInvokeInfo = VtableSide(info);
    m_pInfo = info.Detach();
    if (module)
        module->AddTermFunc(&CComTypeInfoHolder::Cleanup, reinterpret_cast<DWORD_PTR>(this));
    return S_OK;
}

void CALLBACK CComTypeInfoHolder::Cleanup(DWORD_PTR holder)
{
    CComTypeInfoHolder* self = reinterpret_cast<CComTypeInfoHolder*>(holder);
    CComCriticalSection::ScopedLock lock(HolderLock());
    if (self->m_pInvokeInfo)
        self->m_pInvokeInfo->Release();
    if (self->m_pInfo)
        self->m_pInfo->Release();
    self->m_pInvokeInfo = nullptr;
    self->m_pInfo = nullptr;
}

HRESULT CComTypeInfoHolder::GetTI(LCID lcid, ITypeInfo** ppInfo)
{
    if (!ppInfo)
        return E_POINTER;
    *ppInfo = nullptr;
    CComCriticalSection::ScopedLock lock(HolderLock());
    // The lcid matters only for the call that loads; later callers get the cached description
    // whatever they pass.
    if (!m_pInfo) {
        HRESULT hr = Load(lcid);
        if (FAILED(hr))
            return hr;
    }
    // The caller gets a reference of its own, taken under the lock so that Cleanup cannot release
    // the pointer in between.
    m_pInfo->AddRef();
    *ppInfo = m_pInfo;
    return S_OK;
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** ppInfo)
{
    if (!ppInfo)
        return E_POINTER;
    *ppInfo = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    return GetTI(lcid, ppInfo);
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids)
{
    if (!::IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids)
        return E_POINTER;
    CComPtr<ITypeInfo> info;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr))
        return hr;
    return info->GetIDsOfNames(names, count, ids);
}

HRESULT CComTypeInfoHolder::Invoke(void* instance, DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    if (!::IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    CComPtr<ITypeInfo> target;
    HRESULT hr = GetTI(lcid, &target);
    if (FAILED(hr))
        return hr;
    {
        // Only the choice of target is made under the lock; the call itself runs outside it, so a
        // long or reentrant method does not block other holders. Without a vtable description, the
        // one from GetTI is used.
        CComCriticalSection::ScopedLock lock(HolderLock());
        if (m_pInvokeInfo)
            target = m_pInvokeInfo;
    }
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return target->Invoke(instance, id, flags, params ? params : &none, result, excepInfo, argErr);
}

}  // namespace atl
