// The COM class of CFqComboBoxPearl: the element, frame and control interfaces and the pearl box's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboBoxPearl.h"
#include "FqComboBoxPearlForward.h"

// The first chain nests three layers: IFqControlImpl implements the control side of
// IFqComboBoxPearl, the forwarder sits over it and the scriptable layer is outermost. The
// supporter interfaces are separate bases beside that chain, and the bases take the class itself
// as a template argument.
class CFqCoComboBoxPearl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoComboBoxPearl>,
                           public CFqScriptableT<FqForwardIFqComboBoxPearl<CFqCoComboBoxPearl,
                               IFqControlImpl<CFqCoComboBoxPearl, IFqComboBoxPearl, &IID_IFqComboBoxPearl>>>,
                           public IFqMsgHookSupporterImpl<CFqCoComboBoxPearl>,
                           public IFqFrameMsgHandlerImpl<CFqCoComboBoxPearl>,
                           public IFqCalcSizeSupporterImpl<CFqCoComboBoxPearl>,
                           public IFqEventSupporterImpl<CFqCoComboBoxPearl>,
                           public CFqProvideClassInfoImpl<FqClass_CFqCoComboBoxPearl> {
public:
    // Deriving from an interface is not enough: QueryInterface finds it only through an entry in
    // this map.
    BEGIN_COM_MAP(CFqCoComboBoxPearl)
        FQ_CONTROL_COM_ENTRIES(CFqCoComboBoxPearl, IFqComboBoxPearl)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoComboBoxPearl, CFqComboBoxPearl, IFqComboBoxPearl)
};
