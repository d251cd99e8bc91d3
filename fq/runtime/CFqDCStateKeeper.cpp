#include "CFqDCStateKeeper.h"

CFqDCStateKeeper::CFqDCStateKeeper(HDC hdc, const RECT &rect)
    : m_hdc(hdc), m_clip(CreateRectRgn(0, 0, 0, 0)), m_textColor(GetTextColor(hdc)), m_bkColor(GetBkColor(hdc)),
      m_bkMode(GetBkMode(hdc)), m_rop2(GetROP2(hdc)), m_stretchMode(GetStretchBltMode(hdc)),
      m_polyFillMode(GetPolyFillMode(hdc)), m_mapMode(GetMapMode(hdc)), m_graphicsMode(GetGraphicsMode(hdc)),
      m_arcDirection(GetArcDirection(hdc)), m_charExtra(GetTextCharacterExtra(hdc)), m_textAlign(GetTextAlign(hdc)),
      m_layout(GetLayout(hdc)), m_viewportOrg(), m_windowOrg(), m_brushOrg(), m_position(), m_viewportExt(),
      m_windowExt(), m_transform(), m_brush(GetCurrentObject(hdc, OBJ_BRUSH)), m_pen(GetCurrentObject(hdc, OBJ_PEN)),
      m_bitmap(GetCurrentObject(hdc, OBJ_BITMAP))
{
    if (m_clip && GetClipRgn(hdc, m_clip) != 1) {
        DeleteObject(m_clip);
        m_clip = nullptr;
    }
    GetViewportOrgEx(hdc, &m_viewportOrg);
    GetWindowOrgEx(hdc, &m_windowOrg);
    GetViewportExtEx(hdc, &m_viewportExt);
    GetWindowExtEx(hdc, &m_windowExt);
    GetBrushOrgEx(hdc, &m_brushOrg);
    GetCurrentPositionEx(hdc, &m_position);
    if (m_graphicsMode == GM_ADVANCED)
        GetWorldTransform(hdc, &m_transform);
    if (m_mapMode == MM_TEXT && m_graphicsMode == GM_COMPATIBLE && m_layout == 0) {
        IntersectClipRect(hdc, rect.left, rect.top, rect.right, rect.bottom);
        return;
    }
    // Otherwise the rectangle is moved by the origins alone, as CFqDCClipGuard moves it.
    const POINT offset = {m_viewportOrg.x - m_windowOrg.x, m_viewportOrg.y - m_windowOrg.y};
    if (HRGN region = CreateRectRgn(rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
                                    rect.bottom + offset.y)) {
        ExtSelectClipRgn(hdc, region, RGN_AND);
        DeleteObject(region);
    }
}

CFqDCStateKeeper::~CFqDCStateKeeper()
{
    HDC dc = m_hdc;
    // The coordinate space first: the graphics mode and transform, then the mapping and its origins.
    if (GetGraphicsMode(dc) == GM_ADVANCED) {
        if (m_graphicsMode == GM_ADVANCED) {
            SetWorldTransform(dc, &m_transform);
        } else {
            ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
            SetGraphicsMode(dc, m_graphicsMode);
        }
    } else if (m_graphicsMode == GM_ADVANCED) {
        SetGraphicsMode(dc, GM_ADVANCED);
        SetWorldTransform(dc, &m_transform);
    }
    // A right-to-left layout switches the mapping to MM_ANISOTROPIC: the layout goes back first.
    if (GetLayout(dc) != m_layout)
        SetLayout(dc, m_layout);
    if (GetMapMode(dc) != m_mapMode)
        SetMapMode(dc, m_mapMode);
    if (m_mapMode == MM_ISOTROPIC || m_mapMode == MM_ANISOTROPIC) {
        SetWindowExtEx(dc, m_windowExt.cx, m_windowExt.cy, nullptr);
        SetViewportExtEx(dc, m_viewportExt.cx, m_viewportExt.cy, nullptr);
    }
    POINT now = {0, 0};
    GetWindowOrgEx(dc, &now);
    if (now.x != m_windowOrg.x || now.y != m_windowOrg.y)
        SetWindowOrgEx(dc, m_windowOrg.x, m_windowOrg.y, nullptr);
    GetViewportOrgEx(dc, &now);
    if (now.x != m_viewportOrg.x || now.y != m_viewportOrg.y)
        SetViewportOrgEx(dc, m_viewportOrg.x, m_viewportOrg.y, nullptr);
    GetBrushOrgEx(dc, &now);
    if (now.x != m_brushOrg.x || now.y != m_brushOrg.y)
        SetBrushOrgEx(dc, m_brushOrg.x, m_brushOrg.y, nullptr);
    GetCurrentPositionEx(dc, &now);
    if (now.x != m_position.x || now.y != m_position.y)
        MoveToEx(dc, m_position.x, m_position.y, nullptr);
    if (GetTextColor(dc) != m_textColor)
        SetTextColor(dc, m_textColor);
    if (GetBkColor(dc) != m_bkColor)
        SetBkColor(dc, m_bkColor);
    if (GetBkMode(dc) != m_bkMode)
        SetBkMode(dc, m_bkMode);
    if (GetROP2(dc) != m_rop2)
        SetROP2(dc, m_rop2);
    if (GetStretchBltMode(dc) != m_stretchMode)
        SetStretchBltMode(dc, m_stretchMode);
    if (GetPolyFillMode(dc) != m_polyFillMode)
        SetPolyFillMode(dc, m_polyFillMode);
    if (GetArcDirection(dc) != m_arcDirection)
        SetArcDirection(dc, m_arcDirection);
    if (GetTextCharacterExtra(dc) != m_charExtra)
        SetTextCharacterExtra(dc, m_charExtra);
    if (GetTextAlign(dc) != m_textAlign)
        SetTextAlign(dc, m_textAlign);
    if (m_bitmap && GetCurrentObject(dc, OBJ_BITMAP) != m_bitmap)
        SelectObject(dc, m_bitmap);
    if (m_brush && GetCurrentObject(dc, OBJ_BRUSH) != m_brush)
        SelectObject(dc, m_brush);
    if (m_pen && GetCurrentObject(dc, OBJ_PEN) != m_pen)
        SelectObject(dc, m_pen);
    SelectClipRgn(dc, m_clip);
    if (m_clip)
        DeleteObject(m_clip);
}

namespace {
thread_local HDC t_sharedFontDc = nullptr;
} // namespace

namespace Util {
namespace Fq {

HDC GetSharedFontDC() { return t_sharedFontDc; }
void SetSharedFontDC(HDC hdc) { t_sharedFontDc = hdc; }

} // namespace Fq
} // namespace Util
