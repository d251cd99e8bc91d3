// The drag image: while a frame is dragged, a half-transparent copy of it (its draw cache) follows the
// pointer in a layered, click-through, topmost tool window that never takes activation. One at a time
// per process; all on the thread that owns the framework's windows.
#pragma once

#include <windows.h>

#include "FqFrame.h"
#include "FqPopupWin.h"
#include "fq/FqDragImageApi.h"

// The thread mouse hook: moves the window with the pointer, ends the image when the left button is
// released.
LRESULT CALLBACK DragImageMouseProc(int code, WPARAM message, LPARAM mouse);

// For tests and diagnostics: the window element shown (borrowed) and the hook, or null.
IFqPopupWin *GetDragImageWindow();
HHOOK GetDragImageHook();
