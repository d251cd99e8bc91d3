// The button's COM class: forwards the element, frame and control interfaces to CFqButton and
// implements the button's own operations.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqButton.h"

class CFqCoButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoButton>,
                    public CFqScriptableT<IFqControlImpl<CFqCoButton, IFqButton, &IID_IFqButton>>,
                    public IFqMsgHookSupporterImpl<CFqCoButton>,
                    public IFqFrameMsgHandlerImpl<CFqCoButton>,
                    public IFqCalcSizeSupporterImpl<CFqCoButton>,
                    public IFqEventSupporterImpl<CFqCoButton>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoButton> {
public:
    BEGIN_COM_MAP(CFqCoButton)
        COM_INTERFACE_ENTRY(IFqButton)
        COM_INTERFACE_ENTRY2(IFqControl, IFqButton)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqButton)
        COM_INTERFACE_ENTRY2(IFqElement, IFqButton)
        COM_INTERFACE_ENTRY2(IDispatch, IFqButton)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoButton::QueryImplementation)
    END_COM_MAP()

    CFqCoButton() { m_impl.SetOwner(static_cast<IFqButton *>(this)); }

    CFqButton &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoButton *>(self)->m_impl);
        return S_OK;
    }

    STDMETHOD(get_text)(BSTR *v) override { return m_impl.get_text(v); }
    STDMETHOD(put_text)(BSTR v) override { return m_impl.put_text(v); }
    STDMETHOD(get_text2)(BSTR *v) override { return m_impl.get_text2(v); }
    STDMETHOD(put_text2)(BSTR v) override { return m_impl.put_text2(v); }
    STDMETHOD(get_normalColor)(DWORD *v) override { return m_impl.get_normalColor(v); }
    STDMETHOD(put_normalColor)(DWORD v) override { return m_impl.put_normalColor(v); }
    STDMETHOD(get_highlightColor)(DWORD *v) override { return m_impl.get_highlightColor(v); }
    STDMETHOD(put_highlightColor)(DWORD v) override { return m_impl.put_highlightColor(v); }
    STDMETHOD(get_pushedColor)(DWORD *v) override { return m_impl.get_pushedColor(v); }
    STDMETHOD(put_pushedColor)(DWORD v) override { return m_impl.put_pushedColor(v); }
    STDMETHOD(get_toolTip2)(BSTR *v) override { return m_impl.get_toolTip2(v); }
    STDMETHOD(put_toolTip2)(BSTR v) override { return m_impl.put_toolTip2(v); }
    STDMETHOD(get_textHidden)(BOOL *v) override { return m_impl.get_textHidden(v); }
    STDMETHOD(put_textHidden)(BOOL v) override { return m_impl.put_textHidden(v); }
    STDMETHOD(get_textureHidden)(BOOL *v) override { return m_impl.get_textureHidden(v); }
    STDMETHOD(put_textureHidden)(BOOL v) override { return m_impl.put_textureHidden(v); }
    STDMETHOD(get_textInching)(int *x, int *y) override { return m_impl.get_textInching(x, y); }
    STDMETHOD(put_textInching)(int x, int y) override { return m_impl.put_textInching(x, y); }
    STDMETHOD(get_textureInching)(int *x, int *y) override { return m_impl.get_textureInching(x, y); }
    STDMETHOD(put_textureInching)(int x, int y) override { return m_impl.put_textureInching(x, y); }
    STDMETHOD(get_sinkage)(int *x, int *y) override { return m_impl.get_sinkage(x, y); }
    STDMETHOD(put_sinkage)(int x, int y) override { return m_impl.put_sinkage(x, y); }
    STDMETHOD(get_font)(IFqFont **v) override { return m_impl.get_font(v); }
    STDMETHOD(put_font)(IFqFont *v) override { return m_impl.put_font(v); }
    STDMETHOD(get_textureColorize)(BOOL *v) override { return m_impl.get_textureColorize(v); }
    STDMETHOD(put_textureColorize)(BOOL v) override { return m_impl.put_textureColorize(v); }
    STDMETHOD(get_textColorize)(BOOL *v) override { return m_impl.get_textColorize(v); }
    STDMETHOD(put_textColorize)(BOOL v) override { return m_impl.put_textColorize(v); }
    STDMETHOD(get_texture)(BSTR *v) override { return m_impl.get_texture(v); }
    STDMETHOD(put_texture)(BSTR v) override { return m_impl.put_texture(v); }
    STDMETHOD(get_texture2)(BSTR *v) override { return m_impl.get_texture2(v); }
    STDMETHOD(put_texture2)(BSTR v) override { return m_impl.put_texture2(v); }
    STDMETHOD(get_logoDraw)(IFqDraw **v) override { return m_impl.get_logoDraw(v); }
    STDMETHOD(put_logoDraw)(IFqDraw *v) override { return m_impl.put_logoDraw(v); }
    STDMETHOD(get_logoDraw2)(IFqDraw **v) override { return m_impl.get_logoDraw2(v); }
    STDMETHOD(put_logoDraw2)(IFqDraw *v) override { return m_impl.put_logoDraw2(v); }
    STDMETHOD(get_textimagerelation)(int *v) override { return m_impl.get_textimagerelation(v); }
    STDMETHOD(put_textimagerelation)(int v) override { return m_impl.put_textimagerelation(v); }
    STDMETHOD(get_internalGap)(int *v) override { return m_impl.get_internalGap(v); }
    STDMETHOD(put_internalGap)(int v) override { return m_impl.put_internalGap(v); }
    STDMETHOD(get_style)(int *v) override { return m_impl.get_style(v); }
    STDMETHOD(put_style)(int v) override { return m_impl.put_style(v); }
    STDMETHOD(get_face)(int *v) override { return m_impl.get_face(v); }
    STDMETHOD(put_face)(int v) override { return m_impl.put_face(v); }
    STDMETHOD(put_normalDefaultBackground)(IFqDraw *d) override { return Background(0, d); }
    STDMETHOD(get_normalDefaultBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_highlightDefaultBackground)(IFqDraw *d) override { return Background(1, d); }
    STDMETHOD(get_highlightDefaultBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_pushedDefaultBackground)(IFqDraw *d) override { return Background(2, d); }
    STDMETHOD(get_pushedDefaultBackground)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_normalBackground2)(IFqDraw *d) override { return Background(3, d); }
    STDMETHOD(get_normalBackground2)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_highlightBackground2)(IFqDraw *d) override { return Background(4, d); }
    STDMETHOD(get_highlightBackground2)(IFqDraw **) override { return S_OK; }
    STDMETHOD(put_pushedBackground2)(IFqDraw *d) override { return Background(5, d); }
    STDMETHOD(get_pushedBackground2)(IFqDraw **) override { return S_OK; }
    STDMETHOD(get_visualState)(int *v) override { return m_impl.get_visualState(v); }
    STDMETHOD(put_state)(int v) override { return m_impl.put_state(v); }
    STDMETHOD(get_border)(int *l, int *t, int *r, int *b) override { return m_impl.get_border(l, t, r, b); }
    STDMETHOD(put_border)(int l, int t, int r, int b) override { return m_impl.put_border(l, t, r, b); }
    STDMETHOD(get_horizontalAlignment)(int *v) override { return m_impl.get_horizontalAlignment(v); }
    STDMETHOD(put_horizontalAlignment)(int v) override { return m_impl.put_horizontalAlignment(v); }
    STDMETHOD(get_defaultButton)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_defaultButton)(BOOL v) override { return m_impl.put_defaultButton(v); }
    STDMETHOD(get_prefix)(BOOL *v) override { return m_impl.get_prefix(v); }
    STDMETHOD(put_prefix)(BOOL v) override { return m_impl.put_prefix(v); }
    STDMETHOD(get_textureAlpha)(double *v) override { return m_impl.get_textureAlpha(v); }
    STDMETHOD(put_textureAlpha)(double v) override { return m_impl.put_textureAlpha(v); }
    STDMETHOD(get_textureGray)(BOOL *v) override { return m_impl.get_textureGray(v); }
    STDMETHOD(put_textureGray)(BOOL v) override { return m_impl.put_textureGray(v); }
    STDMETHOD(get_postFix)(BSTR *v) override { return m_impl.get_postFix(v); }
    STDMETHOD(put_postFix)(BSTR v) override { return m_impl.put_postFix(v); }
    STDMETHOD(get_skinDraw)(BOOL *v) override { return m_impl.get_skinDraw(v); }
    STDMETHOD(put_skinDraw)(BOOL v) override { return m_impl.put_skinDraw(v); }

private:
    // The six extra backgrounds in slot order: default normal/highlight/pushed, face 1 likewise.
    HRESULT Background(int index, IFqDraw *draw);

    CFqButton m_impl;
};
