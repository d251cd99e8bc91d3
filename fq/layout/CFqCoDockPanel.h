// The dock panel's coclass.
#pragma once

#include "CFqDockPanel.h"
#include "FqCoPanelT.h"
#include "FqLayout.h"
#include "FqLayoutForward.h"

// Joins the dock panel interface to the CFqDockPanel implementation. The panel layer is wrapped by
// the forwarding layer and that by the scripting layer; the bases take this class as a template
// argument, so they can reach its members without virtual calls.
class CFqCoDockPanel : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoDockPanel>,
                       public CFqScriptableT<FqForwardIFqDockPanel<CFqCoDockPanel,
                           IFqPanelImpl<CFqCoDockPanel, IFqDockPanel, &IID_IFqDockPanel>>>,
                       public IFqMsgHookSupporterImpl<CFqCoDockPanel>,
                       public IFqFrameMsgHandlerImpl<CFqCoDockPanel>,
                       public IFqCalcSizeSupporterImpl<CFqCoDockPanel>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoDockPanel> {
public:
    // An interface added to the base list also needs an entry here, or QueryInterface will not
    // find it.
    BEGIN_COM_MAP(CFqCoDockPanel)
        FQ_PANEL_COM_ENTRIES(CFqCoDockPanel, IFqDockPanel)
    END_COM_MAP()

    FQ_PANEL_COCLASS_BODY(CFqCoDockPanel, CFqDockPanel, IFqDockPanel)

};
