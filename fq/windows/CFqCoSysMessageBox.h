// The COM class of CFqSysMessageBox: IFqSysMessageBox derives IFqStandardWin, not IFqMessageBox.
#pragma once

#include "CFqCoStandardWin.h"
#include "CFqSysMessageBox.h"
#include "FqMessageBoxForward.h"

// The chain puts the system box's forwarder straight on IFqStandardWinImpl, so IFqMessageBoxImpl
// and its two DoModal overloads play no part. The window bases below it match those of the other
// box classes.
class CFqCoSysMessageBox : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoSysMessageBox>,
                           public CFqScriptableT<FqForwardIFqSysMessageBox<CFqCoSysMessageBox,
                               IFqStandardWinImpl<CFqCoSysMessageBox, IFqSysMessageBox, &IID_IFqSysMessageBox>>>,
                           public IFqMsgHookSupporterImpl<CFqCoSysMessageBox>,
                           public IFqFrameMsgHandlerImpl<CFqCoSysMessageBox>,
                           public IFqCalcSizeSupporterImpl<CFqCoSysMessageBox>,
                           public IFqEventSupporterImpl<CFqCoSysMessageBox>,
                           public IFqWinDropTargetImpl<CFqCoSysMessageBox>,
                           public IFqWinFocusImpl<CFqCoSysMessageBox>,
                           public CFqProvideClassInfoImpl<FqClass_CFqCoSysMessageBox> {
public:
    // Each cast goes through IFqSysMessageBox, the only base that holds the standard and popup
    // window slots; naming another interface as the path would not compile or would pick the wrong
    // base.
    BEGIN_COM_MAP(CFqCoSysMessageBox)
        COM_INTERFACE_ENTRY(IFqSysMessageBox)
        COM_INTERFACE_ENTRY2(IFqStandardWin, IFqSysMessageBox)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqSysMessageBox)
        FQ_WIN_COM_ENTRIES(CFqCoSysMessageBox, IFqSysMessageBox)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSysMessageBox, CFqSysMessageBox, IFqSysMessageBox)
};
