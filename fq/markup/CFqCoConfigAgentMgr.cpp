/*
 * Finds configuration agents by name and applies them. GetAgent answers from the map of registered
 * agents or builds one from the skin store, then the base store, and PrepareMetadata and
 * ApplyToElement reach agents through it; NotifyAgent and ApplySkinConfig touch only agents
 * already registered. ApplySkinConfig also raises the change count, which PrepareMetadata writes
 * into metadata and IsModified compares. A repeating timer removes unused agents from the map, and
 * the destructor sets m_stopped first so that lookups and sweeps arriving during teardown do
 * nothing.
 */
#include "CFqCoConfigAgentMgr.h"

#include "atl/ComBSTR.h"
#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "mirrane/JvTimer.h"
#include "runtime/FqComClass.h"
#include "CFqCoThemeMgr.h"
#include "FqConfigNames.h"
#include "FqConfigServices.h"

FQ_COM_CLASS(CFqCoConfigAgentMgr, IFqConfigAgentMgr);

namespace {

const wchar_t kIidKey[] = L"iid";
const wchar_t kModifyTimeKey[] = L"ModifyTime";
const long kApplySkinStore = 1; // ApplySkinConfig: re-read from the skin store; any other mode the base store
const long kApplyBaseStore = 0; // ... and the skin store is emptied

std::wstring ToKey(BSTR name) { return name ? std::wstring(name, SysStringLen(name)) : std::wstring(); }

} // namespace

CFqCoConfigAgentMgr::CFqCoConfigAgentMgr() : m_stopped(FALSE), m_changeCount(0)
{
    Util::Data::CreateJvData(&m_baseStore);
    Util::Data::CreateJvData(&m_skinStore);
    // The sink must exist before the timer is given it.
    m_sweepSink.Create(this, &CFqCoConfigAgentMgr::OnSweep);
    JvTimer::SetInterval(kSweepInterval, m_sweepSink, kSweepTimerId);
}

CFqCoConfigAgentMgr::~CFqCoConfigAgentMgr()
{
    m_stopped = TRUE;
    Agents agents;
    // Emptied by swap, so code run by the releases below finds no agents in the member. The theme
    // subscriptions go before the map's references because they hold the agents too.
    agents.swap(m_agents);
    for (auto &entry : agents)
        ReleaseThemeSubscriptions(entry.second);
    agents.clear();
    m_baseStore.Release();
    JvTimer::EraseTimerCallback(m_sweepSink, 0);
    m_sweepSink.Clear();
    m_skinStore.Release();
}

void CFqCoConfigAgentMgr::ReleaseThemeSubscriptions(IFqConfigAgent *agent)
{
    atl::CComPtr<IFqThemeValueListener> listener;
    if (!agent || FAILED(listener.QueryFrom(agent)) ||
        !listener)
        return;
    atl::CComPtr<IFqThemeMgr> themes;
    if (Util::Fq::GetThemeMgr(&themes) && themes)
        themes->UnsubscribeAll(listener);
}

void CFqCoConfigAgentMgr::OnSweep(UINT)
{
    if (m_stopped)
        return;
    for (auto it = m_agents.begin(); it != m_agents.end();) {
        atl::CComPtr<IFqConfigAgent> agent = it->second; // held while it is examined
        // Stays TRUE for a null entry or when IsUsed writes nothing, so a doubtful agent is kept.
        BOOL used = TRUE;
        if (agent)
            agent->IsUsed(&used);
        // Stepped on before the erase, which invalidates the erased iterator. The local reference
        // keeps the agent alive for the unsubscribing that follows.
        auto current = it++;
        if (!used) {
            m_agents.erase(current);
            ReleaseThemeSubscriptions(agent);
        }
    }
}

