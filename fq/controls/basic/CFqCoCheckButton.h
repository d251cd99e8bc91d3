// The COM class of CFqCheckButton: the element, frame and control interfaces, the button's own
// operations and IFqCheckable. Its measure is the button's own (no padding, no maximum).
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqCheckButton.h"

class CFqCoCheckButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoCheckButton>,
                         public CFqScriptableT<IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>>,
                         public IFqMsgHookSupporterImpl<CFqCoCheckButton>,
                         public IFqFrameMsgHandlerImpl<CFqCoCheckButton>,
                         public IFqCalcSizeSupporterImpl<CFqCoCheckButton>,
                         public IFqEventSupporterImpl<CFqCoCheckButton>,
                         public atl::IDispatchImpl<IFqCheckable, &IID_IFqCheckable, &LIBID_FqProxyLib>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoCheckButton> {
public:
    BEGIN_COM_MAP(CFqCoCheckButton)
        COM_INTERFACE_ENTRY(IFqCheckButton)
        COM_INTERFACE_ENTRY2(IFqControl, IFqCheckButton)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqCheckButton)
        COM_INTERFACE_ENTRY2(IFqElement, IFqCheckButton)
        COM_INTERFACE_ENTRY2(IDispatch, IFqCheckButton)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IFqCheckable)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoCheckButton::QueryImplementation)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoCheckButton, CFqCheckButton, IFqCheckButton)

    // IDispatch answers through the primary interface.
    STDMETHOD(GetTypeInfoCount)(UINT *count) override
    {
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::GetTypeInfoCount(count);
    }
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo **info) override
    {
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::GetTypeInfo(index, lcid, info);
    }
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override
    {
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::GetIDsOfNames(iid, names, count,
                                                                                                    lcid, ids);
    }
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                      EXCEPINFO *info, UINT *argError) override
    {
        return IFqControlImpl<CFqCoCheckButton, IFqCheckButton, &IID_IFqCheckButton>::Invoke(
            id, iid, lcid, flags, params, result, info, argError);
    }

    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return m_impl.CalcSize(widthHint, heightHint, size);
    }

#define FQ_CO_CHECK_TEXTURE(name)                                                                                   \
    STDMETHOD(get_##name)(BSTR * file) override { return m_impl.get_##name(file); }                                 \
    STDMETHOD(put_##name)(BSTR file) override { return m_impl.put_##name(file); }
    FQ_CO_CHECK_TEXTURE(uncheckedNormalTexture)
    FQ_CO_CHECK_TEXTURE(uncheckedHighlightTexture)
    FQ_CO_CHECK_TEXTURE(uncheckedPushedTexture)
    FQ_CO_CHECK_TEXTURE(checkedNormalTexture)
    FQ_CO_CHECK_TEXTURE(checkedHighlightTexture)
    FQ_CO_CHECK_TEXTURE(checkedPushedTexture)
    FQ_CO_CHECK_TEXTURE(halfcheckedNormalTexture)
    FQ_CO_CHECK_TEXTURE(halfcheckedHighlightTexture)
    FQ_CO_CHECK_TEXTURE(halfcheckedPushedTexture)
#undef FQ_CO_CHECK_TEXTURE
    STDMETHOD(get_radio)(BOOL *v) override { return m_impl.get_radio(v); }
    STDMETHOD(put_radio)(BOOL v) override { return m_impl.put_radio(v); }
    STDMETHOD(get_threeState)(BOOL *v) override { return m_impl.get_threeState(v); }
    STDMETHOD(put_threeState)(BOOL v) override { return m_impl.put_threeState(v); }
    STDMETHOD(get_clrText)(DWORD *v) override { return m_impl.get_clrText(v); }
    STDMETHOD(put_clrText)(DWORD v) override { return m_impl.put_clrText(v); }
    STDMETHOD(get_font)(IFqFont **v) override { return m_impl.get_font(v); }
    STDMETHOD(put_font)(IFqFont *v) override { return m_impl.put_font(v); }
    STDMETHOD(get_state)(BYTE *v) override { return m_impl.get_state(v); }
    STDMETHOD(put_state)(int v) override { return m_impl.put_state(v); }
    // One slot pair serves IFqCheckButton and IFqCheckable: the check value set, then a repaint.
    STDMETHOD(get_check)(int *v) override { return m_impl.GetCheckable(v); }
    STDMETHOD(put_check)(int v) override { return m_impl.PutCheckable(v); }
    STDMETHOD(get_text)(BSTR *v) override { return m_impl.get_text(v); }
    STDMETHOD(put_text)(BSTR v) override { return m_impl.put_text(v); }
    STDMETHOD(SetCheckGroup)(IFqMutexLogic *group) override { return m_impl.SetCheckGroup(group); }
};
