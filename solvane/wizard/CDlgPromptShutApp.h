// Asks the user to close the running client programs before the install goes on: force close (0),
// continue (IDOK) or quit (IDCANCEL, also Esc). It has no close box.
#pragma once

#include "CSkinButtonLite.h"

#include "mfc/CControls.h"
#include "mfc/CDialog.h"

class CDlgPromptShutApp : public CDialog
{
public:
    enum
    {
        RESULT_FORCE_CLOSE = 0,
    };

    explicit CDlgPromptShutApp(CWnd* parent = nullptr);

    void SetProductName(LPCWSTR name) { m_productName = name; }

    BOOL OnInitDialog() override;

protected:
    void OnForceClose() { EndDialog(RESULT_FORCE_CLOSE); }
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

private:
    CStatic m_iconStatic;
    CSkinButtonLite m_ok;
    CSkinButtonLite m_cancel;
    CSkinButtonLite m_forceClose;
    CStatic m_upperStatic;
    CStatic m_lowerStatic;
    CString m_productName;
    HICON m_appIcon;
    CBrush m_backgroundBrush;
};
