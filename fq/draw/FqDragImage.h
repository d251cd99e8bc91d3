// The drag image: while a frame is dragged, a half-transparent copy of it (its draw cache) follows the
// pointer in a layered, click-through, topmost tool window that never takes activation. One at a time
// per process; all on the thread that owns the framework's windows.
#pragma once

#include <windows.h>

#include "FqFrame.h"
#include "FqPopupWin.h"

// Shows the drag image of the frame; (x, y) is the pointer in screen coordinates. Nothing while one is
// shown. Always 0.
int BeginDragImage(IFqFrame *frame, int x, int y);
// Removes the window, the mouse hook and the frame's draw cache. Nothing when none is shown. Always 0.
int EndDragImage();
// The thread mouse hook: moves the window with the pointer, ends the image when the left button is
// released.
LRESULT CALLBACK DragImageMouseProc(int code, WPARAM message, LPARAM mouse);

// For tests and diagnostics: the window element shown (no reference added) and the hook, or null.
IFqPopupWin *GetDragImageWindow();
HHOOK GetDragImageHook();
