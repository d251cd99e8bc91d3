/*
 * Loads the stored proxy settings into the controls, lets the user edit and test them, and passes
 * them to the network workflow. Activation copies the settings from the shared network info into
 * the members, and ShowSettings moves them to the controls; the radio handlers then keep the proxy
 * type and the enabled fields in step. Testing and finishing run the way back: ReadControls fills
 * the members from the controls, then ApplyToWorkFlow hands them over. That order matters, because
 * handing over empties the password member. Finish and Cancel both lead back to the welcome page.
 */
#include "CPPPageNetworkSettings.h"

#include "CNqUpdateUICenter.h"
#include "LoadResString.h"
#include "NetworkSetupWorkFlow.h"
#include "NqUpdateNetworkInfo.h"
#include "WizardConstants.h"

namespace {
const int kMaxPort = 0xFFFF;

// Zeroes the characters in place before emptying, since emptying alone may leave the old text in
// freed memory. SecureZeroMemory is used because the compiler may drop a plain memset on a buffer
// that is not read again.
void WipeText(CString& text)
{
    const int n = text.GetLength();
    if (n > 0)
    {
        SecureZeroMemory(text.GetBuffer(n), sizeof(wchar_t) * size_t(n));
        text.ReleaseBuffer(0);
    }
    text.Empty();
}
}  // namespace

BEGIN_MESSAGE_MAP(CPPPageNetworkSettings, CCommonPageBase)
ON_BN_CLICKED(IDC_NET_NOPROXY, &CPPPageNetworkSettings::OnNoProxy)
ON_BN_CLICKED(IDC_NET_IEPROXY, &CPPPageNetworkSettings::OnBrowserProxy)
ON_BN_CLICKED(IDC_NET_CUSTOMPROXY, &CPPPageNetworkSettings::OnCustomProxy)
ON_BN_CLICKED(IDC_NET_NEEDAUTH, &CPPPageNetworkSettings::OnNeedAuth)
ON_BN_CLICKED(IDC_NET_SETDEFAULT, &CPPPageNetworkSettings::OnSetDefault)
ON_BN_CLICKED(IDC_NET_TEST, &CPPPageNetworkSettings::OnTest)
END_MESSAGE_MAP()

CPPPageNetworkSettings::CPPPageNetworkSettings()
    : CCommonPageBase(IDD_PAGE_NETWORK, 0), m_proxyType(NETPROXY_NONE), m_port(0), m_needAuth(0), m_saveAsDefault(0),
      m_testing(FALSE), m_lastTestResult(-1), m_cancelling(FALSE)
{
}

CPPPageNetworkSettings::~CPPPageNetworkSettings()
{
    WipePassword();
}

void CPPPageNetworkSettings::WipePassword()
{
    WipeText(m_password);
}

BOOL CPPPageNetworkSettings::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    const struct
    {
        CEditExLite* edit;
        int id;
        UINT limit;
    } edits[] = {{&m_addressEdit, IDC_NET_ADDRESS, ADDRESS_LIMIT},
                 {&m_portEdit, IDC_NET_PORT, PORT_LIMIT},
                 {&m_userEdit, IDC_NET_USER, NAME_LIMIT},
                 {&m_passwordEdit, IDC_NET_PASSWORD, PASSWORD_LIMIT}};
    // Each control must be subclassed first: colour and limit are set through the edit objects,
    // which have no window until then.
    for (const auto& e : edits)
    {
        e.edit->SubclassDlgItem(e.id, this);
        e.edit->SetBkColor(WIZARD_BACKGROUND_COLOR);
        e.edit->SetLimitText(e.limit);
    }
    m_testButton.SubclassDlgItem(IDC_NET_TEST, this);
    const struct
    {
        int id;
        LPCWSTR key;
    } texts[] = {{IDC_NET_GROUP, L"IDS_PPNetworkSetting_grpBox"},
                 {IDC_NET_NOPROXY, L"IDS_PPNetworkSetting_NotUseProxy"},
                 {IDC_NET_IEPROXY, L"IDS_PPNetworkSetting_rdUseIeProxy"},
                 {IDC_NET_CUSTOMPROXY, L"IDS_PPNetworkSetting_rdSelfDefProxy"},
                 {IDC_NET_ADDRESS_LABEL, L"IDS_PPNetworkSetting_ProxyIP"},
                 {IDC_NET_PORT_LABEL, L"IDS_PPNetworkSetting_ProxyPort"},
                 {IDC_NET_NEEDAUTH, L"IDS_PPNetworkSetting_NeedAuth"},
                 {IDC_NET_USER_LABEL, L"IDS_PPNetworkSetting_UserName"},
                 {IDC_NET_PASSWORD_LABEL, L"IDS_PPNetworkSetting_Password"},
                 {IDC_NET_TEST, L"IDS_PPNetworkSetting_btnTest"},
                 {IDC_NET_SETDEFAULT, L"IDS_PPNetworkSetting_SetDefault"}};
    for (const auto& t : texts)
        SetKeyedText(t.id, t.key);
    LayoutNow();
    return TRUE;
}

