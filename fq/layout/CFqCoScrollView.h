// The scroll view's coclass.
#pragma once

#include "CFqScrollView.h"
#include "elements/controls/CFqCoControl.h"
#include "FqLayoutForward.h"

// Exposes a CFqScrollView as a COM control. Calls on IFqScrollView come in through the forwarding
// layer, while the scroll view itself is a member that gets this object as its owner on
// construction. Its lifetime is therefore exactly that of the COM object.
class CFqCoScrollView : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoScrollView>,
                        public FqForwardIFqScrollView<CFqCoScrollView,
                            IFqControlImpl<CFqCoScrollView, IFqScrollView, &IID_IFqScrollView>>,
                        public IFqMsgHookSupporterImpl<CFqCoScrollView>,
                        public IFqFrameMsgHandlerImpl<CFqCoScrollView>,
                        public IFqCalcSizeSupporterImpl<CFqCoScrollView>,
                        public IFqEventSupporterImpl<CFqCoScrollView>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoScrollView> {
public:
    // The base interfaces go through IFqScrollView, which fixes the inheritance path. The last
    // entry is no interface: it runs a function that gives out the implementation.
    BEGIN_COM_MAP(CFqCoScrollView)
        COM_INTERFACE_ENTRY(IFqScrollView)
        COM_INTERFACE_ENTRY2(IFqControl, IFqScrollView)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqScrollView)
        COM_INTERFACE_ENTRY2(IFqElement, IFqScrollView)
        COM_INTERFACE_ENTRY2(IDispatch, IFqScrollView)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoScrollView::QueryImplementation)
    END_COM_MAP()

    CFqCoScrollView() { m_impl.SetOwner(static_cast<IFqScrollView *>(this)); }

    CFqScrollView &GetImpl() { return m_impl; }
    // The hook and event supporters belong to the scroll view; these getters make them available
    // under the names shared by the control coclasses.
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }
    // Stores a CFqFrame pointer to the member, without adding a reference. It is valid only as
    // long as the caller keeps this object alive by other means, and must be cast back to
    // CFqFrame.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        FqIntroduceFaces(static_cast<CFqCoScrollView *>(self));
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoScrollView *>(self)->m_impl);
        return S_OK;
    }

private:
    CFqScrollView m_impl;
};
