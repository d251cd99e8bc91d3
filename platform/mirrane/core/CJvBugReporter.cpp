/*
 * Turns an unhandled exception or an abort into one minidump and one log line before the process
 * ends. Init stores the names and installs the handlers; Validate then checks those values against
 * the running process and disarms the reporter if one is wrong. A fault enters through
 * OnUnhandledException or OnAbort and passes ReportOnce, which lets the first one through to
 * Report, normally on a separate thread while the faulting thread waits. m_reporting and
 * m_reportThread tell a second fault elsewhere from a fault in the writer itself.
 */
#include "CJvBugReporter.h"

#include <dbghelp.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>

#include "../jvcore/CJvLogWriter.h"
#include "common/LazySystemCall.h"
#include "mirrane/JvLog.h"

namespace {

const int kReportLevel = 2; // crash reports log at the level of assertions
const wchar_t kCategory[] = L"BugReport";

// What an abort is reported as (the code the system gives a program that ends itself abnormally), and
// the exit code abort() itself gives.
const DWORD kAbortCode = 0x40000015;  // STATUS_FATAL_APP_EXIT
const UINT kAbortExitCode = 3;

// Lies on the stack of the faulting thread, which waits in ReportOnce while the writer thread
// reads it.
struct ReportJob {
    EXCEPTION_POINTERS* info;
    DWORD faultingThread;
};

std::wstring FullPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.c_str(), ARRAYSIZE(full), full, nullptr);
    // On success n is the length without the terminator; for a short buffer it is the size needed.
    // So n of 520 or more means no result, and the path is returned as given.
    return (n && n < ARRAYSIZE(full)) ? std::wstring(full, n) : path;
}

std::wstring ThisProgram()
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    // A truncated name gives n == 520 and is dropped. The empty result then matches no program
    // path, and Validate disarms the reporter.
    return (n && n < ARRAYSIZE(path)) ? FullPath(std::wstring(path, n)) : std::wstring();
}

