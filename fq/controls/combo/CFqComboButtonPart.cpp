/*
 * Chooses a draw object by button state for painting, and measures the slots in order until one
 * gives a size.
 */
#include "CFqComboButtonPart.h"

#include "elements/controls/FqControlSupport.h"
#include "elements/frames/CFqFrame.h"

HRESULT CFqComboButtonPart::Paint(UINT_PTR canvas, RECT rect, CFqFrame &box)
{
    IFqDraw *draw = GetDraw(m_state);
    if (!draw || !canvas)
        return S_OK;
    BOOL colorize = TRUE, colorizeBackground = TRUE;
    draw->get_colorize(&colorize);
    box.get_colorizeBackground(&colorizeBackground);
    // The switch is written into the draw object itself and stays on after this paint.
    if (!colorize && colorizeBackground)
        draw->put_colorize(TRUE);
    return draw->Draw(canvas, &rect);
}

HRESULT CFqComboButtonPart::CalcSize(SIZE *size)
{
    if (!size)
        return E_POINTER;
    for (const atl::CComPtr<IFqDraw> &draw : m_draws)
        if (draw && SUCCEEDED(CalcSizeOfPart(draw, -1, -1, size)))
            return S_OK;
    return E_FAIL;
}

void CFqComboButtonPart::SetDraw(int state, IFqDraw *draw)
{
    if (state >= 0 && state < kStates)
        m_draws[state] = draw;
}

IFqDraw *CFqComboButtonPart::GetDraw(int state) const
{
    // A state out of range falls back to the normal draw. A valid state with an empty slot gives
    // null, and Paint then draws nothing.
    return state >= 0 && state < kStates ? m_draws[state].p : m_draws[kNormal].p;
}

void CFqComboButtonPart::Destroy()
{
    for (atl::CComPtr<IFqDraw> &draw : m_draws)
        draw = nullptr;
}
