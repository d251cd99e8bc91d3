// The menu extension-logic element.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqMenuExtLogic.h"
#include "FqCoExtLogicT.h"

// COM object around a CFqMenuExtLogic held by value. It builds on the container template and not
// the element one, so the container operations come with it; the constructor hands the inner logic
// this object's interface.
class CFqCoMenuExtLogic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoMenuExtLogic>,
                          public IFqContainerExtLogicImpl<CFqCoMenuExtLogic, IFqMenuExtLogic, &IID_IFqMenuExtLogic>,
                          public IFqEventSupporterImpl<CFqCoMenuExtLogic>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoMenuExtLogic> {
public:
    // IFqContainerExtLogic has to be answered here too: CFqContainerExtLogic::MakeItem queries for
    // it and makes no item without it.
    BEGIN_COM_MAP(CFqCoMenuExtLogic)
        COM_INTERFACE_ENTRY(IFqMenuExtLogic)
        COM_INTERFACE_ENTRY2(IFqContainerExtLogic, IFqMenuExtLogic)
        FQ_EXT_LOGIC_COM_ENTRIES(IFqMenuExtLogic)
    END_COM_MAP()

    CFqCoMenuExtLogic() { m_impl.SetOwner(static_cast<IFqMenuExtLogic *>(this)); }

    CFqMenuExtLogic &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    STDMETHOD(put_itemConfig)(LPCWSTR config) override { return m_impl.put_itemConfig(config); }

private:
    CFqMenuExtLogic m_impl;
};
