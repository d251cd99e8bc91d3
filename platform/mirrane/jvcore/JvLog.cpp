// The exported functions of the log.
#include "mirrane/JvLog.h"

#include "CJvLogWriter.h"

// The list is used up by the call: the caller still owes it va_end and must start it again before
// another use.
int JvLog_DoJvLogVW(tagLogObj* pLog, LPCWSTR category, LPCWSTR format, va_list args)
{
    return CJvLogWriter::Instance().Write(pLog, category, format, args);
}

int JvLog_DoJvLogW(tagLogObj* pLog, LPCWSTR category, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int result = CJvLogWriter::Instance().Write(pLog, category, format, args);
    va_end(args);
    return result;
}

namespace JvLog {

DWORD GetSession() { return CJvLogWriter::Instance().Session(); }

HRESULT SetLogDirectory(LPCWSTR folder) { return CJvLogWriter::Instance().SetDirectory(folder); }

CJvStringW GetLogDirectory()
{
    std::wstring folder = CJvLogWriter::Instance().Directory();
    return CJvStringW(folder.c_str(), (int)folder.size());
}

// Empty until a line has opened the file, and again after Close or a successful SetLogDirectory.
CJvStringW GetLogFilePath()
{
    std::wstring path = CJvLogWriter::Instance().FilePath();
    return CJvStringW(path.c_str(), (int)path.size());
}

void SetMaxLevel(int level) { CJvLogWriter::Instance().SetMaxLevel(level); }

int GetMaxLevel() { return CJvLogWriter::Instance().MaxLevel(); }

// Logging may go on afterwards, as the next line written opens the file again.
void Close() { CJvLogWriter::Instance().Close(); }

} // namespace JvLog
