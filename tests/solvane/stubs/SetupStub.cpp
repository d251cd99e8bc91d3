// A package setup program for the tests. Appends "cmd=<command line>" to "<this program>.log", reads
// what to do from "stubmode.txt" beside it, and reports to the window named by notify"<handle>" by
// WM_COPYDATA from a window of its own:
//     ok      1 (0), 1 (15000), 2        begin, half done, finished
//     errors  1 (0), 3                   begin, finished with errors
//     silent  nothing; waits to be ended (at most a minute)
//     hold    shows its window (appends "window"), reports nothing and waits to be ended (at most a
//             minute): a setup whose window another process can name as the sender
//     foreign the reports, but from a window of the notify target's own process (the sender check)
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <string>

namespace {

const DWORD kSilentWaitMs = 60000;
const DWORD kSendTimeoutMs = 5000;

void AppendLine(const std::wstring& logPath, const std::wstring& line)
{
    HANDLE file = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::wstring text = line + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string buffer(bytes > 0 ? bytes : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &buffer[0], bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, buffer.data(), DWORD(buffer.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadMode(const std::wstring& folder)
{
    char buffer[32] = {};
    HANDLE file = CreateFileW((folder + L"stubmode.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "ok";
    DWORD got = 0;
    ReadFile(file, buffer, sizeof(buffer) - 1, &got, nullptr);
    CloseHandle(file);
    std::string mode(buffer, got);
    while (!mode.empty() && (mode.back() == '\n' || mode.back() == '\r' || mode.back() == ' '))
        mode.pop_back();
    return mode;
}

void Report(HWND target, HWND sender, ULONG_PTR kind, const DWORD* value)
{
    COPYDATASTRUCT copy = {kind, value ? DWORD(sizeof(DWORD)) : 0, const_cast<DWORD*>(value)};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer);
}

}  // namespace

int main()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring selfPath = self;
    const std::wstring folder = selfPath.substr(0, selfPath.rfind(L'\\') + 1);
    AppendLine(selfPath + L".log", std::wstring(L"cmd=") + GetCommandLineW());

    const wchar_t* notify = wcsstr(GetCommandLineW(), L"notify\"");
    HWND target = notify ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(wcstoul(notify + 7, nullptr, 10))) : nullptr;
    const std::string mode = ReadMode(folder);
    if (mode == "silent" || !target)
    {
        Sleep(kSilentWaitMs);
        return 0;
    }
    // The reports come from a window of this process; "foreign" borrows the target's own window.
    HWND own = CreateWindowExW(0, L"STATIC", L"setup", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (mode == "hold")
    {
        AppendLine(selfPath + L".log", L"window");
        Sleep(kSilentWaitMs);
        return 0;
    }
    HWND sender = mode == "foreign" ? target : own;
    const DWORD zero = 0, half = 15000;
    Report(target, sender, 1, &zero);
    if (mode == "errors")
        Report(target, sender, 3, nullptr);
    else
    {
        Report(target, sender, 1, &half);
        Report(target, sender, 2, nullptr);
    }
    AppendLine(selfPath + L".log", L"done");
    DestroyWindow(own);
    return 0;
}
