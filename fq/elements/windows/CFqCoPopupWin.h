// The COM side of the popup window: IFqPopupWin over the window's chain, the same support
// interfaces as a window. Destroy closes the window by WM_CLOSE, so listeners may cancel it.
#pragma once

#include "CFqCoWin.h"
#include "CFqPopupWin.h"
#include "FqPopupWinForward.h"

// IFqPopupWin's own methods over a popup implementation; derived popups reuse it with their primary
// interface.
template <class T, class Itf, const IID *piid>
class IFqPopupWinImpl : public FqForwardIFqPopupWin<T, IFqWinImpl<T, Itf, piid>> {
public:
    STDMETHOD(Destroy)() override
    {
        if (HWND hwnd = static_cast<T *>(this)->GetImpl().GetLiveHwnd())
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return S_OK;
    }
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
