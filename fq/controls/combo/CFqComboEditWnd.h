// The native edit window of the combo box's editable part: the text box's window whose focus loss,
// arrow keys, presses, key releases (for filtering), pastes, changes and selection requests are told to
// the box first; the window's own handling and the key forwarding run after.
#pragma once

#include "controls/native/CFqEditWnd.h"

class CFqComboBox;

class CFqComboEditWnd : public CFqForwardingEditWnd {
public:
    void SetBox(CFqComboBox *box) { m_box = box; }
    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    LRESULT OnSetSel(WPARAM wParam, LPARAM lParam, BOOL *handled) override;

private:
    CFqComboBox *m_box = nullptr; // borrowed: the box destroys the window before it goes
};
