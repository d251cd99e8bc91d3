// The COM class of the slider's thumb.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSliderDrag.h"

class CFqCoSliderDrag : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSliderDrag>,
                public CFqScriptableT<IFqControlImpl<CFqCoSliderDrag, IFqSliderDrag, &IID_IFqSliderDrag>>,
                public IFqMsgHookSupporterImpl<CFqCoSliderDrag>,
                public IFqFrameMsgHandlerImpl<CFqCoSliderDrag>,
                public IFqCalcSizeSupporterImpl<CFqCoSliderDrag>,
                public IFqEventSupporterImpl<CFqCoSliderDrag>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSliderDrag> {
public:
    BEGIN_COM_MAP(CFqCoSliderDrag)
        COM_INTERFACE_ENTRY(IFqSliderDrag)
        COM_INTERFACE_ENTRY2(IFqControl, IFqSliderDrag)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqSliderDrag)
        COM_INTERFACE_ENTRY2(IFqElement, IFqSliderDrag)
        COM_INTERFACE_ENTRY2(IDispatch, IFqSliderDrag)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoSliderDrag::QueryImplementation)
    END_COM_MAP()

    CFqCoSliderDrag() { m_impl.SetOwner(static_cast<IFqSliderDrag *>(this)); }

    CFqSliderDrag &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoSliderDrag *>(self)->m_impl);
        return S_OK;
    }


private:
    CFqSliderDrag m_impl;
};
