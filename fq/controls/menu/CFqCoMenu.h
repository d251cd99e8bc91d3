// The COM class of the native menu: the control chain and IFqMenu forwarded to CFqMenu.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqMenu.h"
#include "FqMenuForward.h"

// The scriptable base wraps one chain: the IFqMenu forwarder sits on the control implementation,
// so menu and control calls arrive through the same IFqMenu pointer. Hooks, frame messages, size
// calculation and events come from separate bases, each taking this class as its template
// argument.
class CFqCoMenu : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<CFqCoMenu>,
                  public CFqScriptableT<FqForwardIFqMenu<CFqCoMenu, IFqControlImpl<CFqCoMenu, IFqMenu, &IID_IFqMenu>>>,
                  public IFqMsgHookSupporterImpl<CFqCoMenu>,
                  public IFqFrameMsgHandlerImpl<CFqCoMenu>,
                  public IFqCalcSizeSupporterImpl<CFqCoMenu>,
                  public IFqEventSupporterImpl<CFqCoMenu>,
                  public CFqProvideClassInfoImpl<FqClass_CFqCoMenu> {
public:
    BEGIN_COM_MAP(CFqCoMenu)
        FQ_CONTROL_COM_ENTRIES(CFqCoMenu, IFqMenu)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoMenu, CFqMenu, IFqMenu)
};
