// A finite state machine over byte-sized states and actions with a current state of its own. Not an
// element.
#pragma once

#include <map>
#include <set>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "elements/base/FqCoElementT.h"

class CFqCoFiniteStateMachine
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoFiniteStateMachine>,
      public atl::IDispatchImpl<IFqFiniteStateMachine, &IID_IFqFiniteStateMachine, &LIBID_FqProxyLib>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoFiniteStateMachine> {
public:
    BEGIN_COM_MAP(CFqCoFiniteStateMachine)
        COM_INTERFACE_ENTRY(IFqFiniteStateMachine)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoFiniteStateMachine() : m_current(0) {}

    STDMETHOD(AddState)(BYTE state) override;
    // Transitions and the current state are left as they are.
    STDMETHOD(RemoveState)(BYTE state) override;
    // An existing transition of (from, action) stays unchanged.
    STDMETHOD(AddTransition)(BYTE from, BYTE to, BYTE action) override;
    // Removes the transition of (from, action), whatever its target.
    STDMETHOD(RemoveTransition)(BYTE from, BYTE to, BYTE action) override;
    STDMETHOD(HasState)(BYTE state, BOOL *present) override;
    // Looks up (current, action); the current state does not change.
    STDMETHOD(QueryTransition)(BYTE action, BOOL *exists, BYTE *next) override;
    STDMETHOD(get_state)(BYTE *state) override;
    // E_INVALIDARG for a state that is not known.
    STDMETHOD(put_state)(BYTE state) override;

private:
    static WORD Key(BYTE from, BYTE action) { return (WORD)(from * 256 + action); }

    std::set<BYTE> m_states;
    std::map<WORD, BYTE> m_transitions; // (from, action) -> to, ordered by from, then action
    BYTE m_current;
};
