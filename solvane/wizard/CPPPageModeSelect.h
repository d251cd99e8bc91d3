// How to update when the manual strategy found both main-program versions and other packages: quick
// install of what is recommended, a version update, or patches and function updates.
#pragma once

#include "CCommonPageBase.h"
#include "WizardResource.h"

class CPPPageModeSelect : public CCommonPageBase
{
public:
    // Modes handed to the strategy.
    enum
    {
        MODE_QUICK = 0,
        MODE_VERSION = 1,
        MODE_PATCHES = 2,
    };

    CPPPageModeSelect();

    void SetModeCounts(LPCWSTR name, int recommendedCount, int versionCount, int otherCount);
    // The mode the checked radio stands for.
    int GetCheckedMode() const;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnQueryCancel() override;

private:
    CString m_productName;
    int m_recommendedCount;
    int m_versionCount;
    int m_otherCount;
    BOOL m_cancelling;
};
