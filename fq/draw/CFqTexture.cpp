/*
 * Holds the settings and handles behind one drawable image. Setters store into fields or into the
 * description m_desc, and those that alter the loaded image also mark it dirty; Draw, CalcSize,
 * CreateRegion and Reload call RealizeIfDirty before they look at the image. GetImage then picks
 * the memory texture if there is one, otherwise the entry of the description, and GetSourceRect
 * and GetNineGridMargins turn the stored coordinates into pixels. m_region caches the opaque shape
 * of the source part, so a change of image, source rectangle or coordinate mode has to drop it.
 */
#include "CFqTexture.h"

#include "FqPropertyValue.h"

#include <vector>

#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"

#include "CFqTextureEntry.h"
#include "CFqTextureSkinListener.h"
#include "FqSkinTextureApi.h"
#include "fq/FqSkinApi.h"
#include "FqTextureImage.h"
#include "runtime/FqDrawSupport.h"
#include "fq/FqDrawModes.h"

namespace {

using Util::Fq::SwapRedBlue;

// A raw byte value of exactly four doubles; anything else fails and leaves *out untouched.
HRESULT ReadRectPair(IJvData *node, LPCWSTR name, FqDoubleRect *out)
{
    DWORD type = 0;
    if (FAILED(node->GetType(name, &type)) || type != JVDT_BINARY)
        return E_FAIL;
    DWORD size = 0;
    // The length is asked for first, without a buffer, so a value of any size but 32 bytes is
    // refused before it is read.
    if (FAILED(node->GetBinary(name, nullptr, 0, &size)) || size != sizeof(double) * 4)
        return E_FAIL;
    double values[4] = {};
    if (FAILED(node->GetBinary(name, values, sizeof(values), &size)) || size != sizeof(values))
        return E_FAIL;
    out->left = values[0];
    out->top = values[1];
    out->right = values[2];
    out->bottom = values[3];
    return S_OK;
}

bool ContainsSkinRoot(LPCWSTR path)
{
    // Lowercasing a copy makes the search ignore case; the marker may stand anywhere in the path,
    // and a null path counts as an empty one.
    CJvStringW lower(path ? path : L"");
    lower.MakeLower();
    return lower.Find(L"skin:") >= 0;
}

// Inverted rectangles count as empty too, which happens to a nine-grid centre when the target is
// narrower than both margins together.
bool IsEmptyRect(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

// CombineRgn needs an existing region as its destination, so results are collected in one that
// starts out empty.
HRGN NewEmptyRegion() { return CreateRectRgn(0, 0, 0, 0); }

// The part of region inside clip, moved by (dx, dy); null when nothing of it remains.
HRGN PartMoved(HRGN region, const RECT &clip, int dx, int dy)
{
    if (IsEmptyRect(clip))
        return nullptr;
    // The clip region doubles as the destination of the intersection, so region itself stays
    // unchanged and the caller owns the result.
    HRGN part = CreateRectRgnIndirect(&clip);
    if (!part)
        return nullptr;
    if (CombineRgn(part, part, region, RGN_AND) == NULLREGION) {
        DeleteObject(part);
        return nullptr;
    }
    OffsetRgn(part, dx, dy);
    return part;
}

// The part of region inside the source band, every rectangle of it scaled onto the target band.
HRGN PartScaled(HRGN region, const RECT &source, const RECT &target)
{
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    const int tw = target.right - target.left, th = target.bottom - target.top;
    // Besides skipping empty bands, this keeps the divisions by sw and sh below from dividing by
    // zero.
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return nullptr;
    HRGN part = CreateRectRgnIndirect(&source);
    if (!part)
        return nullptr;
    if (CombineRgn(part, part, region, RGN_AND) == NULLREGION) {
        DeleteObject(part);
        return nullptr;
    }
    // Small parts are read on the stack; larger ones need the heap.
    BYTE stackData[1024];
    std::vector<BYTE> heapData;
    // A call without a buffer returns the number of bytes needed, header included; 0 means failure
    // and leaves data null.
    DWORD size = GetRegionData(part, 0, nullptr);
    RGNDATA *data = nullptr;
    if (size > 0 && size <= sizeof(stackData)) {
        data = reinterpret_cast<RGNDATA *>(stackData);
    } else if (size > 0) {
        heapData.resize(size);
        data = reinterpret_cast<RGNDATA *>(heapData.data());
    }
    HRGN scaled = nullptr;
    if (data && GetRegionData(part, size, data) == size) {
        RECT *rects = reinterpret_cast<RECT *>(data->Buffer);
        // Each edge is measured from the band's own origin, scaled, then moved to the target. A
        // band 20 wide drawn 80 wide has factor 4, so a run from 5 to 10 becomes 20 to 40.
        // Rectangles that shared an edge still share it, because equal inputs truncate equally.
        const double fx = static_cast<double>(tw) / sw, fy = static_cast<double>(th) / sh;
        for (DWORD i = 0; i < data->rdh.nCount; ++i) {
            RECT &r = rects[i];
            r.left = target.left + static_cast<LONG>((r.left - source.left) * fx);
            r.right = target.left + static_cast<LONG>((r.right - source.left) * fx);
            r.top = target.top + static_cast<LONG>((r.top - source.top) * fy);
            r.bottom = target.top + static_cast<LONG>((r.bottom - source.top) * fy);
        }
        // The header still holds the bounds of the unscaled part, so they are replaced before the
        // region is rebuilt from the same buffer.
        data->rdh.rcBound = target;
        scaled = ExtCreateRegion(nullptr, size, data);
    }
    DeleteObject(part);
    // A failed rebuild adds nothing to the outline: the caller gets an empty region to merge.
    return scaled ? scaled : NewEmptyRegion();
}

// Takes ownership of part and deletes it after merging. Null is accepted, so the results of
// PartMoved and PartScaled can be passed straight in.
void UnionInto(HRGN target, HRGN part)
{
    if (!part)
        return;
    CombineRgn(target, target, part, RGN_OR);
    DeleteObject(part);
}

} // namespace

CFqTexture::CFqTexture()
    : m_texCoord(), m_internalMargins(), m_hasTexCoord(false), m_hasInternalMargins(false), m_drawMode(0),
      m_coordMode(1), m_smooth(false), m_dirty(true), m_trans(false), m_region(nullptr), m_memTexture(0),
      m_memWidth(0), m_memHeight(0)
{
    // Creation can yield null; the texture then works without hearing of skin changes, which is
    // why the pointer is tested here and in the destructor.
    m_skinListener = CFqTextureSkinListener::Create(this, &CFqTexture::OnSkinChanged);
    if (m_skinListener)
        Util::Fq::AddSkinChangeListener(m_skinListener);
    ListenToColorize();
}

CFqTexture::~CFqTexture()
{
    // The listener is reference counted and may outlive this object if someone else holds it. It
    // is therefore unregistered first and then cut off from its owner, so a late notification has
    // no destroyed texture to call.
    if (m_skinListener) {
        Util::Fq::DelSkinChangeListener(m_skinListener);
        m_skinListener->SetOwner(nullptr, nullptr);
        m_skinListener = nullptr;
    }
    DropMemoryImage();
    DropRegion();
    m_desc.Reset();
}

HRESULT CFqTexture::ParseAttributes(IJvData *node)
{
    // S_FALSE tells the caller that there was nothing to read; all settings keep their values.
    if (!node)
        return S_FALSE;
    // Each attribute is optional: a setter runs only if its read succeeded, so a missing or
    // mistyped one leaves the current value alone.
    CFqDraw::ParseAttributes(node);
    DWORD color = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"mask", &color)))
        put_mask(color);
    BOOL flag = FALSE;
    // Read before drawMode on purpose of effect: on a new object the mode is still 0 here, so the
    // value reaches the description at once and stays there if drawMode then becomes 2. In the
    // opposite order it would only be remembered.
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"trans", &flag)))
        put_trans(flag);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"gray", &flag)))
        put_gray(flag);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"cache", &flag)))
        put_cache(flag);
    wchar_t *file = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"file", &file)) && file) {
        put_file(file);
        // The string was allocated by the metadata call and has to be released here once the
        // setter is done with it.
        Util::Metadata::FreeData(file);
    }
    FqDoubleRect rect = {};
    if (SUCCEEDED(ReadRectPair(node, L"texCoord", &rect)))
        put_texCoord(rect.left, rect.top, rect.right, rect.bottom);
    if (SUCCEEDED(ReadRectPair(node, L"internalMargins", &rect)))
        put_internalMargins(rect.left, rect.top, rect.right, rect.bottom);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"smooth", &flag)))
        put_smooth(flag);
    int number = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"drawMode", &number)))
        put_drawMode(number);
    if (SUCCEEDED(Util::Metadata::Get(node, L"coordMode", &number)))
        put_coordMode(number);
    return S_OK;
}

