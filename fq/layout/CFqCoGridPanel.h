// The grid panel's coclass.
#pragma once

#include "CFqGridPanel.h"
#include "FqCoPanelT.h"
#include "FqGridPanelForward.h"

// Joins the grid panel interface to the CFqGridPanel implementation. The forwarding layer sits
// directly on the panel layer, with no scripting wrapper around it; message hooks, frame messages
// and size calculation come in as separate bases.
class CFqCoGridPanel : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoGridPanel>,
                       public FqForwardIFqGridPanel<CFqCoGridPanel, IFqPanelImpl<CFqCoGridPanel, IFqGridPanel, &IID_IFqGridPanel>>,
                       public IFqMsgHookSupporterImpl<CFqCoGridPanel>,
                       public IFqFrameMsgHandlerImpl<CFqCoGridPanel>,
                       public IFqCalcSizeSupporterImpl<CFqCoGridPanel>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoGridPanel> {
public:
    // The shared panel entries are expanded for IFqGridPanel, the same interface that the body
    // macro below is given.
    BEGIN_COM_MAP(CFqCoGridPanel)
        FQ_PANEL_COM_ENTRIES(CFqCoGridPanel, IFqGridPanel)
    END_COM_MAP()

    FQ_PANEL_COCLASS_BODY(CFqCoGridPanel, CFqGridPanel, IFqGridPanel)

};