HRESULT CFqCoConfigAgentMgr::LoadInto(BSTR file, BSTR coreName, IJvData *store)
{
    if (m_stopped || !store)
        return E_FAIL;
    // Loaded apart first, so a failed load leaves the store as it was. Loading does not raise the
    // change count; ApplySkinConfig does.
    atl::CComPtr<IJvData> loaded;
    if (FAILED(FqLoadConfigMetadata(file, coreName, &loaded)) || !loaded)
        return E_FAIL;
    return SUCCEEDED(loaded->CopyTo(store)) ? S_OK : E_FAIL;
}

STDMETHODIMP CFqCoConfigAgentMgr::LoadBaseConfig(BSTR file, BSTR coreName)
{
    return LoadInto(file, coreName, m_baseStore);
}

STDMETHODIMP CFqCoConfigAgentMgr::LoadSkinConfig(BSTR file, BSTR coreName)
{
    return LoadInto(file, coreName, m_skinStore);
}

STDMETHODIMP CFqCoConfigAgentMgr::ApplySkinConfig(long mode)
{
    if (m_stopped)
        return E_FAIL;
    // Held: the skin store is replaced below while the walk's last step still reads it.
    atl::CComPtr<IJvData> skin = m_skinStore;
    // The keys come from the skin store in either mode, so going back to the base store re-reads
    // just the agents the skin had described.
    IJvData *source = mode == kApplySkinStore ? skin.p : m_baseStore.p; // borrowed
    atl::CComBSTR core;
    Util::Fq::GetPlatformCoreName(&core);

    const int count = skin ? skin->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        atl::CComBSTR key;
        atl::CComPtr<IJvData> node;
        if (FAILED(skin->GetNameAt(i, &key)) || !source || FAILED(source->GetData(key, &node)) || !node)
            continue;
        auto found = m_agents.find(ToKey(key));
        if (found == m_agents.end() || !found->second)
            continue;
        // Held so that the agent outlives a removal from the map during the call.
        atl::CComPtr<IFqConfigAgent> agent = found->second;
        Util::Fq::RawInitFqElementByMetadata(node, agent, nullptr, core.m_str);
    }
    // A second pass, so that the agents have been given their new values before the first Reapply.
    // An agent without a node in the source is still reapplied.
    for (int i = 0; i < count; ++i) {
        atl::CComBSTR key;
        if (FAILED(skin->GetNameAt(i, &key)))
            continue;
        auto found = m_agents.find(ToKey(key));
        if (found == m_agents.end() || !found->second)
            continue;
        atl::CComPtr<IFqConfigAgent> agent = found->second;
        agent->Reapply();
    }
    if (mode == kApplyBaseStore) {
        atl::CComPtr<IJvData> fresh;
        if (SUCCEEDED(Util::Data::CreateJvData(&fresh)) && fresh)
            m_skinStore = fresh;
    }
    ++m_changeCount;
    return S_OK;
}

STDMETHODIMP CFqCoConfigAgentMgr::PrepareMetadata(BSTR names, IJvData *metadata)
{
    if (m_stopped)
        return E_FAIL;
    // A name without an agent is skipped and the call still succeeds.
    for (const std::wstring &name : FqSplitConfigNames(names)) {
        atl::CComPtr<IFqConfigAgent> agent;
        if (SUCCEEDED(GetAgent(atl::CComBSTR(name.c_str()), &agent)) && agent)
            agent->PrepareMetadata(metadata);
    }
    if (metadata)
        metadata->PutDWORD(kModifyTimeKey, m_changeCount);
    return S_OK;
}

STDMETHODIMP CFqCoConfigAgentMgr::ApplyToElement(IFqElement *element)
{
    if (m_stopped)
        return E_FAIL;
    if (!element)
        return S_OK;
    atl::CComBSTR config;
    element->get_config(&config);
    for (const std::wstring &name : FqSplitConfigNames(config.m_str)) {
        atl::CComPtr<IFqConfigAgent> agent;
        if (SUCCEEDED(GetAgent(atl::CComBSTR(name.c_str()), &agent)) && agent)
            agent->Apply(element, 0);
    }
    return S_OK;
}

