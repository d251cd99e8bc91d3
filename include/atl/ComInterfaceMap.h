// The interface table of a COM class, which QueryInterface walks:
//     BEGIN_COM_MAP(CFoo)
//         COM_INTERFACE_ENTRY(IFoo)
//         COM_INTERFACE_ENTRY(IDispatch)
//     END_COM_MAP()
// The first entry must be a plain interface of the class: it is the object's IUnknown.
#pragma once
#include <windows.h>
#include <ole2.h>

namespace atl {

typedef HRESULT(WINAPI* ComMapFunc)(void* pThis, REFIID riid, void** ppv, DWORD_PTR data);

struct ComMapEntry {
    const IID* piid;  // null: the function decides for any interface id
    DWORD_PTR dw;     // offset of the interface in the class, or data for the function
    ComMapFunc pFunc;
};

// Data of COM_INTERFACE_ENTRY_CHAIN: where the base class sits and its table.
struct ComChainData {
    DWORD_PTR offset;
    const ComMapEntry*(WINAPI* pfnEntries)();
};

template <class Base, class Derived>
struct ComChainDataFor {
    static const ComChainData data;
};

}  // namespace atl

#define ATL_SIMPLEMAPENTRY (reinterpret_cast<::atl::ComMapFunc>(1))
// Offset of base class (or interface) b inside class d.
#define ATL_OFFSET_OF_BASE(b, d) \
    (reinterpret_cast<DWORD_PTR>(static_cast<b*>(reinterpret_cast<d*>(8))) - 8)
#define ATL_OFFSET_OF_BASE2(b, via, d) \
    (reinterpret_cast<DWORD_PTR>(static_cast<b*>(static_cast<via*>(reinterpret_cast<d*>(8)))) - 8)
#define ATL_OFFSET_OF_MEMBER(m, d) \
    (reinterpret_cast<DWORD_PTR>(&(reinterpret_cast<d*>(8)->m)) - 8)

template <class Base, class Derived>
const ::atl::ComChainData atl::ComChainDataFor<Base, Derived>::data = {ATL_OFFSET_OF_BASE(Base, Derived),
                                                                       &Base::_GetEntries};

#define BEGIN_COM_MAP(x)                                                                        \
public:                                                                                         \
    typedef x _ComMapClass;                                                                     \
    IUnknown* GetUnknown()                                                                      \
    {                                                                                           \
        return reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(this) + _GetEntries()->dw); \
    }                                                                                           \
    /* The outer unknown in the aggregated form, else the object's own. */                     \
    IUnknown* GetControllingUnknown() { return m_pOuterUnknown ? m_pOuterUnknown : GetUnknown(); } \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv)                                     \
    {                                                                                           \
        return InternalQueryInterface(this, _GetEntries(), iid, ppv);                           \
    }                                                                                           \
    static const ::atl::ComMapEntry* WINAPI _GetEntries()                                       \
    {                                                                                           \
        static const ::atl::ComMapEntry _entries[] = {
#define COM_INTERFACE_ENTRY(x) {&__uuidof(x), ATL_OFFSET_OF_BASE(x, _ComMapClass), ATL_SIMPLEMAPENTRY},
#define COM_INTERFACE_ENTRY_IID(iid, x) {&(iid), ATL_OFFSET_OF_BASE(x, _ComMapClass), ATL_SIMPLEMAPENTRY},
// x reached through the base x2 (for an interface that several bases derive, such as IDispatch).
#define COM_INTERFACE_ENTRY2(x, x2) {&__uuidof(x), ATL_OFFSET_OF_BASE2(x, x2, _ComMapClass), ATL_SIMPLEMAPENTRY},
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2) \
    {&(iid), ATL_OFFSET_OF_BASE2(x, x2, _ComMapClass), ATL_SIMPLEMAPENTRY},
// func(pThis, riid, ppv, dw) answers for iid (or for any id with the _BLIND form).
#define COM_INTERFACE_ENTRY_FUNC(iid, dw, func) {&(iid), static_cast<DWORD_PTR>(dw), func},
#define COM_INTERFACE_ENTRY_FUNC_BLIND(dw, func) {nullptr, static_cast<DWORD_PTR>(dw), func},
// Asks the inner object held in the IUnknown* member punk (an aggregated object).
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk) \
    {&(iid), ATL_OFFSET_OF_MEMBER(punk, _ComMapClass), &::atl::CComObjectRootBase::_Delegate},
// Goes on with the table of a base class that has its own map.
#define COM_INTERFACE_ENTRY_CHAIN(classname)                                                   \
    {nullptr, reinterpret_cast<DWORD_PTR>(&::atl::ComChainDataFor<classname, _ComMapClass>::data), \
     &::atl::CComObjectRootBase::_Chain},
// The map is closed with pure IUnknown methods so that AddRef and Release resolve inside the class;
// CComObject and its kin supply them.
#define END_COM_MAP()                                                   \
    {nullptr, 0, nullptr}                                               \
    }                                                                   \
    ;                                                                   \
    return _entries;                                                    \
    }                                                                   \
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;                       \
    virtual ULONG STDMETHODCALLTYPE Release() = 0;                      \
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) = 0;
