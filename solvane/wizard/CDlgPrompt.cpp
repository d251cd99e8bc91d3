/*
 * Runs a modal two-button question whose icon and texts the caller supplies through SetIcon and
 * SetTexts. Both have to be called before DoModal, since OnInitDialog copies them into the
 * controls once. The buttons end the dialog through the message map, while PreTranslateMessage
 * filters out Enter.
 */
#include "CDlgPrompt.h"

#include "LoadResString.h"
#include "WizardConstants.h"
#include "WizardResource.h"

#include "mfc/CWinApp.h"

BEGIN_MESSAGE_MAP(CDlgPrompt, CDialog)
ON_BN_CLICKED(IDC_PROMPT_RIGHT, &CDlgPrompt::OnRight)
ON_BN_CLICKED(IDC_PROMPT_LEFT, &CDlgPrompt::OnLeft)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgPrompt::CDlgPrompt(CWnd* parent)
    : CDialog(IDD_PROMPT, parent), m_promptIcon(nullptr),
      m_appIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_WIZARD_ICON)))
{
    m_backgroundBrush.CreateSolidBrush(WIZARD_BACKGROUND_COLOR);
}

BOOL CDlgPrompt::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_right.SubclassDlgItem(IDC_PROMPT_RIGHT, this);
    m_left.SubclassDlgItem(IDC_PROMPT_LEFT, this);
    m_iconStatic.SubclassDlgItem(IDC_PROMPT_ICON, this);
    m_upperStatic.SubclassDlgItem(IDC_UPPER_TEXT, this);
    m_lowerStatic.SubclassDlgItem(IDC_LOWER_TEXT, this);
    m_right.SetWindowText(LoadResString(L"IDS_PPPrompt_btnRight").GetString());
    m_left.SetWindowText(LoadResString(L"IDS_PPPrompt_btnLeft").GetString());
    SetWindowText(LoadResString(L"IDS_PPPrompt_WndTitle").GetString());
    SendMessage(WM_SETICON, ICON_SMALL, LPARAM(m_appIcon));
    if (m_promptIcon)
        m_iconStatic.SetIcon(m_promptIcon);
    m_upperStatic.SetWindowText(m_upper.GetString());
    m_lowerStatic.SetWindowText(m_lower.GetString());
    return TRUE;
}

// Swallows Enter for the dialog and its children before it is dispatched, so a focused button
// cannot turn it into a click. Key down, character and key up are all dropped. Other keys, Esc
// among them, go on to CDialog.
BOOL CDlgPrompt::PreTranslateMessage(MSG* pMsg)
{
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR || pMsg->message == WM_KEYUP) &&
        pMsg->wParam == VK_RETURN && m_hWnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgPrompt::OnEraseBkgnd(CDC* pDC)
{
    RECT rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &m_backgroundBrush);
    return TRUE;
}

HBRUSH CDlgPrompt::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC)
    {
        pDC->SetBkMode(TRANSPARENT);
        // The system paints with this brush after the handler returns, so it has to live as long
        // as the dialog.
        return m_backgroundBrush;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
