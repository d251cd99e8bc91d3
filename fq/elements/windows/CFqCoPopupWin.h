// The COM side of the popup window: IFqPopupWin over the window's chain, the same support
// interfaces as a window. Destroy closes the window by WM_CLOSE, so listeners may cancel it.
#pragma once

#include "CFqCoWin.h"
#include "CFqPopupWin.h"

// IFqPopupWin's own methods over a popup implementation; derived popups reuse it with their primary
// interface.
template <class T, class Itf, const IID *piid>
class IFqPopupWinImpl : public IFqWinImpl<T, Itf, piid> {
public:
    STDMETHOD(Destroy)() override
    {
        if (HWND hwnd = P().GetLiveHwnd())
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return S_OK;
    }
    STDMETHOD(get_layered)(BOOL *v) override { return P().get_layered(v); }
    STDMETHOD(put_layered)(BOOL v) override { return P().put_layered(v); }
    STDMETHOD(get_layeredKey)(DWORD *v) override { return P().get_layeredKey(v); }
    STDMETHOD(put_layeredKey)(DWORD v) override { return P().put_layeredKey(v); }
    STDMETHOD(CreatePopup)(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, int x, int y, int cx, int cy,
                           void *createParam) override
    {
        return P().CreatePopup(parent, style, exStyle, name, x, y, cx, cy, createParam);
    }
    STDMETHOD(DoModal)(HWND owner, BOOL center) override { return P().DoModal(owner, center); }
    STDMETHOD(PopupReserved)(void *p) override { return P().PopupReserved(p); }

private:
    decltype(auto) P() { return static_cast<T *>(this)->GetImpl(); }
};

class CFqCoPopupWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoPopupWin>,
                      public CFqScriptableT<IFqPopupWinImpl<CFqCoPopupWin, IFqPopupWin, &IID_IFqPopupWin>>,
                      public IFqMsgHookSupporterImpl<CFqCoPopupWin>,
                      public IFqFrameMsgHandlerImpl<CFqCoPopupWin>,
                      public IFqCalcSizeSupporterImpl<CFqCoPopupWin>,
                      public IFqEventSupporterImpl<CFqCoPopupWin>,
                      public IFqWinDropTargetImpl<CFqCoPopupWin>,
                      public IFqWinFocusImpl<CFqCoPopupWin>,
                      public CFqProvideClassInfoImpl<FqClass_CFqCoPopupWin> {
public:
    BEGIN_COM_MAP(CFqCoPopupWin)
        COM_INTERFACE_ENTRY(IFqPopupWin)
        FQ_WIN_COM_ENTRIES(CFqCoPopupWin, IFqPopupWin)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoPopupWin, CFqPopupWin, IFqPopupWin)
};
