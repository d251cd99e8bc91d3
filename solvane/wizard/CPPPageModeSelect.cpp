/*
 * Lets the user pick one of three ways to update and passes the choice to the wizard.
 * SetModeCounts only stores the name and the counts; OnSetActive turns them into texts and decides
 * which radio is preselected, so the counts must be set before the page is activated. Finish sends
 * the checked mode through SelectUpdateMode with TRUE, and cancel calls the same method with
 * FALSE.
 */
#include "CPPPageModeSelect.h"

#include "CNqUpdateUICenter.h"
#include "LoadResString.h"

#include "jv/JvFmtString.h"

CPPPageModeSelect::CPPPageModeSelect()
    : CCommonPageBase(IDD_PAGE_MODESELECT, 0), m_productName(L"Nq"), m_recommendedCount(0), m_versionCount(0),
      m_otherCount(0), m_cancelling(FALSE)
{
}

void CPPPageModeSelect::SetModeCounts(LPCWSTR name, int recommendedCount, int versionCount, int otherCount)
{
    // A null name becomes an empty string, replacing the default from the constructor.
    m_productName = name ? name : L"";
    m_recommendedCount = recommendedCount;
    m_versionCount = versionCount;
    m_otherCount = otherCount;
}

BOOL CPPPageModeSelect::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    SetKeyedText(IDC_MODE_WELCOME, L"IDS_PPModeSelect_Welcome");
    SetKeyedText(IDC_MODE_TOTAL, L"IDS_PPModeSelect_Total");
    SetKeyedText(IDC_MODE_RAPID, L"IDS_PPModeSelect_radRapid");
    SetKeyedText(IDC_MODE_RAPID_NOTE, L"IDS_PPModeSelect_staRapid");
    SetKeyedText(IDC_MODE_PATCH, L"IDS_PPModeSelect_radPatch");
    SetKeyedText(IDC_MODE_PATCH_COUNT, L"IDS_PPModeSelect_staPatch");
    SetKeyedText(IDC_MODE_VERSION, L"IDS_PPModeSelect_radVersion");
    SetKeyedText(IDC_MODE_VERSION_COUNT, L"IDS_PPModeSelect_Version");
    CheckRadioButton(IDC_MODE_RAPID, IDC_MODE_VERSION, IDC_MODE_RAPID);
    return TRUE;
}

BOOL CPPPageModeSelect::OnSetActive()
{
    SetBoldLine(IDC_MODE_WELCOME);
    CFmtString fmt;
    fmt.SetParam(L"CON", m_productName.GetString());
    // The total is the sum of both kinds: 1 version and 3 other packages show as 4. Recommended
    // packages are not added.
    fmt.SetParamNumber(L"NUM", m_versionCount + m_otherCount, L"%d");
    SetDlgItemText(IDC_MODE_TOTAL, fmt.DoFormat(LoadResString(L"IDS_MODEPAGE_TOTAL").GetString()));
    // One formatter serves three texts and NUM stands for a different count in each, so it is
    // reset in between.
    fmt.Reset();
    fmt.SetParamNumber(L"NUM", m_otherCount, L"%d");
    SetDlgItemText(IDC_MODE_PATCH_COUNT, fmt.DoFormat(LoadResString(L"IDS_MODEPAGE_PATCHCOUNT").GetString()));
    fmt.Reset();
    fmt.SetParamNumber(L"NUM", m_versionCount, L"%d");
    fmt.SetParam(L"CON", m_productName.GetString());
    SetDlgItemText(IDC_MODE_VERSION_COUNT, fmt.DoFormat(LoadResString(L"IDS_MODEPAGE_VERSIONCOUNT").GetString()));
    HWND rapid = ::GetDlgItem(m_hWnd, IDC_MODE_RAPID);
    // Quick install makes sense only if something is recommended; the choice is made anew on each
    // activation, which also discards an earlier selection by the user.
    if (m_recommendedCount > 0)
    {
        ::EnableWindow(rapid, TRUE);
        CheckRadioButton(IDC_MODE_RAPID, IDC_MODE_VERSION, IDC_MODE_RAPID);
    }
    else
    {
        // The check moves to the version radio before the quick one is disabled, so the page does
        // not open with a disabled option selected.
        CheckRadioButton(IDC_MODE_RAPID, IDC_MODE_VERSION, IDC_MODE_VERSION);
        ::EnableWindow(rapid, FALSE);
    }
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_CONFIRM");
        wizard->SetCancelButton(TRUE, TRUE, L"IDS_CANCEL");
        wizard->SetFinishButton(TRUE, TRUE, L"IDS_NEXTSTEP");
    }
    return CCommonPageBase::OnSetActive();
}

int CPPPageModeSelect::GetCheckedMode() const
{
    if (IsDlgButtonChecked(IDC_MODE_RAPID) == BST_CHECKED)
        return MODE_QUICK;
    if (IsDlgButtonChecked(IDC_MODE_PATCH) == BST_CHECKED)
        return MODE_PATCHES;
    if (IsDlgButtonChecked(IDC_MODE_VERSION) == BST_CHECKED)
        return MODE_VERSION;
    // With no radio checked the quick mode is the fallback.
    return MODE_QUICK;
}

BOOL CPPPageModeSelect::OnWizardFinish()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
        wizard->SelectUpdateMode(TRUE, GetCheckedMode());
    return FALSE;
}

BOOL CPPPageModeSelect::OnQueryCancel()
{
    CNqUpdateUICenter* wizard = GetWizard();
    if (m_cancelling || !IsCancelAllowed())
        return FALSE;
    // Blocks a second cancel that arrives while SelectUpdateMode is still running.
    m_cancelling = TRUE;
    wizard->SelectUpdateMode(FALSE, MODE_QUICK);
    m_cancelling = FALSE;
    return FALSE;
}
