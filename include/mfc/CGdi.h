// Geometry and GDI helpers: CPoint, CSize, CRect, CDC and its paint/client/window forms, and the GDI
// object wrappers (CBrush, CPen, CFont, CBitmap). Thin wrappers over the Windows calls; objects that
// own a handle delete it in their destructor unless it was detached.
#pragma once

#include "mfc/CObject.h"

// Gives the Windows geometry structs constructors and operators, and puts GDI handles into objects
// that look after them. The geometry classes add no fields to their structs, so they pass straight
// into Windows calls and are built straight from results. Graphics objects and DCs take a handle
// through Attach and give it up through Detach, and the inline Create functions go through Attach
// too. To draw, get a DC, select objects into it, and select the earlier ones back before the new
// ones are deleted.
class CWnd;

class CSize : public SIZE
{
public:
    CSize() { cx = cy = 0; }
    CSize(int x, int y)
    {
        cx = x;
        cy = y;
    }
    CSize(SIZE s)
    {
        cx = s.cx;
        cy = s.cy;
    }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
};

class CPoint : public POINT
{
public:
    CPoint() { x = y = 0; }
    CPoint(int ix, int iy)
    {
        x = ix;
        y = iy;
    }
    CPoint(POINT p)
    {
        x = p.x;
        y = p.y;
    }
    explicit CPoint(LPARAM lp)
    {
        // The short cast keeps the sign of mouse coordinates, which are negative left of or above
        // the origin: a low word of 0xFFF6 becomes -10 instead of 65526.
        x = short(LOWORD(lp));
        y = short(HIWORD(lp));
    }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    // Subtracting a size moves the point; subtracting another point, as below, gives the distance
    // between them as a CSize.
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
};

// Right and bottom lie just outside the area, so the width is right - left without adding 1. Width
// and Height turn negative when the edges are swapped; NormalizeRect puts them in order.
class CRect : public RECT
{
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& rc)
    {
        left = rc.left;
        top = rc.top;
        right = rc.right;
        bottom = rc.bottom;
    }
    // The pointer is dereferenced at once, so it must not be null.
    CRect(const RECT* prc) : CRect(*prc) {}
    CRect(POINT pt, SIZE sz)
    {
        left = pt.x;
        top = pt.y;
        right = pt.x + sz.cx;
        bottom = pt.y + sz.cy;
    }
    CRect(POINT tl, POINT br)
    {
        left = tl.x;
        top = tl.y;
        right = br.x;
        bottom = br.y;
    }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half: left 10 and right 21 give x 15.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // TRUE for a rectangle without area, such as 5, 5, 5, 9, whereas IsRectNull wants all four
    // values to be zero.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Points on the left and top edges are inside, points on the right and bottom edges are not.
    // Swapped edges contain no point.
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    // Both opposite sides move, so a width of 10 deflated by a dx of 3 leaves 4.
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    // Moves each edge inwards by its own amount without clamping, so amounts larger than the
    // rectangle leave its edges crossed.
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    void NormalizeRect()
    {
        if (left > right)
        {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom)
        {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }
    // Without an overlap the result is FALSE and this rectangle becomes empty.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    // An empty source is ignored, so a union can be built up starting from an empty rectangle.
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != FALSE; }
    bool operator!=(const RECT& rc) const { return !(*this == rc); }
};

class CGdiObject : public CObject
{
public:
    CGdiObject() : m_hObject(nullptr) {}
    ~CGdiObject() override { DeleteObject(); }
    HGDIOBJ m_hObject;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h)
    {
        // Refusing null turns a failed Create call into FALSE. An object holds one handle at a
        // time, so DeleteObject or Detach comes before the next Create.
        if (m_hObject || !h)
            return FALSE;
        m_hObject = h;
        return TRUE;
    }
    HGDIOBJ Detach()
    {
        HGDIOBJ h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject()
    {
        if (!m_hObject)
            return FALSE;
        BOOL r = ::DeleteObject(m_hObject);
        // Cleared whatever Windows answered, so the destructor does not delete the same handle
        // again. A pen or brush must be selected out of its DC first, or Windows refuses to delete
        // it.
        m_hObject = nullptr;
        return r;
    }
    int GetObject(int n, LPVOID p) const { return ::GetObjectW(m_hObject, n, p); }
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF cr) { CreateSolidBrush(cr); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF cr) { return Attach(::CreateSolidBrush(cr)); }
};

class CPen : public CGdiObject
{
public:
    CPen() = default;
    CPen(int style, int width, COLORREF cr) { CreatePen(style, width, cr); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF cr) { return Attach(::CreatePen(style, width, cr)); }
};

class CFont : public CGdiObject
{
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONTW* plf) { return Attach(::CreateFontIndirectW(plf)); }
    BOOL CreatePointFont(int nPointSize10, LPCWSTR face, HDC hdc = nullptr);
    int GetLogFont(LOGFONTW* plf) const { return GetObject(sizeof(LOGFONTW), plf); }
};

class CBitmap : public CGdiObject
{
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL LoadBitmap(UINT nID);
    BOOL CreateCompatibleBitmap(HDC hdc, int w, int h) { return Attach(::CreateCompatibleBitmap(hdc, w, h)); }
    int GetBitmap(BITMAP* p) const { return GetObject(sizeof(BITMAP), p); }
};

