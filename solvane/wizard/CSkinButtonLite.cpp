/*
 * Draws a push button from skin bitmaps, with its state worked out afresh at each paint.
 * LoadBitmaps fills the four handles and switches the window to owner draw; from then on each
 * reflected draw request reaches DrawItem, which picks one image, hands it to PaintStretched and
 * writes the caption over it. The mouse handlers draw nothing themselves: they update the tracking
 * and toggle flags and invalidate the button.
 */
#include "CSkinButtonLite.h"

#include "WizardResource.h"

#include "mfc/CWinApp.h"

#include <initializer_list>

BEGIN_MESSAGE_MAP(CSkinButtonLite, CButton)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

namespace {

HBITMAP LoadSkinBitmap(UINT id)
{
    return static_cast<HBITMAP>(
        ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
}

}  // namespace

CSkinButtonLite::CSkinButtonLite()
    : m_alternate(FALSE), m_flat(FALSE), m_tracking(FALSE), m_roundCorners(FALSE), m_toggleMode(FALSE),
      m_toggled(FALSE), m_bitmapsLoaded(FALSE), m_normal(nullptr), m_hover(nullptr), m_pressed(nullptr),
      m_alternateBitmap(nullptr)
{
}

CSkinButtonLite::~CSkinButtonLite()
{
    FreeBitmaps();
}

void CSkinButtonLite::FreeBitmaps()
{
    // Each handle is nulled after deletion, so this can run again from LoadBitmaps or the
    // destructor.
    for (HBITMAP* p : {&m_normal, &m_hover, &m_pressed, &m_alternateBitmap})
    {
        if (*p)
            ::DeleteObject(*p);
        *p = nullptr;
    }
    m_bitmapsLoaded = FALSE;
}

void CSkinButtonLite::LoadBitmaps()
{
    // Both PreSubclassWindow and OnCreate come here; freeing first keeps a second load from
    // leaking the bitmaps of the first.
    FreeBitmaps();
    m_normal = LoadSkinBitmap(IDB_SKINBTN_NORMAL);
    m_hover = LoadSkinBitmap(IDB_SKINBTN_HOVER);
    m_pressed = LoadSkinBitmap(IDB_SKINBTN_PRESSED);
    m_alternateBitmap = LoadSkinBitmap(IDB_SKINBTN_ALTERNATE);
    // All four or none: with one missing the style is left alone and Windows goes on drawing the
    // button.
    m_bitmapsLoaded = m_normal && m_hover && m_pressed && m_alternateBitmap;
    if (m_bitmapsLoaded && m_hWnd)
        ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CSkinButtonLite::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    LoadBitmaps();
}

int CSkinButtonLite::OnCreate(LPCREATESTRUCTW cs)
{
    const int r = CButton::OnCreate(cs);
    LoadBitmaps();
    return r;
}

BOOL CSkinButtonLite::OnEraseBkgnd(CDC*)
{
    // The button type is a single value under BS_TYPEMASK, so setting another type, such as the
    // default push button, removes owner draw; it is put back here.
    if (m_bitmapsLoaded && (GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW)
        ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    return TRUE;
}

void CSkinButtonLite::SetRoundCorner()
{
    m_roundCorners = TRUE;
    if (m_hWnd)
        Invalidate();
}

void CSkinButtonLite::PaintStretched(HDC dc, const RECT& rc, HBITMAP bitmap)
{
    BITMAP bm = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(bm), &bm))
        return;
    // The bitmap is selected into a memory DC to be the source of the copies; the old object goes
    // back before that DC is deleted.
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width == bm.bmWidth && height == bm.bmHeight)
    {
        ::BitBlt(dc, rc.left, rc.top, width, height, mem, 0, 0, SRCCOPY);
    }
    else
    {
        ::BitBlt(dc, rc.left, rc.top, EDGE_COLUMNS, bm.bmHeight, mem, 0, 0, SRCCOPY);
        ::BitBlt(dc, rc.right - EDGE_COLUMNS, rc.top, EDGE_COLUMNS, bm.bmHeight, mem, bm.bmWidth - EDGE_COLUMNS, 0,
                 SRCCOPY);
        // Start of the strip taken from the centre of the bitmap: for a width of 60 it is 30 - 5 =
        // 25, so columns 25 to 34 are repeated.
        const int middle = bm.bmWidth / 2 - MIDDLE_COLUMNS / 2;
        for (int x = rc.left + EDGE_COLUMNS; x < rc.right - EDGE_COLUMNS; x += MIDDLE_COLUMNS)
        {
            // The last strip is cut so that it does not run over the right edge: in a rectangle
            // from 0 to 98 the middle ends at 93, and the strip at x = 85 is 8 columns wide.
            const int w = x + MIDDLE_COLUMNS > rc.right - EDGE_COLUMNS ? rc.right - EDGE_COLUMNS - x : MIDDLE_COLUMNS;
            ::BitBlt(dc, x, rc.top, w, bm.bmHeight, mem, middle, 0, SRCCOPY);
        }
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

void CSkinButtonLite::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    HDC dc = dis->hDC;
    const RECT rc = dis->rcItem;
    // The saved state brings back the clip region, text colour and background mode together at the
    // end.
    const int saved = ::SaveDC(dc);
    HRGN region = nullptr;
    if (m_roundCorners)
    {
        // The region excludes its right and bottom border, hence the extra 1 on both sizes.
        region = ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, CORNER_ELLIPSE,
                                      CORNER_ELLIPSE);
        ::SelectClipRgn(dc, region);
    }
    // The window rectangle and the cursor are both in screen coordinates, so they compare
    // directly.
    RECT window = {};
    ::GetWindowRect(m_hWnd, &window);
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    BOOL hover = ::PtInRect(&window, cursor);
    // The high bit of GetKeyState means the key is down. A toggled button looks pressed wherever
    // the mouse is.
    BOOL pressed = ((::GetKeyState(VK_LBUTTON) & 0x8000) && hover) || m_toggled;
    if (m_flat)
        hover = pressed = FALSE;
    // Pressed wins over hover, and hover over the alternate image; a flat button therefore shows
    // just the alternate or the normal one.
    HBITMAP image = pressed ? m_pressed : hover ? m_hover : m_alternate ? m_alternateBitmap : m_normal;
    PaintStretched(dc, rc, image);

    wchar_t raw[256] = {};
    ::GetWindowTextW(m_hWnd, raw, ARRAYSIZE(raw));
    CString text;
    // TextOutW would draw the mnemonic mark as a character, so "&Next" is reduced to "Next".
    for (const wchar_t* p = raw; *p; ++p)
        if (*p != L'&')
            text += *p;
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    SIZE extent = {};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
    // Centres the caption: in a 100 wide button a 40 wide text starts at 50 - 20 + 1 = 31, or at
    // 32 while pressed, when it moves one pixel right and down.
    int x = (rc.left + rc.right) / 2 - extent.cx / 2 + 1;
    int y = (rc.top + rc.bottom) / 2 - extent.cy / 2;
    if (pressed)
    {
        ++x;
        ++y;
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    if (dis->itemState & ODS_DISABLED)
        ::DrawStateW(dc, nullptr, nullptr, LPARAM(text.GetString()), WPARAM(text.GetLength()), x, y, extent.cx,
                     extent.cy, DST_TEXT | DSS_DISABLED);
    else
        ::TextOutW(dc, x, y, text.GetString(), text.GetLength());
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::RestoreDC(dc, saved);
    if (region)
        ::DeleteObject(region);
}

void CSkinButtonLite::OnMouseMove(UINT flags, CPoint pt)
{
    CButton::OnMouseMove(flags, pt);
    // A leave request is good for one WM_MOUSELEAVE, so OnMouseLeave clears the flag and the next
    // move asks again. The flag also limits the repaint to the moment the mouse enters.
    if (!m_tracking)
    {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
        m_tracking = ::TrackMouseEvent(&tme);
        Invalidate(FALSE);
    }
}

void CSkinButtonLite::OnMouseLeave()
{
    m_tracking = FALSE;
    Invalidate(FALSE);
}

void CSkinButtonLite::OnLButtonDown(UINT flags, CPoint pt)
{
    CButton::OnLButtonDown(flags, pt);
    Invalidate(FALSE);
}

void CSkinButtonLite::OnLButtonUp(UINT flags, CPoint pt)
{
    // Flipped before the base handling, which is where the button reports its click, so a click
    // handler reading IsToggled gets the new state.
    if (m_toggleMode)
        m_toggled = !m_toggled;
    CButton::OnLButtonUp(flags, pt);
    if (!m_toggled)
        Invalidate(FALSE);
}
