// Event ids of the base block, shared by all controls and windows. Each control family adds a block of
// its own. Arguments travel in an IJvData bag whose field names carry their type: n signed 32-bit, dw
// unsigned 32-bit, w 16-bit, b boolean, str string, p interface. A cancellable event is answered by a
// listener writing its field back; the source reads it after every listener ran.
#pragma once

enum FQEVT_ID {
    FQEVT_ATTACHED = 4097,       // no bag
    FQEVT_DETACHED = 4098,       // no bag
    FQEVT_COMMAND = 4099,        // controls: "nX", "nY" (the bag of 4100); buttons and menus add their own
    FQEVT_LCLICK = 4100,         // "nX", "nY"
    FQEVT_RCLICK = 4101,         // "nX", "nY"
    FQEVT_MOUSEENTER = 4103,     // buttons only; no bag
    FQEVT_MOUSELEAVE = 4104,     // buttons only; no bag
    FQEVT_LBUTTONDOWN = 4105,    // "nX", "nY"
    FQEVT_LBUTTONUP = 4106,      // "nX", "nY"
    FQEVT_RBUTTONDOWN = 4107,    // "nX", "nY"
    FQEVT_KEYDOWN = 4109,        // "dwVirtualKey", "nRepeat", "bDown", "dwFlags"
    FQEVT_KEYUP = 4110,          // the same four
    FQEVT_CHAR = 4111,           // "wChar", "nRepeat"
    FQEVT_FOCUS = 4112,          // "bFocus"
    FQEVT_ITEMDATACHANGE = 4113, // the bag is the new item-data node itself (null when cleared)

    FQEVT_WINCLOSING = 288,      // "bCancelClose" (listeners may set it), "bExitProgram"
    FQEVT_WINCLOSE = 289,        // the same bag, when the close was not cancelled
    FQEVT_BEFOREHIDE = 480,      // "bCancelHide" (listeners may set it), "nX", "nY"
    FQEVT_HIDDEN = 481,          // "nX", "nY"
};

// Events of the button family, fired on the button itself.
enum FQ_BUTTON_EVENT {
    FQEVT_BUTTON_PUSHEDCHANGE = 289, // "bPushed"
    FQEVT_BUTTON_FACECHANGE = 290,   // "nFace", or no bag for a press of style 3
};

// Events of the combo button, fired on the combo button itself.
enum FQ_COMBOBUTTON_EVENT {
    FQEVT_COMBOBUTTON_DROPDOWN = 321, // the drop-down part was clicked
    FQEVT_COMBOBUTTON_CLICK = 322,    // the main part was clicked
    FQEVT_COMBOBUTTON_NORMAL = 323,
    FQEVT_COMBOBUTTON_HIGHLIGHT = 324,
    FQEVT_COMBOBUTTON_BUTTONPUSHED = 325,
    FQEVT_COMBOBUTTON_ARROWPUSHED = 326,
};

// Events of the combo box family, fired on the box itself (and the combo edit's on the combo edit).
enum FQ_COMBOBOX_EVENT {
    FQEVT_COMBO_SELCHANGE = 384,        // the selected item changed; no bag
    FQEVT_COMBO_EDITCHANGE = 385,       // the editable part's text changed; no bag
    FQEVT_COMBO_KEYDOWN = 386,          // "key": the virtual key, before the box handles it
    FQEVT_COMBO_BEFOREDELETEITEM = 387, // "bCancel" (listeners may set it), "pItem"
    FQEVT_COMBO_ITEMDELETED = 388,      // the same bag, once the item is gone
    FQEVT_COMBO_SETFOCUS = 389,         // no bag
    FQEVT_COMBO_SETSEL = 390,           // an empty bag; a listener may add "handle" (non-zero keeps EM_SETSEL from the edit)
    FQEVT_COMBO_KILLFOCUS = 391,        // no bag
    FQEVT_COMBOEDIT_MODECHANGE = 992,   // no bag
};

