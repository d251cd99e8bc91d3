// The page that says there is nothing to update; its Finish (or Cancel) ends the run.
#pragma once

#include "CCommonPageBase.h"
#include "CHyperLink.h"

class CPPPageNoNeedUpdate : public CCommonPageBase
{
public:
    CPPPageNoNeedUpdate();

    // The product web site behind the link; a setting of the wizard.
    void SetSiteAddress(LPCWSTR url) { m_link.m_strURL = url; }
    CHyperLink& GetLink() { return m_link; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnQueryCancel() override;

protected:
    void Layout(int cx, int cy) override;
    DECLARE_MESSAGE_MAP()

private:
    CHyperLink m_link;
};
