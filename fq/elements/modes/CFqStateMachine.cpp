/*
 * Loads arcs into a map keyed by state and action, and answers lookups from it. With arcs a to b
 * on action 1 and b to c on action 2, the initial state is a, and action 2 in state b gives c. The
 * machine holds no current state; the caller passes it in.
 */
#include "CFqStateMachine.h"

#include "atl/ComPtr.h"
#include "fq/FqMetadataApi.h"

HRESULT CFqStateMachine::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    atl::CComPtr<IJvArray> arcs;
    // Without an arcList the transitions already held stay as they are.
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"arcList", &arcs)) && arcs)
        SetArcList(arcs);
    return S_OK;
}

HRESULT CFqStateMachine::SetArcList(IJvArray *arcs)
{
    if (!arcs)
        return S_OK;
    m_initialState.Empty();
    m_transitions.clear();
    const int count = arcs->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> arc;
        if (FAILED(arcs->GetData(i, &arc)) || !arc)
            continue;
        if (arc->GetCount() == 0)
            continue; // an empty item
        int action = 0;
        CJvBSTR from;
        CJvBSTR to;
        bool complete = SUCCEEDED(arc->GetInt(L"action", &action)) && arc->GetString(L"from", &from) == S_OK;
        // Taken before "to" is checked, so an arc lacking only "to" can still set the initial
        // state.
        if (complete && m_initialState.IsEmpty())
            m_initialState = from;
        complete = complete && arc->GetString(L"to", &to) == S_OK;
        if (!complete)
            break;
        // A later arc with the same state and action replaces the earlier one.
        m_transitions[std::make_pair(from, action)] = to;
    }
    return S_OK;
}

HRESULT CFqStateMachine::get_initialState(BSTR *state)
{
    if (!state)
        return E_FAIL;
    *state = m_initialState.m_str ? m_initialState.Copy() : SysAllocString(L"");
    return S_OK;
}

HRESULT CFqStateMachine::GetNextState(int action, BSTR state, BSTR *nextState)
{
    auto it = m_transitions.find(std::make_pair(CJvBSTR(state), action));
    if (it == m_transitions.end() || !nextState)
        return E_FAIL;
    *nextState = it->second.m_str ? it->second.Copy() : SysAllocString(L"");
    return S_OK;
}

HRESULT CFqStateMachine::AddArc(BSTR from, BSTR to, int action)
{
    m_transitions[std::make_pair(CJvBSTR(from), action)] = CJvBSTR(to);
    return S_OK;
}
