// The controls of the sample window that the host listens to and --drive works with real input: the
// status line's link, the right-click menu of the frame "menuArea" (markup_window\menu.xtml) and the
// combo box of the column "more".
//
// --drive runs the steps of kControlSteps (WindowControls.cpp) in their order, after the script's step;
// each prints what it did. A control added to the column gets its step there: a row of the table with
// a function that moves the input and answers whether the control did what it should.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqElement.h"
#include "FqMenuEx.h"
#include "WindowDrive.h"

// Opens the popup menu at the pointer when the frame hears a right click, and says which item was
// chosen (" menu:NAME"). The menu is built anew for each right click and let go with the next one or
// at Detach.
class ContextMenu : public StackListener {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *sender, IJvData *args) override;

    void Attach(IFqElement *area, const wchar_t *markup);
    void Detach();
    // The menu of the last right click (null before the first).
    IFqMenuEx *Menu() const { return m_menu; }

    int opened = 0;
    EventReporter chosen; // the menu's command, with the item's name

private:
    void Close();

    const wchar_t *m_markup = L"";
    atl::CComPtr<IFqEventSupporter> m_areaEvents;
    atl::CComPtr<IFqMenuEx> m_menu;
};

// What the host keeps for the controls while the window lives.
class WindowControls {
public:
    void Attach(IFqElement *root);
    void Detach();

    EventReporter link; // the status line's link clicks (" link:LABEL")
    EventReporter richLink; // the rich edit's link clicks (" richlink:guide")
    ContextMenu menu;
};

// What the steps work on: the window, its controls and where they save their pictures.
struct ControlsDrive {
    IFqElement *root; // borrowed
    HWND hwnd;
    WindowControls *controls;
    const wchar_t *menuShot;  // the window with the open menu (--menushot), or null
    const wchar_t *comboShot; // the window with the open list of the combo box (--comboshot), or null
};

// Runs every step in its order; FALSE at the first that failed (its name printed on stderr).
BOOL DriveControls(ControlsDrive &run);
