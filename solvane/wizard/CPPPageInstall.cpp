/*
 * Shows install progress and puts two questions to the user for the strategy: whether the licence
 * agreements are accepted, and whether a running client may be closed. Each question first looks
 * at whether the wizard is hidden: outside the tray stage it is answered without a dialog, in the
 * tray stage the window is shown first. Answers go back through OnEulaAnswer and OnShutAppAnswer.
 * The strategy is fetched again after a dialog, since it may have ended while the dialog was open.
 * Rows are cleared on activation and must be added afterwards.
 */
#include "CPPPageInstall.h"

#include "CDlgEuraPrompt.h"
#include "CDlgPromptShutApp.h"
#include "CNqUpdateUICenter.h"
#include "EngineLog.h"
#include "LoadResString.h"
#include "NqUpdateApp.h"
#include "UpdateDataCenter.h"
#include "UpdateStrategyBase.h"

#include <commctrl.h>

namespace {
const wchar_t kNqProgram[] = L"Nq.exe";
const wchar_t kGzProgram[] = L"Gz.exe";
const wchar_t kNqName[] = L"Nq";
const wchar_t kGzName[] = L"Gz";
const wchar_t kLogModule[] = L"Autoupdate";
const int kLogLevel = 3;
}  // namespace

BEGIN_MESSAGE_MAP(CPPPageInstall, CCommonPageBase)
END_MESSAGE_MAP()

CPPPageInstall::CPPPageInstall() : CCommonPageBase(IDD_PAGE_INSTALL, 0), m_closing(FALSE) {}

BOOL CPPPageInstall::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    SetKeyedText(IDC_INSTALL_TITLE, L"IDS_PPInstall_staPrompt");
    SetKeyedText(IDC_INSTALL_LABEL, L"IDS_PPInstall_staTitle");
    SetKeyedText(IDC_INSTALL_PRGNAME, L"IDS_PPInstall_staPrgName");
    SetBoldLine(IDC_INSTALL_TITLE);
    m_rows.Attach(::GetDlgItem(m_hWnd, IDC_INSTALL_LIST), TITLE_COLUMN_WIDTH, STATUS_COLUMN_WIDTH);
    if (HWND bar = ::GetDlgItem(m_hWnd, IDC_INSTALL_PROGRESS))
        ::SendMessageW(bar, PBM_SETRANGE32, 0, PROGRESS_MAX);
    LayoutNow();
    return TRUE;
}

void CPPPageInstall::Layout(int, int)
{
    PlaceItem(IDC_INSTALL_TITLE, 10, 10, 290, 14);
    PlaceItem(IDC_INSTALL_LABEL, 10, 34, 290, 14);
    PlaceItem(IDC_INSTALL_LIST, 10, 48, 290, 80);
    PlaceItem(IDC_INSTALL_PRGNAME, 10, 132, 60, 14);
    PlaceItem(IDC_INSTALL_PERCENT, 70, 132, 200, 14);
    PlaceItem(IDC_INSTALL_PROGRESS, 10, 150, 290, 12);
}

void CPPPageInstall::SetTitleText(LPCWSTR text)
{
    if (m_hWnd)
        SetDlgItemText(IDC_INSTALL_TITLE, text);
}

void CPPPageInstall::SetProgress(unsigned long percent)
{
    if (!m_hWnd)
        return;
    CString text;
    text.Format(L"%lu%%", percent);
    SetDlgItemText(IDC_INSTALL_PERCENT, text.GetString());
    if (HWND bar = ::GetDlgItem(m_hWnd, IDC_INSTALL_PROGRESS))
        ::SendMessageW(bar, PBM_SETPOS, WPARAM(percent), 0);
    // Paints at once instead of waiting for the message loop, so the new percentage is visible
    // even if the caller goes straight on with long work.
    UpdateWindow();
}

BOOL CPPPageInstall::OnSetActive()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_NEXTSTEP");
        wizard->SetFinishButton(FALSE, FALSE, L"IDS_CONFIRM");
        wizard->SetCancelButton(FALSE, TRUE, L"IDS_CANCEL");
    }
    const BOOL result = CCommonPageBase::OnSetActive();
    m_rows.MeasureScrollStep();
    m_rows.DeleteAllItems();
    return result;
}

BOOL CPPPageInstall::OnQueryCancel()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
        wizard->CloseWizard();
    return FALSE;
}

BOOL CPPPageInstall::OnWizardFinish()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
        wizard->CloseWizard();
    return FALSE;
}

