// The standard toolbar's COM class: the control chain, IFqStandardToolbar, IFqItemContainer and
// IFqToolbarPriority forwarded to CFqStandardToolbar.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqStandardToolbar.h"
#include "FqLayoutForward.h"
#include "FqToolbarForward.h"

// The IFqStandardToolbar forwarder wraps IFqControlImpl, so toolbar and control methods share one
// chain of bases, while IFqItemContainer and IFqToolbarPriority each bring an IDispatchImpl of
// their own. Each forwarder takes the class itself as a template argument, so that it can get from
// its base back to the final object.
class CFqCoStandardToolbar
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoStandardToolbar>,
      public CFqScriptableT<FqForwardIFqStandardToolbar<CFqCoStandardToolbar,
          IFqControlImpl<CFqCoStandardToolbar, IFqStandardToolbar, &IID_IFqStandardToolbar>>>,
      public IFqMsgHookSupporterImpl<CFqCoStandardToolbar>,
      public IFqFrameMsgHandlerImpl<CFqCoStandardToolbar>,
      public IFqCalcSizeSupporterImpl<CFqCoStandardToolbar>,
      public IFqEventSupporterImpl<CFqCoStandardToolbar>,
      public FqForwardIFqItemContainer<CFqCoStandardToolbar,
          atl::IDispatchImpl<IFqItemContainer, &IID_IFqItemContainer, &LIBID_FqProxyLib>>,
      public FqForwardIFqToolbarPriority<CFqCoStandardToolbar,
          atl::IDispatchImpl<IFqToolbarPriority, &IID_IFqToolbarPriority, &LIBID_FqProxyLib>>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoStandardToolbar> {
public:
    // Deriving from the two side interfaces is not enough for QueryInterface to find them, so each
    // has its own entry here beside the shared control entries.
    BEGIN_COM_MAP(CFqCoStandardToolbar)
        COM_INTERFACE_ENTRY(IFqItemContainer)
        COM_INTERFACE_ENTRY(IFqToolbarPriority)
        FQ_CONTROL_COM_ENTRIES(CFqCoStandardToolbar, IFqStandardToolbar)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoStandardToolbar, CFqStandardToolbar, IFqStandardToolbar)
};
