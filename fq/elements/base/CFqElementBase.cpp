#include "CFqElementBase.h"

#include <vector>

#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"

#include "FqElementIids.h"

namespace {

// Plain and unguarded: elements live on the window thread.
unsigned int g_liveElements = 0;

HRESULT ReadAttachParam(IJvData *metadata, IJvData **param)
{
    *param = nullptr;
    if (!metadata)
        return S_FALSE;
    return Util::Metadata::GetInterface(metadata, L"attachParam", param);
}

} // namespace

unsigned int GetFqElementCount() { return g_liveElements; }

bool RegisterWithConfigAgent(IFqElement *element, BSTR name)
{
    if (!name || !element)
        return false;
    IFqConfigAgentMgr *manager = nullptr;
    if (!Util::Fq::GetConfigAgentMgr(&manager) || !manager)
        return false;
    bool registered = false;
    IFqConfigAgent *agent = nullptr;
    if (SUCCEEDED(manager->GetAgent(name, &agent)) && agent) {
        agent->AddElement(element);
        agent->Release();
        registered = true;
    }
    manager->Release();
    return registered;
}

void UnregisterFromConfigAgent(IFqElement *element, BSTR name)
{
    if (!name || !element)
        return;
    IFqConfigAgentMgr *manager = nullptr;
    if (!Util::Fq::GetConfigAgentMgr(&manager) || !manager)
        return;
    IFqConfigAgent *agent = nullptr;
    if (SUCCEEDED(manager->FindAgent(name, &agent)) && agent) {
        agent->RemoveElement(element);
        agent->Release();
    }
    manager->Release();
}

BOOL DetachTriggers(IFqElement *frame)
{
    if (!frame)
        return FALSE;
    std::vector<IFqElement *> triggers; // one reference each
    int count = 0;
    frame->GetAttachedCount(&count);
    for (int i = 0; i < count; ++i) {
        IFqElement *attached = nullptr;
        if (FAILED(frame->GetAttached(i, &attached)) || !attached)
            continue;
        IUnknown *marker = nullptr;
        if (SUCCEEDED(attached->QueryInterface(kIidFqTriggerBase, reinterpret_cast<void **>(&marker))) && marker) {
            marker->Release();
            triggers.push_back(attached);
        } else {
            attached->Release();
        }
    }
    frame->Lock();
    for (IFqElement *trigger : triggers) {
        trigger->Detach();
        trigger->Release();
    }
    frame->Unlock();
    return TRUE;
}

CFqElementBase::CFqElementBase() : m_owner(nullptr), m_agentElement(nullptr) { ++g_liveElements; }

CFqElementBase::~CFqElementBase()
{
    // Only an element that joined an agent leaves one (so no manager is made at teardown); the
    // pointer is only compared by the agent, never called.
    if (m_agentElement)
        UnregisterFromConfigAgent(m_agentElement, m_config);
    --g_liveElements;
}

IUnknown *CFqElementBase::GetOuter() { return m_owner; }

HRESULT CFqElementBase::AttachTo(IFqElement *host, IJvData *metadata)
{
    if (!host)
        return S_FALSE;
    IJvData *param = nullptr;
    ReadAttachParam(metadata, &param);
    HRESULT hr = host->AddAttached(GetSelfElement(), param);
    if (param)
        param->Release();
    return hr;
}

HRESULT CFqElementBase::Init() { return S_OK; }
HRESULT CFqElementBase::Detach() { return S_OK; }
HRESULT CFqElementBase::Uninit() { return S_OK; }
HRESULT CFqElementBase::Lock() { return S_OK; }
HRESULT CFqElementBase::Unlock() { return S_OK; }

HRESULT CFqElementBase::IsLocked(BOOL *locked)
{
    if (locked)
        *locked = FALSE;
    return S_OK;
}

BOOL CFqElementBase::CheckValid() { return TRUE; }

HRESULT CFqElementBase::IsValid(BOOL *valid)
{
    if (valid)
        *valid = TRUE;
    return S_OK;
}

HRESULT CFqElementBase::GetHost(IFqElement **) { return E_NOTIMPL; }

HRESULT CFqElementBase::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CJvBSTR config;
    if (node->GetString(L"config", &config) == S_OK)
        ChangeConfigName(config);
    return S_OK;
}

HRESULT CFqElementBase::ReservedOperation(LONG_PTR) { return E_NOTIMPL; }
HRESULT CFqElementBase::AddAttached(IFqElement *, IJvData *) { return E_NOTIMPL; }
HRESULT CFqElementBase::RemoveAttached(IFqElement *) { return E_NOTIMPL; }
HRESULT CFqElementBase::GetAttached(int, IFqElement **) { return E_NOTIMPL; }
HRESULT CFqElementBase::FindElementByName(BSTR, IFqElement **) { return E_NOTIMPL; }
HRESULT CFqElementBase::GetAttachedCount(int *) { return E_NOTIMPL; }
HRESULT CFqElementBase::AddDetachListener(IFqDestroyListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::RemoveDetachListener(IFqDestroyListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::OnAttachedAdded(IFqElement *) { return E_NOTIMPL; }
HRESULT CFqElementBase::OnAttachedRemoved(IFqElement *) { return E_NOTIMPL; }
HRESULT CFqElementBase::AddAttachListener(IFqAttachListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::RemoveAttachListener(IFqAttachListener *) { return E_NOTIMPL; }
HRESULT CFqElementBase::GetScriptObject(IDispatch **) { return E_NOTIMPL; }

HRESULT CFqElementBase::SetOwner(IUnknown *owner)
{
    m_owner = owner;
    return S_OK;
}

HRESULT CFqElementBase::GetOwner(IUnknown **owner)
{
    if (!owner)
        return E_FAIL;
    *owner = m_owner;
    if (m_owner)
        m_owner->AddRef();
    return S_OK;
}

HRESULT CFqElementBase::get_config(BSTR *config)
{
    if (!config)
        return E_FAIL;
    *config = m_config.m_str ? m_config.Copy() : SysAllocString(L"");
    return S_OK;
}

IFqElement *CFqElementBase::GetSelfElement()
{
    if (!m_owner)
        return nullptr;
    IFqElement *self = nullptr;
    if (FAILED(m_owner->QueryInterface(IID_IFqElement, reinterpret_cast<void **>(&self))) || !self)
        return nullptr;
    // The owner outlives every call that uses the pointer.
    self->Release();
    return self;
}

void CFqElementBase::ChangeConfigName(BSTR name)
{
    IFqElement *self = m_agentElement ? m_agentElement : GetSelfElement();
    UnregisterFromConfigAgent(self, m_config);
    m_agentElement = nullptr;
    m_config = name;
    if (RegisterWithConfigAgent(self, m_config))
        m_agentElement = self;
}