void CPPPageInstall::PromptAgreement(const CStringArray& titles, const CStringArray& files)
{
    CNqUpdateUICenter* wizard = GetWizard();
    // Titles and files are paired by index, so lists of different lengths cannot be shown.
    if (!wizard || titles.GetSize() == 0 || titles.GetSize() != files.GetSize())
        return;
    CUpdateStrategyBase* strategy = wizard->GetStrategy();
    if (wizard->IsWizardHidden())
    {
        if (!wizard->IsTrayStage())
        {
            // The product's policy for runs without a visible window.
            LogWrite(JV_LOG_HERE, kLogLevel, kLogModule,
                     L"CPPPageInstall::PromptAgreement: window hidden, %d agreement(s) accepted silently",
                     int(titles.GetSize()));
            if (strategy)
                strategy->OnEulaAnswer(TRUE);
            return;
        }
        wizard->ShowWizard(TRUE);
    }
    CDlgEuraPrompt prompt(wizard);
    for (INT_PTR i = 0; i < titles.GetSize(); ++i)
        prompt.AddEura(titles[i].GetString(), files[i].GetString());
    const INT_PTR answer = prompt.DoModal();
    // The pointer read before DoModal may be stale by now, as the dialog's message loop let other
    // work run.
    strategy = wizard->GetStrategy();
    if (answer == IDOK)
    {
        if (strategy)
            strategy->OnEulaAnswer(TRUE);
        return;
    }
    // Any result other than IDOK counts as a refusal, including closing the dialog. The window is
    // hidden before the strategy hears of it.
    wizard->ShowWizard(FALSE);
    if (strategy)
        strategy->OnEulaAnswer(FALSE);
}

CString CPPPageInstall::ClientFolder() const
{
    CNqUpdateUICenter* wizard = GetWizard();
    CUpdateDataCenter* dc = wizard ? wizard->GetEngine().dataCenter : nullptr;
    if (!dc)
        return CString();
    CString exe = dc->GetClientInfo().GetExePath();
    // The main module's path stands in when the client info has no path.
    if (exe.IsEmpty())
        exe = dc->GetMainModuleInfo().strExePath;
    // Keeps the trailing backslash so a program name can be appended directly: for C:\App\Nq.exe
    // the last backslash is at 6 and Left(7) gives C:\App\. A path without a backslash gives an
    // empty folder.
    const int slash = exe.ReverseFind(L'\\');
    return slash < 0 ? CString() : exe.Left(slash + 1);
}

BOOL CPPPageInstall::IsClientRunning()
{
    return m_process.IsProcessRunning(kNqProgram, TRUE) || m_process.IsProcessRunning(kGzProgram, TRUE);
}

void CPPPageInstall::TerminateClient()
{
    const CString folder = ClientFolder();
    // With an empty folder the joined strings below would be bare program names instead of full
    // paths, so nothing is ended.
    if (folder.IsEmpty())
        return;
    m_process.KillProcess((folder + kNqProgram).GetString());
    m_process.KillProcess((folder + kGzProgram).GetString());
}

void CPPPageInstall::PromptShutApp(CString name, CString second)
{
    CNqUpdateUICenter* wizard = GetWizard();
    if (!wizard)
        return;
    // The program found running replaces the name passed in; if both run, the first one tested
    // wins. With neither running the caller's name stays.
    if (m_process.IsProcessRunning(kNqProgram, TRUE))
        name = kNqName;
    else if (m_process.IsProcessRunning(kGzProgram, TRUE))
        name = kGzName;
    // The answer's argument means abort, so FALSE lets the install go on: there is nothing to
    // close.
    if (name.IsEmpty() || second.IsEmpty() || !IsClientRunning())
    {
        if (CUpdateStrategyBase* strategy = wizard->GetStrategy())
            strategy->OnShutAppAnswer(FALSE);
        return;
    }
    if (wizard->IsWizardHidden())
    {
        // Nobody can be asked here, and a running client is not closed without consent, so the
        // answer is to abort.
        if (!wizard->IsTrayStage())
        {
            if (CUpdateStrategyBase* strategy = wizard->GetStrategy())
                strategy->OnShutAppAnswer(TRUE);
            return;
        }
        wizard->ShowWizard(TRUE);
    }
    BOOL abort = FALSE;
    // The loop ends when no client is found any more or when the user gives up. It tests the
    // processes again after each answer instead of relying on what the user said.
    while (IsClientRunning())
    {
        CDlgPromptShutApp prompt(wizard);
        prompt.SetProductName(name.GetString());
        const INT_PTR answer = prompt.DoModal();
        // OK only asks for another look: after a short wait the loop condition decides, and the
        // prompt returns if a client is still running.
        if (answer == IDOK)
        {
            ::Sleep(CLOSED_CHECK_WAIT_MS);
            continue;
        }
        if (answer == CDlgPromptShutApp::RESULT_FORCE_CLOSE)
        {
            TerminateClient();
            LogWrite(JV_LOG_HERE, kLogLevel, kLogModule,
                     L"CPPPageInstall::PromptShutApp: the client %ls was closed by force", name.GetString());
            g_bClientShutForInstall = TRUE;
            // Ending a process takes time, so this checks up to 99 times at 100 ms intervals,
            // about 10 seconds, and tries again while a client remains. If one still runs after
            // that, the outer loop prompts again.
            for (int i = 0; i < FORCE_CLOSE_RETRIES && IsClientRunning(); ++i)
            {
                ::Sleep(FORCE_CLOSE_WAIT_MS);
                if (IsClientRunning())
                    TerminateClient();
            }
            continue;
        }
        abort = TRUE;
        break;
    }
    // abort is still FALSE if the loop ended because the client is gone, and TRUE only if the user
    // backed out.
    if (CUpdateStrategyBase* strategy = wizard->GetStrategy())
        strategy->OnShutAppAnswer(abort);
}
