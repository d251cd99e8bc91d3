// The COM class of CFqSizeGrip: forwards the element, frame and control interfaces to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSizeGrip.h"

class CFqCoSizeGrip : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSizeGrip>,
                public IFqControlImpl<CFqCoSizeGrip, IFqSizeGrip, &IID_IFqSizeGrip>,
                public IFqMsgHookSupporterImpl<CFqCoSizeGrip>,
                public IFqFrameMsgHandlerImpl<CFqCoSizeGrip>,
                public IFqCalcSizeSupporterImpl<CFqCoSizeGrip>,
                public IFqEventSupporterImpl<CFqCoSizeGrip>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSizeGrip> {
public:
    BEGIN_COM_MAP(CFqCoSizeGrip)
        COM_INTERFACE_ENTRY(IFqSizeGrip)
        COM_INTERFACE_ENTRY2(IFqControl, IFqSizeGrip)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqSizeGrip)
        COM_INTERFACE_ENTRY2(IFqElement, IFqSizeGrip)
        COM_INTERFACE_ENTRY2(IDispatch, IFqSizeGrip)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoSizeGrip::QueryImplementation)
    END_COM_MAP()

    CFqCoSizeGrip() { m_impl.SetOwner(static_cast<IFqSizeGrip *>(this)); }

    CFqSizeGrip &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoSizeGrip *>(self)->m_impl);
        return S_OK;
    }

    // The grip measures as its background, without padding.
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return m_impl.CalcSizeFromBackground(widthHint, heightHint, size);
    }

private:
    CFqSizeGrip m_impl;
};
