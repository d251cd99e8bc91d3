#include "FqKeyHook.h"

#include <vector>

namespace {

// Built on first use so a listener can be hooked from any static initialiser.
std::vector<IFqHookKeyMsgListener *> &Listeners()
{
    static std::vector<IFqHookKeyMsgListener *> listeners;
    return listeners;
}

} // namespace

namespace Util {
namespace Fq {

HRESULT HookFqKeyMsg(IFqHookKeyMsgListener *listener)
{
    if (!listener)
        return E_FAIL;
    listener->AddRef();
    Listeners().push_back(listener);
    return S_OK;
}

HRESULT UnhookFqKeyMsg(IFqHookKeyMsgListener *listener)
{
    if (!listener)
        return E_FAIL;
    std::vector<IFqHookKeyMsgListener *> &list = Listeners();
    std::vector<IFqHookKeyMsgListener *> removed;
    for (auto it = list.begin(); it != list.end();) {
        if (*it == listener) {
            removed.push_back(*it);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    // Released after the list is consistent: a final Release may run code that hooks or unhooks.
    for (IFqHookKeyMsgListener *entry : removed)
        entry->Release();
    return S_OK;
}

LRESULT NotifyHookKeyMsg(UINT message, HWND window, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_CHAR)
        return 0;

    // Listeners may hook or unhook while they are notified: walk a copy that holds its own references.
    std::vector<IFqHookKeyMsgListener *> snapshot = Listeners();
    for (IFqHookKeyMsgListener *entry : snapshot)
        if (entry)
            entry->AddRef();

    const short repeatCount = (short)LOWORD(lParam);
    const WORD flags = HIWORD(lParam);
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        IFqHookKeyMsgListener *entry = *it;
        if (!entry)
            continue;
        if (message == WM_KEYDOWN)
            entry->OnKeyDown(window, wParam, 1, repeatCount, flags, handled);
        else if (message == WM_KEYUP)
            entry->OnKeyUp(window, wParam, 1, repeatCount, flags, handled);
        else
            entry->OnChar(window, wParam, repeatCount, handled);
    }

    for (IFqHookKeyMsgListener *entry : snapshot)
        if (entry)
            entry->Release();
    return 0;
}

void ClearHookKeyMsg()
{
    std::vector<IFqHookKeyMsgListener *> entries;
    entries.swap(Listeners());
    for (IFqHookKeyMsgListener *entry : entries)
        if (entry)
            entry->Release();
}

} // namespace Fq
} // namespace Util
