// The toolbar extension-logic element.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqToolbarExtLogic.h"
#include "FqCoExtLogicT.h"

// COM object around a CFqToolbarExtLogic held by value. It takes the container operations from the
// container template and passes item configurations, given per kind, straight to the inner logic.
class CFqCoToolbarExtLogic
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoToolbarExtLogic>,
      public IFqContainerExtLogicImpl<CFqCoToolbarExtLogic, IFqToolbarExtLogic, &IID_IFqToolbarExtLogic>,
      public IFqEventSupporterImpl<CFqCoToolbarExtLogic>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoToolbarExtLogic> {
public:
    // The IFqContainerExtLogic entry is what lets CFqContainerExtLogic::MakeItem reach CreateItem
    // on this object; a failed query there means no item.
    BEGIN_COM_MAP(CFqCoToolbarExtLogic)
        COM_INTERFACE_ENTRY(IFqToolbarExtLogic)
        COM_INTERFACE_ENTRY2(IFqContainerExtLogic, IFqToolbarExtLogic)
        FQ_EXT_LOGIC_COM_ENTRIES(IFqToolbarExtLogic)
    END_COM_MAP()

    CFqCoToolbarExtLogic() { m_impl.SetOwner(static_cast<IFqToolbarExtLogic *>(this)); }

    CFqToolbarExtLogic &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    STDMETHOD(SetItemConfig)(LPCWSTR kind, LPCWSTR config) override { return m_impl.SetItemConfig(kind, config); }

private:
    CFqToolbarExtLogic m_impl;
};
