// The tab control's COM class: the control chain, IFqTabCtrl over IFqToolbar and IFqItemContainer
// forwarded to CFqTabCtrl.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqTabCtrl.h"
#include "FqLayoutForward.h"
#include "FqTabCtrlForward.h"
#include "FqToolbarForward.h"

// Two forwarders are nested around IFqControlImpl, the one for IFqToolbar inside the one for
// IFqTabCtrl. The innermost base implements IFqTabCtrl, so the tab methods and the toolbar methods
// sit in one chain and IFqToolbar needs no IDispatchImpl of its own.
class CFqCoTabCtrl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoTabCtrl>,
                     public CFqScriptableT<FqForwardIFqTabCtrl<CFqCoTabCtrl, FqForwardIFqToolbar<CFqCoTabCtrl,
                         IFqControlImpl<CFqCoTabCtrl, IFqTabCtrl, &IID_IFqTabCtrl>>>>,
                     public IFqMsgHookSupporterImpl<CFqCoTabCtrl>,
                     public IFqFrameMsgHandlerImpl<CFqCoTabCtrl>,
                     public IFqCalcSizeSupporterImpl<CFqCoTabCtrl>,
                     public IFqEventSupporterImpl<CFqCoTabCtrl>,
                     public FqForwardIFqItemContainer<CFqCoTabCtrl,
                         atl::IDispatchImpl<IFqItemContainer, &IID_IFqItemContainer, &LIBID_FqProxyLib>>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoTabCtrl> {
public:
    // COM_INTERFACE_ENTRY2 answers a query for IFqToolbar by casting through IFqTabCtrl, so both
    // interfaces lead to the same chain. This lets a client that knows only IFqToolbar work with a
    // tab control.
    BEGIN_COM_MAP(CFqCoTabCtrl)
        COM_INTERFACE_ENTRY2(IFqToolbar, IFqTabCtrl)
        COM_INTERFACE_ENTRY(IFqItemContainer)
        FQ_CONTROL_COM_ENTRIES(CFqCoTabCtrl, IFqTabCtrl)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoTabCtrl, CFqTabCtrl, IFqTabCtrl)
};
