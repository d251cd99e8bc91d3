// The text box of the markup: a control that owns one native edit window inside its host window, over
// its content rectangle. While the element is visible and enabled the native window edits; otherwise it
// is hidden and the element paints the text itself through its static text. The native window's
// notifications (FQ_EDIT_EVENT) are fired again as the element's events.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "atl/ComPtr.h"
#include "controls/native/CFqEditWnd.h"
#include "elements/controls/CFqControl.h"
#include "FqDraw.h"
#include "FqEdit.h"
#include "FqFontString.h"
#include "runtime/CComSinkPtr.h"
#include "runtime/CFqAsyncSink.h"

class CFqEdit : public CFqControl, protected CFqEditNotifySink {
public:
    static const DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

    CFqEdit();
    ~CFqEdit();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    // Run on every layout of the edit: the native window over the content rectangle less the margins.
    virtual void PlaceNativeWindow();

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT get_hwnd(HWND *hwnd);
    // The native window, which takes the focus and the wheel the route hands on; the frame's while
    // there is none.
    HRESULT GetHwnd2(HWND *hwnd) override;
    HRESULT ClearText();
    HRESULT SetParentWindow(HWND parent);
    HRESULT SetFont(IFqFont *font);
    HRESULT SetSel(int start, int end);
    HRESULT GetSel(int *start, int *end);
    HRESULT ReplaceSel(BSTR text, BOOL canUndo);
    HRESULT ModifyStyle(DWORD remove, DWORD add, UINT flags);
    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT put_defaultText(BSTR text);
    HRESULT get_defaultText(BSTR *text);
    HRESULT put_multiLine(BOOL on);
    HRESULT put_readOnly(BOOL on);
    HRESULT put_number(BOOL on);
    HRESULT put_vertScroll(BOOL on);
    HRESULT put_staticBkColor(DWORD argb);
    HRESULT put_staticTextColor(DWORD argb);
    HRESULT get_staticTextColor(DWORD *argb);
    HRESULT put_editBkColor(DWORD argb);
    HRESULT put_editTextColor(DWORD argb);
    HRESULT put_leftMargin(int margin);
    HRESULT put_rightMargin(int margin);
    HRESULT put_editMargin(int left, int top, int right, int bottom);
    HRESULT get_editMargin(RECT *margin);
    HRESULT put_forwardInput(BOOL on);
    HRESULT get_forwardInput(BOOL *on);
    HRESULT put_limitType(BSTR type);
    HRESULT put_limitLength(int length);
    HRESULT AddStyle(DWORD style);
    HRESULT get_style(DWORD *style);
    HRESULT put_font(IFqFont *font);
    // Set from markup or code only: these read back nothing.
    HRESULT get_multiLine(BOOL *) { return E_NOTIMPL; }
    HRESULT get_readOnly(BOOL *) { return E_NOTIMPL; }
    HRESULT get_number(BOOL *) { return E_NOTIMPL; }
    HRESULT get_vertScroll(BOOL *) { return E_NOTIMPL; }
    HRESULT get_staticBkColor(DWORD *) { return E_NOTIMPL; }
    HRESULT get_editBkColor(DWORD *) { return E_NOTIMPL; }
    HRESULT get_editTextColor(DWORD *) { return E_NOTIMPL; }
    HRESULT get_font(IFqFont **) { return E_NOTIMPL; }

    // Frame message 1001 and the native focus: the window shown when it must be, then focused.
    HRESULT OnSetFocusMsg();
    BOOL IsNativeVisible() const;
    CFqEditWnd &NativeWindow() { return m_native; }
    IFqFontString *StaticText() const { return m_staticText; } // borrowed
    RECT EditMargin() const { return m_editMargin; }

protected:
    // For the edits whose native window does more (the password edit's): the window object (owned
    // from here on) and the kept style before markup changes it.
    CFqEdit(CFqForwardingEditWnd *native, DWORD style);

    void OnEditNotify(int id, IJvData *args) override;
    // Shown (SW_SHOWNA) while the element is enabled and visible, hidden otherwise.
    virtual void SyncNativeVisibility();
    // The native window moves into the host's window once that exists (markup builds the tree before
    // the window is created).
    void EnsureNativeParent();
    // The text the element paints while the native window is hidden: '*' per character for passwords.
    virtual std::wstring PaintedText();
    void PaintStaticText(HANDLE canvas);
    HRESULT OnPaintMsg(HANDLE canvas);
    bool IsEnabledAndVisible();
    HWND HostWindow();
    // Kept style and window style: bits cleared, then set; the window is written only on a change.
    void ChangeStyle(DWORD remove, DWORD add);
    void SetMultiLineKeys(bool on);
    // The deferred call that gives the native window the keyboard focus.
    int OnFocusCall(UINT id);

private:
    atl::CWindowObjectPtr<CFqForwardingEditWnd> m_nativeObject; // may go inside one of its window's messages
    CFqForwardingEditWnd &m_native;
    DWORD m_style;
    atl::CComPtr<IFqFontString> m_staticText;
    atl::CComPtr<IFqBrush> m_staticBackground;
    BYTE m_focus;
    RECT m_editMargin;
    BOOL m_forwardInput;
    HWND m_nativeParent; // the window the native window was last placed into
    CComSinkPtr<CFqAsyncSink<CFqEdit>> m_focusSink;
};
