// An extension agent written for tests: a heap object with one reference at creation, an extension
// id, configuration data, the interface it hands out through QueryExtension and a core name. Calls
// are counted; a test may make it fail or answer garbage, or drop the references it was given.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <string>

#include "atl/ComPtr.h"
#include "mirrane/JvExtensionFramework.h"

class TestExtensionAgent : public IJvExtensionAgent {
public:
    explicit TestExtensionAgent(const GUID& extId) : id(extId) {}

    GUID id;
    atl::CComPtr<IJvData> config;      // handed out by GetConfigData
    atl::CComPtr<IUnknown> extension;  // handed out by QueryExtension for any interface it answers
    std::wstring coreName;
    HRESULT idResult = S_OK;           // a failure makes GetExtensionId fail
    std::function<void()> onQuery;     // runs in QueryExtension before it answers
    int queries = 0;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IJvExtensionAgent)) {
            *out = static_cast<IJvExtensionAgent*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG left = --refs;
        if (!left) delete this;
        return left;
    }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHOD(GetPointId)(GUID* point) override
    {
        if (!point) return E_POINTER;
        *point = GUID_NULL;
        return S_OK;
    }
    STDMETHOD(GetExtensionId)(GUID* out) override
    {
        if (!out) return E_POINTER;
        if (FAILED(idResult)) return idResult;
        *out = id;
        return S_OK;
    }
    STDMETHOD(GetConfigData)(IJvData** out) override
    {
        if (!out) return E_POINTER;
        config.CopyTo(out);
        return config ? S_OK : S_FALSE;
    }
    STDMETHOD(QueryExtension)(const IID* iid, void** out) override
    {
        if (!iid || !out) return E_POINTER;
        *out = nullptr;
        ++queries;
        atl::CComPtr<IJvExtensionAgent> self(this);  // onQuery may drop the test's references
        if (onQuery) onQuery();
        if (!extension) return E_NOINTERFACE;
        return extension->QueryInterface(*iid, out);
    }
    STDMETHOD(GetCoreName)(BSTR* out) override
    {
        if (!out) return E_POINTER;
        *out = SysAllocString(coreName.c_str());
        return S_OK;
    }

    ULONG refs = 1;

protected:
    virtual ~TestExtensionAgent() = default;
};

// A GUID that differs from its neighbours in the last byte, for tables of agents.
inline GUID TestExtensionId(BYTE n)
{
    return GUID{0x5A1E0000u, 0x1234, 0x4321, {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, n}};
}
