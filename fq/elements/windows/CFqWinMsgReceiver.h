// The per-window receiver of a window element: the native window object of the class "JvFqbase"
// (or the procedure put on a window taken over). It cracks each native message into its parts and
// calls the message route's operation for it, and answers a few messages itself (creation, close,
// Alt and F10, capture and leave tracking, drop-target registration), reflects child controls'
// notifications back to them and keeps the open-popup stack that owner-drawn menu items need.
//
// Ownership: the element owns the receiver while it holds it (a receiver whose window is gone can be
// reused for a new subclassing). When the element lets go (Abandon), a receiver without a window or
// past its last message deletes itself at once, one whose window still lives deletes itself after
// the window's last message.
#pragma once

#include <ole2.h>

#include "atl/ComLayer.h"
#include "atl/ComPtr.h"
#include "atl/WindowImpl.h"

#include "CFqPressActivation.h"
#include "FqMessageRoute.h"

class CFqWinMsgReceiver : public atl::CWindowImpl<CFqWinMsgReceiver> {
public:
    DECLARE_WND_CLASS(L"JvFqbase")

    CFqWinMsgReceiver();
    ~CFqWinMsgReceiver();

    // Creates the window in the class of that name (null: the default class), a class registered on
    // first use with the default class's styles and procedure.
    HWND CreateInClass(LPCWSTR className, HWND parent, const RECT *rect, LPCWSTR name, DWORD style, DWORD exStyle,
                       atl::MenuOrId menuOrId, LPVOID param);

    // Takes one reference on the route and drops the previous one (null drops it).
    void SetRoute(IFqMessageRoute *route);

    // The live window handle, or null when there is none (or it has been destroyed, also while a
    // message of the window is still running).
    HWND GetLiveHwnd() const;

    // The cracker. Called from the window procedure, or directly by the element to feed key and wheel
    // messages (a direct call lets only those through). handled may be null.
    LRESULT HandleOnWinMsg(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);

    // Registers (true) the window as an OLE drop target once, or revokes a registration (false); a
    // registration is revoked with WM_DESTROY.
    void RegisterDropTarget(bool enable, IDropTarget *target);

    // The element lets go of the receiver.
    void Abandon();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lResult,
                              DWORD msgMapID) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    LRESULT Crack(IFqMessageRoute *route, UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);
    LRESULT CrackMouse(IFqMessageRoute *route, UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);
    LRESULT CrackReflected(IFqMessageRoute *route, UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled);
    // Message reflection to child controls; FALSE when the message was not reflected.
    BOOL Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    void ArmMouseLeave();

    atl::CComPtr<IFqMessageRoute> m_route;
    BYTE m_mouseLeaveArmed;
    TRACKMOUSEEVENT m_track;
    bool m_dropRegistered;
    bool m_owned;
    bool m_inFinal;
    CFqPressActivation m_activation;
};