bool SameText(const std::wstring& a, const std::wstring& b)
{
    // Ordinal comparison ignores case by fixed rules, so the user's locale cannot change the
    // outcome.
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

CJvBugReporter& CJvBugReporter::Instance()
{
    static CJvBugReporter reporter;
    return reporter;
}

void CJvBugReporter::Log(LPCWSTR format, ...)
{
    tagLogObj record = {};
    record.nLevel = kReportLevel;
    record.dwThreadId = GetCurrentThreadId();
    record.dwTickCount = GetTickCount();
    record.pszFile = L"JvBugReport";
    record.pszFunc = L"";
    va_list args;
    va_start(args, format);
    JvLog_DoJvLogVW(&record, kCategory, format, args);
    va_end(args);
}

BOOL CJvBugReporter::Init(LPCWSTR productName, LPCWSTR moduleName, LPCWSTR programPath, LPCWSTR programFile,
                          LCID language, DWORD logSession)
{
    if (!productName || !*productName || !moduleName || !*moduleName || !programPath || !*programPath ||
        !programFile || !*programFile) {
        Log(L"%s", L"crash reporter not armed: a name or the program path is missing");
        return FALSE;
    }
    m_product = productName;
    m_module = moduleName;
    m_programPath = programPath;
    m_programFile = programFile;
    m_language = language;
    m_session = logSession;
    // A later Init replaces the values but not the handlers: installing them again would store
    // OnUnhandledException itself as m_previous, and Disarm could no longer restore the earlier
    // filter.
    if (!m_armed) {
        m_previous = SetUnhandledExceptionFilter(&CJvBugReporter::OnUnhandledException);
        m_previousAbort = signal(SIGABRT, &CJvBugReporter::OnAbort);
        // A hidden program must not stop in the runtime's abort message box before it is reported.
        m_previousErrorMode = _set_error_mode(_OUT_TO_STDERR);
        m_armed = true;
    }
    return TRUE;
}

// Needs a successful Init first. The checks run in order, and the first mismatch is the one
// logged.
BOOL CJvBugReporter::Validate()
{
    if (!m_armed) {
        Log(L"%s", L"crash reporter not armed");
        return FALSE;
    }
    LPCWSTR wrong = nullptr;
    size_t slash = m_programPath.find_last_of(L"\\/");
    // C:\App\Demo.exe has its last separator at index 6, so lastPart is Demo.exe; a path without a
    // separator is taken whole.
    std::wstring lastPart = slash == std::wstring::npos ? m_programPath : m_programPath.substr(slash + 1);
    if (!SameText(FullPath(m_programPath), ThisProgram()))
        wrong = L"the program path is not this program's";
    else if (!SameText(lastPart, m_programFile))
        wrong = L"the program file is not the path's file";
    else if (!IsValidLocale(m_language, LCID_SUPPORTED))
        wrong = L"the language is not a valid one";
    else if (m_session != JvLog::GetSession())
        wrong = L"the log session is not this process's";
    if (!wrong) {
        // The only way to read the filter is to set it: put back whatever was there.
        LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(&CJvBugReporter::OnUnhandledException);
        if (current != &CJvBugReporter::OnUnhandledException) {
            SetUnhandledExceptionFilter(current);
            m_armed = false;
            Log(L"%s", L"crash reporter disarmed: another exception filter replaced it");
            return FALSE;
        }
        return TRUE;
    }
    Disarm();
    Log(L"crash reporter disarmed: %s", wrong);
    return FALSE;
}

void CJvBugReporter::Disarm()
{
    if (!m_armed) return;
    // The earlier filter goes in first; if the one it displaced is not this class's, it was
    // installed later by other code and goes back. The abort signal below follows the same
    // pattern.
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(m_previous);
    if (current != &CJvBugReporter::OnUnhandledException) SetUnhandledExceptionFilter(current);
    void (__cdecl* abortHandler)(int) = signal(SIGABRT, m_previousAbort);
    if (abortHandler != &CJvBugReporter::OnAbort) signal(SIGABRT, abortHandler);
    _set_error_mode(m_previousErrorMode);
    m_armed = false;
}

LONG WINAPI CJvBugReporter::OnUnhandledException(EXCEPTION_POINTERS* info)
{
    Instance().ReportOnce(info);
    // Whatever ReportOnce returned, the exception counts as handled, and the process ends without
    // the system's error dialog.
    return EXCEPTION_EXECUTE_HANDLER;
}

void __cdecl CJvBugReporter::OnAbort(int)
{
    CJvBugReporter& self = Instance();
    // The handler can still be installed when m_armed is false, as after Validate found a foreign
    // filter; the process then ends with no report.
    if (self.m_armed) {
        // No exception comes with an abort: the record only names it for the log line, and the dump
        // holds every thread's state as it is (this thread waits in the report).
        EXCEPTION_RECORD record = {};
        record.ExceptionCode = kAbortCode;
        record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
        record.ExceptionAddress = __builtin_return_address(0);
        // The null context makes WriteDump leave out the exception information.
        EXCEPTION_POINTERS info = {&record, nullptr};
        self.ReportOnce(&info);
    }
    // Ended here as abort() would, also when raise(SIGABRT) was called alone.
    TerminateProcess(GetCurrentProcess(), kAbortExitCode);
}

bool CJvBugReporter::ReportOnce(EXCEPTION_POINTERS* info)
{
    const DWORD thread = GetCurrentThreadId();
    // A fault while the report is written ends the process without waiting for a second report.
    if (thread == m_reportThread) return false;
    // m_reporting goes from 0 to 1 once and is never reset, so a later fault in another thread
    // writes nothing: it sleeps, to give the first report up to 30 seconds.
    if (InterlockedCompareExchange(&m_reporting, 1, 0) != 0) {
        Sleep(kReportWaitMs);
        return true;
    }
    // Written on a thread of its own: the faulting thread may have no stack left.
    ReportJob job = {info, thread};
    HANDLE writer = CreateThread(nullptr, 256 * 1024, &CJvBugReporter::ReportThread, &job, 0, nullptr);
    if (writer) {
        // The wait is bounded so that a stuck dump cannot hold up the end of the process for good.
        WaitForSingleObject(writer, kReportWaitMs);
        CloseHandle(writer);
    } else {
        // With no writer thread to be had, the faulting thread writes the report itself.
        Report(info, thread);
    }
    return true;
}

DWORD WINAPI CJvBugReporter::ReportThread(void* job)
{
    CJvBugReporter& self = Instance();
    // Set before Report starts, so that ReportOnce recognises a fault in the report by its thread.
    self.m_reportThread = GetCurrentThreadId();
    const ReportJob* j = static_cast<const ReportJob*>(job);
    self.Report(j->info, j->faultingThread);
    return 0;
}

// Copes with a missing info or record by reporting code and address as 0. The log line comes after
// the dump because it carries the outcome: the dump's path or the error.
void CJvBugReporter::Report(EXCEPTION_POINTERS* info, DWORD faultingThread)
{
    const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
    const DWORD code = record ? record->ExceptionCode : 0;
    const UINT_PTR address = record ? UINT_PTR(record->ExceptionAddress) : 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[64];
    // The suffix takes 29 characters, well within 64. A session of 0x1A2B ends it with
    // _00001A2B.dmp.
    _snwprintf(name, ARRAYSIZE(name), L"_%04u%02u%02u-%02u%02u%02u_%08lX.dmp", now.wYear, now.wMonth, now.wDay,
               now.wHour, now.wMinute, now.wSecond, (unsigned long)m_session);
    name[ARRAYSIZE(name) - 1] = 0;
    const std::wstring folder = CJvLogWriter::Instance().Directory();
    // Nothing is put between folder and module name, so Directory() has to end in a separator.
    const std::wstring path = folder + m_module + name;
    // Must come before WriteDump, which creates the file but no folders.
    CJvLogWriter::CreateFolders(folder);
    const DWORD error = WriteDump(path, info, faultingThread);
    if (code == kAbortCode && error == ERROR_SUCCESS)
        Log(L"abort (abort() or std::terminate) at 0x%08lX in thread %lu; dump %s", (unsigned long)address,
            (unsigned long)faultingThread, path.c_str());
    else if (code == kAbortCode)
        Log(L"abort (abort() or std::terminate) at 0x%08lX in thread %lu; no dump: error %lu",
            (unsigned long)address, (unsigned long)faultingThread, (unsigned long)error);
    else if (error == ERROR_SUCCESS)
        Log(L"unhandled exception 0x%08lX at 0x%08lX in thread %lu; dump %s", (unsigned long)code,
            (unsigned long)address, (unsigned long)faultingThread, path.c_str());
    else
        Log(L"unhandled exception 0x%08lX at 0x%08lX in thread %lu; no dump: error %lu", (unsigned long)code,
            (unsigned long)address, (unsigned long)faultingThread, (unsigned long)error);
    // The log is closed last, once the outcome is in it, as the process is about to end.
    JvLog::Close();
}

DWORD CJvBugReporter::WriteDump(const std::wstring& path, EXCEPTION_POINTERS* info, DWORD faultingThread)
{
    // Looked up only now: a program that never faults does not load the library.
    const auto write = LazySystemCall<decltype(&MiniDumpWriteDump)>(L"dbghelp.dll", "MiniDumpWriteDump");
    // A last error of zero becomes ERROR_PROC_NOT_FOUND, because Report takes ERROR_SUCCESS to
    // mean that a dump exists.
    if (!write) return GetLastError() ? GetLastError() : ERROR_PROC_NOT_FOUND;
    // CREATE_NEW fails on an existing file, so an earlier dump is not overwritten.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    // FALSE says that the exception pointers are addresses in the calling process, which here
    // dumps itself.
    MINIDUMP_EXCEPTION_INFORMATION exception = {faultingThread, info, FALSE};
    BOOL written = write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                         info && info->ContextRecord ? &exception : nullptr, nullptr, nullptr);
    // Read before CloseHandle, which can change the last error.
    DWORD error = written ? ERROR_SUCCESS : (GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    CloseHandle(file);
    // An incomplete dump is removed, and only after closing, because the file was opened without
    // sharing.
    if (!written) DeleteFileW(path.c_str());
    return error;
}
