// The controls of the sample window that the host listens to and --drive works with real input: the
// status line's link, the right-click menu of the frame "menuArea" (markup_window\menu.xtml), the
// combo box, the toolbar and the tab control (its pages from markup_window\tabs.xtml) of the column
// "more", and the tree and the list of the column "lists".
//
// --drive runs the steps of kControlSteps (WindowControls.cpp) in their order, after the script's step;
// each prints what it did. A control added to the column gets its step there: a row of the table with
// a function that moves the input and answers whether the control did what it should.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqElement.h"
#include "FqLayout.h"
#include "FqList.h"
#include "FqMenuEx.h"
#include "FqTabCtrl.h"
#include "FqTree.h"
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

// Builds a tab's page from the node "<tab name>Page" of its markup file into the page frame, when the
// tab control asks for it (the tab is first chosen). Lives on the host's stack, like the listeners.
class TabPages : public StackObject<IFqTabPageCreator, &IID_IFqTabPageCreator> {
public:
    STDMETHOD(CreatePage)(IFqControl *tab, IFqElement *parent, IFqControl **page) override;
    STDMETHOD(Reserved8)() override { return S_OK; }
    STDMETHOD_(void, Reserved9)() override {}

    // Gives the tab control its page frame and this provider, and chooses its first tab.
    void Attach(IFqElement *root);
    void Detach();

    int made = 0;

private:
    atl::CComPtr<IFqTabCtrl> m_tabs;
};

// Hears the tree's selection and expansion: " tree:TEXT" for the newly selected item, " expanded:TEXT"
// for an item opened.
class TreeChoice : public StackListener {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *sender, IJvData *args) override;

    void Attach(IFqElement *root);
    void Detach();
    IFqTreeCtrl *Tree() const { return m_tree; }

    int selected = 0, expanded = 0;
    std::wstring last; // the text of the item selected last

private:
    std::wstring TextOf(IJvData *args, const wchar_t *field) const;

    atl::CComPtr<IFqTreeCtrl> m_tree;
    atl::CComPtr<IFqEventSupporter> m_events;
};

// The list's comparer: the two rows' texts in the sorted column ("nColumn" of their data), as numbers
// when both are numbers, in the direction of "bAccend". The host gives every row a data node holding
// its cells ("cell0", "cell1", ...; the list writes the column and direction into it) and the list
// this comparer, which is handed the two data nodes and answers nonzero when the first row goes after
// the second. Lives on the host's stack.
class RowOrder : public StackObject<IFqElementSort, &IID_IFqElementSort> {
public:
    STDMETHOD(Compare)(IFqElement *a, IFqElement *b, BOOL *after) override;

    void Attach(IFqElement *root);
    void Detach();
    IFqListCtrl *List() const { return m_list; }

    int compared = 0;
    int column = -1; // the column of the last comparison

private:
    static std::wstring CellField(int column);

    atl::CComPtr<IFqListCtrl> m_list;
};

// What the host keeps for the controls while the window lives.
class WindowControls {
public:
    void Attach(IFqElement *root);
    void Detach();

    EventReporter link; // the status line's link clicks (" link:LABEL")
    EventReporter richLink; // the rich edit's link clicks (" richlink:guide")
    ContextMenu menu;
    EventReporter toolbarClick; // the toolbar button --drive clicks (" toolbar:NAME")
    EventReporter tabPushed;    // the tab --drive chooses (" tab:NAME")
    TabPages pages;
    TreeChoice tree;
    RowOrder rows;
};

// What the steps work on: the window, its controls and where they save their pictures.
struct ControlsDrive {
    IFqElement *root; // borrowed
    HWND hwnd;
    WindowControls *controls;
    const wchar_t *menuShot;  // the window with the open menu (--menushot), or null
    const wchar_t *comboShot; // the window with the open list of the combo box (--comboshot), or null
    const wchar_t *tabShot;   // the window after the tab control's second tab was chosen (--tabshot), or null
    const wchar_t *listsShot; // the window after a tree item was chosen and a list column sorted (--listsshot), or null
};

// Runs every step in its order; FALSE at the first that failed (its name printed on stderr).
BOOL DriveControls(ControlsDrive &run);
