// The COM class of CFqGifAnimation.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqGifAnimation.h"

class CFqCoGifAnimation : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                          public atl::CComCoClass<CFqCoGifAnimation>,
                          public CFqScriptableT<IFqControlImpl<CFqCoGifAnimation, IFqGifAnimation, &IID_IFqGifAnimation>>,
                          public IFqMsgHookSupporterImpl<CFqCoGifAnimation>,
                          public IFqFrameMsgHandlerImpl<CFqCoGifAnimation>,
                          public IFqCalcSizeSupporterImpl<CFqCoGifAnimation>,
                          public IFqEventSupporterImpl<CFqCoGifAnimation>,
                          public CFqProvideClassInfoImpl<FqClass_CFqCoGifAnimation> {
public:
    BEGIN_COM_MAP(CFqCoGifAnimation)
        COM_INTERFACE_ENTRY(IFqGifAnimation)
        COM_INTERFACE_ENTRY2(IFqControl, IFqGifAnimation)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqGifAnimation)
        COM_INTERFACE_ENTRY2(IFqElement, IFqGifAnimation)
        COM_INTERFACE_ENTRY2(IDispatch, IFqGifAnimation)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoGifAnimation::QueryImplementation)
    END_COM_MAP()

    CFqCoGifAnimation() { m_impl.SetOwner(static_cast<IFqGifAnimation *>(this)); }

    CFqGifAnimation &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoGifAnimation *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(get_image)(BSTR *v) override { return m_impl.get_image(v); }
    STDMETHOD(put_image)(BSTR v) override { return m_impl.put_image(v); }
    STDMETHOD(get_drawFlag)(BOOL *v) override { return m_impl.get_drawFlag(v); }
    STDMETHOD(put_drawFlag)(BOOL v) override { return m_impl.put_drawFlag(v); }
    STDMETHOD(get_strech)(BOOL *v) override { return m_impl.get_strech(v); }
    STDMETHOD(put_strech)(BOOL v) override { return m_impl.put_strech(v); }
    STDMETHOD(get_playCount)(int *v) override { return m_impl.get_playCount(v); }
    STDMETHOD(put_playCount)(int v) override { return m_impl.put_playCount(v); }
    STDMETHOD(Play)() override { return m_impl.Play(); }
    STDMETHOD(Stop)() override { return m_impl.Stop(); }
    STDMETHOD(Rewind)() override { return m_impl.Rewind(); }

private:
    CFqGifAnimation m_impl;
};
