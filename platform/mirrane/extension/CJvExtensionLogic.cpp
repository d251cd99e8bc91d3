/*
 * Decides which of a point's registered agents are admitted, by offering them to a sink that
 * accepts or refuses each. Build reads the sorted agents from the registry and fills the list up
 * to the limit; OnRegister, OnUnregister and Update then adjust it one agent at a time. A sink
 * must be set before these calls, or they fail, and OnRegister and Update do nothing until Build
 * has run. Since the sink is outside code that may call back or let go of the logic, the methods
 * hold references to both while they work.
 */
#include "CJvExtensionLogic.h"

#include <algorithm>

#include "CJvExtensionRegistry.h"

namespace {

const wchar_t kDefaultKind[] = L"default";

// An agent that fails to give its id gets GUID_NULL, which FindAdmitted does not match on; such an
// agent is found by its pointer alone.
GUID ExtensionIdOf(IJvExtensionAgent* agent)
{
    GUID id = GUID_NULL;
    if (FAILED(agent->GetExtensionId(&id))) id = GUID_NULL;
    return id;
}

} // namespace

CJvExtensionLogic::CJvExtensionLogic(REFGUID point, IJvCore* core, CJvExtensionRegistry* registry)
    : m_point(point), m_core(core), m_registry(registry)
{
}

STDMETHODIMP CJvExtensionLogic::GetPointId(GUID* pPoint)
{
    if (!pPoint) return E_POINTER;
    *pPoint = m_point;
    return S_OK;
}

// Any negative value means no limit, and 0 admits nothing. The limit is tested when an agent is
// about to be added, so lowering it drops none already admitted and raising it offers none by
// itself.
STDMETHODIMP CJvExtensionLogic::SetLimit(int limit)
{
    m_limit = limit < 0 ? -1 : limit;
    return S_OK;
}

STDMETHODIMP CJvExtensionLogic::GetLimit(int* pLimit)
{
    if (!pLimit) return E_POINTER;
    *pLimit = m_limit;
    return S_OK;
}

STDMETHODIMP CJvExtensionLogic::SetSink(IJvExtensionLogicSink* sink)
{
    m_sink = sink;
    return S_OK;
}

STDMETHODIMP CJvExtensionLogic::SetDescending(int descending)
{
    m_descending = descending != 0;
    return S_OK;
}

STDMETHODIMP CJvExtensionLogic::SetNotifyListChanged(int notify)
{
    m_notify = notify != 0;
    return S_OK;
}

STDMETHODIMP CJvExtensionLogic::GetCount(int* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = (int)m_admitted.size();
    return S_OK;
}

// Matches the same object or the same non-null id, so a second agent object with an admitted id
// counts as admitted already.
int CJvExtensionLogic::FindAdmitted(IJvExtensionAgent* agent, REFGUID extId) const
{
    for (size_t i = 0; i < m_admitted.size(); ++i) {
        if (m_admitted[i].agent.p == agent) return (int)i;
        if (!IsEqualGUID(extId, GUID_NULL) && IsEqualGUID(m_admitted[i].extId, extId)) return (int)i;
    }
    return -1;
}

// The agent enters the list after the sink has accepted it; a failed call counts as a refusal.
bool CJvExtensionLogic::TryAdd(IJvExtensionLogicSink* sink, IJvExtensionAgent* agent, REFGUID extId)
{
    atl::CComPtr<IJvExtensionAgent> hold(agent);  // the sink's work may drop every other reference
    int added = 0;
    if (FAILED(sink->OnAddExtension(agent, 0, &added)) || !added) return false;
    m_admitted.push_back(Admitted{extId, hold});
    return true;
}

bool CJvExtensionLogic::Fill(IJvExtensionLogicSink* sink, IJvExtensionAgent* skip)
{
    // This is a sorted copy, so the sink may register or unregister agents while the loop runs.
    std::vector<JvAgentEntry> agents = m_registry->Agents(m_point);
    if (m_descending) std::reverse(agents.begin(), agents.end());
    bool changed = false;
    for (auto& entry : agents) {
        // Tested on every round, since a refused agent takes no place: with limit 2 and agents A,
        // B, C, where the sink refuses A, B and C are admitted.
        if (IsFull()) break;
        if (entry.agent.p == skip || FindAdmitted(entry.agent, entry.extId) >= 0) continue;
        if (TryAdd(sink, entry.agent, entry.extId)) changed = true;
    }
    return changed;
}

void CJvExtensionLogic::ListChanged(IJvExtensionLogicSink* sink)
{
    if (m_notify) sink->OnListChanged(0);
}

// Does not clear first: agents already admitted are passed over, so a second Build offers just the
// others.
STDMETHODIMP CJvExtensionLogic::Build(LONG_PTR)
{
    atl::CComPtr<IJvExtensionLogicSink> sink = m_sink;  // the sink may let go of the logic
    if (!sink) return E_FAIL;
    atl::CComPtr<IJvExtensionLogic> self(this);
    // Set before filling, so that an agent registered from within the sink's work is not turned
    // away as unbuilt.
    m_built = true;
    if (Fill(sink, nullptr)) ListChanged(sink);
    return S_OK;
}

