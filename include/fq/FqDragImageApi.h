// The drag image: while a frame is dragged, a half-transparent copy of it follows the pointer until the
// left button is released. Called by the OLE drag start and by frame drags.
#pragma once

#include <windows.h>

#include "FqFrame.h"

// Shows the drag image of the frame; (x, y) is the pointer in screen coordinates. Nothing while one is
// shown. Always 0.
int BeginDragImage(IFqFrame *frame, int x, int y);
// Removes the window, the mouse hook and the frame's draw cache. Nothing when none is shown. Always 0.
int EndDragImage();
