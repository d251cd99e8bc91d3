/*
 * Gives paint tests real windows, element trees and hooks that record what each frame is asked to
 * paint. PaintNow makes the window procedure run, which hands WM_PAINT to CFqWinPainter with the
 * root kept in the window's user data; the hooks on the frames then append to the caller's log,
 * and SeenIds and FramesThatSaw filter it. SetPaintRoot therefore has to come before PaintNow, or
 * the paint falls to the default procedure. Logs, counters and snapshots are borrowed pointers
 * that must outlive the objects writing to them.
 */
#include "PaintTestSupport.h"

#include "elements/controls/CFqCoControl.h"
#include "elements/base/CFqElement.h"
#include "elements/painting/CFqWinPainter.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqDrawSupport.h"
#include "SolidTestDraw.h"
#include "TestDispatchObject.h"
#include "PopupWinStubs.h"

// Goes up once for each WM_PAINT that no root handled. Nothing here sets it back to zero, so a
// test has to reset it or compare with an earlier value.
int g_defaultPaints = 0;

// Keeps log order and repeats: for entries (a, 1), (b, 2), (a, 2), asking for a gives 1, 2.
std::vector<DWORD> SeenIds(const std::vector<PaintSeen> &log, const std::string &frame)
{
    std::vector<DWORD> ids;
    for (const PaintSeen &s : log)
        if (s.frame == frame)
            ids.push_back(s.id);
    return ids;
}

// A frame that got the message twice is listed twice, so both the painting order and double paints
// show.
std::vector<std::string> FramesThatSaw(const std::vector<PaintSeen> &log, DWORD id)
{
    std::vector<std::string> frames;
    for (const PaintSeen &s : log)
        if (s.id == id)
            frames.push_back(s.frame);
    return frames;
}

// ---- the window element stand-in ----

class PaintTestWin : public CFqControl {
public:
    // Set by NewPaintTestWin and not destroyed by this class; while it is null, GetHwnd fails but
    // still writes the null out.
    HWND m_window = nullptr;
    BOOL m_ownerDraw = TRUE;
    BOOL m_layered = FALSE;

