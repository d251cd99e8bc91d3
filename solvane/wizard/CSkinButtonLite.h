// An owner-drawn push button painted from four bitmaps (normal, hover, pressed, alternate), stretched
// horizontally to any width; a missing bitmap leaves it an ordinary push button.
#pragma once

#include "mfc/CControls.h"
#include "mfc/CGdi.h"

class CSkinButtonLite : public CButton
{
public:
    // Columns kept at each edge, and the middle strip repeated between them.
    enum
    {
        EDGE_COLUMNS = 5,
        MIDDLE_COLUMNS = 10,
        CORNER_ELLIPSE = 5,
    };

    CSkinButtonLite();
    ~CSkinButtonLite() override;

    void SetRoundCorner();
    void SetToggle(BOOL on)
    {
        m_toggleMode = on;
        m_toggled = FALSE;
    }
    BOOL IsToggled() const { return m_toggled; }
    BOOL AreBitmapsLoaded() const { return m_bitmapsLoaded; }

    // Paints the bitmap into rc of dc: one copy when the sizes match, else edges kept and the middle
    // repeated (no vertical scaling).
    static void PaintStretched(HDC dc, const RECT& rc, HBITMAP bitmap);

    BOOL m_alternate;
    BOOL m_flat;

    void DrawItem(LPDRAWITEMSTRUCT dis);

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCTW cs);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);

    DECLARE_MESSAGE_MAP()

private:
    void LoadBitmaps();
    void FreeBitmaps();

    BOOL m_tracking;
    BOOL m_roundCorners;
    BOOL m_toggleMode;
    BOOL m_toggled;
    BOOL m_bitmapsLoaded;
    HBITMAP m_normal;
    HBITMAP m_hover;
    HBITMAP m_pressed;
    HBITMAP m_alternateBitmap;
};
