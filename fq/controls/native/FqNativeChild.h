// Native child controls of the elements (text boxes, the hot key). A native control sends its
// notifications (WM_COMMAND, WM_NOTIFY) to the parent it was created under, for good, even after
// SetParent; the elements create their controls before their host window exists and move them between
// windows. So every such control is created under a hidden message-only window of the thread, which
// sends each notification back to its control (the OCM_ form, as the framework windows do), and is then
// moved into its host window.
#pragma once

#include <windows.h>

class CFqChildWndMsgForwarder;
class CFqFrame;
struct tagBaseArg;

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
// The frame messages addressed to such an element that keep its child in step: the first paint (the
// host's window exists now), a new parent (ignored without a child; none hides it), size and place, its
// own and its ancestors' visibility, enabling. True when the message ends there (enabling: the control
// base does not see it), false when the base handles it next.
bool FqNativeChildFollowFrameMsg(CFqFrame &element, HWND child, HWND *parent, const tagBaseArg *record);
// What the message map of such a child leaves: reflected messages get the default reflection answer, the
// rest goes to the forwarder; TRUE when that handled it.
BOOL FqNativeChildLeftOver(HWND child, CFqChildWndMsgForwarder &forwarder, UINT message, WPARAM wParam,
                           LPARAM lParam, LRESULT &result);
