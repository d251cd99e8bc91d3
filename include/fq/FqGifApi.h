// Preparing GIF images for host code: rescaling every frame, laying one animation over another,
// joining animations side by side, palette helpers. Frame delays are in hundredths of a second.
#pragma once

#include <windows.h>

#include <vector>

#include "fq/FqApi.h"
#include "mirrane/image/CxFile.h"
#include "mirrane/image/CxImage.h"

namespace Util {
namespace GIF {

// target = source resampled (nearest) to width x height with source's palette and transparency.
// 0, or 1 when target is missing or a size is 0.
FQ_API DWORD CreateCompatibleImage(CxImage &source, DWORD width, DWORD height, CxImage *target);

// The nearest palette entry of a paletted image into index; TRUE when its colour is exactly the one
// asked. A true-colour image gives index 0 and FALSE.
FQ_API int GetPaletteIndex(CxImage &image, BYTE red, BYTE green, BYTE blue, BYTE &index);

// Rescales an image to width x height: keepAspect needs the image's own aspect, otherwise a square
// result is made from the image's centred square. GIF (up to 40 frames, every frame scaled), BMP and
// JPEG. 0 when written; 1 when refused (nothing written). Both streams are closed.
FQ_API DWORD GIFScale(CxFile *input, CxFile *output, int width, int height, int keepAspect);
FQ_API DWORD GIFScale(const wchar_t *input, const wchar_t *output, int width, int height, int keepAspect);

// Every frame of front centred over back, as many frames as the least common multiple of both counts,
// each with the given delay. E_FAIL when a stream is missing or undecodable, when front is smaller than
// back in either direction (nothing written), or when encoding fails; S_OK when written.
FQ_API HRESULT Overlap(CxFile *front, CxFile *back, CxFile *output, DWORD delay);
FQ_API HRESULT Overlap(const wchar_t *front, const wchar_t *back, const wchar_t *output, DWORD delay);

// The inputs side by side (all of one height), left to right; input i starts offsets[i] frames later
// (any integer: taken modulo its frame count). The result has as many frames as the largest input; every
// count must divide it (E_INVALIDARG otherwise). E_FAIL for lists of different lengths, no output, an
// undecodable input, unequal heights or an encoder failure.
FQ_API HRESULT Merge(const std::vector<CxFile *> &inputs, const std::vector<int> &offsets, CxFile *output,
                     DWORD delay);
FQ_API HRESULT Merge(const std::vector<const wchar_t *> &inputs, const std::vector<int> &offsets,
                     const wchar_t *output, DWORD delay);

} // namespace GIF
} // namespace Util
