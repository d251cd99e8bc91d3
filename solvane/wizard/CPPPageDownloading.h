// The download page: one row per package (the system plug-ins share one row), the state of each, the
// total progress and the remaining time. Its Cancel pauses the download and asks whether to quit.
#pragma once

#include "CCommonPageBase.h"
#include "CPackageRowList.h"
#include "WizardResource.h"

class CPPPageDownloading : public CCommonPageBase
{
public:
    enum
    {
        TITLE_COLUMN_WIDTH = 120,
        STATUS_COLUMN_WIDTH = 150,
        PROGRESS_MAX = 100,
    };

    CPPPageDownloading();

    void SetTitleText(LPCWSTR text);
    int AddItem(LPCWSTR text) { return m_rows.AddItem(text); }
    void SetItemStatus(int row, LPCWSTR text) { m_rows.SetItemStatus(row, text, FALSE); }
    void SetItemActive(int row, BOOL active) { m_rows.SetItemActive(row, active); }
    int GetItemCount() const { return m_rows.GetItemCount(); }
    // A time text other than "0" becomes the shown remaining time.
    void SetProgress(unsigned long percent, LPCWSTR timeText);
    const CPackageRowList& GetRows() const { return m_rows; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;

protected:
    void Layout(int cx, int cy) override;
    DECLARE_MESSAGE_MAP()

private:
    CPackageRowList m_rows;
    CString m_timeText;
    BOOL m_prompting;
};
