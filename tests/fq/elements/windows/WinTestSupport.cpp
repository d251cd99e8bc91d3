#include "WinTestSupport.h"

#include "fq/FqObjectApi.h"

bool RouteFactory::fail = false;
bool RouteFactory::keepOnDestroy = false;
int g_plainAnswered = 0;

namespace {

TestRoute *g_last = nullptr; // no reference; valid while a window holds the route

BOOL MakeRoute(REFGUID key, REFIID iid, void **out)
{
    if (!IsEqualGUID(key, kFqMessageRouteKey) || RouteFactory::fail)
        return FALSE;
    TestRoute *route = new TestRoute();
    route->detachOnDestroy = !RouteFactory::keepOnDestroy;
    HRESULT hr = route->QueryInterface(iid, out);
    route->Release();
    if (FAILED(hr))
        return FALSE;
    g_last = route;
    return TRUE;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsgPlain) {
        ++g_plainAnswered;
        return 7;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

HRESULT TestRoute::QueryInterface(REFIID iid, void **out)
{
    if (iid == IID_IUnknown || iid == IID_IFqWinMsgRoute) {
        *out = static_cast<IFqWinMsgRoute *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG TestRoute::Release()
{
    ULONG left = --refs;
    if (!left) {
        if (g_last == this)
            g_last = nullptr;
        if (root)
            root->Release();
        delete this;
    }
    return left;
}

HRESULT TestRoute::SetRootFrame(IFqFrame *frame)
{
    if (frame)
        frame->AddRef();
    if (root)
        root->Release();
    root = frame;
    return S_OK;
}

HRESULT TestRoute::HandleWinMsg(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result, BOOL *handled)
{
    if (message >= WM_APP && message < 0xC000)
        appMessages.push_back(message);
    if (message == kMsgAnswered) {
        *result = 42;
        *handled = TRUE;
    } else if (message == kMsgDestroySelf) {
        DestroyWindow(hwnd);
        *handled = TRUE;
    } else if (message == kMsgDetachRoot && root) {
        root->Detach();
        *handled = TRUE;
    }
    return S_OK;
}

HRESULT TestRoute::OnWindowDestroyed(HWND)
{
    ++destroyed;
    if (!detachOnDestroy)
        return S_OK;
    // What the route does with its root when the window dies: detach it and let it go.
    AddRef();
    if (IFqFrame *frame = root) {
        root = nullptr;
        frame->Detach();
        frame->Release();
    }
    Release();
    return S_OK;
}

void RouteFactory::Install()
{
    Util::Fq::SetCustomObjectFactory(&MakeRoute);
}

void RouteFactory::Reset()
{
    fail = false;
    keepOnDestroy = false;
    g_last = nullptr;
}

TestRoute *RouteFactory::Last()
{
    return g_last;
}

IFqWin *NewWin(RECT rect)
{
    IFqWin *win = nullptr;
    if (FAILED(Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&win))))
        return nullptr;
    if (rect.right || rect.bottom)
        win->put_rect(rect);
    return win;
}

IFqControl *NewControl(RECT rect)
{
    IFqControl *control = nullptr;
    if (FAILED(Util::Fq::CreateObject(IID_IFqControl, IID_IFqControl, reinterpret_cast<void **>(&control))))
        return nullptr;
    control->put_rect(rect);
    return control;
}

CFqWin *WinImpl(IFqWin *win)
{
    return FqWinImpl(win);
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND NewPlainWindow()
{
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqWinTestPlain";
        atom = RegisterClassW(&wc);
    }
    return CreateWindowExW(0, L"FqWinTestPlain", L"plain", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}
