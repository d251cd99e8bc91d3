// What the tests of Velkin's start and of the out-of-process browser element share: the test folder,
// calls to the stand-in FakeVelkin.exe and its record of calls, and processes a test starts itself.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The folder of the running test program, with its final backslash (Velkin.exe and the stand-in sit
// there too).
std::wstring BinFolder();

// A call to the stand-in's control object (FakeVelkinProtocol.h); the channel's failure when there is
// no stand-in.
HRESULT CallStandIn(LPCWSTR name, std::vector<VARIANT> args);
// The calls the stand-in received since the last take, one a line. The control-window queries, which
// the element makes whenever it needs the window (focus, visibility), are left out unless asked for.
std::vector<std::wstring> TakeRecord(bool withWindowQueries = false);
// The lines, for a failure message.
std::string Narrow(const std::vector<std::wstring> &lines);

// Neither Velkin nor the stand-in is in the process list.
bool NoHostRuns();

// A program a test starts itself (a stranger holding Velkin's names); stopped by its own handle.
struct CTestProcess {
    PROCESS_INFORMATION pi = {};
    bool Start(const std::wstring &program, const std::wstring &args);
    void Stop();
    ~CTestProcess() { Stop(); }
};
