// The combo box's editable part (styles 0 and 2): a native edit window in the box's window over the
// part's rectangle; it paints its text itself while the window is hidden.
#pragma once

#include "atl/ComPtr.h"
#include "CFqComboEditWnd.h"
#include "CFqComboPart.h"
#include "FqFontString.h"

class CFqComboEditPart : public CFqComboPart {
public:
    // WS_CHILD | ES_AUTOHSCROLL are always kept; visible at first.
    static const DWORD kBaseStyle = WS_CHILD | ES_AUTOHSCROLL;
    static const DWORD kInitialStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

    CFqComboEditPart();
    ~CFqComboEditPart();

    HRESULT Create(IFqFrame *parent) override;
    HRESULT Destroy() override;
    HRESULT SetOwner(CFqComboBox *box) override;
    HRESULT Place(RECT rect) override;
    HRESULT Paint(UINT_PTR canvas, RECT rect) override;
    HRESULT SetParentElement(IFqFrame *parent) override;
    HRESULT CalcSize(SIZE *size) override;
    HRESULT SetFocus() override;
    HRESULT Show(int command) override;
    HRESULT Enable(BOOL enable) override;
    HRESULT SetText(BSTR text) override;
    HRESULT GetText(BSTR *text) override;
    HRESULT SetDefaultText(BSTR text) override;
    HRESULT SetNumberOnly(BOOL on) override;
    HRESULT SetStyle(DWORD style) override;
    HRESULT GetStyle(DWORD *style) override;
    HRESULT SetFont(IFqFont *font) override;
    HRESULT GetFont(IFqFont **font) override;
    HRESULT GetHwnd(HWND *hwnd) override;
    HRESULT GetSel(int *start, int *end) override;
    HRESULT SetSel(int start, int end, BOOL noScroll) override;
    HRESULT SetLimit(int type, int length) override;
    HRESULT SetLimitLength(int length) override;
    HRESULT SetLimitType(int type) override;

    CFqComboEditWnd &Window() { return m_window; }

private:
    // Moves the window into the parent's window once that exists (markup builds before the window).
    void EnsureParentWindow(IFqFrame *parent);
    // Over the part's rectangle (the box's coordinates) in the window.
    void PlaceWindow();

    CFqComboEditWnd m_window;
    DWORD m_style;
    atl::CComPtr<IFqFontString> m_paintText;
    atl::CComPtr<IFqFrame> m_parent;
    HWND m_nativeParent;
    RECT m_rect;
};
