// The COM class of CFqSpinControl: IFqSpinControl with the edit's operations first (IFqEditImpl).
#pragma once

#include "CFqCoEdit.h"
#include "CFqSpinControl.h"

class CFqCoSpinControl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoSpinControl>,
                         public CFqScriptableT<IFqEditImpl<CFqCoSpinControl, IFqSpinControl, &IID_IFqSpinControl>>,
                         public IFqMsgHookSupporterImpl<CFqCoSpinControl>,
                         public IFqFrameMsgHandlerImpl<CFqCoSpinControl>,
                         public IFqCalcSizeSupporterImpl<CFqCoSpinControl>,
                         public IFqEventSupporterImpl<CFqCoSpinControl>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoSpinControl> {
public:
    BEGIN_COM_MAP(CFqCoSpinControl)
        COM_INTERFACE_ENTRY(IFqSpinControl)
        COM_INTERFACE_ENTRY2(IFqEdit, IFqSpinControl)
        COM_INTERFACE_ENTRY2(IFqControl, IFqSpinControl)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqSpinControl)
        COM_INTERFACE_ENTRY2(IFqElement, IFqSpinControl)
        COM_INTERFACE_ENTRY2(IDispatch, IFqSpinControl)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoSpinControl::QueryImplementation)
    END_COM_MAP()

    CFqCoSpinControl() { m_impl.SetOwner(static_cast<IFqSpinControl *>(this)); }

    CFqSpinControl &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoSpinControl *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(put_basePos)(int v) override { return m_impl.put_basePos(v); }
    STDMETHOD(get_basePos)(int *v) override { return m_impl.get_basePos(v); }
    STDMETHOD(put_lowerPos)(int v) override { return m_impl.put_lowerPos(v); }
    STDMETHOD(get_lowerPos)(int *v) override { return m_impl.get_lowerPos(v); }
    STDMETHOD(put_upperPos)(int v) override { return m_impl.put_upperPos(v); }
    STDMETHOD(get_upperPos)(int *v) override { return m_impl.get_upperPos(v); }
    STDMETHOD(put_queryMethod)(IFqSpinQuery *v) override { return m_impl.put_queryMethod(v); }
    STDMETHOD(get_queryMethod)(IFqSpinQuery **v) override { return m_impl.get_queryMethod(v); }
    STDMETHOD(put_upbuttonConfig)(BSTR v) override { return m_impl.put_upbuttonConfig(v); }
    STDMETHOD(get_upbuttonConfig)(BSTR *v) override { return m_impl.get_upbuttonConfig(v); }
    STDMETHOD(put_downbuttonConfig)(BSTR v) override { return m_impl.put_downbuttonConfig(v); }
    STDMETHOD(get_downbuttonConfig)(BSTR *v) override { return m_impl.get_downbuttonConfig(v); }

private:
    CFqSpinControl m_impl;
};
