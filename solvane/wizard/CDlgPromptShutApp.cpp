/*
 * Runs a modal dialog that names a product in two texts and offers force close, retry and cancel.
 * SetProductName has to be called before DoModal, because OnInitDialog formats the texts only
 * once. Force close has its own handler and result; the other two buttons rely on the standard
 * CDialog handling of IDOK and IDCANCEL.
 */
#include "CDlgPromptShutApp.h"

#include "LoadResString.h"
#include "WizardConstants.h"
#include "WizardResource.h"

#include "jv/JvFmtString.h"
#include "mfc/CWinApp.h"

BEGIN_MESSAGE_MAP(CDlgPromptShutApp, CDialog)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_BN_CLICKED(IDC_FORCE_CLOSE, &CDlgPromptShutApp::OnForceClose)
END_MESSAGE_MAP()

namespace {
const wchar_t kTip2Indent[] = L"     ";
}

CDlgPromptShutApp::CDlgPromptShutApp(CWnd* parent)
    : CDialog(IDD_PROMPTSHUTAPP, parent),
      m_appIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_WIZARD_ICON)))
{
    m_backgroundBrush.CreateSolidBrush(WIZARD_BACKGROUND_COLOR);
}

BOOL CDlgPromptShutApp::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_iconStatic.SubclassDlgItem(IDC_PROMPT_ICON, this);
    m_ok.SubclassDlgItem(IDOK, this);
    m_cancel.SubclassDlgItem(IDCANCEL, this);
    m_forceClose.SubclassDlgItem(IDC_FORCE_CLOSE, this);
    m_upperStatic.SubclassDlgItem(IDC_UPPER_TEXT, this);
    m_lowerStatic.SubclassDlgItem(IDC_LOWER_TEXT, this);
    m_forceClose.SetWindowText(LoadResString(L"IDS_PPShutApp_btnAutoClose").GetString());
    m_ok.SetWindowText(LoadResString(L"IDS_PPShutApp_btnRetry").GetString());
    m_cancel.SetWindowText(LoadResString(L"IDS_PPShutApp_btnCancel").GetString());
    SetWindowText(LoadResString(L"IDS_PPShutApp_WndTitle").GetString());
    SendMessage(WM_SETICON, ICON_BIG, LPARAM(m_appIcon));

    CFmtString fmt;
    // The product name replaces the CON parameter of both resource strings. The formatter is reset
    // between them, and the parameter is then set again for the second string.
    fmt.SetParam(L"CON", m_productName.GetString());
    m_upperStatic.SetWindowText(fmt.DoFormat(LoadResString(L"IDS_SHUTAPP_TIP1").GetString()));
    fmt.Reset();
    fmt.SetParam(L"CON", m_productName.GetString());
    CString lower(kTip2Indent);
    lower += fmt.DoFormat(LoadResString(L"IDS_SHUTAPP_TIP2").GetString());
    m_lowerStatic.SetWindowText(lower.GetString());
    // A stock system icon is shared, so nothing has to destroy it.
    m_iconStatic.SetIcon(::LoadIconW(nullptr, IDI_INFORMATION));
    return TRUE;
}

BOOL CDlgPromptShutApp::OnEraseBkgnd(CDC* pDC)
{
    RECT rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &m_backgroundBrush);
    return TRUE;
}

HBRUSH CDlgPromptShutApp::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC)
    {
        pDC->SetBkMode(TRANSPARENT);
        // Static controls get the same brush that OnEraseBkgnd fills with, so their background
        // matches the dialog. It is a member because it is used after the return.
        return m_backgroundBrush;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
