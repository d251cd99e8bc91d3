/*
 * Takes a snapshot of a DC once and tracks what the keepers working on that DC leave behind. The
 * constructor settles the outer passes before it reads and lists itself, Enter and Leave keep a
 * count and two flags, and Settle acts on the flags once the count is zero.
 */
#include "CFqDCPassState.h"

namespace {
constexpr size_t kMaxPasses = 16; // passes nest once or twice; a deeper one runs unlisted
thread_local CFqStackScopes<CFqDCPassState, kMaxPasses> t_passes;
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
    // Outside GM_ADVANCED the transform stays all zero, which is not the identity: check
    // graphicsMode before using it.
    if (graphicsMode == GM_ADVANCED)
        GetWorldTransform(hdc, &transform);
    brush = GetCurrentObject(hdc, OBJ_BRUSH);
    pen = GetCurrentObject(hdc, OBJ_PEN);
    bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
}

CFqDCPassState::CFqDCPassState(HDC hdc) : m_hdc(hdc), m_clip(nullptr), m_state()
{
    // Keepers made while this pass runs do not see the outer ones: their DCs get their state back now.
    SettleAll();
    if (hdc) {
        m_state.Read(hdc);
        m_clip = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn answers 1 only when the DC has a clip region. A null m_clip then stands for
        // "no clip", and SelectClipRgn with null restores just that.
        if (m_clip && GetClipRgn(hdc, m_clip) != 1) {
            DeleteObject(m_clip);
            m_clip = nullptr;
        }
    }
    t_passes.Push(this);
}

CFqDCPassState::~CFqDCPassState()
{
    // Settling needs m_clip, so the region is deleted only afterwards; SelectClipRgn works with a
    // copy.
    Settle();
    t_passes.Pop(this);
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

void CFqDCPassState::Enter()
{
    ++m_open;
    m_clipLeft = m_originLeft = false;
}

void CFqDCPassState::Leave(bool originLeft)
{
    --m_open;
    m_clipLeft = true;
    m_originLeft = originLeft;
}

void CFqDCPassState::Settle()
{
    if (m_open != 0)
        return;
    if (m_clipLeft)
        SelectClipRgn(m_hdc, m_clip);
    if (m_originLeft)
        SetWindowOrgEx(m_hdc, m_state.windowOrg.x, m_state.windowOrg.y, nullptr);
    // Cleared so that a second Settle does nothing.
    m_clipLeft = m_originLeft = false;
}

void CFqDCPassState::SettleAll()
{
    t_passes.ForEach([](CFqDCPassState *pass) { pass->Settle(); });
}

CFqDCPassState *CFqDCPassState::Idle(HDC hdc)
{
    if (!hdc)
        return nullptr;
    CFqDCPassState *pass = t_passes.Innermost();
    // Only the innermost pass is looked at: while an inner pass over another DC runs, the outer DC
    // gets null here.
    return pass && pass->m_hdc == hdc && pass->m_open == 0 ? pass : nullptr;
}

HDC CFqDCPassState::Innermost()
{
    CFqDCPassState *pass = t_passes.Innermost();
    return pass ? pass->m_hdc : nullptr;
}
