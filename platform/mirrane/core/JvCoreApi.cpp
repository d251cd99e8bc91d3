// The exported functions of the core centre, the platform core, the boot step and the dead queue.
#include "mirrane/JvCore.h"

#include "CJvCoreCenter.h"
#include "CJvPlatformConfig.h"

namespace Util {

namespace CoreCenter {

// The factories are kept by the one core centre instance, so what is set here is what
// GetCreateObjectFactory and GetGetServiceFactory read back.
void SetCreateObjectFactory(PFN_JvCreateObjectFactory factory) { CJvCoreCenter::Instance().SetCreateObjectFactory(factory); }

void SetGetServiceFactory(PFN_JvGetServiceFactory factory) { CJvCoreCenter::Instance().SetGetServiceFactory(factory); }

PFN_JvCreateObjectFactory GetCreateObjectFactory() { return CJvCoreCenter::Instance().CreateObjectFactory(); }

PFN_JvGetServiceFactory GetGetServiceFactory() { return CJvCoreCenter::Instance().GetServiceFactory(); }

// The centre answers with a C++ bool; the exported signature carries the Windows BOOL, hence the
// explicit conversion.
BOOL IsStopped() { return CJvCoreCenter::Instance().IsStopped() ? TRUE : FALSE; }

void Stop() { CJvCoreCenter::Instance().Stop(); }

HRESULT GetCore(LPCWSTR name, IJvCore** ppCore) { return CJvCoreCenter::Instance().GetCore(name, ppCore); }

HRESULT CreateCore(LPCWSTR name, IJvCore** ppCore) { return CJvCoreCenter::Instance().CreateCore(name, ppCore); }

// Goes to the platform configuration and not to the core centre, unlike the other functions of
// this namespace.
BOOL InitPlatform(LPCWSTR configFile) { return CJvPlatformConfig::Load(configFile); }

} // namespace CoreCenter

namespace Core {

// Same lookup as CoreCenter::GetCore, with a null name standing for the platform core.
HRESULT GetPlatformCore(IJvCore** ppCore) { return CJvCoreCenter::Instance().GetCore(nullptr, ppCore); }

} // namespace Core

namespace Boot {

BOOL InitPlatformCoreConfig() { return CJvPlatformConfig::ApplyCoreConfig(); }

} // namespace Boot

namespace Misc {

// The order goes along with the function both here and in RemoveFromDeadQueue, so a caller must
// keep the two values it queued with.
BOOL AddToDeadQueue(int order, PFN_JvDeadQueueFunc fn) { return CJvCoreCenter::Instance().AddToDeadQueue(order, fn) ? TRUE : FALSE; }
BOOL RemoveFromDeadQueue(int order, PFN_JvDeadQueueFunc fn) { return CJvCoreCenter::Instance().RemoveFromDeadQueue(order, fn) ? TRUE : FALSE; }

} // namespace Misc

} // namespace Util
