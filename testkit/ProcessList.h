// The system's process list as the tests read it: whether a helper program still runs, and how many
// processes of one program file there are (an orphaned hidden process shows here).
#pragma once

#include <windows.h>
#include <tlhelp32.h>
#include <psapi.h>
#include <wchar.h>

// How many processes of that program file name (without folder, case ignored) the list holds; -1 when
// the list cannot be read.
inline int ProcessesNamed(LPCWSTR exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const wchar_t *name = wcsrchr(entry.szExeFile, L'\\');
        if (_wcsicmp(name ? name + 1 : entry.szExeFile, exeName) == 0)
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// Whether the list holds a process of that id.
inline bool ProcessListed(DWORD processId)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = entry.th32ProcessID == processId;
    CloseHandle(snapshot);
    return found;
}

// The private bytes of a process (the memory committed for it alone), 0 when they cannot be read.
inline SIZE_T PrivateBytesOf(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, &counters, sizeof(counters)))
        return 0;
    return counters.PagefileUsage;  // the commit charge; Wine fills no PrivateUsage
}
