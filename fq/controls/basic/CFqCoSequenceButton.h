// The COM class of CFqSequenceButton: the element, frame and control interfaces and its own; not IFqButton.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqSequenceButton.h"

class CFqCoSequenceButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                public atl::CComCoClass<CFqCoSequenceButton>,
                public CFqScriptableT<IFqControlImpl<CFqCoSequenceButton, IFqSequenceButton, &IID_IFqSequenceButton>>,
                public IFqMsgHookSupporterImpl<CFqCoSequenceButton>,
                public IFqFrameMsgHandlerImpl<CFqCoSequenceButton>,
                public IFqCalcSizeSupporterImpl<CFqCoSequenceButton>,
                public IFqEventSupporterImpl<CFqCoSequenceButton>,
                public CFqProvideClassInfoImpl<FqClass_CFqCoSequenceButton> {
public:
    BEGIN_COM_MAP(CFqCoSequenceButton)
        FQ_CONTROL_COM_ENTRIES(CFqCoSequenceButton, IFqSequenceButton)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoSequenceButton, CFqSequenceButton, IFqSequenceButton)

    // Measured by the button itself: no padding, no "maxAutoSize".
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return m_impl.CalcSize(widthHint, heightHint, size);
    }
    STDMETHOD(get_text)(BSTR *v) override { return m_impl.get_text(v); }
    STDMETHOD(put_text)(BSTR v) override { return m_impl.put_text(v); }
    STDMETHOD(get_normalColor)(DWORD *v) override { return m_impl.GetColor(FQSEQ_NORMAL, v); }
    STDMETHOD(put_normalColor)(DWORD v) override { return m_impl.PutColor(FQSEQ_NORMAL, v); }
    STDMETHOD(get_highlightColor)(DWORD *v) override { return m_impl.GetColor(FQSEQ_HIGHLIGHT, v); }
    STDMETHOD(put_highlightColor)(DWORD v) override { return m_impl.PutColor(FQSEQ_HIGHLIGHT, v); }
    STDMETHOD(get_pushedColor)(DWORD *v) override { return m_impl.GetColor(FQSEQ_PUSHED, v); }
    STDMETHOD(put_pushedColor)(DWORD v) override { return m_impl.PutColor(FQSEQ_PUSHED, v); }
    STDMETHOD(get_textHidden)(BOOL *v) override { return m_impl.get_textHidden(v); }
    STDMETHOD(put_textHidden)(BOOL v) override { return m_impl.put_textHidden(v); }
    STDMETHOD(get_textInching)(int *x, int *y) override { return m_impl.get_textInching(x, y); }
    STDMETHOD(put_textInching)(int x, int y) override { return m_impl.put_textInching(x, y); }
    STDMETHOD(get_textSinkageOffset)(int *x, int *y) override { return m_impl.get_textSinkageOffset(x, y); }
    STDMETHOD(put_textSinkageOffset)(int x, int y) override { return m_impl.put_textSinkageOffset(x, y); }
    STDMETHOD(get_font)(IFqFont **v) override { return m_impl.get_font(v); }
    STDMETHOD(put_font)(IFqFont *v) override { return m_impl.put_font(v); }
    STDMETHOD(put_normalBackdropImage)(BSTR v) override { return m_impl.put_normalBackdropImage(v); }
    STDMETHOD(get_normalBackdropImage)(BSTR *v) override { return m_impl.get_normalBackdropImage(v); }
    STDMETHOD(put_highlightBackdropImageExpression)(BSTR v) override { return m_impl.PutExpression(0, v); }
    STDMETHOD(get_highlightBackdropImageExpression)(BSTR *v) override { return m_impl.GetExpression(0, v); }
    STDMETHOD(put_highlightBackdropSequenceCount)(int v) override { return m_impl.PutCount(0, v); }
    STDMETHOD(get_highlightBackdropSequenceCount)(int *v) override { return m_impl.GetCount(0, v); }
    STDMETHOD(put_pushedBackdropImageExpression)(BSTR v) override { return m_impl.PutExpression(1, v); }
    STDMETHOD(get_pushedBackdropImageExpression)(BSTR *v) override { return m_impl.GetExpression(1, v); }
    STDMETHOD(put_pushedBackdropSequenceCount)(int v) override { return m_impl.PutCount(1, v); }
    STDMETHOD(get_pushedBackdropSequenceCount)(int *v) override { return m_impl.GetCount(1, v); }
    STDMETHOD(get_state)(BYTE *v) override { return m_impl.get_state(v); }
    STDMETHOD(put_state)(int v) override { return m_impl.put_state(v); }
    STDMETHOD(get_border)(int *l, int *t, int *r, int *b) override { return m_impl.get_border(l, t, r, b); }
    STDMETHOD(put_border)(int l, int t, int r, int b) override { return m_impl.put_border(l, t, r, b); }
    STDMETHOD(get_horizontalAlignment)(int *v) override { return m_impl.get_horizontalAlignment(v); }
    STDMETHOD(put_horizontalAlignment)(int v) override { return m_impl.put_horizontalAlignment(v); }
    STDMETHOD(get_defaultButton)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_defaultButton)(BOOL v) override { return m_impl.put_defaultButton(v); }
    STDMETHOD(get_prefix)(BOOL *v) override { return m_impl.get_prefix(v); }
    STDMETHOD(put_prefix)(BOOL v) override { return m_impl.put_prefix(v); }
};
