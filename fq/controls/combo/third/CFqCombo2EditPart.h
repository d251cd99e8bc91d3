// The third combo box's editable text (style 0): a native edit window laid over the box. Enter, Escape,
// Up and Down go to the box and never reach the edit; a press into the edit and the focus loss are told
// to the box first; text changes become the box's 385. Left and Right stay in the edit.
#pragma once

#include "controls/native/CFqEditWnd.h"
#include "FqComboBox2.h"
#include "CFqCombo2TextPart.h"

class CFqCombo2EditPart : public CFqCombo2TextPart {
public:
    static const DWORD kInitialStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

    CFqCombo2EditPart();
    ~CFqCombo2EditPart();

    // Before CreatePart.
    void SetWindowStyle(DWORD style) { m_style = style; }
    // The box (borrowed: the box destroys its part before it goes).
    void SetOwner(IFqComboBox2 *box) { m_window.owner = box; }
    CFqChildWndMsgForwarder &Forwarder() { return m_window.Forwarder(); }

    void SetFont(IFqFont *font) override;
    void SetText(BSTR text) override;
    BOOL GetText(BSTR *text) override;
    void SetNumberOnly(BOOL on) override;
    void SetLimitText(int limit) override;
    HWND GetPartWindow() override { return m_window.m_hWnd; }
    void FollowParent(IFqFrame *parent) override;
    BOOL CreatePart(IFqFrame *host) override;
    void DestroyPart() override;
    void SetPartRect(IFqFrame *box, const RECT &rect) override;
    void EnablePart(BOOL enable) override;
    void FocusPart() override;
    void ShowPart(int command) override;
    // The window paints itself; a paint only moves it into the host's window once that exists.
    void PaintPart(UINT_PTR) override { Adopt(); }
    SIZE GetPartSize() override;

private:
    class Window : public CFqForwardingEditWnd {
    public:
        BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                  DWORD mapId = 0) override;
        IFqComboBox2 *owner = nullptr; // borrowed
    };
    bool Alive() const { return m_window.m_hWnd && ::IsWindow(m_window.m_hWnd); }
    // Into the host's window once that exists (markup builds the tree before its window).
    void Adopt();

    Window m_window;
    DWORD m_style;
    HWND m_parent;
    IFqFrame *m_host; // borrowed: the box's host outlives its part
    IFqFrame *m_box;  // borrowed, the same
    RECT m_rect;
};
