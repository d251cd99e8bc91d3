// The page that shows what the network, self-update and query steps are doing: an activity line and a
// progress bar, and a Cancel that stops the current step.
#pragma once

#include "CCommonPageBase.h"

class CPPPageQueryingServer : public CCommonPageBase
{
public:
    enum
    {
        PROGRESS_WIDTH = 280,
        PROGRESS_HEIGHT = 20,
        PROGRESS_BOTTOM_GAP = 32,
        PROGRESS_MAX = 100,
    };

    CPPPageQueryingServer();

    void SetActivityText(LPCWSTR key) { SetKeyedText(IDC_ACTIVITY_ID, key); }
    void SetWelcomeText(LPCWSTR key) { SetKeyedText(IDC_WELCOME_ID, key); }
    void SetPromptText(LPCWSTR key) { SetKeyedText(IDC_PROMPT_ID, key); }
    void SetProgress(int n);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;

protected:
    void Layout(int cx, int cy) override;
    DECLARE_MESSAGE_MAP()

private:
    enum
    {
        IDC_ACTIVITY_ID = 1001,
        IDC_WELCOME_ID = 1003,
        IDC_PROMPT_ID = 1002,
    };
    BOOL m_cancelling;
};
