// The COM class of CFqClientArea.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqClientArea.h"

class CFqCoClientArea : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoClientArea>,
                        public CFqScriptableT<IFqControlImpl<CFqCoClientArea, IFqClientArea, &IID_IFqClientArea>>,
                        public IFqMsgHookSupporterImpl<CFqCoClientArea>,
                        public IFqFrameMsgHandlerImpl<CFqCoClientArea>,
                        public IFqCalcSizeSupporterImpl<CFqCoClientArea>,
                        public IFqEventSupporterImpl<CFqCoClientArea>,
                        public CFqProvideClassInfoImpl<FqClass_CFqCoClientArea> {
public:
    BEGIN_COM_MAP(CFqCoClientArea)
        COM_INTERFACE_ENTRY(IFqClientArea)
        COM_INTERFACE_ENTRY2(IFqControl, IFqClientArea)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqClientArea)
        COM_INTERFACE_ENTRY2(IFqElement, IFqClientArea)
        COM_INTERFACE_ENTRY2(IDispatch, IFqClientArea)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoClientArea::QueryImplementation)
    END_COM_MAP()

    CFqCoClientArea() { m_impl.SetOwner(static_cast<IFqClientArea *>(this)); }

    CFqClientArea &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoClientArea *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(put_drawClientBkg)(BOOL v) override { return m_impl.put_drawClientBkg(v); }
    STDMETHOD(get_drawClientBkg)(BOOL *v) override { return m_impl.get_drawClientBkg(v); }

private:
    CFqClientArea m_impl;
};
