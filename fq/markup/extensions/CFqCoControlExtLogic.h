// The control extension-logic element.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqControlExtLogic.h"
#include "FqCoExtLogicT.h"

// COM object around a CFqControlExtLogic held by value; the constructor hands the inner logic this
// object's interface as its owner.
class CFqCoControlExtLogic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
           public atl::CComCoClass<CFqCoControlExtLogic>,
           public IFqElementExtLogicImpl<CFqCoControlExtLogic, IFqControlExtLogic, &IID_IFqControlExtLogic>,
           public IFqEventSupporterImpl<CFqCoControlExtLogic>,
           public CFqProvideClassInfoImpl<FqClass_CFqCoControlExtLogic> {
public:
    BEGIN_COM_MAP(CFqCoControlExtLogic)
        COM_INTERFACE_ENTRY(IFqControlExtLogic)
        FQ_EXT_LOGIC_COM_ENTRIES(IFqControlExtLogic)
    END_COM_MAP()

    CFqCoControlExtLogic() { m_impl.SetOwner(static_cast<IFqControlExtLogic *>(this)); }

    CFqControlExtLogic &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    // Fills its place in the interface: it does nothing and succeeds.
    STDMETHOD(Reserved)() override { return S_OK; }
    // Has to be called with a node before the element is attached, because
    // CFqControlExtLogic::AttachTo returns E_FAIL while there are no default properties.
    STDMETHOD(put_defaultProperties)(IJvData *props) override { return m_impl.put_defaultProperties(props); }

private:
    CFqControlExtLogic m_impl;
};
