// A process of the same session that tries to forge installer reports to the installer proxy window
// given as its first argument (a decimal handle). It posts the proxy's own report and transfer-end
// messages, and sends "finished" reports by WM_COPYDATA without a sender window, from a window of its
// own, and from the window of a running setup program ("STATIC" titled "setup", found with
// EnumWindows) before that setup has begun; and plug-in installer records from that window. Appends
// one "<what>=<answer>" line per attempt to "<this program>.log", then "done".
#include <windows.h>

#include <stdlib.h>

#include <string>

namespace {

const UINT kInstallerReport = WM_USER + 1;
const UINT kTransferEnded = WM_USER + 2;
const ULONG_PTR kSetupDone = 2;
const WORD kChannel = 100;
const WORD kPluginDone = 2, kPluginWindow = 5, kPluginBegin = 7;
const DWORD kSendTimeoutMs = 5000;
const WPARAM kGenerationGuesses = 64;

std::wstring g_log;

void AppendLine(const std::wstring& line)
{
    HANDLE file = CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text(line.begin(), line.end());
    DWORD written = 0;
    WriteFile(file, (text + "\n").data(), DWORD(text.size() + 1), &written, nullptr);
    CloseHandle(file);
}

LRESULT Send(HWND proxy, HWND sender, ULONG_PTR kind, DWORD value)
{
    COPYDATASTRUCT copy = {kind, DWORD(sizeof(value)), &value};
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(proxy, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer))
        return -1;
    return LRESULT(answer);
}

BOOL CALLBACK FindSetup(HWND window, LPARAM found)
{
    wchar_t name[16] = {}, title[16] = {};
    GetClassNameW(window, name, 16);
    GetWindowTextW(window, title, 16);
    if (lstrcmpiW(name, L"STATIC") == 0 && lstrcmpW(title, L"setup") == 0)
    {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    g_log = std::wstring(self) + L".log";
    HWND proxy = argc > 1 ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(strtoul(argv[1], nullptr, 10))) : nullptr;
    if (!proxy || !IsWindow(proxy))
    {
        AppendLine(L"no proxy window");
        return 1;
    }
    PostMessageW(proxy, kInstallerReport, kSetupDone, 0);
    PostMessageW(proxy, kInstallerReport, MAKELONG(kChannel, kPluginDone), 0);
    for (WPARAM generation = 0; generation < kGenerationGuesses; ++generation)
        PostMessageW(proxy, kTransferEnded, generation << 8, 0);
    AppendLine(L"posted=1");

    HWND own = CreateWindowExW(0, L"STATIC", L"forger", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND setup = nullptr;
    EnumWindows(FindSetup, reinterpret_cast<LPARAM>(&setup));
    AppendLine(L"borrowed=" + std::to_wstring(setup ? 1 : 0));
    AppendLine(L"nosender=" + std::to_wstring(Send(proxy, nullptr, kSetupDone, 0)));
    AppendLine(L"own=" + std::to_wstring(Send(proxy, own, kSetupDone, 0)));
    if (setup)
    {
        AppendLine(L"setupdone=" + std::to_wstring(Send(proxy, setup, kSetupDone, 0)));
        const DWORD handle = DWORD(reinterpret_cast<UINT_PTR>(setup));
        AppendLine(L"pluginwindow=" + std::to_wstring(Send(proxy, setup, MAKELONG(kChannel, kPluginWindow), handle)));
        AppendLine(L"pluginbegin=" + std::to_wstring(Send(proxy, setup, MAKELONG(kChannel, kPluginBegin), 0)));
        AppendLine(L"plugindone=" + std::to_wstring(Send(proxy, setup, MAKELONG(kChannel, kPluginDone), 0)));
    }
    DestroyWindow(own);
    AppendLine(L"done");
    return 0;
}
