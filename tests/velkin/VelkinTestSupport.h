// Running the real Velkin.exe beside the tests: starting it, watching its mutexes and the process list,
// stopping only what the tests started.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "atl/ComPtr.h"
#include "mirrane/JvOPCallObject.h"
#include "ProcessList.h"

std::wstring BinFolder();
std::wstring VelkinPath();

// A process a test started (Velkin, or this program as a helper); stopped by its own handle.
struct CStartedProcess {
    PROCESS_INFORMATION pi = {};
    bool Start(const std::wstring& program, const std::wstring& args);
    bool StartVelkin() { return Start(VelkinPath(), L""); }
    // This program with "--helper" and the arguments.
    bool StartHelper(const std::wstring& args);
    bool Running() const { return pi.hProcess && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    // Waits for the end; the exit code, or -1 when it did not end in time.
    long WaitExit(DWORD ms);
    void Stop();
    ~CStartedProcess() { Stop(); }
};

bool MutexExists(LPCWSTR name);
// Polls every 100 ms (the start sequence's poll) until the mutex exists or ms pass.
bool WaitForMutex(LPCWSTR name, DWORD ms);
// Pumps this thread's messages until done() or ms pass; done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, DWORD ms);

// Holds the client-alive mutex while it lives.
struct CClientAlive {
    HANDLE handle;
    CClientAlive();
    ~CClientAlive() { Release(); }
    void Release();
};

// A call through a proxy with a table of arguments: numbers, texts and by-reference outputs.
HRESULT CallWithNumbers(CJvOPCallObjectBase* proxy, LPCWSTR name, std::initializer_list<LONG> numbers);

// "Navigate2" to the URL through a browser proxy, the other arguments empty.
HRESULT Navigate2(CJvOPCallObjectBase* browser, LPCWSTR url);

// The events a busy host helper sets when its listener starts (busy) and ends (not busy) being busy.
std::wstring BusyEventName(DWORD pid, bool busy);

// The event a helper that never reads sets once its calls went (named by the test's process id).
std::wstring SentEventName(DWORD pid);
// The event that starts the helpers of a burst together (named by the test's process id).
std::wstring BurstEventName(DWORD pid);
// The semaphore each helper of a burst releases once it waits for that event.
std::wstring BurstReadyName(DWORD pid);

int RunHelper(int argc, char** argv);
