// The COM class of CFqComboButton: the element, frame and control interfaces and the combo button's own.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqComboButton.h"

class CFqCoComboButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoComboButton>,
                public CFqScriptableT<IFqControlImpl<CFqCoComboButton, IFqComboButton, &IID_IFqComboButton>>,
                public IFqMsgHookSupporterImpl<CFqCoComboButton>,
                public IFqFrameMsgHandlerImpl<CFqCoComboButton>,
                public IFqCalcSizeSupporterImpl<CFqCoComboButton>,
                public IFqEventSupporterImpl<CFqCoComboButton>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoComboButton> {
public:
    BEGIN_COM_MAP(CFqCoComboButton)
        COM_INTERFACE_ENTRY(IFqComboButton)
        COM_INTERFACE_ENTRY2(IFqControl, IFqComboButton)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqComboButton)
        COM_INTERFACE_ENTRY2(IFqElement, IFqComboButton)
        COM_INTERFACE_ENTRY2(IDispatch, IFqComboButton)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoComboButton::QueryImplementation)
    END_COM_MAP()

    CFqCoComboButton() { m_impl.SetOwner(static_cast<IFqComboButton *>(this)); }

    CFqComboButton &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoComboButton *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(get_text)(BSTR *v) override { return m_impl.get_text(v); }
    STDMETHOD(put_text)(BSTR v) override { return m_impl.put_text(v); }
    STDMETHOD(get_font)(IFqFont **v) override { return m_impl.get_font(v); }
    STDMETHOD(put_font)(IFqFont *v) override { return m_impl.put_font(v); }
    STDMETHOD(get_clrText)(DWORD *v) override { return m_impl.get_clrText(v); }
    STDMETHOD(put_clrText)(DWORD v) override { return m_impl.put_clrText(v); }
    STDMETHOD(get_texture)(BSTR *v) override { return m_impl.get_texture(v); }
    STDMETHOD(put_texture)(BSTR v) override { return m_impl.put_texture(v); }
    STDMETHOD(get_arrow)(BSTR *v) override { return m_impl.get_arrow(v); }
    STDMETHOD(put_arrow)(BSTR v) override { return m_impl.put_arrow(v); }
    STDMETHOD(get_textimagerelation)(int *v) override { return m_impl.get_textimagerelation(v); }
    STDMETHOD(put_textimagerelation)(int v) override { return m_impl.put_textimagerelation(v); }
    STDMETHOD(get_internalGap)(int *v) override { return m_impl.get_internalGap(v); }
    STDMETHOD(put_internalGap)(int v) override { return m_impl.put_internalGap(v); }
    STDMETHOD(get_arrowGap)(int *v) override { return m_impl.get_arrowGap(v); }
    STDMETHOD(put_arrowGap)(int v) override { return m_impl.put_arrowGap(v); }
    STDMETHOD(put_buttonNormalBackground)(IFqDraw *d) override { return Part(0, FQCOMBO_BUTTON_MASK, d); }
    STDMETHOD(get_buttonNormalBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_buttonHighlightBackground)(IFqDraw *d) override
    {
        return Part(FQCOMBO_BUTTON_HOT, FQCOMBO_BUTTON_MASK, d);
    }
    STDMETHOD(get_buttonHighlightBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_buttonPushedBackground)(IFqDraw *d) override
    {
        return Part(FQCOMBO_BUTTON_PUSHED, FQCOMBO_BUTTON_MASK, d);
    }
    STDMETHOD(get_buttonPushedBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_arrowNormalBackground)(IFqDraw *d) override { return Part(0, FQCOMBO_ARROW_MASK, d); }
    STDMETHOD(get_arrowNormalBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_arrowHighlightBackground)(IFqDraw *d) override
    {
        return Part(FQCOMBO_ARROW_HOT, FQCOMBO_ARROW_MASK, d);
    }
    STDMETHOD(get_arrowHighlightBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_arrowPushedBackground)(IFqDraw *d) override
    {
        return Part(FQCOMBO_ARROW_PUSHED, FQCOMBO_ARROW_MASK, d);
    }
    STDMETHOD(get_arrowPushedBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(get_visualState)(int *v) override { return m_impl.get_visualState(v); }
    STDMETHOD(put_state)(int v) override { return m_impl.put_state(v); }
    STDMETHOD(get_border)(int *l, int *t, int *r, int *b) override { return m_impl.get_border(l, t, r, b); }
    STDMETHOD(put_border)(int l, int t, int r, int b) override { return m_impl.put_border(l, t, r, b); }
    STDMETHOD(get_style)(int *v) override { return m_impl.get_style(v); }
    STDMETHOD(put_style)(int v) override { return m_impl.put_style(v); }
    STDMETHOD(get_textHidden)(BOOL *v) override { return m_impl.get_textHidden(v); }
    STDMETHOD(put_textHidden)(BOOL v) override { return m_impl.put_textHidden(v); }
    STDMETHOD(get_textureHidden)(BOOL *v) override { return m_impl.get_textureHidden(v); }
    STDMETHOD(put_textureHidden)(BOOL v) override { return m_impl.put_textureHidden(v); }
    // The control's highlight background is bound to the pushed button part over a highlighted control too.
    STDMETHOD(put_highlightBackground)(IFqDraw *d) override
    {
        m_impl.SetStateDraw(FQCOMBO_BUTTON_PUSHED | FQSTATE_HIGHLIGHT, d, FQCOMBO_BUTTON_MASK | FQSTATE_VISUAL_MASK);
        return m_impl.CFqControl::put_highlightBackground(d);
    }

private:
    HRESULT Part(int key, int mask, IFqDraw *draw) { return m_impl.PutPartBackground(key, mask, draw); }

    CFqComboButton m_impl;
};
