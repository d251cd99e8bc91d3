// Util::Network and Util::NetworkEnv: the proxy of later downloads and the browser's proxy.
#include "lorrel/JvNetwork.h"

#include "CProxyConfig.h"

#include <stdlib.h>
#include <wchar.h>

namespace
{

// The proxy setting shared by the whole process. Access to config goes through cs, since settings
// may change while another thread takes its copy.
struct ProxyState
{
    CRITICAL_SECTION cs;
    CProxyConfig config;
    bool initialised = false;
    ProxyState() { InitializeCriticalSection(&cs); }
};

ProxyState& State()
{
    // Built on first use, so the critical section is ready before a caller can enter it, even
    // during the start-up of other static objects.
    static ProxyState s;
    return s;
}

// A missing key and an empty value both come back as an empty string; callers that need a value
// must test for that.
std::wstring StringOf(IJvData* p, LPCWSTR key)
{
    LPCWSTR v = nullptr;
    int n = 0;
    if (SUCCEEDED(p->GetStringRef(key, &v, &n)) && v)
        return std::wstring(v, size_t(n));
    return std::wstring();
}

std::wstring RegString(HKEY key, LPCWSTR value)
{
    wchar_t buf[2048];
    // One character is held back for the terminator written below, because registry strings need
    // not be stored with one. At most 4094 bytes are read, which puts the terminator at index
    // 2047, the last one. A longer value fails the query and counts as empty.
    DWORD type = 0, cb = sizeof(buf) - sizeof(wchar_t);
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb) != ERROR_SUCCESS)
        return L"";
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return L"";
    buf[cb / sizeof(wchar_t)] = 0;
    return buf;
}

// "host:port", "http=host:port;https=..." or "host" (port 80): the HTTP proxy of the list.
bool ParseProxyServer(const std::wstring& list, std::wstring* host, WORD* port)
{
    // The first entry without a scheme is kept as a fallback, but an "http=" entry replaces it and
    // ends the search. "https=a:1;http=b:8080" gives b:8080; a list with nothing but "https="
    // gives no proxy.
    std::wstring pick;
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find_first_of(L"; ", start);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        size_t eq = item.find(L'=');
        if (eq == std::wstring::npos)
        {
            if (pick.empty())
                pick = item;
        }
        else if (_wcsnicmp(item.c_str(), L"http=", 5) == 0)
        {
            pick = item.substr(eq + 1);
            break;
        }
    }
    if (pick.compare(0, 7, L"http://") == 0)
        pick = pick.substr(7);
    // Trailing slashes have to go before the port is parsed, or "proxy:8080/" would be refused for
    // the text after the number.
    while (!pick.empty() && pick.back() == L'/')
        pick.pop_back();
    if (pick.empty())
        return false;
    size_t colon = pick.rfind(L':');
    unsigned long p = 80;
    if (colon != std::wstring::npos)
    {
        wchar_t* endp = nullptr;
        p = wcstoul(pick.c_str() + colon + 1, &endp, 10);
        // Refuses an empty port, trailing characters and anything outside 1 to 65535. Without a
        // colon the port stays 80.
        if (!endp || *endp || p == 0 || p > 65535)
            return false;
        pick.resize(colon);
    }
    if (pick.empty())
        return false;
    *host = pick;
    *port = WORD(p);
    return true;
}

} // namespace

CProxyConfig CProxyConfig::Current()
{
    ProxyState& s = State();
    EnterCriticalSection(&s.cs);
    // Returns a copy made under the lock, so a later SetCurrent does not alter the settings a
    // caller already holds.
    CProxyConfig c = s.config;
    LeaveCriticalSection(&s.cs);
    return c;
}

void CProxyConfig::SetCurrent(const CProxyConfig& config)
{
    ProxyState& s = State();
    EnterCriticalSection(&s.cs);
    s.config = config;
    LeaveCriticalSection(&s.cs);
}

