// The COM class of CFqMessageBox2: the standard window's chain and the box's own; its DoModal (the
// popup window's slot) is the box's, which prepares the parts before the modal loop.
#pragma once

#include "CFqCoStandardWin.h"
#include "CFqMessageBox2.h"
#include "FqMessageBox2Forward.h"

class CFqCoMessageBox2 : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoMessageBox2>,
                         public CFqScriptableT<FqForwardIFqMessageBox2<CFqCoMessageBox2,
                             IFqStandardWinImpl<CFqCoMessageBox2, IFqMessageBox2, &IID_IFqMessageBox2>>>,
                         public IFqMsgHookSupporterImpl<CFqCoMessageBox2>,
                         public IFqFrameMsgHandlerImpl<CFqCoMessageBox2>,
                         public IFqCalcSizeSupporterImpl<CFqCoMessageBox2>,
                         public IFqEventSupporterImpl<CFqCoMessageBox2>,
                         public IFqWinDropTargetImpl<CFqCoMessageBox2>,
                         public IFqWinFocusImpl<CFqCoMessageBox2>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoMessageBox2> {
public:
    BEGIN_COM_MAP(CFqCoMessageBox2)
        COM_INTERFACE_ENTRY(IFqMessageBox2)
        COM_INTERFACE_ENTRY2(IFqStandardWin, IFqMessageBox2)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqMessageBox2)
        FQ_WIN_COM_ENTRIES(CFqCoMessageBox2, IFqMessageBox2)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMessageBox2, CFqMessageBox2, IFqMessageBox2)
};
