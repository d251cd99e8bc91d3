// The log file of the process: line formatting, the folder, the level filter.
#pragma once

#include <windows.h>
#include <stdarg.h>

#include <string>

#include "CJvLock.h"
#include "mirrane/JvLog.h"

class CJvLogWriter {
public:
    static CJvLogWriter& Instance();

    int Write(const tagLogObj* pLog, LPCWSTR category, LPCWSTR format, va_list args);
    HRESULT SetDirectory(LPCWSTR folder);
    std::wstring Directory();
    std::wstring FilePath();
    void SetMaxLevel(int level);
    int MaxLevel();
    void Close();
    DWORD Session() const { return m_session; }

    // One line without its end (exposed for the writer's own use and for tests of the layout).
    static std::wstring FormatLine(const tagLogObj* pLog, LPCWSTR category, const std::wstring& text);
    // Creates the missing folders of an absolute folder path ending in '\' (the crash reporter's dumps
    // go beside the log).
    static bool CreateFolders(const std::wstring& folder);

private:
    CJvLogWriter();
    ~CJvLogWriter();
    bool OpenFile();
    static std::wstring DefaultDirectory();

    CJvLock m_lock;
    HANDLE m_file;
    std::wstring m_folder;     // absolute, ending in '\'
    std::wstring m_fileName;   // fixed at the first line
    std::wstring m_path;       // the open file
    volatile LONG m_maxLevel;
    DWORD m_session;
};
