/*
 * Finds processes by comparing each running program's path with the one asked for, through one of
 * two system interfaces that the constructor picks once. WalkProcesses hides the difference
 * between the two, and counting, searching and killing are lambdas handed to it, whose answer
 * steers handle ownership on NT and the module loop on the old family. These three give up at once
 * unless the constructor found every entry point of its interface. The two free functions at the
 * end stand apart: they delete a file by its size and share one global path, which has no lock.
 */
#include "ProcessUtil.h"

#include "EngineLog.h"
#include "FileUtil.h"

namespace {

// Returns a pointer into the argument, so it lives only as long as the path does. "C:\a\b.exe"
// gives "b.exe", a text without slashes comes back whole, and one that ends in a slash gives an
// empty name.
LPCWSTR FileNamePart(LPCWSTR path)
{
    LPCWSTR base = path;
    for (LPCWSTR p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            base = p + 1;
    return base;
}

const wchar_t kLogName[] = L"检查旧文件";

CString g_lastCheckedFile;

}  // namespace

CProcessUtil::CProcessUtil()
    : m_ready(0), m_library(nullptr), m_oldFamily(0), m_enumProcesses(nullptr), m_enumProcessModules(nullptr),
      m_getModuleBaseName(nullptr), m_getModuleFileNameEx(nullptr), m_createSnapshot(nullptr),
      m_process32First(nullptr), m_process32Next(nullptr), m_module32First(nullptr), m_module32Next(nullptr)
{
    const OSVERSIONINFOW version = GetWindowsVersion();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
    // The entry points are looked up at run time, so a missing one leaves m_ready at 0 instead of
    // keeping the program from loading.
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
    {
        m_library = LoadSystemLibrary(L"PSAPI.DLL");
        if (m_library)
        {
            m_enumProcesses = reinterpret_cast<PFN_EnumProcesses>(GetProcAddress(m_library, "EnumProcesses"));
            m_enumProcessModules =
                reinterpret_cast<PFN_EnumProcessModules>(GetProcAddress(m_library, "EnumProcessModules"));
            m_getModuleBaseName =
                reinterpret_cast<PFN_GetModuleBaseNameW>(GetProcAddress(m_library, "GetModuleBaseNameW"));
            m_getModuleFileNameEx =
                reinterpret_cast<PFN_GetModuleFileNameExW>(GetProcAddress(m_library, "GetModuleFileNameExW"));
            // All or nothing: WalkProcesses calls these pointers without testing them and relies
            // on m_ready alone.
            if (m_enumProcesses && m_enumProcessModules && m_getModuleBaseName && m_getModuleFileNameEx)
            {
                m_ready = 1;
                m_oldFamily = 0;
            }
        }
    }
    else if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
    {
        m_library = LoadSystemLibrary(L"Kernel32.DLL");
        if (m_library)
        {
            m_createSnapshot =
                reinterpret_cast<PFN_CreateToolhelp32Snapshot>(GetProcAddress(m_library, "CreateToolhelp32Snapshot"));
            m_process32First = reinterpret_cast<PFN_Process32First>(GetProcAddress(m_library, "Process32FirstW"));
            m_process32Next = reinterpret_cast<PFN_Process32Next>(GetProcAddress(m_library, "Process32NextW"));
            m_module32First = reinterpret_cast<PFN_Module32First>(GetProcAddress(m_library, "Module32FirstW"));
            m_module32Next = reinterpret_cast<PFN_Module32Next>(GetProcAddress(m_library, "Module32NextW"));
            if (m_createSnapshot && m_process32First && m_process32Next && m_module32First && m_module32Next)
            {
                m_ready = 1;
                m_oldFamily = 1;
            }
        }
    }
#pragma GCC diagnostic pop
    // After this, a loaded library means a usable object. Pointers found before the failure stay
    // set, but m_ready at 0 keeps the walk away from them.
    if (!m_ready && m_library)
    {
        FreeLibrary(m_library);
        m_library = nullptr;
    }
}

CProcessUtil::~CProcessUtil()
{
    m_enumProcesses = nullptr;
    m_enumProcessModules = nullptr;
    m_getModuleBaseName = nullptr;
    m_getModuleFileNameEx = nullptr;
    m_createSnapshot = nullptr;
    m_process32First = m_process32Next = nullptr;
    m_module32First = m_module32Next = nullptr;
    if (m_library)
        FreeLibrary(m_library);
    m_library = nullptr;
}

// The tests run in this order so that wcslen never sees null. The longest text that passes has 260
// characters.
BOOL CProcessUtil::IsUsableText(LPCWSTR text) { return text && *text && wcslen(text) < 261; }

// Null matches nothing, not even another null. By name, "C:\a\Setup.exe" and "D:\b\setup.exe" are
// the same program; by path they differ. Only the text is compared, so a short or relative form of
// a path does not match its full form.
BOOL CProcessUtil::IsSameProgram(LPCWSTR a, LPCWSTR b, BOOL byName)
{
    if (!a || !b)
        return FALSE;
    if (byName)
        return _wcsicmp(FileNamePart(a), FileNamePart(b)) == 0;
    return _wcsicmp(a, b) == 0;
}

// The visitor's answer has two meanings. On NT, true says that it has taken over the process
// handle and must close it, while false leaves the closing to this method. On the old family the
// handle passed is null, and true ends the modules of the current process; the walk still goes on
// to the next process. The access argument matters only on NT.
template <class F>
void CProcessUtil::WalkProcesses(DWORD access, F visit)
{
    if (!m_ready)
        return;
    if (!m_oldFamily)
    {
        DWORD ids[1000] = {};
        DWORD bytes = 0;
        if (!m_enumProcesses(ids, sizeof(ids), &bytes))
            return;
        // EnumProcesses reports bytes, not entries: 480 bytes are 120 ids.
        const DWORD count = bytes / sizeof(DWORD);
        for (DWORD i = 0; i < count; ++i)
        {
            // A process that refuses the requested access is passed over silently. KillProcess
            // also asks for the right to terminate, so it can see fewer processes than
            // CountProcesses does.
            HANDLE process = OpenProcess(access, FALSE, ids[i]);
            if (!process)
                continue;
            HMODULE module = nullptr;
            DWORD needed = 0;
            wchar_t path[MAX_PATH + 1] = {};
            // There is room for one module handle only, which is enough because the first module
            // listed is the program file itself. A process whose path cannot be read is not shown
            // to the visitor, and its handle is closed below.
            const bool havePath = m_enumProcessModules(process, &module, sizeof(module), &needed) &&
                                  m_getModuleFileNameEx(process, module, path, MAX_PATH) > 0;
            bool keep = false;
            if (havePath)
                keep = visit(process, ids[i], static_cast<LPCWSTR>(path));
            if (!keep)
                CloseHandle(process);
        }
        return;
    }
    HANDLE snapshot = m_createSnapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = m_process32First(snapshot, &entry); more; more = m_process32Next(snapshot, &entry))
    {
        HANDLE modules = m_createSnapshot(TH32CS_SNAPMODULE, entry.th32ProcessID);
        if (modules == INVALID_HANDLE_VALUE)
            continue;
        MODULEENTRY32W module = {};
        module.dwSize = sizeof(module);
        for (BOOL m = m_module32First(modules, &module); m; m = m_module32Next(modules, &module))
        {
            // Each loaded module is offered, not just the program file, so here the path of a DLL
            // can match too.
            if (visit(nullptr, entry.th32ProcessID, static_cast<LPCWSTR>(module.szExePath)))
                break;
        }
        CloseHandle(modules);
    }
    CloseHandle(snapshot);
}