HRESULT CFqTexture::put_colorize(BOOL value)
{
    // Both sides are compared as TRUE or FALSE, so another nonzero value does not count as a
    // change and cause a needless realise.
    BOOL changed = (value ? TRUE : FALSE) != m_desc.GetColorize();
    m_desc.SetColorize(value);
    CFqDraw::put_colorize(value);
    if (changed)
        MarkDirty();
    return S_OK;
}

HRESULT CFqTexture::put_skinDraw(BOOL value)
{
    m_desc.SetSkin(value);
    CFqDraw::put_skinDraw(value);
    MarkDirty();
    return S_OK;
}

HRESULT CFqTexture::OnColorizeChanged()
{
    // Without colorizing the image does not depend on the colour, so the current one can stay.
    if (m_colorize)
        MarkDirty();
    return S_OK;
}

HRESULT CFqTexture::OnSkinChanged()
{
    CJvStringW replacement;
    // Only the result of the lookup is kept, as the replaced flag of the description; the
    // replacement path is discarded. Loading waits for the next request that realises.
    m_desc.SetReplaced(FqGetReplaceTexture(m_desc.GetPath(), &replacement));
    MarkDirty();
    return S_OK;
}

void CFqTexture::Realize()
{
    // The outline was taken from the old image and would no longer match after the description is
    // realised.
    DropRegion();
    m_desc.Realize();
    m_dirty = false;
}

