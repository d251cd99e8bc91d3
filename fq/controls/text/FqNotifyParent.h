// The first parent of the framework's native child controls. A native control sends its notifications
// (WM_COMMAND, WM_NOTIFY) to the parent it was created under, for good, even after SetParent; the
// elements create their controls before their host window exists and move them between windows. So
// every such control is created under this hidden message-only window of the thread, which sends each
// notification back to its control (the OCM_ form, as the framework windows do), then moved into its
// host window.
#pragma once

#include <windows.h>

// The thread's window, made on first use; null when it cannot be made.
HWND FqNotifyParentWindow();