namespace Util
{
namespace Network
{

HRESULT InitNetwork()
{
    ProxyState& s = State();
    EnterCriticalSection(&s.cs);
    s.initialised = true;
    LeaveCriticalSection(&s.cs);
    return S_OK;
}

// Reads the current user's browser setting into pData without changing the proxy used for
// downloads. An enabled manual proxy comes first, then an auto-configuration address, then none.
// TRUE means that one of the first two was found.
BOOL GetIEProxySetting(IJvData* pData)
{
    if (!pData)
        return FALSE;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                      0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    {
        pData->PutChar(L"cProxy_Type", char(JVPROXY_NONE));
        return FALSE;
    }
    DWORD enable = 0, type = 0, cb = sizeof(enable);
    if (RegQueryValueExW(key, L"ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable), &cb) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        enable = 0;
    std::wstring server = RegString(key, L"ProxyServer");
    std::wstring autoConfig = RegString(key, L"AutoConfigURL");
    RegCloseKey(key);

    std::wstring host;
    WORD port = 0;
    // If the proxy is enabled but its text cannot be parsed, the search goes on to
    // auto-configuration.
    if (enable && ParseProxyServer(server, &host, &port))
    {
        pData->PutChar(L"cProxy_Type", char(JVPROXY_HTTP));
        pData->PutString(L"strProxy_Addr", host.c_str());
        pData->PutWORD(L"wProxy_Port", port);
        return TRUE;
    }
    if (!autoConfig.empty())
    {
        pData->PutChar(L"cProxy_Type", char(JVPROXY_AUTOCONFIG));
        return TRUE;
    }
    pData->PutChar(L"cProxy_Type", char(JVPROXY_NONE));
    return FALSE;
}

} // namespace Network

namespace NetworkEnv
{

HRESULT SetProxyInfo(IJvData* pData)
{
    // Everything is collected and checked in this local first, so refused input leaves the current
    // proxy unchanged. Null data stores a default configuration.
    CProxyConfig c;
    if (pData)
    {
        char raw = 0;
        if (FAILED(pData->GetChar(L"cProxy_Type", &raw)))
            raw = 0;
        BYTE type = BYTE(raw);
        if (type != JVPROXY_NONE && type != JVPROXY_AUTOCONFIG && type != JVPROXY_HTTP &&
            type != JVPROXY_BROWSER)
            return E_INVALIDARG;
        c.type = type;
        if (type == JVPROXY_HTTP)
        {
            c.address = StringOf(pData, L"strProxy_Addr");
            if (FAILED(pData->GetWORD(L"wProxy_Port", &c.port)))
                c.port = 0;
            if (c.address.empty() || c.port == 0)
                return E_INVALIDARG;
            // The address must be a bare host: these characters would mean a URL, a path or a list
            // of several proxies.
            if (c.address.find_first_of(L" \t;/") != std::wstring::npos)
                return E_INVALIDARG;
        }
        c.user = StringOf(pData, L"strProxy_UserName");
        c.password = StringOf(pData, L"strProxy_Password");
    }
    CProxyConfig::SetCurrent(c);
    return S_OK;
}

HRESULT GetProxyInfo(IJvData** ppData)
{
    if (!ppData)
        return E_POINTER;
    *ppData = nullptr;
    // The object is created before the settings are read; on success its reference passes to the
    // caller.
    IJvData* p = nullptr;
    HRESULT hr = Util::Data::CreateJvData(&p);
    if (FAILED(hr))
        return hr;
    CProxyConfig c = CProxyConfig::Current();
    p->PutChar(L"cProxy_Type", char(c.type));
    p->PutString(L"strProxy_Addr", c.address.c_str());
    p->PutWORD(L"wProxy_Port", c.port);
    p->PutString(L"strProxy_UserName", c.user.c_str());
    p->PutString(L"strProxy_Password", c.password.c_str());
    *ppData = p;
    return S_OK;
}

} // namespace NetworkEnv
} // namespace Util
