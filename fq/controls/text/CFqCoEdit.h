// The COM side of the text box. IFqEditImpl forwards the element chain and IFqEdit of an interface
// derived from IFqEdit to a CFqEdit (or a class derived from it): the edit's coclass and the spin
// control's are built from it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqEdit.h"
#include "FqEditForward.h"

template <class T, class Itf, const IID *piid>
using IFqEditImpl = FqForwardIFqEdit<T, IFqControlImpl<T, Itf, piid>>;

class CFqCoEdit : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<CFqCoEdit>,
                  public CFqScriptableT<IFqEditImpl<CFqCoEdit, IFqEdit, &IID_IFqEdit>>,
                  public IFqMsgHookSupporterImpl<CFqCoEdit>,
                  public IFqFrameMsgHandlerImpl<CFqCoEdit>,
                  public IFqCalcSizeSupporterImpl<CFqCoEdit>,
                  public IFqEventSupporterImpl<CFqCoEdit>,
                  public CFqProvideClassInfoImpl<FqClass_CFqCoEdit> {
public:
    BEGIN_COM_MAP(CFqCoEdit)
        FQ_CONTROL_COM_ENTRIES(CFqCoEdit, IFqEdit)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoEdit, CFqEdit, IFqEdit)
};
