#include "CFqDCPassState.h"

namespace {
thread_local CFqDCPassState *t_pass = nullptr;
} // namespace

void CFqDCPassState::State::Read(HDC hdc)
{
    textColor = GetTextColor(hdc);
    bkColor = GetBkColor(hdc);
    bkMode = GetBkMode(hdc);
    rop2 = GetROP2(hdc);
    stretchMode = GetStretchBltMode(hdc);
    polyFillMode = GetPolyFillMode(hdc);
    mapMode = GetMapMode(hdc);
    graphicsMode = GetGraphicsMode(hdc);
    arcDirection = GetArcDirection(hdc);
    charExtra = GetTextCharacterExtra(hdc);
    textAlign = GetTextAlign(hdc);
    layout = GetLayout(hdc);
    viewportOrg = windowOrg = brushOrg = position = POINT{0, 0};
    viewportExt = windowExt = SIZE{0, 0};
    transform = XFORM{};
    GetViewportOrgEx(hdc, &viewportOrg);
    GetWindowOrgEx(hdc, &windowOrg);
    GetViewportExtEx(hdc, &viewportExt);
    GetWindowExtEx(hdc, &windowExt);
    GetBrushOrgEx(hdc, &brushOrg);
    GetCurrentPositionEx(hdc, &position);
    if (graphicsMode == GM_ADVANCED)
        GetWorldTransform(hdc, &transform);
    brush = GetCurrentObject(hdc, OBJ_BRUSH);
    pen = GetCurrentObject(hdc, OBJ_PEN);
    bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
}

CFqDCPassState::CFqDCPassState(HDC hdc) : m_hdc(hdc), m_clip(nullptr), m_state(), m_outer(t_pass)
{
    if (hdc) {
        m_state.Read(hdc);
        m_clip = CreateRectRgn(0, 0, 0, 0);
        if (m_clip && GetClipRgn(hdc, m_clip) != 1) {
            DeleteObject(m_clip);
            m_clip = nullptr;
        }
    }
    t_pass = this;
}

CFqDCPassState::~CFqDCPassState()
{
    t_pass = m_outer;
    if (m_clip)
        DeleteObject(m_clip);
    if (m_scratch)
        DeleteObject(m_scratch);
}

HRGN CFqDCPassState::Scratch()
{
    if (!m_scratch)
        m_scratch = CreateRectRgn(0, 0, 0, 0);
    return m_scratch;
}

CFqDCPassState *CFqDCPassState::Idle(HDC hdc)
{
    CFqDCPassState *pass = t_pass;
    return hdc && pass && pass->m_hdc == hdc && pass->m_open == 0 ? pass : nullptr;
}
