// The dock panel's coclass.
#pragma once

#include "CFqDockPanel.h"
#include "FqCoPanelT.h"
#include "FqLayout.h"

class CFqCoDockPanel : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoDockPanel>,
                       public CFqScriptableT<IFqPanelImpl<CFqCoDockPanel, IFqDockPanel, &IID_IFqDockPanel>>,
                       public IFqMsgHookSupporterImpl<CFqCoDockPanel>,
                       public IFqFrameMsgHandlerImpl<CFqCoDockPanel>,
                       public IFqCalcSizeSupporterImpl<CFqCoDockPanel>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoDockPanel> {
public:
    BEGIN_COM_MAP(CFqCoDockPanel)
        FQ_PANEL_COM_ENTRIES(CFqCoDockPanel, IFqDockPanel)
    END_COM_MAP()

    FQ_PANEL_COCLASS_BODY(CFqCoDockPanel, CFqDockPanel, IFqDockPanel)

    STDMETHOD(get_minFillSize)(SIZE *size) override { return m_impl.get_minFillSize(size); }
    STDMETHOD(put_minFillSize)(SIZE size) override { return m_impl.put_minFillSize(size); }
};
