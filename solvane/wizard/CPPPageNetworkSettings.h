// The proxy settings page: no proxy, the browser's settings, or a custom proxy with optional
// authentication; it can test the connection with the edited settings and saves them through the
// network workflow. The password goes only to the workflow, whose store keeps it protected; the page
// wipes its own copy once handed on.
#pragma once

#include "CCommonPageBase.h"
#include "CEditExLite.h"
#include "CSkinButtonLite.h"
#include "WizardResource.h"

class CPPPageNetworkSettings : public CCommonPageBase
{
public:
    enum
    {
        ADDRESS_LIMIT = 60,
        PORT_LIMIT = 5,
        NAME_LIMIT = 60,
        PASSWORD_LIMIT = 60,
    };

    CPPPageNetworkSettings();
    ~CPPPageNetworkSettings() override;

    // TRUE while a connection test started from this page runs.
    BOOL IsTesting() const { return m_testing; }
    void SetTesting(BOOL testing) { m_testing = testing; }
    void OnTestResult(int ok);
    // -1 before any result, else 1 or 0.
    int GetLastTestResult() const { return m_lastTestResult; }

    void ShowSettings();
    void ReadControls();
    void EnableProxyFields(BOOL enable);
    void EnableAuthFields(BOOL enable);
    int GetProxyType() const { return m_proxyType; }
    int GetPort() const { return m_port; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnQueryCancel() override;

protected:
    void OnNoProxy();
    void OnBrowserProxy();
    void OnCustomProxy();
    void OnNeedAuth();
    void OnSetDefault();
    void OnTest();
    DECLARE_MESSAGE_MAP()

private:
    void Layout(int cx, int cy) override;
    // Hands the edited settings to the network workflow and wipes the page's password copy.
    void ApplyToWorkFlow();
    void WipePassword();
    void StopTesting();

    int m_proxyType;
    CString m_address;
    int m_port;
    int m_needAuth;
    CString m_userName;
    CString m_password;
    int m_saveAsDefault;
    BOOL m_testing;
    int m_lastTestResult;
    BOOL m_cancelling;
    CEditExLite m_addressEdit;
    CEditExLite m_portEdit;
    CEditExLite m_userEdit;
    CEditExLite m_passwordEdit;
    CSkinButtonLite m_testButton;
};
