#include "FqNativeChild.h"

#include "elements/windows/FqMsgReflect.h"

namespace {

const wchar_t kClassName[] = L"FqNotifyParent";

LRESULT CALLBACK NotifyParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (FqReflect::ReflectMsg(hwnd, message, wParam, lParam, &result))
        return result;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

ATOM RegisterOnce()
{
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = NotifyParentProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        atom = ::RegisterClassExW(&wc);
        if (!atom && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
            atom = static_cast<ATOM>(::GetClassInfoExW(wc.hInstance, kClassName, &wc));
    }
    return atom;
}

} // namespace

HWND FqNotifyParentWindow()
{
    static thread_local HWND window = nullptr;
    if (window && ::IsWindow(window))
        return window;
    if (!RegisterOnce())
        return nullptr;
    window = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                               nullptr);
    return window;
}

void FqAdoptNativeChild(HWND child, HWND host, HWND *parent)
{
    if (!child || !host || host == *parent)
        return;
    ::SetParent(child, host);
    *parent = host;
}

void FqPlaceNativeChild(HWND child, RECT r, RECT inset)
{
    if (!child)
        return;
    r.left += inset.left;
    r.top += inset.top;
    r.right -= inset.right;
    r.bottom -= inset.bottom;
    ::SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
}
