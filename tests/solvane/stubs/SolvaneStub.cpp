// Appends "cmd=<command line>" and one "arg=<argument>" per argument as Windows splits them to
// "<this program>.log"; with "/MutexKey k" (and optionally
// "/lockname path", else this program's path) it takes the instance lock as a successor or, without a
// key, as a first owner, appends "lock=1" or "lock=0", holds it for "/hold ms" (default 1500) and
// ends with "done". With "/stay ms" it then stays that long (a running client that an update closes).
#include "MutexInstanceLock.h"

#include <shellapi.h>
#include <stdlib.h>

namespace {

void AppendLine(const wchar_t* logPath, const CString& line)
{
    HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const CString text = line + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    char* buffer = new char[bytes > 0 ? bytes : 1];
    WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), buffer, bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, buffer, DWORD(bytes), &written, nullptr);
    delete[] buffer;
    CloseHandle(file);
}

}  // namespace

int main()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const CString logPath = CString(self) + L".log";
    AppendLine(logPath.GetString(), CString(L"cmd=") + GetCommandLineW());

    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i)
        AppendLine(logPath.GetString(), CString(L"arg=") + argv[i]);
    CString key, name = self;
    BOOL lock = FALSE;
    DWORD hold = 1500;
    DWORD stay = 0;
    for (int i = 1; argv && i < argc; ++i)
    {
        const wchar_t* a = argv[i];
        const bool hasNext = i + 1 < argc;
        if (wcscmp(a, L"/MutexKey") == 0 && hasNext)
        {
            key = argv[++i];
            lock = TRUE;
        }
        else if (wcscmp(a, L"/lockname") == 0 && hasNext)
        {
            name = argv[++i];
            lock = TRUE;
        }
        else if (wcscmp(a, L"/hold") == 0 && hasNext)
            hold = DWORD(_wtol(argv[++i]));
        else if (wcscmp(a, L"/stay") == 0 && hasNext)
            stay = DWORD(_wtol(argv[++i]));
    }
    int code = 0;
    if (lock)
    {
        CMutexInstanceLock instanceLock;
        if (!key.IsEmpty())
        {
            instanceLock.ParseParamFlag(L"MutexKey");
            instanceLock.ParseParamNotFlag(key.GetString());
        }
        instanceLock.SetName(name);
        const BOOL held = instanceLock.Lock();
        AppendLine(logPath.GetString(), held ? L"lock=1" : L"lock=0");
        if (held)
        {
            Sleep(hold);
            instanceLock.Unlock();
        }
        code = held ? 0 : 1;
    }
    AppendLine(logPath.GetString(), L"done");
    if (stay)
        Sleep(stay);
    if (argv)
        LocalFree(argv);
    return code;
}
