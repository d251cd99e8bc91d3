#include "FqDragImage.h"

#include "fq/FqObjectApi.h"

#include "FqDrawCacheApi.h"

namespace {

// WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT: never activated, never hit.
const DWORD kDragWindowExStyle = 0x000800A8;
const BYTE kDragWindowAlpha = 128;

HHOOK g_hook = nullptr;
IFqPopupWin *g_window = nullptr; // one reference
IFqFrame *g_frame = nullptr;     // one reference
POINT g_grab = {0, 0};           // pointer minus the frame's top-left on screen, at the start

void RemoveCache(IFqFrame *frame)
{
    IFqDrawCacheMgr *mgr = nullptr;
    if (frame && Util::Fq::GetDrawCacheMgr(&mgr)) {
        mgr->RemoveDrawCache(frame);
        mgr->Release();
    }
}

// The frame's cache, made now when it has none, set to fill the whole frame at the next paint.
IFqDrawCache *PrepareCache(IFqFrame *frame)
{
    IFqDrawCacheMgr *mgr = nullptr;
    if (!Util::Fq::GetDrawCacheMgr(&mgr))
        return nullptr;
    IFqDrawCache *cache = nullptr;
    mgr->CreateDrawCache(frame);
    if (mgr->GetDrawCache(frame, &cache) != S_OK)
        cache = nullptr;
    mgr->Release();
    if (cache)
        cache->SetPartialUpdate(FALSE);
    return cache;
}

} // namespace

int BeginDragImage(IFqFrame *frame, int x, int y)
{
    if (g_window || !frame)
        return 0;

    IFqDrawCache *cache = PrepareCache(frame);
    if (!cache) {
        RemoveCache(frame);
        return 0;
    }

    // Paint the frame now, through its cache.
    HWND owner = nullptr;
    RECT inWindow = {};
    frame->GetHwnd(&owner);
    frame->GetWindowRect(&inWindow);
    if (owner) {
        InvalidateRect(owner, &inWindow, TRUE);
        UpdateWindow(owner);
    }

    RECT screen = {};
    frame->GetScreenRect(&screen);
    IFqPopupWin *window = nullptr;
    HRESULT hr = Util::Fq::CreateObject(IID_IFqPopupWin, IID_IFqPopupWin, reinterpret_cast<void **>(&window));
    if (SUCCEEDED(hr) && window)
        hr = window->CreatePopup(owner, 0, kDragWindowExStyle, L"JvDragWindow", screen.left, screen.top,
                                 screen.right - screen.left, screen.bottom - screen.top, nullptr);
    HWND hwnd = nullptr;
    if (SUCCEEDED(hr) && window && (FAILED(window->GetHwnd(&hwnd)) || !hwnd))
        hr = E_FAIL;
    if (FAILED(hr) || !window) {
        // Nothing to show: leave no cache behind either.
        if (window) {
            window->Destroy();
            window->Release();
        }
        cache->Release();
        RemoveCache(frame);
        return 0;
    }

    frame->AddRef();
    g_frame = frame;
    g_window = window;
    g_grab.x = x - screen.left;
    g_grab.y = y - screen.top;

    window->put_background(cache);
    cache->Release();
    SetLayeredWindowAttributes(hwnd, 0, kDragWindowAlpha, LWA_ALPHA);
    if (!g_hook)
        g_hook = SetWindowsHookExW(WH_MOUSE, DragImageMouseProc, GetModuleHandleW(nullptr), GetCurrentThreadId());
    window->SetShowState(SW_SHOWNA);
    return 0;
}

int EndDragImage()
{
    if (!g_window)
        return 0;
    if (g_hook) {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
    // Taken out of the state first: destroying the window may pump messages into the hook.
    IFqPopupWin *window = g_window;
    IFqFrame *frame = g_frame;
    g_window = nullptr;
    g_frame = nullptr;
    RemoveCache(frame);
    window->Destroy();
    window->Release();
    if (frame)
        frame->Release();
    return 0;
}

LRESULT CALLBACK DragImageMouseProc(int code, WPARAM message, LPARAM mouse)
{
    if (code >= 0) {
        const MOUSEHOOKSTRUCT *info = reinterpret_cast<const MOUSEHOOKSTRUCT *>(mouse);
        if (message == WM_MOUSEMOVE && g_window && info) {
            POINT at = {info->pt.x - g_grab.x, info->pt.y - g_grab.y};
            g_window->put_location(at);
        } else if (message == WM_LBUTTONUP) {
            EndDragImage();
        }
    }
    return CallNextHookEx(nullptr, code, message, mouse);
}

IFqPopupWin *GetDragImageWindow() { return g_window; }

HHOOK GetDragImageHook() { return g_hook; }
