/*
 * Gives window tests a message route that records what it is told instead of acting on it, plus
 * helpers for making and driving elements and native windows. Once the factory is installed, a
 * request for IID_IFqMessageRoute ends in MakeRoute, which builds a TestRoute and remembers it so
 * that a test can fetch it. Nearly all route operations go through Record, which logs the call
 * under the method's own name and then applies the answer a test stored under that name. The
 * factory switches and the last-route pointer are process-wide, so a test that changes them
 * affects the next one until they are reset.
 */
#include "WinTestSupport.h"

#include "fq/FqObjectApi.h"
#include "runtime/FqRegistry.h"

// While true, MakeRoute returns E_FAIL before it creates or counts anything.
bool RouteFactory::fail = false;
// Copied, inverted, into each route when it is made; changing it later does not affect a route
// that already exists.
bool RouteFactory::keepOnDestroy = false;
// Raised once per kMsgPlain that gets through to PlainProc. RouteFactory::Reset leaves it alone,
// so a test sets it to 0 itself before counting.
int g_plainAnswered = 0;

namespace {

TestRoute *g_last = nullptr; // no reference; valid while a window holds the route
// Counts routes actually created since the last Reset; failed requests are not included.
int g_made = 0;

HRESULT MakeRoute(void **out)
{
    if (RouteFactory::fail)
        return E_FAIL;
    TestRoute *route = new TestRoute();
    // keepOnDestroy false gives detachOnDestroy true, so by default OnFinalMessage detaches the
    // root.
    route->detachOnDestroy = !RouteFactory::keepOnDestroy;
    *out = static_cast<IFqMessageRoute *>(route);
    g_last = route;
    ++g_made;
    return S_OK;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The fixed answer 7 together with the counter lets a test prove that a message reached this
    // procedure even after the window was subclassed.
    if (message == kMsgPlain) {
        ++g_plainAnswered;
        return 7;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

HRESULT TestRoute::QueryInterface(REFIID iid, void **out)
{
    // All three ids get the same pointer, which keeps the COM identity rule that IUnknown compares
    // equal however it is asked for.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFqMessageRoute) {
        *out = static_cast<IFqMessageRoute *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG TestRoute::Release()
{
    // The count is kept in a local because the member no longer exists once the object is deleted.
    ULONG left = --refs;
    if (!left) {
        // Only the newest route clears the pointer. If route A dies after route B was made, g_last
        // still points to B.
        if (g_last == this)
            g_last = nullptr;
        if (root)
            root->Release();
        delete this;
    }
    return left;
}

// Logs the call first, then runs the answer stored for op, if there is one. Without an answer the
// outputs stay untouched and the result is S_OK. The logged third value is the incoming *handled,
// or -1 when the operation passes no such flag.
HRESULT TestRoute::Record(const char *op, std::initializer_list<LONG_PTR> args, BOOL *handled, LRESULT *result)
{
    calls.push_back({op, std::vector<LONG_PTR>(args), handled ? static_cast<int>(*handled) : -1});
    auto found = answers.find(op);
    if (found == answers.end())
        return S_OK;
    // A copy: the action may change the answers.
    RouteAnswer answer = found->second;
    // Runs after the call is logged, so calls the action itself causes appear later in the list.
    // Past this point only the local copy and the caller's pointers are used, no members.
    if (answer.action)
        answer.action();
    // An answer can only raise the flag. One with handled false leaves the caller's value as it
    // was rather than writing FALSE.
    if (handled && answer.handled)
        *handled = TRUE;
    if (result)
        *result = answer.result;
    return answer.hr;
}

std::vector<RouteCall> TestRoute::CallsOf(std::initializer_list<const char *> ops) const
{
    std::vector<RouteCall> out;
    for (const RouteCall &call : calls) {
        // An empty list selects every call. The order of the log is kept either way.
        bool wanted = ops.size() == 0;
        for (const char *op : ops)
            wanted = wanted || call.op == op;
        if (wanted)
            out.push_back(call);
    }
    return out;
}

std::vector<std::string> TestRoute::OpNames() const
{
    std::vector<std::string> out;
    for (const RouteCall &call : calls)
        out.push_back(call.op);
    return out;
}

HRESULT TestRoute::SetRootFrame(IFqFrame *frame)
{
    // Logged directly rather than through Record, so an answer stored for this name has no effect.
    calls.push_back({"SetRootFrame", {Arg(frame)}});
    // The new frame is referenced before the old one is released; otherwise setting the same frame
    // again could destroy it in between.
    if (frame)
        frame->AddRef();
    if (root)
        root->Release();
    root = frame;
    return S_OK;
}

HRESULT TestRoute::ClearMouseFrames()
{
    ++clears;
    return Record("ClearMouseFrames", {}, nullptr);
}

HRESULT TestRoute::ReleaseFrames()
{
    // A stored action still runs here, but the answer's hr is dropped.
    Record("ReleaseFrames", {}, nullptr);
    // The member is cleared before the release, so code that runs during the release finds no
    // root, and a second call releases nothing.
    if (IFqFrame *frame = root) {
        root = nullptr;
        frame->Release();
    }
    return S_OK;
}

HRESULT TestRoute::OnFinalMessage()
{
    Record("OnFinalMessage", {}, nullptr);
    if (!detachOnDestroy)
        return S_OK;
    // What the route does with its root when the window dies: detach it (the root stays held until
    // ReleaseFrames).
    AddRef();
    // Detach may make the owner drop its reference to this route. The extra reference taken above
    // keeps the object alive until the Release below, after which no member may be touched.
    if (root)
        root->Detach();
    Release();
    return S_OK;
}

HRESULT TestRoute::OnClose(WPARAM wParam, int *cancel, BOOL *handled)
{
    // The logged *cancel is the value passed in, before the answer replaces it; cancel must not be
    // null.
    HRESULT hr = Record("OnClose", {Arg(wParam), Arg(*cancel)}, handled);
    // Looked up again after Record, so a change made by the action counts. Any stored answer
    // overwrites *cancel, even one set up for another purpose.
    auto found = answers.find("OnClose");
    if (found != answers.end())
        *cancel = found->second.cancel;
    return hr;
}

// Every other operation records its values.
#define FQ_REC(...) Record(__func__, {__VA_ARGS__}, handled)
// Both macros pick up the parameters by name, so a method using them must call them handled and
// result. __func__ makes the method name the key: an answer for OnSize is stored under "OnSize".
// Methods using the form without result ignore the answer's result value.
#define FQ_REC_R(...) Record(__func__, {__VA_ARGS__}, handled, result)
HRESULT TestRoute::OnActivate(UINT s, HWND o, BOOL m, BOOL *handled) { return FQ_REC(Arg(s), Arg(o), Arg(m)); }
HRESULT TestRoute::OnActivateApp(BOOL a, DWORD t, BOOL *handled) { return FQ_REC(Arg(a), Arg(t)); }
HRESULT TestRoute::OnChar(UINT c, UINT r, BOOL *handled) { return FQ_REC(Arg(c), Arg(r)); }
HRESULT TestRoute::OnClear(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnCommand(UINT id, HWND c, UINT code, BOOL *handled) { return FQ_REC(Arg(id), Arg(c), Arg(code)); }
HRESULT TestRoute::OnCompareItem(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnCopy(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnCtlColor(HDC canvas, HWND c, UINT kind, BOOL *handled, LRESULT *result)
{
    // Logs 1 or 0 for the canvas instead of its handle, since a test cannot predict the handle
    // value.
    return FQ_REC_R(Arg(canvas != nullptr), Arg(c), Arg(kind));
}
HRESULT TestRoute::OnCut(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnDeleteItem(WPARAM w, LPARAM l, BOOL *handled) { return FQ_REC(Arg(w), Arg(l)); }
HRESULT TestRoute::OnDisplayChange(UINT b, int w, int h, BOOL *handled) { return FQ_REC(Arg(b), Arg(w), Arg(h)); }
HRESULT TestRoute::OnDrawItem(WPARAM w, LPARAM l, BOOL *handled) { return FQ_REC(Arg(w), Arg(l)); }
HRESULT TestRoute::OnEnable(BOOL e, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(e)); }
HRESULT TestRoute::OnSizeMoveBegin(BOOL *handled, LRESULT *result) { return FQ_REC_R(); }
HRESULT TestRoute::OnEraseBkgnd(BOOL *handled, LRESULT *result) { return FQ_REC_R(); }
HRESULT TestRoute::OnSizeMoveEnd(BOOL *handled, LRESULT *result) { return FQ_REC_R(); }
HRESULT TestRoute::OnMinMaxInfo(MINMAXINFO *i, BOOL *handled) { return FQ_REC(Arg(i)); }
HRESULT TestRoute::OnHotKey(int id, UINT m, UINT vk, BOOL *handled) { return FQ_REC(Arg(id), Arg(m), Arg(vk)); }
HRESULT TestRoute::OnImeChar(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeComposition(WPARAM w, LPARAM l, BOOL *handled) { return FQ_REC(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeCompositionFull(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnImeControl(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeEndComposition(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnImeKeyDown(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeKeyUp(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeNotify(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeRequest(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeSelect(WPARAM w, LPARAM l, BOOL *handled) { return FQ_REC(Arg(w), Arg(l)); }
HRESULT TestRoute::OnImeSetContext(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result)
{
    return FQ_REC_R(Arg(w), Arg(l));
}
HRESULT TestRoute::OnImeStartComposition(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnKeyDown(UINT vk, BOOL d, UINT r, UINT f, BOOL *handled) { return FQ_REC(Arg(vk), Arg(d), Arg(r), Arg(f)); }
HRESULT TestRoute::OnKeyUp(UINT vk, BOOL d, UINT r, UINT f, BOOL *handled) { return FQ_REC(Arg(vk), Arg(d), Arg(r), Arg(f)); }
HRESULT TestRoute::OnKillFocus(HWND o, BOOL *handled) { return FQ_REC(Arg(o)); }
HRESULT TestRoute::OnLButtonDown(BOOL d, int x, int y, UINT k, BOOL *handled) { return FQ_REC(Arg(d), Arg(x), Arg(y), Arg(k)); }
HRESULT TestRoute::OnLButtonUp(int x, int y, UINT k, BOOL *handled) { return FQ_REC(Arg(x), Arg(y), Arg(k)); }
HRESULT TestRoute::OnMeasureItem(WPARAM w, LPARAM l, BOOL *handled) { return FQ_REC(Arg(w), Arg(l)); }
HRESULT TestRoute::OnMouseActivate(HWND t, UINT h, UINT m, BOOL *handled, LRESULT *result)
{
    return FQ_REC_R(Arg(t), Arg(h), Arg(m));
}
HRESULT TestRoute::OnMouseLeave(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnMouseMove(int x, int y, UINT k, BOOL *handled) { return FQ_REC(Arg(x), Arg(y), Arg(k)); }
HRESULT TestRoute::OnMouseWheel(int x, int y, short d, UINT k, BOOL *handled)
{
    return FQ_REC(Arg(x), Arg(y), Arg(d), Arg(k));
}
HRESULT TestRoute::OnMove(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnMoving(RECT *r, BOOL *handled) { return FQ_REC(Arg(r)); }
HRESULT TestRoute::OnNcActivate(BOOL a, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(a)); }
HRESULT TestRoute::OnNcCalcSize(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
HRESULT TestRoute::OnNcHitTest(int x, int y, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(x), Arg(y)); }
HRESULT TestRoute::OnNcLButtonDblClk(int x, int y, UINT h, BOOL *handled) { return FQ_REC(Arg(x), Arg(y), Arg(h)); }
HRESULT TestRoute::OnNcLButtonDown(BOOL d, int x, int y, UINT h, BOOL *handled)
{
    return FQ_REC(Arg(d), Arg(x), Arg(y), Arg(h));
}
HRESULT TestRoute::OnNcLButtonUp(int x, int y, UINT h, BOOL *handled) { return FQ_REC(Arg(x), Arg(y), Arg(h)); }
HRESULT TestRoute::OnNcPaint(HRGN r, BOOL *handled) { return FQ_REC(Arg(r)); }
HRESULT TestRoute::OnNcRButtonDown(int x, int y, UINT h, BOOL *handled) { return FQ_REC(Arg(x), Arg(y), Arg(h)); }
HRESULT TestRoute::OnNcRButtonUp(int x, int y, UINT h, BOOL *handled) { return FQ_REC(Arg(x), Arg(y), Arg(h)); }
HRESULT TestRoute::OnNotify(WPARAM w, LPARAM l, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(w), Arg(l)); }
// The drag operations have no handled flag, so -1 is logged for it, and the effect pointer is
// neither logged nor written. An answer can only run its action and choose the returned HRESULT.
HRESULT TestRoute::OnOleDragDrop(IDataObject *d, DWORD k, int x, int y, DWORD *)
{
    return Record(__func__, {Arg(d), Arg(k), Arg(x), Arg(y)}, nullptr);
}
HRESULT TestRoute::OnOleDragEnter(IDataObject *d, DWORD k, int x, int y, DWORD *)
{
    return Record(__func__, {Arg(d), Arg(k), Arg(x), Arg(y)}, nullptr);
}
HRESULT TestRoute::OnOleDragLeave() { return Record(__func__, {}, nullptr); }
HRESULT TestRoute::OnOleDragOver(DWORD k, int x, int y, DWORD *) { return Record(__func__, {Arg(k), Arg(x), Arg(y)}, nullptr); }
HRESULT TestRoute::OnPaint(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnPaste(BOOL *handled) { return FQ_REC(); }
HRESULT TestRoute::OnPosChanging(WINDOWPOS *p, BOOL *handled, LRESULT *result) { return FQ_REC_R(Arg(p)); }
HRESULT TestRoute::OnRButtonDown(BOOL d, int x, int y, UINT k, BOOL *handled) { return FQ_REC(Arg(d), Arg(x), Arg(y), Arg(k)); }
HRESULT TestRoute::OnRButtonUp(int x, int y, UINT k, BOOL *handled) { return FQ_REC(Arg(x), Arg(y), Arg(k)); }
HRESULT TestRoute::OnSetCursor(int x, int y, UINT h, BOOL *handled, LRESULT *result)
{
    return FQ_REC_R(Arg(x), Arg(y), Arg(h));
}
HRESULT TestRoute::OnSetFocus(HWND o, BOOL *handled) { return FQ_REC(Arg(o)); }
HRESULT TestRoute::OnSetText(LPCWSTR t, BOOL *handled) { return FQ_REC(Arg(t)); }
HRESULT TestRoute::OnShowWindow(BOOL s, UINT st, BOOL *handled) { return FQ_REC(Arg(s), Arg(st)); }
HRESULT TestRoute::OnSize(UINT t, int w, int h, BOOL *handled) { return FQ_REC(Arg(t), Arg(w), Arg(h)); }
HRESULT TestRoute::OnSysChar(UINT c, BOOL *handled) { return FQ_REC(Arg(c)); }
HRESULT TestRoute::OnSysCommand(UINT c, int x, int y, BOOL *handled) { return FQ_REC(Arg(c), Arg(x), Arg(y)); }
HRESULT TestRoute::OnSysKeyDown(UINT vk, BOOL d, UINT r, UINT f, BOOL *handled)
{
    return FQ_REC(Arg(vk), Arg(d), Arg(r), Arg(f));
}
HRESULT TestRoute::OnSysKeyUp(UINT vk, BOOL d, UINT r, UINT f, BOOL *handled) { return FQ_REC(Arg(vk), Arg(d), Arg(r), Arg(f)); }
HRESULT TestRoute::OnUndo(BOOL *handled, LRESULT *result) { return FQ_REC_R(); }
#undef FQ_REC
#undef FQ_REC_R

void RouteFactory::Install()
{
    Util::Fq::RegisterObjectCreator(IID_IFqMessageRoute, &MakeRoute);
}

void RouteFactory::Reset()
{
    // Forgets the last route without releasing it, as no reference was held. The creator
    // registered by Install stays in place.
    fail = false;
    keepOnDestroy = false;
    g_last = nullptr;
    g_made = 0;
}

TestRoute *RouteFactory::Last()
{
    return g_last;
}

int RouteFactory::Made()
{
    return g_made;
}

IFqWin *NewWin(RECT rect)
{
    IFqWin *win = nullptr;
    if (FAILED(Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&win))))
        return nullptr;
    // A rect whose right and bottom are both 0 counts as not given and leaves the element's own
    // rect alone; {0, 0, 300, 200} is applied. The caller must release the returned element.
    if (rect.right || rect.bottom)
        win->put_rect(rect);
    return win;
}

IFqControl *NewControl(RECT rect)
{
    IFqControl *control = nullptr;
    if (FAILED(Util::Fq::CreateObject(IID_IFqControl, IID_IFqControl, reinterpret_cast<void **>(&control))))
        return nullptr;
    // Unlike NewWin, an all-zero rect is applied too.
    control->put_rect(rect);
    return control;
}

CFqWin *WinImpl(IFqWin *win)
{
    return FqWinImpl(win);
}

HWND HwndOf(IFqWin *win)
{
    HWND hwnd = nullptr;
    if (win)
        win->GetHwnd(&hwnd);
    return hwnd;
}

void PumpMessages()
{
    MSG msg;
    // Empties the thread's queue, including messages posted while others are dispatched, and
    // returns instead of waiting. WM_QUIT is removed like any other message and does not end the
    // loop.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND NewPlainWindow()
{
    static ATOM atom = 0;
    // A class name can be registered only once per module, so the atom is kept across calls. If
    // registration fails it stays 0 and the next call tries again.
    if (!atom) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqWinTestPlain";
        atom = RegisterClassW(&wc);
    }
    // Created hidden, so a test has to show it. 300 by 200 is the outer size; the client area is
    // smaller because of the caption and borders. The caller destroys the window.
    return CreateWindowExW(0, L"FqWinTestPlain", L"plain", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}
