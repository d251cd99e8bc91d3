// The plug-in installer for the tests (ZuRU.exe). Appends "cmd=<command line>" to "<this program>.log",
// announces its window to the window named by -hwnd "<handle>" over the installer channel, and
// answers the install path it is sent as "stubmode.txt" beside it says:
//     ok      begin, 50, done          errors  begin, done with errors
//     other   begin, the fourth outcome
// It records "keepalive" at the first keep-alive, "path=<text>" for the install path and "finished"
// when told that every package is installed, and ends then, or when the keep-alives stop.
#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>

namespace {

// Installer channel: the low word of dwData is the channel, the high word the kind of record.
const WORD kChannel = 100;
const WORD kReportProgress = 1, kReportDone = 2, kReportErrors = 3, kReportOther = 4, kReportWindow = 5,
           kReportBegin = 7;
const ULONG_PTR kKeepAlive = 0x10064;
const ULONG_PTR kFinished = 0x30064;
const ULONG_PTR kInstallPath = 0x40064;
const DWORD kHalfDone = 50;
const UINT WM_STUB_REPORT = WM_APP + 1;
const UINT_PTR kQuietTimer = 1;
const DWORD kQuietCheckMs = 500;
const DWORD kQuietLimitMs = 3000;
const DWORD kFirstWordLimitMs = 20000;
const DWORD kSendTimeoutMs = 5000;

std::wstring g_log;
std::string g_mode = "ok";
HWND g_proxy = nullptr;
DWORD g_lastWord = 0;
bool g_heardKeepAlive = false;

void AppendLine(const std::wstring& line)
{
    HANDLE file = CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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

void Report(HWND self, WORD kind, DWORD value)
{
    COPYDATASTRUCT copy = {ULONG_PTR(MAKELONG(kChannel, kind)), DWORD(sizeof(value)), &value};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(g_proxy, WM_COPYDATA, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&copy),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer);
}

void ReportOutcome(HWND self)
{
    Report(self, kReportBegin, 0);
    if (g_mode == "errors")
        Report(self, kReportErrors, 0);
    else if (g_mode == "other")
        Report(self, kReportOther, 0);
    else
    {
        Report(self, kReportProgress, kHalfDone);
        Report(self, kReportDone, 0);
    }
    AppendLine(L"reported");
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COPYDATA:
    {
        const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_lastWord = GetTickCount();
        if (copy->dwData == kKeepAlive && !g_heardKeepAlive)
        {
            g_heardKeepAlive = true;
            AppendLine(L"keepalive");
        }
        else if (copy->dwData == kInstallPath && copy->lpData && copy->cbData >= sizeof(wchar_t))
        {
            std::wstring text(static_cast<const wchar_t*>(copy->lpData), copy->cbData / sizeof(wchar_t));
            text.resize(wcsnlen(text.c_str(), text.size()));
            AppendLine(L"path=" + text);
            // Answered from the message loop, after the sender's call has returned.
            PostMessageW(hwnd, WM_STUB_REPORT, 0, 0);
        }
        else if (copy->dwData == kFinished)
        {
            AppendLine(L"finished");
            PostQuitMessage(0);
        }
        return 1;
    }
    case WM_STUB_REPORT:
        ReportOutcome(hwnd);
        return 0;
    case WM_TIMER:
    {
        // The channel ends when the update client stops its keep-alives (or never sends one).
        const DWORD quiet = GetTickCount() - g_lastWord;
        if (quiet > (g_heardKeepAlive ? kQuietLimitMs : kFirstWordLimitMs))
        {
            AppendLine(L"quiet");
            PostQuitMessage(0);
        }
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring selfPath = self;
    const std::wstring folder = selfPath.substr(0, selfPath.rfind(L'\\') + 1);
    g_log = selfPath + L".log";
    AppendLine(std::wstring(L"cmd=") + GetCommandLineW());
    g_mode = ReadMode(folder);

    const wchar_t* hwndSwitch = wcsstr(GetCommandLineW(), L"-hwnd \"");
    g_proxy = hwndSwitch ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(wcstoul(hwndSwitch + 7, nullptr, 10)))
                         : nullptr;
    if (!g_proxy || !IsWindow(g_proxy))
    {
        AppendLine(L"no window to report to");
        return 1;
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PluginInstallerStub";
    RegisterClassW(&wc);
    HWND own = CreateWindowExW(0, wc.lpszClassName, L"plug-in installer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               wc.hInstance, nullptr);
    g_lastWord = GetTickCount();
    SetTimer(own, kQuietTimer, kQuietCheckMs, nullptr);
    // The window's handle travels as a 32-bit value.
    Report(own, kReportWindow, DWORD(reinterpret_cast<UINT_PTR>(own)));

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyWindow(own);
    AppendLine(L"done");
    return 0;
}
