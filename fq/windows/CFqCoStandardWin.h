// The COM class of CFqStandardWin. IFqStandardWinImpl forwards the window's own slots to any
// implementation derived from CFqStandardWin, so the message boxes reuse it.
#pragma once

#include "elements/windows/CFqCoPopupWin.h"
#include "runtime/FqComClass.h"
#include "CFqStandardWin.h"

template <class T, class Itf, const IID *piid>
class IFqStandardWinImpl : public IFqPopupWinImpl<T, Itf, piid> {
public:
    STDMETHOD(ClearClientArea)() override { return S().ClearClientArea(); }
    STDMETHOD(get_sysCaption)(BOOL *v) override { return S().get_sysCaption(v); }
    STDMETHOD(put_sysCaption)(BOOL v) override { return S().put_sysCaption(v); }
    STDMETHOD(put_ncArea)(RECT r) override { return S().put_ncArea(r); }
    STDMETHOD(get_ncArea)(RECT *r) override { return S().get_ncArea(r); }
    STDMETHOD(put_ownerDrawTitle)(BOOL v) override { return S().put_ownerDrawTitle(v); }
    STDMETHOD(get_ownerDrawTitle)(BOOL *v) override { return S().get_ownerDrawTitle(v); }
    STDMETHOD(put_titleText)(BSTR v) override { return S().put_titleText(v); }
    STDMETHOD(get_titleText)(BSTR *v) override { return S().get_titleText(v); }
    STDMETHOD(put_smallIcon)(BSTR v) override { return S().put_smallIcon(v); }
    STDMETHOD(get_smallIcon)(BSTR *v) override { return S().get_smallIcon(v); }
    STDMETHOD(put_smallIconSize)(int cx, int cy) override { return S().put_smallIconSize(cx, cy); }
    STDMETHOD(get_smallIconSize)(int *cx, int *cy) override { return S().get_smallIconSize(cx, cy); }
    STDMETHOD(put_bigIcon)(BSTR v) override { return S().put_bigIcon(v); }
    STDMETHOD(get_bigIcon)(BSTR *v) override { return S().get_bigIcon(v); }
    STDMETHOD(put_drawClientBkg)(BOOL v) override { return S().put_drawClientBkg(v); }
    STDMETHOD(get_drawClientBkg)(BOOL *v) override { return S().get_drawClientBkg(v); }
    STDMETHOD(put_windowBkg)(IFqDraw *v) override { return S().put_windowBkg(v); }
    STDMETHOD(get_windowBkg)(IFqDraw **v) override { return S().get_windowBkg(v); }
    STDMETHOD(put_clientBkg)(IFqDraw *v) override { return S().put_clientBkg(v); }
    STDMETHOD(get_clientBkg)(IFqDraw **v) override { return S().get_clientBkg(v); }
    STDMETHOD(put_titleLogo)(BSTR v) override { return S().put_titleLogo(v); }
    STDMETHOD(get_titleLogo)(BSTR *v) override { return S().get_titleLogo(v); }
    STDMETHOD(put_titleLogoOffset)(int x, int y) override { return S().put_titleLogoOffset(x, y); }
    STDMETHOD(get_titleLogoOffset)(int *x, int *y) override { return S().get_titleLogoOffset(x, y); }
    STDMETHOD(put_titleLogoAnchor)(BSTR v) override { return S().put_titleLogoAnchor(v); }
    STDMETHOD(get_titleLogoAnchor)(BSTR *v) override { return S().get_titleLogoAnchor(v); }
    STDMETHOD(GetTitleLogoMargins)(RECT *r) override { return S().GetTitleLogoMargins(r); }
    STDMETHOD(put_sizeGripFile)(BSTR v) override { return S().put_sizeGripFile(v); }
    STDMETHOD(get_sizeGripFile)(BSTR *v) override { return S().get_sizeGripFile(v); }
    STDMETHOD(put_titleGap)(int v) override { return S().put_titleGap(v); }
    STDMETHOD(get_titleGap)(int *v) override { return S().get_titleGap(v); }
    STDMETHOD(put_sysButtonOffset)(int x, int y) override { return S().put_sysButtonOffset(x, y); }
    STDMETHOD(get_sysButtonOffset)(int *x, int *y) override { return S().get_sysButtonOffset(x, y); }
    STDMETHOD(put_sysButtonConfig)(BSTR v) override { return S().put_sysButtonConfig(v); }
    STDMETHOD(get_sysButtonConfig)(BSTR *v) override { return S().get_sysButtonConfig(v); }
    STDMETHOD(put_sizeGripOffset)(int x, int y) override { return S().put_sizeGripOffset(x, y); }
    STDMETHOD(get_sizeGripOffset)(int *x, int *y) override { return S().get_sizeGripOffset(x, y); }
    STDMETHOD(put_titleTextActivateColor)(DWORD v) override { return S().put_titleTextActivateColor(v); }
    STDMETHOD(get_titleTextActivateColor)(DWORD *v) override { return S().get_titleTextActivateColor(v); }
    STDMETHOD(put_titleTextInactivateColor)(DWORD v) override { return S().put_titleTextInactivateColor(v); }
    STDMETHOD(get_titleTextInactivateColor)(DWORD *v) override { return S().get_titleTextInactivateColor(v); }
    STDMETHOD(put_titleTextFont)(IFqFont *v) override { return S().put_titleTextFont(v); }
    STDMETHOD(get_titleTextFont)(IFqFont **v) override { return S().get_titleTextFont(v); }
    STDMETHOD(put_showMinButton)(BOOL v) override { return S().put_showMinButton(v); }
    STDMETHOD(get_showMinButton)(BOOL *v) override { return S().get_showMinButton(v); }
    STDMETHOD(put_showMaxButton)(BOOL v) override { return S().put_showMaxButton(v); }
    STDMETHOD(get_showMaxButton)(BOOL *v) override { return S().get_showMaxButton(v); }
    STDMETHOD(put_showCloseButton)(BOOL v) override { return S().put_showCloseButton(v); }
    STDMETHOD(get_showCloseButton)(BOOL *v) override { return S().get_showCloseButton(v); }
    STDMETHOD(put_titleOffset)(int x, int y) override { return S().put_titleOffset(x, y); }
    STDMETHOD(get_titleOffset)(int *x, int *y) override { return S().get_titleOffset(x, y); }
    STDMETHOD(put_clientAreaScreenRect)(RECT r) override { return S().put_clientAreaScreenRect(r); }
    STDMETHOD(get_clientAreaScreenRect)(RECT *r) override { return S().get_clientAreaScreenRect(r); }
    STDMETHOD(put_statusBarOffset)(int x, int y) override { return S().put_statusBarOffset(x, y); }
    STDMETHOD(get_statusBarOffset)(int *x, int *y) override { return S().get_statusBarOffset(x, y); }
    STDMETHOD(put_statusBarInternalMargin)(RECT r) override { return S().put_statusBarInternalMargin(r); }
    STDMETHOD(get_statusBarInternalMargin)(RECT *r) override { return S().get_statusBarInternalMargin(r); }

private:
    decltype(auto) S() { return static_cast<T *>(this)->GetImpl(); }
};

class CFqCoStandardWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoStandardWin>,
                         public CFqScriptableT<IFqStandardWinImpl<CFqCoStandardWin, IFqStandardWin, &IID_IFqStandardWin>>,
                         public IFqMsgHookSupporterImpl<CFqCoStandardWin>,
                         public IFqFrameMsgHandlerImpl<CFqCoStandardWin>,
                         public IFqCalcSizeSupporterImpl<CFqCoStandardWin>,
                         public IFqEventSupporterImpl<CFqCoStandardWin>,
                         public IFqWinDropTargetImpl<CFqCoStandardWin>,
                         public IFqWinFocusImpl<CFqCoStandardWin>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoStandardWin> {
public:
    BEGIN_COM_MAP(CFqCoStandardWin)
        COM_INTERFACE_ENTRY(IFqStandardWin)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqStandardWin)
        FQ_WIN_COM_ENTRIES(CFqCoStandardWin, IFqStandardWin)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoStandardWin, CFqStandardWin, IFqStandardWin)
};
