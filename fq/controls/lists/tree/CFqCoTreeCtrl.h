// The COM class of CFqTreeCtrl: IFqTreeCtrl and the item host forwarded to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqTreeCtrl.h"
#include "FqTreeForward.h"

// Wraps a tree element in one COM object: the forwarding templates supply the methods of the tree
// interface and of the item host, and the coclass macro names the element class they end in. The
// two interfaces come in through separate bases, so a cast to IUnknown has to name the one it goes
// through.
class CFqCoTreeCtrl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoTreeCtrl>,
                      public CFqScriptableT<FqForwardIFqTreeCtrl<CFqCoTreeCtrl,
                          IFqControlImpl<CFqCoTreeCtrl, IFqTreeCtrl, &IID_IFqTreeCtrl>>>,
                      public FqForwardIFqTreeItemHost<CFqCoTreeCtrl,
                          atl::IDispatchImpl<IFqTreeItemHost, &IID_IFqTreeItemHost, &LIBID_FqProxyLib>>,
                      public IFqMsgHookSupporterImpl<CFqCoTreeCtrl>,
                      public IFqFrameMsgHandlerImpl<CFqCoTreeCtrl>,
                      public IFqCalcSizeSupporterImpl<CFqCoTreeCtrl>,
                      public IFqEventSupporterImpl<CFqCoTreeCtrl>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoTreeCtrl> {
public:
    // QueryInterface answers from this table and not from the base list, so a newly added base
    // interface also needs an entry.
    BEGIN_COM_MAP(CFqCoTreeCtrl)
        // The primary interface first: it is the object's identity.
        COM_INTERFACE_ENTRY(IFqTreeCtrl)
        COM_INTERFACE_ENTRY(IFqTreeItemHost)
        FQ_CONTROL_COM_ENTRIES(CFqCoTreeCtrl, IFqTreeCtrl)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoTreeCtrl, CFqTreeCtrl, IFqTreeCtrl)
};