class CDC : public CObject
{
public:
    CDC() : m_hDC(nullptr), m_hAttribDC(nullptr) {}
    ~CDC() override
    {
        // Only a handle taken through Attach is deleted here. A DC from GetDC or BeginPaint has to
        // go back through ReleaseDC or EndPaint instead.
        if (m_hDC && m_bOwned)
            ::DeleteDC(m_hDC);
    }
    HDC m_hDC;
    HDC m_hAttribDC;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC h)
    {
        if (m_hDC || !h)
            return FALSE;
        m_hDC = m_hAttribDC = h;
        m_bOwned = true;
        return TRUE;
    }
    HDC Detach()
    {
        HDC h = m_hDC;
        m_hDC = m_hAttribDC = nullptr;
        m_bOwned = false;
        return h;
    }
    // A null pDC gives a memory DC matching the screen. A new memory DC holds a 1 by 1 monochrome
    // bitmap, so select a real one before drawing.
    BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
    BOOL DeleteDC()
    {
        if (!m_hDC)
            return FALSE;
        // Detach empties the fields before the deletion, so the destructor finds nothing left to
        // delete.
        BOOL r = ::DeleteDC(Detach());
        return r;
    }

    // A CDC for a handle the caller owns, valid until the calling thread next goes idle.
    static CDC* PASCAL FromHandle(HDC h);

    CGdiObject* SelectObject(CGdiObject* p);
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    // The inner cast picks the CGdiObject overload; without it the function would call itself. The
    // outer cast fits because selecting a font replaces a font, and likewise for the other kinds.
    CFont* SelectObject(CFont* p) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(p))); }
    CBrush* SelectObject(CBrush* p)
    {
        return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(p)));
    }
    CPen* SelectObject(CPen* p) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(p))); }
    CBitmap* SelectObject(CBitmap* p)
    {
        return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(p)));
    }
    int SaveDC() { return ::SaveDC(m_hDC); }
    // A negative n counts back from the latest SaveDC: -1 restores the most recent state.
    BOOL RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    int SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    void FillRect(LPCRECT prc, CBrush* pBrush) { ::FillRect(m_hDC, prc, pBrush ? HBRUSH(*pBrush) : nullptr); }
    void FillRect(LPCRECT prc, HBRUSH hbr) { ::FillRect(m_hDC, prc, hbr); }
    void FillSolidRect(LPCRECT prc, COLORREF c)
    {
        // Opaque text output with no characters fills the rectangle in the background colour, so
        // no brush is needed. The DC's own colour is put back afterwards.
        COLORREF old = ::SetBkColor(m_hDC, c);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, prc, nullptr, 0, nullptr);
        ::SetBkColor(m_hDC, old);
    }
    void FillSolidRect(int x, int y, int w, int h, COLORREF c)
    {
        // Width and height become edges: x 10 and w 30 give a right edge of 40.
        RECT rc = {x, y, x + w, y + h};
        FillSolidRect(&rc, c);
    }
    void FrameRect(LPCRECT prc, CBrush* pBrush)
    {
        ::FrameRect(m_hDC, prc, pBrush ? HBRUSH(*pBrush) : nullptr);
    }
    // Outlines with the selected pen and fills with the selected brush, leaving out the right and
    // bottom edges.
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT prc) { return ::Rectangle(m_hDC, prc->left, prc->top, prc->right, prc->bottom); }
    CPoint MoveTo(int x, int y)
    {
        POINT p;
        ::MoveToEx(m_hDC, x, y, &p);
        // The result is the position before the move, which a caller can use to go back.
        return CPoint(p);
    }
    // The end point itself is not drawn, but becomes the current position.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL TextOut(int x, int y, LPCWSTR psz, int n) { return ::TextOutW(m_hDC, x, y, psz, n); }
    // A length of -1 means null-terminated text. With DT_CALCRECT nothing is drawn and prc
    // receives the needed size.
    int DrawText(LPCWSTR psz, int n, LPRECT prc, UINT fmt) { return ::DrawTextW(m_hDC, psz, n, prc, fmt); }
    CSize GetTextExtent(LPCWSTR psz, int n) const
    {
        // Starts at zero so that a failed measurement gives an empty size.
        SIZE s = {0, 0};
        ::GetTextExtentPoint32W(m_hDC, psz, n, &s);
        return CSize(s);
    }
    // A null source suits raster operations that read none, such as PATCOPY or BLACKNESS.
    BOOL BitBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xs, ys, rop);
    }
    int GetDeviceCaps(int n) const { return ::GetDeviceCaps(m_hDC, n); }

protected:
    // Stays false until Attach, so a handle stored directly in m_hDC is not deleted by ~CDC.
    bool m_bOwned = false;
};

class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // EndPaint needs the same PAINTSTRUCT that BeginPaint filled; its rcPaint bounds the area to
    // redraw.
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    // ReleaseDC takes the window as well as the DC, so the handle has to be remembered.
    HWND m_hWnd;
};

class CWindowDC : public CDC
{
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
