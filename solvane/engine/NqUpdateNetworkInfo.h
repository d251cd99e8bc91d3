// The proxy settings of the update run: one process-wide instance, handed to the download library
// before every download.
#pragma once

#include "EngineMfc.h"

enum
{
    NETPROXY_NONE = 0,
    NETPROXY_BROWSER = 1,
    NETPROXY_MANUAL = 2,
};

class CNqUpdateNetworkInfo
{
public:
    static CNqUpdateNetworkInfo& GetInstance();
    virtual ~CNqUpdateNetworkInfo();

    // The reset values: the browser's settings, no server, no authentication.
    void Reset();

    int GetProxyType() const { return m_type; }
    void SetProxyType(int type) { m_type = type; }
    const CString& GetProxyAddress() const { return m_address; }
    WORD GetProxyPort() const { return m_port; }
    void SetProxyServer(LPCWSTR address, WORD port);
    BOOL GetProxyAuth() const { return m_auth; }
    const CString& GetProxyUserName() const { return m_user; }
    const CString& GetProxyPassword() const { return m_password; }
    void SetProxyAuth(BOOL auth, LPCWSTR user, LPCWSTR password);

    // Makes these settings the proxy of every later download.
    void ApplyProxy() const;

private:
    CNqUpdateNetworkInfo();
    CNqUpdateNetworkInfo(const CNqUpdateNetworkInfo&) = delete;
    CNqUpdateNetworkInfo& operator=(const CNqUpdateNetworkInfo&) = delete;

    int m_type;
    CString m_address;
    WORD m_port;
    BOOL m_auth;
    CString m_user;
    CString m_password;
};
