// sysinfo.db: the proxy settings of the network setup and the packages the user cancelled.
#pragma once

#include "DBOperation.h"

class CSysInfoIO
{
public:
    CSysInfoIO();
    virtual ~CSysInfoIO();

    BOOL Open(const CString& path);
    // Before writing, a password still stored in clear (a file of an older version) is protected.
    BOOL Save(const CString& path = CString());

    // Current proxy set.
    BOOL GetProxyType(DWORD& type) const;
    BOOL GetProxyServer(CString& address, WORD& port) const;
    BOOL GetProxyAuth(BOOL& authentic, CString& user, CString& password) const;
    BOOL SetProxyType(DWORD type);
    BOOL SetProxyServer(LPCWSTR address, WORD port);
    BOOL SetProxyAuth(BOOL authentic, LPCWSTR user, LPCWSTR password);

    // Default proxy set.
    BOOL GetDefProxyType(DWORD& type) const;
    BOOL GetDefProxyServer(CString& address, WORD& port) const;
    BOOL GetDefProxyAuth(BOOL& authentic, CString& user, CString& password) const;
    BOOL SetDefProxyType(DWORD type);
    BOOL SetDefProxyServer(LPCWSTR address, WORD port);
    BOOL SetDefProxyAuth(BOOL authentic, LPCWSTR user, LPCWSTR password);

    BOOL AddCancelledPkgs(const CStringList& guids);
    BOOL GetCancelledPkgs(CStringList& guids) const;
    BOOL ClearCancelledPkgs();

    const CString& GetPath() const { return m_path; }
    // The tree itself, for callers that inspect the stored values.
    CDBOperation& GetDB() { return m_db; }

private:
    CSysInfoIO(const CSysInfoIO&) = delete;
    CSysInfoIO& operator=(const CSysInfoIO&) = delete;

    struct Keys
    {
        LPCWSTR type, ip, port, authentic, user, password;
    };
    static const Keys kCurrent;
    static const Keys kDefault;

    BOOL GetType(const Keys& k, DWORD& type) const;
    BOOL GetServer(const Keys& k, CString& address, WORD& port) const;
    BOOL GetAuth(const Keys& k, BOOL& authentic, CString& user, CString& password) const;
    BOOL SetAuth(const Keys& k, BOOL authentic, LPCWSTR user, LPCWSTR password);
    BOOL ProtectStoredPassword(LPCWSTR key);

    CDBOperation m_db;
    CString m_path;
};
