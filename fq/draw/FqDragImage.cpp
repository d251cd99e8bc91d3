#include "FqDragImage.h"

#include <utility>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"

#include "FqDrawCacheApi.h"

namespace {

// WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT: never activated, never hit.
const DWORD kDragWindowExStyle = 0x000800A8;
const BYTE kDragWindowAlpha = 128;

// The drag in progress. Never destroyed: a drag image still shown at exit is not released while the
// module unloads.
struct DragState {
    atl::CComPtr<IFqPopupWin> window;
    atl::CComPtr<IFqFrame> frame;
};

DragState &Drag()
{
    static DragState &state = *new DragState;
    return state;
}

HHOOK g_hook = nullptr;
POINT g_grab = {0, 0}; // pointer minus the frame's top-left on screen, at the start

void RemoveCache(IFqFrame *frame)
{
    atl::CComPtr<IFqDrawCacheMgr> mgr;
    if (frame && Util::Fq::GetDrawCacheMgr(&mgr))
        mgr->RemoveDrawCache(frame);
}

// The frame's cache, made now when it has none, set to fill the whole frame at the next paint.
atl::CComPtr<IFqDrawCache> PrepareCache(IFqFrame *frame)
{
    atl::CComPtr<IFqDrawCacheMgr> mgr;
    if (!Util::Fq::GetDrawCacheMgr(&mgr))
        return nullptr;
    atl::CComPtr<IFqDrawCache> cache;
    mgr->CreateDrawCache(frame);
    cache.KeepIfSucceeded(mgr->GetDrawCache(frame, &cache)); // S_FALSE: none for the frame, nothing written
    mgr = nullptr;
    if (cache)
        cache->SetPartialUpdate(FALSE);
    return cache;
}

} // namespace

int BeginDragImage(IFqFrame *frame, int x, int y)
{
    if (Drag().window || !frame)
        return 0;

    atl::CComPtr<IFqDrawCache> cache = PrepareCache(frame);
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
    atl::CComPtr<IFqPopupWin> window;
    HRESULT hr = Util::Fq::CreateObject(IID_IFqPopupWin, window);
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
            window = nullptr;
        }
        cache = nullptr;
        RemoveCache(frame);
        return 0;
    }

    Drag().frame = frame;
    Drag().window = window;
    g_grab.x = x - screen.left;
    g_grab.y = y - screen.top;

    window->put_background(cache);
    cache = nullptr;
    SetLayeredWindowAttributes(hwnd, 0, kDragWindowAlpha, LWA_ALPHA);
    if (!g_hook)
        g_hook = SetWindowsHookExW(WH_MOUSE, DragImageMouseProc, GetModuleHandleW(nullptr), GetCurrentThreadId());
    window->SetShowState(SW_SHOWNA);
    return 0;
}

int EndDragImage()
{
    if (!Drag().window)
        return 0;
    if (g_hook) {
        UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
    // Taken out of the state first: destroying the window may pump messages into the hook.
    atl::CComPtr<IFqPopupWin> window = std::move(Drag().window);
    atl::CComPtr<IFqFrame> frame = std::move(Drag().frame);
    RemoveCache(frame);
    window->Destroy();
    window = nullptr;
    frame = nullptr;
    return 0;
}

LRESULT CALLBACK DragImageMouseProc(int code, WPARAM message, LPARAM mouse)
{
    if (code >= 0) {
        const MOUSEHOOKSTRUCT *info = reinterpret_cast<const MOUSEHOOKSTRUCT *>(mouse);
        if (message == WM_MOUSEMOVE && Drag().window && info) {
            POINT at = {info->pt.x - g_grab.x, info->pt.y - g_grab.y};
            Drag().window->put_location(at);
        } else if (message == WM_LBUTTONUP) {
            EndDragImage();
        }
    }
    return CallNextHookEx(nullptr, code, message, mouse);
}

IFqPopupWin *GetDragImageWindow() { return Drag().window; }

HHOOK GetDragImageHook() { return g_hook; }
