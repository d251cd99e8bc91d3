// The COM side of a control, in the coclass wrapper pattern of FqCoElementT.h and CFqCoFrame.h:
// IFqControlImpl forwards IFqElement, IFqFrame and IFqControl of an interface of the chain to the
// implementation (CFqControl or a class derived from it). Every control coclass is built from it with
// its own primary interface and implementation class; T provides GetImpl(), GetMsgHookSupporter() and
// GetEventSupporter().
#pragma once

#include "elements/frames/CFqCoFrame.h"
#include "CFqControl.h"
#include "FqControlForward.h"

template <class T, class Itf, const IID *piid>
using IFqControlImpl = FqForwardIFqControl<T, IFqFrameImpl<T, Itf, piid>>;

// The interface map of a control coclass: its own interface first, then the chain below it.
#define FQ_CONTROL_COM_ENTRIES(cls, itf)                                                                      \
    COM_INTERFACE_ENTRY(itf)                                                                                  \
    COM_INTERFACE_ENTRY2(IFqControl, itf)                                                                     \
    FQ_FRAME_COM_CHAIN(itf)                                                                                   \
    COM_INTERFACE_ENTRY(IFqEventSupporter)                                                                    \
    FQ_FRAME_COM_END(cls)

// The members every control and window coclass has: the frame family's and the event supporter.
#define FQ_CONTROL_COCLASS_BODY(cls, impl, itf)                                                               \
    FQ_FRAME_COCLASS_BODY(cls, impl, itf)                                                                     \
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

class CFqCoControl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoControl>,
                     public CFqScriptableT<IFqControlImpl<CFqCoControl, IFqControl, &IID_IFqControl>>,
                     public IFqMsgHookSupporterImpl<CFqCoControl>,
                     public IFqFrameMsgHandlerImpl<CFqCoControl>,
                     public IFqCalcSizeSupporterImpl<CFqCoControl>,
                     public IFqEventSupporterImpl<CFqCoControl>,
                     public CFqProvideClassInfoImpl<FqClass_CFqCoControl> {
public:
    BEGIN_COM_MAP(CFqCoControl)
        COM_INTERFACE_ENTRY(IFqControl)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqControl)
        COM_INTERFACE_ENTRY2(IFqElement, IFqControl)
        COM_INTERFACE_ENTRY2(IDispatch, IFqControl)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoControl::QueryImplementation)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoControl, CFqControl, IFqControl)
};

// The control implementation behind a control COM object of ours, or null.
CFqControl *FqControlImpl(IUnknown *control);
