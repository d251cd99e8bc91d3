#include "FqModule.h"

#include "mirrane/JvCore.h"

#include "FqComClass.h"
#include "FqProxyLib.h"
#include "FqRegistry.h"
#include "fq/FqDiagnostics.h"

// Built by the last of the module's initialisers (fq/CMakeLists.txt links this file first for that):
// every class has registered its creators by now.
atl::CComModule _Module(FqObjectMap(), &LIBID_FqProxyLib);

namespace {

// The platform runs the stop step when it shuts down; unloaded before that, the module withdraws the
// entry so the platform never calls into unloaded code.
const int kStopStepOrder = 104;
struct DeadQueueEntry {
    DeadQueueEntry() { Util::Misc::AddToDeadQueue(kStopStepOrder, &Util::Fq::SetStopCreateCompoent); }
} g_deadQueueEntry;

void WithdrawFactories()
{
    Util::CoreCenter::SetCreateObjectFactory(nullptr);
    Util::CoreCenter::SetGetServiceFactory(nullptr);
}

} // namespace

BOOL FqProcessAttach(bool moduleInitFailed)
{
    Util::CoreCenter::SetCreateObjectFactory(&Util::Fq::CreateRegisteredObject);
    Util::CoreCenter::SetGetServiceFactory(&Util::Fq::GetService);
    if (moduleInitFailed) {
        WithdrawFactories();
        return FALSE;
    }
    return TRUE;
}

void FqProcessDetach()
{
    Util::Fq::SetStopCreateCompoent();
    WithdrawFactories();
    Util::Misc::RemoveFromDeadQueue(kStopStepOrder, &Util::Fq::SetStopCreateCompoent);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return FqProcessAttach(atl::CComModule::IsInitFailed());
    case DLL_PROCESS_DETACH:
        FqProcessDetach();
        return TRUE;
    default:
        return TRUE;
    }
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void **ppv) { return _Module.DllGetClassObject(clsid, riid, ppv); }

STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }

STDAPI DllRegisterServer() { return _Module.DllRegisterServer(true); }

STDAPI DllUnregisterServer() { return _Module.DllUnregisterServer(true); }

// Counters of a custom memory accounting that nothing in the module feeds: always 0.
unsigned int __GetFqCustMemAlloc() { return 0; }
unsigned int __GetFqCustMemNewed() { return 0; }
