// Helpers shared by the tests of the platform library: a private temporary folder, files, a message pump.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// A fresh folder under the temporary folder, removed with its content at the end.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    const std::wstring& Path() const { return m_path; }   // ends in '\'
    std::wstring File(const std::wstring& relative) const { return m_path + relative; }
    // Writes bytes (creating missing folders).
    void Write(const std::wstring& relative, const std::string& bytes) const;
    void WriteUtf8(const std::wstring& relative, const std::wstring& text) const;

private:
    std::wstring m_path;
};

std::string ReadBytes(const std::wstring& path);
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);
bool FileExists(const std::wstring& path);

// Pumps the calling thread's messages until done() answers true or the time is up. True when done.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Pumps messages for a while.
void PumpFor(DWORD ms);

// The folder of the test program (where Mirrane.dll is), ending in '\'.
std::wstring ProgramFolder();

// The crash reporter's child: arms it as case asks, with the log in folder; exit code 1 when it was
// armed, plus 2 when it passed validation, unless the case ends in a fault.
int RunBugReportChild(const char* caseName, const char* folder);
