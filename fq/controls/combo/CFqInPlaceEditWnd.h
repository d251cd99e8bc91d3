// The native edit window of the combo edit: the text box's window whose text updates and changes
// (reflected EN_UPDATE and EN_CHANGE), focus loss and key presses are told to the combo edit first; the
// window's own handling runs after. No forwarder: the keys stay with the native window.
#pragma once

#include "controls/native/CFqEditWnd.h"
#include "FqComboEdit.h"

class CFqInPlaceEditWnd : public CFqEditWnd {
public:
    void SetOwner(IFqComboEdit *owner) { m_owner = owner; }
    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;

private:
    IFqComboEdit *m_owner = nullptr; // borrowed: the combo edit clears it before it destroys the window
};
