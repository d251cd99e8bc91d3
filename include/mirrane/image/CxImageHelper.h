// Format detection and multi-frame loading.
#pragma once

#include "mirrane/image/CxImage.h"

class CxFile;

class JV_API CxImageHelper {
public:
    // The format of the data at the stream's current position (which is kept), from its first bytes:
    // CXIMAGE_FORMAT_BMP, _GIF, _JPG, _PNG, _ICO, or CXIMAGE_FORMAT_UNKNOWN.
    static DWORD FindFormat(CxFile* stream);
    static DWORD FindFormat(const BYTE* data, DWORD size);
    // Every frame of the image at the stream's position, each as a full-size image composed the way
    // the file's disposal rules show it, with its own delay. Any other format gives one frame.
    // Returns an array of count frames (free it with delete[] or FreeGif), or null with count 0.
    static CxImage* LoadGif(CxFile* stream, int& count);
    static void FreeGif(CxImage* frames);
};
