/*
 * Paints a rectangle or rounded rectangle: first an optional fill, itself a draw object, then a
 * border with a cached pen. The border setters change only the pen's description and set a dirty
 * flag, and the next Draw realises the pen once for however many changes came before. Colorize and
 * skin settings are passed on to both the pen and the fill, so the two parts stay in step.
 */
#include "CFqShape.h"

#include <utility>

#include "FqPropertyValue.h"

#include "fq/FqDrawModes.h"
#include "fq/FqMetadataApi.h"
#include "runtime/FqDrawSupport.h"


CFqShape::CFqShape() : m_shape(0), m_dirty(false), m_roundWidth(5), m_roundHeight(5) { ListenToColorize(); }

CFqShape::~CFqShape()
{
    m_fill = nullptr;
    m_pen.Reset();
}

HRESULT CFqShape::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    // The base attributes come first because put_fill, called at the end, hands this object's
    // colorize state to the new fill.
    CFqDraw::ParseAttributes(node);
    int value = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"shape", &value)))
        m_shape = value;
    if (SUCCEEDED(Util::Metadata::Get(node, L"borderStyle", &value)))
        put_borderStyle(value);
    if (SUCCEEDED(Util::Metadata::Get(node, L"borderWidth", &value)))
        put_borderWidth(value);
    DWORD color = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"clrBorder", &color)))
        put_clrBorder(color);
    if (SUCCEEDED(Util::Metadata::Get(node, L"roundWidth", &value)))
        m_roundWidth = value;
    if (SUCCEEDED(Util::Metadata::Get(node, L"roundHeight", &value)))
        m_roundHeight = value;
    atl::CComPtr<IFqDraw> fill;
    if (SUCCEEDED(Util::Metadata::GetElement(node, L"fill", &fill)) && fill)
        put_fill(fill);
    return S_OK;
}

HRESULT CFqShape::put_colorize(BOOL value)
{
    m_pen.SetColorize(value);
    CFqDraw::put_colorize(value);
    if (m_fill)
        m_fill->put_colorize(value);
    m_dirty = true;
    return S_OK;
}

HRESULT CFqShape::put_skinDraw(BOOL value)
{
    m_pen.SetSkin(value);
    CFqDraw::put_skinDraw(value);
    if (m_fill)
        m_fill->put_skinDraw(value);
    m_dirty = true;
    return S_OK;
}

HRESULT CFqShape::OnColorizeChanged()
{
    m_dirty = true;
    return S_OK;
}

HRESULT CFqShape::Draw(HPCANVAS canvas, const RECT *rect)
{
    if (!canvas || !rect)
        return E_INVALIDARG;
    if (m_dirty) {
        m_pen.Realize();
        m_dirty = false;
    }
    if (m_fill) {
        // One pixel is left free on each side for the border: a rectangle 0, 0, 10, 10 gives a
        // fill of 1, 1, 9, 9.
        RECT inner = {rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
        HDC hdc = GetCanvasHandle(canvas);
        if (m_shape == FQSHAPE_ROUNDRECT && hdc) {
            // A region leaves out its right and bottom edges, hence the + 1. The clip is needed
            // because the fill paints a plain rectangle, whose corners would stick out beyond the
            // rounded border.
            HRGN region = CreateRoundRectRgn(rect->left, rect->top, rect->right + 1, rect->bottom + 1, m_roundWidth,
                                             m_roundHeight);
            if (region) {
                CFqDCClipGuard clip(hdc, region);
                DeleteObject(region);
                m_fill->Draw(canvas, &inner);
            } else {
                // Without a region the fill is still painted, only with square corners.
                m_fill->Draw(canvas, &inner);
            }
        } else {
            m_fill->Draw(canvas, &inner);
        }
    }
    // The border comes after the fill and so lies on top of it. A shape value other than
    // FQSHAPE_ROUNDRECT gets the plain rectangle.
    HPEN pen = m_pen.GetPen();
    if (m_shape == FQSHAPE_ROUNDRECT) {
        SIZE corner = {m_roundWidth, m_roundHeight};
        GeoRoundRect(canvas, rect, &corner, pen, nullptr);
    } else {
        GeoRectangle(canvas, rect, pen, nullptr);
    }
    return S_OK;
}

HRESULT CFqShape::get_shape(int *value) { return FqGetProperty(value, m_shape); }

HRESULT CFqShape::put_shape(int value) { return FqSetProperty(m_shape, value); }

HRESULT CFqShape::get_fill(IFqDraw **value)
{
    if (!value)
        return E_POINTER;
    // The caller receives a reference of its own and must release it.
    return m_fill.CopyTo(value);
}

HRESULT CFqShape::put_fill(IFqDraw *value)
{
    atl::CComPtr<IFqDraw> fill;
    // Only a draw object can be a fill, whatever the caller's pointer claims to be.
    fill.QueryFrom(value);
    // A value that yields no draw object leaves this empty, which also drops the earlier fill.
    m_fill = std::move(fill);
    if (m_fill) {
        BOOL colorize = FALSE;
        // Both flags are reduced to 0 or 1 first, since a BOOL of -1 and one of 1 both mean true
        // and must not count as a difference. The fill's setter is called only when the states
        // really differ.
        if (SUCCEEDED(m_fill->get_colorize(&colorize)) && (colorize ? 1 : 0) != (m_colorize ? 1 : 0))
            m_fill->put_colorize(m_colorize ? TRUE : FALSE);
    }
    return S_OK;
}

HRESULT CFqShape::get_clrBorder(DWORD *value) { return FqGetProperty(value, m_pen.GetColor()); }

HRESULT CFqShape::put_clrBorder(DWORD value)
{
    m_pen.SetColor(value);
    m_dirty = true;
    return S_OK;
}

HRESULT CFqShape::get_borderWidth(int *value) { return FqGetProperty(value, m_pen.GetWidth()); }

HRESULT CFqShape::put_borderWidth(int value)
{
    m_pen.SetWidth(value);
    m_dirty = true;
    return S_OK;
}

HRESULT CFqShape::get_borderStyle(int *value) { return FqGetProperty(value, m_pen.GetStyle()); }

HRESULT CFqShape::put_borderStyle(int value)
{
    m_pen.SetStyle(value);
    m_dirty = true;
    return S_OK;
}

HRESULT CFqShape::get_roundHeight(int *value) { return FqGetProperty(value, m_roundHeight); }

// Draw reads the corner sizes afresh for both the clip region and the outline, and the pen does
// not depend on them, so no dirty flag is needed.
HRESULT CFqShape::put_roundHeight(int value) { return FqSetProperty(m_roundHeight, value); }

HRESULT CFqShape::get_roundWidth(int *value) { return FqGetProperty(value, m_roundWidth); }

HRESULT CFqShape::put_roundWidth(int value) { return FqSetProperty(m_roundWidth, value); }
