// The page that shows why a run failed; its Finish (or the sheet's cancel) ends the run.
#pragma once

#include "CCommonPageBase.h"

class CPPPageError : public CCommonPageBase
{
public:
    CPPPageError();

    // The text of key, with CON = the client product name, as the reason; a key without text leaves
    // the reason as it was.
    void SetErrorText(LPCWSTR key);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnQueryCancel() override;

protected:
    void Layout(int cx, int cy) override;
    DECLARE_MESSAGE_MAP()

private:
};
