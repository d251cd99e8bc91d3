// The window object behind a native window: its procedure is a per-object thunk that lands in
// ProcessWindowMessage (the message map); what the map leaves unhandled goes to the super window
// procedure (DefWindowProcW, the copied class's procedure of a superclass, or the previous
// procedure of a subclassed window).
//
// Lifetime: after WM_NCDESTROY the previous procedure of a subclassed window is put back, the
// handle is cleared and OnFinalMessage runs, once the outermost message of the window has returned
// (the previous procedure's answer included, which may send the window messages of its own), so a
// handler may destroy its own window (even from a nested message) and OnFinalMessage may delete the
// object; an owner may drop the object from inside its window's messages through DeleteWhenIdle. A window that dies inside its own Create (WM_NCCREATE or WM_CREATE refused)
// gets no OnFinalMessage: Create answers null and the creator still owns the object. Messages that
// arrive for a window already destroyed inside an outer handler do not reach the default procedure.
// Destroying the object while its window lives unhooks it; when a later subclass still calls into
// it, the thunk stays behind as a plain forwarder to the previous procedure.
#pragma once
#include <windows.h>

#include <memory>

#include "atl/ComPtr.h"
#include "atl/MessageMap.h"
#include "atl/Window.h"
#include "atl/WndProcThunk.h"

namespace atl {

// A menu handle or a child-window id, as CreateWindowEx takes it.
class MenuOrId {
public:
    MenuOrId(HMENU menu = nullptr) : m_menu(menu) {}
    MenuOrId(UINT id) : m_menu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) {}
    MenuOrId(int id) : m_menu(reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))) {}
    HMENU m_menu;
};

class CWindowImplBase : public CWindow, public CMessageMap {
public:
    CWindowImplBase();
    virtual ~CWindowImplBase();
    CWindowImplBase(const CWindowImplBase&) = delete;
    CWindowImplBase& operator=(const CWindowImplBase&) = delete;

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    // After the window's last message; the handle is already null.
    virtual void OnFinalMessage(HWND hWnd);

    // Creates the window of an already registered class (CWindowImpl::Create registers and calls
    // this). rect null: CW_USEDEFAULT. Null when the object already has a window or creation fails.
    HWND Create(HWND parent, const RECT* rect, LPCWSTR name, DWORD style, DWORD exStyle, MenuOrId menuOrId,
                ATOM atom, LPVOID param);
    // Takes over a window made elsewhere (of this thread). FALSE when this object already has a live
    // window, hWnd is no window, or the procedure cannot be replaced.
    BOOL SubclassWindow(HWND hWnd);
    // Puts the previous procedure back and forgets the window. Without force, nothing happens (null
    // is returned) when another procedure was installed over ours since.
    HWND UnsubclassWindow(BOOL force = FALSE);

    // The super window procedure with this window.
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The same for the message being processed now.
    LRESULT DefWindowProc();
    // The message being processed (innermost), or null outside the window procedure.
    const MSG* GetCurrentMessage() const;
    // Deletes the object now, or, while one of its window's messages is being processed (its owner
    // goes from inside that message), once the outermost one has finished. Not for objects that delete
    // themselves in OnFinalMessage.
    void DeleteWhenIdle();
    // Destroys the window now, or, while one of its messages is being processed (a control whose own
    // notification made its owner go), hides it now and destroys it once the outermost one has
    // finished, so the previous procedure does not lose its window in the middle of its work.
    void DestroyWindowWhenIdle();
    // The object kept alive through each message of the window (the owner that holds this object as a
    // member), or null.
    virtual IUnknown* HeldThroughMessages() { return nullptr; }

    // Sends a child's notification (WM_COMMAND, WM_NOTIFY, owner-draw, scroll, colour messages)
    // back to the child as OCM_ message; bHandled FALSE when no child can be named.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // Default answers of reflected messages that the child did not handle.
    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

    static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnSuperWindowProc;

protected:
    struct CurrentMsg {
        MSG msg;
        const CurrentMsg* outer;
    };

    enum : DWORD {
        kStateDestroyed = 1,  // WM_NCDESTROY seen; final step pending until the outermost message ends
        kStateCreating = 2,   // inside Create
        kStateDeleteWhenIdle = 4, // DeleteWhenIdle inside a message: deleted after the outermost one
        kStateDestroyWhenIdle = 8, // DestroyWindowWhenIdle inside a message: destroyed after the outermost one
    };

    CWndProcThunk m_thunk;
    const CurrentMsg* m_pCurrentMsg;
    DWORD m_dwState;
    int m_depth; // window procedure calls of this object running, the previous procedure's answers included

private:
    void Unhook();
};

// Owns a window object: lets it go through DeleteWhenIdle, so an owner may drop it from inside one of
// the window's own messages.
struct WindowObjectDeleter {
    void operator()(CWindowImplBase* object) const
    {
        if (object)
            object->DeleteWhenIdle();
    }
};
template <class T>
using CWindowObjectPtr = std::unique_ptr<T, WindowObjectDeleter>;

}  // namespace atl
