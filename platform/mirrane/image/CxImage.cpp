// CxImage: storage, palette, pixel access and colour conversions.
#include "mirrane/image/CxImage.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "pentrix/PentrixColorMath.h"

namespace {

// Bytes per row, rounded up to a multiple of four as in a BMP. A row of 5 pixels at 24 bits needs
// 15 bytes: (120 + 31) / 32 = 4 units, so 16.
DWORD EffWidth(DWORD width, DWORD bpp) { return ((width * bpp + 31) / 32) * 4; }

bool BppValid(DWORD bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

// Takes red first, although an RGBQUAD lies in memory as blue, green, red, reserved.
RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a) {
    RGBQUAD q;
    q.rgbRed = r;
    q.rgbGreen = g;
    q.rgbBlue = b;
    q.rgbReserved = a;
    return q;
}

}  // namespace

void* CxImage::operator new(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void CxImage::operator delete(void* p) { free(p); }

void* CxImage::operator new[](size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void CxImage::operator delete[](void* p) { free(p); }

CxImage::CxImage(DWORD imagetype)
    : m_bits(NULL), m_palette(NULL), m_width(0), m_height(0), m_bpp(0), m_effWidth(0), m_numColors(0),
      m_type(imagetype), m_transIndex(-1), m_transColor(Quad(0, 0, 0, 0)), m_numFrames(0), m_frame(0),
      m_frameDelay(0), m_disposal(0), m_jpegQuality(90) {
    m_lastError[0] = 0;
}

// Delegates first because Copy begins with FreeData, which would otherwise free uninitialised
// pointers.
CxImage::CxImage(const CxImage& src, bool copypixels, bool copyselection, bool copyalpha) : CxImage(0) {
    Copy(src, copypixels, copyselection, copyalpha);
}

// The result of Decode is dropped, as a constructor cannot return it; callers have to ask IsValid.
CxImage::CxImage(CxFile* stream, DWORD imagetype) : CxImage(imagetype) { Decode(stream, imagetype); }

CxImage::CxImage(const BYTE* buffer, DWORD size, DWORD imagetype) : CxImage(imagetype) {
    Decode(buffer, size, imagetype);
}

CxImage::~CxImage() { FreeData(); }

CxImage& CxImage::operator=(const CxImage& src) {
    if (this != &src) Copy(src);
    return *this;
}

void CxImage::SetLastError(const char* text) {
    strncpy(m_lastError, text ? text : "", sizeof m_lastError - 1);
    // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
    // hand.
    m_lastError[sizeof m_lastError - 1] = 0;
}

const char* CxImage::GetLastError() const { return m_lastError; }

// Releases the storage and zeroes the geometry, but leaves type, transparency and frame fields
// alone. Callers that want those reset, such as Destroy, do it themselves.
void CxImage::FreeData() {
    free(m_bits);
    free(m_palette);
    m_bits = NULL;
    m_palette = NULL;
    m_width = m_height = m_bpp = m_effWidth = m_numColors = 0;
}

// Makes a zero-filled image, black and, at 32 bits, fully transparent until alpha is written. The
// old pixels go first, so a failed call leaves the image empty, and source data must not lie in
// this image's own buffer.
void* CxImage::Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype) {
    FreeData();
    if (!BppValid(bpp)) {
        SetLastError("unsupported bit depth");
        return NULL;
    }
    // The product is taken in 64 bits, since two large sides could wrap in 32 bits and pass the
    // limit.
    if (width == 0 || height == 0 || width > CXIMAGE_MAX_SIDE || height > CXIMAGE_MAX_SIDE ||
        (unsigned long long)width * height > CXIMAGE_MAX_PIXELS) {
        SetLastError("image too large or empty");
        return NULL;
    }
    DWORD eff = EffWidth(width, bpp);
    BYTE* bits = (BYTE*)calloc((size_t)eff * height, 1);
    if (!bits) {
        SetLastError("out of memory");
        return NULL;
    }
    RGBQUAD* pal = NULL;
    if (bpp <= 8) {
        // 256 entries are allocated even for 1 and 4 bits, so that a BYTE index never leaves the
        // table; m_numColors tells how many are in use.
        pal = (RGBQUAD*)calloc(256, sizeof(RGBQUAD));
        if (!pal) {
            free(bits);
            SetLastError("out of memory");
            return NULL;
        }
    }
    m_bits = bits;
    m_palette = pal;
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_effWidth = eff;
    m_numColors = bpp <= 8 ? (1u << bpp) : 0;
    m_type = imagetype;
    m_transIndex = -1;
    // Needs m_palette and m_bpp, hence its place after the assignments.
    if (pal) SetGrayPalette();
    SetLastError("");
    return m_bits;
}

bool CxImage::Destroy() {
    FreeData();
    m_transIndex = -1;
    m_numFrames = 0;
    m_frame = 0;
    return true;
}

// Copies settings, then palette and pixels. An invalid source passes on its settings only, and
// without copypixels the copy has the same shape but zeroed pixels. The selection argument is
// ignored.
void CxImage::Copy(const CxImage& src, bool copypixels, bool, bool copyalpha) {
    if (&src == this) return;
    FreeData();
    m_type = src.m_type;
    m_transIndex = src.m_transIndex;
    m_transColor = src.m_transColor;
    m_numFrames = src.m_numFrames;
    m_frame = src.m_frame;
    m_frameDelay = src.m_frameDelay;
    m_disposal = src.m_disposal;
    m_jpegQuality = src.m_jpegQuality;
    if (!src.IsValid()) return;
    DWORD bpp = src.m_bpp == 32 && !copyalpha ? 24 : src.m_bpp;
    if (!Create(src.m_width, src.m_height, bpp, src.m_type)) return;
    // Create has just reset the index to -1, so it is set a second time.
    m_transIndex = src.m_transIndex;
    if (src.m_palette) {
        memcpy(m_palette, src.m_palette, 256 * sizeof(RGBQUAD));
        m_numColors = src.m_numColors;
    }
    if (!copypixels) return;
    // Equal width and depth mean equal row length, so the block can be copied whole, padding
    // included.
    if (bpp == src.m_bpp) {
        memcpy(m_bits, src.m_bits, (size_t)m_effWidth * m_height);
    } else {  // 32 -> 24
        // Row lengths differ here, for instance 20 against 16 bytes at width 5, so each row starts
        // from its own offset and every fourth source byte is skipped.
        for (DWORD y = 0; y < m_height; y++) {
            const BYTE* s = src.m_bits + (size_t)y * src.m_effWidth;
            BYTE* d = m_bits + (size_t)y * m_effWidth;
            for (DWORD x = 0; x < m_width; x++, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
}

// Moves the buffers instead of copying them, leaving the source empty. Passing the image itself
// changes nothing.
bool CxImage::Transfer(CxImage& from) {
    if (&from == this) return true;
    FreeData();
    m_bits = from.m_bits;
    m_palette = from.m_palette;
    m_width = from.m_width;
    m_height = from.m_height;
    m_bpp = from.m_bpp;
    m_effWidth = from.m_effWidth;
    m_numColors = from.m_numColors;
    m_type = from.m_type;
    m_transIndex = from.m_transIndex;
    m_transColor = from.m_transColor;
    m_numFrames = from.m_numFrames;
    m_frame = from.m_frame;
    m_frameDelay = from.m_frameDelay;
    m_disposal = from.m_disposal;
    m_jpegQuality = from.m_jpegQuality;
    // The pointers are cleared before FreeData, which would otherwise free the buffers this image
    // now owns.
    from.m_bits = NULL;
    from.m_palette = NULL;
    from.FreeData();
    from.m_transIndex = -1;
    return true;
}

bool CxImage::IsValid() const { return m_bits != NULL; }
DWORD CxImage::GetWidth() const { return m_width; }
DWORD CxImage::GetHeight() const { return m_height; }
DWORD CxImage::GetBpp() const { return m_bpp; }
DWORD CxImage::GetEffWidth() const { return m_effWidth; }
DWORD CxImage::GetSize() const { return m_effWidth * m_height; }
DWORD CxImage::GetType() const { return m_type; }
void CxImage::SetType(DWORD imagetype) { m_type = imagetype; }

// Row 0 is the bottom line of the picture; the codec writes its top line to row height - 1. A row
// outside the image gives NULL.
BYTE* CxImage::GetBits(DWORD row) {
    if (!m_bits || row >= m_height) return NULL;
    return m_bits + (size_t)row * m_effWidth;
}

const BYTE* CxImage::GetBits(DWORD row) const {
    if (!m_bits || row >= m_height) return NULL;
    return m_bits + (size_t)row * m_effWidth;
}

// Keeps the quality within 1 to 100: 0 becomes 1 and 150 becomes 100.
void CxImage::SetJpegQuality(BYTE quality) { m_jpegQuality = quality ? (quality > 100 ? 100 : quality) : 1; }
BYTE CxImage::GetJpegQuality() const { return m_jpegQuality; }

// ---- palette ----

DWORD CxImage::GetPaletteSize() const { return m_palette ? m_numColors * sizeof(RGBQUAD) : 0; }
RGBQUAD* CxImage::GetPalette() const { return m_palette; }
DWORD CxImage::GetNumColors() const { return m_palette ? m_numColors : 0; }

// Does not look at m_numColors: an entry beyond the used ones is returned as stored, whereas the
// overload below refuses it.
RGBQUAD CxImage::GetPaletteColor(BYTE index) const {
    if (!m_palette) return Quad(0, 0, 0, 0);
    return m_palette[index];
}

bool CxImage::GetPaletteColor(BYTE index, BYTE* r, BYTE* g, BYTE* b) const {
    if (!m_palette || index >= m_numColors) return false;
    if (r) *r = m_palette[index].rgbRed;
    if (g) *g = m_palette[index].rgbGreen;
    if (b) *b = m_palette[index].rgbBlue;
    return true;
}

// Changes the entry only; m_numColors stays, so a colour set beyond it is not considered by
// GetNearestIndex or IsGrayScale.
void CxImage::SetPaletteColor(BYTE index, BYTE r, BYTE g, BYTE b, BYTE alpha) {
    if (m_palette) m_palette[index] = Quad(r, g, b, alpha);
}

void CxImage::SetPaletteColor(BYTE index, RGBQUAD color) {
    if (m_palette) m_palette[index] = color;
}

void CxImage::SetPalette(const RGBQUAD* palette, DWORD colors) {
    if (!m_palette || !palette) return;
    DWORD max = 1u << m_bpp;
    // At 4 bits no more than 16 entries are taken, which also keeps the copy inside the local
    // array.
    if (colors > max) colors = max;
    RGBQUAD copy[256];  // the argument may be this image's own palette
    memcpy(copy, palette, colors * sizeof(RGBQUAD));
    memset(m_palette, 0, 256 * sizeof(RGBQUAD));
    memcpy(m_palette, copy, colors * sizeof(RGBQUAD));
    // A count of zero leaves every entry black and marks the full range of the depth as used.
    m_numColors = colors ? colors : max;
}

void CxImage::SetGrayPalette() {
    if (!m_palette) return;
    DWORD n = 1u << m_bpp;
    for (DWORD i = 0; i < n; i++) {
        // Spreads the greys evenly from 0 to 255. With 16 entries the step is 255 / 15 = 17, and
        // with 2 entries the result is black and white.
        BYTE v = (BYTE)(n > 1 ? i * 255 / (n - 1) : 0);
        m_palette[i] = Quad(v, v, v, 0);
    }
    m_numColors = n;
}

// Judges the used palette entries, not the pixels, so an image without a palette is never grey,
// whatever its colours.
bool CxImage::IsGrayScale() const {
    if (!m_palette) return false;
    for (DWORD i = 0; i < m_numColors; i++)
        if (m_palette[i].rgbRed != m_palette[i].rgbGreen || m_palette[i].rgbGreen != m_palette[i].rgbBlue)
            return false;
    return true;
}

// Picks the used entry with the smallest squared distance in red, green and blue; the reserved
// byte does not count. On a tie the lowest index wins, because only a strictly smaller distance
// replaces the best.
BYTE CxImage::GetNearestIndex(RGBQUAD c) const {
    if (!m_palette || m_numColors == 0) return 0;
    long best = 0x7FFFFFFF;
    BYTE bi = 0;
    for (DWORD i = 0; i < m_numColors; i++) {
        long dr = (long)m_palette[i].rgbRed - c.rgbRed;
        long dg = (long)m_palette[i].rgbGreen - c.rgbGreen;
        long db = (long)m_palette[i].rgbBlue - c.rgbBlue;
        long d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            bi = (BYTE)i;
            if (d == 0) break;
        }
    }
    return bi;
}

// ---- transparency ----

long CxImage::GetTransIndex() const { return m_transIndex; }

// Values outside 0 to 255 mean no transparent index. The colour is remembered too, so that it can
// still be answered once the palette is gone.
void CxImage::SetTransIndex(long index) {
    m_transIndex = index < 0 || index > 255 ? -1 : index;
    if (m_transIndex >= 0 && m_palette) m_transColor = m_palette[m_transIndex];
}

RGBQUAD CxImage::GetTransColor() const {
    // While a palette and an index exist, the palette entry wins over whatever SetTransColor
    // stored.
    if (m_palette && m_transIndex >= 0) return m_palette[m_transIndex];
    return m_transColor;
}

void CxImage::SetTransColor(RGBQUAD color) { m_transColor = color; }

// Every 32-bit image counts as transparent, even if all its alpha values are 255. A stored
// transparent colour alone does not count.
bool CxImage::IsTransparent() const { return (m_palette && m_transIndex >= 0) || m_bpp == 32; }

// ---- pixels ----

bool CxImage::IsInside(long x, long y) const {
    return m_bits && x >= 0 && y >= 0 && (DWORD)x < m_width && (DWORD)y < m_height;
}

BYTE CxImage::GetPixelIndex(long x, long y) const {
    if (!IsInside(x, y) || m_bpp > 8) return 0;
    const BYTE* row = m_bits + (size_t)y * m_effWidth;
    switch (m_bpp) {
    case 8: return row[x];
    // The left pixel of a pair is in the high half: x = 4 shifts byte 2 by 4, x = 5 reads its low
    // half.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted by 7 - 2 = 5.
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

void CxImage::SetPixelIndex(long x, long y, BYTE index) {
    if (!IsInside(x, y) || m_bpp > 8) return;
    BYTE* row = m_bits + (size_t)y * m_effWidth;
    switch (m_bpp) {
    case 8: row[x] = index; break;
    case 4: {
        int shift = (x & 1) ? 0 : 4;
        // Clears this pixel's half and keeps its neighbour's. Writing 0xA at an even x into 0x35
        // leaves 0x05 and gives 0xA5. Index bits beyond the depth are cut off.
        row[x >> 1] = (BYTE)((row[x >> 1] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
        break;
    }
    default: {
        int shift = 7 - (x & 7);
        row[x >> 3] = (BYTE)((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
        break;
    }
    }
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool getAlpha) const {
    if (!IsInside(x, y)) return Quad(0, 0, 0, 0);
    RGBQUAD c;
    if (m_bpp <= 8) {
        BYTE i = GetPixelIndex(x, y);
        c = m_palette[i];
        // Alpha comes from the transparent index, not from the palette's reserved byte; when it is
        // not asked for, the field is 0.
        c.rgbReserved = getAlpha ? (BYTE)((long)i == m_transIndex ? 0 : 255) : 0;
        return c;
    }
    const BYTE* p = m_bits + (size_t)y * m_effWidth + (size_t)x * (m_bpp / 8);
    c.rgbBlue = p[0];
    c.rgbGreen = p[1];
    c.rgbRed = p[2];
    c.rgbReserved = getAlpha ? (m_bpp == 32 ? p[3] : 255) : 0;
    return c;
}

// Writes one pixel at any depth; points outside are ignored. A paletted image gets the nearest
// palette entry, or its transparent index when alpha is honoured and zero.
void CxImage::SetPixelColor(long x, long y, RGBQUAD color, bool setAlpha) {
    if (!IsInside(x, y)) return;
    if (m_bpp <= 8) {
        if (setAlpha && color.rgbReserved == 0 && m_transIndex >= 0)
            SetPixelIndex(x, y, (BYTE)m_transIndex);
        else
            SetPixelIndex(x, y, GetNearestIndex(color));
        return;
    }
    // Partial alpha turns the whole image into 32 bits. This must come before p is computed, as
    // AlphaCreate replaces the buffer and the row length. If it fails, the colour is still written
    // without alpha.
    if (setAlpha && m_bpp == 24 && color.rgbReserved != 255) AlphaCreate();
    BYTE* p = m_bits + (size_t)y * m_effWidth + (size_t)x * (m_bpp / 8);
    p[0] = color.rgbBlue;
    p[1] = color.rgbGreen;
    p[2] = color.rgbRed;
    // Without setAlpha the pixel keeps the alpha it had.
    if (m_bpp == 32 && setAlpha) p[3] = color.rgbReserved;
}

void CxImage::SetPixelColor(long x, long y, COLORREF color) { SetPixelColor(x, y, RGBtoRGBQUAD(color), false); }

// Expands one row of any depth to 32 bits. Nothing is checked: the image must be valid, y inside
// it, and out must have room for m_width entries.
void CxImage::GetRowBGRA(DWORD y, RGBQUAD* out) const {
    const BYTE* row = m_bits + (size_t)y * m_effWidth;
    switch (m_bpp) {
    case 32:
        // A 32-bit pixel has the same byte order as an RGBQUAD, so the row needs no conversion.
        memcpy(out, row, (size_t)m_width * 4);
        break;
    case 24:
        for (DWORD x = 0; x < m_width; x++) out[x] = Quad(row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255);
        break;
    default:
        for (DWORD x = 0; x < m_width; x++) {
            BYTE i = GetPixelIndex((long)x, (long)y);
            out[x] = m_palette[i];
            out[x].rgbReserved = (long)i == m_transIndex ? 0 : 255;
        }
        break;
    }
}

// ---- alpha ----

bool CxImage::AlphaIsValid() const { return m_bits && m_bpp == 32; }

// Converts the image to 32 bits: alpha is 0 for pixels of the transparent index and 255 for the
// others. The work is done in a temporary image, so a failure leaves this one unchanged.
bool CxImage::AlphaCreate() {
    if (!m_bits) return false;
    if (m_bpp == 32) return true;
    CxImage tmp;
    tmp.m_type = m_type;
    if (!tmp.Create(m_width, m_height, 32, m_type)) return false;
    // A 32-bit row has no padding, so it can be filled directly as an array of RGBQUAD.
    for (DWORD y = 0; y < m_height; y++) GetRowBGRA(y, (RGBQUAD*)tmp.GetBits(y));
    long trans = m_transIndex;
    // Read while the palette still exists, because Transfer frees it.
    RGBQUAD tc = GetTransColor();
    long frames = m_numFrames, frame = m_frame;
    DWORD delay = m_frameDelay;
    BYTE disposal = m_disposal;
    Transfer(tmp);
    // Transfer brought the temporary image's default values along, so the saved ones are put back.
    m_transIndex = trans;
    m_transColor = tc;
    m_numFrames = frames;
    m_frame = frame;
    m_frameDelay = delay;
    m_disposal = disposal;
    return true;
}

void CxImage::AlphaDelete() {
    if (m_bpp == 32) IncreaseBpp(24);
}

BYTE CxImage::AlphaGet(long x, long y) const {
    if (!IsInside(x, y)) return 0;
    return GetPixelColor(x, y, true).rgbReserved;
}

void CxImage::AlphaSet(long x, long y, BYTE alpha) {
    if (!IsInside(x, y)) return;
    // The first call on an image of lower depth converts all of it; the address below relies on
    // the 32-bit row length that results.
    if (m_bpp != 32 && !AlphaCreate()) return;
    m_bits[(size_t)y * m_effWidth + (size_t)x * 4 + 3] = alpha;
}

// Overwrites every alpha value, including the zeros a conversion gave to transparent pixels.
void CxImage::AlphaSet(BYTE alpha) {
    if (!m_bits) return;
    if (m_bpp != 32 && !AlphaCreate()) return;
    for (DWORD y = 0; y < m_height; y++) {
        BYTE* p = m_bits + (size_t)y * m_effWidth;
        for (DWORD x = 0; x < m_width; x++) p[x * 4 + 3] = alpha;
    }
}

// ---- frames ----

long CxImage::GetNumFrames() const { return m_numFrames; }
long CxImage::GetFrame() const { return m_frame; }
// Only negative numbers are corrected. A frame beyond the last one is accepted here and refused
// when DecodeWic meets it.
void CxImage::SetFrame(long frame) { m_frame = frame < 0 ? 0 : frame; }
DWORD CxImage::GetFrameDelay() const { return m_frameDelay; }
void CxImage::SetFrameDelay(DWORD delay) { m_frameDelay = delay; }
BYTE CxImage::GetDisposalMethod() const { return m_disposal; }
void CxImage::SetDisposalMethod(BYTE method) { m_disposal = method; }

// ---- colour conversions ----

RGBQUAD CxImage::RGBtoRGBQUAD(COLORREF color) { return Quad(GetRValue(color), GetGValue(color), GetBValue(color), 0); }

COLORREF CxImage::RGBQUADtoRGB(RGBQUAD c) { return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue); }

// Packs the result into colour fields: hue in red, saturation in green, lightness in blue.
RGBQUAD CxImage::RGBtoHSL(RGBQUAD c) {
    pxcolor::Hsl h = pxcolor::RgbToHsl(c.rgbRed, c.rgbGreen, c.rgbBlue);
    return Quad(pxcolor::ToByte(h.h), pxcolor::ToByte(h.s), pxcolor::ToByte(h.l), 0);
}

RGBQUAD CxImage::HSLtoRGB(RGBQUAD hsl) {
    pxcolor::Hsl h;
    h.h = hsl.rgbRed / 255.0;
    // Hue is a circle, so byte 255, which divides to exactly 1, is the same as 0.
    if (h.h >= 1) h.h = 0;
    h.s = hsl.rgbGreen / 255.0;
    h.l = hsl.rgbBlue / 255.0;
    RGBQUAD out = Quad(0, 0, 0, 0);
    pxcolor::HslToRgb(h, &out.rgbRed, &out.rgbGreen, &out.rgbBlue);
    return out;
}
