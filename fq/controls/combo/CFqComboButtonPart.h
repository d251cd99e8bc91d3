// The combo box's drop button: one draw object per state (normal, highlight, pushed), painted in the
// rectangle the box keeps for it and measured by the first draw that measures.
#pragma once

#include "atl/ComPtr.h"
#include "FqDraw.h"

class CFqFrame;

class CFqComboButtonPart {
public:
    enum { kNormal = 0, kHighlight = 1, kPushed = 2, kStates = 3 };

    // A draw that does not colorize by itself follows the box's colorizeBackground, as a frame's
    // background does: else the button kept its colours under colorize and skins.
    HRESULT Paint(UINT_PTR canvas, RECT rect, CFqFrame &box);
    // E_FAIL when no draw measures.
    HRESULT CalcSize(SIZE *size);
    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }
    void SetDraw(int state, IFqDraw *draw);
    IFqDraw *GetDraw(int state) const; // borrowed
    void Destroy();

private:
    int m_state = kNormal;
    atl::CComPtr<IFqDraw> m_draws[kStates];
};
