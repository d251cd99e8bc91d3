// The native edit window behind every text box of the framework: a superclass of the system's EDIT
// class that adds a length limit in GBK bytes, UTF-8 bytes or UTF-16 units, a grey hint text painted
// while the box is empty and unfocused, the colours of the editable and the read-only/disabled look, a
// password style that refuses the clipboard and the context menu, and notifications (FQ_EDIT_EVENT)
// to the element that owns the window.
#pragma once

#include <windows.h>

#include <string>

#include "atl/ComPtr.h"
#include "atl/WindowImpl.h"
#include "draw/CFqCachedBrush.h"
#include "elements/windows/CFqPressActivation.h"
#include "runtime/CFqChildWndMsgForwarder.h"
#include "FqFontString.h"
#include "jv/JvData.h"

// The owner's callback, embedded in the owner; the window holds a borrowed pointer to it, cleared when
// the window is destroyed.
class CFqEditNotifySink {
public:
    virtual void OnEditNotify(int id, IJvData *args)
    {
        (void)id;
        (void)args;
    }

protected:
    ~CFqEditNotifySink() = default;
};

class CFqEditWnd : public atl::CWindowImpl<CFqEditWnd> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"EDIT")

    static const DWORD kDefaultStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    static const DWORD kHintColor = 0xFF808080;
    static const DWORD kStaticBkColor = 0xFFEBEBEB;
    static const DWORD kEditBkColor = 0xFFFFFFFF;
    static const DWORD kTextColor = 0xFF000000;

    CFqEditWnd();
    ~CFqEditWnd() override;

    // A child of the parent; a style of 0 becomes kDefaultStyle.
    HWND Create(HWND parent, const RECT &rect, DWORD style, DWORD exStyle = 0);
    void SetNotifySink(CFqEditNotifySink *sink) { m_sink = sink; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    // Sees EM_SETSEL before the native control; the base leaves it to the control.
    virtual LRESULT OnSetSel(WPARAM wParam, LPARAM lParam, BOOL *handled);

    // A type other than 1, 2, 3 leaves the type; a negative length is 0 (no limit). EM_LIMITTEXT gets the
    // length for UTF-16 only. Both forget the text recorded before the last change.
    void SetLimit(int type, int length);
    void SetLimitType(int type);
    void SetLimitLength(int length);
    int GetLimitType() const { return m_limitType; }
    int GetLimitLength() const { return m_limitLength; }

    // Cut to the limit first; with keepPrevious the recorded text becomes the own undo's text.
    void SetText(const std::wstring &text, bool keepPrevious);
    BOOL GetText(std::wstring *text) const;
    void SetDefaultText(LPCWSTR text);
    HRESULT GetDefaultText(BSTR *text) const;
    int MeasureText(const std::wstring &text) const;
    int CutToLimit(const std::wstring &text, int room, std::wstring *out) const;
    // Limit length less the measured window text.
    int GetRemainingRoom() const;
    int GetCharUnits(WCHAR ch) const;

    void SetStaticTextColor(DWORD argb) { m_staticTextColor = argb; }
    void SetEditTextColor(DWORD argb) { m_editTextColor = argb; }
    void SetStaticBkColor(DWORD argb);
    void SetEditBkColor(DWORD argb);
    void SetHintBkColor(DWORD argb) { m_hintBkColor = argb; }
    IFqFontString *GetHintFontString() const { return m_hint; } // borrowed

    DWORD GetSel() const;
    DWORD GetMargins() const;
    BOOL CanUndo() const;

protected:
    // Sends a notification to the sink, if any; args may be null.
    void Notify(int id, IJvData *args = nullptr);
    // The text change step (EN_CHANGE): cuts back past the limit, then notifies.
    void OnTextChange();
    // Records the text and selection before a change the native control is about to make.
    void RecordBeforeChange();
    bool HasStyle(DWORD bits) const { return (::GetWindowLongW(m_hWnd, GWL_STYLE) & bits) != 0; }

    // Set while the window hands a wheel it has reported on to the framework window: the copy the
    // framework sends back to scroll this control is the same notch and is not reported again.
    bool m_wheelReported = false;

    // Called with a press after its notification, before the native control takes it.
    virtual void BeforeNativePress(WPARAM, LPARAM) {}

private:
    LRESULT OnChar(WPARAM wParam, BOOL *handled);
    LRESULT OnKeyDown(WPARAM wParam, BOOL *handled);
    LRESULT OnPaint(BOOL *handled);
    LRESULT OnCtlColor(HDC dc);
    void OnDestroy();
    void SendKey(int id, WPARAM key, BOOL *handled);

    int m_savedSelStart;
    int m_savedSelEnd;
    int m_limitType;
    int m_limitLength;
    std::wstring m_lastText;
    std::wstring m_previousText;
    int m_cutSuppressed; // while non-zero, changes are reported but never cut back
    DWORD m_staticTextColor;
    DWORD m_editTextColor;
    atl::CComPtr<IFqFontString> m_hint;
    CFqCachedBrush m_staticBrush;
    CFqCachedBrush m_editBrush;
    DWORD m_hintBkColor;
    CFqEditNotifySink *m_sink; // borrowed: the owner embeds it
    CFqPressActivation m_activation;
};

// The edit window of elements that hand the keys the native control does not keep (and the mouse) on
// to the framework: the window's own handling first, then the forwarder.
class CFqForwardingEditWnd : public CFqEditWnd {
public:
    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    CFqChildWndMsgForwarder &Forwarder() { return m_forwarder; }

protected:
    // The press takes the focus to the element.
    void BeforeNativePress(WPARAM wParam, LPARAM lParam) override;

private:
    CFqChildWndMsgForwarder m_forwarder;
};
