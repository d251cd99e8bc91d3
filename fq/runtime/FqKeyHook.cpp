#include "FqKeyHook.h"

#include <utility>
#include <vector>

#include "atl/ComPtr.h"

namespace {

typedef std::vector<atl::CComPtr<IFqHookKeyMsgListener>> ListenerList;

// Built on first use so a listener can be hooked from any static initialiser; never destroyed, so
// listeners still hooked at exit are not released into a process that is shutting down.
ListenerList &Listeners()
{
    static ListenerList &listeners = *new ListenerList;
    return listeners;
}

} // namespace

namespace Util {
namespace Fq {

HRESULT HookFqKeyMsg(IFqHookKeyMsgListener *listener)
{
    if (!listener)
        return E_FAIL;
    Listeners().push_back(listener);
    return S_OK;
}

HRESULT UnhookFqKeyMsg(IFqHookKeyMsgListener *listener)
{
    if (!listener)
        return E_FAIL;
    ListenerList &list = Listeners();
    ListenerList removed;
    for (auto it = list.begin(); it != list.end();) {
        if (*it == listener) {
            removed.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    // Released after the list is consistent: a final Release may run code that hooks or unhooks.
    removed.clear();
    return S_OK;
}

LRESULT NotifyHookKeyMsg(UINT message, HWND window, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_CHAR)
        return 0;

    // Listeners may hook or unhook while they are notified: walk a copy that holds its own references.
    const ListenerList snapshot = Listeners();

    const short repeatCount = (short)LOWORD(lParam);
    const WORD flags = HIWORD(lParam);
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        IFqHookKeyMsgListener *entry = *it; // borrowed from the snapshot
        if (!entry)
            continue;
        if (message == WM_KEYDOWN)
            entry->OnKeyDown(window, wParam, 1, repeatCount, flags, handled);
        else if (message == WM_KEYUP)
            entry->OnKeyUp(window, wParam, 1, repeatCount, flags, handled);
        else
            entry->OnChar(window, wParam, repeatCount, handled);
    }
    return 0;
}

void ClearHookKeyMsg()
{
    ListenerList entries;
    entries.swap(Listeners());
    for (atl::CComPtr<IFqHookKeyMsgListener> &entry : entries)
        entry = nullptr;
}

} // namespace Fq
} // namespace Util
