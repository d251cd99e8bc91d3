/*
 * Shows a closing message with a link to the site address, and ends the wizard on Finish and
 * Cancel alike.
 */
#include "CPPPageNoNeedUpdate.h"

#include "CNqUpdateUICenter.h"
#include "WizardResource.h"

BEGIN_MESSAGE_MAP(CPPPageNoNeedUpdate, CCommonPageBase)
END_MESSAGE_MAP()

CPPPageNoNeedUpdate::CPPPageNoNeedUpdate() : CCommonPageBase(IDD_PAGE_NONEEDUPDATE, 0) {}

BOOL CPPPageNoNeedUpdate::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    m_link.SubclassDlgItem(IDC_HYPERLINK, this);
    // The address doubles as the visible text, so SetSiteAddress has to be called before the
    // dialog is initialised; this line does not pick up a later change.
    m_link.SetWindowText(m_link.m_strURL.GetString());
    SetKeyedText(IDC_THANK_LINE, L"IDS_PPNoNeedUpdate_Thank");
    SetKeyedText(IDC_PROMPT_TEXT, L"IDS_PPNoNeedUpdate_Prompt");
    SetKeyedText(IDC_GUIDE_TEXT, L"IDS_PPNoNeedUpdate_Guide");
    LayoutNow();
    return TRUE;
}

// The rows are fixed and touch: the prompt ends at 48 + 44 = 92, exactly where the link begins.
void CPPPageNoNeedUpdate::Layout(int cx, int cy)
{
    PlaceItem(IDC_THANK_LINE, 10, 10, 290, 14);
    PlaceItem(IDC_PROMPT_TEXT, 10, 48, 290, 44);
    PlaceItem(IDC_HYPERLINK, 10, 92, 100, 14);
    PlaceItem(IDC_GUIDE_TEXT, 10, 120, 290, 42);
}

BOOL CPPPageNoNeedUpdate::OnSetActive()
{
    SetBoldLine(IDC_THANK_LINE);
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_NEXTSTEP");
        wizard->SetFinishButton(TRUE, TRUE, L"IDS_CONFIRM");
        wizard->SetCancelButton(FALSE, TRUE, L"IDS_CANCEL");
    }
    return CCommonPageBase::OnSetActive();
}

// Closing goes through CloseWizard, so FALSE is returned whether or not there was a wizard to
// close.
BOOL CPPPageNoNeedUpdate::OnWizardFinish()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
        wizard->CloseWizard();
    return FALSE;
}

BOOL CPPPageNoNeedUpdate::OnQueryCancel()
{
    return OnWizardFinish();
}
