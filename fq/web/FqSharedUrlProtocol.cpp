/*
 * Keeps one protocol object alive for as long as uses are outstanding, with one GiveBack due for
 * each successful TakeUse. The pointer and the count are plain globals without a lock.
 */
#include "FqSharedUrlProtocol.h"

#include "atl/ComPtr.h"
#include "CIEUrlProtocol.h"
#include "runtime/FqLog.h"

namespace FqSharedUrlProtocol {

namespace {

// Elements live on their window's thread; the module's windows share one.
atl::CComPtr<IIEUrlProtocol> g_protocol;
int g_uses = 0;

} // namespace

bool TakeUse()
{
    if (!g_protocol && FAILED(g_protocol.KeepIfSucceeded(CIEUrlProtocol::Create(&g_protocol.p)))) {
        LogPrintf(JV_LOG_HERE, 2, L"Web", L"FqSharedUrlProtocol::TakeUse| no protocol object");
        return false;
    }
    const HRESULT hr = g_protocol->RegisterNameSpace();
    if (FAILED(hr)) {
        LogPrintf(JV_LOG_HERE, 2, L"Web", L"FqSharedUrlProtocol::TakeUse| scheme not registered (0x%08X)",
                  static_cast<unsigned>(hr));
        // Dropped only when nobody holds a use; otherwise earlier holders still need the object.
        if (g_uses == 0)
            g_protocol = nullptr;
        return false;
    }
    ++g_uses;
    return true;
}

void GiveBack()
{
    if (g_uses <= 0 || !g_protocol)
        return;
    // Unregisters before the count falls, because the last use clears the pointer.
    g_protocol->UnregisterNameSpace();
    if (--g_uses == 0)
        g_protocol = nullptr;
}

IIEUrlProtocol *Get() { return g_protocol; }

int Uses() { return g_uses; }

} // namespace FqSharedUrlProtocol
