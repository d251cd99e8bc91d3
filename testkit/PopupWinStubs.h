// The window and popup-window methods a test stand-in does not use, answering E_NOTIMPL (the reserved
// popup slot S_FALSE). A stand-in puts it over its control implementation and overrides what it uses.
#pragma once

#include <windows.h>

#include "FqPopupWin.h"
#include "WinStubs.h"

template <class Base>
class PopupWinStubs : public WinStubs<Base> {
public:
    // IFqPopupWin
    STDMETHOD(get_layered)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_layered)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_layeredKey)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_layeredKey)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(CreatePopup)(HWND, DWORD, DWORD, LPCWSTR, int, int, int, int, void *) override { return E_NOTIMPL; }
    STDMETHOD(DoModal)(HWND, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(PopupReserved)(void *) override { return S_FALSE; }
};
