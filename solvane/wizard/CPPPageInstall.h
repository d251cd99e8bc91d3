// The install page: one row per package (the system plug-ins share one row) with its install
// percentage and the total progress. It also asks the strategy's two questions of the install step:
// the licence agreements, and a running client that must be closed first.
#pragma once

#include "CCommonPageBase.h"
#include "CPackageRowList.h"
#include "WizardResource.h"

#include "ProcessUtil.h"

class CPPPageInstall : public CCommonPageBase
{
public:
    enum
    {
        TITLE_COLUMN_WIDTH = 190,
        STATUS_COLUMN_WIDTH = 95,
        PROGRESS_MAX = 100,
        CLOSED_CHECK_WAIT_MS = 10,
        FORCE_CLOSE_WAIT_MS = 100,
        FORCE_CLOSE_RETRIES = 99,
    };

    CPPPageInstall();

    void SetTitleText(LPCWSTR text);
    int AddItem(LPCWSTR text) { return m_rows.AddItem(text); }
    void SetItemStatus(int row, LPCWSTR text) { m_rows.SetItemStatus(row, text, TRUE); }
    void SetItemActive(int row, BOOL active) { m_rows.SetItemActive(row, active); }
    int GetItemCount() const { return m_rows.GetItemCount(); }
    void SetProgress(unsigned long percent);
    const CPackageRowList& GetRows() const { return m_rows; }

    // Shows the agreements (titles and their text files, in the same order) and answers the strategy.
    void PromptAgreement(const CStringArray& titles, const CStringArray& files);
    // Asks the user to close the running client (name), then answers the strategy. second: the full
    // path of the program the package replaces; empty means nothing needs closing.
    void PromptShutApp(CString name, CString second);
    BOOL IsClientRunning();
    // Ends the client programs of the client's folder (never a program of that name elsewhere).
    void TerminateClient();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    BOOL OnWizardFinish() override;

protected:
    void Layout(int cx, int cy) override;
    DECLARE_MESSAGE_MAP()

private:
    CString ClientFolder() const;

    CPackageRowList m_rows;
    CProcessUtil m_process;
    BOOL m_closing;
};
