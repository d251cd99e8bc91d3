/*
 * Writes the two BMP headers and then the caller's pixels unchanged; 32-bit rows need no padding.
 */
#include "BmpFile.h"

#include <stdio.h>

BOOL WriteBmp32(const wchar_t *path, int width, int height, const DWORD *pixels)
{
    if (!path || width <= 0 || height <= 0 || !pixels)
        return FALSE;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    DWORD bytes = static_cast<DWORD>(width) * height * 4;
    // Stored low byte first, this reads "BM".
    file.bfType = 0x4D42;
    // The pixels start at 14 + 40 = 54.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + bytes;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = -height; // rows top first, as captured
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = bytes;
    FILE *out = _wfopen(path, L"wb");
    if (!out)
        return FALSE;
    BOOL ok = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&info, sizeof(info), 1, out) == 1 &&
              fwrite(pixels, 1, bytes, out) == bytes;
    ok = (fclose(out) == 0) && ok;
    // A file that was opened but not fully written or closed is removed, so no partial picture
    // remains.
    if (!ok)
        _wremove(path);
    return ok;
}
