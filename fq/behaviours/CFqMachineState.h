// A state machine with the state its user believes a frame is in: the machine's initial state when it
// is given, then stepped by frame-message ids. Both triggers keep one.
#pragma once

#include <string>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "elements/kit/FqPropertyKit.h"
#include "FqElement.h"

class CFqMachineState {
public:
    // The machine (null allowed, keeping the state); the state becomes its initial state.
    void Reset(IFqStateMachine *machine)
    {
        m_machine = machine;
        if (!m_machine)
            return;
        atl::CComBSTR initial;
        m_machine->get_initialState(&initial);
        m_state = FqTextOf(initial);
    }
    explicit operator bool() const { return m_machine != nullptr; }
    // True, with the new state (also when it equals the old one), when an arc leads on for the action.
    bool Step(int action)
    {
        if (!m_machine)
            return false;
        atl::CComBSTR current(static_cast<UINT>(m_state.size()), m_state.c_str()), next;
        if (FAILED(m_machine->GetNextState(action, current.m_str, &next)))
            return false;
        m_state = FqTextOf(next);
        return true;
    }
    const std::wstring &State() const { return m_state; }
    void Clear() { m_machine = nullptr; }

private:
    atl::CComPtr<IFqStateMachine> m_machine;
    std::wstring m_state;
};
