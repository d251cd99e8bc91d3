// The tab-control extension-logic element.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqTabCtrlExtLogic.h"
#include "FqCoExtLogicT.h"

// COM object around a CFqTabCtrlExtLogic held by value. It uses the element template, not the
// container one, and adds only the button configuration, which goes straight to the inner logic.
class CFqCoTabCtrlExtLogic
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoTabCtrlExtLogic>,
      public IFqElementExtLogicImpl<CFqCoTabCtrlExtLogic, IFqTabCtrlExtLogic, &IID_IFqTabCtrlExtLogic>,
      public IFqEventSupporterImpl<CFqCoTabCtrlExtLogic>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoTabCtrlExtLogic> {
public:
    // As in ATL, the first entry also stands for IUnknown, so keep a plain interface entry there.
    BEGIN_COM_MAP(CFqCoTabCtrlExtLogic)
        COM_INTERFACE_ENTRY(IFqTabCtrlExtLogic)
        FQ_EXT_LOGIC_COM_ENTRIES(IFqTabCtrlExtLogic)
    END_COM_MAP()

    CFqCoTabCtrlExtLogic() { m_impl.SetOwner(static_cast<IFqTabCtrlExtLogic *>(this)); }

    CFqTabCtrlExtLogic &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    STDMETHOD(put_buttonConfig)(LPCWSTR config) override { return m_impl.put_buttonConfig(config); }

private:
    CFqTabCtrlExtLogic m_impl;
};
