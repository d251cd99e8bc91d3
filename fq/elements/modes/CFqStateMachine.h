// Transitions between named states by integer actions, read from the "arcList" attribute
// (nodes of "action", "from" and "to"). Answers questions only; runs nothing.
#pragma once

#include <map>
#include <utility>

#include "elements/base/CFqElement.h"

class CFqStateMachine : public CFqElement {
public:
    HRESULT ParseAttributes(IJvData *node) override;

    // Replaces every transition; loading stops at the first arc that lacks a field (the arcs read so
    // far stay). The first arc's "from" becomes the initial state. S_OK.
    HRESULT ReservedStateOperation(LONG_PTR) { return E_NOTIMPL; }
    HRESULT SetArcList(IJvArray *arcs);
    HRESULT get_initialState(BSTR *state);
    // E_FAIL, nothing written, when (state, action) has no transition.
    HRESULT GetNextState(int action, BSTR state, BSTR *nextState);
    // Sets (from, action) -> to, replacing an existing transition; the initial state is not touched.
    HRESULT AddArc(BSTR from, BSTR to, int action);

private:
    std::map<std::pair<CJvBSTR, int>, CJvBSTR> m_transitions;
    CJvBSTR m_initialState;
};
