/*
 * Answers QueryInterface from a table of entries ended by a null pFunc. Simple entries give an
 * interface at an offset in the object; others call a function, such as _Chain for a base class's
 * table or _Delegate for an inner object.
 */
#include "atl/ComObjectRoot.h"

namespace atl {

HRESULT WINAPI CComObjectRootBase::InternalQueryInterface(void* pThis, const ComMapEntry* entries, REFIID iid,
                                                          void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!pThis || !entries || !entries->pFunc)
        return E_NOINTERFACE;
    if (::IsEqualIID(iid, IID_IUnknown)) {
        // The first entry is a plain interface of the object: its IUnknown.
        IUnknown* unknown = reinterpret_cast<IUnknown*>(static_cast<char*>(pThis) + entries->dw);
        unknown->AddRef();
        *ppv = unknown;
        return S_OK;
    }
    for (; entries->pFunc; ++entries) {
        // An entry without an interface id is asked about each interface that reaches it, and its
        // failure moves the search on. A failure from an entry with a matching id is final.
        bool blind = entries->piid == nullptr;
        if (!blind && !::IsEqualIID(*entries->piid, iid))
            continue;
        if (entries->pFunc == ATL_SIMPLEMAPENTRY) {
            IUnknown* unknown = reinterpret_cast<IUnknown*>(static_cast<char*>(pThis) + entries->dw);
            unknown->AddRef();
            *ppv = unknown;
            return S_OK;
        }
        HRESULT hr = entries->pFunc(pThis, iid, ppv, entries->dw);
        if (SUCCEEDED(hr) || !blind)
            return hr;
    }
    return E_NOINTERFACE;
}

HRESULT WINAPI CComObjectRootBase::_Chain(void* pThis, REFIID iid, void** ppv, DWORD_PTR data)
{
    const ComChainData* chain = reinterpret_cast<const ComChainData*>(data);
    // The base's table holds offsets from the base, so pThis is shifted first.
    void* base = static_cast<char*>(pThis) + chain->offset;
    return InternalQueryInterface(base, chain->pfnEntries(), iid, ppv);
}

HRESULT WINAPI CComObjectRootBase::_Delegate(void* pThis, REFIID iid, void** ppv, DWORD_PTR data)
{
    // data is the offset of a pointer member, read at each query, so an inner object set later is
    // found.
    IUnknown* inner = *reinterpret_cast<IUnknown**>(static_cast<char*>(pThis) + data);
    if (!inner)
        return E_NOINTERFACE;
    return inner->QueryInterface(iid, ppv);
}

}  // namespace atl