void CFqTexture::DropRegion()
{
    if (m_region) {
        DeleteObject(m_region);
        m_region = nullptr;
    }
}

void CFqTexture::DropMemoryImage()
{
    // Clears the size along with the handle, so GetImage falls back to the entry and no stale size
    // remains.
    if (m_memTexture) {
        DeleteTexture(m_memTexture);
        m_memTexture = 0;
    }
    m_memWidth = 0;
    m_memHeight = 0;
}

CFqTextureEntry *CFqTexture::GetEntry() const { return m_desc.GetEntry(); }

HPTEXTURE CFqTexture::GetImage(int *width, int *height) const
{
    // An image from memory wins over the file's entry, and its size comes from the fields stored
    // with it. With neither source the result is 0 with a size of 0 by 0.
    if (m_memTexture) {
        *width = m_memWidth;
        *height = m_memHeight;
        return m_memTexture;
    }
    CFqTextureEntry *entry = GetEntry();
    *width = entry ? entry->GetWidth() : 0;
    *height = entry ? entry->GetHeight() : 0;
    return entry ? entry->GetTexture() : 0;
}

BOOL CFqTexture::GetSourceRect(RECT *out)
{
    int width = 0, height = 0;
    HPTEXTURE image = GetImage(&width, &height);
    FqDoubleRect coords = m_texCoord;
    // Without a stored rectangle the whole image is the source: its full size in pixel mode, 0 to
    // 1 in fraction mode. Pixel mode needs an image for that; any other mode has no default and
    // fails.
    if (!m_hasTexCoord) {
        if (m_coordMode == FQTEXCOORD_PIXELS) {
            if (!image)
                return FALSE;
            coords = {0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
        } else if (m_coordMode == FQTEXCOORD_FRACTIONS) {
            coords = {0.0, 0.0, 1.0, 1.0};
        } else {
            return FALSE;
        }
    }
    // Pixel coordinates are cut to the image: on a 64 by 32 image, (-5, 0, 100, 20) becomes (0, 0,
    // 64, 20).
    if (m_coordMode == FQTEXCOORD_PIXELS) {
        out->left = static_cast<LONG>(coords.left > 0 ? coords.left : 0);
        out->top = static_cast<LONG>(coords.top > 0 ? coords.top : 0);
        out->right = static_cast<LONG>(coords.right < width ? coords.right : width);
        out->bottom = static_cast<LONG>(coords.bottom < height ? coords.bottom : height);
    } else if (m_coordMode == FQTEXCOORD_FRACTIONS) {
        // Fractions are scaled by the image size and truncated: (0.5, 0, 1, 1) on a 64 by 32 image
        // gives (32, 0, 64, 32). They are not clamped, and without an image the result is an empty
        // rectangle.
        out->left = static_cast<LONG>(coords.left * width);
        out->top = static_cast<LONG>(coords.top * height);
        out->right = static_cast<LONG>(coords.right * width);
        out->bottom = static_cast<LONG>(coords.bottom * height);
    } else {
        SetRectEmpty(out);
    }
    return TRUE;
}

BOOL CFqTexture::GetNineGridMargins(const RECT &source, RECT *out)
{
    int width = 0, height = 0;
    GetImage(&width, &height);
    // The inner rectangle bounds the stretched centre; it does not hold margin widths. By default
    // it spans the middle half, from one quarter to three quarters in both directions.
    FqDoubleRect inner = m_internalMargins;
    if (!m_hasInternalMargins) {
        if (m_coordMode == FQTEXCOORD_PIXELS)
            inner = {width / 4.0, height / 4.0, 3.0 * width / 4.0, 3.0 * height / 4.0};
        else
            inner = {0.25, 0.25, 0.75, 0.75};
    }
    LONG il, it, ir, ib;
    if (m_coordMode == FQTEXCOORD_PIXELS) {
        // Pixel positions refer to the whole image, so they are clamped to the source part. With a
        // source from 20 to 40 and an inner rectangle from 10 to 30, the left edge becomes 20 and
        // the right stays 30, giving margins of 0 and 10.
        auto clamp = [](double v, LONG lo, LONG hi) -> LONG {
            if (v < lo)
                return lo;
            if (v > hi)
                return hi;
            return static_cast<LONG>(v);
        };
        il = clamp(inner.left, source.left, source.right);
        ir = clamp(inner.right, source.left, source.right);
        it = clamp(inner.top, source.top, source.bottom);
        ib = clamp(inner.bottom, source.top, source.bottom);
    } else if (m_coordMode == FQTEXCOORD_FRACTIONS) {
        // Fractions refer to the source part instead of the whole image: for a source from 20 to
        // 40, 0.25 and 0.75 land on 25 and 35, giving margins of 5 on both sides.
        const double sw = source.right - source.left, sh = source.bottom - source.top;
        il = source.left + static_cast<LONG>(inner.left * sw);
        ir = source.left + static_cast<LONG>(inner.right * sw);
        it = source.top + static_cast<LONG>(inner.top * sh);
        ib = source.top + static_cast<LONG>(inner.bottom * sh);
    } else {
        SetRectEmpty(out);
        return FALSE;
    }
    // Turns the edges of the centre into distances from the matching sides of the source.
    out->left = il - source.left;
    out->top = it - source.top;
    out->right = source.right - ir;
    out->bottom = source.bottom - ib;
    return TRUE;
}

HRESULT CFqTexture::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!canvas || !rect)
        return E_INVALIDARG;
    // Has to come before GetImage: realising can replace the entry whose texture is drawn.
    RealizeIfDirty();
    int width = 0, height = 0;
    HPTEXTURE image = GetImage(&width, &height);
    // A file that could not be loaded leaves an entry without texture: nothing was drawn.
    if (!image)
        return E_FAIL;
    RECT source = {};
    if (!GetSourceRect(&source))
        return E_FAIL;
    // Smoothing is chosen per draw call, which is why put_smooth has no need to mark the object
    // dirty.
    const DWORD flags = m_smooth ? PX_DRAW_SMOOTH : PX_DRAW_PLAIN;
    switch (m_drawMode) {
    case FQTEXTURE_NINEGRID:
    case FQTEXTURE_NINEGRID_HOLDTRANS: {
        RECT margins = {};
        GetNineGridMargins(source, &margins);
        DrawTexture9Grid(canvas, rect, image, &source, &margins, flags);
        break;
    }
    case FQTEXTURE_TILE:
        DrawTextureTile(canvas, rect, image, &source, flags);
        break;
    case FQTEXTURE_CENTER:
        DrawTextureCenter(canvas, rect, image, &source, flags);
        break;
    // Any mode value without a case of its own stretches the source over the whole rectangle.
    default:
        DrawTexture(canvas, rect, image, &source, flags);
        break;
    }
    return S_OK;
}

