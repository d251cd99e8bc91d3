// Shared pieces of the run-skeleton tests: message pumping, the stub program and its record.
#pragma once

#include <windows.h>

#include "FileUtil.h"

#include <functional>
#include <string>

// Pumps this thread's messages until done() holds or ms pass; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    const DWORD start = GetTickCount();
    while (!done())
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            // Asking after each message ends the loop as soon as a handler has met the condition,
            // even while more messages are queued.
            if (done())
                return true;
        }
        // The unsigned difference stays right when GetTickCount wraps to zero. The last done()
        // catches a condition met just at the deadline.
        if (GetTickCount() - start > ms)
            return done();
        // Wakes on input or after 10 ms, so a condition changed by another thread without a
        // message is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

inline std::wstring ThisFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s = path;
    return s.substr(0, s.find_last_of(L"\\/") + 1);
}

inline std::wstring StubPath() { return ThisFolder() + L"solvane_stub.exe"; }
inline std::wstring StubLog() { return StubPath() + L".log"; }

inline std::wstring ReadUtf8File(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return L"";
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read)
        bytes.append(buffer, read);
    CloseHandle(file);
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so the byte count is room
    // enough. An empty file gives n = 0 and an empty string.
    std::wstring text(bytes.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), &text[0], int(text.size()));
    text.resize(n > 0 ? n : 0);
    return text;
}

// Waits until the stub's record has n "done" lines.
inline std::wstring WaitForStub(int n = 1, DWORD ms = 15000)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        const std::wstring text = ReadUtf8File(StubLog());
        int count = 0;
        for (size_t p = text.find(L"done\n"); p != std::wstring::npos; p = text.find(L"done\n", p + 1))
            ++count;
        // A timeout also returns the text read so far, so callers must check its content. Lines
        // left from an earlier run count too, so delete the log before starting the stub.
        if (count >= n || GetTickCount() - start > ms)
            return text;
        Sleep(50);
    }
}

// The text after "cmd=" on the first record line.
inline std::wstring FirstCommandLine(const std::wstring& record)
{
    const size_t p = record.find(L"cmd=");
    if (p == std::wstring::npos)
        return L"";
    const size_t e = record.find(L'\n', p);
    // For "cmd=abc\n", p is 0 and e is 7, so 7 - 0 - 4 = 3 characters are taken.
    return record.substr(p + 4, e == std::wstring::npos ? std::wstring::npos : e - p - 4);
}

inline int RunCommandLineForTest(const CString& commandLine)
{
    // GetBuffer gives this copy its own writable characters, so the caller's string stays as it
    // was.
    CString buffer = commandLine;
    return RunCommandLine(buffer.GetBuffer(), SW_HIDE);
}

// CreateThread for a plain function of (void*) such as a capture-less lambda.
typedef DWORD (*TestThreadFn)(LPVOID);
struct TestThreadStart
{
    TestThreadFn fn;
    LPVOID arg;
};
inline DWORD WINAPI TestThreadEntry(LPVOID p)
{
    // The heap block belongs to this thread now. It is copied and freed first, so it does not leak
    // if fn ends the thread itself.
    TestThreadStart start = *static_cast<TestThreadStart*>(p);
    delete static_cast<TestThreadStart*>(p);
    return start.fn(start.arg);
}
inline HANDLE StartTestThread(TestThreadFn fn, LPVOID arg)
{
    TestThreadStart* start = new TestThreadStart{fn, arg};
    HANDLE h = CreateThread(nullptr, 0, TestThreadEntry, start, 0, nullptr);
    // No thread took the block over, so it is freed here. On success the caller closes the handle
    // and keeps arg alive until fn is finished with it.
    if (!h)
        delete start;
    return h;
}
