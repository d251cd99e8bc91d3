// The background of a control's current visual state, cross-faded from the previous one: the blend
// draw holds the previous background underneath and the new one on top, whose opacity rises from 0
// to full in one 200 ms fade (or is full at once without a fade). Derived controls install the blend
// (as IFqDraw) as their frame background. The blend is made when first asked for or first shown
// (most controls never show a state background). Without the drawing module no blend is made and
// only the current background is kept.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqDraw.h"
#include "FqFrame.h"

class CFqStateBlend {
public:
    CFqStateBlend();
    ~CFqStateBlend();

    // Shows the draw (or none), faded in over the previous one when fade is set. Switching to the
    // draw already shown does nothing (a running fade goes on).
    void SwitchTo(IFqDraw *draw, BOOL fade);
    // Sets the colorize flag of both draws the blend holds.
    void SetColorize(BOOL on);

    // The background of the current state, borrowed.
    IFqDraw *GetCurrent() const { return m_current; }
    // The blend draw, borrowed; null when none could be made.
    IFqBlendDraw *GetBlend();

private:
    CFqStateBlend(const CFqStateBlend &) = delete;
    CFqStateBlend &operator=(const CFqStateBlend &) = delete;

    // Makes the blend once; false when it cannot be made.
    bool EnsureBlend();

    atl::CComPtr<IFqBlendDraw> m_blend;
    bool m_made = false; // the blend was asked for once
    atl::CComPtr<IFqDraw> m_current;
    bool m_timed = false; // the blend has its fade time
};
