/*
 * Paints one owned bitmap at the top left of a child window; LoadBitmap may come before or after
 * Create, as it repaints only once a window exists.
 */
#include "CNqUpdateADWnd.h"

#include "mfc/CWinApp.h"

BEGIN_MESSAGE_MAP(CNqUpdateADWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CNqUpdateADWnd::~CNqUpdateADWnd()
{
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
}

BOOL CNqUpdateADWnd::Create(const RECT& rc, CWnd* parent, UINT id)
{
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
    return CWnd::Create(cls, L"", WS_CHILD | WS_VISIBLE, rc, parent, id);
}

BOOL CNqUpdateADWnd::LoadBitmap(UINT id)
{
    HBITMAP b = static_cast<HBITMAP>(
        ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
    // The old bitmap is released only after the new one has loaded, so a failure keeps the current
    // picture.
    if (!b)
        return FALSE;
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = b;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CNqUpdateADWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    BITMAP bm = {};
    if (m_bitmap && ::GetObjectW(m_bitmap, sizeof(bm), &bm))
    {
        HDC mem = ::CreateCompatibleDC(dc);
        // The bitmap must leave the memory DC before that is deleted.
        HGDIOBJ old = ::SelectObject(mem, m_bitmap);
        ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    ::EndPaint(m_hWnd, &ps);
}
