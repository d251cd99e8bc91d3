/*
 * Builds the providers, agents and host that the data tests put around plain data nodes. An agent
 * notes each request before it chooses its answer, and when it serves it makes a provider, keeps
 * one reference for the test and gives another to the caller. An entry makes an agent reachable
 * through the extension service for as long as the entry lives, so the agent must outlive it.
 * Tests then read the recorded calls straight from the public members.
 */
#include "DataTestSupport.h"

#include "jv/JvString.h"
#include "mirrane/JvExtensionFramework.h"

atl::CComPtr<IJvData> NewNode()
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

std::wstring StringOf(IJvDataRead *node, LPCWSTR name)
{
    CJvBSTR text;
    if (!node || FAILED(node->GetString(name, &text)))
        return L"<absent>";
    return text.GetString();
}

TestProvider::TestProvider() : data(NewNode()) {}

void TestProvider::Changed()
{
    // Iterates over a copy, since a listener may add another one during the callback and so
    // reallocate the list.
    auto snapshot = listeners;
    for (auto &listener : snapshot)
        listener->OnDataChanged(0);
}

STDMETHODIMP TestProvider::GetData(IJvDataRead **out)
{
    if (!data)
        return E_FAIL;
    *out = data.p;
    data->AddRef();
    return S_OK;
}

STDMETHODIMP TestProvider::AddListener(IFqDataChangeListener *listener)
{
    ++addListenerCalls;
    listeners.emplace_back(listener);
    return S_OK;
}

STDMETHODIMP TestSourceAgent::QueryInterface(REFIID iid, void **out)
{
    if (iid == IID_IUnknown || iid == IID_IFqDataSourceAgent) {
        *out = static_cast<IFqDataSourceAgent *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestSourceAgent::CreateSource(BSTR asked_, IJvData *param, IUnknown **provider)
{
    std::wstring what = asked_ ? asked_ : L"";
    asked.push_back(what);
    params.emplace_back(param);
    switch (answer) {
    case AgentAnswer::Fail:
        return E_FAIL;
    case AgentAnswer::Garbage:
        *provider = reinterpret_cast<IUnknown *>(0x2); // with a failure: must not be used
        return E_UNEXPECTED;
    case AgentAnswer::Ignore:
        return S_OK;
    case AgentAnswer::Serve:
        break;
    }
    // Success with the out pointer unwritten means "not mine", so callers must set it to null
    // beforehand.
    if (what != type)
        return S_OK;
    atl::CComPtr<TestProvider> made_;
    made_.Attach(new TestProvider);
    if (fill)
        fill(made_->data);
    made.push_back(made_);
    *provider = static_cast<IFqDataProvider *>(made_.p);
    made_->AddRef();
    return S_OK;
}

// The number becomes the last byte of the id, so entries alive together need different numbers.
AgentEntry::AgentEntry(BYTE n, TestSourceAgent *agent, LPCWSTR types)
    : m_id(GUID{0xDA7A0000u, 0x0101, 0x0202, {0x80, 0, 0, 0, 0, 0, 0, n}})
{
    atl::CComPtr<IJvData> config;
    if (types) {
        config = NewNode();
        config->PutString(L"types", types);
    }
    Util::Extension::AddServiceAgent(IID_IFqDataSourceAgent, m_id, agent, config);
}

AgentEntry::~AgentEntry() { Util::Extension::RemoveServiceAgent(IID_IFqDataSourceAgent, m_id); }

HRESULT RecordingHostImpl::ParseAttributes(IJvData *node)
{
    atl::CComPtr<IJvData> copy = NewNode();
    if (node)
        node->CopyTo(copy);
    // A null push is kept as a null entry, so the count still matches the calls.
    pushed.push_back(node ? copy : nullptr);
    return S_OK;
}

atl::CComPtr<IFqElement> NewRecordingHost(RecordingHost **host)
{
    atl::CComObject<RecordingHost> *created = nullptr;
    atl::CComObject<RecordingHost>::CreateInstance(&created);
    // CreateInstance returns an object with no references; this pointer takes the first one. The
    // raw pointer handed out through host owns nothing and is valid only while the element lives.
    atl::CComPtr<IFqElement> element(static_cast<IFqElement *>(created));
    *host = created;
    return element;
}
