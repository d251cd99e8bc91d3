#include "CFqVelkinLauncher.h"

#include <shellapi.h>

#include "atl/ComModule.h"
#include "runtime/FqLog.h"

namespace {

struct LauncherState {
    std::wstring program;   // empty: the default
    HANDLE started = nullptr; // the process this process started last
    DWORD startedId = 0;
};

LauncherState &State()
{
    static LauncherState state;
    return state;
}

std::wstring DefaultProgram()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(atl::GetThisModuleInstance(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    std::wstring folder(path, n);
    size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return std::wstring();
    return folder.substr(0, slash + 1) + VELKIN_PROGRAM_FILE;
}

void Log(LPCWSTR text, DWORD value)
{
    LogPrintf(L"CFqVelkinLauncher.cpp", __LINE__, L"Velkin", 2, L"OPIE", L"%s (%lu)", text, value);
}

} // namespace

void CFqVelkinLauncher::SetProgram(const std::wstring &path) { State().program = path; }

std::wstring CFqVelkinLauncher::Program()
{
    return State().program.empty() ? DefaultProgram() : State().program;
}

DWORD CFqVelkinLauncher::StartedProcessId() { return State().startedId; }

bool CFqVelkinLauncher::StartedProcessRuns()
{
    HANDLE h = State().started;
    return h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
}

HANDLE CFqVelkinLauncher::HoldClientAlive()
{
    HANDLE alive = CreateMutexW(nullptr, TRUE, VELKIN_CLIENT_ALIVE_MUTEX);
    if (!alive)
        Log(L"the client-alive mutex cannot be had", GetLastError());
    return alive;
}

VelkinMutexState CFqVelkinLauncher::HostReady() { return VelkinMutexExists(VELKIN_HOST_READY_MUTEX); }

bool CFqVelkinLauncher::Launch(const std::wstring &program)
{
    LauncherState &state = State();
    SHELLEXECUTEINFOW run = {};
    run.cbSize = sizeof(run);
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"open";
    run.lpFile = program.c_str();
    run.lpParameters = L"";
    run.nShow = SW_HIDE;
    if (!ShellExecuteExW(&run) || !run.hProcess) {
        Log(L"Velkin cannot be started", GetLastError());
        return false;
    }
    if (state.started)
        CloseHandle(state.started);
    state.started = run.hProcess;
    state.startedId = GetProcessId(run.hProcess);
    return true;
}

HRESULT CFqVelkinLauncher::EnsureHost()
{
    const std::wstring program = Program();
    if (program.empty())
        return E_FAIL;
    VelkinMutexState instance = VelkinMutexExists(VELKIN_HOST_INSTANCE_MUTEX);
    if (instance == kVelkinMutexUnknown) {
        Log(L"the host-instance mutex cannot be tested", GetLastError());
        return E_FAIL;
    }
    // A host started here that has not made its instance mutex yet is still starting: one is enough.
    if (instance == kVelkinMutexAbsent && !StartedProcessRuns() && !Launch(program))
        return E_FAIL;
    ExpectHost();
    return S_OK;
}

void CFqVelkinLauncher::ExpectHost()
{
    // Velkin is the process started here while it runs, else whatever process runs its program file
    // (one started by another client, or the one that won the instance mutex over ours); a stranger
    // holding the names or the channel is refused by the channel.
    const DWORD pid = StartedProcessRuns() ? StartedProcessId() : 0;
    UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, Program().c_str(), pid);
}