HRESULT CFqTexture::CalcSize(int, int, SIZE *size)
{
    // The size is known only once the description is realised, so this call may load the image.
    RealizeIfDirty();
    int width = 0, height = 0;
    HPTEXTURE image = GetImage(&width, &height);
    if (!image || !size)
        return E_FAIL;
    size->cx = width;
    size->cy = height;
    return S_OK;
}

// Builds the outline of a nine-grid drawing from nine pieces of m_region, which the caller must
// have filled. The new region belongs to the caller. If source or margins cannot be worked out,
// the whole target rectangle is used.
HRGN CFqTexture::ComposeNineGridRegion(const RECT &target)
{
    RECT source = {};
    RECT margins = {};
    if (!GetSourceRect(&source) || !GetNineGridMargins(source, &margins))
        return CreateRectRgnIndirect(&target);
    // All pieces below are cut in coordinates that start at the source's top left corner, matching
    // the offset CreateRegion gives m_region.
    const LONG W = source.right - source.left, H = source.bottom - source.top;
    const LONG ml = margins.left, mt = margins.top, mr = margins.right, mb = margins.bottom;
    HRGN out = NewEmptyRegion();
    if (!out)
        return nullptr;
    // Corners keep their pixel shape.
    UnionInto(out, PartMoved(m_region, {0, 0, ml, mt}, target.left, target.top));
    // Right and bottom corners are anchored to the far sides. With W 40, mr 10 and a target ending
    // at 100, the shift is 60 and columns 30 to 40 land on 90 to 100.
    UnionInto(out, PartMoved(m_region, {W - mr, 0, W, mt}, target.right - W, target.top));
    UnionInto(out, PartMoved(m_region, {0, H - mb, ml, H}, target.left, target.bottom - H));
    UnionInto(out, PartMoved(m_region, {W - mr, H - mb, W, H}, target.right - W, target.bottom - H));
    // The centre is stretched: taken whole.
    RECT centre = {target.left + ml, target.top + mt, target.right - mr, target.bottom - mb};
    // A target too small for both margins has no centre left, and its edges are rejected by
    // PartScaled in the same way.
    if (!IsEmptyRect(centre))
        UnionInto(out, CreateRectRgnIndirect(&centre));
    // Edges are stretched along their length.
    UnionInto(out, PartScaled(m_region, {ml, 0, W - mr, mt},
                              {target.left + ml, target.top, target.right - mr, target.top + mt}));
    // The bottom edge keeps its height mb and is scaled only across; the side edges below keep
    // their widths and are scaled only downwards.
    UnionInto(out, PartScaled(m_region, {ml, H - mb, W - mr, H},
                              {target.left + ml, target.bottom - mb, target.right - mr, target.bottom}));
    UnionInto(out, PartScaled(m_region, {0, mt, ml, H - mb},
                              {target.left, target.top + mt, target.left + ml, target.bottom - mb}));
    UnionInto(out, PartScaled(m_region, {W - mr, mt, W, H - mb},
                              {target.right - mr, target.top + mt, target.right, target.bottom - mb}));
    return out;
}

