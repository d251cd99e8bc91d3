// The scrolling toolbar's COM class: the control chain, IFqToolbar and IFqItemContainer forwarded to
// CFqToolbar.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqToolbar.h"
#include "FqLayoutForward.h"
#include "FqToolbarForward.h"

// The IFqToolbar forwarder sits directly on IFqControlImpl, so the toolbar and control methods
// form one chain of bases. IFqItemContainer is a separate dual interface with its own
// IDispatchImpl, which gives the object more than one IDispatch base.
class CFqCoToolbar : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoToolbar>,
                     public CFqScriptableT<FqForwardIFqToolbar<CFqCoToolbar,
                         IFqControlImpl<CFqCoToolbar, IFqToolbar, &IID_IFqToolbar>>>,
                     public IFqMsgHookSupporterImpl<CFqCoToolbar>,
                     public IFqFrameMsgHandlerImpl<CFqCoToolbar>,
                     public IFqCalcSizeSupporterImpl<CFqCoToolbar>,
                     public IFqEventSupporterImpl<CFqCoToolbar>,
                     public FqForwardIFqItemContainer<CFqCoToolbar,
                         atl::IDispatchImpl<IFqItemContainer, &IID_IFqItemContainer, &LIBID_FqProxyLib>>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoToolbar> {
public:
    // IFqItemContainer is listed by hand because FQ_CONTROL_COM_ENTRIES is told only about the
    // main interface, IFqToolbar.
    BEGIN_COM_MAP(CFqCoToolbar)
        COM_INTERFACE_ENTRY(IFqItemContainer)
        FQ_CONTROL_COM_ENTRIES(CFqCoToolbar, IFqToolbar)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoToolbar, CFqToolbar, IFqToolbar)
};
