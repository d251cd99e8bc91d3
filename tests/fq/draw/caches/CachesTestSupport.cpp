/*
 * Supplies the draw cache tests with a frame whose geometry a test sets directly, a popup that
 * logs what is done to it, and a window that paints one frame through its cache. NewTestFrame
 * makes the frame and SetPaintFrame ties it to a window; each WM_PAINT then runs PaintFrame, which
 * goes through the draw cache if the frame has caching on and fills directly if it gets none.
 * RegisterTestPopup installs the creator for IFqPopupWin, and the popup's calls land in
 * g_popupLog. That log and the paint map are globals without locking, so use them from one thread.
 */
#include "CachesTestSupport.h"

#include <map>

#include "atl/ComObject.h"
#include "elements/controls/CFqCoControl.h"
#include "elements/frames/CFqCoFrame.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqRegistry.h"
#include "draw/CFqFontLink.h"
#include "draw/FqDrawCacheApi.h"
#include "PopupWinStubs.h"

// Shared by all test popups: each creation overwrites the single values, while the counts and
// lists keep growing.
PopupLog g_popupLog;

// ---- canvases ----

SIZE CanvasSize(HPCANVAS canvas)
{
    // Starts at zero so that a call that writes nothing yields 0 by 0.
    SIZE size = {0, 0};
    GetCanvasSize(canvas, &size);
    return size;
}

// ---- the test frame ----

namespace {

// Answers rectangle and window queries straight from its geometry field, so a test moves the frame
// by writing there, with no layout involved.
class TestCoFrame : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<TestCoFrame>,
                    public IFqFrameImpl<TestCoFrame, IFqFrame, &IID_IFqFrame> {
public:
    // IDispatch is reached through IFqFrame, which names the base to cast through.
    BEGIN_COM_MAP(TestCoFrame)
        COM_INTERFACE_ENTRY(IFqFrame)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFrame)
    END_COM_MAP()

    TestCoFrame() { m_impl.SetOwner(static_cast<IFqFrame *>(this)); }
    CFqFrame &GetImpl() { return m_impl; }

    STDMETHOD(GetWindowRect)(RECT *rect) override
    {
        if (!rect)
            return E_FAIL;
        *rect = geometry.window;
        return S_OK;
    }
    STDMETHOD(GetScreenRect)(RECT *rect) override
    {
        if (!rect)
            return E_FAIL;
        *rect = geometry.screen;
        return S_OK;
    }
    STDMETHOD(GetHwnd)(HWND *hwnd) override
    {
        // A null handle is still written out, but the result is E_FAIL, so callers can test either
        // one.
        if (!hwnd)
            return E_FAIL;
        *hwnd = geometry.hwnd;
        return geometry.hwnd ? S_OK : E_FAIL;
    }

    TestFrameGeometry geometry;

private:
    CFqFrame m_impl;
};

// ---- the test popup ----

