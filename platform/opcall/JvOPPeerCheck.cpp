/*
 * Answers questions about a process from its id through Win32 queries, and formats log lines into
 * a fixed buffer before handing them to the logger.
 */
#include "JvOPPeerCheck.h"

#include <stdarg.h>
#include <stdio.h>

#include "mirrane/JvLog.h"

namespace JvOPPeerCheck {

DWORD OwnSession()
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

bool SessionOf(DWORD pid, DWORD* session)
{
    return ProcessIdToSessionId(pid, session) != 0;
}

std::wstring ImagePathOf(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return std::wstring();
    wchar_t path[MAX_PATH * 2];
    DWORD cch = ARRAYSIZE(path);
    std::wstring result;
    // cch goes in as the buffer size and comes back as the path length without the terminator.
    if (QueryFullProcessImageNameW(process, 0, path, &cch)) result.assign(path, cch);
    CloseHandle(process);
    return result;
}

void Log(LPCWSTR format, ...)
{
    wchar_t text[1024];
    va_list args;
    va_start(args, format);
    _vsnwprintf(text, ARRAYSIZE(text) - 1, format, args);
    va_end(args);
    // _vsnwprintf adds no terminator when the text fills its limit, so longer text is cut at 1023
    // characters here.
    text[ARRAYSIZE(text) - 1] = 0;
    tagLogObj record = {};
    record.nLevel = 2;
    record.dwThreadId = GetCurrentThreadId();
    record.dwTickCount = GetTickCount();
    record.pszFile = L"opcall";
    JvLog_DoJvLogW(&record, L"OPCall", L"%s", text);
}

} // namespace JvOPPeerCheck
