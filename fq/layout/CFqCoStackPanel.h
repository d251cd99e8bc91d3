// The stack panel's coclass; it also answers IFqItemContainer, through which menus and lists sort it.
#pragma once

#include "CFqStackPanel.h"
#include "FqCoPanelT.h"
#include "FqLayoutForward.h"

// Joins two dispatch interfaces in one object: IFqStackPanel over the panel layer and
// IFqItemContainer over its own IDispatchImpl. Each has its own forwarding layer. IDispatch is
// thus inherited along two paths, and a plain conversion to it would be ambiguous.
class CFqCoStackPanel : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoStackPanel>,
                        public FqForwardIFqStackPanel<CFqCoStackPanel, IFqPanelImpl<CFqCoStackPanel, IFqStackPanel, &IID_IFqStackPanel>>,
                        public FqForwardIFqItemContainer<CFqCoStackPanel,
                            atl::IDispatchImpl<IFqItemContainer, &IID_IFqItemContainer, &LIBID_FqProxyLib>>,
                        public IFqMsgHookSupporterImpl<CFqCoStackPanel>,
                        public IFqFrameMsgHandlerImpl<CFqCoStackPanel>,
                        public IFqCalcSizeSupporterImpl<CFqCoStackPanel>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoStackPanel> {
public:
    // The item container is not among the shared panel entries, so it is listed by itself; without
    // this line QueryInterface would not find it.
    BEGIN_COM_MAP(CFqCoStackPanel)
        FQ_PANEL_COM_ENTRIES(CFqCoStackPanel, IFqStackPanel)
        COM_INTERFACE_ENTRY(IFqItemContainer)
    END_COM_MAP()

    FQ_PANEL_COCLASS_BODY(CFqCoStackPanel, CFqStackPanel, IFqStackPanel)

};