// Positions are fixed, so the page size is ignored. Neighbours in a row are spaced by hand: the
// address field ends at 62 + 138 = 200 and the port label starts at 202, so widening one means
// moving the next.
void CPPPageNetworkSettings::Layout(int, int)
{
    MoveItem(IDC_NET_ADDRESS_LABEL, 10, 100);
    PlaceItem(IDC_NET_ADDRESS, 62, 100, 138, 20);
    MoveItem(IDC_NET_PORT_LABEL, 202, 100);
    PlaceItem(IDC_NET_PORT, 248, 100, 50, 20);
    PlaceItem(IDC_NET_NEEDAUTH, 17, 132, 287, 20);
    MoveItem(IDC_NET_USER_LABEL, 10, 157);
    PlaceItem(IDC_NET_USER, 67, 157, 90, 20);
    MoveItem(IDC_NET_PASSWORD_LABEL, 163, 157);
    PlaceItem(IDC_NET_PASSWORD, 225, 157, 74, 20);
    PlaceItem(IDC_NET_TEST, 15, 192, 100, 20);
    MoveItem(IDC_NET_SETDEFAULT, 187, 192);
}

BOOL CPPPageNetworkSettings::OnSetActive()
{
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_NEXTSTEP");
        wizard->SetCancelButton(TRUE, TRUE, L"IDS_CANCEL");
        wizard->SetFinishButton(TRUE, TRUE, L"IDS_CONFIRM");
        wizard->SetFinishText(LoadResString(L"IDS_CONFIRM").GetString());
    }
    const CNqUpdateNetworkInfo& info = CNqUpdateNetworkInfo::GetInstance();
    m_proxyType = info.GetProxyType();
    m_address = info.GetProxyAddress();
    m_port = info.GetProxyPort();
    m_needAuth = info.GetProxyAuth() ? 1 : 0;
    m_userName = info.GetProxyUserName();
    m_password = info.GetProxyPassword();
    ShowSettings();
    return CCommonPageBase::OnSetActive();
}

// Needs the members filled just before: a second call in a row would put an empty password into
// the edit, since the first one wipes it.
void CPPPageNetworkSettings::ShowSettings()
{
    // An unknown proxy type falls back to the no-proxy radio, and the switch below then stores
    // NETPROXY_NONE.
    int radio = IDC_NET_NOPROXY;
    if (m_proxyType == NETPROXY_BROWSER)
        radio = IDC_NET_IEPROXY;
    else if (m_proxyType == NETPROXY_MANUAL)
        radio = IDC_NET_CUSTOMPROXY;
    CheckRadioButton(IDC_NET_NOPROXY, IDC_NET_CUSTOMPROXY, radio);
    SetDlgItemText(IDC_NET_ADDRESS, m_address.GetString());
    CString port;
    port.Format(L"%u", unsigned(m_port));
    SetDlgItemText(IDC_NET_PORT, port.GetString());
    CheckDlgButton(IDC_NET_NEEDAUTH, m_needAuth ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_NET_USER, m_userName.GetString());
    // The edit masks it; the page keeps no copy of its own.
    SetDlgItemText(IDC_NET_PASSWORD, m_password.GetString());
    WipePassword();
    // CheckRadioButton sends no click notice, so the matching handler is called by hand to set the
    // enabled state. This comes after the authentication box is set, because OnCustomProxy reads
    // that box.
    switch (radio)
    {
    case IDC_NET_IEPROXY:
        OnBrowserProxy();
        break;
    case IDC_NET_CUSTOMPROXY:
        OnCustomProxy();
        break;
    default:
        OnNoProxy();
        break;
    }
}