STDMETHODIMP CJvExtensionLogic::Clear(LONG_PTR)
{
    atl::CComPtr<IJvExtensionLogicSink> sink = m_sink;
    if (!sink) return E_FAIL;
    atl::CComPtr<IJvExtensionLogic> self(this);
    m_built = false;
    std::vector<Admitted> admitted;
    // The list is emptied before the sink is called, so a call back into the logic sees no agent
    // that is on its way out.
    admitted.swap(m_admitted);
    for (auto& entry : admitted) sink->OnRemoveExtension(entry.agent, 0);
    if (!admitted.empty()) ListChanged(sink);
    return S_OK;
}

// Adds the agent at the end of the admitted list whatever its sort order; the order decides who is
// offered first in Fill. S_FALSE means not built, full, already admitted or refused.
STDMETHODIMP CJvExtensionLogic::OnRegister(IJvExtensionAgent* agent, LONG_PTR)
{
    if (!agent) return E_INVALIDARG;
    atl::CComPtr<IJvExtensionLogicSink> sink = m_sink;
    if (!sink) return E_FAIL;
    if (!m_built || IsFull()) return S_FALSE;
    atl::CComPtr<IJvExtensionLogic> self(this);
    GUID extId = ExtensionIdOf(agent);
    if (FindAdmitted(agent, extId) >= 0) return S_FALSE;
    if (!TryAdd(sink, agent, extId)) return S_FALSE;
    ListChanged(sink);
    return S_OK;
}

STDMETHODIMP CJvExtensionLogic::OnUnregister(IJvExtensionAgent* agent, LONG_PTR)
{
    if (!agent) return E_INVALIDARG;
    atl::CComPtr<IJvExtensionLogicSink> sink = m_sink;
    if (!sink) return E_FAIL;
    atl::CComPtr<IJvExtensionLogic> self(this);
    int index = FindAdmitted(agent, ExtensionIdOf(agent));
    if (index < 0) return S_FALSE;
    // The copy keeps the agent alive after the erase, for the sink's call and for the skip test in
    // Fill.
    Admitted gone = m_admitted[index];
    m_admitted.erase(m_admitted.begin() + index);
    sink->OnRemoveExtension(gone.agent, 0);
    // A place came free under a limit: the next agent waiting gets it.
    if (m_built) Fill(sink, gone.agent);
    ListChanged(sink);
    return S_OK;
}

// Lets the sink decide again whether the agent belongs in the list: an admitted one can drop out
// and a waiting one can come in, if there is room.
STDMETHODIMP CJvExtensionLogic::Update(IJvExtensionAgent* agent, LPCWSTR type, IJvData*, LONG_PTR)
{
    if (!agent) return E_INVALIDARG;
    atl::CComPtr<IJvExtensionLogicSink> sink = m_sink;
    if (!sink) return E_FAIL;
    if (!m_built) return S_FALSE;
    atl::CComPtr<IJvExtensionLogic> self(this);
    atl::CComPtr<IJvExtensionAgent> hold(agent);
    GUID extId = ExtensionIdOf(agent);
    int index = FindAdmitted(agent, extId);
    if (index < 0 && IsFull()) return S_FALSE;
    int done = 0;
    HRESULT hr = sink->OnRefreshExtension(agent, type ? type : kDefaultKind, 0, 0, &done);
    if (FAILED(hr)) done = 0;
    // Looked up again because the sink may have changed the list during the refresh, which would
    // leave the earlier index stale.
    index = FindAdmitted(agent, extId);
    bool changed = false;
    if (done && index < 0) {
        m_admitted.push_back(Admitted{extId, hold});
        changed = true;
    } else if (!done && index >= 0) {
        // The freed place is offered to the other agents; this one is skipped, or it would be
        // offered again at once.
        m_admitted.erase(m_admitted.begin() + index);
        Fill(sink, agent);
        changed = true;
    }
    if (changed) ListChanged(sink);
    // A failed refresh drops the agent like a refusal, and the error is returned once the list is
    // in step.
    return FAILED(hr) ? hr : S_OK;
}

STDMETHODIMP CJvExtensionLogic::Call(int command, int, LONG_PTR)
{
    switch (command) {
    case JVEXT_CALL_REBUILD: {
        HRESULT hr = Clear(0);
        return FAILED(hr) ? hr : Build(0);
    }
    case JVEXT_CALL_REFRESH_ALL: {
        // Works on a copy because Update can add and erase entries of m_admitted.
        std::vector<Admitted> admitted = m_admitted;
        for (auto& entry : admitted) Update(entry.agent, kDefaultKind, nullptr, 0);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}
