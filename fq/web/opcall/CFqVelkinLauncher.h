// The Fq side of Velkin's start: the client-alive mutex every out-of-process browser element holds,
// the start of Velkin.exe (beside Fq.dll) when no instance runs, and the test for its readiness.
//
// The channel talks only to the Velkin this process chose: the process it started, or, when one was
// already running, a process of the same program file. Everything runs on the elements' thread.
#pragma once

#include <windows.h>

#include <string>

#include "velkin/VelkinProtocol.h"

class CFqVelkinLauncher {
public:
    // The client-alive mutex, made or opened with ownership; the caller closes it. Null (logged) when
    // the name is taken by an object of another kind or cannot be had.
    static HANDLE HoldClientAlive();
    // Starts Velkin hidden unless its instance mutex exists, and names the peer the channel accepts as
    // Velkin. S_OK when Velkin runs or was started; a failure (logged) when it could not be started.
    static HRESULT EnsureHost();
    // Names the peer the channel accepts as Velkin, as things stand now (before connecting).
    static void ExpectHost();
    // Whether Velkin accepts connections (its ready mutex), without creating it.
    static VelkinMutexState HostReady();

    // The program started as Velkin: by default Velkin.exe in the folder of the module that holds this
    // code (Fq.dll). Tests name another program; an empty path restores the default.
    static void SetProgram(const std::wstring &path);
    static std::wstring Program();
    // The process this process started last (0 for none), and whether it still runs.
    static DWORD StartedProcessId();
    static bool StartedProcessRuns();

private:
    static bool Launch(const std::wstring &program);
};
