// Base of every COM class of this layer: the reference count, the outer unknown of the aggregated
// form, the FinalConstruct/FinalRelease hooks and the interface-table QueryInterface.
//     class CFoo : public CComObjectRootEx<CComMultiThreadModel>, public CComCoClass<CFoo, &CLSID_Foo>,
//                  public IFoo { BEGIN_COM_MAP(CFoo) COM_INTERFACE_ENTRY(IFoo) END_COM_MAP() ... };
// The IUnknown methods come from the wrapper that creates the object: CComObject (plain),
// CComAggObject (aggregated), CComObjectCached (class factories).
#pragma once
#include <windows.h>
#include <ole2.h>

#include "atl/ComInterfaceMap.h"
#include "atl/ComThreadModel.h"

namespace atl {

class CComObjectRootBase {
public:
    CComObjectRootBase() : m_dwRef(0), m_pOuterUnknown(nullptr) {}

    // Runs after construction with a guarding reference held; a failure deletes the object.
    HRESULT FinalConstruct() { return S_OK; }
    // Runs from the wrapper's destructor, while every member is still alive.
    void FinalRelease() {}
    // Receives the creator's argument (the class factory takes its instance creator from it).
    void SetVoid(void*) {}

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppv) { return m_pOuterUnknown->QueryInterface(iid, ppv); }

    static HRESULT WINAPI InternalQueryInterface(void* pThis, const ComMapEntry* entries, REFIID iid,
                                                 void** ppv);
    static HRESULT WINAPI _Chain(void* pThis, REFIID iid, void** ppv, DWORD_PTR data);
    static HRESULT WINAPI _Delegate(void* pThis, REFIID iid, void** ppv, DWORD_PTR data);

    LONG m_dwRef;
    IUnknown* m_pOuterUnknown;  // set in the aggregated form only
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    // A reference held across FinalConstruct, so that a QueryInterface/Release pair inside it cannot
    // delete the half-built object.
    void InternalFinalConstructAddRef() { InternalAddRef(); }
    void InternalFinalConstructRelease() { InternalRelease(); }
};

typedef CComObjectRootEx<CComObjectThreadModel> CComObjectRoot;

// The reference count a wrapper's destructor parks the count at, so that AddRef/Release pairs made
// during FinalRelease cannot delete the object a second time.
const LONG kDestroyingRefCount = -(LONG_MAX / 2);

}  // namespace atl
