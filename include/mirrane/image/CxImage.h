// CxImage: a decoded raster image of the platform library. Decoding uses the Windows Imaging
// Component (PNG, JPEG, BMP, GIF) and an own reader for icon files; BMP and GIF are encoded here,
// PNG and JPEG through the Windows Imaging Component.
//
// Pixels are kept as a Windows DIB keeps them: rows bottom-up (GetBits(0) is the bottom row), each
// row padded to 4 bytes (GetEffWidth). Decoded images have 8 bits per pixel with a palette (GIF
// frames, paletted PNG/BMP), 24 bits (B, G, R) or 32 bits (B, G, R, A with straight, not
// premultiplied, alpha; AlphaIsValid() is true exactly for these). Create also makes 1 and 4 bits.
// A paletted image may have a transparent palette index (GetTransIndex, -1 for none).
//
// Pixel coordinates (GetPixelColor, SetPixelColor, GetPixelIndex, AlphaGet, ...) count y from the
// bottom row, like GetBits. Rectangles (Crop, Draw) and offsets (MixFrom) count y from the top.
//
// Files are bounded before they are used: sizes, offsets and counts read from a file are checked
// against the file and against the limits below; a file that fails the checks does not decode.
//
// Objects are allocated and freed by the library (class-level operator new/delete, also for arrays),
// so frames handed out by CxImageHelper::LoadGif may be deleted with delete[] by any module.
#pragma once

#include <windows.h>
#include <stddef.h>

#include "jv/JvApi.h"
#include "pentrix/PentrixLimits.h"

class CxFile;

enum ENUM_CXIMAGE_FORMATS {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_ICO = 5,
};

// Resample modes.
enum {
    CXIMAGE_RESAMPLE_BILINEAR = 0,
    CXIMAGE_RESAMPLE_NEAREST = 1,
};

// Largest image accepted from a file or by Create: no side longer than a texture's.
#define CXIMAGE_MAX_SIDE PENTRIX_MAX_SIDE
#define CXIMAGE_MAX_PIXELS (32u * 1024u * 1024u)

class JV_API CxImage {
public:
    static void* operator new(size_t size);
    static void operator delete(void* p);
    static void* operator new[](size_t size);
    static void operator delete[](void* p);

    explicit CxImage(DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    CxImage(const CxImage& src, bool copypixels = true, bool copyselection = true, bool copyalpha = true);
    // Decodes at once; IsValid tells whether it worked.
    CxImage(CxFile* stream, DWORD imagetype);
    CxImage(const BYTE* buffer, DWORD size, DWORD imagetype);
    virtual ~CxImage();
    CxImage& operator=(const CxImage& src);

    // ---- creation ----
    // A blank image (black, or palette index 0) of 1, 4, 8, 24 or 32 bits; the pixel bits or null.
    // 1, 4 and 8 bits get a grey palette.
    void* Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    bool Destroy();
    // copyselection is accepted for compatibility (images have no selection); without copyalpha a
    // 32-bit source becomes 24 bits; without copypixels only the format and palette are copied.
    void Copy(const CxImage& src, bool copypixels = true, bool copyselection = true, bool copyalpha = true);
    // Takes over from's pixels and settings; from is left empty.
    bool Transfer(CxImage& from);
    // 24-bit copy of a bitmap's colours (alpha is not taken: GDI leaves it undefined).
    bool CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal = NULL);

