// Key-message hooks: the host sees every key press, key release and character that reaches any
// framework window of the process, before the window's own handling.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqRuntime.h"

namespace Util {
namespace Fq {

// Appends the listener (one reference per entry; the same listener may be hooked more than once).
// E_FAIL for null.
FQ_API HRESULT HookFqKeyMsg(IFqHookKeyMsgListener *listener);

// Removes every entry of the listener; S_OK also when it was not hooked. E_FAIL for null.
FQ_API HRESULT UnhookFqKeyMsg(IFqHookKeyMsgListener *listener);

} // namespace Fq
} // namespace Util
