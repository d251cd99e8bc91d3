/*
 * Holds one process-wide set of proxy settings and converts it into the data object handed to the
 * download library. The setters change only the stored values, so ApplyProxy must run again before
 * a change reaches the library. In browser mode it queries the browser's settings on each call and
 * keeps no copy in the members.
 */
#include "NqUpdateNetworkInfo.h"

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "lorrel/JvNetwork.h"

CNqUpdateNetworkInfo& CNqUpdateNetworkInfo::GetInstance()
{
    static CNqUpdateNetworkInfo instance;
    return instance;
}

CNqUpdateNetworkInfo::CNqUpdateNetworkInfo() { Reset(); }

CNqUpdateNetworkInfo::~CNqUpdateNetworkInfo() { SecureZeroMemory(m_password.GetBuffer(), m_password.GetLength() * sizeof(wchar_t)); }

void CNqUpdateNetworkInfo::Reset()
{
    m_type = NETPROXY_BROWSER;
    m_address.Empty();
    m_port = 0;
    m_auth = FALSE;
    m_user.Empty();
    m_password.Empty();
}

void CNqUpdateNetworkInfo::SetProxyServer(LPCWSTR address, WORD port)
{
    // A null address is stored as an empty string.
    m_address = address ? address : L"";
    m_port = port;
}

void CNqUpdateNetworkInfo::SetProxyAuth(BOOL auth, LPCWSTR user, LPCWSTR password)
{
    m_auth = auth;
    m_user = user ? user : L"";
    m_password = password ? password : L"";
}

void CNqUpdateNetworkInfo::ApplyProxy() const
{
    atl::CComPtr<IJvData> proxy;
    // Without a data object SetProxyInfo is not called at all.
    if (FAILED(Util::Data::CreateJvData(&proxy)) || !proxy)
        return;
    // NETPROXY_NONE and any unlisted m_type keep this default.
    BYTE type = JVPROXY_NONE;
    if (m_type == NETPROXY_BROWSER)
        type = JVPROXY_BROWSER;
    else if (m_type == NETPROXY_MANUAL)
        type = JVPROXY_HTTP;
    proxy->PutChar(L"cProxy_Type", char(type));
    proxy->PutString(L"strProxy_Addr", m_address);
    proxy->PutWORD(L"wProxy_Port", m_port);
    proxy->PutString(L"strProxy_UserName", m_user);
    proxy->PutString(L"strProxy_Password", m_password);
    if (type == JVPROXY_BROWSER)
    {
        const BOOL browser = Util::Network::GetIEProxySetting(proxy);
        char reported = 0;
        // The type is read back after the query: a failed query, or a type still at
        // JVPROXY_BROWSER, becomes JVPROXY_NONE.
        if (!browser || FAILED(proxy->GetChar(L"cProxy_Type", &reported)) ||
            (BYTE(reported) != JVPROXY_HTTP && BYTE(reported) != JVPROXY_AUTOCONFIG))
            proxy->PutChar(L"cProxy_Type", char(JVPROXY_NONE));
    }
    Util::NetworkEnv::SetProxyInfo(proxy);
}
