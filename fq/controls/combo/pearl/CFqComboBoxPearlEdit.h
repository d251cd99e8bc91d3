// The native edit window of the pearl combo box: the text box's window whose focus loss, Up and Down,
// presses, cuts and clears are told to the box first, whose changes and focus become the box's events;
// the window's own handling and the key forwarding run after (Left and Right stay in the edit).
#pragma once

#include "atl/ComPtr.h"
#include "controls/native/CFqEditWnd.h"
#include "FqComboBoxPearl.h"
#include "FqFont.h"

class CFqComboBoxPearl;

class CFqComboBoxPearlEdit : public CFqForwardingEditWnd {
public:
    // The box that owns the window (borrowed: the box destroys the window before it goes).
    void SetOwner(CFqComboBoxPearl *box) { m_box = box; }
    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;
    // Needs the window and the font's handle; the text turns black.
    void SetFont(IFqFont *font);
    IFqFont *Font() const { return m_font; } // borrowed

private:
    CFqComboBoxPearl *m_box = nullptr;
    atl::CComPtr<IFqFont> m_font;
};
