/*
 * Fills one record on the stack from the call site, the thread and the clock and hands it, with
 * the format and its arguments, to the platform log.
 */
#include "EngineLog.h"

#include "mirrane/JvLog.h"

#include <time.h>

void LogWriteV(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR module, LPCWSTR format, va_list args)
{
    tagLogObj record = {};
    record.nLevel = level;
    record.nLine = line;
    record.dwThreadId = GetCurrentThreadId();
    record.dwTickCount = GetTickCount();
    record.tTime = _time64(nullptr);
    // Only levels from 4 up pay for the performance counter; otherwise, or when the query fails,
    // llPerfCounter stays 0.
    if (level >= 4)
    {
        LARGE_INTEGER counter;
        if (QueryPerformanceCounter(&counter))
            record.llPerfCounter = counter.QuadPart;
    }
    record.pszFile = file;
    record.pszFunc = func;
    JvLog_DoJvLogVW(&record, module, format, args);
}

void LogWrite(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR module, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    LogWriteV(file, line, func, level, module, format, args);
    va_end(args);
}
