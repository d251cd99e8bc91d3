// The windowless rich edit host: runs the system's text services without a window of their own, inside
// a window that belongs to its owner element. It answers the services' host callbacks (device context,
// caret, scroll bars, formats) in the owner window's client coordinates and passes the owner's input and
// paint on to them. The caret is drawn by Draw, never by the system; scroll bars are the owner's.
#pragma once

#include <windows.h>
#include <richedit.h>
#include <textserv.h>
#include <richole.h>

#include "atl/ComPtr.h"
#include "runtime/FqTimerSink.h"
#include "CRichEditHostFace.h"

// r with each side moved in by the matching side of by (a padding, a view inset).
inline RECT FqRectLess(RECT r, const RECT &by)
{
    r.left += by.left;
    r.top += by.top;
    r.right -= by.right;
    r.bottom -= by.bottom;
    return r;
}

// Where the host lives: the owner's window and its rectangle in that window's client coordinates.
class IRichEditHostOwner {
public:
    virtual HWND OwnerWindow() = 0;
    virtual RECT OwnerRect() = 0;
    virtual RECT OwnerPadding() = 0;

protected:
    ~IRichEditHostOwner() = default;
};

// The owner's callbacks; bars are numbered as by the system (SB_HORZ, SB_VERT, SB_BOTH).
class IRichEditHostNotify {
public:
    virtual void OnViewInset(const RECT &insetPixels) = 0;
    virtual void OnNotify(DWORD code, void *data) = 0;
    virtual int SetScrollRange(int bar, int minPos, int maxPos, int page, BOOL redraw) = 0;
    virtual int SetScrollPos(int bar, int pos, BOOL redraw) = 0;
    virtual BOOL IsAtBottom() = 0;
    // The bar's thickness in pixels; 0 for the default.
    virtual int PrepareScrollBar(int bar) = 0;

protected:
    ~IRichEditHostNotify() = default;
};

class CRichEditHost final : public ITextHost {
public:
    CRichEditHost();
    CRichEditHost(const CRichEditHost &) = delete;
    CRichEditHost &operator=(const CRichEditHost &) = delete;

    // Both borrowed: the owner holds the host and outlives its use of it.
    void Bind(IRichEditHostOwner *owner, IRichEditHostNotify *notify);

    HRESULT Init(HDC dc);
    HRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT Draw(HDC dc, const RECT &bounds, LRESULT *result);
    HRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnRButtonUp(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnSetCursor(int x, int y);
    HRESULT OnFocus(BOOL gained, LRESULT *result);
    HRESULT OnChar(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnSysChar(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnKeyDown(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnKeyUp(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnSysKeyUp(WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT GetText(BSTR *text);
    HRESULT SetText(LPCWSTR text);
    HRESULT GetTextServices(IUnknown **services);
    // The services' OLE interface (EM_GETOLEINTERFACE), null without one.
    atl::CComPtr<IRichEditOle> OleInterface();
    BOOL IsReadOnly() const { return (m_style & ES_READONLY) != 0; }
    HRESULT IsReadOnly(BOOL *readOnly) const { return Answer(readOnly, IsReadOnly()); }
    // 1 when a nested resize did the work, else 0.
    int OnSize();

    BOOL get_transBackground() const { return m_transparent; }
    HRESULT get_transBackground(BOOL *value) const { return Answer(value, m_transparent); }
    HRESULT put_transBackground(BOOL value);
    BOOL get_showCaret() const { return m_showCaret; }
    HRESULT get_showCaret(BOOL *value) const { return Answer(value, m_showCaret); }
    HRESULT put_showCaret(BOOL value) { m_showCaret = value; return S_OK; }
    HRESULT put_multiline(BOOL value);
    DWORD get_style() const { return m_style; }
    HRESULT get_style(DWORD *value) const { return Answer(value, m_style); }
    HRESULT put_style(DWORD value) { m_style = value; return S_OK; }
    HRESULT put_password(BOOL value);
    HRESULT put_userScroll(BOOL value) { m_userScroll = value; return S_OK; }
    HRESULT put_arrowCursor(BOOL value) { m_arrowCursor = value; return S_OK; }
    HRESULT put_keepPosition(BOOL value) { m_keepPosition = value; return S_OK; }
    HRESULT put_holdPosition(BOOL value) { m_holdPosition = value; return S_OK; }
    HRESULT ResetScrollPos() { m_lastVPos = 0; return S_OK; }
    // The COM face's form: the update rectangle is not used.
    HRESULT Draw(HDC dc, RECT *bounds, RECT *update, LRESULT *result);

    DWORD MaxLength() const { return m_maxLength; }
    bool HasTextServices() const { return m_services != nullptr; }
    // The caret as the owner sees it: relative to the owner's rectangle; whether it would paint now.
    RECT CaretRect() const { return m_caret; }
    bool CaretVisible() const { return m_caretCreated && m_blinkOn; }

    // IUnknown: the host answers IUnknown and its face (IRichEditHost, IDispatch, IProvideClassInfo); the
    // services get the host interface directly, never through a query.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost, called by the text services.
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC dc) override;
    WINBOOL TxShowScrollBar(INT bar, WINBOOL show) override;
    WINBOOL TxEnableScrollBar(INT flags, INT arrows) override;
    WINBOOL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL redraw) override;
    WINBOOL TxSetScrollPos(INT bar, INT pos, WINBOOL redraw) override;
    void TxInvalidateRect(LPCRECT rect, WINBOOL erase) override;
    void TxViewChange(WINBOOL update) override;
    WINBOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    WINBOOL TxShowCaret(WINBOOL show) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT id, UINT timeout) override;
    void TxKillTimer(UINT id) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                          UINT flags) override;
    void TxSetCapture(WINBOOL capture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR cursor, WINBOOL text) override;
    WINBOOL TxScreenToClient(LPPOINT pt) override;
    WINBOOL TxClientToScreen(LPPOINT pt) override;
    HRESULT TxActivate(LONG *oldState) override;
    HRESULT TxDeactivate(LONG newState) override;
    HRESULT TxGetClientRect(LPRECT rect) override;
    HRESULT TxGetViewInset(LPRECT rect) override;
    HRESULT TxGetCharFormat(const CHARFORMATW **format) override;
    HRESULT TxGetParaFormat(const PARAFORMAT **format) override;
    COLORREF TxGetSysColor(int index) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE *style) override;
    HRESULT TxGetMaxLength(DWORD *length) override;
    HRESULT TxGetScrollBars(DWORD *bars) override;
    HRESULT TxGetPasswordChar(TCHAR *ch) override;
    HRESULT TxGetAcceleratorPos(LONG *cp) override;
    HRESULT TxGetExtent(LPSIZEL extent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW *format) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT *format) override;
    HRESULT TxGetPropertyBits(DWORD mask, DWORD *bits) override;
    HRESULT TxNotify(DWORD code, void *data) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC context) override;
    HRESULT TxGetSelectionBarWidth(LONG *width) override;

