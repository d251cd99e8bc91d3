// The type information of one dual interface, loaded on first use and kept until the module
// terminates; drives IDispatchImpl. An aggregate, so that a static holder is ready before any
// constructor runs.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

namespace atl {

struct CComTypeInfoHolder {
    const GUID* m_pguid;   // the interface
    const GUID* m_plibid;  // its type library; null: the module's library
    WORD m_wMajor;
    WORD m_wMinor;
    // One reference each, dropped by Cleanup when the module ends (bare: the holder is an aggregate).
    ITypeInfo* m_pInfo;        // as the type library describes the interface
    ITypeInfo* m_pInvokeInfo;  // the vtable side of a dual interface, which Invoke calls through

    // The type library embedded in this module is tried first (it always matches the code), then
    // the registered library of that id and version.
    HRESULT GetTI(LCID lcid, ITypeInfo** ppInfo);
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** ppInfo);
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
    HRESULT Invoke(void* instance, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

private:
    HRESULT Load(LCID lcid);
    static void CALLBACK Cleanup(DWORD_PTR holder);
};

}  // namespace atl
