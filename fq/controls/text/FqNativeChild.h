// Native child controls of the elements (text boxes, the hot key). A native control sends its
// notifications (WM_COMMAND, WM_NOTIFY) to the parent it was created under, for good, even after
// SetParent; the elements create their controls before their host window exists and move them between
// windows. So every such control is created under a hidden message-only window of the thread, which
// sends each notification back to its control (the OCM_ form, as the framework windows do), and is then
// moved into its host window.
#pragma once

#include <windows.h>

class CFqFrame;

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

// The element side of such a child, shared by the elements that host one (text boxes, the hot key, the
// tree): the window of the element's parent frame (null without one); the child moved into it when it
// is not there yet and placed over the element less its padding; the child shown (SW_SHOWNA) or hidden
// as the element is visible; the child enabled as the element is.
HWND FqHostWindowOf(CFqFrame &element);
void FqPlaceNativeChildOf(CFqFrame &element, HWND child, HWND *parent);
void FqSyncNativeWindowVisible(CFqFrame &element, HWND child, HWND *parent);
void FqSyncNativeWindowEnabled(CFqFrame &element, HWND child);
