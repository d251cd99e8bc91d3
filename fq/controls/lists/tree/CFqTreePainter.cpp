/*
 * Paints the tree window and answers the custom-draw notifications the control sends meanwhile.
 * Paint takes PaintOwn when a background draw is set, otherwise PaintNative, where the control
 * draws into a bitmap and CustomDraw repaints each label over it. Both routes end in PaintLabel,
 * which takes text, selection and images from the window and its stores. BeginState and EndState
 * must bracket the drawing, because the colours, focus and shared canvas in m_state hold only
 * between them.
 */
#include "CFqTreePainter.h"

#include "controls/lists/FqNativeListKit.h"
#include "fq/FqObjectApi.h"
#include "CFqTreeViewWnd.h"

namespace {

const DWORD kGrayText = 0xFF808080u;
const DWORD kBlackText = 0xFF000000u;
const int kTextPad = 8;
const int kImageGap = 2;
const UINT kLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

// Rectangles that merely touch do not meet: rows 0 to 10 and 10 to 20 share no pixel.
bool Meets(const RECT &a, const RECT &b)
{
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

RECT TextRect(HWND tree, DWORD item, bool *ok)
{
    return FqTreeItemRect(tree, reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(item)), TRUE, ok);
}

} // namespace

CFqTreePainter::CFqTreePainter() : m_styleValid(false), m_fullRow(false), m_showSelAlways(false), m_painting(false)
{
    Util::Fq::CreateObject(IID_IFqFontString, m_text);
    if (m_text) {
        m_text->put_format(kLabelFormat);
        // This is the measuring side of the same object, so CalcSize refers to the text last put
        // into m_text.
        m_measure.QueryFrom(m_text);
    }
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqBrush, m_brush)) && m_brush)
        m_brush->put_drawType(0);
}

CFqTreePainter::~CFqTreePainter()
{
    Release();
}

// May run more than once: the window's destructor calls it and the painter's own destructor calls
// it again. Without m_text, PaintLabel draws nothing.
void CFqTreePainter::Release()
{
    m_measure = nullptr;
    m_text = nullptr;
    m_brush = nullptr;
    m_band = nullptr;
    m_background = nullptr;
}

// Style bits are read once and kept until StyleChanged is called, so a change of window style must
// be followed by that call.
void CFqTreePainter::CacheStyle(CFqTreeViewWnd &wnd)
{
    if (m_styleValid)
        return;
    const LONG style = ::GetWindowLongW(wnd.m_hWnd, GWL_STYLE);
    m_fullRow = (style & TVS_FULLROWSELECT) != 0;
    m_showSelAlways = (style & TVS_SHOWSELALWAYS) != 0;
    m_styleValid = true;
}

void CFqTreePainter::BeginState(CFqTreeViewWnd &wnd, const RECT &paint)
{
    m_state = PaintState();
    m_state.paint = paint;
    m_state.focus = ::GetFocus() == wnd.m_hWnd;
    // The control answers -1 while it uses the system's window colour, which then has to be looked
    // up.
    const LRESULT background = ::SendMessageW(wnd.m_hWnd, TVM_GETBKCOLOR, 0, 0);
    m_state.background = FqArgbFromColorref(background == -1 ? ::GetSysColor(COLOR_WINDOW)
                                                            : static_cast<COLORREF>(background));
    // Without a band of its own a selected label sits on the system's highlight, which stays readable
    // whatever the tree's background is.
    m_state.highlight = FqArgbFromColorref(::GetSysColor(COLOR_HIGHLIGHT));
    m_state.highlightText = FqArgbFromColorref(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    m_painting = true;
    CacheStyle(wnd);
}

void CFqTreePainter::EndState()
{
    // The canvas was made over the paint's device context, so it must go before the caller deletes
    // that context.
    if (m_state.canvas)
        DeleteCanvas(m_state.canvas);
    m_state = PaintState();
    m_painting = false;
}

void CFqTreePainter::Paint(CFqTreeViewWnd &wnd)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(wnd.m_hWnd, &ps);
    if (!dc)
        return;
    const RECT update = ps.rcPaint;
    // An empty update still goes through BeginPaint and EndPaint, which validate the window;
    // otherwise WM_PAINT would keep coming.
    if (!IsRectEmpty(&update)) {
        if (m_background)
            PaintOwn(wnd, dc, update);
        else
            PaintNative(wnd, dc, update);
    }
    ::EndPaint(wnd.m_hWnd, &ps);
}

