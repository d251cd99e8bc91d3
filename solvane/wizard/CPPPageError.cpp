/*
 * Shows the reason for a failed run and lets the user end it. OnInitDialog fills the fixed texts
 * and the icon, SetErrorText supplies the reason, and both Finish and cancel close the wizard
 * through OnWizardFinish. The reason lives only in the edit control, not in a member.
 */
#include "CPPPageError.h"

#include "CNqUpdateUICenter.h"
#include "FileUtil.h"
#include "LoadResString.h"
#include "WizardResource.h"

#include "jv/JvFmtString.h"

BEGIN_MESSAGE_MAP(CPPPageError, CCommonPageBase)
END_MESSAGE_MAP()

CPPPageError::CPPPageError() : CCommonPageBase(IDD_PAGE_ERROR, 0) {}

BOOL CPPPageError::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    SetKeyedText(IDC_PROMPT_TEXT, L"IDS_PPError_staPrompt");
    SetKeyedText(IDC_ERROR_EXPLANATION, L"IDS_PPError_staPromptText");
    SetKeyedText(IDC_ERROR_REASON_LABEL, L"IDS_PPError_staReason");
    if (HWND icon = ::GetDlgItem(m_hWnd, IDC_ERROR_ICON))
        ::SendMessageW(icon, STM_SETICON, WPARAM(::LoadIconW(nullptr, IDI_ERROR)), 0);
    LayoutNow();
    return TRUE;
}

void CPPPageError::Layout(int cx, int cy)
{
    MoveItem(IDC_ERROR_ICON, 10, 10);
    PlaceItem(IDC_PROMPT_TEXT, 50, 20, 220, 14);
    PlaceItem(IDC_ERROR_EXPLANATION, 10, 50, 290, 42);
    PlaceItem(IDC_ERROR_REASON_LABEL, 10, 98, 220, 14);
    PlaceItem(IDC_ERROR_REASON, 10, 115, 290, 115);
}

void CPPPageError::SetErrorText(LPCWSTR key)
{
    const CString text = LoadResString(key);
    if (text.IsEmpty())
        return;
    // Without a window there is no edit control and the text is dropped, so call this once the
    // page has been created.
    HWND edit = ::GetDlgItem(m_hWnd, IDC_ERROR_REASON);
    if (!edit)
        return;
    CFmtString fmt;
    const CString product = DetectProductName();
    // CON is set before DoFormat runs, because the text is formatted with the parameters known at
    // that moment.
    fmt.SetParam(L"CON", product.GetString());
    ::SetWindowTextW(edit, fmt.DoFormat(text.GetString()));
}

BOOL CPPPageError::OnSetActive()
{
    SetBoldLine(IDC_PROMPT_TEXT);
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_NEXTSTEP");
        wizard->SetCancelButton(FALSE, TRUE, L"IDS_CANCEL");
        wizard->SetFinishButton(TRUE, TRUE, L"IDS_CONFIRM");
    }
    return CCommonPageBase::OnSetActive();
}

BOOL CPPPageError::OnWizardFinish()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
        wizard->CloseWizard();
    return FALSE;
}

BOOL CPPPageError::OnQueryCancel()
{
    // There is nothing left to confirm after a failure, so cancel shares the path of Finish.
    return OnWizardFinish();
}
