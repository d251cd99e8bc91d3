// The COM class of the popup menu item: the control chain and IFqMenuItemEx forwarded to
// CFqMenuItemEx.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqMenuItemEx.h"
#include "FqMenuExForward.h"

// Unlike CFqCoMenuItem, this item is a full control: its chain ends in IFqControlImpl, and it
// takes the hook, frame message, size and event bases that go with one.
class CFqCoMenuItemEx : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoMenuItemEx>,
                        public CFqScriptableT<FqForwardIFqMenuItemEx<CFqCoMenuItemEx,
                            IFqControlImpl<CFqCoMenuItemEx, IFqMenuItemEx, &IID_IFqMenuItemEx>>>,
                        public IFqMsgHookSupporterImpl<CFqCoMenuItemEx>,
                        public IFqFrameMsgHandlerImpl<CFqCoMenuItemEx>,
                        public IFqCalcSizeSupporterImpl<CFqCoMenuItemEx>,
                        public IFqEventSupporterImpl<CFqCoMenuItemEx>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoMenuItemEx> {
public:
    // The shared control entries are listed through IFqMenuItemEx, the interface the whole chain
    // is built on, so one pointer serves the item and its control base.
    BEGIN_COM_MAP(CFqCoMenuItemEx)
        FQ_CONTROL_COM_ENTRIES(CFqCoMenuItemEx, IFqMenuItemEx)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMenuItemEx, CFqMenuItemEx, IFqMenuItemEx)
};
