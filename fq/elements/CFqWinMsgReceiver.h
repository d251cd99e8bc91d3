// The per-window receiver of a window element: the native window object of the class "JvFqbase"
// whose procedure hands every message to the window's route.
//
// Ownership: the element owns the receiver while it holds it (a receiver whose window is gone can be
// reused for a new subclassing). When the element lets go (Abandon), a receiver without a window or
// past its last message deletes itself at once, one whose window still lives deletes itself after
// the window's last message.
#pragma once

#include "atl/ComLayer.h"
#include "atl/WindowImpl.h"

#include "CFqWinRoute.h"

class CFqWinMsgReceiver : public atl::CWindowImpl<CFqWinMsgReceiver> {
public:
    DECLARE_WND_CLASS(L"JvFqbase")

    CFqWinMsgReceiver();
    ~CFqWinMsgReceiver();

    // Takes one reference on the route (null drops it).
    void SetRoute(IFqWinMsgRoute *route);
    IFqWinMsgRoute *GetRoute() const { return m_route; }

    // The live window handle, or null when there is none (or it is no longer a window).
    HWND GetLiveHwnd() const;

    // One message fed to the route outside any window procedure.
    BOOL HandleOnWinMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);

    // Registers (TRUE) or revokes the window as an OLE drop target; a registration is revoked when the
    // window is destroyed. The result of the OLE call.
    HRESULT RegisterDropTarget(BOOL reg, IDropTarget *target);

    // The element lets go of the receiver.
    void Abandon();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,
                              DWORD msgMapID) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    IFqWinMsgRoute *m_route; // one reference
    bool m_owned;
    bool m_inFinal;
    bool m_dropRegistered;
};
