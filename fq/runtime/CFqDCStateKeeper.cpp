#include "CFqDCStateKeeper.h"

CFqDCStateKeeper::CFqDCStateKeeper(HDC hdc, const RECT &rect, const POINT *windowOrg)
    : m_hdc(hdc), m_pass(CFqDCPassState::Idle(hdc)), m_own(), m_before(&m_own), m_clip(nullptr), m_ownsClip(false)
{
    const bool originLeft = m_pass && m_pass->OriginLeft();
    if (m_pass) {
        m_before = &m_pass->Before();
        m_clip = m_pass->Clip();
    } else {
        m_own.Read(hdc);
        m_clip = CreateRectRgn(0, 0, 0, 0);
        m_ownsClip = m_clip != nullptr;
        if (m_clip && GetClipRgn(hdc, m_clip) != 1) {
            DeleteObject(m_clip);
            m_clip = nullptr;
            m_ownsClip = false;
        }
    }
    // The rectangle in device coordinates, moved by the origins (with the identity mapping exactly
    // what IntersectClipRect would make of it), then selected through a region made once per pass:
    // IntersectClipRect makes and frees a region object of its own every time.
    const CFqDCPassState::State &before = *m_before;
    const POINT offset = {before.viewportOrg.x - before.windowOrg.x, before.viewportOrg.y - before.windowOrg.y};
    const RECT device = {rect.left + offset.x, rect.top + offset.y, rect.right + offset.x, rect.bottom + offset.y};
    HRGN scratch = m_pass ? m_pass->Scratch() : nullptr;
    HRGN region = scratch;
    if (scratch)
        SetRectRgn(scratch, device.left, device.top, device.right, device.bottom);
    else
        region = CreateRectRgn(device.left, device.top, device.right, device.bottom);
    if (region) {
        // In a pass the DC may still hold the last keeper's clip: the clip is made whole here. Without
        // a clip before the rectangle is the clip; with one, the clip within it.
        if (m_pass && m_clip) {
            CombineRgn(region, region, m_clip, RGN_AND);
            SelectClipRgn(hdc, region);
        } else if (m_clip) {
            ExtSelectClipRgn(hdc, region, RGN_AND);
        } else {
            SelectClipRgn(hdc, region);
        }
        if (region != scratch)
            DeleteObject(region);
    } else if (m_pass) {
        m_pass->Settle(); // no region to clip with: at least not the last keeper's clip
    }
    if (windowOrg || originLeft) {
        const POINT wanted = windowOrg ? *windowOrg : before.windowOrg;
        POINT now = {0, 0};
        GetWindowOrgEx(hdc, &now);
        if (now.x != wanted.x || now.y != wanted.y)
            SetWindowOrgEx(hdc, wanted.x, wanted.y, nullptr);
    }
    if (m_pass)
        m_pass->Enter();
}

CFqDCStateKeeper::~CFqDCStateKeeper()
{
    HDC dc = m_hdc;
    const CFqDCPassState::State &before = *m_before;
    // The coordinate space first: the graphics mode and transform, then the mapping and its origins.
    if (GetGraphicsMode(dc) == GM_ADVANCED) {
        if (before.graphicsMode == GM_ADVANCED) {
            SetWorldTransform(dc, &before.transform);
        } else {
            ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
            SetGraphicsMode(dc, before.graphicsMode);
        }
    } else if (before.graphicsMode == GM_ADVANCED) {
        SetGraphicsMode(dc, GM_ADVANCED);
        SetWorldTransform(dc, &before.transform);
    }
    // A right-to-left layout switches the mapping to MM_ANISOTROPIC: the layout goes back first.
    if (GetLayout(dc) != before.layout)
        SetLayout(dc, before.layout);
    if (GetMapMode(dc) != before.mapMode)
        SetMapMode(dc, before.mapMode);
    if (before.mapMode == MM_ISOTROPIC || before.mapMode == MM_ANISOTROPIC) {
        SetWindowExtEx(dc, before.windowExt.cx, before.windowExt.cy, nullptr);
        SetViewportExtEx(dc, before.viewportExt.cx, before.viewportExt.cy, nullptr);
    }
    // In a pass the window origin and the clip stay for the next keeper to set, or for the pass to put back.
    POINT now = {0, 0};
    GetWindowOrgEx(dc, &now);
    const bool originMoved = now.x != before.windowOrg.x || now.y != before.windowOrg.y;
    if (originMoved && !m_pass)
        SetWindowOrgEx(dc, before.windowOrg.x, before.windowOrg.y, nullptr);
    GetViewportOrgEx(dc, &now);
    if (now.x != before.viewportOrg.x || now.y != before.viewportOrg.y)
        SetViewportOrgEx(dc, before.viewportOrg.x, before.viewportOrg.y, nullptr);
    GetBrushOrgEx(dc, &now);
    if (now.x != before.brushOrg.x || now.y != before.brushOrg.y)
        SetBrushOrgEx(dc, before.brushOrg.x, before.brushOrg.y, nullptr);
    GetCurrentPositionEx(dc, &now);
    if (now.x != before.position.x || now.y != before.position.y)
        MoveToEx(dc, before.position.x, before.position.y, nullptr);
    if (GetTextColor(dc) != before.textColor)
        SetTextColor(dc, before.textColor);
    if (GetBkColor(dc) != before.bkColor)
        SetBkColor(dc, before.bkColor);
    if (GetBkMode(dc) != before.bkMode)
        SetBkMode(dc, before.bkMode);
    if (GetROP2(dc) != before.rop2)
        SetROP2(dc, before.rop2);
    if (GetStretchBltMode(dc) != before.stretchMode)
        SetStretchBltMode(dc, before.stretchMode);
    if (GetPolyFillMode(dc) != before.polyFillMode)
        SetPolyFillMode(dc, before.polyFillMode);
    if (GetArcDirection(dc) != before.arcDirection)
        SetArcDirection(dc, before.arcDirection);
    if (GetTextCharacterExtra(dc) != before.charExtra)
        SetTextCharacterExtra(dc, before.charExtra);
    if (GetTextAlign(dc) != before.textAlign)
        SetTextAlign(dc, before.textAlign);
    if (before.bitmap && GetCurrentObject(dc, OBJ_BITMAP) != before.bitmap)
        SelectObject(dc, before.bitmap);
    if (before.brush && GetCurrentObject(dc, OBJ_BRUSH) != before.brush)
        SelectObject(dc, before.brush);
    if (before.pen && GetCurrentObject(dc, OBJ_PEN) != before.pen)
        SelectObject(dc, before.pen);
    if (m_pass) {
        m_pass->Leave(originMoved);
        return;
    }
    SelectClipRgn(dc, m_clip);
    if (m_ownsClip)
        DeleteObject(m_clip);
}

namespace Util {
namespace Fq {

HDC GetSharedFontDC() { return CFqDCPassState::Innermost(); }

} // namespace Fq
} // namespace Util
