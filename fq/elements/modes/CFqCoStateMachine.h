// The state machine element of markup.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqStateMachine.h"
#include "elements/base/FqCoElementT.h"
#include "FqElementForward.h"

// The COM shell around a CFqStateMachine. The constructor gives the inner object this object's
// IFqStateMachine pointer as its owner.
class CFqCoStateMachine : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoStateMachine>,
                          public FqForwardIFqStateMachine<CFqCoStateMachine,
                              IFqElementImpl<CFqCoStateMachine, IFqStateMachine, &IID_IFqStateMachine>>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoStateMachine> {
public:
    // IFqElement and IDispatch are both reached through the IFqStateMachine base, which settles
    // which base pointer a query returns.
    BEGIN_COM_MAP(CFqCoStateMachine)
        COM_INTERFACE_ENTRY(IFqStateMachine)
        COM_INTERFACE_ENTRY2(IFqElement, IFqStateMachine)
        COM_INTERFACE_ENTRY2(IDispatch, IFqStateMachine)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoStateMachine() { m_impl.SetOwner(static_cast<IFqStateMachine *>(this)); }

    // The reference points into this object, so it must not outlive it.
    CFqStateMachine &GetImpl() { return m_impl; }

private:
    CFqStateMachine m_impl;
};
