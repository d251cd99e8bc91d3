// Steps run from inside a modal loop: each one is a posted message to a message-only window of this
// thread, so they run in order, between the loop's other messages, whichever loop dispatches them.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

class ModalLoopSteps {
public:
    static constexpr UINT kRunStep = WM_APP + 11;
    ModalLoopSteps()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &ModalLoopSteps::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqTestModalLoopSteps";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                 nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ModalLoopSteps() { DestroyWindow(m_hwnd); }
    ModalLoopSteps(const ModalLoopSteps &) = delete;
    ModalLoopSteps &operator=(const ModalLoopSteps &) = delete;

    void Then(std::function<void()> step)
    {
        m_steps.push_back(std::move(step));
        PostMessageW(m_hwnd, kRunStep, 0, 0);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
    {
        auto *self = reinterpret_cast<ModalLoopSteps *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == kRunStep && self && !self->m_steps.empty()) {
            std::function<void()> step = std::move(self->m_steps.front());
            self->m_steps.pop_front();
            step();
            return 0;
        }
        return DefWindowProcW(hwnd, message, w, l);
    }

    HWND m_hwnd = nullptr;
    std::deque<std::function<void()>> m_steps;
};
