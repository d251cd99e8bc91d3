// Reads an icon file (a directory of images, each a bitmap header, colour table, colour bits and mask
// bits, or a PNG) through the virtual file system and makes an icon from its first image. Every count,
// size and offset is checked against the file before it is used.
#pragma once

#include <windows.h>

#include <vector>

#include "jv/JvString.h"

class CFqIconReader {
public:
    // The icon of the file's first image; null when the file is missing or malformed.
    HICON Read(const CJvStringW &path);

    // The checks on their own, on bytes in memory (for the reader and its tests): TRUE when the bytes
    // are a well-formed icon file; first and firstSize give the first image's bytes.
    static BOOL Parse(const std::vector<BYTE> &file, size_t *first, size_t *firstSize, int *width, int *height);
};
