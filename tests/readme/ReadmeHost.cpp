// The README's host example as the README gives it: its include lines at the top of this file and its
// lines of code in the body of RunExample, both cut out of README.md at build time. Run from the
// binaries folder (the example's paths are relative), on the sample's own markup. It prints
// "readme host: window WxH visible" and exits 0 when a framework window of the sample's size shows;
// 1 when none shows, 2 when COM cannot start.
#include "host-includes.inc"

#include <windows.h>

#include <stdio.h>
#include <wchar.h>

namespace {

// The sample's root window (samples/markup_window/markup/main.xtml).
const int kSampleWidth = 800, kSampleHeight = 314;
const DWORD kShowMs = 500;
const wchar_t kFrameworkClass[] = L"JvFqbase";

void Pump(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

BOOL CALLBACK FindShown(HWND hwnd, LPARAM found)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (wcscmp(name, kFrameworkClass) == 0 && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND *>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

int Check()
{
    Pump(kShowMs);
    HWND shown = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShown, reinterpret_cast<LPARAM>(&shown));
    if (!shown) {
        fprintf(stderr, "readme host: no framework window shows\n");
        return 1;
    }
    RECT rect = {};
    GetWindowRect(shown, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    printf("readme host: window %dx%d visible\n", width, height);
    fflush(stdout);
    SendMessageW(shown, WM_CLOSE, 0, 0);
    Pump(kShowMs);
    return width == kSampleWidth && height == kSampleHeight ? 0 : 1;
}

int RunExample()
{
#include "host-body.inc"
    return Check();
}

} // namespace

int wmain()
{
    wchar_t folder[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, folder, MAX_PATH);
    if (wchar_t *slash = wcsrchr(folder, L'\\'))
        *slash = 0;
    SetCurrentDirectoryW(folder);
    if (FAILED(OleInitialize(nullptr)))
        return 2;
    const int code = RunExample();
    OleUninitialize();
    return code;
}
