// Module side of the key-message hooks (the exports are in fq/FqKeyHookApi.h).
#pragma once

#include "fq/FqKeyHookApi.h"

namespace Util {
namespace Fq {

// Offers WM_KEYDOWN, WM_KEYUP and WM_CHAR to every listener, the most recently hooked first; every
// listener is called whatever the others set in *handled. Other messages are ignored. Returns 0.
LRESULT NotifyHookKeyMsg(UINT message, HWND window, WPARAM wParam, LPARAM lParam, BOOL *handled);

// Empties the list, releasing every entry.
void ClearHookKeyMsg();

} // namespace Fq
} // namespace Util
