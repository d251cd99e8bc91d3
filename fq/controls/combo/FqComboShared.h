// What the combo box families share: the box's three visual states and the machine that steps them,
// where a drop-down list opens on the screen, the wheel's wrapping step over a closed box, and the
// records an editable part's native window reports to its box.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqElement.h"
#include "FqFrame.h"
#include "FqDraw.h"
#include "fq/FqFrameMsg.h"
#include "elements/frames/CFqFrame.h"

enum FQ_COMBO_VISUAL_STATE {
    FQCOMBO_STATE_NORMAL = 0,
    FQCOMBO_STATE_HIGHLIGHT = 1,
    FQCOMBO_STATE_PUSHED = 2, // the list is open
};

// A machine with the three states and the box's arcs: enter 0 to 1, leave 1 to 0, press 1 to 2 and 2 to 1;
// in state 0. The held one (if any) is let go; its creation's failure, *machine untouched.
HRESULT FqMakeComboStateMachine(atl::CComPtr<IFqFiniteStateMachine> &machine);
// The machine's current state; FQCOMBO_STATE_NORMAL without a machine.
int FqComboState(IFqFiniteStateMachine *machine);
// TRUE and the target state when the machine has an arc for the input from its current state.
BOOL FqComboStateArc(IFqFiniteStateMachine *machine, DWORD input, BYTE *next);

// The top left corner of a list of that size opened under the box (screen rectangle): below the box on
// the work area of the box's monitor, above it when it does not fit below; kept inside the work area
// sideways.
POINT FqComboListPlace(const RECT &box, int width, int height);

// The index a wheel step selects over a closed box of count items with index selected (-1 none): the
// next item for a delta of 0 or less, the previous one for a positive delta, wrapping at both ends;
// nothing selected and a positive delta gives the last item. -1 when there are no items.
int FqComboWheelIndex(int count, int index, int delta);

bool FqComboInRect(const RECT &rect, POINT point);

// The box hears its list's FQEVT_BEFOREHIDE and FQEVT_HIDDEN through the sink; nothing without events.
void FqComboListenToList(IUnknown *list, IFqEventListener *sink);
// The screen point ("nX", "nY") of a list event's bag; 0, 0 where absent.
POINT FqComboEventPoint(IJvData *args);
// The font a fresh font string has: the text part's font until the markup names one. Null when none.
atl::CComPtr<IFqFont> FqComboDefaultFont();

// The records the box gets from its edit window, routed to the box; TRUE when a handler took them.
BOOL FqComboSendKeyDown(IFqFrame *box, UINT key, int repeat, UINT flags);
BOOL FqComboSendButtonDown(IFqFrame *box, POINT screen, DWORD keys);
BOOL FqComboSendKillFocus(IFqFrame *box, HWND gaining);

struct IFqScrollView;

// A magnification other than 1 (beyond 0.001 either way) lets the hot row grow.
bool FqComboMagnified(double multiple);
// The height of n rows of height h with one of them magnified (the hot row multiple times h, its two
// neighbours three quarters of that), or of n plain rows.
int FqComboRowsHeight(int n, int h, double multiple);
// The bottom of a row from its top: the hot row and its neighbours grow when magnified.
int FqComboRowBottom(int top, int h, double multiple, bool hot, bool besideHot);
// Scrolls the view so that the item (a rectangle in the content frame) is in it: an item above the view
// comes to its top, one below to its bottom; a visible one does not move.
HRESULT FqComboScrollIntoView(IFqScrollView *view, IFqFrame *content, RECT item);

class CFqFrame;

// The pressed look an open list keeps: the "mouseDownDraw" of the first padding effect attached to the
// box, when it differs from the box's padding draw (null otherwise).
atl::CComPtr<IFqDraw> FqComboPressedPadding(CFqFrame &box);

// With a pressed padding draw, runs the erase with it as the box's padding draw and puts the previous one
// back (TRUE, *hr the erase's answer); without one, FALSE and nothing run.
template <class Erase> BOOL FqComboEraseWithPressedPadding(CFqFrame &box, Erase &&erase, HRESULT *hr);

// Moves an edit window over a rectangle of the box (box coordinates) in the window it sits in.
void FqComboPlaceEdit(HWND edit, IFqFrame *box, const RECT &rect);

// A list's scroll view, attached to the list as every combo list has it (margin, sized as the list,
// vertical bar shown when needed, no tab stop, whole rows per step; named when a name is given), and
// the plain content frame inside it.
HRESULT FqComboMakeListView(IFqFrame *list, const RECT &margin, LPCWSTR name, atl::CComPtr<IFqScrollView> &view,
                            atl::CComPtr<IFqFrame> &content);
// Where a child inserted into (or removed from) a list belongs: the view to the list itself (null), the
// content frame to the view, anything else to the content frame. Borrowed.
IFqFrame *FqComboListChildHome(IFqFrame *child, IFqScrollView *view, IFqFrame *content);
// The whole list popup is client area: answers FQMSG_NCHITTEST and ends its route; TRUE when it did.
BOOL FqComboListHitTest(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);
// The popup's window exists and shows.
bool FqComboWindowShown(IFqFrame *win);
// A screen point in the frame's own coordinates, and whether it lies on the frame's screen rectangle.
POINT FqComboToLocal(IFqFrame *frame, int screenX, int screenY);
bool FqComboOnFrame(IFqFrame *frame, int screenX, int screenY);

template <class Erase> BOOL FqComboEraseWithPressedPadding(CFqFrame &box, Erase &&erase, HRESULT *hr)
{
    atl::CComPtr<IFqDraw> pressed = FqComboPressedPadding(box);
    if (!pressed)
        return FALSE;
    atl::CComPtr<IFqDraw> previous;
    box.get_paddingDraw(&previous);
    box.put_paddingDraw(pressed);
    *hr = erase();
    box.put_paddingDraw(previous);
    return TRUE;
}
