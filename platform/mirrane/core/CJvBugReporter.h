// The process's crash reporter behind JvBugReport: what start-up gave it, its unhandled-exception
// filter, and the report (a minidump and a log line in the log folder) written when a fault reaches it.
#pragma once

#include <windows.h>

#include <string>

class CJvBugReporter {
public:
    static CJvBugReporter& Instance();

    BOOL Init(LPCWSTR productName, LPCWSTR moduleName, LPCWSTR programPath, LPCWSTR programFile, LCID language,
              DWORD logSession);
    BOOL Validate();

    // How long a faulting thread waits for its report before the process ends anyway.
    static const DWORD kReportWaitMs = 30000;

private:
    CJvBugReporter() = default;
    static LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info);
    // abort(), and std::terminate of any module (its default handler aborts), reach this first.
    static void __cdecl OnAbort(int signal);
    // The one report of the process, written on a thread of its own; false when this thread is that
    // thread (a fault while reporting).
    bool ReportOnce(EXCEPTION_POINTERS* info);
    static DWORD WINAPI ReportThread(void* job);
    // Writes the dump and the log line for the fault of thread faultingThread.
    void Report(EXCEPTION_POINTERS* info, DWORD faultingThread);
    // Writes the minidump; ERROR_SUCCESS or the reason there is none.
    DWORD WriteDump(const std::wstring& path, EXCEPTION_POINTERS* info, DWORD faultingThread);
    void Disarm();
    static void Log(LPCWSTR format, ...);

    std::wstring m_product;
    std::wstring m_module;
    std::wstring m_programPath;
    std::wstring m_programFile;
    LCID m_language = 0;
    DWORD m_session = 0;
    bool m_armed = false;
    LPTOP_LEVEL_EXCEPTION_FILTER m_previous = nullptr;
    void (__cdecl* m_previousAbort)(int) = nullptr;
    int m_previousErrorMode = 0;
    volatile LONG m_reporting = 0;
    volatile DWORD m_reportThread = 0;
};
