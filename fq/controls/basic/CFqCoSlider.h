// The COM class of CFqSlider: forwards the element, frame and control interfaces to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSlider.h"

class CFqCoSlider : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSlider>,
                public CFqScriptableT<IFqControlImpl<CFqCoSlider, IFqSlider, &IID_IFqSlider>>,
                public IFqMsgHookSupporterImpl<CFqCoSlider>,
                public IFqFrameMsgHandlerImpl<CFqCoSlider>,
                public IFqCalcSizeSupporterImpl<CFqCoSlider>,
                public IFqEventSupporterImpl<CFqCoSlider>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSlider> {
public:
    BEGIN_COM_MAP(CFqCoSlider)
        COM_INTERFACE_ENTRY(IFqSlider)
        COM_INTERFACE_ENTRY2(IFqControl, IFqSlider)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqSlider)
        COM_INTERFACE_ENTRY2(IFqElement, IFqSlider)
        COM_INTERFACE_ENTRY2(IDispatch, IFqSlider)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoSlider::QueryImplementation)
    END_COM_MAP()

    CFqCoSlider() { m_impl.SetOwner(static_cast<IFqSlider *>(this)); }

    CFqSlider &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoSlider *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(get_foreground)(IFqDraw **d) override { return m_impl.get_foreground(d); }
    STDMETHOD(put_foreground)(IFqDraw *d) override { return m_impl.put_foreground(d); }
    STDMETHOD(get_dragBackground)(IFqDraw **d) override { return m_impl.get_dragBackground(d); }
    STDMETHOD(put_dragBackground)(IFqDraw *d) override { return m_impl.put_dragBackground(d); }
    STDMETHOD(put_dragVisible)(BOOL v) override { return m_impl.put_dragVisible(v); }
    STDMETHOD(put_value)(int v) override { return m_impl.put_value(v); }
    STDMETHOD(get_value)(int *v) override { return m_impl.get_value(v); }
    STDMETHOD(put_foregroundValue)(int v) override { return m_impl.put_foregroundValue(v); }
    STDMETHOD(get_foregroundValue)(int *v) override { return m_impl.get_foregroundValue(v); }
    STDMETHOD(put_range)(int lo, int hi) override { return m_impl.put_range(lo, hi); }
    STDMETHOD(get_range)(int *lo, int *hi) override { return m_impl.get_range(lo, hi); }

private:
    CFqSlider m_impl;
};
