#include "FqDrawOpacity.h"

#include "atl/ComPtr.h"
#include "FqDraw.h"

namespace {

// Composite draws name their parts; a draw that names itself (directly or in a loop) must not recurse
// forever.
constexpr int kMaxDepth = 16;

template <class I>
atl::CComPtr<I> Query(IUnknown *object, REFIID iid)
{
    atl::CComPtr<I> out;
    out.QueryFrom(object, iid);
    return out;
}

int ClassOf(IUnknown *draw, int depth);

// The class of a part draw object read through getter; no part counts as transparent.
template <class I>
int PartClass(I *owner, HRESULT (STDMETHODCALLTYPE I::*getter)(IFqDraw **), int depth)
{
    atl::CComPtr<IFqDraw> part;
    if (FAILED((owner->*getter)(&part)) || !part)
        return FQOPACITY_TRANSPARENT;
    return ClassOf(part, depth + 1);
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

    if (atl::CComPtr<IFqBlendDraw> blend = Query<IFqBlendDraw>(draw, IID_IFqBlendDraw))
        return PartClass(blend.p, &IFqBlendDraw::get_foreground, depth);
    if (atl::CComPtr<IFqCanvas> composite = Query<IFqCanvas>(draw, IID_IFqCanvas))
        return PartClass(composite.p, &IFqCanvas::get_background, depth);
    if (atl::CComPtr<IFqShape> shape = Query<IFqShape>(draw, IID_IFqShape)) {
        int kind = -1;
        shape->get_shape(&kind);
        return kind == 0 ? PartClass(shape.p, &IFqShape::get_fill, depth) : FQOPACITY_TRANSPARENT;
    }
    if (atl::CComPtr<IFqTexture> texture = Query<IFqTexture>(draw, IID_IFqTexture))
        return TextureClass(texture);
    // A GIF may have transparent frames; a brush colour may carry alpha.
    if (Query<IFqGifDraw>(draw, IID_IFqGifDraw) || Query<IFqBrush>(draw, IID_IFqBrush))
        return FQOPACITY_TRANSPARENT;
    // Any draw object this function does not know about fills its rectangle.
    return FQOPACITY_OPAQUE;
}

} // namespace

int GetDrawOpacityClass(IUnknown *draw)
{
    return ClassOf(draw, 0);
}
