/*
 * Greets the user and lets the network step go on, or leads to the proxy page first. Finish,
 * labelled as the next step, calls FinishSetup on the network workflow, and Cancel calls the
 * workflow's own Cancel. When the wizard is hidden, activation itself takes the Finish path, so no
 * click is needed.
 */
#include "CPPPageWelcome.h"

#include "CNqUpdateUICenter.h"
#include "NetworkSetupWorkFlow.h"

BEGIN_MESSAGE_MAP(CPPPageWelcome, CCommonPageBase)
ON_BN_CLICKED(IDC_WELCOME_NETSETUP, &CPPPageWelcome::OnNetworkSetup)
END_MESSAGE_MAP()

CPPPageWelcome::CPPPageWelcome() : CCommonPageBase(IDD_PAGE_WELCOME, 0), m_cancelling(FALSE), m_goingOn(FALSE) {}

BOOL CPPPageWelcome::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    m_networkButton.SubclassDlgItem(IDC_WELCOME_NETSETUP, this);
    SetKeyedText(IDC_WELCOME_LINE, L"IDS_PPWELCOME_Welcome");
    SetKeyedText(IDC_PROMPT_TEXT, L"IDS_PPWELCOME_Prompt");
    SetKeyedText(IDC_WELCOME_NETPROMPT, L"IDS_PPWELCOME_NetPrompt");
    SetKeyedText(IDC_WELCOME_NETSETUP, L"IDS_PPWELCOME_BTNNetSetup");
    SetKeyedText(IDC_WELCOME_PROMPTNEXT, L"IDS_PPWELCOME_PromptNext");
    LayoutNow();
    return TRUE;
}

void CPPPageWelcome::Layout(int, int)
{
    MoveItem(IDC_WELCOME_ICON, 10, 10);
    if (HWND icon = ::GetDlgItem(m_hWnd, IDC_WELCOME_ICON))
        ::ShowWindow(icon, SW_HIDE);
    PlaceItem(IDC_WELCOME_LINE, 10, 5, 242, 22);
    PlaceItem(IDC_PROMPT_TEXT, 10, 35, 280, 30);
    PlaceItem(IDC_WELCOME_NETPROMPT, 10, 75, 262, 33);
    PlaceItem(IDC_WELCOME_NETSETUP, 185, 110, 105, 20);
    PlaceItem(IDC_WELCOME_PROMPTNEXT, 10, 200, 242, 32);
}

BOOL CPPPageWelcome::OnSetActive()
{
    // Must be cleared before the hidden branch below, as OnWizardFinish returns at once while it
    // is set. Clearing it also lets Finish work again after a return from the proxy page.
    m_goingOn = FALSE;
    SetBoldLine(IDC_WELCOME_LINE);
    CNqUpdateUICenter* wizard = GetWizard();
    if (!wizard)
        return CCommonPageBase::OnSetActive();
    if (wizard->IsWizardHidden())
    {
        OnWizardFinish();
        // The page declines activation, since the Finish path has already been taken and there is
        // nothing to show.
        return FALSE;
    }
    wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
    wizard->SetNextButton(FALSE, FALSE, L"IDS_CONFIRM");
    wizard->SetCancelButton(TRUE, TRUE, L"IDS_CANCEL");
    wizard->SetFinishButton(TRUE, TRUE, L"IDS_NEXTSTEP");
    return CCommonPageBase::OnSetActive();
}

void CPPPageWelcome::OnNetworkSetup()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
        wizard->SetActivePage(WIZPAGE_NETWORK);
}

BOOL CPPPageWelcome::OnWizardFinish()
{
    if (m_goingOn)
        return FALSE;
    // Set before FinishSetup, so a call that arrives while that one still runs is stopped too.
    m_goingOn = TRUE;
    CNqUpdateUICenter* wizard = GetWizard();
    if (wizard && wizard->GetEngine().network)
        wizard->GetEngine().network->FinishSetup(FALSE);
    return FALSE;
}

BOOL CPPPageWelcome::OnQueryCancel()
{
    CNqUpdateUICenter* wizard = GetWizard();
    // A hidden run ignores cancel requests on this page, and m_cancelling stops a nested one while
    // the workflow's Cancel runs.
    if (m_cancelling || !wizard || wizard->IsWizardHidden())
        return FALSE;
    m_cancelling = TRUE;
    if (CNetworkSetupWorkFlow* network = wizard->GetEngine().network)
        network->Cancel();
    m_cancelling = FALSE;
    return FALSE;
}
