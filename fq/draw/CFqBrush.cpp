/*
 * Turns the brush settings into one solid fill, one gradient or two adjoining gradients that meet
 * in the middle colour. Draw converts the stored colours into local copies and picks the fill by
 * m_drawType; for the split types it works out a coordinate from m_percentMiddle and passes it to
 * FillSplit. The stored colours are left as they were set, so repeated draws don't apply the
 * conversion twice.
 */
#include "CFqBrush.h"

#include "FqPropertyValue.h"

#include "fq/FqMetadataApi.h"
#include "runtime/FqDrawSupport.h"
#include "fq/FqDrawModes.h"

namespace {

using Util::Fq::Premultiply;

// A reversed rectangle counts as empty too, which FillSplit relies on when the split lies beyond
// an edge.
bool IsEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

CFqBrush::CFqBrush()
    : m_clrFrom(0xFF000000u), m_clrTo(0xFF000000u), m_clrMiddle(0xFF000000u), m_drawType(0), m_percentMiddle(0.5)
{
}

HRESULT CFqBrush::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqDraw::ParseAttributes(node);
    // Each value is taken over only when its attribute can be read; otherwise the member keeps
    // what it had, at first opaque black and a middle of 0.5.
    DWORD color = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"clrFrom", &color)))
        m_clrFrom = color;
    if (SUCCEEDED(Util::Metadata::Get(node, L"clrTo", &color)))
        m_clrTo = color;
    if (SUCCEEDED(Util::Metadata::Get(node, L"clrMiddle", &color)))
        m_clrMiddle = color;
    int type = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"drawType", &type)))
        m_drawType = type;
    double percent = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"percentMiddle", &percent)))
        m_percentMiddle = percent;
    return S_OK;
}

// Values between 0 and 1 are a share of the length, values from 1 up are pixels. For the range 10
// to 110, 0.25 gives 35 and 30 gives 40, while 200 is limited to 109, the last position inside.
// Exactly 1 means one pixel, not the whole length.
int CFqBrush::SplitAtFraction(int from, int to, double percent)
{
    if (percent > 0 && percent < 1)
        return from + static_cast<int>(percent * (to - from));
    if (percent >= 1) {
        int split = from + static_cast<int>(percent);
        return split < to ? split : to - 1;
    }
    return 0;
}

void CFqBrush::FillSplit(HPCANVAS canvas, const RECT &rect, int split, bool vertical, DWORD from, DWORD middle,
                         DWORD to)
{
    // The first part runs from the near edge to the split with from and middle, the second from
    // the split to the far edge with middle and to. A split exactly on an edge leaves one part
    // empty, and that part is skipped.
    RECT first = rect;
    RECT second = rect;
    int direction = vertical ? PX_GRADIENT_VERTICAL : PX_GRADIENT_HORIZONTAL;
    if (vertical) {
        first.bottom = split;
        second.top = split;
    } else {
        first.right = split;
        second.left = split;
    }
    // A split outside the rectangle stretches one gradient past it: clip, so that nothing around the
    // rectangle is painted.
    bool outside = vertical ? (split < rect.top || split > rect.bottom) : (split < rect.left || split > rect.right);
    HDC hdc = outside ? GetCanvasHandle(canvas) : nullptr;
    if (hdc) {
        CFqDCClipGuard clip(hdc, rect);
        if (!IsEmpty(first))
            FillGradualRect(canvas, from, middle, &first, direction);
        if (!IsEmpty(second))
            FillGradualRect(canvas, middle, to, &second, direction);
        return;
    }
    if (!IsEmpty(first))
        FillGradualRect(canvas, from, middle, &first, direction);
    if (!IsEmpty(second))
        FillGradualRect(canvas, middle, to, &second, direction);
}

HRESULT CFqBrush::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!canvas || !rect)
        return E_INVALIDARG;
    // Colorizing comes before premultiplying because it has to see the plain colour values, not
    // ones already scaled by alpha.
    DWORD from = Premultiply(ColorizeColorSwapped(m_clrFrom));
    DWORD to = Premultiply(ColorizeColorSwapped(m_clrTo));
    DWORD middle = Premultiply(ColorizeColorSwapped(m_clrMiddle));
    const RECT &r = *rect;
    switch (m_drawType) {
    case FQBRUSH_GRADIENT_TOPBOTTOM:
        FillGradualRect(canvas, from, to, rect, PX_GRADIENT_VERTICAL);
        break;
    case FQBRUSH_GRADIENT_LEFTRIGHT:
        FillGradualRect(canvas, from, to, rect, PX_GRADIENT_HORIZONTAL);
        break;
    case FQBRUSH_SPLIT_TOPBOTTOM_FRACTION:
        FillSplit(canvas, r, SplitAtFraction(r.top, r.bottom, m_percentMiddle), true, from, middle, to);
        break;
    case FQBRUSH_SPLIT_LEFTRIGHT_FRACTION:
        FillSplit(canvas, r, SplitAtFraction(r.left, r.right, m_percentMiddle), false, from, middle, to);
        break;
    case FQBRUSH_SPLIT_TOPBOTTOM_PIXELS:
        // The pixel types add the whole part of m_percentMiddle without a limit: with a top of 5,
        // 20.7 gives 25. The initial 0.5 gives the top edge itself, so the second gradient fills
        // everything. Results outside the rectangle are left to FillSplit's clip.
        FillSplit(canvas, r, r.top + static_cast<int>(m_percentMiddle), true, from, middle, to);
        break;
    case FQBRUSH_SPLIT_LEFTRIGHT_PIXELS:
        FillSplit(canvas, r, r.left + static_cast<int>(m_percentMiddle), false, from, middle, to);
        break;
    // A type without a case of its own becomes a solid fill with clrFrom; the other two colours
    // then play no part.
    default:
        FillSolidRect(canvas, from, rect);
        break;
    }
    return S_OK;
}

HRESULT CFqBrush::get_clrFrom(DWORD *value) { return FqGetProperty(value, m_clrFrom); }

HRESULT CFqBrush::put_clrFrom(DWORD value) { return FqSetProperty(m_clrFrom, value); }

HRESULT CFqBrush::get_clrTo(DWORD *value) { return FqGetProperty(value, m_clrTo); }

HRESULT CFqBrush::put_clrTo(DWORD value) { return FqSetProperty(m_clrTo, value); }

HRESULT CFqBrush::get_clrMiddle(DWORD *value) { return FqGetProperty(value, m_clrMiddle); }

HRESULT CFqBrush::put_clrMiddle(DWORD value) { return FqSetProperty(m_clrMiddle, value); }

HRESULT CFqBrush::get_drawType(int *value) { return FqGetProperty(value, m_drawType); }

HRESULT CFqBrush::put_drawType(int value) { return FqSetProperty(m_drawType, value); }

HRESULT CFqBrush::get_percentMiddle(double *value) { return FqGetProperty(value, m_percentMiddle); }

HRESULT CFqBrush::put_percentMiddle(double value) { return FqSetProperty(m_percentMiddle, value); }
