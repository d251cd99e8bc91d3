// A window class of its own for a window object T:
//     class CMyWnd : public CWindowImpl<CMyWnd> {
//     public:
//         DECLARE_WND_CLASS(L"MyWindowClass")
//         BEGIN_MSG_MAP(CMyWnd) MESSAGE_HANDLER(WM_PAINT, OnPaint) END_MSG_MAP()
//         void OnFinalMessage(HWND) override { delete this; }      (when the window owns the object)
//     };
//     wnd->Create(parent, &rect, L"name");                           style 0 -> the traits' default
#pragma once
#include "atl/WinTraits.h"
#include "atl/WindowImplBase.h"
#include "atl/WndClassInfo.h"

namespace atl {

template <class T, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBase {
public:
    DECLARE_WND_CLASS(nullptr)

    static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

    HWND Create(HWND parent, const RECT* rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
                MenuOrId menuOrId = MenuOrId(), LPVOID param = nullptr)
    {
        if (m_hWnd)
            return nullptr;
        m_pfnSuperWindowProc = ::DefWindowProcW;  // a superclass replaces it below
        ATOM atom = T::GetWndClassInfo().Register(&m_pfnSuperWindowProc);
        if (!atom)
            return nullptr;
        return CWindowImplBase::Create(parent, rect, name, T::GetWndStyle(style), T::GetWndExStyle(exStyle),
                                       menuOrId, atom, param);
    }
};

}  // namespace atl