// Events of the pearl combo box, fired on the box itself.
enum FQ_PEARLCOMBO_EVENT {
    FQEVT_PEARLCOMBO_SELCHANGE = 416,    // the selection was set or cleared; no bag
    FQEVT_PEARLCOMBO_EDITCHANGE = 417,   // the edit's text changed; no bag
    FQEVT_PEARLCOMBO_KEYDOWN = 418,      // "key": the virtual key, before the box handles it
    FQEVT_PEARLCOMBO_ITEMREMOVING = 419, // "bCancel" (listeners may set it), "pItem"
    FQEVT_PEARLCOMBO_ITEMREMOVED = 420,  // the same bag, once the item is gone
    FQEVT_PEARLCOMBO_SETFOCUS = 421,     // no bag
};

// Events of the third combo box, fired on the box itself.
enum FQ_COMBO2_EVENT {
    FQEVT_COMBO2_SELCHANGE = 384,  // the selected index changed; no bag
    FQEVT_COMBO2_EDITCHANGE = 385, // the editable part's text changed; no bag
    FQEVT_COMBO2_DELETING = 386,   // "nItem", "bCancel" (listeners may set it)
    FQEVT_COMBO2_DELETED = 387,    // the same bag, once the item is gone
};

// Events of the second message box, fired on the box itself.
enum FQ_MSGBOX2_EVENT {
    FQEVT_MSGBOX2_LINK = 576, // a link of the message or link text was clicked: "strLink", its label
};

// Events of the browser elements (in process and out of process), fired on the element itself.
enum FQ_BROWSER_EVENT {
    FQEVT_IE_COPY = 1088,             // Ctrl+C in the page; no bag
    FQEVT_IE_NEWWINDOW = 1089,        // the page asks for a new window: "URL" (in process: read back after the event)
    FQEVT_IE_ESCAPE = 1090,           // Escape in the page; no bag
    FQEVT_IE_DOWNLOADBEGIN = 1091,    // no bag
    FQEVT_IE_DOCUMENTCOMPLETE = 1092, // any document of the page (in process: "NavigateUrl")
    FQEVT_IE_NAVIGATEERROR = 1093,    // (in process: "NavigateUrl")
    FQEVT_IE_NAVIGATECOMPLETE = 1094, // (in process: the first of a load, "NavigateUrl")
    FQEVT_IE_BEFORENAVIGATE = 1095,   // (in process: "NavigateUrl", "cancel" (listeners may set it))
    FQEVT_IE_LOADCOMPLETE = 1096,     // in process only: the top document of a load completed, "bNavigateFailed"
};

// Events of the extension-logic elements, fired on the element itself.
enum FQEVT_EXT_ID {
    FQEVT_EXTPROPERTIES = 0,  // "strType", "guidExtId", "pProperties" (listeners may change them)
    FQEVT_EXTCONTROL = 1,     // "guidExtId", "pControl"
    FQEVT_EXTUPDATE = 2,      // "bsType", "guidExtId", "pUpdateInfo", "bRespond" (listeners may clear it)
    FQEVT_EXTCREATED = 3,     // no bag
    FQEVT_EXTITEMADDED = 4,   // "guidExtId"
    FQEVT_EXTITEMREMOVED = 5, // "guidExtId"
    FQEVT_EXTLISTCHANGED = 6, // no bag
};

// What extension agents receive from their items (Util::Fq::OnElementExtEvent).
enum FQ_EXTAGENT_EVENT {
    FQ_EXTAGENT_MAIN = 0,      // the item's main action
    FQ_EXTAGENT_SECONDARY = 1, // a secondary action (a drop-down part, a close button)
    FQ_EXTAGENT_PRESS = 2,     // a left button press on a toolbar button
};

// Notifications of the native edit window behind every text box, fired again by the text box itself
// with the same id and bag.
enum FQ_EDIT_EVENT {
    FQEVT_EDIT_CHANGE = 448,      // the text changed (after any cut back to the limit); no bag
    FQEVT_EDIT_SETFOCUS = 449,    // no bag
    FQEVT_EDIT_KILLFOCUS = 450,   // no bag
    FQEVT_EDIT_LBUTTONDOWN = 451, // no bag
    FQEVT_EDIT_LBUTTONUP = 452,   // no bag
    FQEVT_EDIT_CHAR = 453,        // "key": the character code, before the limit check
    FQEVT_EDIT_KEYDOWN = 454,     // "key": the virtual key; a listener may add "handle" (non-zero swallows the key)
    FQEVT_EDIT_KEYUP = 455,       // "key"
    FQEVT_EDIT_MOUSEWHEEL = 456,  // "bUp" (wheel turned away from the user), "wDistance"
};

