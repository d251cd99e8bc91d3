// The COM class of CFqHotKey: forwards the element, frame and control interfaces and IFqHotKey to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqHotKey.h"
#include "FqHotKeyForward.h"

// Joins CFqHotKey to COM without code of its own. CComObjectRootEx guards the reference count as
// its thread model asks, CComCoClass supplies the default class factory, and the forwarding chain
// carries the calls of IFqHotKey.
class CFqCoHotKey : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoHotKey>,
                    public CFqScriptableT<FqForwardIFqHotKey<CFqCoHotKey,
                        IFqControlImpl<CFqCoHotKey, IFqHotKey, &IID_IFqHotKey>>>,
                    public IFqMsgHookSupporterImpl<CFqCoHotKey>,
                    public IFqFrameMsgHandlerImpl<CFqCoHotKey>,
                    public IFqCalcSizeSupporterImpl<CFqCoHotKey>,
                    public IFqEventSupporterImpl<CFqCoHotKey>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoHotKey> {
public:
    // The class and interface named here must match those given to the base chain.
    BEGIN_COM_MAP(CFqCoHotKey)
        FQ_CONTROL_COM_ENTRIES(CFqCoHotKey, IFqHotKey)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoHotKey, CFqHotKey, IFqHotKey)
};
