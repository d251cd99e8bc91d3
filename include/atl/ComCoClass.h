// What a creatable class adds for the object map: its CLSID, its creators, the registry-update
// function and the optional hooks. A class of Fq reads
//     class CFqCoButton : public CComObjectRootEx<CComMultiThreadModel>,
//                         public CComCoClass<CFqCoButton, &CLSID_FqCoButton>, public IFqButton {
//     public:
//         DECLARE_REGISTRY(L"JvFq.CFqCoButton.1", L"JvFq.CFqCoButton", L"CFqCoButton Object")
//         BEGIN_COM_MAP(CFqCoButton) COM_INTERFACE_ENTRY(IFqButton) END_COM_MAP()
//     };
// Classes are aggregatable unless they say DECLARE_NOT_AGGREGATABLE(x) or DECLARE_ONLY_AGGREGATABLE(x).
#pragma once
#include "atl/ComAggObject.h"
#include "atl/ComClassFactory.h"
#include "atl/ComCreator.h"
#include "atl/ComModule.h"
#include "atl/ComObject.h"
#include "atl/ComObjectCached.h"
#include "atl/ObjectMap.h"

#define DECLARE_AGGREGATABLE(x)                                                                         \
public:                                                                                                 \
    typedef ::atl::CComCreator2<::atl::CComCreator<::atl::CComObject<x>>,                               \
                                ::atl::CComCreator<::atl::CComAggObject<x>>>                            \
        _CreatorClass;
#define DECLARE_NOT_AGGREGATABLE(x)                                                                     \
public:                                                                                                 \
    typedef ::atl::CComCreator2<::atl::CComCreator<::atl::CComObject<x>>,                               \
                                ::atl::CComFailCreator<CLASS_E_NOAGGREGATION>>                          \
        _CreatorClass;
#define DECLARE_ONLY_AGGREGATABLE(x)                                                                    \
public:                                                                                                 \
    typedef ::atl::CComCreator2<::atl::CComFailCreator<E_FAIL>, ::atl::CComCreator<::atl::CComAggObject<x>>> \
        _CreatorClass;
#define DECLARE_CLASSFACTORY_EX(cf) \
public:                             \
    typedef ::atl::CComCreator<::atl::CComObjectCached<cf>> _ClassFactoryCreatorClass;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(::atl::CComClassFactory)

// The registry template of CComRegistrar with this module's path, "apartment" threading, the
// module's type library and an empty AppID.
#define DECLARE_REGISTRY(progId, viProgId, friendlyName) \
    DECLARE_REGISTRY_THREADING(progId, viProgId, friendlyName, L"apartment")
#define DECLARE_REGISTRY_THREADING(progId, viProgId, friendlyName, threading)                       \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)                                            \
    {                                                                                               \
        return ::atl::UpdateClassRegistry(GetObjectCLSID(), progId, viProgId, friendlyName, threading, \
                                          bRegister);                                               \
    }
#define DECLARE_NO_REGISTRY() \
    static HRESULT WINAPI UpdateRegistry(BOOL) { return S_OK; }

namespace atl {

template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
public:
    DECLARE_AGGREGATABLE(T)
    DECLARE_CLASSFACTORY()

    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    static LPCWSTR WINAPI GetObjectDescription() { return nullptr; }
    static const CategoryMapEntry* WINAPI GetCategoryMap() { return nullptr; }
    static void WINAPI ObjectMain(bool) {}

    // Creates an instance (aggregated when outer is given; then Q must be IUnknown).
    template <class Q>
    static HRESULT CreateInstance(IUnknown* outer, Q** pp)
    {
        return T::_CreatorClass::CreateInstance(outer, __uuidof(Q), reinterpret_cast<void**>(pp));
    }
    template <class Q>
    static HRESULT CreateInstance(Q** pp)
    {
        return T::_CreatorClass::CreateInstance(nullptr, __uuidof(Q), reinterpret_cast<void**>(pp));
    }
};

}  // namespace atl