// Events of the rich edit, fired on the element itself.
enum FQ_RICHEDIT_EVENT {
    FQEVT_RICHEDIT_NOTIFY = 672,        // "dwNotify": the text services' code, "dwParam": its structure (valid during the call)
    FQEVT_RICHEDIT_LINKMSG = 673,       // "dwMsg": the mouse message, "guidLink", "dwCookie", "pIDataInfo" (when the link has data)
    FQEVT_RICHEDIT_OBJECTMSG = 674,     // "pIOleInterface": the embedded object, "pIOLEMsgID": the frame message it took
    FQEVT_RICHEDIT_SCROLLBARSHOW = 675, // "bShow", "nScrollType" (1 vertical, 0 horizontal), before the change
    FQEVT_RICHEDIT_ZOOM = 676,          // "wParam", "lParam": numerator and denominator
    FQEVT_RICHEDIT_LINKCLICK = 677,     // the bag of the 673 it follows
};

// Events of the spin control, fired on the spin control itself (besides its edit window's FQ_EDIT_EVENT).
enum FQ_SPIN_EVENT {
    FQEVT_SPINPOSCHANGED = 800, // "nCurPos": the new position, "bsText": the text now shown
};

// Events of the rich statics, fired on the control itself.
enum FQ_RICHSTATIC_EVENT {
    FQEVT_RICHSTATIC_LINKCLICK = 101, // "strText": the link text; "strId": the id of a link made from a range
    // The markup rich static's items, each with "nIndex", "strLabel", "strText", "nX", "nY" (screen).
    FQEVT_RICHSTATICEX_ITEMCLICK = 704,
    FQEVT_RICHSTATICEX_ITEMLBUTTONDOWN = 705,
    FQEVT_RICHSTATICEX_ITEMRCLICK = 706,
    FQEVT_RICHSTATICEX_ITEMRBUTTONDOWN = 707,
};

// Events of the popup menu, fired on the menu itself (besides FQEVT_COMMAND: "name", "frame" of the
// chosen item; a listener may put "closeMenu" 0 to keep the menus open).
enum FQ_MENUEX_EVENT {
    FQEVT_MENUEX_ITEMDELETED = 544, // an item's delete button was clicked, the item is detached: "name", "frame"
    FQEVT_MENUEX_DESTROYED = 545,   // the menu is torn down, its items detached; no bag
    FQEVT_MENUEX_CLOSED = 546,      // a close hid the menu instead of destroying it; no bag
};

// Events of the popup menu item, fired on the item itself.
enum FQ_MENUITEMEX_EVENT {
    FQEVT_MENUITEMEX_HOVER = 101,   // the pointer entered the item or one of its children; no bag
    FQEVT_MENUITEMEX_CHOSEN = 102,  // fired by the menu when the item is chosen: the menu's command bag
    FQEVT_MENUITEMEX_DELETE = 103,  // the delete button was clicked: "name", "frame"
    FQEVT_MENUITEMEX_SUBMENU = 104, // the sub-menu opens (or stays open): "frame"
};

// Events of the toolbars (scrolling, tab control, standard), fired on the toolbar itself.
enum FQ_TOOLBAR_EVENT {
    FQEVT_TOOLBAR_LBUTTONDOWN = 896,    // a press on the toolbar itself: "nX", "nY" (screen), "nKeyFlags"
    FQEVT_TOOLBAR_RBUTTONDOWN = 897,    // the same for the right button
    FQEVT_TOOLBAR_CHILDINSERTING = 898, // "pFrame", "bAbort" (FALSE; a listener's TRUE refuses the child)
    FQEVT_TOOLBAR_PLUSCLICK = 899,      // the plus button was clicked; no bag
};

// Events of the tab button, fired on the button itself.
enum FQ_TABBUTTON_EVENT {
    FQEVT_TAB_PUSHEDCHANGE = 832, // "bPushed": the new pushed flag
    FQEVT_TAB_RCLICK = 833,       // right click on the button; no bag
};