    HRESULT GetHwnd(HWND *hwnd) override
    {
        if (!hwnd)
            return E_FAIL;
        *hwnd = m_window;
        return m_window ? S_OK : E_FAIL;
    }
    HRESULT GetWinHwnd(HWND *hwnd) override { return GetHwnd(hwnd); }
    // A window's frame rectangle is its own client area.
    HRESULT UpdateWindowRect() override
    {
        // Only the size is kept: a rectangle of {100, 50, 300, 150} becomes {0, 0, 200, 100}.
        RECT r = {0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
        SetWindowRectInternal(r);
        return S_OK;
    }
};

namespace {

// The COM side of PaintTestWin. The base interfaces are all answered through IFqPopupWin, the one
// path that leads to them without ambiguity.
class PaintTestCoWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<PaintTestCoWin>,
                       public PopupWinStubs<IFqControlImpl<PaintTestCoWin, IFqPopupWin, &IID_IFqPopupWin>>,
                       public IFqMsgHookSupporterImpl<PaintTestCoWin>,
                       public IFqFrameMsgHandlerImpl<PaintTestCoWin>,
                       public IFqCalcSizeSupporterImpl<PaintTestCoWin>,
                       public IFqEventSupporterImpl<PaintTestCoWin> {
public:
    BEGIN_COM_MAP(PaintTestCoWin)
        COM_INTERFACE_ENTRY(IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqWin, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqControl, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqElement, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IDispatch, IFqPopupWin)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()

    PaintTestCoWin() { m_impl.SetOwner(static_cast<IFqPopupWin *>(this)); }
    PaintTestWin &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    // IFqWin: only what painting reads answers.
    STDMETHOD(get_ownerDraw)(BOOL *v) override
    {
        *v = m_impl.m_ownerDraw;
        return S_OK;
    }
    STDMETHOD(put_ownerDraw)(BOOL v) override
    {
        m_impl.m_ownerDraw = v;
        return S_OK;
    }

    // IFqPopupWin
    STDMETHOD(get_layered)(BOOL *v) override
    {
        *v = m_impl.m_layered;
        return S_OK;
    }
    STDMETHOD(put_layered)(BOOL v) override
    {
        m_impl.m_layered = v;
        return S_OK;
    }
    STDMETHOD(get_layeredKey)(DWORD *v) override
    {
        *v = 0;
        return S_OK;
    }

private:
    // Held by value, so a PaintTestWin pointer from GetImpl is good only while this COM object
    // lives.
    PaintTestWin m_impl;
};

// ---- the solid draw ----

// ---- the paint hook ----

class PaintHook : public TestDispatchObject<IFqMsgHook, &IID_IFqMsgHook> {
public:
    // An argb of 0 means no background fill and a null snapshot means no pixel copy; log is used
    // unchecked and must not be null.
    PaintHook(const std::string &name, std::vector<PaintSeen> *log, DWORD argb, CanvasPixels *snapshot)
        : m_name(name), m_log(log), m_argb(argb), m_snapshot(snapshot)
    {
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }
    // Only records and draws: the output arguments are left untouched, so the hook never marks a
    // message as handled itself.
    STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        DWORD id = record->dwMsgId;
        // This message comes with a different record that is read for its visible rectangle, so it
        // is dealt with before the cast to tagPaintArg and logged with a canvas of 0.
        if (id == FQMSG_PREPAINT) {
            m_log->push_back({m_name, id, 0, reinterpret_cast<tagPrePaintArg *>(record)->rcVisible,
                              Util::Fq::IsPainting()});
            return S_OK;
        }
        if (id != FQMSG_ERASEBACKGROUND && id != FQMSG_PAINT && id != FQMSG_PAINTOVER)
            return S_OK;
        tagPaintArg *arg = reinterpret_cast<tagPaintArg *>(record);
        HPCANVAS canvas = reinterpret_cast<HPCANVAS>(arg->hCanvas);
        m_log->push_back({m_name, id, canvas, arg->rcPaint, Util::Fq::IsPainting()});
        if (id == FQMSG_ERASEBACKGROUND && m_argb) {
            RECT window = {0, 0, 0, 0};
            target->GetWindowRect(&window);
            // Moves the frame's rectangle to the origin for the fill: {10, 20, 60, 50} becomes {0,
            // 0, 50, 30}.
            RECT local = {0, 0, window.right - window.left, window.bottom - window.top};
            FillSolidRect(canvas, m_argb, &local);
        }
        if (id == FQMSG_PAINTOVER && m_snapshot) {
            PXLOCKBITS lock = {};
            // The filter is stored even if the lock fails; size and pixels then keep their earlier
            // values. Each later paint-over replaces the snapshot.
            m_snapshot->filter = GetCanvasFilter(canvas);
            if (LockCanvasBits(canvas, &lock, 0)) {
                m_snapshot->width = lock.width;
                m_snapshot->height = lock.height;
                m_snapshot->bits.assign(lock.width * lock.height, 0);
                // Copied row by row because the canvas pitch may differ from its width, while the
                // snapshot is packed: pixel (x, y) is at y * width + x.
                for (int y = 0; y < lock.height; ++y)
                    memcpy(&m_snapshot->bits[y * lock.width], lock.bits + y * lock.pitch, lock.width * 4);
                UnlockCanvasBits(canvas, 0);
            }
        }
        return S_OK;
    }

private:
    std::string m_name;
    std::vector<PaintSeen> *m_log;
    DWORD m_argb;
    CanvasPixels *m_snapshot;
};

LRESULT CALLBACK PaintWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        IFqFrame *root = reinterpret_cast<IFqFrame *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        BOOL handled = FALSE;
        if (root)
            CFqWinPainter::OnPaint(root, &handled);
        if (handled)
            return 0;
        // DefWindowProcW below validates the update region, so an unhandled paint does not come
        // back endlessly.
        ++g_defaultPaints;
    }
    // Claims the erase is done, which keeps the class brush from painting over what the window
    // already shows.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

