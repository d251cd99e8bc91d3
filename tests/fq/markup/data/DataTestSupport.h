// Providers, data-source agents and a recording host written for the data tests.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"
#include "FqData.h"
#include "TestDispatchObject.h"

// A provider over a data node; counts the listeners handed to it and tells them on Changed().
class TestProvider : public TestDispatchObject<IFqDataProvider, &IID_IFqDataProvider> {
public:
    TestProvider();
    atl::CComPtr<IJvData> data;
    std::vector<atl::CComPtr<IFqDataChangeListener>> listeners;
    int addListenerCalls = 0;
    int op1 = 0, op4 = 0;
    void Changed();

    STDMETHOD(ProviderOperation1)(LONG_PTR) override { ++op1; return S_OK; }
    STDMETHOD(GetData)(IJvDataRead **out) override;
    STDMETHOD(AddListener)(IFqDataChangeListener *listener) override;
    STDMETHOD(ProviderOperation4)(LONG_PTR) override { ++op4; return S_OK; }
};

// How a data-source agent answers.
enum class AgentAnswer { Serve, Ignore, Fail, Garbage };

// Serves one source type with a new provider per call (its data filled by fill, when set).
class TestSourceAgent : public IFqDataSourceAgent {
public:
    explicit TestSourceAgent(std::wstring servedType) : type(std::move(servedType)) {}
    std::wstring type;
    AgentAnswer answer = AgentAnswer::Serve;
    std::vector<std::wstring> asked;            // the types asked
    std::vector<atl::CComPtr<IJvData>> params;  // the parameters given
    std::vector<atl::CComPtr<TestProvider>> made;
    std::function<void(IJvData *)> fill;

    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(CreateSource)(BSTR type, IJvData *param, IUnknown **provider) override;
    ULONG refs = 1; // lives on the test's stack
};

// Enters an agent with the platform's data-source extension service; taken out at destruction.
class AgentEntry {
public:
    AgentEntry(BYTE n, TestSourceAgent *agent, LPCWSTR types);
    ~AgentEntry();

private:
    GUID m_id;
};

// A host that keeps a copy of every node pushed into it.
class RecordingHostImpl : public CFqElement {
public:
    HRESULT ParseAttributes(IJvData *node) override;
    std::vector<atl::CComPtr<IJvData>> pushed;
};

class RecordingHost : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<RecordingHost>,
                      public IFqElementImpl<RecordingHost, IFqElement, &IID_IFqElement> {
public:
    BEGIN_COM_MAP(RecordingHost)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    RecordingHost() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    RecordingHostImpl &GetImpl() { return m_impl; }

private:
    RecordingHostImpl m_impl;
};

atl::CComPtr<IFqElement> NewRecordingHost(RecordingHost **host);
atl::CComPtr<IJvData> NewNode();
std::wstring StringOf(IJvDataRead *node, LPCWSTR name);
