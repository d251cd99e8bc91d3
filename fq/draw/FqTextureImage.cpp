/*
 * Decodes image files or bytes into a CxImage and turns a decoded image into a texture of 32-bit
 * pixels. Loading a file ends in FqDecodeImageBytes, so both sources share one validity test.
 * FqMapTransparentToMask changes a decoded image's palette and leaves the pixel indices alone,
 * while FqMakeTextureFromImage reads the image without changing it and returns a texture handle,
 * or 0 on failure.
 */
#include "FqTextureImage.h"

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "mirrane/JvFileSystem.h"
#include "runtime/FqLog.h"

namespace {

DWORD Pixel(BYTE blue, BYTE green, BYTE red, BYTE alpha)
{
    return (static_cast<DWORD>(alpha) << 24) | (static_cast<DWORD>(red) << 16) | (static_cast<DWORD>(green) << 8) |
           blue;
}

// The colours are scaled by alpha and rounded down: 200 at alpha 128 becomes 100. Opaque pixels
// come out unchanged.
DWORD Premultiplied(BYTE blue, BYTE green, BYTE red, BYTE alpha)
{
    return Pixel(static_cast<BYTE>(blue * alpha / 255), static_cast<BYTE>(green * alpha / 255),
                 static_cast<BYTE>(red * alpha / 255), alpha);
}

} // namespace

BOOL FqDecodeImageFile(LPCWSTR path, CxImage &image)
{
    if (!path || !*path)
        return FALSE;
    atl::CComPtr<IJvFile> file;
    HRESULT hr = FS::CreateFileW(path, JVFILE_SHARE_ALL, &file);
    if (FAILED(hr) || !file) {
        LogPrintf(JV_LOG_HERE, 2, L"Assert", L"CFqTexture::Load| 图片打不开: %s hr=%08X", path,
                  static_cast<unsigned>(hr));
        return FALSE;
    }
    BOOL decoded = FALSE;
    {
        // The inner block releases the buffer before the file is closed.
        atl::CComPtr<IJvBuffer> buffer;
        if (SUCCEEDED(Util::Data::CreateJvBuffer(&buffer)) && buffer && SUCCEEDED(file->ReadAll(buffer)))
            decoded = FqDecodeImageBytes(buffer->GetData(), buffer->GetSize(), image);
    }
    file->Close();
    file = nullptr;
    if (!decoded)
        LogPrintf(JV_LOG_HERE, 2, L"Assert", L"CFqTexture::Load| 图片解不开: %s", path);
    return decoded;
}

BOOL FqDecodeImageBytes(const BYTE *bytes, DWORD size, CxImage &image)
{
    if (!bytes || !size)
        return FALSE;
    return image.Decode(bytes, size, CXIMAGE_FORMAT_UNKNOWN) && image.IsValid() ? TRUE : FALSE;
}

void FqMapTransparentToMask(CxImage &image, COLORREF mask)
{
    long trans = image.GetTransIndex();
    RGBQUAD *palette = image.GetPalette();
    if (trans < 0 || !palette || image.GetBpp() > 8)
        return;
    BYTE red = GetRValue(mask), green = GetGValue(mask), blue = GetBValue(mask);
    DWORD colors = image.GetNumColors();
    if (colors == 0 || colors > 256)
        colors = 256;
    for (DWORD i = 0; i < colors; ++i) {
        RGBQUAD &entry = palette[i];
        // An entry that already has the mask colour is moved one step in blue, down from 255 and
        // up otherwise, so that it is not taken for transparent. With mask RGB(255, 0, 255) such
        // an entry becomes (255, 0, 254). If this hits the transparent entry itself,
        // SetPaletteColor below overwrites it.
        if (entry.rgbBlue == blue && entry.rgbGreen == green && entry.rgbRed == red && entry.rgbReserved == 0)
            entry.rgbBlue = entry.rgbBlue == 255 ? 254 : static_cast<BYTE>(entry.rgbBlue + 1);
    }
    if (static_cast<DWORD>(trans) < 256)
        image.SetPaletteColor(static_cast<BYTE>(trans), red, green, blue, 0);
}

HPTEXTURE FqMakeTextureFromImage(const CxImage &image)
{
    if (!image.IsValid())
        return 0;
    const long width = static_cast<long>(image.GetWidth());
    const long height = static_cast<long>(image.GetHeight());
    if (width <= 0 || height <= 0)
        return 0;
    HPTEXTURE texture = CreateTexture(width, height);
    if (!texture)
        return 0;

    const DWORD bpp = image.GetBpp();
    const bool alpha = image.AlphaIsValid();
    const long trans = image.GetTransIndex();
    DWORD filter = 0;
    // Alpha wins over a key colour. Keyed pixels are still written opaque below; the filter
    // carries the key, so red 255, green 0 and blue 255 put 0xFF00FF in its low bits.
    if (alpha) {
        filter = PX_FILTER_ALPHA;
    } else if (trans >= 0) {
        RGBQUAD key = bpp <= 8 ? image.GetPaletteColor(static_cast<BYTE>(trans)) : image.GetTransColor();
        filter = PX_FILTER_KEY | (static_cast<DWORD>(key.rgbRed) << 16) | (static_cast<DWORD>(key.rgbGreen) << 8) |
                 key.rgbBlue;
    }
    SetTextureFilter(texture, filter);

    PXLOCKBITS lock = {};
    if (!LockTextureBits(texture, &lock, 0) || !lock.bits) {
        // Nothing else holds the texture yet, so it is deleted here.
        DeleteTexture(texture);
        return 0;
    }
    const RGBQUAD *palette = image.GetPalette();
    for (long y = 0; y < height && y < lock.height; ++y) {
        // The image keeps its rows bottom-up, the texture top-down.
        const DWORD sourceRow = static_cast<DWORD>(height - 1 - y);
        // For a height of 10, texture row 0 comes from image row 9.
        const BYTE *src = image.GetBits(sourceRow);
        DWORD *dst = reinterpret_cast<DWORD *>(lock.bits + y * lock.pitch);
        for (long x = 0; x < width && x < lock.width; ++x) {
            if (src && bpp == 8 && palette) {
                const RGBQUAD &c = palette[src[x]];
                dst[x] = Pixel(c.rgbBlue, c.rgbGreen, c.rgbRed, 255);
            } else if (src && bpp == 24) {
                const BYTE *p = src + x * 3;
                dst[x] = Pixel(p[0], p[1], p[2], 255);
            } else if (src && bpp == 32 && alpha) {
                const BYTE *p = src + x * 4;
                dst[x] = Premultiplied(p[0], p[1], p[2], p[3]);
            } else {
                // Takes the remaining cases, such as 1 and 4 bits, 32 bits without alpha, or a row
                // without bits.
                RGBQUAD c = image.GetPixelColor(x, static_cast<long>(sourceRow), true);
                dst[x] = alpha ? Premultiplied(c.rgbBlue, c.rgbGreen, c.rgbRed, c.rgbReserved)
                               : Pixel(c.rgbBlue, c.rgbGreen, c.rgbRed, 255);
            }
        }
    }
    UnlockTextureBits(texture, 0);
    return texture;
}
