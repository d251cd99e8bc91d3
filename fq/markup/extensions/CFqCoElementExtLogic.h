// The plain extension-logic element: the host does the work, listening to its events.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqElementExtLogic.h"
#include "FqCoExtLogicT.h"

// COM object around a CFqElementExtLogic held by value, with nothing added to its behaviour here.
// The constructor hands the inner logic this object's interface as its owner.
class CFqCoElementExtLogic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
           public atl::CComCoClass<CFqCoElementExtLogic>,
           public IFqElementExtLogicImpl<CFqCoElementExtLogic, IFqElementExtLogic, &IID_IFqElementExtLogic>,
           public IFqEventSupporterImpl<CFqCoElementExtLogic>,
           public CFqProvideClassInfoImpl<FqClass_CFqCoElementExtLogic> {
public:
    // IFqElement and IDispatch are reached by way of IFqElementExtLogic: the two-argument entries
    // name the base to convert through, which keeps the cast unambiguous when several bases lead
    // to the same interface.
    BEGIN_COM_MAP(CFqCoElementExtLogic)
        COM_INTERFACE_ENTRY(IFqElementExtLogic)
        COM_INTERFACE_ENTRY2(IFqElement, IFqElementExtLogic)
        COM_INTERFACE_ENTRY2(IDispatch, IFqElementExtLogic)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoElementExtLogic() { m_impl.SetOwner(static_cast<IFqElementExtLogic *>(this)); }

    CFqElementExtLogic &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

private:
    CFqElementExtLogic m_impl;
};
