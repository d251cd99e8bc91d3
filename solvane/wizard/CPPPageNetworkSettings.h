// The wizard's place for the network settings page: its template, the common page behaviour and the
// connection-test state the workflow events read; the page's own controls come with the content pages.
#pragma once

#include "CCommonPageBase.h"
#include "WizardResource.h"

class CPPPageNetworkSettings : public CCommonPageBase
{
public:
    CPPPageNetworkSettings() : CCommonPageBase(IDD_PAGE_NETWORK, 0), m_testing(FALSE), m_lastTestResult(-1) {}

    // TRUE while a connection test started from this page runs.
    BOOL IsTesting() const { return m_testing; }
    void SetTesting(BOOL testing) { m_testing = testing; }
    void OnTestResult(int ok)
    {
        m_testing = FALSE;
        m_lastTestResult = ok ? 1 : 0;
    }
    // -1 before any result, else 1 or 0.
    int GetLastTestResult() const { return m_lastTestResult; }

private:
    BOOL m_testing;
    int m_lastTestResult;
};
