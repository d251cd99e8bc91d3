/*
 * Shows the texts and progress of a running step and passes a cancel request on to the wizard.
 * OnInitDialog puts in starting texts, which the setters can replace later, while SetProgress
 * moves the bar.
 */
#include "CPPPageQueryingServer.h"

#include "CNqUpdateUICenter.h"
#include "WizardResource.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CPPPageQueryingServer, CCommonPageBase)
END_MESSAGE_MAP()

CPPPageQueryingServer::CPPPageQueryingServer() : CCommonPageBase(IDD_PAGE_QUERYING, 0), m_cancelling(FALSE) {}

BOOL CPPPageQueryingServer::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    SetKeyedText(IDC_WELCOME_LINE, L"IDS_PPWELCOME_Welcome");
    SetKeyedText(IDC_PROMPT_TEXT, L"IDS_PPQuery_Prompt");
    SetKeyedText(IDC_ACTIVITY, L"IDS_PPQuery_Activity");
    LayoutNow();
    return TRUE;
}

void CPPPageQueryingServer::Layout(int cx, int cy)
{
    MoveItem(IDC_QUERY_ICON, 10, 10);
    // The icon is hidden because it shares its position, 10, 10, with the welcome line.
    if (HWND icon = ::GetDlgItem(m_hWnd, IDC_QUERY_ICON))
        ::ShowWindow(icon, SW_HIDE);
    PlaceItem(IDC_WELCOME_LINE, 10, 10, 242, 18);
    PlaceItem(IDC_PROMPT_TEXT, 10, 35, 242, 90);
    PlaceItem(IDC_ACTIVITY, 10, 189, 291, 14);
    // Centred: at a page width of 300 the bar starts at (300 - 280) / 2 = 10. Its top is 32 above
    // the bottom edge and it is 20 high, which leaves 12 below.
    PlaceItem(IDC_PROGRESS, (cx - PROGRESS_WIDTH) / 2, cy - PROGRESS_BOTTOM_GAP, PROGRESS_WIDTH, PROGRESS_HEIGHT);
    if (HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS))
        ::SendMessageW(bar, PBM_SETRANGE32, 0, PROGRESS_MAX);
}

// Expects 0 to 100, the range set in Layout; the control pulls a value beyond it to the nearest
// end.
void CPPPageQueryingServer::SetProgress(int n)
{
    if (HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS))
        ::SendMessageW(bar, PBM_SETPOS, WPARAM(n), 0);
}

BOOL CPPPageQueryingServer::OnSetActive()
{
    SetBoldLine(IDC_WELCOME_LINE);
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_NEXTSTEP");
        wizard->SetCancelButton(TRUE, TRUE, L"IDS_CANCEL");
        wizard->SetFinishButton(FALSE, FALSE, L"IDS_CONFIRM");
    }
    return CCommonPageBase::OnSetActive();
}

BOOL CPPPageQueryingServer::OnQueryCancel()
{
    CNqUpdateUICenter* wizard = GetWizard();
    if (m_cancelling || !IsCancelAllowed())
        return FALSE;
    // If CancelQuery leads back here before it returns, the flag turns the nested request into a
    // no-op.
    m_cancelling = TRUE;
    wizard->CancelQuery();
    m_cancelling = FALSE;
    return FALSE;
}
