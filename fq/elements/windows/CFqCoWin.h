// The COM side of the window element: IFqWin (with the element, frame and control chain), the
// support interfaces of a control, IDropTarget and IFqWinFocus, each forwarded to CFqWin.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "CFqWin.h"
#include "FqControlForward.h"
#include "FqWinForward.h"

// IFqWinFocus over the window implementation.
template <class T>
using IFqWinFocusImpl =
    FqForwardIFqWinFocus<T, atl::IDispatchImpl<IFqWinFocus, &IID_IFqWinFocus, &LIBID_FqProxyLib>>;

template <class T>
class IFqWinDropTargetImpl : public IDropTarget {
public:
    STDMETHOD(DragEnter)(IDataObject *data, DWORD keys, POINTL point, DWORD *effect) override
    {
        return Win().DragEnter(data, keys, point, effect);
    }
    STDMETHOD(DragOver)(DWORD keys, POINTL point, DWORD *effect) override { return Win().DragOver(keys, point, effect); }
    STDMETHOD(DragLeave)() override { return Win().DragLeave(); }
    STDMETHOD(Drop)(IDataObject *data, DWORD keys, POINTL point, DWORD *effect) override
    {
        return Win().Drop(data, keys, point, effect);
    }

private:
    decltype(auto) Win() { return static_cast<T *>(this)->GetImpl(); }
};

// IFqWin's own methods over a window implementation; derived windows reuse it with their primary
// interface.
template <class T, class Itf, const IID *piid>
using IFqWinImpl = FqForwardIFqWin<T, IFqControlImpl<T, Itf, piid>>;

// The interface map of a window coclass below its own leading entries: IFqWin, the control chain, the
// supporters, drag and drop, the window focus, the class information and the implementation query.
#define FQ_WIN_COM_ENTRIES(cls, itf)                                                                          \
    COM_INTERFACE_ENTRY2(IFqWin, itf)                                                                         \
    COM_INTERFACE_ENTRY2(IFqControl, itf)                                                                     \
    FQ_FRAME_COM_CHAIN(itf)                                                                                   \
    COM_INTERFACE_ENTRY(IFqEventSupporter)                                                                    \
    COM_INTERFACE_ENTRY(IDropTarget)                                                                          \
    COM_INTERFACE_ENTRY(IFqWinFocus)                                                                          \
    FQ_FRAME_COM_END(cls)

class CFqCoWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                 public atl::CComCoClass<CFqCoWin>,
                 public CFqScriptableT<IFqWinImpl<CFqCoWin, IFqWin, &IID_IFqWin>>,
                 public IFqMsgHookSupporterImpl<CFqCoWin>,
                 public IFqFrameMsgHandlerImpl<CFqCoWin>,
                 public IFqCalcSizeSupporterImpl<CFqCoWin>,
                 public IFqEventSupporterImpl<CFqCoWin>,
                 public IFqWinDropTargetImpl<CFqCoWin>,
                 public IFqWinFocusImpl<CFqCoWin>,
                 public CFqProvideClassInfoImpl<FqClass_CFqCoWin> {
public:
    BEGIN_COM_MAP(CFqCoWin)
        COM_INTERFACE_ENTRY(IFqWin)
        COM_INTERFACE_ENTRY2(IFqControl, IFqWin)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqWin)
        COM_INTERFACE_ENTRY2(IFqElement, IFqWin)
        COM_INTERFACE_ENTRY2(IDispatch, IFqWin)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IDropTarget)
        COM_INTERFACE_ENTRY(IFqWinFocus)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoWin::QueryImplementation)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoWin, CFqWin, IFqWin)
};

// The window implementation behind a window COM object of ours, or null.
CFqWin *FqWinImpl(IUnknown *window);
