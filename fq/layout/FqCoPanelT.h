// The COM side of a panel, in the coclass pattern of CFqCoFrame.h: IFqPanelImpl forwards IFqElement,
// IFqFrame and IFqPanel of an interface of the panel chain to the implementation (a CFqPanel). A panel
// coclass answers its own interface, IFqPanel, IFqFrame, IFqElement, IDispatch, the message-hook,
// frame-message and measuring supporters and IProvideClassInfo; never IFqControl.
#pragma once

#include "elements/frames/CFqCoFrame.h"
#include "FqGridPanel.h"

template <class T, class Itf, const IID *piid>
class IFqPanelImpl : public IFqFrameImpl<T, Itf, piid> {
public:
    STDMETHOD(DoLayout)() override { return static_cast<T *>(this)->GetImpl().DoLayout(); }
};

#define FQ_PANEL_COM_ENTRIES(cls, itf)                                  \
    COM_INTERFACE_ENTRY(itf)                                            \
    COM_INTERFACE_ENTRY2(IFqPanel, itf)                                 \
    COM_INTERFACE_ENTRY2(IFqFrame, itf)                                 \
    COM_INTERFACE_ENTRY2(IFqElement, itf)                               \
    COM_INTERFACE_ENTRY2(IDispatch, itf)                                \
    COM_INTERFACE_ENTRY(IFqMsgHookSupporter)                            \
    COM_INTERFACE_ENTRY(IFqFrameMsgHandler)                             \
    COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)                           \
    COM_INTERFACE_ENTRY(IProvideClassInfo)                              \
    COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &cls::QueryImplementation)

// The members every panel coclass has: the embedded implementation and the supporters' accessors.
#define FQ_PANEL_COCLASS_BODY(cls, impl, itf)                                              \
public:                                                                                    \
    cls() { m_impl.SetOwner(static_cast<itf *>(this)); }                                   \
    impl &GetImpl() { return m_impl; }                                                     \
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }          \
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)   \
    {                                                                                      \
        *out = static_cast<CFqFrame *>(&static_cast<cls *>(self)->m_impl);                \
        return S_OK;                                                                       \
    }                                                                                      \
                                                                                           \
private:                                                                                   \
    impl m_impl;                                                                           \
                                                                                           \
public:
