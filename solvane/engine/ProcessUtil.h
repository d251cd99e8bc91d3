// Finds, counts and ends running processes by their program file.
#pragma once

#include "EngineMfc.h"

#include <tlhelp32.h>

class CProcessUtil
{
public:
    CProcessUtil();
    virtual ~CProcessUtil();

    BOOL IsInitialized() const { return m_ready == 1; }
    // -1 when not ready, or for an empty path or one of 261 characters or more.
    int CountProcesses(LPCWSTR fullPath);
    // 1 when a running process matches (by file name with byName), else 0.
    int IsProcessRunning(LPCWSTR pathOrName, BOOL byName);
    // Ends the processes whose program is exactly this file (full path, case ignored): a process
    // that only shares the file name is never ended. Returns how many were ended.
    int KillProcess(LPCWSTR fullPath);

    // Full-path or file-name comparison, case ignored.
    static BOOL IsSameProgram(LPCWSTR a, LPCWSTR b, BOOL byName);

private:
    typedef BOOL(WINAPI* PFN_EnumProcesses)(DWORD*, DWORD, DWORD*);
    typedef BOOL(WINAPI* PFN_EnumProcessModules)(HANDLE, HMODULE*, DWORD, DWORD*);
    typedef DWORD(WINAPI* PFN_GetModuleBaseNameW)(HANDLE, HMODULE, LPWSTR, DWORD);
    typedef DWORD(WINAPI* PFN_GetModuleFileNameExW)(HANDLE, HMODULE, LPWSTR, DWORD);
    typedef HANDLE(WINAPI* PFN_CreateToolhelp32Snapshot)(DWORD, DWORD);
    typedef BOOL(WINAPI* PFN_Process32First)(HANDLE, LPPROCESSENTRY32W);
    typedef BOOL(WINAPI* PFN_Process32Next)(HANDLE, LPPROCESSENTRY32W);
    typedef BOOL(WINAPI* PFN_Module32First)(HANDLE, LPMODULEENTRY32W);
    typedef BOOL(WINAPI* PFN_Module32Next)(HANDLE, LPMODULEENTRY32W);

    // Calls visit(pid, path) for each process (NT: its first module; old family: every module,
    // stopping a process's modules when visit answers TRUE).
    template <class F>
    void WalkProcesses(DWORD access, F visit);
    static BOOL IsUsableText(LPCWSTR text);

    int m_ready;
    HMODULE m_library;
    int m_oldFamily;
    PFN_EnumProcesses m_enumProcesses;
    PFN_EnumProcessModules m_enumProcessModules;
    PFN_GetModuleBaseNameW m_getModuleBaseName;
    PFN_GetModuleFileNameExW m_getModuleFileNameEx;
    PFN_CreateToolhelp32Snapshot m_createSnapshot;
    PFN_Process32First m_process32First;
    PFN_Process32Next m_process32Next;
    PFN_Module32First m_module32First;
    PFN_Module32Next m_module32Next;
};

// Deletes the file when it is 512 KiB or larger; remembers the path.
void DeleteFileIfLarge(LPCWSTR path);
CString GetLastCheckedFile();