void CFqTreePainter::PaintNative(CFqTreeViewWnd &wnd, HDC target, const RECT &update)
{
    const int width = update.right - update.left, height = update.bottom - update.top;
    HDC memory = ::CreateCompatibleDC(target);
    HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(target, width, height) : nullptr;
    if (!bitmap) {
        if (memory)
            ::DeleteDC(memory);
        return;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // Shifts the origin so that drawing keeps using client coordinates. For an update from
    // (100,50) to (300,90) the bitmap is 200 by 40, and client point (100,50) lands on its pixel
    // (0,0).
    POINT oldOrigin;
    ::SetViewportOrgEx(memory, -update.left, -update.top, &oldOrigin);
    BeginState(wnd, update);
    // Set after BeginState, which resets the whole state. CustomDraw recognises this paint by the
    // context.
    m_state.dc = memory;
    // The control paints into the bitmap and sends its custom-draw notifications on the way.
    wnd.DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
    EndState();
    ::SetViewportOrgEx(memory, oldOrigin.x, oldOrigin.y, nullptr);
    ::BitBlt(target, update.left, update.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

void CFqTreePainter::PaintOwn(CFqTreeViewWnd &wnd, HDC target, const RECT &update)
{
    const int width = update.right - update.left, height = update.bottom - update.top;
    HPCANVAS canvas = CreateCanvas(width, height, 0);
    if (!canvas)
        return;
    SetCanvasWindow(canvas, wnd.m_hWnd);
    SetViewportOrg(canvas, -update.left, -update.top, nullptr);
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(wnd.m_hWnd, &client);
    // Drawn over the whole client area, not just the update, so the picture lines up whichever
    // part is repainted.
    m_background->Draw(canvas, &client);
    BeginState(wnd, update);
    POINT corner = {update.left, update.top};
    const DWORD first = wnd.HitTestClient(corner);
    // Rows come from top to bottom, so the first label that starts at or below the update's lower
    // edge ends the walk. If the corner hits no item, only the background is drawn.
    for (DWORD item = first; item; item = wnd.Next(item, TVGN_NEXTVISIBLE)) {
        bool ok = false;
        RECT text = TextRect(wnd.m_hWnd, item, &ok);
        if (!ok || text.top >= update.bottom)
            break;
        if (Meets(text, update))
            PaintLabel(wnd, canvas, item, text, update.left, update.right, wnd.IsSelected(item));
    }
    EndState();
    RECT source = {0, 0, width, height};
    GdiTransCanvas(target, &update, canvas, &source, 255);
    DeleteCanvas(canvas);
}

// Asks for a notification after each item and paints the label then, once the control has drawn
// its lines and buttons.
LRESULT CFqTreePainter::CustomDraw(CFqTreeViewWnd &wnd, NMTVCUSTOMDRAW *draw)
{
    if (!draw)
        return CDRF_DODEFAULT;
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
        break;
    default:
        return CDRF_DODEFAULT;
    }
    // The control can also send custom draw for a context other than the paint's bitmap. Such a
    // call gets a state and canvas of its own, both dropped before returning.
    const bool inPaint = m_painting && draw->nmcd.hdc == m_state.dc;
    if (inPaint && !Meets(draw->nmcd.rc, m_state.paint))
        return CDRF_SKIPDEFAULT;
    if (!inPaint)
        BeginState(wnd, draw->nmcd.rc);
    // One canvas over the paint's bitmap serves every label of the paint.
    HPCANVAS canvas = inPaint ? m_state.canvas : 0;
    if (!canvas) {
        canvas = CreateCanvasFromDC(draw->nmcd.hdc);
        if (canvas)
            SetCanvasWindow(canvas, wnd.m_hWnd);
        if (inPaint)
            m_state.canvas = canvas;
    }
    const DWORD item = static_cast<DWORD>(draw->nmcd.dwItemSpec);
    bool ok = false;
    RECT text = TextRect(wnd.m_hWnd, item, &ok);
    if (canvas && ok) {
        // Covers the label the control has just drawn, so the two texts do not show through each
        // other.
        FillSolidRect(canvas, m_state.background, &text);
        PaintLabel(wnd, canvas, item, text, draw->nmcd.rc.left, draw->nmcd.rc.right,
                   (draw->nmcd.uItemState & CDIS_SELECTED) != 0);
    }
    if (!inPaint) {
        if (canvas)
            DeleteCanvas(canvas);
        EndState();
    }
    return CDRF_SKIPDEFAULT;
}

void CFqTreePainter::PaintLabel(CFqTreeViewWnd &wnd, HPCANVAS canvas, DWORD item, RECT r, int bandLeft,
                                int bandRight, bool selectedForImage)
{
    if (!m_text)
        return;
    const CJvStringW text = wnd.ItemText(item);
    CJvBSTR label(text.GetString());
    m_text->put_text(label);
    SIZE size = {0, 0};
    // The label's width comes from the framework's font, not the control's: a text 50 wide at left
    // 40 ends at 98. If measuring fails, the control's rectangle stays.
    if (m_measure && SUCCEEDED(m_measure->CalcSize(-1, -1, &size)))
        r.right = r.left + size.cx + kTextPad;

    const bool selected = wnd.IsSelected(item);
    DWORD colour = kBlackText;
    if (selected && (m_showSelAlways || m_state.focus)) {
        RECT band = m_fullRow ? RECT{bandLeft, r.top, bandRight, r.bottom} : r;
        if (m_band) {
            m_band->Draw(canvas, &band);
            colour = 0xFFFFFFFFu;
        } else {
            FillSolidRect(canvas, m_state.highlight, &band);
            colour = m_state.highlightText;
        }
    }

    if (wnd.ImageEnabled()) {
        const SIZE image = wnd.ImageSize();
        // The image cell lies left of the label. With a label at 40, a 16 by 16 image and a row 20
        // high, the cell runs from 22 to 40, dx is 1 and dy is 2, so the image spans 23 to 39.
        RECT cell = {r.left - image.cx - kImageGap, r.top, r.left, r.bottom};
        const int dx = (cell.right - cell.left - image.cx) / 2, dy = (cell.bottom - cell.top - image.cy) / 2;
        RECT place = cell;
        // An image at least two pixels taller than the row makes dy negative, and the draw then
        // gets the cell itself.
        if (dx >= 0 && dy >= 0)
            place = RECT{cell.left + dx, cell.top + dy, cell.left + dx + image.cx, cell.top + dy + image.cy};
        IFqDraw *draw = selectedForImage ? wnd.Stores().PeekDraw(CFqTreeStores::kSelImage, item) : nullptr;
        if (!draw)
            draw = wnd.Stores().PeekDraw(CFqTreeStores::kImage, item);
        if (draw) {
            BOOL gray = FALSE;
            // S_FALSE means the gray flag was never set and also passes SUCCEEDED, hence the
            // comparison with S_OK. The flag is put before each draw because several items may
            // share one draw object.
            if (wnd.Stores().GetGray(item, &gray) == S_OK) {
                atl::CComQIPtr<IFqTexture> texture(draw);
                if (texture)
                    texture->put_gray(gray);
            }
            draw->Draw(canvas, &place);
        }
    }

    BOOL gray = FALSE;
    DWORD own = 0;
    // Gray wins over the item's own colour, and the own colour wins over the selection's text
    // colour.
    if (wnd.Stores().GetGray(item, &gray) == S_OK && gray)
        colour = kGrayText;
    else if (SUCCEEDED(wnd.Stores().GetTextColor(item, &own)))
        colour = own;

    // FontString hands this same object to callers, so the colour it had is put back after
    // drawing.
    DWORD kept = 0;
    m_text->get_color(&kept);
    m_text->put_color(colour | 0xFF000000u);
    static_cast<IFqDraw *>(m_text.p)->Draw(canvas, &r);
    m_text->put_color(kept);
}
