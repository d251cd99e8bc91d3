// Writes 32-bit pixels as a PNG file (RGBA, 8 bits a channel, uncompressed deflate blocks).
#pragma once

#include <windows.h>

// pixels: width * height values 0xAARRGGBB, top row first. FALSE when the file cannot be written.
BOOL WritePng(const wchar_t *path, int width, int height, const DWORD *pixels);
