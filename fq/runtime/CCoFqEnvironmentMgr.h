// The environment manager (process-wide service): one stack of environments per thread, keyed by
// thread id, and one default environment that answers names the current environment lacks.
#pragma once

#include <map>
#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqProxyLib.h"

class CCoFqEnvironmentMgr
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CCoFqEnvironmentMgr>,
      public atl::IDispatchImpl<IFqEnvironmentMgr, &IID_IFqEnvironmentMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CCoFqEnvironmentMgr)
        COM_INTERFACE_ENTRY(IFqEnvironmentMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CCoFqEnvironmentMgr();
    void FinalRelease();

    // Null pushes a new, empty environment (a null entry when it cannot be made). Always S_OK.
    STDMETHOD(PushEnvironment)(IFqEnvironment *environment) override;
    STDMETHOD(PopEnvironment)() override;
    STDMETHOD(GetCurrentEnvironment)(IFqEnvironment **environment) override;
    // Into the current environment only; E_FAIL without one.
    STDMETHOD(SetObject)(LPCWSTR name, IUnknown *object) override;
    // The current environment, else the default one. Without a current environment: S_OK, *object
    // untouched (callers pass null in and test the pointer).
    STDMETHOD(GetObject)(LPCWSTR name, IUnknown **object) override;
    STDMETHOD(GetDefaultEnvironment)(IFqEnvironment **environment) override;

private:
    atl::CComPtr<IFqEnvironment> m_default; // null when it could not be made
    std::map<DWORD, std::vector<atl::CComPtr<IFqEnvironment>>> m_stacks; // last is the top
};
