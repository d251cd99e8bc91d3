/*
 * Keeps the proxy settings in two parallel sets, current and default, and the list of cancelled
 * packages, all as keys of one database tree. The public proxy methods differ only in the key
 * table they use, so both sets follow the same rules. Values are read and changed in the tree;
 * Save is the step that writes it to a file. Passwords are protected when they are set and checked
 * again on saving, while reading still accepts a clear one.
 */
#include "SysInfoIO.h"

#include "UserDataProtection.h"

namespace {
const wchar_t kCancelList[] = L"SysInfo_D_NqDataArrayCancelPkgList";
}

// The entries must follow the field order of Keys: type, ip, port, authentic, user, password. All
// six are plain strings, so a swapped pair would still compile and read the wrong value.
const CSysInfoIO::Keys CSysInfoIO::kCurrent = {
    L"dwSysInfo_N_dwProxyType",  L"strSysInfo_N_strProxyIP",  L"wSysInfo_N_wProxyPort",
    L"bSysInfo_N_bAuthentic",    L"strSysInfo_N_strUserName", L"strSysInfo_N_strPassword"};
const CSysInfoIO::Keys CSysInfoIO::kDefault = {
    L"dwSysInfo_N_dwDefProxyType", L"strSysInfo_N_strDefProxyIP",  L"wSysInfo_N_wDefProxyPort",
    L"bSysInfo_N_bDefAuthentic",   L"strSysInfo_N_strDefUserName", L"strSysInfo_N_strDefPassword"};

CSysInfoIO::CSysInfoIO()
{
    m_db.CreateNew();
}

CSysInfoIO::~CSysInfoIO() {}

BOOL CSysInfoIO::Open(const CString& path)
{
    return OpenDbFile(m_db, path, m_path);
}

BOOL CSysInfoIO::Save(const CString& path)
{
    // The path is settled first, so a refused path ends the save before any stored password is
    // changed.
    if (!PrepareDbSave(path, m_path))
        return FALSE;
    // A password must never go back to disk in clear.
    if (!ProtectStoredPassword(kCurrent.password) || !ProtectStoredPassword(kDefault.password))
        return FALSE;
    return SaveDbFile(m_db, m_path);
}

// Trying to unprotect the value is the test for whether it is still clear. A missing, empty or
// already protected value is left alone and counts as success, so repeated saves do not protect it
// twice.
BOOL CSysInfoIO::ProtectStoredPassword(LPCWSTR key)
{
    CString stored, plain;
    if (!m_db.GetString(key, stored) || stored.IsEmpty() || UnprotectForUser(stored, plain))
        return TRUE;
    CString protectedText;
    // A failure here makes Save return before it writes the file.
    if (!ProtectForUser(stored, protectedText))
        return FALSE;
    return m_db.SetString(key, protectedText);
}

BOOL CSysInfoIO::GetType(const Keys& k, DWORD& type) const
{
    if (!m_db.GetDWord(k.type, type))
    {
        type = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL CSysInfoIO::GetServer(const Keys& k, CString& address, WORD& port) const
{
    if (!m_db.GetString(k.ip, address))
    {
        address.Empty();
        return FALSE;
    }
    // The address has been read by now; it is emptied again on failure so that the caller does not
    // get an address without its port.
    if (!m_db.GetWord(k.port, port))
    {
        address.Empty();
        port = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL CSysInfoIO::GetAuth(const Keys& k, BOOL& authentic, CString& user, CString& password) const
{
    if (!m_db.GetBool(k.authentic, authentic))
        return FALSE;
    // With authentication off, the stored name and password are not read; the caller gets empty
    // strings and success.
    if (!authentic)
    {
        user.Empty();
        password.Empty();
        return TRUE;
    }
    CString stored;
    if (!m_db.GetString(k.user, user) || !m_db.GetString(k.password, stored))
    {
        user.Empty();
        password.Empty();
        return FALSE;
    }
    // A value that does not unprotect was written before passwords were protected.
    if (!UnprotectForUser(stored, password))
        password = stored;
    return TRUE;
}

BOOL CSysInfoIO::SetAuth(const Keys& k, BOOL authentic, LPCWSTR user, LPCWSTR password)
{
    if (!m_db.SetBool(k.authentic, authentic))
        return FALSE;
    // The stored name and password stay under their keys when authentication is turned off;
    // GetAuth hides them as long as the flag is off.
    if (!authentic)
        return TRUE;
    CString plain(password ? password : L"");
    CString stored;
    // An empty or null password skips protection and is stored as an empty string, which
    // ProtectStoredPassword also leaves alone.
    if (!plain.IsEmpty() && !ProtectForUser(plain, stored))
        return FALSE;  // never store the password in clear
    return m_db.SetString(k.user, user ? user : L"") && m_db.SetString(k.password, stored);
}

BOOL CSysInfoIO::GetProxyType(DWORD& type) const { return GetType(kCurrent, type); }
BOOL CSysInfoIO::GetProxyServer(CString& address, WORD& port) const { return GetServer(kCurrent, address, port); }
BOOL CSysInfoIO::GetProxyAuth(BOOL& authentic, CString& user, CString& password) const
{
    return GetAuth(kCurrent, authentic, user, password);
}
BOOL CSysInfoIO::SetProxyType(DWORD type) { return m_db.SetDWord(kCurrent.type, type); }
BOOL CSysInfoIO::SetProxyServer(LPCWSTR address, WORD port)
{
    return m_db.SetString(kCurrent.ip, address) && m_db.SetWord(kCurrent.port, port);
}
BOOL CSysInfoIO::SetProxyAuth(BOOL authentic, LPCWSTR user, LPCWSTR password)
{
    return SetAuth(kCurrent, authentic, user, password);
}

BOOL CSysInfoIO::GetDefProxyType(DWORD& type) const { return GetType(kDefault, type); }
BOOL CSysInfoIO::GetDefProxyServer(CString& address, WORD& port) const { return GetServer(kDefault, address, port); }
BOOL CSysInfoIO::GetDefProxyAuth(BOOL& authentic, CString& user, CString& password) const
{
    return GetAuth(kDefault, authentic, user, password);
}
BOOL CSysInfoIO::SetDefProxyType(DWORD type) { return m_db.SetDWord(kDefault.type, type); }
BOOL CSysInfoIO::SetDefProxyServer(LPCWSTR address, WORD port)
{
    return m_db.SetString(kDefault.ip, address) && m_db.SetWord(kDefault.port, port);
}
BOOL CSysInfoIO::SetDefProxyAuth(BOOL authentic, LPCWSTR user, LPCWSTR password)
{
    return SetAuth(kDefault, authentic, user, password);
}

BOOL CSysInfoIO::AddCancelledPkgs(const CStringList& guids)
{
    return m_db.SetStringList(kCancelList, guids, TRUE);
}

BOOL CSysInfoIO::GetCancelledPkgs(CStringList& guids) const
{
    return m_db.GetStringList(kCancelList, guids);
}

BOOL CSysInfoIO::ClearCancelledPkgs()
{
    return m_db.RemoveKey(kCancelList);
}
