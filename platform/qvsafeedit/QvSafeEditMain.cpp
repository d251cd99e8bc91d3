// The exports of the stand-in module.
#include "QvSafeEditStandIn.h"

extern "C" __declspec(dllexport) int WINAPI QvEGetModule(IQvSafeEditModule** module)
{
    if (!module)
        return -1;
    *module = new CQvSafeEditStandIn();
    return 0;
}

// For the tests: what the control did to the modules of this process.
extern "C" __declspec(dllexport) tagQvSafeEditTestState* WINAPI QvEGetTestState()
{
    return &CQvSafeEditStandIn::TestState();
}

// The input window's class goes with the module: a later load at another address registers it again.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH)
        CQvSafeEditStandIn::UnregisterWindowClass(instance);
    return TRUE;
}
