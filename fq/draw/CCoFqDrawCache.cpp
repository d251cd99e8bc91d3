/*
 * Fills an offscreen copy of a frame piece by piece. BeginUpdate checks whether the wanted area is
 * already merged and, if not, hands out a temporary canvas; the caller paints it and passes it to
 * EndUpdate, which blends it into m_canvas and extends m_valid and m_validRgn together. Draw and
 * DrawForFrame only read the copy and paint nothing until it exists.
 */
#include "CCoFqDrawCache.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CCoFqDrawCache, IFqDrawCache);

namespace {

RECT Shifted(const RECT &r, int dx, int dy)
{
    RECT out = r;
    OffsetRect(&out, dx, dy);
    return out;
}

} // namespace

CCoFqDrawCache::CCoFqDrawCache() : m_canvas(0), m_valid(), m_validRgn(CreateRectRgn(0, 0, 0, 0)), m_partial(true)
{
    m_impl.SetOwner(static_cast<IFqDrawCache *>(this));
}

CCoFqDrawCache::~CCoFqDrawCache()
{
    if (m_canvas)
        DeleteCanvas(m_canvas);
    if (m_validRgn)
        DeleteObject(m_validRgn);
}

STDMETHODIMP CCoFqDrawCache::Draw(UINT_PTR canvas, const RECT *rect)
{
    if (!rect)
        return E_INVALIDARG;
    RECT src = Shifted(*rect, -m_valid.left, -m_valid.top);
    if (m_canvas)
        BlendCanvas(canvas, rect, m_canvas, &src, 255);
    return S_OK;
}

STDMETHODIMP CCoFqDrawCache::DrawForFrame(IFqFrame *frame, UINT_PTR canvas, RECT rect)
{
    if (!frame)
        return E_INVALIDARG;
    RECT wr = {};
    frame->GetWindowRect(&wr);
    // The canvas is frame-relative: for a frame at (100, 50), the point (110, 60) is read from
    // (10, 10).
    RECT src = Shifted(rect, -wr.left, -wr.top);
    if (m_canvas)
        BlendCanvas(canvas, &rect, m_canvas, &src, 255);
    return S_OK;
}

bool CCoFqDrawCache::Covers(const RECT &frameRelative) const
{
    if (IsRectEmpty(&frameRelative))
        return true; // nothing to paint
    if (!m_validRgn)
        return false;
    // The valid part is a region: a bounding rectangle of two separate updates would claim the gap
    // between them, which was never painted.
    HRGN rest = CreateRectRgnIndirect(&frameRelative);
    if (!rest)
        return false;
    // Covered if nothing is left after subtracting the merged region. A failed CombineRgn returns
    // ERROR, not NULLREGION, so it leads to a repaint.
    int kind = CombineRgn(rest, rest, m_validRgn, RGN_DIFF);
    DeleteObject(rest);
    return kind == NULLREGION;
}

// S_OK means there is nothing to paint and temporary is untouched. A return of 1 means the caller
// must paint temporary and give it to EndUpdate, which deletes it. Without partial updates dirty
// is widened to the whole window rectangle.
STDMETHODIMP CCoFqDrawCache::BeginUpdate(IFqFrame *frame, UINT_PTR templateCanvas, RECT *dirty, UINT_PTR *temporary)
{
    if (!frame || !templateCanvas || !dirty || !temporary)
        return E_FAIL;
    RECT wr = {};
    frame->GetWindowRect(&wr);
    RECT area = m_partial ? *dirty : wr;
    if (!m_partial)
        *dirty = wr;

    if (Covers(Shifted(area, -wr.left, -wr.top)))
        return S_OK;

    if (!m_canvas) {
        m_canvas = CreateCanvas(wr.right - wr.left, wr.bottom - wr.top, templateCanvas);
        if (!m_canvas)
            return E_FAIL;
    }

    // The temporary canvas reaches from the window origin (or a negative corner) to the area's end,
    // so that the caller paints in plain window coordinates.
    int x0 = area.left < 0 ? area.left : 0;
    int y0 = area.top < 0 ? area.top : 0;
    // An area from 20 to 50 gives a width of 50 from origin 0; one from -10 to 50 gives 60, and
    // the viewport shift puts -10 at pixel 0.
    int width = area.right - x0, height = area.bottom - y0;
    if (width <= 0 || height <= 0)
        return E_FAIL;
    HPCANVAS temp = CreateCanvas(width, height, templateCanvas);
    if (!temp)
        return E_FAIL;
    RECT all = {0, 0, width, height};
    FillSolidRect(temp, 0xFFFFFFFF, &all);
    SetViewportOrg(temp, -x0, -y0, nullptr);
    *temporary = temp;
    return 1;
}

// Takes ownership of temporary and deletes it on each path, also when frame is null.
STDMETHODIMP CCoFqDrawCache::EndUpdate(IFqFrame *frame, const RECT *dirty, UINT_PTR temporary)
{
    if (!frame) {
        if (temporary)
            DeleteCanvas(temporary); // ours: made by BeginUpdate
        return E_INVALIDARG;
    }
    RECT wr = {};
    frame->GetWindowRect(&wr);
    RECT r = (dirty && m_partial) ? *dirty : wr;
    RECT rr = Shifted(r, -wr.left, -wr.top);
    if (temporary && m_canvas) {
        RECT u;
        // UnionRect ignores an empty rectangle, so the initial m_valid does not stretch the bounds
        // to the origin.
        UnionRect(&u, &rr, &m_valid);
        m_valid = u;
        if (m_validRgn) {
            HRGN add = CreateRectRgnIndirect(&rr);
            if (add) {
                CombineRgn(m_validRgn, m_validRgn, add, RGN_OR);
                DeleteObject(add);
            }
        }
        // The target is frame-relative, while the source keeps the window coordinates the caller
        // painted in.
        BlendCanvas(m_canvas, &rr, temporary, &r, 255);
    }
    if (temporary)
        DeleteCanvas(temporary);
    return S_OK;
}

STDMETHODIMP CCoFqDrawCache::SetPartialUpdate(BOOL partial)
{
    m_partial = partial ? true : false;
    return S_OK;
}
