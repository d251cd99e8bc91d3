// Mounts "RootUpdate:" and "RootUpdateDr:" over a test folder of their own, as the program does at
// start-up over the folders below %APPDATA%.
#pragma once

#include "TestFolder.h"

#include "mirrane/JvFileSystem.h"

#include <gtest/gtest.h>

class EngineRootsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = m_dir.Path() + L"AUTemp\\";
        m_report = m_dir.Path() + L"DR\\";
        CreateDirectoryW(m_root.c_str(), nullptr);
        CreateDirectoryW(m_report.c_str(), nullptr);
        ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, m_root.c_str(), L"RootUpdate:", 0, 0, 1));
        ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, m_report.c_str(), L"RootUpdateDr:", 0, 0, 1));
    }
    void TearDown() override
    {
        FS::RemoveFileSystem(L"RootUpdate:");
        FS::RemoveFileSystem(L"RootUpdateDr:");
    }

    std::wstring Ini() const { return m_root + L"AUStat.ini"; }
    std::wstring IniValue(const wchar_t* section, const wchar_t* name) const
    {
        wchar_t buffer[256];
        GetPrivateProfileStringW(section, name, L"<absent>", buffer, 256, Ini().c_str());
        return buffer;
    }

    TestFolder m_dir;
    std::wstring m_root;    // with a trailing backslash
    std::wstring m_report;  // with a trailing backslash
};
