// A stand-in for the messenger client executable "Nq.exe": its bytes key the version file; with
// "/holdmutex <mutex> <ready event> <release event>" it holds a named mutex until told to let go, and
// with "/trymutex <mutex>" it answers 1 when it could take the mutex at once, else 0.
#include <windows.h>

#include <shellapi.h>
#include <string.h>

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int result = 0;
    if (argv && argc == 5 && wcscmp(argv[1], L"/holdmutex") == 0)
    {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[2]);
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
        if (mutex && ready && release)
        {
            SetEvent(ready);
            WaitForSingleObject(release, INFINITE);
            ReleaseMutex(mutex);
            result = 1;
        }
        if (mutex)
            CloseHandle(mutex);
        if (ready)
            CloseHandle(ready);
        if (release)
            CloseHandle(release);
    }
    else if (argv && argc == 3 && wcscmp(argv[1], L"/trymutex") == 0)
    {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, argv[2]);
        if (mutex)
        {
            const DWORD wait = WaitForSingleObject(mutex, 0);
            result = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
            if (result)
                ReleaseMutex(mutex);
            CloseHandle(mutex);
        }
    }
    if (argv)
        LocalFree(argv);
    return result;
}