int CProcessUtil::CountProcesses(LPCWSTR fullPath)
{
    if (!m_ready || !IsUsableText(fullPath))
        return -1;
    int count = 0;
    WalkProcesses(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, [&](HANDLE, DWORD, LPCWSTR path) {
        if (_wcsicmp(path, fullPath) != 0)
            return false;
        ++count;
        // On NT the answer must stay false, since this visitor keeps no handle and true would
        // leave it open.
        return m_oldFamily != 0;  // old family: count each process once
    });
    return count;
}

int CProcessUtil::IsProcessRunning(LPCWSTR pathOrName, BOOL byName)
{
    // Bad input gives the same 0 as no match; CountProcesses answers -1 for it instead.
    if (!m_ready || !IsUsableText(pathOrName))
        return 0;
    int found = 0;
    WalkProcesses(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, [&](HANDLE, DWORD, LPCWSTR path) {
        if (found)
            return true;
        if (byName)
        {
            LogWrite(JV_LOG_HERE, 3, kLogName, L"IsProcessRunning::--Dest::%ls---%ls", pathOrName,
                     FileNamePart(pathOrName));
            LogWrite(JV_LOG_HERE, 3, kLogName, L"IsProcessRunning::--Enum::%ls---%ls", path,
                     FileNamePart(path));
        }
        if (IsSameProgram(pathOrName, path, byName))
            found = 1;
        return found != 0 && m_oldFamily != 0;
    });
    return found;
}

