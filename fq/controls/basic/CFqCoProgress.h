// The COM class of CFqProgress: forwards the element, frame and control interfaces to it.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqProgress.h"

class CFqCoProgress : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoProgress>,
                public CFqScriptableT<IFqControlImpl<CFqCoProgress, IFqProgress, &IID_IFqProgress>>,
                public IFqMsgHookSupporterImpl<CFqCoProgress>,
                public IFqFrameMsgHandlerImpl<CFqCoProgress>,
                public IFqCalcSizeSupporterImpl<CFqCoProgress>,
                public IFqEventSupporterImpl<CFqCoProgress>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoProgress> {
public:
    BEGIN_COM_MAP(CFqCoProgress)
        COM_INTERFACE_ENTRY(IFqProgress)
        COM_INTERFACE_ENTRY2(IFqControl, IFqProgress)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqProgress)
        COM_INTERFACE_ENTRY2(IFqElement, IFqProgress)
        COM_INTERFACE_ENTRY2(IDispatch, IFqProgress)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoProgress::QueryImplementation)
    END_COM_MAP()

    CFqCoProgress() { m_impl.SetOwner(static_cast<IFqProgress *>(this)); }

    CFqProgress &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoProgress *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(put_range)(UINT rangeMin, UINT rangeMax) override { return m_impl.put_range(rangeMin, rangeMax); }
    STDMETHOD(get_range)(UINT *rangeMin, UINT *rangeMax) override { return m_impl.get_range(rangeMin, rangeMax); }
    STDMETHOD(put_position)(UINT position) override { return m_impl.put_position(position); }
    STDMETHOD(get_position)(UINT *position) override { return m_impl.get_position(position); }
    STDMETHOD(get_foreground)(IFqDraw **draw) override { return m_impl.get_foreground(draw); }
    STDMETHOD(put_foreground)(IFqDraw *draw) override { return m_impl.put_foreground(draw); }

private:
    CFqProgress m_impl;
};