class TestPopupImpl : public CFqControl {
public:
    // Created and destroyed by TestCoPopup; this class only reports it.
    HWND m_window = nullptr;
    HRESULT GetHwnd(HWND *hwnd) override
    {
        if (!hwnd)
            return E_FAIL;
        *hwnd = m_window;
        return m_window ? S_OK : E_FAIL;
    }
};

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class TestCoPopup : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<TestCoPopup>,
                    public PopupWinStubs<IFqControlImpl<TestCoPopup, IFqPopupWin, &IID_IFqPopupWin>> {
public:
    BEGIN_COM_MAP(TestCoPopup)
        COM_INTERFACE_ENTRY(IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqWin, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqControl, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IFqElement, IFqPopupWin)
        COM_INTERFACE_ENTRY2(IDispatch, IFqPopupWin)
    END_COM_MAP()

    TestCoPopup() { m_impl.SetOwner(static_cast<IFqPopupWin *>(this)); }
    // Removes a window that Destroy did not, without raising g_popupLog.destroyed, so that count
    // covers explicit calls only.
    ~TestCoPopup()
    {
        if (m_impl.m_window)
            DestroyWindow(m_impl.m_window);
    }
    TestPopupImpl &GetImpl() { return m_impl; }

    // What the drag image uses.
    STDMETHOD(CreatePopup)(HWND owner, DWORD style, DWORD exStyle, LPCWSTR text, int x, int y, int cx, int cy,
                           void *) override
    {
        // Lets a test force a failure. It returns before anything is logged, so created does not
        // change.
        if (g_popupLog.failCreate)
            return E_FAIL;
        // A window class can be registered only once per process under the same name, so later
        // popups reuse it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = PopupProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"FqCacheTestPopup";
            RegisterClassW(&wc);
            registered = true;
        }
        // Logged before the window is made, so a failed CreateWindowExW still counts, with a null
        // hwnd in the log.
        ++g_popupLog.created;
        g_popupLog.owner = owner;
        g_popupLog.style = style;
        g_popupLog.exStyle = exStyle;
        g_popupLog.text = text ? text : L"";
        // Kept as edges rather than a size: x 10, y 20, cx 30, cy 40 gives {10, 20, 40, 60}.
        g_popupLog.createRect = {x, y, x + cx, y + cy};
        // WS_POPUP is added here only; the log keeps the style as the caller passed it.
        m_impl.m_window = CreateWindowExW(exStyle, L"FqCacheTestPopup", text, WS_POPUP | style, x, y, cx, cy, owner,
                                          nullptr, GetModuleHandleW(nullptr), nullptr);
        g_popupLog.hwnd = m_impl.m_window;
        return m_impl.m_window ? S_OK : E_FAIL;
    }
    STDMETHOD(Destroy)() override
    {
        // Counts even when no window is left. Clearing the handle keeps the destructor from
        // destroying it again.
        ++g_popupLog.destroyed;
        if (m_impl.m_window) {
            DestroyWindow(m_impl.m_window);
            m_impl.m_window = nullptr;
        }
        return S_OK;
    }
    STDMETHOD(SetShowState)(UINT command) override
    {
        g_popupLog.showStates.push_back(command);
        if (m_impl.m_window)
            ShowWindow(m_impl.m_window, command);
        return S_OK;
    }
    STDMETHOD(put_location)(POINT at) override
    {
        // Positions are logged even without a window, so a test sees every request. The move
        // itself leaves size, z-order and activation alone.
        g_popupLog.locations.push_back(at);
        if (m_impl.m_window)
            SetWindowPos(m_impl.m_window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return S_OK;
    }
    STDMETHOD(put_background)(IFqDraw *draw) override
    {
        g_popupLog.background = draw;
        return m_impl.put_background(draw);
    }

private:
    TestPopupImpl m_impl;
};

// CreateInstance returns an object with no references, so the AddRef gives the caller its one. The
// result travels as a void pointer and must therefore be cast to the very interface it is
// registered under, IFqPopupWin.
HRESULT MakeTestPopup(void **out)
{
    atl::CComObject<TestCoPopup> *created = nullptr;
    if (FAILED(atl::CComObject<TestCoPopup>::CreateInstance(&created)) || !created)
        return E_FAIL;
    created->AddRef();
    *out = static_cast<IFqPopupWin *>(created);
    return S_OK;
}

// ---- the painting window ----

struct PaintState {
    IFqFrame *frame = nullptr; // no reference; the test keeps it alive
    DWORD argb = 0;
    int paints = 0;
};
// NewCachePaintWindow adds the entry and WM_DESTROY removes it, because the system may reuse a
// handle for another window.
std::map<HWND, PaintState> g_paint;

