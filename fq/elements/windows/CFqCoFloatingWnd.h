// The COM side of the floating window: IFqFloatingWnd over the popup's chain.
#pragma once

#include "CFqCoPopupWin.h"
#include "CFqFloatingWnd.h"

class CFqCoFloatingWnd : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<CFqCoFloatingWnd>,
                         public CFqScriptableT<IFqPopupWinImpl<CFqCoFloatingWnd, IFqFloatingWnd, &IID_IFqFloatingWnd>>,
                         public IFqMsgHookSupporterImpl<CFqCoFloatingWnd>,
                         public IFqFrameMsgHandlerImpl<CFqCoFloatingWnd>,
                         public IFqCalcSizeSupporterImpl<CFqCoFloatingWnd>,
                         public IFqEventSupporterImpl<CFqCoFloatingWnd>,
                         public IFqWinDropTargetImpl<CFqCoFloatingWnd>,
                         public IFqWinFocusImpl<CFqCoFloatingWnd>,
                         public CFqProvideClassInfoImpl<FqClass_CFqCoFloatingWnd> {
public:
    BEGIN_COM_MAP(CFqCoFloatingWnd)
        COM_INTERFACE_ENTRY(IFqFloatingWnd)
        COM_INTERFACE_ENTRY2(IFqPopupWin, IFqFloatingWnd)
        COM_INTERFACE_ENTRY2(IFqWin, IFqFloatingWnd)
        COM_INTERFACE_ENTRY2(IFqControl, IFqFloatingWnd)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqFloatingWnd)
        COM_INTERFACE_ENTRY2(IFqElement, IFqFloatingWnd)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFloatingWnd)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IDropTarget)
        COM_INTERFACE_ENTRY(IFqWinFocus)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoFloatingWnd::QueryImplementation)
    END_COM_MAP()

    CFqCoFloatingWnd() { m_impl.SetOwner(static_cast<IFqFloatingWnd *>(this)); }

    STDMETHOD(get_hookKeyboard)(BOOL *v) override { return m_impl.get_hookKeyboard(v); }
    STDMETHOD(put_hookKeyboard)(BOOL v) override { return m_impl.put_hookKeyboard(v); }
    STDMETHOD(ShowFloating)(BOOL show, BOOL force) override { return m_impl.ShowFloating(show, force); }
    STDMETHOD(AddExemptWindow)(HWND hwnd) override { return CFqFloatingWnd::AddExemptWindow(hwnd); }
    STDMETHOD(RemoveExemptWindow)(HWND hwnd) override { return CFqFloatingWnd::RemoveExemptWindow(hwnd); }

    CFqFloatingWnd &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoFloatingWnd *>(self)->m_impl);
        return S_OK;
    }

private:
    CFqFloatingWnd m_impl;
};
