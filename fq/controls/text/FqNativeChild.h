// Native child controls of the elements (text boxes, the hot key). A native control sends its
// notifications (WM_COMMAND, WM_NOTIFY) to the parent it was created under, for good, even after
// SetParent; the elements create their controls before their host window exists and move them between
// windows. So every such control is created under a hidden message-only window of the thread, which
// sends each notification back to its control (the OCM_ form, as the framework windows do), and is then
// moved into its host window.
#pragma once

#include <windows.h>

// The thread's window, made on first use; null when it cannot be made.
HWND FqNotifyParentWindow();

// Moves the native child into the host's window when that exists and differs from where the child is
// now (*parent, updated); true when it moved (the caller places it again: positions count from the parent).
bool FqAdoptNativeChild(HWND child, HWND host, HWND *parent);
// Places the native child over a window rectangle (frame window coordinates, from the window's top left
// corner) less an inset on each side.
void FqPlaceNativeChild(HWND child, RECT windowRect, RECT inset);
// The frame messages a control over a native window swallows: no hover or pressed look, no clicks or
// keys from the element itself (the native window has them).
bool FqNativeChildSwallows(DWORD frameMsgId);
// The rectangle such a child takes in its parent's client coordinates.
RECT FqNativeChildRect(HWND parent, RECT windowRect, RECT inset);