HRESULT CFqTexture::CreateRegion(HRGN *region, const RECT *rect)
{
    if (!region)
        return E_FAIL;
    *region = nullptr;
    // Must precede the test of m_region, since realising drops an outline that belongs to the
    // former image.
    RealizeIfDirty();
    int width = 0, height = 0;
    HPTEXTURE image = GetImage(&width, &height);
    // The outline is built on first need and kept until image or source part changes. It is moved
    // so that the source's top left corner becomes 0, 0, which ComposeNineGridRegion relies on.
    if (!m_region && image) {
        RECT source = {};
        if (GetSourceRect(&source)) {
            m_region = CreateTextureRgn(image, &source);
            if (m_region)
                OffsetRgn(m_region, -source.left, -source.top);
        }
    }
    // Without a target rectangle the caller gets its own copy of the unscaled outline, or an empty
    // region if there is none; the cached handle is not given away.
    if (!rect) {
        *region = NewEmptyRegion();
        if (*region && m_region)
            CombineRgn(*region, m_region, nullptr, RGN_COPY);
        return S_OK;
    }
    if (IsEmptyRect(*rect)) {
        *region = NewEmptyRegion();
        return S_OK;
    }
    // Only the nine-grid modes follow the opaque pixels. The other modes, and an image without an
    // outline, yield the full rectangle.
    if (m_region && (m_drawMode == FQTEXTURE_NINEGRID || m_drawMode == FQTEXTURE_NINEGRID_HOLDTRANS))
        *region = ComposeNineGridRegion(*rect);
    else
        *region = CreateRectRgnIndirect(rect);
    return S_OK;
}

