// The COM class of CFqRadioButtonGroup.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqRadioButtonGroup.h"

class CFqCoRadioButtonGroup : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                              public atl::CComCoClass<CFqCoRadioButtonGroup>,
                              public CFqScriptableT<IFqControlImpl<CFqCoRadioButtonGroup, IFqRadioButtonGroup, &IID_IFqRadioButtonGroup>>,
                              public IFqMsgHookSupporterImpl<CFqCoRadioButtonGroup>,
                              public IFqFrameMsgHandlerImpl<CFqCoRadioButtonGroup>,
                              public IFqCalcSizeSupporterImpl<CFqCoRadioButtonGroup>,
                              public IFqEventSupporterImpl<CFqCoRadioButtonGroup>,
                              public CFqProvideClassInfoImpl<FqClass_CFqCoRadioButtonGroup> {
public:
    BEGIN_COM_MAP(CFqCoRadioButtonGroup)
        COM_INTERFACE_ENTRY(IFqRadioButtonGroup)
        COM_INTERFACE_ENTRY2(IFqControl, IFqRadioButtonGroup)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqRadioButtonGroup)
        COM_INTERFACE_ENTRY2(IFqElement, IFqRadioButtonGroup)
        COM_INTERFACE_ENTRY2(IDispatch, IFqRadioButtonGroup)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoRadioButtonGroup::QueryImplementation)
    END_COM_MAP()

    CFqCoRadioButtonGroup() { m_impl.SetOwner(static_cast<IFqRadioButtonGroup *>(this)); }

    CFqRadioButtonGroup &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoRadioButtonGroup *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(get_checkedItem)(BSTR *name) override { return m_impl.get_checkedItem(name); }
    STDMETHOD(put_checkedItem)(BSTR name) override { return m_impl.put_checkedItem(name); }
    STDMETHOD(get_items)(IJvArray **) override { return E_NOTIMPL; }
    STDMETHOD(put_items)(IJvArray *items) override { return m_impl.put_items(items); }
    STDMETHOD(get_itemMargin)(RECT *margin) override { return m_impl.get_itemMargin(margin); }
    STDMETHOD(put_itemMargin)(int l, int t, int r, int b) override { return m_impl.put_itemMargin(l, t, r, b); }
    STDMETHOD(get_itemConfig)(BSTR *config) override { return m_impl.get_itemConfig(config); }
    STDMETHOD(put_itemConfig)(BSTR config) override { return m_impl.put_itemConfig(config); }
    STDMETHOD(get_orientation)(int *v) override { return m_impl.get_orientation(v); }
    STDMETHOD(put_orientation)(int v) override { return m_impl.put_orientation(v); }

private:
    CFqRadioButtonGroup m_impl;
};