// What the window painting does for one frame, in short.
void PaintFrame(HWND hwnd, PaintState &state)
{
    RECT client = {};
    GetClientRect(hwnd, &client);
    // Painting goes to this temporary canvas, which is deleted at the end without being copied to
    // the window.
    HPCANVAS canvas = CreateCanvas(client.right, client.bottom, 0);
    RECT wr = {};
    state.frame->GetWindowRect(&wr);
    BOOL cached = FALSE;
    state.frame->get_drawCacheFlag(&cached);
    IFqDrawCacheMgr *mgr = nullptr;
    IFqDrawCache *cache = nullptr;
    // The manager is needed only for the lookup and is released at once; the cache has its own
    // reference, released after drawing.
    if (cached && Util::Fq::GetDrawCacheMgr(&mgr)) {
        mgr->GetDrawCache(state.frame, &cache);
        mgr->Release();
    }
    if (cache) {
        // Starts as the whole frame. BeginUpdate receives it by address and may change it, and the
        // later calls use whatever it then holds.
        RECT dirty = wr;
        HPCANVAS temp = 0;
        HRESULT hr = cache->BeginUpdate(state.frame, canvas, &dirty, &temp);
        // Only the result 1 asks for new content, which is drawn to temp and handed back by
        // EndUpdate. SUCCEEDED could not tell it from 0. With any other result the cache is drawn
        // as it stands.
        if (hr == 1) {
            FillSolidRect(temp, state.argb, &wr);
            cache->EndUpdate(state.frame, &dirty, temp);
        }
        cache->DrawForFrame(state.frame, canvas, dirty);
        cache->Release();
    } else {
        FillSolidRect(canvas, state.argb, &wr);
    }
    DeleteCanvas(canvas);
}

LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // Called even when no frame is set, because it validates the window; otherwise WM_PAINT
        // would keep coming.
        BeginPaint(hwnd, &ps);
        auto it = g_paint.find(hwnd);
        if (it != g_paint.end() && it->second.frame) {
            ++it->second.paints;
            PaintFrame(hwnd, it->second);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_DESTROY)
        g_paint.erase(hwnd);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

// The caller owns the one reference. The geometry pointer leads into the frame object and is valid
// only while the frame lives.
IFqFrame *NewTestFrame(RECT windowRect, TestFrameGeometry **geometry)
{
    atl::CComObject<TestCoFrame> *created = nullptr;
    if (FAILED(atl::CComObject<TestCoFrame>::CreateInstance(&created)) || !created)
        return nullptr;
    created->AddRef();
    created->geometry.window = windowRect;
    // Both rectangles start out equal; a test that needs them to differ changes them through
    // geometry.
    created->geometry.screen = windowRect;
    if (geometry)
        *geometry = &created->geometry;
    return static_cast<IFqFrame *>(created);
}

void RegisterTestPopup() { Util::Fq::RegisterObjectCreator(IID_IFqPopupWin, &MakeTestPopup); }

HWND NewCachePaintWindow(int x, int y, int width, int height)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PaintProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = L"FqCacheTestPaint";
        RegisterClassW(&wc);
        registered = true;
    }
    RECT r = {x, y, x + width, y + height};
    // Width and height describe the client area, so the outer rectangle is worked out from them.
    AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
    HWND hwnd = CreateWindowExW(0, L"FqCacheTestPaint", L"cache test", WS_POPUP | WS_VISIBLE, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
    // The window is already visible here. PaintProc looks the handle up with find, so a message
    // that comes earlier does no harm.
    if (hwnd)
        g_paint[hwnd] = PaintState();
    return hwnd;
}

// Keeps the paint count and does not trigger a repaint. The frame is held without a reference, so
// set null here before releasing it if the window may still paint.
void SetPaintFrame(HWND hwnd, IFqFrame *frame, DWORD argb)
{
    g_paint[hwnd].frame = frame;
    g_paint[hwnd].argb = argb;
}

int PaintCount(HWND hwnd)
{
    // A destroyed window has no entry any more and reports 0, so read the count before destroying
    // it.
    auto it = g_paint.find(hwnd);
    return it == g_paint.end() ? 0 : it->second.paints;
}

// The caller must release the returned manager.
IFqDrawCacheMgr *GetManager()
{
    IFqDrawCacheMgr *mgr = nullptr;
    if (!Util::Fq::GetDrawCacheMgr(&mgr))
        return nullptr;
    return mgr;
}

const wchar_t *InstalledFace()
{
    // Looked up once and then kept. The first installed candidate wins, and Tahoma is returned
    // even if none is installed, so the result is never null.
    static const wchar_t *face = [] {
        const wchar_t *candidates[] = {L"Tahoma", L"DejaVu Sans", L"Liberation Sans", L"Arial"};
        for (const wchar_t *name : candidates)
            if (CFqFontLink::IsFaceInstalled(name))
                return name;
        return L"Tahoma";
    }();
    return face;
}
