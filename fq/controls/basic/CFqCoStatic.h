// The COM class of CFqStatic: forwards the element, frame and control interfaces to it and the text
// properties to its font string.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqStatic.h"

class CFqCoStatic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoStatic>,
                    public CFqScriptableT<IFqControlImpl<CFqCoStatic, IFqStatic, &IID_IFqStatic>>,
                    public IFqMsgHookSupporterImpl<CFqCoStatic>,
                    public IFqFrameMsgHandlerImpl<CFqCoStatic>,
                    public IFqCalcSizeSupporterImpl<CFqCoStatic>,
                    public IFqEventSupporterImpl<CFqCoStatic>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoStatic> {
public:
    BEGIN_COM_MAP(CFqCoStatic)
        FQ_CONTROL_COM_ENTRIES(CFqCoStatic, IFqStatic)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoStatic, CFqStatic, IFqStatic)

#define FQ_STATIC_TEXT_PROPERTY(name, type, measures, repaints)                                                    \
    STDMETHOD(get_##name)(type * value) override { return Text() ? Text()->get_##name(value) : E_FAIL; }      \
    STDMETHOD(put_##name)(type value) override                                                                   \
    {                                                                                                            \
        if (!Text())                                                                                             \
            return E_FAIL;                                                                                       \
        if (measures)                                                                                            \
            m_impl.InvalidateAutoSize();                                                                         \
        HRESULT hr = Text()->put_##name(value);                                                                  \
        if (repaints)                                                                                            \
            m_impl.Invalidate(nullptr);                                                                          \
        return hr;                                                                                               \
    }
    FQ_STATIC_TEXT_PROPERTY(color, DWORD, false, true)
    FQ_STATIC_TEXT_PROPERTY(format, UINT, true, true)
    FQ_STATIC_TEXT_PROPERTY(font, IFqFont *, true, true)
    FQ_STATIC_TEXT_PROPERTY(maxRow, int, true, true)
    FQ_STATIC_TEXT_PROPERTY(lineSpace, int, true, true)
    FQ_STATIC_TEXT_PROPERTY(skinDraw, BOOL, false, true)
    FQ_STATIC_TEXT_PROPERTY(colorize, BOOL, false, true)
    FQ_STATIC_TEXT_PROPERTY(postFix, BSTR, true, true)
    FQ_STATIC_TEXT_PROPERTY(indent, int, true, true)
#undef FQ_STATIC_TEXT_PROPERTY

    STDMETHOD(get_text)(BSTR *value) override { return Text() ? Text()->get_text(value) : E_FAIL; }
    STDMETHOD(put_text)(BSTR value) override
    {
        if (!Text())
            return E_FAIL;
        HRESULT hr = Text()->put_text(value);
        m_impl.InvalidateAutoSize();
        m_impl.Invalidate(nullptr);
        return hr;
    }
    STDMETHOD(get_maxAutoWidth)(int *value) override { return m_impl.get_maxAutoWidth(value); }
    STDMETHOD(put_maxAutoWidth)(int value) override { return m_impl.put_maxAutoWidth(value); }
    STDMETHOD(get_singleLine)(BOOL *value) override { return Text() ? Text()->get_singleLine(value) : E_FAIL; }
    STDMETHOD(put_singleLine)(BOOL value) override { return m_impl.put_singleLine(value); }
    STDMETHOD(get_endEllipsis)(BOOL *value) override { return Text() ? Text()->get_endEllipsis(value) : E_FAIL; }
    STDMETHOD(put_endEllipsis)(BOOL value) override { return m_impl.put_endEllipsis(value); }
    STDMETHOD(get_onlyShowTipOnText)(BOOL *value) override { return m_impl.get_onlyShowTipOnText(value); }
    STDMETHOD(put_onlyShowTipOnText)(BOOL value) override { return m_impl.put_onlyShowTipOnText(value); }

private:
    IFqFontString *Text() { return m_impl.Text(); }
};
