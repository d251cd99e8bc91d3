// The COM class of CFqBubbleTip.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqBubbleTip.h"

class CFqCoFqBubbleTip : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoFqBubbleTip>,
                         public CFqScriptableT<IFqPopupWinImpl<CFqCoFqBubbleTip, IFqBubbleTip, &IID_IFqBubbleTip>>,
                         public IFqMsgHookSupporterImpl<CFqCoFqBubbleTip>,
                         public IFqFrameMsgHandlerImpl<CFqCoFqBubbleTip>,
                         public IFqCalcSizeSupporterImpl<CFqCoFqBubbleTip>,
                         public IFqEventSupporterImpl<CFqCoFqBubbleTip>,
                         public IFqWinDropTargetImpl<CFqCoFqBubbleTip>,
                         public IFqWinFocusImpl<CFqCoFqBubbleTip>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoFqBubbleTip> {
public:
    BEGIN_COM_MAP(CFqCoFqBubbleTip)
        COM_INTERFACE_ENTRY(IFqBubbleTip)
        COM_INTERFACE_ENTRY2(IFqFloatingWnd, IFqBubbleTip)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqBubbleTip)
        FQ_WIN_COM_ENTRIES(CFqCoFqBubbleTip, IFqBubbleTip)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoFqBubbleTip, CFqBubbleTip, IFqBubbleTip)

    STDMETHOD(get_hookKeyboard)(BOOL *v) override { return m_impl.get_hookKeyboard(v); }
    STDMETHOD(put_hookKeyboard)(BOOL v) override { return m_impl.put_hookKeyboard(v); }
    STDMETHOD(ShowFloating)(BOOL show, BOOL force) override { return m_impl.ShowFloating(show, force); }
    STDMETHOD(AddExemptWindow)(HWND hwnd) override { return CFqFloatingWnd::AddExemptWindow(hwnd); }
    STDMETHOD(RemoveExemptWindow)(HWND hwnd) override { return CFqFloatingWnd::RemoveExemptWindow(hwnd); }

    STDMETHOD(put_icon)(BSTR v) override { return m_impl.put_icon(v); }
    STDMETHOD(put_title)(BSTR v) override { return m_impl.put_title(v); }
    STDMETHOD(put_titleColor)(DWORD v) override { return m_impl.put_titleColor(v); }
    STDMETHOD(put_titleFont)(IFqFont *v) override { return m_impl.put_titleFont(v); }
    STDMETHOD(put_text)(BSTR v) override { return m_impl.put_text(v); }
    STDMETHOD(put_textColor)(DWORD v) override { return m_impl.put_textColor(v); }
    STDMETHOD(put_textFont)(IFqFont *v) override { return m_impl.put_textFont(v); }
    STDMETHOD(put_delayDestroy)(BOOL v) override { return m_impl.put_delayDestroy(v); }
    STDMETHOD(SetAutoDestroyTime)(UINT ms) override { return m_impl.SetAutoDestroyTime(ms); }
#define FQ_BUBBLE_BACKGROUND(suffix, arrow)                                                                     \
    STDMETHOD(put_background##suffix)(IUnknown * image) override { return m_impl.put_arrowBackground(arrow, image); } \
    STDMETHOD(put_background##suffix##Anchor)(int x, int y) override { return m_impl.put_arrowAnchor(arrow, x, y); } \
    STDMETHOD(put_background##suffix##Border)(int l, int t, int r, int b) override                               \
    {                                                                                                           \
        return m_impl.put_arrowBorder(arrow, l, t, r, b);                                                       \
    }
    FQ_BUBBLE_BACKGROUND(TL, FQARROW_TOPLEFT)
    FQ_BUBBLE_BACKGROUND(TR, FQARROW_TOPRIGHT)
    FQ_BUBBLE_BACKGROUND(BL, FQARROW_BOTTOMLEFT)
    FQ_BUBBLE_BACKGROUND(BR, FQARROW_BOTTOMRIGHT)
    FQ_BUBBLE_BACKGROUND(LB, FQARROW_LEFTBOTTOM)
    FQ_BUBBLE_BACKGROUND(LT, FQARROW_LEFTTOP)
    FQ_BUBBLE_BACKGROUND(RT, FQARROW_RIGHTTOP)
    FQ_BUBBLE_BACKGROUND(RB, FQARROW_RIGHTBOTTOM)
#undef FQ_BUBBLE_BACKGROUND
    STDMETHOD(SetArrowPosition)(BSTR name) override { return m_impl.SetArrowPosition(name); }
    STDMETHOD(SetArrowPoint)(int x, int y) override { return m_impl.SetArrowPoint(x, y); }
    STDMETHOD(put_ShowCloseButton)(BOOL v) override { return m_impl.put_ShowCloseButton(v); }
    STDMETHOD(put_NeverDestroy)(BOOL v) override { return m_impl.put_NeverDestroy(v); }
    STDMETHOD(SetContent)(IFqElement *content) override { return m_impl.SetContent(content); }
};