HRESULT CFqTexture::SetImageData(IUnknown *image)
{
    // The former memory image goes first, whatever follows: passing null is the way back to the
    // file's image, and a failed decode also leaves no memory image behind.
    DropMemoryImage();
    DropRegion();
    if (!image)
        return S_OK;
    atl::CComPtr<IJvBuffer> buffer;
    // The object has to offer IJvBuffer, through which the encoded bytes are read.
    if (FAILED(buffer.QueryFrom(image)) || !buffer)
        return E_INVALIDARG;
    CxImage decoded;
    BOOL ok = FqDecodeImageBytes(buffer->GetData(), buffer->GetSize(), decoded);
    // The encoded bytes are no longer needed after decoding, so the reference is released before
    // the texture is made.
    buffer = nullptr;
    if (!ok)
        return E_FAIL;
    HPTEXTURE texture = FqMakeTextureFromImage(decoded);
    if (!texture)
        return E_FAIL;
    // Stored only after every step has succeeded, so handle and size are set together; the
    // destructor or the next SetImageData deletes the texture.
    m_memTexture = texture;
    m_memWidth = static_cast<int>(decoded.GetWidth());
    m_memHeight = static_cast<int>(decoded.GetHeight());
    return S_OK;
}

HRESULT CFqTexture::Reload()
{
    // Reload what the current settings describe, not an entry of settings since changed.
    RealizeIfDirty();
    // The entry may keep its identity while its pixels change, so the cached outline cannot be
    // kept.
    DropRegion();
    BOOL loaded = m_desc.Reload();
    m_dirty = false;
    CFqTextureEntry *entry = GetEntry();
    // Success needs a texture in the entry as well, since an entry can exist without one.
    return loaded && entry && entry->GetTexture() ? S_OK : E_FAIL;
}

