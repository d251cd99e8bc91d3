// The tab button's COM class: the control chain, IFqTabButton and IFqCheckable forwarded to
// CFqTabButton.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqTabButton.h"
#include "FqCheckableForward.h"
#include "FqTabCtrlForward.h"

// IFqCheckable stands beside the IFqTabButton chain with its own IDispatchImpl. It is the view of
// the tab that a check group works with: CFqTabButton passes it to the group whenever its pushed
// state flips, with 1 for pushed and 0 for unpushed.
class CFqCoTabButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoTabButton>,
                       public CFqScriptableT<FqForwardIFqTabButton<CFqCoTabButton,
                           IFqControlImpl<CFqCoTabButton, IFqTabButton, &IID_IFqTabButton>>>,
                       public IFqMsgHookSupporterImpl<CFqCoTabButton>,
                       public IFqFrameMsgHandlerImpl<CFqCoTabButton>,
                       public IFqCalcSizeSupporterImpl<CFqCoTabButton>,
                       public IFqEventSupporterImpl<CFqCoTabButton>,
                       public FqForwardIFqCheckable<CFqCoTabButton,
                           atl::IDispatchImpl<IFqCheckable, &IID_IFqCheckable, &LIBID_FqProxyLib>>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoTabButton> {
public:
    // The IFqCheckable entry has to stay, since a group that queries the button for that interface
    // would otherwise be refused.
    BEGIN_COM_MAP(CFqCoTabButton)
        COM_INTERFACE_ENTRY(IFqCheckable)
        FQ_CONTROL_COM_ENTRIES(CFqCoTabButton, IFqTabButton)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoTabButton, CFqTabButton, IFqTabButton)
};
