/*
 * Gives the tests a private folder on disk, whole-file reading and writing, UTF-8 conversion and a
 * message pump with a time limit. A TestFolder makes its folder when built and deletes the whole
 * tree when destroyed; paths handed to it are relative and are appended to its own path, which
 * ends in a backslash. File errors are not reported: a failed write leaves no new content and a
 * failed read gives an empty string, so a test notices them through its own checks.
 */
#include "MirraneTestUtil.h"

#include <vector>

namespace {

// The folder must end in a backslash, since the pattern and the names are appended directly.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            // Following these two entries would recurse into the folder itself and its parent.
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full + L"\\");
            else {
                // DeleteFileW fails on a read-only file, so the attributes are reset first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(h, &fd));
        // The search handle must be closed before the folder can be removed.
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

// Creates every folder that is followed by a backslash; the rest counts as a file name.
// "C:\t\a.txt" creates "C:\t" only. The scan starts at 3 to pass over the drive root, and folders
// that already exist just make the call fail, which is ignored.
void MakeFolders(const std::wstring& path)
{
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

} // namespace

TestFolder::TestFolder()
{
    static LONG counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[64];
    // The process id separates parallel runs, the counter the folders within one run.
    wsprintfW(name, L"mirrane_tests_%lu_%ld\\", GetCurrentProcessId(), InterlockedIncrement(&counter));
    m_path = std::wstring(temp) + name;
    MakeFolders(m_path);
}

TestFolder::~TestFolder() { RemoveTree(m_path); }

void TestFolder::Write(const std::wstring& relative, const std::string& bytes) const
{
    std::wstring path = File(relative);
    MakeFolders(path);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(h);
}

void TestFolder::WriteUtf8(const std::wstring& relative, const std::wstring& text) const { Write(relative, ToUtf8(text)); }

std::string ReadBytes(const std::wstring& path)
{
    // Sharing write and delete access lets a file be read while it is still open for writing
    // elsewhere.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n) bytes.append(buf, n);
    CloseHandle(h);
    return bytes;
}

std::string ToUtf8(const std::wstring& text)
{
    // The first call only measures. The explicit length keeps a terminator out of the result, and
    // empty text gives 0 and skips the second call.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out((size_t)n, '\0');
    if (n) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& bytes)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
    std::wstring out((size_t)n, L'\0');
    if (n) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), &out[0], n);
    return out;
}

bool FileExists(const std::wstring& path)
{
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            // Tested after each message, so later messages stay queued once the condition holds.
            if (done()) return true;
        }
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, n);
    return text.substr(0, text.find_last_of(L'\\') + 1);
}
