// The container extension-logic element.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqContainerExtLogic.h"
#include "FqCoExtLogicT.h"

// COM object around a CFqContainerExtLogic that it holds by value, so both live equally long. The
// constructor gives m_impl this object's interface, so that the inner logic can call back through
// the outer object.
class CFqCoContainerExtLogic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
           public atl::CComCoClass<CFqCoContainerExtLogic>,
           public IFqContainerExtLogicImpl<CFqCoContainerExtLogic, IFqContainerExtLogic, &IID_IFqContainerExtLogic>,
           public IFqEventSupporterImpl<CFqCoContainerExtLogic>,
           public CFqProvideClassInfoImpl<FqClass_CFqCoContainerExtLogic> {
public:
    // As in ATL, the first entry also answers for IUnknown, so it must stay a plain interface
    // entry.
    BEGIN_COM_MAP(CFqCoContainerExtLogic)
        COM_INTERFACE_ENTRY(IFqContainerExtLogic)
        FQ_EXT_LOGIC_COM_ENTRIES(IFqContainerExtLogic)
    END_COM_MAP()

    CFqCoContainerExtLogic() { m_impl.SetOwner(static_cast<IFqContainerExtLogic *>(this)); }

    CFqContainerExtLogic &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

private:
    CFqContainerExtLogic m_impl;
};
