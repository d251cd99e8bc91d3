// A 32-bit top-down BMP file of 0xAARRGGBB pixels.
#pragma once

#include <windows.h>

// FALSE when the file cannot be written.
BOOL WriteBmp32(const wchar_t *path, int width, int height, const DWORD *pixels);
