/*
 * Creates objects through a stored creator function, and passes server locks on to the module's
 * lock count.
 */
#include "atl/ComClassFactory.h"

#include "atl/ComModule.h"

namespace atl {

STDMETHODIMP CComClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!m_pfnCreateInstance)
        return E_UNEXPECTED;
    if (outer && !::IsEqualIID(riid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    return m_pfnCreateInstance(outer, riid, ppv);
}

STDMETHODIMP CComClassFactory::LockServer(BOOL lock)
{
    if (lock) {
        ::InterlockedIncrement(&m_serverLocks);
        ModuleLock();
        return S_OK;
    }
    // The exchange retries when another thread changed the count in between, so each unlock gives
    // back one counted lock; an unlock without one returns S_OK and leaves the module alone.
    for (;;) {
        LONG held = m_serverLocks;
        if (held <= 0)
            return S_OK;
        if (::InterlockedCompareExchange(&m_serverLocks, held - 1, held) == held)
            break;
    }
    ModuleUnlock();
    return S_OK;
}

}  // namespace atl
