// The state machine element of markup.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqStateMachine.h"
#include "elements/base/FqCoElementT.h"

class CFqCoStateMachine : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoStateMachine>,
                          public IFqElementImpl<CFqCoStateMachine, IFqStateMachine, &IID_IFqStateMachine>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoStateMachine> {
public:
    BEGIN_COM_MAP(CFqCoStateMachine)
        COM_INTERFACE_ENTRY(IFqStateMachine)
        COM_INTERFACE_ENTRY2(IFqElement, IFqStateMachine)
        COM_INTERFACE_ENTRY2(IDispatch, IFqStateMachine)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoStateMachine() { m_impl.SetOwner(static_cast<IFqStateMachine *>(this)); }

    CFqStateMachine &GetImpl() { return m_impl; }

    STDMETHOD(ReservedStateOperation)(LONG_PTR) override { return E_NOTIMPL; }
    STDMETHOD(SetArcList)(IJvArray *arcs) override { return m_impl.SetArcList(arcs); }
    STDMETHOD(get_initialState)(BSTR *state) override { return m_impl.get_initialState(state); }
    STDMETHOD(GetNextState)(int action, BSTR state, BSTR *nextState) override
    {
        return m_impl.GetNextState(action, state, nextState);
    }
    STDMETHOD(AddArc)(BSTR from, BSTR to, int action) override { return m_impl.AddArc(from, to, action); }

private:
    CFqStateMachine m_impl;
};
