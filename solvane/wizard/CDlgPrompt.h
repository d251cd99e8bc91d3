// A two-button question with an icon and two lines of text: the right button (continue) answers IDOK,
// the left one (quit), Esc and the close box IDCANCEL; Enter does nothing.
#pragma once

#include "mfc/CControls.h"
#include "mfc/CDialog.h"
#include "mfc/CGdi.h"

class CDlgPrompt : public CDialog
{
public:
    explicit CDlgPrompt(CWnd* parent = nullptr);

    void SetIcon(HICON icon) { m_promptIcon = icon; }
    void SetTexts(LPCWSTR upper, LPCWSTR lower)
    {
        m_upper = upper;
        m_lower = lower;
    }

    BOOL OnInitDialog() override;
    // Enter is not an answer: neither the dialog's OK nor the focused button takes it.
    void OnOK() override {}
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnRight() { EndDialog(IDOK); }
    void OnLeft() { EndDialog(IDCANCEL); }
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

private:
    CButton m_right;
    CButton m_left;
    CStatic m_iconStatic;
    CStatic m_upperStatic;
    CStatic m_lowerStatic;
    HICON m_promptIcon;
    CString m_upper;
    CString m_lower;
    HICON m_appIcon;
    CBrush m_backgroundBrush;
};
