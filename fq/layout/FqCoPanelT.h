// The COM side of a panel, in the coclass pattern of CFqCoFrame.h: IFqPanelImpl forwards IFqElement,
// IFqFrame and IFqPanel of an interface of the panel chain to the implementation (a CFqPanel). A panel
// coclass answers its own interface, IFqPanel, IFqFrame, IFqElement, IDispatch, the message-hook,
// frame-message and measuring supporters and IProvideClassInfo; never IFqControl.
#pragma once

#include "elements/frames/CFqCoFrame.h"
#include "FqGridPanel.h"
#include "FqGridPanelForward.h"

template <class T, class Itf, const IID *piid>
using IFqPanelImpl = FqForwardIFqPanel<T, IFqFrameImpl<T, Itf, piid>>;

#define FQ_PANEL_COM_ENTRIES(cls, itf)                                                                        \
    COM_INTERFACE_ENTRY(itf)                                                                                  \
    COM_INTERFACE_ENTRY2(IFqPanel, itf)                                                                       \
    FQ_FRAME_COM_CHAIN(itf)                                                                                   \
    FQ_FRAME_COM_END(cls)

// The members every panel coclass has: the frame family's.
#define FQ_PANEL_COCLASS_BODY(cls, impl, itf) FQ_FRAME_COCLASS_BODY(cls, impl, itf)
