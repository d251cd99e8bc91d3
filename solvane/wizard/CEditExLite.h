// An edit control whose read-only or disabled background has a chosen colour.
#pragma once

#include "mfc/CControls.h"
#include "mfc/CGdi.h"

class CEditExLite : public CEdit
{
public:
    CEditExLite();

    void SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_color; }

    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

protected:
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_color;
    CBrush m_brush;
};