void CPPPageNetworkSettings::EnableProxyFields(BOOL enable)
{
    for (int id : {IDC_NET_PORT, IDC_NET_ADDRESS, IDC_NET_NEEDAUTH, IDC_NET_PORT_LABEL, IDC_NET_ADDRESS_LABEL})
        if (HWND item = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(item, enable);
}

void CPPPageNetworkSettings::EnableAuthFields(BOOL enable)
{
    for (int id : {IDC_NET_USER_LABEL, IDC_NET_USER, IDC_NET_PASSWORD_LABEL, IDC_NET_PASSWORD})
        if (HWND item = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(item, enable);
}

// Greyed fields keep their text, and ReadControls reads them all the same, so address and port are
// still handed over along with NETPROXY_NONE.
void CPPPageNetworkSettings::OnNoProxy()
{
    m_proxyType = NETPROXY_NONE;
    EnableProxyFields(FALSE);
    EnableAuthFields(FALSE);
}

void CPPPageNetworkSettings::OnBrowserProxy()
{
    m_proxyType = NETPROXY_BROWSER;
    EnableProxyFields(FALSE);
    EnableAuthFields(FALSE);
}

void CPPPageNetworkSettings::OnCustomProxy()
{
    m_proxyType = NETPROXY_MANUAL;
    EnableProxyFields(TRUE);
    EnableAuthFields(IsDlgButtonChecked(IDC_NET_NEEDAUTH) == BST_CHECKED);
}

void CPPPageNetworkSettings::OnNeedAuth()
{
    EnableAuthFields(IsDlgButtonChecked(IDC_NET_NEEDAUTH) == BST_CHECKED);
}

void CPPPageNetworkSettings::OnSetDefault()
{
    m_saveAsDefault = IsDlgButtonChecked(IDC_NET_SETDEFAULT) == BST_CHECKED ? 1 : 0;
}

// The proxy type and the save-as-default choice are not read here: the click handlers keep those
// two members current.
void CPPPageNetworkSettings::ReadControls()
{
    GetDlgItem(IDC_NET_ADDRESS)->GetWindowText(m_address);
    CString port;
    GetDlgItem(IDC_NET_PORT)->GetWindowText(port);
    // A text that is no port number (not a number, or above 65535) becomes 0.
    const long value = wcstol(port.GetString(), nullptr, 10);
    // The edit admits five characters, so 70000 can be typed; it exceeds 65535 and becomes 0, as
    // does -1. The result therefore fits the cast to WORD in ApplyToWorkFlow.
    m_port = value >= 0 && value <= kMaxPort ? int(value) : 0;
    m_needAuth = IsDlgButtonChecked(IDC_NET_NEEDAUTH) == BST_CHECKED ? 1 : 0;
    GetDlgItem(IDC_NET_USER)->GetWindowText(m_userName);
    GetDlgItem(IDC_NET_PASSWORD)->GetWindowText(m_password);
}

// Needs a fresh ReadControls before each call, or the workflow would get the empty password left
// by the previous one. The wipe also runs when there is no workflow.
void CPPPageNetworkSettings::ApplyToWorkFlow()
{
    CNqUpdateUICenter* wizard = GetWizard();
    CNetworkSetupWorkFlow* network = wizard ? wizard->GetEngine().network : nullptr;
    if (network)
    {
        network->SetProxyType(m_proxyType);
        network->SetProxyServer(m_address.GetString(), WORD(m_port));
        network->SetProxyAuth(m_needAuth, m_userName.GetString(), m_password.GetString());
    }
    WipePassword();
}

void CPPPageNetworkSettings::OnTest()
{
    ReadControls();
    ApplyToWorkFlow();
    // Set before the test starts, because OnTestResult drops a result that arrives while this flag
    // is FALSE, even one reported from within TestConnection.
    m_testing = TRUE;
    m_testButton.EnableWindow(FALSE);
    CNqUpdateUICenter* wizard = GetWizard();
    if (CNetworkSetupWorkFlow* network = wizard ? wizard->GetEngine().network : nullptr)
        network->TestConnection();
}

void CPPPageNetworkSettings::OnTestResult(int ok)
{
    if (!m_testing)
        return;
    // Cleared before the message box, which runs its own message loop: a further result arriving
    // meanwhile is dropped instead of opening a second box.
    m_testing = FALSE;
    m_lastTestResult = ok ? 1 : 0;
    if (m_hWnd)
    {
        const CString caption = LoadResString(L"IDS_UPDATE_CAPTION");
        const CString text = LoadResString(ok ? L"IDS_DOWNLOAD_TEST_OK" : L"IDS_DOWNLOAD_TEST_FAIL");
        ::MessageBoxW(m_hWnd, text.GetString(), caption.GetString(), ok ? MB_ICONINFORMATION : MB_ICONWARNING);
        m_testButton.EnableWindow(TRUE);
    }
}

// Ends only the page's waiting; the workflow is not told. OnTestResult then ignores a result that
// comes in later.
void CPPPageNetworkSettings::StopTesting()
{
    m_testing = FALSE;
    if (m_testButton.m_hWnd)
        m_testButton.EnableWindow(TRUE);
}

BOOL CPPPageNetworkSettings::OnWizardFinish()
{
    StopTesting();
    ReadControls();
    CNqUpdateUICenter* wizard = GetWizard();
    // The edited settings must reach the workflow before SaveProxySettings, which is given nothing
    // but the save-as-default choice.
    ApplyToWorkFlow();
    if (CNetworkSetupWorkFlow* network = wizard ? wizard->GetEngine().network : nullptr)
        network->SaveProxySettings(m_saveAsDefault);
    if (wizard)
        wizard->SetActivePage(WIZPAGE_WELCOME);
    return FALSE;
}

BOOL CPPPageNetworkSettings::OnQueryCancel()
{
    StopTesting();
    CNqUpdateUICenter* wizard = GetWizard();
    if (m_cancelling || !wizard)
        return FALSE;
    // Stops a nested cancel request, should one arrive while the calls below are still running.
    m_cancelling = TRUE;
    if (CNetworkSetupWorkFlow* network = wizard->GetEngine().network)
        network->InitProxySettings();
    wizard->SetActivePage(WIZPAGE_WELCOME);
    m_cancelling = FALSE;
    return FALSE;
}
