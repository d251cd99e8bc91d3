// Lorrel.dll: the update support library. Its own parts are the HTTP and P2P downloads, packets and
// network settings; the data trees, strings, file system, log, bundles and NLS come from the shared
// platform libraries linked in whole.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(hInstance);
    return TRUE;
}
