// Proxy of Fq's host callback: the container's script errors and ActiveX questions go to Fq.
#pragma once

#include "IVelkinContainer.h"
#include "mirrane/JvOPCallObject.h"

class COPIEHost : public CJvOPCallObjectBase, public IVelkinContainerHost {
public:
    COPIEHost() : CJvOPCallObjectBase(true) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CJvOPCallObjectBase::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CJvOPCallObjectBase::Release(); }

    // "OnScriptError", no arguments.
    STDMETHODIMP OnScriptError() override;
    // "CheckPermitActiveX" (class id text, by-reference VT_BOOL answer): Fq holds the permission lists.
    STDMETHODIMP CheckPermitActiveX(REFCLSID clsid, BOOL* allowed) override;
};
