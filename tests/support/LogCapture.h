// A fixture that points the platform log at a private folder and reads back the lines written.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mirrane/JvLog.h"


// Gives each test a log folder of its own and turns the log written there into rows of fields.
// SetUp redirects the log, the test body logs and calls Lines, and TearDown undoes the redirection
// and deletes the files.
inline std::vector<std::string> Split(const std::string &line, char separator)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    // "a\t\tb" gives three fields, but "a\t" gives only one and an empty line none.
    while (std::getline(stream, field, separator))
        fields.push_back(field);
    return fields;
}

inline std::string Utf8(const std::wstring &text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // With length -1 the size counts the terminator, so a two-byte character reports 3 and gets 2;
    // a failed conversion gives 0.
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

class LogCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its path with a backslash; the process id keeps concurrent test
        // programs apart.
        folder = std::wstring(temp) + L"fq_runtime_log_" + std::to_wstring(GetCurrentProcessId());
        ASSERT_EQ(S_OK, JvLog::SetLogDirectory(folder.c_str()));
    }
    void TearDown() override
    {
        JvLog::SetLogDirectory(nullptr);
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"\\*.log").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do
                DeleteFileW((folder + L"\\" + found.cFileName).c_str());
            while (FindNextFileW(find, &found));
            FindClose(find);
        }
        // Succeeds only on an empty folder, so a file not matching *.log keeps it.
        RemoveDirectoryW(folder.c_str());
    }

    // The lines written so far, each split at its tabs.
    std::vector<std::vector<std::string>> Lines()
    {
        std::wstring path = JvLog::GetLogFilePath().GetString();
        JvLog::Close();
        std::ifstream file(path.c_str());
        std::vector<std::vector<std::string>> lines;
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(Split(line, '\t'));
        }
        return lines;
    }

    std::wstring folder;
};


