// The background of a control's current visual state, cross-faded from the previous one when asked.
// The blend draw comes from the object registry; without one (no drawing module) only the current
// background is kept.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqDraw.h"
#include "FqFrame.h"

class CFqStateBlend {
public:
    CFqStateBlend();
    ~CFqStateBlend();

    // Shows the draw (or none), faded in when fade is set.
    void SwitchTo(IFqDraw *draw, BOOL fade);
    void SetColorize(BOOL on);

    // The background of the current state, borrowed.
    IFqDraw *GetCurrent() const { return m_current; }
    // The blend draw (as its own interface, null when none could be made), borrowed.
    IUnknown *GetBlend() const { return m_blend; }

private:
    CFqStateBlend(const CFqStateBlend &) = delete;
    CFqStateBlend &operator=(const CFqStateBlend &) = delete;

    atl::CComPtr<IUnknown> m_blend;
    atl::CComPtr<IFqDraw> m_current;
};
