#include "CFqComboButtonPart.h"

#include "elements/controls/FqControlSupport.h"

HRESULT CFqComboButtonPart::Paint(UINT_PTR canvas, RECT rect)
{
    IFqDraw *draw = GetDraw(m_state);
    if (!draw || !canvas)
        return S_OK;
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
    return state >= 0 && state < kStates ? m_draws[state].p : m_draws[kNormal].p;
}

void CFqComboButtonPart::Destroy()
{
    for (atl::CComPtr<IFqDraw> &draw : m_draws)
        draw = nullptr;
}
