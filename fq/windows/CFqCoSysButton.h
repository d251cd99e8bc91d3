// The COM class of CFqSysButton: the control's interfaces, its own IFqSysButton slots and its own
// measuring (no padding, no "maxAutoSize").
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSysButton.h"

class CFqCoSysButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoSysButton>,
                       public CFqScriptableT<IFqControlImpl<CFqCoSysButton, IFqSysButton, &IID_IFqSysButton>>,
                       public IFqMsgHookSupporterImpl<CFqCoSysButton>,
                       public IFqFrameMsgHandlerImpl<CFqCoSysButton>,
                       public IFqCalcSizeSupporterImpl<CFqCoSysButton>,
                       public IFqEventSupporterImpl<CFqCoSysButton>,
                       public CFqProvideClassInfoImpl<FqClass_CFqCoSysButton> {
public:
    BEGIN_COM_MAP(CFqCoSysButton)
        COM_INTERFACE_ENTRY(IFqSysButton)
        COM_INTERFACE_ENTRY2(IFqControl, IFqSysButton)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqSysButton)
        COM_INTERFACE_ENTRY2(IFqElement, IFqSysButton)
        COM_INTERFACE_ENTRY2(IDispatch, IFqSysButton)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoSysButton::QueryImplementation)
    END_COM_MAP()

    CFqCoSysButton() { m_impl.SetOwner(static_cast<IFqSysButton *>(this)); }

    CFqSysButton &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoSysButton *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return m_impl.CalcGroupSize(widthHint, heightHint, size);
    }

    STDMETHOD(ShowRestored)() override { return m_impl.ShowRestored(); }
    STDMETHOD(ShowMaximized)() override { return m_impl.ShowMaximized(); }
    STDMETHOD(put_style)(int v) override { return m_impl.put_style(v); }
    STDMETHOD(put_maximizeConfig)(BSTR v) override { return m_impl.put_maximizeConfig(v); }
    STDMETHOD(put_minimizeConfig)(BSTR v) override { return m_impl.put_minimizeConfig(v); }
    STDMETHOD(put_closeConfig)(BSTR v) override { return m_impl.put_closeConfig(v); }
    STDMETHOD(put_gapMinMax)(int v) override { return m_impl.put_gapMinMax(v); }
    STDMETHOD(put_gapMaxClose)(int v) override { return m_impl.put_gapMaxClose(v); }

private:
    CFqSysButton m_impl;
};
