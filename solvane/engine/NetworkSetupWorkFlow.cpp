/*
 * Settles one proxy configuration in the CNqUpdateNetworkInfo singleton and reports to the parent
 * flow through Exit. The command-line parser only stores the "network" value; Start decodes it,
 * saves it as the current set and then acts on the setup type. In the manual type the flow stays
 * open until the proxy page calls FinishSetup or Cancel, while the other types exit at once. The
 * connection test runs beside this on the download thread, and the two threads share m_test, which
 * is changed by interlocked operations alone.
 */
#include "NetworkSetupWorkFlow.h"

#include "EngineLog.h"
#include "EngineSettings.h"
#include "FileUtil.h"
#include "SysInfoIO.h"
#include "UpdateDataCenter.h"

#include <string.h>

namespace {

const wchar_t kModule[] = L"Autoupdate";
#define NETLOG(...) LogWrite(L"NetworkSetupWorkFlow.cpp", __LINE__, L"CNetworkSetupWorkFlow", 3, kModule, __VA_ARGS__)

const wchar_t kSwitch[] = L"network";
const wchar_t kTestFile[] = L"QNTFILE";
const wchar_t kTestCounter[] = L"wTestBtnCount";

// Fields of the command-line record, read in order.
class CRecordReader
{
public:
    CRecordReader(const BYTE* data, int length) : m_data(data), m_length(length), m_pos(0) {}
    bool Byte(BYTE& value)
    {
        if (m_pos + 1 > m_length)
            return false;
        value = m_data[m_pos++];
        return true;
    }
    bool Word(WORD& value)
    {
        if (m_pos + 2 > m_length)
            return false;
        // Low byte first: the bytes 90 1F give 0x1F90, port 8080.
        value = WORD(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    // A 16-bit byte length and that much UTF-16 text.
    bool Text(CString& text, bool allowEmpty)
    {
        WORD bytes = 0;
        // The length counts bytes, not characters: 06 00 announces three characters. It is checked
        // against what is left of the record before anything is copied.
        if (!Word(bytes) || (!allowEmpty && bytes == 0) || bytes > m_length - m_pos)
            return false;
        const int chars = bytes / 2;
        text.Empty();
        if (chars > 0)
        {
            wchar_t* out = text.GetBufferSetLength(chars);
            memcpy(out, m_data + m_pos, size_t(chars) * 2);
            text.ReleaseBufferSetLength(chars);
        }
        m_pos += bytes;
        return true;
    }

private:
    const BYTE* m_data;
    int m_length;
    int m_pos;
};

void Wipe(CString& text)
{
    // Emptying the string alone would leave the characters in memory; SecureZeroMemory is a write
    // the optimiser may not drop.
    if (!text.IsEmpty())
        SecureZeroMemory(text.GetBuffer(), size_t(text.GetLength()) * sizeof(wchar_t));
    text.Empty();
}

}  // namespace

CNetworkSetupWorkFlow::CNetworkSetupWorkFlow(CUpdateDataCenter* dataCenter)
    : m_dataCenter(dataCenter), m_parent(nullptr), m_setupType(NETSETUP_DEFAULT), m_started(FALSE),
      m_valuePending(FALSE), m_valueReceived(FALSE), m_commandLineValid(FALSE), m_test(nullptr)
{
}

CNetworkSetupWorkFlow::~CNetworkSetupWorkFlow()
{
    // Whoever swaps the pointer out of m_test deletes the download. A completion arriving
    // afterwards finds another value there and leaves the object alone.
    CJvHttpDownload* test = static_cast<CJvHttpDownload*>(InterlockedExchangePointer(
        reinterpret_cast<void**>(&m_test), nullptr));
    delete test;
    Wipe(m_value);
}

// Command line

BOOL CNetworkSetupWorkFlow::ParseParamFlag(const wchar_t* name)
{
    if (!name || wcscmp(name, kSwitch) != 0)
        return FALSE;
    m_valuePending = TRUE;
    return TRUE;
}

BOOL CNetworkSetupWorkFlow::ParseParamNotFlag(const wchar_t* text)
{
    if (!m_valuePending)
        return FALSE;
    // One switch claims one value; the next free-standing argument is left to other sections.
    m_valuePending = FALSE;
    m_valueReceived = TRUE;
    m_value = text ? text : L"";
    return TRUE;
}

// Looks in the current set first, then in the default one. A set counts only when it has
// authentication on and its user name equals the wanted one exactly, so one user's password is not
// paired with another name.
CString CNetworkSetupWorkFlow::StoredPassword(const CString& user) const
{
    if (!m_dataCenter || user.IsEmpty())
        return CString();
    CSysInfoIO io;
    if (!io.Open(m_dataCenter->GetSysInfoDbPath()))
        return CString();
    BOOL auth = FALSE;
    CString storedUser, password;
    if (io.GetProxyAuth(auth, storedUser, password) && auth && storedUser == user)
        return password;
    // The first lookup may have filled in a password that belongs to a different user.
    Wipe(password);
    if (io.GetDefProxyAuth(auth, storedUser, password) && auth && storedUser == user)
        return password;
    Wipe(password);
    return CString();
}

BOOL CNetworkSetupWorkFlow::DecodeCommandLineProxy(const CString& base64)
{
    CNqUpdateNetworkInfo& info = CNqUpdateNetworkInfo::GetInstance();
    // An upper bound of the decoded size, rounded up: 8 characters give (8 / 4 + 1) * 3 = 9 bytes,
    // though they carry 6 at most. The longest value let through has 5459 characters, with an
    // estimate of 4095; one more gives 4098 and is refused before the stack buffer is touched.
    const int estimate = (base64.GetLength() / 4 + 1) * 3;
    if (estimate < 1 || estimate > kMaxRecordBytes)
    {
        info.SetProxyType(NETPROXY_BROWSER);
        return FALSE;
    }
    BYTE record[kMaxRecordBytes];
    const int length = Base64Decode(base64, record, estimate);
    CRecordReader reader(record, length);
    BYTE type = 0xFF;
    BOOL valid = FALSE;
    // These two types need no further fields, so one byte is a full record. When even that cannot
    // be read, type keeps 0xFF and the record counts as malformed.
    if (reader.Byte(type) && (type == NETPROXY_NONE || type == NETPROXY_BROWSER))
    {
        info.SetProxyType(type);
        valid = TRUE;
    }
    else if (type == NETPROXY_MANUAL)
    {
        BYTE version = 0, auth = 0;
        WORD port = 0;
        CString address, user, password;
        // Field order: version, address, port, authentication, user, password. An eight-character
        // address with empty user and password makes 1 + 1 + 18 + 2 + 1 + 2 + 2 = 27 bytes, type
        // included. The settings are touched after the last field has been read, so a record cut
        // short leaves no half-set proxy.
        if (reader.Byte(version) && version == kRecordVersion && reader.Text(address, false) && reader.Word(port) &&
            port != 0 && reader.Byte(auth) && reader.Text(user, true) && reader.Text(password, true))
        {
            // The command line is readable by other processes: a password that came on it is not
            // used; the one in the protected store is.
            if (!password.IsEmpty())
                NETLOG(L"a proxy password on the command line is ignored");
            Wipe(password);
            info.SetProxyType(NETPROXY_MANUAL);
            info.SetProxyServer(address, port);
            const CString stored = auth ? StoredPassword(user) : CString();
            info.SetProxyAuth(auth != 0, user, stored);
            valid = TRUE;
        }
        Wipe(password);
    }
    SecureZeroMemory(record, sizeof(record));
    if (!valid)
        info.SetProxyType(NETPROXY_BROWSER);
    return valid;
}

// Workflow steps

int CNetworkSetupWorkFlow::Start(int setupType, int)
{
    FireEvtStartNetworkSetup();
    // The value is taken once; its text is wiped as soon as it is decoded.
    if (m_valueReceived)
    {
        m_valueReceived = FALSE;
        m_commandLineValid = DecodeCommandLineProxy(m_value);
        Wipe(m_value);
        // Stored as the current set, so the NETSETUP_CURRENT case below reads this proxy back.
        if (m_commandLineValid)
            SaveProxySettings(FALSE);
    }
    m_setupType = setupType;
    CNqUpdateNetworkInfo& info = CNqUpdateNetworkInfo::GetInstance();
    // m_commandLineValid outlives the decoded value, so a later Start also keeps the command-line
    // proxy in place of the stored default.
    switch (setupType)
    {
    case NETSETUP_MANUAL:
        if (!m_commandLineValid)
            InitProxySettings();
        FireEvtManualSetup(1);
        break;
    case NETSETUP_DEFAULT:
        // Precedence: command line, then stored default, then a reset. The winner is written to
        // the current set.
        if (!m_commandLineValid && !LoadProxySettings(TRUE))
            info.Reset();
        SaveProxySettings(FALSE);
        Exit(NETSETUP_EXIT_DONE, 0);
        break;
    case NETSETUP_CURRENT:
        if (!LoadProxySettings(FALSE))
        {
            info.Reset();
            SaveProxySettings(FALSE);
        }
        Exit(NETSETUP_EXIT_DONE, 0);
        break;
    default:
        Exit(NETSETUP_EXIT_UNKNOWN_TYPE, 0);
        break;
    }
    m_started = TRUE;
    return 1;
}

int CNetworkSetupWorkFlow::Next(int, int) { return 1; }
int CNetworkSetupWorkFlow::OnResult(int, int) { return 1; }
int CNetworkSetupWorkFlow::OnChildExit(int, int) { return 1; }

int CNetworkSetupWorkFlow::Exit(int code, int value)
{
    // Without a parent the exit code goes nowhere.
    if (m_parent)
        PostWorkFlowMessage(m_parent, WFM_CHILDEXIT, code, value);
    return 1;
}

// The proxy page

void CNetworkSetupWorkFlow::Cancel() { Exit(NETSETUP_EXIT_CANCELLED, 0); }

void CNetworkSetupWorkFlow::SetProxyType(int type) { CNqUpdateNetworkInfo::GetInstance().SetProxyType(type); }

void CNetworkSetupWorkFlow::SetProxyServer(LPCWSTR address, WORD port)
{
    CNqUpdateNetworkInfo::GetInstance().SetProxyServer(address, port);
}

void CNetworkSetupWorkFlow::SetProxyAuth(BOOL auth, LPCWSTR user, LPCWSTR password)
{
    CNqUpdateNetworkInfo& info = CNqUpdateNetworkInfo::GetInstance();
    if (!auth)
        info.SetProxyAuth(FALSE, L"", L"");
    else if (user && password)
        info.SetProxyAuth(TRUE, user, password);
}

BOOL CNetworkSetupWorkFlow::LoadProxySettings(BOOL useDefault)
{
    if (!m_dataCenter)
        return FALSE;
    CSysInfoIO io;
    if (!io.Open(m_dataCenter->GetSysInfoDbPath()))
        return FALSE;
    DWORD type = 0;
    if (!(useDefault ? io.GetDefProxyType(type) : io.GetProxyType(type)))
        return FALSE;
    CString address, user, password;
    WORD port = 0;
    BOOL auth = FALSE;
    // Server and credentials are read for a manual proxy alone, so the other types load without
    // them. Nothing reaches the singleton until each read has succeeded; on FALSE the caller still
    // has the old settings and decides about a reset.
    if (type == NETPROXY_MANUAL)
    {
        if (!(useDefault ? io.GetDefProxyServer(address, port) : io.GetProxyServer(address, port)))
            return FALSE;
        if (!(useDefault ? io.GetDefProxyAuth(auth, user, password) : io.GetProxyAuth(auth, user, password)))
            return FALSE;
    }
    // A stored number above the known types falls back to the browser's proxy.
    if (type > NETPROXY_MANUAL)
        type = NETPROXY_BROWSER;
    CNqUpdateNetworkInfo& info = CNqUpdateNetworkInfo::GetInstance();
    info.SetProxyType(int(type));
    if (type == NETPROXY_MANUAL)
    {
        info.SetProxyServer(address, port);
        info.SetProxyAuth(auth, auth ? user.GetString() : L"", auth ? password.GetString() : L"");
    }
    Wipe(password);
    return TRUE;
}

BOOL CNetworkSetupWorkFlow::SaveProxySettings(BOOL asDefault)
{
    if (!m_dataCenter)
        return FALSE;
    const CString path = m_dataCenter->GetSysInfoDbPath();
    if (path.IsEmpty())
        return FALSE;
    CSysInfoIO io;
    io.Open(path);  // a missing or unreadable file starts anew
    const CNqUpdateNetworkInfo& info = CNqUpdateNetworkInfo::GetInstance();
    // With authentication off, blanks overwrite the stored user and password.
    const BOOL auth = info.GetProxyAuth();
    LPCWSTR user = auth ? info.GetProxyUserName().GetString() : L"";
    LPCWSTR password = auth ? info.GetProxyPassword().GetString() : L"";
    if (!io.SetProxyType(DWORD(info.GetProxyType())) ||
        !io.SetProxyServer(info.GetProxyAddress(), info.GetProxyPort()) || !io.SetProxyAuth(auth, user, password))
        return FALSE;
    // The default set is an addition: the current set has been filled with the same values by now.
    if (asDefault && (!io.SetDefProxyType(DWORD(info.GetProxyType())) ||
                      !io.SetDefProxyServer(info.GetProxyAddress(), info.GetProxyPort()) ||
                      !io.SetDefProxyAuth(auth, user, password)))
        return FALSE;
    return io.Save(path);
}

void CNetworkSetupWorkFlow::InitProxySettings()
{
    if (!LoadProxySettings(TRUE))
        CNqUpdateNetworkInfo::GetInstance().Reset();
}

void CNetworkSetupWorkFlow::FinishSetup(BOOL asDefault)
{
    SaveProxySettings(asDefault);
    Exit(NETSETUP_EXIT_DONE, 0);
}

// Connection test

void CNetworkSetupWorkFlow::DeleteTestFile() const { DeleteFileW(GetTempFolder() + kTestFile); }

void CNetworkSetupWorkFlow::TestConnection()
{
    if (m_dataCenter)
        m_dataCenter->GetStateReport().IncreaseCounter(kTestCounter);
    // Taken out of m_test before the cancel, so the completion of the replaced test no longer
    // matches and fires no event.
    CJvHttpDownload* old =
        static_cast<CJvHttpDownload*>(InterlockedExchangePointer(reinterpret_cast<void**>(&m_test), nullptr));
    if (old)
    {
        old->CancelDownload();
        delete old;
    }
    CJvHttpDownload* test = new (std::nothrow) CJvHttpDownload(this);
    if (!test)
    {
        FinishTest(JVHTTP_END_CONNECT);
        return;
    }
    CNqUpdateNetworkInfo::GetInstance().ApplyProxy();
    DeleteTestFile();
    // Must precede Download: the completion can come on the other thread before Download returns,
    // and with m_test still unset it would be dropped, leaving the test without a result.
    InterlockedExchangePointer(reinterpret_cast<void**>(&m_test), test);
    // A refused start takes the normal completion path, whose pointer check also prevents a second
    // report if one has already come.
    if (!test->Download(CEngineSettings::GetPortalUrl(), nullptr, nullptr, 0))
        OnDownloadComplete(test, JVHTTP_END_CONNECT);
}

void CNetworkSetupWorkFlow::FinishTest(int code)
{
    // Cancelled counts as success because OnDownloadProgress cancels the transfer itself once data
    // arrives.
    const bool arrived = code == JVHTTP_END_OK || code == JVHTTP_END_OK_UNSIZED || code == JVHTTP_END_CANCELLED;
    // Fires on the thread of the caller, which is the download thread for a finished transfer;
    // handlers must expect that.
    FireEvtTestComplete(arrived ? 1 : 0);
}

void CNetworkSetupWorkFlow::OnDownloadProgress(CJvHttpDownload* download, DWORD, DWORD)
{
    // Data arrived: the connection works; the rest of the page is not needed. The completion that
    // follows reports it.
    if (download)
        download->CancelDownload();
}

void CNetworkSetupWorkFlow::OnDownloadComplete(CJvHttpDownload* download, int code)
{
    // Only the test still held reports; one replaced meanwhile ends silently.
    if (InterlockedCompareExchangePointer(reinterpret_cast<void**>(&m_test), nullptr, download) != download)
        return;
    delete download;
    DeleteTestFile();
    FinishTest(code);
}
