// Asks whether the user really cancels the installation of updates, and whether to be reminded of
// them next time.
#pragma once

#include "mfc/CControls.h"
#include "mfc/CDialog.h"

class CDlgCancelPrompt : public CDialog
{
public:
    explicit CDlgCancelPrompt(CWnd* parent = nullptr);

    // 1 when "remind me next time" was chosen when OK was pressed (or the dialog never confirmed).
    int IsRemindNextTime() const { return m_remindNextTime; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CButton m_radNoPrompt;
    CButton m_radPrompt;
    CButton m_ok;
    CButton m_cancel;
    CButton m_group;
    CBrush m_backgroundBrush;
    int m_remindNextTime;
};
