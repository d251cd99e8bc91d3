// The list's in-place edit box: a superclass of EDIT, child of the list window, hidden between edits.
// Only Enter commits: Escape, a loss of focus and a scroll of the list end an edit without.
#pragma once

#include <windows.h>

#include "atl/WindowImpl.h"

class CFqListEditWnd : public atl::CWindowImpl<CFqListEditWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"FqListEdit", L"EDIT")

    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    // Told when an edit ends, with whether Enter ended it.
    void SetEndHandler(void (*handler)(void *, bool commit), void *context)
    {
        m_onEnd = handler;
        m_context = context;
    }
    // Ends an edit in progress: nothing unless the box is shown.
    void End();

    int rememberedRow = -1, rememberedColumn = -1;
    int editedRow = -1, editedColumn = -1;

private:
    bool m_cancel = true;
    void (*m_onEnd)(void *, bool) = nullptr;
    void *m_context = nullptr;
};