// Events of the tab control, fired on the control itself.
enum FQ_TABCTRL_EVENT {
    FQEVT_TAB_PAGECREATED = 864, // "pTabPage", "pTabButton"
    FQEVT_TAB_SELECTED = 865,    // "pTabPage" (when the tab has a page), "pTabButton", "bPushed"
    FQEVT_TAB_ADDED = 866,       // "pTabButton"
    FQEVT_TAB_REMOVED = 867,     // "pTabButton" (none when the removed frame was no tab)
    FQEVT_TAB_FLOATED = 868,     // "pTabPage", "pTabButton", "pPageWin"
    FQEVT_TAB_DOCKED = 869,      // "pTabPage", "pTabButton"
};

// Events of the hot-key control, fired on the control itself.
enum FQ_HOTKEY_EVENT {
    FQEVT_HOTKEYINPUT = 1024, // a key or system key went down in the control; no bag
};

// Events of the month calendar's drop view; the month calendar fires them again with the same bag.
enum FQ_CALENDAR_EVENT {
    FQEVT_CALENDARDATESELECTED = 608, // the bag is the picked hot date's data node (none for another date)
    FQEVT_CALENDARHELP = 609,         // the help button; no bag
    FQEVT_CALENDARYEARCHANGED = 610,  // a year button; no bag
    FQEVT_CALENDARMONTHCHANGED = 611, // a month button moved the month; no bag
    FQEVT_CALENDARDROPDOWN = 612,     // the month calendar, before it shows its hidden drop view; no bag
};

// Events of the tree control, fired on the control itself with a new bag; listeners cannot veto them.
// Points are client coordinates of the native tree window; item handles are DWORDs.
enum FQ_TREE_EVENT {
    FQEVT_TREE_BEGINLABELEDIT = 928, // no fields
    FQEVT_TREE_ENDLABELEDIT = 929,   // "strText": the edited text, empty when cancelled; the label stays
    FQEVT_TREE_LBUTTONDOWN = 930,    // "x", "y", after the click selection
    FQEVT_TREE_CLICK = 931,          // "x", "y"
    FQEVT_TREE_RBUTTONDOWN = 932,    // "x", "y", after the right-click selection
    FQEVT_TREE_RCLICK = 933,         // "x", "y"
    FQEVT_TREE_SETFOCUS = 934,
    FQEVT_TREE_KILLFOCUS = 935,
    FQEVT_TREE_SELCHANGING = 936,    // "dwItemOld", "dwItemNew"
    FQEVT_TREE_SELCHANGED = 937,     // "dwItemOld", "dwItemNew"
    FQEVT_TREE_ITEMSELECTED = 938,   // "dwItemNew"
    FQEVT_TREE_LDBLCLICK = 939,      // "x", "y"
    FQEVT_TREE_ITEMEXPANDING = 940,  // "itemOld", "itemNew", "itemOldState", "itemNewState"
    FQEVT_TREE_ITEMEXPANDED = 941,   // the same
    FQEVT_TREE_BEGINDRAG = 942,      // "x", "y": the drag point
    FQEVT_TREE_MOUSEMOVE = 943,      // "x", "y"
    FQEVT_TREE_KEYDOWN = 944,        // "uKey", "nRepeat", "uFlag"
};

// Events of the list control, fired on the control itself. Points are client coordinates of the
// native list (the header's for 0).
enum FQ_LIST_EVENT {
    FQEVT_LIST_HEADERCLICK = 0,    // "nIndex" (-1 off the items), "nX", "nY"
    FQEVT_LIST_KILLFOCUS = 512,
    FQEVT_LIST_SETFOCUS = 513,
    FQEVT_LIST_LBUTTONDOWN = 514,
    FQEVT_LIST_CLICK = 515,
    FQEVT_LIST_ITEMCHANGED = 516,
    FQEVT_LIST_RCLICK = 517,       // "nX", "nY"
    FQEVT_LIST_DBLCLICK = 518,
    FQEVT_LIST_KEYDOWN = 519,      // "key"
    FQEVT_LIST_KEYUP = 520,        // "key"
    FQEVT_LIST_CHAR = 521,         // "key": the character
    FQEVT_LIST_ITEMEDITED = 522,   // "Item", "SubItem", "Value"
    FQEVT_LIST_CHECKCHANGED = 523, // "nItem", "nSubItem"
};