HRESULT CFqTexture::HasAlpha(BOOL *value)
{
    if (!value)
        return E_POINTER;
    // Without an entry the answer is TRUE, not an error.
    CFqTextureEntry *entry = GetEntry();
    if (!entry) {
        *value = TRUE;
        return S_OK;
    }
    *value = (GetTextureFilter(entry->GetTexture()) & PX_FILTER_ALPHA) ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqTexture::IsLoaded(BOOL *value)
{
    if (!value)
        return E_POINTER;
    // Reports what is held at the moment; unlike Draw it does not realise pending changes first.
    CFqTextureEntry *entry = GetEntry();
    *value = (m_memTexture || (entry && entry->GetTexture())) ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqTexture::get_drawMode(int *value) { return FqGetProperty(value, m_drawMode); }

HRESULT CFqTexture::put_drawMode(int value)
{
    m_drawMode = value;
    // Entering mode 2 leaves the description with the transparency last applied, so nothing needs
    // realising. Any other mode applies the remembered value.
    if (value != FQTEXTURE_NINEGRID_HOLDTRANS) {
        m_desc.SetTrans(m_trans ? TRUE : FALSE);
        MarkDirty();
    }
    return S_OK;
}

HRESULT CFqTexture::get_file(BSTR *value)
{
    if (!value)
        return E_POINTER;
    *value = SysAllocString(m_desc.GetPath());
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqTexture::put_file(BSTR value)
{
    // Null is stored as an empty path. A path with the skin marker also switches the skin flag on;
    // other paths leave that flag as it was.
    m_desc.SetPath(value ? value : L"");
    if (ContainsSkinRoot(value))
        m_desc.SetSkin(TRUE);
    MarkDirty();
    return S_OK;
}

HRESULT CFqTexture::get_gray(BOOL *value) { return FqGetProperty(value, m_desc.GetGray()); }

HRESULT CFqTexture::put_gray(BOOL value)
{
    // Unlike most setters here, this one realises again only on a real change, with any nonzero
    // value taken as TRUE.
    if ((value ? TRUE : FALSE) != m_desc.GetGray()) {
        m_desc.SetGray(value);
        MarkDirty();
    }
    return S_OK;
}

HRESULT CFqTexture::get_mask(DWORD *value)
{
    if (!value)
        return E_POINTER;
    // Given back in the form put_mask takes, so that a copied mask keeps its colour.
    *value = SwapRedBlue(m_desc.GetMask()) | 0xFF000000u;
    return S_OK;
}

HRESULT CFqTexture::put_mask(DWORD value)
{
    // The top byte is dropped here and get_mask fills it with 0xFF, so a value written with 0
    // there reads back with 0xFF.
    m_desc.SetMask(SwapRedBlue(value) & 0x00FFFFFFu);
    MarkDirty();
    return S_OK;
}

HRESULT CFqTexture::get_trans(BOOL *value) { return FqGetProperty(value, m_trans ? TRUE : FALSE); }

HRESULT CFqTexture::put_trans(BOOL value)
{
    m_trans = value ? true : false;
    // While drawMode is 2 the value is only remembered; leaving mode 2 applies it.
    if (m_drawMode != FQTEXTURE_NINEGRID_HOLDTRANS) {
        m_desc.SetTrans(value);
        MarkDirty();
    }
    return S_OK;
}

HRESULT CFqTexture::get_coordMode(int *value) { return FqGetProperty(value, m_coordMode); }

HRESULT CFqTexture::put_coordMode(int value)
{
    // Stored coordinates are not converted: the same numbers are read in the new unit from now on.
    m_coordMode = value;
    // The cached region is of the old source part.
    DropRegion();
    return S_OK;
}

HRESULT CFqTexture::ReadCoordRect(bool set, const FqDoubleRect &stored, double low, double high,
                                  FqDoubleRect *value)
{
    if (!value)
        return E_POINTER;
    if (set) {
        *value = stored;
        return S_OK;
    }
    // Unset: the part from low to high of the source, as fractions (mode 1) or in image pixels (mode 0).
    if (m_coordMode == FQTEXCOORD_FRACTIONS) {
        *value = {low, low, high, high};
        return S_OK;
    }
    CFqTextureEntry *entry = GetEntry();
    if (m_coordMode == FQTEXCOORD_PIXELS && entry) {
        // For an entry of 40 by 20 and the range 0.25 to 0.75 this gives (10, 5, 30, 15).
        const double w = entry->GetWidth(), h = entry->GetHeight();
        *value = {low * w, low * h, high * w, high * h};
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CFqTexture::get_texCoord(FqDoubleRect *value)
{
    return ReadCoordRect(m_hasTexCoord, m_texCoord, 0.0, 1.0, value);
}

HRESULT CFqTexture::put_texCoord(double left, double top, double right, double bottom)
{
    m_texCoord = {left, top, right, bottom};
    m_hasTexCoord = true;
    // The image itself stays the same, so only the outline of the old source part is dropped and
    // nothing is marked dirty.
    DropRegion();
    return S_OK;
}

HRESULT CFqTexture::get_internalMargins(FqDoubleRect *value)
{
    return ReadCoordRect(m_hasInternalMargins, m_internalMargins, 0.25, 0.75, value);
}

HRESULT CFqTexture::put_internalMargins(double left, double top, double right, double bottom)
{
    // The cached outline can stay: it depends on the source part alone, and the margins are read
    // afresh each time a nine-grid region is composed.
    m_internalMargins = {left, top, right, bottom};
    m_hasInternalMargins = true;
    return S_OK;
}

HRESULT CFqTexture::get_smooth(BOOL *value) { return FqGetProperty(value, m_smooth ? TRUE : FALSE); }

HRESULT CFqTexture::put_smooth(BOOL value)
{
    m_smooth = value ? true : false;
    return S_OK;
}

HRESULT CFqTexture::get_cache(BOOL *value) { return FqGetProperty(value, m_desc.GetCache()); }

HRESULT CFqTexture::put_cache(BOOL value)
{
    // The cache setting belongs to the description, so it takes effect at the next realise.
    m_desc.SetCache(value);
    MarkDirty();
    return S_OK;
}
