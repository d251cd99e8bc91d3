/*
 * Turns a log call into one platform record: LogString passes its text to LogPrintf, which packs
 * the arguments for LogPrintfV, and that fills a record on the stack and hands it over with the
 * unformatted text and arguments.
 */
#include "FqLog.h"

#include <time.h>

#include "mirrane/JvLog.h"

void FqFillLogRecord(tagLogObj &record, LPCWSTR file, int line, LPCWSTR func, int level)
{
    // Resets the record first, because the performance counter below is set only from level 4 up.
    record = tagLogObj();
    record.nLevel = level;
    record.nLine = line;
    record.pszFile = file;
    record.pszFunc = func;
    record.dwThreadId = GetCurrentThreadId();
    record.dwTickCount = GetTickCount();
    record.tTime = _time64(nullptr);
    if (level >= 4) {
        // Only detail levels pay for the high-resolution counter.
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        record.llPerfCounter = counter.QuadPart;
    }
}

void LogPrintfV(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR category, LPCWSTR format,
                va_list args)
{
    tagLogObj record;
    FqFillLogRecord(record, file, line, func, level);
    JvLog_DoJvLogVW(&record, category, format, args);
}

void LogPrintf(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR category, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    LogPrintfV(file, line, func, level, category, format, args);
    va_end(args);
}

void LogString(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR category, LPCWSTR format,
               CJvStringW text)
{
    // The by-value parameter keeps the buffer alive until the call returns.
    LogPrintf(file, line, func, level, category, format, text.GetString());
}
