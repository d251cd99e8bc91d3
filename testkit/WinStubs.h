// The window methods a test stand-in does not use, answering E_NOTIMPL. A stand-in puts it over its
// control implementation and overrides what it uses.
#pragma once

#include <windows.h>

#include "FqWin.h"

template <class Base>
class WinStubs : public Base {
public:
    // IFqWin
    STDMETHOD(CreateWin)(HWND, DWORD, DWORD, LPCWSTR, int, int, int, int, HMENU, void *) override { return E_NOTIMPL; }
    STDMETHOD(SetWindowRect)(RECT) override { return E_NOTIMPL; }
    STDMETHOD(ProcessWindowMessage)(UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
    STDMETHOD(get_ownerDraw)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_ownerDraw)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_minSize)(int *, int *) override { return E_NOTIMPL; }
    STDMETHOD(put_minSize)(int, int) override { return E_NOTIMPL; }
    STDMETHOD(get_fixSize)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_fixSize)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_fixPosition)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_fixPosition)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_border)(int *, int *, int *, int *) override { return E_NOTIMPL; }
    STDMETHOD(put_border)(int, int, int, int) override { return E_NOTIMPL; }
    STDMETHOD(get_topmost)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_topmost)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_toolWindow)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_toolWindow)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_fastRgn)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(put_fastRgn)(BOOL) override { return E_NOTIMPL; }
    // E_NOTIMPL fails a SUCCEEDED check, whereas PopupReserved in PopupWinStubs answers S_FALSE,
    // which passes it.
    STDMETHOD(Reserved)(void *) override { return E_NOTIMPL; }
    STDMETHOD(CenterIf)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_backgroundColor)(DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(put_backgroundColor)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(IsOwnWindow)(BOOL *) override { return E_NOTIMPL; }
    STDMETHOD(ModifyReflect)(UINT, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(ModifyStyle)(DWORD, DWORD, UINT) override { return E_NOTIMPL; }
    STDMETHOD(ModifyStyleEx)(DWORD, DWORD, UINT) override { return E_NOTIMPL; }
    STDMETHOD(SubclassWindow)(HWND) override { return E_NOTIMPL; }
    STDMETHOD(SetIcon)(WPARAM, HICON) override { return E_NOTIMPL; }
    STDMETHOD(SetWindowText)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(SetWindowRgn)(HRGN) override { return E_NOTIMPL; }
    STDMETHOD(AnimateWindow)(DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(AddShortcut)(BSTR, IFqControl *) override { return E_NOTIMPL; }
    STDMETHOD(RemoveShortcut)(IFqControl *) override { return E_NOTIMPL; }
    // The out pointer is not set to null, so after the failure a caller still holds whatever it
    // put there and must not release it.
    STDMETHOD(FindShortcut)(WORD, IFqControl **) override { return E_NOTIMPL; }
    STDMETHOD(CenterWindow)() override { return E_NOTIMPL; }
    STDMETHOD(BringWindowToTop)() override { return E_NOTIMPL; }
    STDMETHOD(ClearMouseFrame)() override { return E_NOTIMPL; }
    // Neither the result nor the BOOL is written; a caller that ignores the HRESULT reads back its
    // own initial values.
    STDMETHOD(ProcessWindowMessageEx)(UINT, WPARAM, LPARAM, LRESULT *, BOOL *) override { return E_NOTIMPL; }
};
