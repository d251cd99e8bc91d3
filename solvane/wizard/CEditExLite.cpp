#include "CEditExLite.h"

BEGIN_MESSAGE_MAP(CEditExLite, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {
const COLORREF kDefaultBackground = RGB(192, 192, 192);
}

CEditExLite::CEditExLite() : m_color(kDefaultBackground)
{
    m_brush.CreateSolidBrush(m_color);
}

void CEditExLite::SetBkColor(COLORREF color)
{
    m_color = color;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(color);
    if (m_hWnd)
        Invalidate();
}

HBRUSH CEditExLite::CtlColor(CDC* pDC, UINT nCtlColor)
{
    // Read-only and disabled edits ask with the static kind; the parent answers for the others.
    if (nCtlColor != CTLCOLOR_STATIC)
        return nullptr;
    pDC->SetBkColor(m_color);
    return m_brush;
}
