// A per-window trampoline in executable memory: called as a window procedure, it replaces the
// window handle argument by an object pointer and jumps to the object's static procedure.
#pragma once
#include <windows.h>

namespace atl {

class CWndProcThunk {
public:
    CWndProcThunk() : m_code(nullptr) {}
    ~CWndProcThunk();
    CWndProcThunk(const CWndProcThunk&) = delete;
    CWndProcThunk& operator=(const CWndProcThunk&) = delete;

    // Reserves the code memory; false when none can be had. Init does it too.
    bool Allocate();
    // Writes code that calls proc(object, msg, wParam, lParam).
    bool Init(WNDPROC proc, void* object);
    WNDPROC GetWNDPROC() const { return reinterpret_cast<WNDPROC>(m_code); }
    bool IsAllocated() const { return m_code != nullptr; }

    // For an object that dies while a later subclass of its window still calls this thunk: the code
    // is handed over to a stand-alone forwarder that passes every message to previous (as hwnd) and
    // frees itself after WM_NCDESTROY. The thunk is empty afterwards.
    void Orphan(HWND hwnd, WNDPROC previous);

private:
    void* m_code;
};

}  // namespace atl
