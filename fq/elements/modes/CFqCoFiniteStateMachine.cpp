/*
 * Keeps a set of known states, a table of transitions and a current state. Nothing here moves the
 * machine by itself: a caller asks QueryTransition for the next state and then sets it with
 * put_state, which accepts only states that were added. Transitions are not checked against the
 * set.
 */
#include "CFqCoFiniteStateMachine.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoFiniteStateMachine, IFqFiniteStateMachine);

STDMETHODIMP CFqCoFiniteStateMachine::AddState(BYTE state)
{
    m_states.insert(state);
    return S_OK;
}

STDMETHODIMP CFqCoFiniteStateMachine::RemoveState(BYTE state)
{
    m_states.erase(state);
    return S_OK;
}

STDMETHODIMP CFqCoFiniteStateMachine::AddTransition(BYTE from, BYTE to, BYTE action)
{
    // A map's insert keeps an existing entry, so changing a target takes RemoveTransition first.
    // From 2 with action 3 gives the key 2 * 256 + 3 = 515.
    m_transitions.insert(std::make_pair(Key(from, action), to));
    return S_OK;
}

STDMETHODIMP CFqCoFiniteStateMachine::RemoveTransition(BYTE from, BYTE, BYTE action)
{
    m_transitions.erase(Key(from, action));
    return S_OK;
}

STDMETHODIMP CFqCoFiniteStateMachine::HasState(BYTE state, BOOL *present)
{
    if (!present)
        return E_FAIL;
    *present = m_states.count(state) ? TRUE : FALSE;
    return S_OK;
}

STDMETHODIMP CFqCoFiniteStateMachine::QueryTransition(BYTE action, BOOL *exists, BYTE *next)
{
    if (!exists)
        return E_FAIL;
    auto it = m_transitions.find(Key(m_current, action));
    *exists = it != m_transitions.end() ? TRUE : FALSE;
    // next may be null. Without a transition it gets 0, which can also be a real state, so only
    // exists tells the two apart.
    if (next)
        *next = it != m_transitions.end() ? it->second : 0;
    return S_OK;
}

STDMETHODIMP CFqCoFiniteStateMachine::get_state(BYTE *state)
{
    if (!state)
        return E_FAIL;
    *state = m_current;
    return S_OK;
}

STDMETHODIMP CFqCoFiniteStateMachine::put_state(BYTE state)
{
    // The machine starts in state 0 without adding it to the set, so even going back to 0 fails
    // until AddState(0) was called.
    if (!m_states.count(state))
        return E_INVALIDARG;
    m_current = state;
    return S_OK;
}