    // ---- decoding and encoding ----
    // Decodes the rest of the stream from its current position. imagetype 0 detects the format;
    // another type must match the data. GIF and icon files decode frame GetFrame() (see SetFrame).
    bool Load(CxFile* stream, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    bool Load(const wchar_t* path, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    bool Decode(CxFile* stream, DWORD imagetype);
    bool Decode(const BYTE* buffer, DWORD size, DWORD imagetype);
    // BMP, GIF, PNG and JPEG.
    bool Encode(CxFile* stream, DWORD imagetype);
    // The encoded bytes in a buffer of the library's (free it with FreeMemory).
    bool Encode(BYTE*& buffer, long& size, DWORD imagetype);
    bool Save(CxFile* stream, DWORD imagetype);
    bool Save(const wchar_t* path, DWORD imagetype);
    static void FreeMemory(void* p);
    void SetJpegQuality(BYTE quality);
    BYTE GetJpegQuality() const;

    // ---- information ----
    bool IsValid() const;
    DWORD GetWidth() const;
    DWORD GetHeight() const;
    DWORD GetBpp() const;
    DWORD GetEffWidth() const;
    // Bytes of pixel data (GetEffWidth() * GetHeight()).
    DWORD GetSize() const;
    // The format the image was decoded from or made for.
    DWORD GetType() const;
    void SetType(DWORD imagetype);
    // Row row (0 = bottom), or null outside the image.
    BYTE* GetBits(DWORD row = 0);
    const BYTE* GetBits(DWORD row = 0) const;
    // A short English reason for the last failure ("" when none).
    const char* GetLastError() const;

    // ---- palette (images of 8 bits or less) ----
    // Bytes of palette (4 per entry), 0 without a palette.
    DWORD GetPaletteSize() const;
    RGBQUAD* GetPalette() const;
    DWORD GetNumColors() const;
    RGBQUAD GetPaletteColor(BYTE index) const;
    bool GetPaletteColor(BYTE index, BYTE* r, BYTE* g, BYTE* b) const;
    void SetPaletteColor(BYTE index, BYTE r, BYTE g, BYTE b, BYTE alpha = 0);
    void SetPaletteColor(BYTE index, RGBQUAD color);
    void SetPalette(const RGBQUAD* palette, DWORD colors = 256);
    void SetGrayPalette();
    bool IsGrayScale() const;
    // The palette entry nearest to the colour (0 without a palette).
    BYTE GetNearestIndex(RGBQUAD color) const;

    // ---- transparency ----
    long GetTransIndex() const;
    void SetTransIndex(long index);
    RGBQUAD GetTransColor() const;
    void SetTransColor(RGBQUAD color);
    bool IsTransparent() const;

    // ---- alpha (32-bit images) ----
    bool AlphaIsValid() const;
    // Makes the image 32 bits (alpha 255, 0 for transparent palette pixels).
    bool AlphaCreate();
    // Makes a 32-bit image 24 bits.
    void AlphaDelete();
    BYTE AlphaGet(long x, long y) const;
    void AlphaSet(long x, long y, BYTE alpha);
    void AlphaSet(BYTE alpha);

    // ---- pixels (y = 0 is the bottom row) ----
    bool IsInside(long x, long y) const;
    // With getAlpha the reserved byte holds the alpha (255 for opaque pixels, 0 for the transparent
    // index); without it the reserved byte is 0. Outside the image: all zero.
    RGBQUAD GetPixelColor(long x, long y, bool getAlpha = true) const;
    // Paletted images take the nearest palette entry (the transparent index for alpha 0 when
    // setAlpha is given). A 24-bit image given a translucent colour with setAlpha becomes 32 bits.
    void SetPixelColor(long x, long y, RGBQUAD color, bool setAlpha = false);
    void SetPixelColor(long x, long y, COLORREF color);
    BYTE GetPixelIndex(long x, long y) const;
    void SetPixelIndex(long x, long y, BYTE index);

    // ---- operations ----
    // Grey levels (a paletted image greys its palette).
    bool GrayScale();
    // Shifts every colour by the hue, saturation and lightness triple, with Pentrix's maths (hue 1.0 is
    // half a turn; (0, 0, 0) changes nothing). A paletted image shifts its palette.
    bool Colorize(double hue, double saturation, double lightness);
    // New size; into out when given, else in place. Nearest keeps the bit depth and the palette;
    // bilinear gives 24 bits (32 with alpha or a transparent index).
    bool Resample(long newx, long newy, int mode = CXIMAGE_RESAMPLE_NEAREST, CxImage* out = NULL);
    // Fits the image into newx by newy keeping its aspect (it is never enlarged), centred on a newx by
    // newy image of canvasColor (a canvas colour with alpha 0 makes the border transparent).
    // A size of 0 or less changes nothing.
    bool Thumbnail(long newx, long newy, RGBQUAD canvasColor = RGBQUAD(), CxImage* out = NULL);
    // The part from (left, top) to (right, bottom), exclusive, y from the top, clamped to the image.
    bool Crop(long left, long top, long right, long bottom, CxImage* out = NULL);
    bool Crop(const RECT& rect, CxImage* out = NULL);
    // To 1, 4 or 8 bits. With a palette (clrimportant entries, or all 1 << nbit when 0) every pixel gets
    // the nearest entry; without one a fixed palette (8 bits: a 6x6x6 cube, 39 greys and entry 255
    // kept for transparency). Pixels with alpha below 128 become the transparent index: the image's
    // own when it has one, else entry 255 of the fixed palette. errordiffusion spreads the rounding
    // error (Floyd-Steinberg).
    bool DecreaseBpp(DWORD nbit, bool errordiffusion, const RGBQUAD* ppal = NULL, DWORD clrimportant = 0);
    // To 24 or 32 bits.
    bool IncreaseBpp(DWORD nbit);
    // Draws src into this image with src's top-left corner at (x, y) (y from the top); src's
    // transparent pixels are skipped and translucent ones blended. A paletted image becomes 24 bits
    // first (32 when it has a transparent index).
    bool MixFrom(CxImage& src, long x, long y);
    bool Flip();
    bool Mirror();

    // ---- frames (GIF and icon files) ----
    long GetNumFrames() const;
    long GetFrame() const;
    // The frame the next Load or Decode takes (0 = first).
    void SetFrame(long frame);
    // Hundredths of a second.
    DWORD GetFrameDelay() const;
    void SetFrameDelay(DWORD delay);
    BYTE GetDisposalMethod() const;
    void SetDisposalMethod(BYTE method);

    // ---- GDI ----
    // Draws into rect (scaled; smooth = bilinear, else nearest) with per-pixel alpha, clipped to clip
    // when given; drawn receives the part of rect that was drawn. Nonzero on success.
    long Draw(HDC hdc, const RECT& rect, RECT* clip = NULL, RECT* drawn = NULL, bool smooth = false);
    long Draw(HDC hdc, long x, long y, long cx = -1, long cy = -1, RECT* clip = NULL, bool smooth = false);
    // A device-dependent bitmap of the colours (alpha left out) for hdc, or for the screen when null.
    HBITMAP MakeBitmap(HDC hdc = NULL);

    // ---- colour conversions ----
    static RGBQUAD RGBtoRGBQUAD(COLORREF color);
    static COLORREF RGBQUADtoRGB(RGBQUAD color);
    // Hue, saturation and lightness as bytes 0-255 in rgbRed, rgbGreen and rgbBlue (hue 255 = a turn).
    static RGBQUAD RGBtoHSL(RGBQUAD color);
    static RGBQUAD HSLtoRGB(RGBQUAD hsl);

protected:
    void SetLastError(const char* text);
    // Frees the pixels and palette, keeps the frame and type settings.
    void FreeData();
    // Straight B, G, R, A of row y (0 = bottom) into out (GetWidth() entries).
    void GetRowBGRA(DWORD y, RGBQUAD* out) const;
    // Frame number, count, delay, disposal and JPEG quality: what a derived image keeps of its source.
    void CopyFrameInfo(CxImage& dst) const;
    friend class CxImageCodec;

    BYTE* m_bits;
    RGBQUAD* m_palette;  // 256 entries when bpp <= 8
    DWORD m_width;
    DWORD m_height;
    DWORD m_bpp;
    DWORD m_effWidth;
    DWORD m_numColors;
    DWORD m_type;
    long m_transIndex;
    RGBQUAD m_transColor;
    long m_numFrames;
    long m_frame;
    DWORD m_frameDelay;
    BYTE m_disposal;
    BYTE m_jpegQuality;
    char m_lastError[64];
};
