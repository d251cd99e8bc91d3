/*
 * Asks, when the user cancels, whether to be prompted again, and leaves the answer in
 * m_remindNextTime for the caller. OnInitDialog attaches the controls, loads their texts and
 * preselects the prompt choice; OnOK stores the selection.
 */
#include "CDlgCancelPrompt.h"

#include "LoadResString.h"
#include "WizardConstants.h"
#include "WizardResource.h"

CDlgCancelPrompt::CDlgCancelPrompt(CWnd* parent) : CDialog(IDD_CANCELPROMPT, parent), m_remindNextTime(1)
{
    m_backgroundBrush.CreateSolidBrush(WIZARD_BACKGROUND_COLOR);
}

BOOL CDlgCancelPrompt::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_radNoPrompt.SubclassDlgItem(IDC_RAD_NOPROMPT, this);
    m_radPrompt.SubclassDlgItem(IDC_RAD_PROMPT, this);
    m_ok.SubclassDlgItem(IDOK, this);
    m_cancel.SubclassDlgItem(IDCANCEL, this);
    m_group.SubclassDlgItem(IDC_CANCEL_GROUP, this);
    SetDlgItemText(IDOK, LoadResString(L"IDS_PPCancel_btnOk").GetString());
    SetDlgItemText(IDCANCEL, LoadResString(L"IDS_PPCancel_btnCancel").GetString());
    SetDlgItemText(IDC_CANCEL_GROUP, LoadResString(L"IDS_PPCancel_grpBox").GetString());
    SetDlgItemText(IDC_RAD_NOPROMPT, LoadResString(L"IDS_PPCancel_radNoPrompt").GetString());
    SetDlgItemText(IDC_RAD_PROMPT, LoadResString(L"IDS_PPCancel_radPrompt").GetString());
    SetWindowText(LoadResString(L"IDS_PPCancel_WndTitle").GetString());
    // Checks the last button of the id range and clears the others, which matches the 1 set in the
    // constructor.
    CheckRadioButton(IDC_RAD_NOPROMPT, IDC_RAD_PROMPT, IDC_RAD_PROMPT);
    return TRUE;
}

void CDlgCancelPrompt::OnOK()
{
    // Read before EndDialog, while the buttons still exist.
    m_remindNextTime = IsDlgButtonChecked(IDC_RAD_PROMPT) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}
