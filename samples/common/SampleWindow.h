// What the sample hosts share: running the message loop for a while, reading a window's pixels and
// the "--stay seconds" option.
#pragma once

#include <windows.h>

// Dispatches messages for ms milliseconds.
void PumpMessages(DWORD ms);

// The client pixels as 0xAARRGGBB (alpha forced opaque), read back from the window's DC.
BOOL CaptureClient(HWND hwnd, int width, int height, DWORD *pixels);

// The seconds of "--stay": 0 to 3600. FALSE, *seconds untouched, for anything else (a message is
// printed under the program's name).
BOOL ParseStaySeconds(const char *program, const wchar_t *text, int *seconds);
