// The host program: single instance, a hidden dialog on the only thread, the object factory on the
// call channel as client 1000, the ready mutex, and the end once no client is alive.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "mirrane/JvCore.h"

class CVelkinApp {
public:
    // The whole run; the process's exit code.
    int Run();

    static const UINT_PTR kLivenessTimer = 1;
    static const UINT kLivenessIntervalMs = 2000;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void LoadPlatform();
    // The crash reporter: an unhandled fault leaves a dump and a log line in the log folder.
    void StartBugReport();
    bool CreateHostDialog();
    // On WM_INITDIALOG. When serving cannot start, the process ends rather than stay hidden for ever.
    void StartServing();
    void CheckLiveness();
    // Runs the liveness check when its timer is overdue: a timer message comes only when no other
    // message waits, and peers that keep sending keep messages waiting.
    void CheckLivenessWhenDue();
    int MessageLoop();

    HANDLE m_instance = nullptr;
    HANDLE m_ready = nullptr;
    HWND m_dialog = nullptr;
    bool m_livenessRuns = false;
    DWORD m_lastLiveness = 0;  // tick count of the last check (or of the timer's start)
    atl::CComPtr<IJvCore> m_core;
    HMODULE m_mirrane = nullptr;
};