STDMETHODIMP CFqCoConfigAgentMgr::NotifyAgent(IFqElement *element, BSTR name)
{
    if (m_stopped)
        return E_FAIL;
    auto found = m_agents.find(ToKey(name));
    if (found == m_agents.end() || !found->second)
        return S_FALSE;
    atl::CComPtr<IFqConfigAgent> agent = found->second;
    agent->Notify(element);
    return S_OK;
}

STDMETHODIMP CFqCoConfigAgentMgr::RegisterAgent(IFqConfigAgent *agent)
{
    if (m_stopped || !agent)
        return E_FAIL;
    atl::CComBSTR name;
    agent->get_name(&name);
    // A second agent of the same name replaces the first, and the map drops its reference to that
    // one.
    m_agents[ToKey(name)] = agent;
    return S_OK;
}

STDMETHODIMP CFqCoConfigAgentMgr::RemoveAgent(BSTR name)
{
    if (m_stopped)
        return E_FAIL;
    m_agents.erase(ToKey(name));
    return S_OK;
}

STDMETHODIMP CFqCoConfigAgentMgr::FindAgent(BSTR name, IFqConfigAgent **agent)
{
    HRESULT hr = FindRegistered(name, agent);
    // S_FALSE passes SUCCEEDED, so it becomes E_FAIL for callers.
    return hr == S_FALSE ? E_FAIL : hr;
}

HRESULT CFqCoConfigAgentMgr::FindRegistered(BSTR name, IFqConfigAgent **agent)
{
    if (m_stopped)
        return E_FAIL;
    // S_OK here leaves *agent untouched, which is why callers test the pointer too.
    if (!name)
        return S_OK;
    if (!agent)
        return E_POINTER;
    auto found = m_agents.find(ToKey(name));
    if (found == m_agents.end() || !found->second)
        return S_FALSE;
    found->second.CopyTo(agent);
    return S_OK;
}

HRESULT CFqCoConfigAgentMgr::CreateAgent(IJvData *description, IFqConfigAgent **agent)
{
    atl::CComBSTR iidText;
    GUID iid = GUID_NULL;
    // The iid is checked before anything is built, so a node of another kind creates no element.
    if (FAILED(description->GetString(kIidKey, &iidText)) || FAILED(Util::Com::GuidFromString(iidText, &iid)) ||
        iid != IID_IFqConfigAgent)
        return E_FAIL;
    atl::CComPtr<IFqElement> element;
    if (FAILED(Util::Metadata::TransMd2FqElement(description, &element, nullptr, nullptr)) || !element)
        return E_FAIL;
    atl::CComPtr<IFqConfigAgent> made;
    if (FAILED(made.QueryFrom(element)) || !made)
        return E_FAIL;
    // Registered under the name the element reports; that has to equal the store key for the next
    // lookup to find this agent.
    RegisterAgent(made);
    *agent = made.Detach();
    return S_OK;
}

STDMETHODIMP CFqCoConfigAgentMgr::GetAgent(BSTR name, IFqConfigAgent **agent)
{
    HRESULT hr = FindRegistered(name, agent);
    // Both a found agent and an error end the search; S_FALSE alone goes on to the stores.
    if (hr != S_FALSE)
        return hr;
    // The skin's configuration first; a skin node that builds no agent leaves the base one to answer.
    for (IJvData *store : {m_skinStore.p, m_baseStore.p}) {
        atl::CComPtr<IJvData> description;
        if (!store || store->CheckType(name, JVDT_DATA) != S_OK || FAILED(store->GetData(name, &description)) ||
            !description)
            continue;
        if (SUCCEEDED(CreateAgent(description, agent)))
            return S_OK;
    }
    return E_FAIL;
}

// Tests for inequality, not age: at count 5 a stamp of 5 gives FALSE, while 4 or 0xFFFFFFFF gives
// TRUE.
STDMETHODIMP CFqCoConfigAgentMgr::IsModified(DWORD modifyTime, BOOL *modified)
{
    if (!modified)
        return E_POINTER;
    *modified = modifyTime != m_changeCount ? TRUE : FALSE;
    return S_OK;
}
