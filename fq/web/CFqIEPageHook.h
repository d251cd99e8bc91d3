// The subclass of the in-process browser's page window ("Internet Explorer_Server"): no background
// erase; key messages to the owner's key filter first (a consumed key answers 1); a left or right
// press tells the owner before the page has it; what is left goes to the child-window forwarder and
// then to the page's own procedure.
#pragma once

#include <windows.h>

#include "atl/WindowImplBase.h"
#include "runtime/CFqChildWndMsgForwarder.h"

class CFqIEPageHook : public atl::CWindowImplBase {
public:
    struct Owner {
        // Nonzero when the key is consumed.
        virtual LRESULT OnPageKey(UINT message, WPARAM wParam, LPARAM lParam) = 0;
        virtual void OnPageMouseDown() = 0;

    protected:
        ~Owner() = default;
    };

    // Both borrowed: the owner holds this object and the forwarder.
    CFqIEPageHook(Owner *owner, CFqChildWndMsgForwarder *forwarder) : m_owner(owner), m_forwarder(forwarder) {}

    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;

private:
    Owner *m_owner;
    CFqChildWndMsgForwarder *m_forwarder;
};