// Works in two steps: the walk collects the matches, and they are ended only once it is over. The
// handles held in between keep the process ids on NT from being reused.
int CProcessUtil::KillProcess(LPCWSTR fullPath)
{
    if (!m_ready || !IsUsableText(fullPath))
        return 0;
    HANDLE matches[20] = {};
    int matchCount = 0;
    DWORD oldFamilyPid = 0;
    WalkProcesses(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE,
                  [&](HANDLE process, DWORD pid, LPCWSTR path) {
                      LogWrite(JV_LOG_HERE, 3, kLogName, L"KillProcess::--Dest::%ls---%ls", fullPath,
                               FileNamePart(fullPath));
                      LogWrite(JV_LOG_HERE, 3, kLogName, L"KillProcess::--Enum::%ls---%ls", path,
                               FileNamePart(path));
                      if (!IsSameProgram(fullPath, path, FALSE))
                          return false;
                      // A null handle marks the old family. Only the id of the first match is
                      // kept, so one call ends at most one process there.
                      if (!process)
                      {
                          if (!oldFamilyPid)
                              oldFamilyPid = pid;
                          return true;
                      }
                      // Answering false gives the handle back to the walk for closing. The
                      // caller's own process is left out, and the limit of 20 must stay equal to
                      // the size of the matches array.
                      if (pid == GetCurrentProcessId() || matchCount >= 20)
                          return false;
                      matches[matchCount++] = process;
                      return true;  // keep the handle
                  });
    int killed = 0;
    for (int i = 0; i < matchCount; ++i)
    {
        // TerminateProcess only starts the end of a process and does not wait for it, so a counted
        // process may still hold its files for a moment after the return.
        if (TerminateProcess(matches[i], 0))
            ++killed;
        CloseHandle(matches[i]);
    }
    if (oldFamilyPid)
    {
        // Just the id was kept, so the process is opened anew; if that fails, it is not counted.
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, oldFamilyPid);
        if (process)
        {
            if (TerminateProcess(process, 0))
                ++killed;
            CloseHandle(process);
        }
    }
    return killed;
}

void DeleteFileIfLarge(LPCWSTR path)
{
    // The path is noted before any test, so it is remembered even when the file is missing or
    // small; null is noted as empty text.
    g_lastCheckedFile = path ? path : L"";
    if (!path)
        return;
    // Opened only to learn the size. Sharing for writing lets a file that another program is still
    // writing be measured.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size = {};
    const BOOL ok = GetFileSizeEx(file, &size);
    // Must come before DeleteFileW: this handle does not share deletion, so the delete would fail
    // while it is open.
    CloseHandle(file);
    // 0x80000 is 524288 bytes: a file of exactly that size is deleted, one of 524287 stays.
    if (ok && size.QuadPart >= 0x80000)
        DeleteFileW(path);
}

CString GetLastCheckedFile() { return g_lastCheckedFile; }
