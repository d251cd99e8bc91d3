/*
 * Talks to the local test server and holds small text and file helpers for the tests. The port
 * comes from an environment variable, and control calls go through Request, which opens a fresh
 * direct WinINet session each time. Because that session is direct, proxy values a test writes to
 * the registry don't affect control calls. Reset, Config and Scenario reduce the answer to whether
 * the status was 200, while Log splits the returned text into fields.
 */
#include "TestServer.h"

#include <wininet.h>
#include <stdlib.h>

bool TestServer::Available()
{
    return Port() > 0;
}

int TestServer::Port()
{
    wchar_t buf[32];
    DWORD n = GetEnvironmentVariableW(L"JV_TEST_SERVER_PORT", buf, 32);
    // The call returns 0 for an unset variable and the needed size when the buffer is too small,
    // so both cases count as no server.
    if (n == 0 || n >= 32)
        return 0;
    return _wtoi(buf);
}

std::wstring TestServer::Url(const std::wstring& path)
{
    return L"http://127.0.0.1:" + std::to_wstring(Port()) + path;
}

// Any failure before an answer arrives leaves *pStatus at 0 and returns an empty string, so
// callers that need to tell failure from an empty body must look at the status.
std::string TestServer::Request(const wchar_t* verb, const std::wstring& path, const std::string& body,
                                DWORD* pStatus)
{
    if (pStatus)
        *pStatus = 0;
    std::string out;
    HINTERNET ses = InternetOpenW(L"test-control", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!ses)
        return out;
    HINTERNET con = InternetConnectW(ses, L"127.0.0.1", INTERNET_PORT(Port()), nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0);
    // A failed connect yields a null request, so the steps below are skipped while the session is
    // still closed.
    HINTERNET req = con ? HttpOpenRequestW(con, verb, path.c_str(), nullptr, nullptr, nullptr,
                                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)
                        : nullptr;
    if (req)
    {
        const wchar_t* hdr = L"Content-Type: application/json\r\n";
        if (HttpSendRequestW(req, body.empty() ? nullptr : hdr, DWORD(-1),
                             body.empty() ? nullptr : (void*)body.data(), DWORD(body.size())))
        {
            DWORD status = 0, len = sizeof(status);
            HttpQueryInfoW(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr);
            if (pStatus)
                *pStatus = status;
            char buf[65536];
            DWORD got = 0;
            // A successful read of 0 bytes marks the end of the body.
            while (InternetReadFile(req, buf, sizeof(buf), &got) && got)
                out.append(buf, got);
        }
        InternetCloseHandle(req);
    }
    if (con)
        InternetCloseHandle(con);
    InternetCloseHandle(ses);
    return out;
}

bool TestServer::Reset()
{
    DWORD s = 0;
    Request(L"GET", L"/_ctl/reset", "", &s);
    return s == 200;
}

bool TestServer::Config(const std::string& json)
{
    DWORD s = 0;
    Request(L"POST", L"/_ctl/config", json, &s);
    return s == 200;
}

bool TestServer::Scenario(const std::string& json)
{
    DWORD s = 0;
    Request(L"POST", L"/_ctl/scenario", json, &s);
    return s == 200;
}

// Splits the log into lines and each line at its tabs: "GET\t/echo\tproxy=1" becomes three fields,
// with "proxy=1" at index 2.
std::vector<std::vector<std::string>> TestServer::Log()
{
    std::vector<std::vector<std::string>> out;
    std::string text = Request(L"GET", L"/_ctl/log.txt", "", nullptr);
    size_t pos = 0;
    while (pos < text.size())
    {
        // A last line without a newline still counts; pos then moves past the end and stops the
        // loop.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        std::vector<std::string> parts;
        size_t p = 0;
        for (;;)
        {
            size_t t = line.find('\t', p);
            parts.push_back(line.substr(p, t == std::string::npos ? std::string::npos : t - p));
            if (t == std::string::npos)
                break;
            p = t + 1;
        }
        out.push_back(parts);
    }
    return out;
}

std::string TestServer::Get(const std::wstring& path, DWORD* pStatus)
{
    return Request(L"GET", path, "", pStatus);
}

std::string ToUtf8(const std::wstring& w)
{
    if (w.empty())
        return std::string();
    // The first call only measures. The length is passed explicitly, so no terminator is counted:
    // "é" is one wide character and gives n = 2.
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring FromUtf8(const std::string& s)
{
    if (s.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), &w[0], n);
    return w;
}

// The process id in the name keeps test programs running at the same time apart, and removing the
// old tree first clears leftovers under the same name.
std::wstring TempFolder(const std::wstring& name)
{
    wchar_t buf[MAX_PATH];
    GetTempPathW(MAX_PATH, buf);
    std::wstring p =
        std::wstring(buf) + L"lorrel_tests_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
    fqtest::RemoveTree(p);
    CreateDirectoryW(p.c_str(), nullptr);
    return p;
}

std::string ReadWholeFile(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    LARGE_INTEGER sz;
    GetFileSizeEx(h, &sz);
    std::string data(size_t(sz.QuadPart), '\0');
    DWORD got = 0;
    size_t off = 0;
    // ReadFile may deliver less than asked, so reading continues at off until the buffer is full,
    // a read fails or no more bytes come.
    while (off < data.size() && ReadFile(h, &data[off], DWORD(data.size() - off), &got, nullptr) && got)
        off += got;
    CloseHandle(h);
    return data;
}

// True for folders as well, since only the presence of attributes is checked.
bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