private:
    ~CRichEditHost();

    template <class T>
    static HRESULT Answer(T *out, T value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    // Held by every call into the services: the services notify the owner, whose listeners may let the
    // owner go and with it the host; the services are not to be released under their own call.
    using Alive = atl::CComPtr<CRichEditHost>;

    HRESULT Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    void NotifyScrollRange(int bar, int minPos, int maxPos, int page, BOOL redraw);
    void NotifyScrollPos(int bar, int pos, BOOL redraw);
    void Raise(DWORD mask, DWORD bits);
    void SetBits(DWORD bit, bool on);
    RECT TextArea() const;
    void InvalidateCaret();
    void OnBlink(UINT timerId);
    void SetOptions(WPARAM operation, LPARAM options, LRESULT *result);
    LONG ToHimetricX(int pixels) const;
    LONG ToHimetricY(int pixels) const;
    int ToPixelsX(LONG himetric) const;
    int ToPixelsY(LONG himetric) const;

    LONG m_refs = 0;
    CRichEditHostFace m_face{this};
    CHARFORMAT2W m_charFormat = {};
    PARAFORMAT2 m_paraFormat = {};
    atl::CComPtr<ITextServices> m_services;
    IRichEditHostOwner *m_owner = nullptr;   // borrowed
    IRichEditHostNotify *m_notify = nullptr; // borrowed
    DWORD m_style = 0;
    DWORD m_bits;
    bool m_autoWordSel = false;
    DWORD m_maxLength = 0xFFFFFFFF;
    LPARAM m_eventMask = 0;
    bool m_customBack = false;
    COLORREF m_backColor = 0x00FFFFFF;
    BOOL m_shown = TRUE;
    BOOL m_transparent = TRUE;
    BOOL m_showCaret = TRUE;
    BOOL m_arrowCursor = FALSE;
    BOOL m_keepPosition = FALSE;
    BOOL m_holdPosition = FALSE;
    BOOL m_userScroll = FALSE;
    bool m_clampingScroll = false; // a past-the-end position is being brought back
    bool m_captured = false;       // the services took the pointer for the owner window
    int m_lastVPos = 0;
    bool m_focused = false;
    bool m_inPlaceActive = false;
    SIZEL m_extent = {0, 0};
    RECT m_viewInset = {};
    RECT m_clientRect = {};
    RECT m_caret = {};
    bool m_caretCreated = false;
    bool m_blinkOn = false;
    HBITMAP m_caretBitmap = nullptr; // the services' bitmap, not ours to delete
    CFqTimerSinkPtr<CRichEditHost> m_blinkSink;
};
