// The first page of a manual run: a greeting, a button for the proxy settings and the button that lets
// the network step finish. In a hidden run the network step finishes at once.
#pragma once

#include "CCommonPageBase.h"
#include "CSkinButtonLite.h"
#include "WizardResource.h"

class CPPPageWelcome : public CCommonPageBase
{
public:
    CPPPageWelcome();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnQueryCancel() override;

protected:
    void OnNetworkSetup();
    DECLARE_MESSAGE_MAP()

private:
    void Layout(int cx, int cy) override;

    CSkinButtonLite m_networkButton;
    BOOL m_cancelling;
    // The next step was taken from this showing of the page: a second click (before the page
    // changes) must not end the network step again, as the end would reach the next stage.
    BOOL m_goingOn;
};
