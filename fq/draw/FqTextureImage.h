// Decoded images to graphics-library textures: reading an image file through the virtual file system,
// the palette fix that makes a transparent index show as the mask colour, and the pixel copy into a
// premultiplied, top-down texture.
#pragma once

#include <windows.h>

#include "mirrane/image/CxImage.h"
#include "pentrix/Pentrix.h"

// Decodes the file (a virtual-file-system path, or an operating-system path), format detected from
// the data. FALSE, with a log line, when it cannot be opened or decoded.
BOOL FqDecodeImageFile(LPCWSTR path, CxImage &image);

// Decodes bytes held in memory, format detected. FALSE for no bytes or undecodable data.
BOOL FqDecodeImageBytes(const BYTE *bytes, DWORD size, CxImage &image);

// For a paletted image with a transparent index: every palette entry equal to the mask colour
// (COLORREF) gets its blue moved by one, then the transparent entry becomes the mask colour, so
// that the colour key hides exactly the transparent pixels.
void FqMapTransparentToMask(CxImage &image, COLORREF mask);

// A new texture with the image's pixels (premultiplied, top-down) and filter word: per-pixel alpha for
// an image with an alpha channel, else the transparent colour as colour key, else none. 0 on failure.
HPTEXTURE FqMakeTextureFromImage(const CxImage &image);
