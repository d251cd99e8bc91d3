#include "FqDrawOpacity.h"

#include "FqDraw.h"

namespace {

// Composite draws name their parts; a draw that names itself (directly or in a loop) must not recurse
// forever.
constexpr int kMaxDepth = 16;

template <class I>
I *Query(IUnknown *object, REFIID iid)
{
    I *out = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void **>(&out))))
        return nullptr;
    return out;
}

int ClassOf(IUnknown *draw, int depth);

// The class of a part draw object read through getter; no part counts as transparent.
template <class I>
int PartClass(I *owner, HRESULT (STDMETHODCALLTYPE I::*getter)(IFqDraw **), int depth)
{
    IFqDraw *part = nullptr;
    if (FAILED((owner->*getter)(&part)) || !part)
        return FQOPACITY_TRANSPARENT;
    int result = ClassOf(part, depth + 1);
    part->Release();
    return result;
}

int TextureClass(IFqTexture *texture)
{
    BOOL trans = FALSE;
    texture->get_trans(&trans);
    if (trans)
        return FQOPACITY_TRANSPARENT;
    BSTR file = nullptr;
    texture->get_file(&file);
    bool hasFile = file && SysStringLen(file) > 0;
    SysFreeString(file);
    if (!hasFile)
        return FQOPACITY_TRANSPARENT;
    BOOL loaded = FALSE;
    texture->IsLoaded(&loaded);
    if (!loaded)
        return FQOPACITY_UNKNOWN;
    BOOL alpha = TRUE;
    texture->HasAlpha(&alpha);
    return alpha ? FQOPACITY_TRANSPARENT : FQOPACITY_OPAQUE;
}

int ClassOf(IUnknown *draw, int depth)
{
    if (!draw || depth > kMaxDepth)
        return FQOPACITY_TRANSPARENT;

    if (IFqBlendDraw *blend = Query<IFqBlendDraw>(draw, IID_IFqBlendDraw)) {
        int result = PartClass(blend, &IFqBlendDraw::get_foreground, depth);
        blend->Release();
        return result;
    }
    if (IFqCanvas *composite = Query<IFqCanvas>(draw, IID_IFqCanvas)) {
        int result = PartClass(composite, &IFqCanvas::get_background, depth);
        composite->Release();
        return result;
    }
    if (IFqShape *shape = Query<IFqShape>(draw, IID_IFqShape)) {
        int kind = -1;
        shape->get_shape(&kind);
        int result = kind == 0 ? PartClass(shape, &IFqShape::get_fill, depth) : FQOPACITY_TRANSPARENT;
        shape->Release();
        return result;
    }
    if (IFqTexture *texture = Query<IFqTexture>(draw, IID_IFqTexture)) {
        int result = TextureClass(texture);
        texture->Release();
        return result;
    }
    // A GIF may have transparent frames; a brush colour may carry alpha.
    if (IFqGifDraw *gif = Query<IFqGifDraw>(draw, IID_IFqGifDraw)) {
        gif->Release();
        return FQOPACITY_TRANSPARENT;
    }
    if (IFqBrush *brush = Query<IFqBrush>(draw, IID_IFqBrush)) {
        brush->Release();
        return FQOPACITY_TRANSPARENT;
    }
    // Any draw object this function does not know about fills its rectangle.
    return FQOPACITY_OPAQUE;
}

} // namespace

int GetDrawOpacityClass(IUnknown *draw)
{
    return ClassOf(draw, 0);
}
