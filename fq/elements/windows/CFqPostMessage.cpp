#include "CFqPostMessage.h"

#include "mirrane/JvCore.h"

namespace {

const wchar_t kClassName[] = L"JvPostMessage_Class";
const wchar_t kWindowTitle[] = L"PostMessage Helper Window";
const int kWindowSize = 100;

} // namespace

CFqPostMessage::CFqPostMessage() : m_window(nullptr), m_value(kNoValue) {}

CFqPostMessage::~CFqPostMessage()
{
    m_target = nullptr;
    m_value = kNoValue;
    // No wake-up can be in flight: each one holds the object.
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
}

bool CFqPostMessage::MakeWindow()
{
    if (m_window && IsWindow(m_window))
        return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CFqPostMessage::WindowProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc); // already registered: fine
    m_window = CreateWindowExW(0, kClassName, kWindowTitle, 0, 0, 0, kWindowSize, kWindowSize, HWND_MESSAGE, nullptr,
                               instance, this);
    if (m_window)
        ShowWindow(m_window, SW_HIDE);
    return m_window != nullptr;
}

HRESULT CFqPostMessage::PostCall(IUnknown *target, LONG value)
{
    if (!target)
        return 0;
    MakeWindow();
    // Wake-ups posted earlier run before the new pair replaces theirs. A quit request must survive the
    // drain: the thread's own loop is the one that ends on it.
    MSG msg;
    bool quit = false;
    int exitCode = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            exitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    m_target = reinterpret_cast<IFqPostCallback *>(target);
    m_value = value;
    if (m_owner)
        m_owner->AddRef(); // handed to the posted wake-up; OnPosted adopts it
    PostMessageW(m_window, kWakeUp, 0, 0);
    if (quit)
        PostQuitMessage(exitCode);
    return 1;
}

LRESULT CFqPostMessage::OnPosted(WPARAM)
{
    // Adopts the owner reference the post handed over, so that the object outlives this call.
    atl::CComPtr<IUnknown> self;
    if (m_owner)
        self.Attach(m_owner);
    if (!m_target)
        return 1;
    if (Util::CoreCenter::IsStopped())
        return 0;
    atl::CComPtr<IFqPostCallback> target = m_target;
    target->OnPostCall(m_value);
    if (m_window && IsWindow(m_window)) {
        m_target = nullptr;
        m_value = kNoValue;
    }
    return 0;
}

LRESULT CALLBACK CFqPostMessage::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const CREATESTRUCTW *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    case WM_DESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        break;
    case kWakeUp: {
        CFqPostMessage *self = reinterpret_cast<CFqPostMessage *>(GetWindowLongPtrW(hwnd, 0)); // borrowed
        if (self && self->m_window && IsWindow(self->m_window))
            return self->OnPosted(wParam);
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
