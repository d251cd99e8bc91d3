/*
 * Shows download progress on a wizard page and turns a cancel into a question for the user.
 * OnInitDialog ties the row list to its control and sets the bar's range; from then on rows,
 * percentage and time text are handed in from outside, and the page computes none of them.
 * OnSetActive empties the rows, so they have to be added after the page becomes active. A cancel
 * pauses the strategy, asks, and then cancels or resumes it.
 */
#include "CPPPageDownloading.h"

#include "CDlgPrompt.h"
#include "CNqUpdateUICenter.h"
#include "LoadResString.h"
#include "UpdateStrategyBase.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CPPPageDownloading, CCommonPageBase)
END_MESSAGE_MAP()

CPPPageDownloading::CPPPageDownloading()
    : CCommonPageBase(IDD_PAGE_DOWNLOADING, 0), m_timeText(L""), m_prompting(FALSE)
{
}

BOOL CPPPageDownloading::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    SetKeyedText(IDC_PROMPT_TEXT, L"IDS_PPDownload_staPrompt");
    SetKeyedText(IDC_DOWNLOAD_LABEL, L"IDS_PPDownload_staTitle");
    SetKeyedText(IDC_DOWNLOAD_PRGNAME, L"IDS_PPDownload_staPrgName");
    SetKeyedText(IDC_DOWNLOAD_TIMELABEL, L"IDS_PPDownload_staPromptTime");
    SetKeyedText(IDC_DOWNLOAD_TIME, L"IDS_PPDownload_staTimeNeed");
    SetBoldLine(IDC_PROMPT_TEXT);
    m_rows.Attach(::GetDlgItem(m_hWnd, IDC_DOWNLOAD_LIST), TITLE_COLUMN_WIDTH, STATUS_COLUMN_WIDTH);
    if (HWND bar = ::GetDlgItem(m_hWnd, IDC_DOWNLOAD_PROGRESS))
        ::SendMessageW(bar, PBM_SETRANGE32, 0, PROGRESS_MAX);
    LayoutNow();
    m_rows.MeasureScrollStep();
    return TRUE;
}

void CPPPageDownloading::Layout(int, int)
{
    PlaceItem(IDC_PROMPT_TEXT, 10, 10, 290, 14);
    PlaceItem(IDC_DOWNLOAD_LABEL, 10, 34, 290, 14);
    PlaceItem(IDC_DOWNLOAD_LIST, 10, 48, 290, 80);
    PlaceItem(IDC_DOWNLOAD_PRGNAME, 10, 132, 60, 14);
    PlaceItem(IDC_DOWNLOAD_PERCENT, 70, 132, 200, 14);
    PlaceItem(IDC_DOWNLOAD_PROGRESS, 10, 150, 290, 12);
    PlaceItem(IDC_DOWNLOAD_TIMELABEL, 10, 205, 100, 14);
    PlaceItem(IDC_DOWNLOAD_TIME, 10, 225, 280, 14);
}

void CPPPageDownloading::SetTitleText(LPCWSTR text)
{
    if (m_hWnd)
        SetDlgItemText(IDC_PROMPT_TEXT, text);
}

void CPPPageDownloading::SetProgress(unsigned long percent, LPCWSTR timeText)
{
    // A null or "0" time keeps the last text, so the label goes on showing the earlier estimate.
    // It is stored before the window check, so a time that arrives early appears with the next
    // call that finds a window.
    if (timeText && wcscmp(timeText, L"0") != 0)
        m_timeText = timeText;
    if (!m_hWnd)
        return;
    CString text;
    text.Format(L"%lu%%", percent);
    SetDlgItemText(IDC_DOWNLOAD_PERCENT, text.GetString());
    SetDlgItemText(IDC_DOWNLOAD_TIME, m_timeText.GetString());
    if (HWND bar = ::GetDlgItem(m_hWnd, IDC_DOWNLOAD_PROGRESS))
        ::SendMessageW(bar, PBM_SETPOS, WPARAM(percent), 0);
}

BOOL CPPPageDownloading::OnSetActive()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_NEXTSTEP");
        wizard->SetFinishButton(FALSE, FALSE, L"IDS_CONFIRM");
        wizard->SetCancelButton(TRUE, TRUE, L"IDS_CANCEL");
    }
    const BOOL result = CCommonPageBase::OnSetActive();
    m_rows.DeleteAllItems();
    return result;
}

BOOL CPPPageDownloading::OnQueryCancel()
{
    CNqUpdateUICenter* wizard = GetWizard();
    // DoModal runs its own message loop, so a second cancel can arrive while the prompt is open;
    // m_prompting keeps it from opening another one.
    if (m_prompting || !wizard || wizard->IsWizardHidden() || wizard->GetActivePage() != this)
        return FALSE;
    m_prompting = TRUE;
    CUpdateStrategyBase* strategy = wizard->GetStrategy();
    // Paused before the prompt opens, so the download waits for the answer.
    if (strategy)
        strategy->SetPaused(TRUE);
    CDlgPrompt prompt(wizard);
    prompt.SetIcon(::LoadIconW(nullptr, IDI_INFORMATION));
    const CString upper = LoadResString(L"IDS_DOWNLOADPAGE_DOWNLOADBREAKTIP1");
    const CString lower = LoadResString(L"IDS_DOWNLOADPAGE_DOWNLOADBREAKTIP2");
    prompt.SetTexts(upper.GetString(), lower.GetString());
    const INT_PTR answer = prompt.DoModal();
    // The strategy may have ended while the prompt was open.
    strategy = wizard->GetStrategy();
    if (strategy)
    {
        // Only IDCANCEL ends the download; every other result undoes the pause set above.
        if (answer == IDCANCEL)
            strategy->Cancel();
        else
            strategy->SetPaused(FALSE);
    }
    m_prompting = FALSE;
    return FALSE;
}
