// The engine's side of a query test: a client folder with the stub client and its version file, the
// settings file naming the local update server, and helpers for the server's scenario and log.
#pragma once

#include "EngineSettings.h"
#include "UpdateDataCenter.h"

#include "EngineRootsFixture.h"
#include "EngineTestPaths.h"
#include "PackageListJson.h"
#include "TestServer.h"
#include "VersionFileFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The array holds 17 bytes with its terminator; WriteVersion passes the length 16 so that the key
// leaves the terminator out.
const char kStoredVersionKey[] = "0123456789abcdef";

class QueryServerTest : public EngineRootsTest
{
protected:
    // The base class must run first because m_dir, below which the client folder and the settings
    // file are made, is used right after it.
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        m_client = m_dir.Path() + L"client\\";
        CreateDirectoryW(m_client.c_str(), nullptr);
        data.GetClientInfo().SetProgramFolder(CString(m_client.c_str()));
        ASSERT_TRUE(CopyFileW(BinFile(L"NqStub.exe").c_str(), W(data.GetClientInfo().GetExePath()).c_str(), FALSE));
        WriteVersion(2, 5, 3, 1200);
        data.SetLanguageId(2052);
        m_ini = m_dir.Path() + L"Solvane.ini";
        CEngineSettings::SetSettingsFile(CString(m_ini.c_str()));
        const std::wstring server = L"127.0.0.1:" + std::to_wstring(TestServer::Port());
        WritePrivateProfileStringW(L"Update", L"QueryServer", server.c_str(), m_ini.c_str());
    }
    void TearDown() override
    {
        // The path is set through a static call and would outlive the test object, so it is
        // cleared before the base class cleans up.
        CEngineSettings::SetSettingsFile(CString());
        EngineRootsTest::TearDown();
    }
    void WriteVersion(int major, int minor, int sp, unsigned kb)
    {
        ASSERT_TRUE(TestFolder::WriteFile(
            W(data.GetClientInfo().GetVersionFilePath()),
            versionfile::File(1, std::string(kStoredVersionKey, 16), versionfile::Plain(major, minor, sp, kb))));
        data.GetClientInfo().SetProgramFolder(CString(m_client.c_str()));
    }
    // The fields of the last request of the path the server saw, in order.
    static std::vector<std::pair<std::string, std::string>> LastFields(const char* path = "/QueryModuleUpdate")
    {
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& line : TestServer::Log())
        {
            if (line.size() < 2 || line[1] != path)
                continue;
            // Cleared at each match, so only the last request's fields remain; if the path was
            // never requested, the result is empty.
            fields.clear();
            for (size_t i = 4; i < line.size(); ++i)
            {
                const size_t eq = line[i].find('=');
                // The first "=" splits, so a value may hold more of them. Without one, eq is npos,
                // eq + 1 wraps to 0 and both halves are the whole text.
                fields.push_back({line[i].substr(0, eq), line[i].substr(eq + 1)});
            }
        }
        return fields;
    }
    static int RequestCount(const char* path)
    {
        int n = 0;
        // The size test comes first so that line[1] is read only if it exists; the bool adds 0 or
        // 1.
        for (const auto& line : TestServer::Log())
            n += line.size() >= 2 && line[1] == path;
        return n;
    }
    size_t PackageCount()
    {
        size_t count = 0;
        // The loop has no step of its own: GetNextPkg moves pos on until it is null.
        for (POSITION pos = data.GetFirstPkgPosition(); pos; data.GetNextPkg(pos))
            ++count;
        return count;
    }

    CUpdateDataCenter data;
    std::wstring m_client;
    std::wstring m_ini;
};
