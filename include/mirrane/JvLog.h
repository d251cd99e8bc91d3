// The platform log: one UTF-8 text line per call, appended to one file per process in a configurable
// folder.
//
// Line layout, fields separated by a tab, ended by CR LF:
//   time      "YYYY-MM-DD hh:mm:ss", local time of the record's tTime (the current time when it is 0)
//   thread    the record's thread id, decimal (the calling thread when 0)
//   level     the record's level, decimal
//   category  the category ("Assert", "Url" ...)
//   file      the record's file label
//   function  the record's function label
//   line      the record's line, decimal
//   text      the format filled with the arguments (wide printf rules: "%s" takes a wide string)
// CR and LF inside any field are written as the two characters "\r" and "\n", and a tab inside a field
// before the text as "\t", so a line is always one call and the text is everything after the seventh
// tab. Null labels are written empty.
//
// File: <folder>\<program name>_<yyyymmdd-hhmmss>_<session, 8 hex digits>.log, one name per process
// (the time is that of the first line), created at the first line with any missing folders and
// appended to when it is opened again. The folder is %TEMP%\JvLog until SetLogDirectory names another one
// (a plain path or a path of the file system). Lines whose level is above the maximum level are not
// written (the default maximum writes every level).
//
// Threads: any thread may log; lines are written whole, one at a time, straight to the file.
#pragma once

#include <windows.h>
#include <stdarg.h>

#include "jv/JvApi.h"
#include "jv/JvString.h"

// The log record. Callers fill it on their stack; the library copies nothing after the call returns.
// The reserved fields are not read (callers may leave the first one unset and the others 0).
struct tagLogObj {
    DWORD dwReserved0;
    int nLevel;            // 2 assertions and crash reports, 3 traces, 4 and up detail
    int nLine;
    DWORD dwReserved1;
    DWORD dwThreadId;      // GetCurrentThreadId
    DWORD dwTickCount;     // GetTickCount
    DWORD dwReserved2;
    __int64 tTime;         // seconds since 1970-01-01 UTC (_time64)
    __int64 llPerfCounter; // QueryPerformanceCounter for levels 4 and up, else 0
    DWORD dwReserved3;
    LPCWSTR pszFile;       // file label
    LPCWSTR pszFunc;       // function label
    DWORD dwReserved4;
};

// The labels of the line that logs: JV_LOG_HERE stands for the file, line and function arguments of a
// log helper (LogPrintf(JV_LOG_HERE, level, category, format, ...)): the source file's name, the line
// and the function. The function label is a temporary that lives until the end of the logging statement.
class JvLogFunctionLabel {
public:
    explicit JvLogFunctionLabel(const char* name)
    {
        size_t i = 0;
        for (; name && name[i] && i + 1 < kMaxChars; ++i)
            m_text[i] = static_cast<unsigned char>(name[i]);
        m_text[i] = 0;
    }
    LPCWSTR Text() const { return m_text; }

private:
    static const size_t kMaxChars = 128;
    wchar_t m_text[kMaxChars];
};
#define JV_LOG_WIDEN_(text) L##text
#define JV_LOG_WIDEN(text) JV_LOG_WIDEN_(text)
#define JV_LOG_FILE JV_LOG_WIDEN(__FILE_NAME__)
#define JV_LOG_HERE JV_LOG_FILE, __LINE__, JvLogFunctionLabel(__func__).Text()

// Writes one line. Nonzero when it was written; 0 when filtered out by level or the file cannot be
// written. A null record logs with empty labels, level 0 and line 0; a null format an empty text.
JV_API int JvLog_DoJvLogVW(tagLogObj* pLog, LPCWSTR category, LPCWSTR format, va_list args);
JV_API int JvLog_DoJvLogW(tagLogObj* pLog, LPCWSTR category, LPCWSTR format, ...);

namespace JvLog {

// The log session of this process: a nonzero number, the same for every call, part of the file name.
JV_API DWORD GetSession();
// Names the folder of the log file (created when needed); a null or empty folder restores the default.
// The current file is closed; the next line opens the file in the new folder. E_ACCESSDENIED for a
// refused file-system path.
JV_API HRESULT SetLogDirectory(LPCWSTR folder);
JV_API CJvStringW GetLogDirectory();
// The file lines go to (empty before the first line since the folder was set).
JV_API CJvStringW GetLogFilePath();
JV_API void SetMaxLevel(int level);
JV_API int GetMaxLevel();
// Closes the file; the next line opens it again.
JV_API void Close();

} // namespace JvLog