// The caller owns one reference to the result. The pointer put in impl carries none and dies with
// the window element; on failure it is not written.
IFqPopupWin *NewPaintTestWin(HWND hwnd, RECT rect, PaintTestWin **impl)
{
    atl::CComObject<PaintTestCoWin> *created = nullptr;
    if (FAILED(atl::CComObject<PaintTestCoWin>::CreateInstance(&created)) || !created)
        return nullptr;
    // CreateInstance hands the object over with no reference counted, so this one becomes the
    // caller's.
    created->AddRef();
    created->GetImpl().m_window = hwnd;
    IFqPopupWin *win = static_cast<IFqPopupWin *>(created);
    win->put_rect(rect);
    // Comes after put_rect because the frame rectangle is worked out from the element's size.
    win->UpdateWindowRect();
    if (impl)
        *impl = &created->GetImpl();
    return win;
}

void SetOwnerDraw(IFqPopupWin *win, BOOL ownerDraw) { win->put_ownerDraw(ownerDraw); }

HWND NewPaintWindow(int x, int y, int width, int height, DWORD exStyle)
{
    // A window class can be registered only once per process under one name, so later calls skip
    // it.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PaintWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqPaintTestWindow";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&wc);
        registered = true;
    }
    // Created without WS_VISIBLE, so the caller must show it before PaintNow can bring a WM_PAINT.
    // Being topmost helps keep other windows from covering it when ReadWindow copies from the
    // screen.
    HWND hwnd = CreateWindowExW(exStyle | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"FqPaintTestWindow", L"paint",
                                WS_POPUP, x, y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
    return hwnd;
}

// Stores a bare pointer without a reference: set it back to null before the root goes away, or the
// next WM_PAINT uses a dead object.
void SetPaintRoot(HWND hwnd, IFqFrame *root) { SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(root)); }

// The caller owns one reference; draws is kept as a pointer and must outlive the draw.
IFqDraw *NewSolidDraw(DWORD argb, int *draws)
{
    atl::CComObject<SolidTestDraw> *created = nullptr;
    if (FAILED(atl::CComObject<SolidTestDraw>::CreateInstance(&created)) || !created)
        return nullptr;
    created->AddRef();
    created->color = argb;
    created->drawCounter = draws;
    return static_cast<IFqDraw *>(created);
}

// Does nothing when the frame has no hook supporter, which a test sees as an empty log.
void HookPaint(IFqFrame *frame, const std::string &name, std::vector<PaintSeen> *log, DWORD argb,
               CanvasPixels *snapshot)
{
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    if (FAILED(hooks.QueryFrom(frame)) || !hooks)
        return;
    PaintHook *hook = new PaintHook(name, log, argb, snapshot);
    hooks->AddMsgHook(hook);
    // Gives up the creator's reference, leaving the hook's lifetime to the supporter it was added
    // to.
    hook->Release();
}

// The caller must release the returned frame even when it was inserted into a parent. Without a
// log no hook is added, so argb has no effect.
IFqFrame *NewPaintFrame(IFqFrame *parent, RECT rect, const std::string &name, std::vector<PaintSeen> *log,
                        DWORD argb)
{
    atl::CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, frame);
    if (!frame)
        return nullptr;
    frame->put_rect(rect);
    if (parent)
        parent->InsertChild(frame, nullptr);
    if (log)
        HookPaint(frame, name, log, argb);
    return frame.Detach();
}

void PaintNow(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    // Sends WM_PAINT straight to the window procedure, past the message queue, so painting is over
    // when this returns.
    UpdateWindow(hwnd);
}

CanvasPixels ReadWindow(HWND hwnd, bool fromScreen)
{
    CanvasPixels out;
    RECT client;
    GetClientRect(hwnd, &client);
    out.width = client.right;
    out.height = client.bottom;
    // The screen DC gives what is really displayed there, overlapping windows included; the
    // window's own DC starts at its client corner, so origin stays 0, 0.
    HDC source = fromScreen ? GetDC(nullptr) : GetDC(hwnd);
    POINT origin = {0, 0};
    if (fromScreen)
        ClientToScreen(hwnd, &origin);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = out.width;
    // A negative height makes the rows run top-down, so the first pixel is the top left one. At 32
    // bits a pixel the rows need no padding and can be copied as one block.
    bi.bmiHeader.biHeight = -out.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(source);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, out.width, out.height, source, origin.x, origin.y, SRCCOPY);
    // GDI may batch its calls; the blit has to be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    out.bits.assign(static_cast<DWORD *>(bits), static_cast<DWORD *>(bits) + out.width * out.height);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    ReleaseDC(fromScreen ? nullptr : hwnd, source);
    return out;
}
