// Module entry of Mirrane.dll and its COM entry points.
#include <windows.h>

#include "CJvCoreCenter.h"
#include "CJvCoreClassFactory.h"
#include "CJvTimerService.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    switch (reason) {
    case DLL_THREAD_DETACH:
        // Timers of an ending thread can never fire again: drop them and their references.
        CJvTimerService::ThreadDetachedIfCreated(GetCurrentThreadId());
        break;
    case DLL_PROCESS_DETACH:
        // The modules that queued dead-queue functions are already gone: only refuse further work.
        CJvCoreCenter::Instance().MarkUnloading();
        break;
    default:
        break;
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_JvPlatformCore)) return CLASS_E_CLASSNOTAVAILABLE;
    return CJvCoreClassFactory::Instance().QueryInterface(riid, ppv);
}

// The platform library stays loaded for the life of the process.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
