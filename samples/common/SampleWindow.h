// What the sample hosts share: running the message loop for a while and reading a window's pixels.
#pragma once

#include <windows.h>

// Dispatches messages for ms milliseconds.
void PumpMessages(DWORD ms);

// The client pixels as 0xAARRGGBB (alpha forced opaque), read back from the window's DC.
BOOL CaptureClient(HWND hwnd, int width, int height, DWORD *pixels);
