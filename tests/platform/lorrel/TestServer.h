// The local update server of tests/fixtures/update_server, started beside this program by
// run_with_server.sh: its port, control requests and request log. Control requests use WinINet
// directly, never the library under test.
#pragma once

#include "TestFiles.h"

#include <windows.h>

#include <string>
#include <vector>

#define REQUIRE_SERVER()                                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (!TestServer::Available())                                                                        \
            GTEST_SKIP() << "no update server (run through ctest or run_with_server.sh)";                    \
        ASSERT_TRUE(TestServer::Reset());                                                                    \
    } while (0)

class TestServer
{
public:
    static bool Available();
    static int Port();
    static std::wstring Url(const std::wstring& path);
    static bool Reset();
    static bool Config(const std::string& json);
    static bool Scenario(const std::string& json);
    // One entry per logged request: method, path, "proxy=N", "user=U", then "NAME=value" per field.
    static std::vector<std::vector<std::string>> Log();
    // A plain GET; the body, with the status in *pStatus.
    static std::string Get(const std::wstring& path, DWORD* pStatus = nullptr);
    // A POST of the body; the answer's body, with the status in *pStatus.
    static std::string Post(const std::wstring& path, const std::string& body, DWORD* pStatus = nullptr)
    {
        return Request(L"POST", path, body, pStatus);
    }

private:
    static std::string Request(const wchar_t* verb, const std::wstring& path, const std::string& body,
                               DWORD* pStatus);
};

std::string ToUtf8(const std::wstring& w);
std::wstring FromUtf8(const std::string& s);
std::wstring TempFolder(const std::wstring& name); // a fresh folder below %TEMP%
std::string ReadWholeFile(const std::wstring& path);
bool FileExists(const std::wstring& path);
