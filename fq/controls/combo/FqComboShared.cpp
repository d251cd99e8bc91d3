/*
 * Supplies helpers for a combo box and its drop-down list: the state machine, the geometry of list
 * and rows, framework messages made from native input, and the scroll view that holds the rows.
 * The functions keep no data between calls; results go back as return values or through the
 * pointers passed in. FqMakeComboStateMachine builds the machine that FqComboStateArc and
 * FqComboState later query. The row functions share FqComboMagnified, so heights and row edges
 * switch to magnified sizes at the same point. The FqComboSend functions fill a record and pass it
 * to Route, which returns whether it was handled.
 */
#include "FqComboShared.h"

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "FqFontString.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqLayout.h"
#include "FqAnimation.h"
#include "elements/frames/CFqFrame.h"

#include <cmath>

namespace {

// The input is a message id, cut to its low byte both when an arc is added and when it is queried.
// Two inputs leaving one state must therefore differ in that byte.
struct StateArc {
    BYTE from, to;
    DWORD input;
};
// Pushed has no arc for the mouse leaving, so it lasts until the next press; normal reaches pushed
// only through highlight.
const StateArc kArcs[] = {
    {FQCOMBO_STATE_NORMAL, FQCOMBO_STATE_HIGHLIGHT, FQMSG_MOUSEENTER},
    {FQCOMBO_STATE_HIGHLIGHT, FQCOMBO_STATE_NORMAL, FQMSG_MOUSELEAVE},
    {FQCOMBO_STATE_HIGHLIGHT, FQCOMBO_STATE_PUSHED, FQMSG_LBUTTONDOWN},
    {FQCOMBO_STATE_PUSHED, FQCOMBO_STATE_HIGHLIGHT, FQMSG_LBUTTONDOWN},
};

// A multiple of 1.0005 counts as no magnification, 1.01 as magnified.
const double kMultipleTolerance = 0.001;
// The hot row's neighbours are three quarters of its height; a hot row with its two neighbours.
const double kNeighbourShare = 0.75;
// 1 + 0.75, and below it 1 + 0.75 + 0.75.
const double kTwoRows = 1.75;
const double kThreeRows = 2.5;

BOOL Route(IFqFrame *box, tagBaseArg *record)
{
    if (!box)
        return FALSE;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(box, record, &handled, &result, FALSE);
    return handled;
}

} // namespace

HRESULT FqMakeComboStateMachine(atl::CComPtr<IFqFiniteStateMachine> &held)
{
    BYTE previous = FQCOMBO_STATE_NORMAL;
    atl::CComPtr<IFqFiniteStateMachine> machine;
    HRESULT hr = RenewStateMachine(held, &previous, &machine);
    if (FAILED(hr))
        return hr;
    // Relies on the state values running without gaps from normal to pushed.
    for (BYTE state = FQCOMBO_STATE_NORMAL; state <= FQCOMBO_STATE_PUSHED; ++state)
        machine->AddState(state);
    for (const StateArc &arc : kArcs)
        machine->AddTransition(arc.from, arc.to, static_cast<BYTE>(arc.input));
    // The start is the normal state, whatever came back in previous.
    machine->put_state(FQCOMBO_STATE_NORMAL);
    held = machine;
    return S_OK;
}

BOOL FqComboStateArc(IFqFiniteStateMachine *machine, DWORD input, BYTE *next)
{
    // Callers may use next only when the result is TRUE.
    BOOL exists = FALSE;
    return machine && next && SUCCEEDED(machine->QueryTransition(static_cast<BYTE>(input), &exists, next)) && exists;
}

POINT FqComboListPlace(const RECT &box, int width, int height)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    POINT at = {box.left, box.bottom};
    if (::GetMonitorInfoW(::MonitorFromRect(&box, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT &work = monitor.rcWork;
        // With the work area ending at 1040 and a box from 976 to 1000, a list 200 high would end
        // at 1200, so it goes above the box, at 776.
        if (box.bottom + height > work.bottom)
            at.y = box.top - height;
        if (at.x + width > work.right)
            at.x = work.right - width;
        // Checked after the right edge, so a list wider than the work area starts at its left
        // edge.
        if (at.x < work.left)
            at.x = work.left;
    }
    return at;
}

int FqComboWheelIndex(int count, int index, int delta)
{
    if (count <= 0)
        return -1;
    int next = delta > 0 ? index - 1 : index + 1;
    // With nothing selected, -1 would step to -2 and wrap to the last row but one; this picks the
    // last row instead. Stepping down from -1 gives 0 without help.
    if (index < 0 && delta > 0)
        next = count - 1;
    // The added count keeps the result from being negative: of 5 rows, going up from 0 gives -1,
    // then 4; going down from 4 gives 5, then 0.
    return ((next % count) + count) % count;
}

// Right and bottom edges are outside, so adjoining rows never share a point and an empty rectangle
// holds none.
bool FqComboInRect(const RECT &r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

BOOL FqComboSendKeyDown(IFqFrame *box, UINT key, int repeat, UINT flags)
{
    // The record lives on the stack, so its address must not be kept beyond the call.
    tagKeyArg record;
    InitBaseArg(reinterpret_cast<tagBaseArg *>(&record));
    record.dwMsgId = FQMSG_KEYDOWN;
    record.dwVirtualKey = key;
    record.dwDown = 1;
    record.nRepeat = repeat;
    record.dwFlags = flags;
    return Route(box, reinterpret_cast<tagBaseArg *>(&record));
}

BOOL FqComboSendButtonDown(IFqFrame *box, POINT screen, DWORD keys)
{
    tagMouseButtonDownArg record;
    InitBaseArg(reinterpret_cast<tagBaseArg *>(&record));
    record.dwMsgId = FQMSG_LBUTTONDOWN;
    // The point stays in screen coordinates.
    record.x = screen.x;
    record.y = screen.y;
    record.dwKeyState = keys;
    return Route(box, reinterpret_cast<tagBaseArg *>(&record));
}

BOOL FqComboSendKillFocus(IFqFrame *box, HWND gaining)
{
    tagFocusWindowArg record;
    // This record is set up through tagBaseArg40, unlike the key and button records.
    InitBaseArg40(reinterpret_cast<tagBaseArg40 *>(&record));
    record.dwMsgId = FQMSG_KILLFOCUS;
    record.hwndOther = gaining;
    return Route(box, reinterpret_cast<tagBaseArg *>(&record));
}

bool FqComboMagnified(double multiple) { return std::fabs(multiple - 1.0) > kMultipleTolerance; }

int FqComboRowsHeight(int n, int h, double m)
{
    if (!FqComboMagnified(m))
        return n * h;
    // The total assumes the hot row has as many magnified neighbours as n allows. For h = 20 and m
    // = 2: one row 40, two 70, three 100, five 140, as rows past the third keep their plain
    // height.
    switch (n) {
    case 0:
        return 0;
    case 1:
        return static_cast<int>(m * h);
    case 2:
        return static_cast<int>(kTwoRows * m * h);
    case 3:
        return static_cast<int>(kThreeRows * m * h);
    default:
        return static_cast<int>(kThreeRows * m * h) + (n - 3) * h;
    }
}

int FqComboRowBottom(int top, int h, double m, bool hot, bool besideHot)
{
    if (!FqComboMagnified(m))
        return top + h;
    // Hot wins if both flags are set. From top 0 with h = 20 and m = 2, a hot row ends at 40, one
    // beside it at 30, any other at 20.
    if (hot)
        return top + static_cast<int>(h * m);
    if (besideHot)
        return top + static_cast<int>(kNeighbourShare * h * m);
    return top + h;
}

HRESULT FqComboScrollIntoView(IFqScrollView *view, IFqFrame *content, RECT r)
{
    if (!view || !content)
        return E_FAIL;
    RECT place = {0, 0, 0, 0}, shown = {0, 0, 0, 0};
    POINT scrolled = {0, 0};
    content->get_rect(&place);
    view->GetScrollOffset(&scrolled);
    view->GetViewRect(&shown);
    // Turns the content's coordinates into the view's. With the content at 0, scrolled by 50, a
    // row from 180 to 200 sits at 130 to 150; in a view 100 high that calls ScrollBy(0, -50), just
    // enough to bring its bottom edge in.
    const int top = r.top + place.top - scrolled.y;
    const int bottom = r.bottom + place.top - scrolled.y;
    const int viewHeight = shown.bottom - shown.top;
    if (top < 0)
        return view->ScrollBy(0, -top);
    if (bottom > viewHeight)
        return view->ScrollBy(0, viewHeight - bottom);
    return S_OK;
}

atl::CComPtr<IFqDraw> FqComboPressedPadding(CFqFrame &box)
{
    int count = 0;
    box.GetAttachedCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqElement> attached;
        if (FAILED(box.GetAttached(i, &attached)) || !attached)
            continue;
        atl::CComQIPtr<IFqPaddingEffect> effect(attached);
        if (!effect)
            continue;
        atl::CComPtr<IFqDraw> pressed, current;
        effect->get_mouseDownDraw(&pressed);
        box.get_paddingDraw(&current);
        // Only a pressed padding that differs from the current one is worth returning; null tells
        // the caller there is nothing to switch to.
        if (pressed && pressed != current)
            return pressed;
        // The first padding effect found settles the answer; later ones are not looked at.
        return nullptr;
    }
    return nullptr;
}

void FqComboPlaceEdit(HWND edit, IFqFrame *box, const RECT &rect)
{
    // IsWindow also catches a handle whose window has since been destroyed.
    if (!edit || !box || !::IsWindow(edit))
        return;
    RECT at = {0, 0, 0, 0};
    box->GetWindowRect(&at);
    ::SetWindowPos(edit, nullptr, at.left + rect.left, at.top + rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
}

HRESULT FqComboMakeListView(IFqFrame *list, const RECT &margin, LPCWSTR name, atl::CComPtr<IFqScrollView> &view,
                            atl::CComPtr<IFqFrame> &content)
{
    atl::CComPtr<IFqScrollView> madeView;
    if (FAILED(Util::Fq::CreateObject(IID_IFqScrollView, madeView)) ||
        !madeView)
        return E_FAIL;
    madeView->AttachTo(list, nullptr);
    madeView->put_margin(margin);
    madeView->put_sizeAsParent(TRUE);
    madeView->put_enableVert(TRUE);
    madeView->put_autoHideVert(TRUE);
    madeView->put_tabStop(FALSE);
    if (name)
        madeView->put_name(CJvBSTR(name));
    madeView->put_ncHitTest(HTCLIENT);
    madeView->put_unitScroll(TRUE);
    // Handed out before the content is made, so when that fails the caller still holds the
    // attached view despite E_FAIL.
    view = madeView;
    atl::CComPtr<IFqFrame> madeContent;
    if (FAILED(Util::Fq::CreateObject(IID_IFqFrame, madeContent)) ||
        !madeContent)
        return E_FAIL;
    // Set before the content is attached, so FqComboListChildHome can already recognise it by then
    // and send it to the view.
    content = madeContent;
    madeContent->AttachTo(madeView, nullptr);
    madeContent->put_ncHitTest(HTCLIENT);
    return S_OK;
}

IFqFrame *FqComboListChildHome(IFqFrame *child, IFqScrollView *view, IFqFrame *content)
{
    // Null means no redirection: the view itself, or a child added before there is a view. The
    // content goes into the view, and later children into the content. IsSameObject is needed
    // since one object can have different pointers for different interfaces.
    if (!view || atl::IsSameObject(child, view))
        return nullptr;
    if (!content || atl::IsSameObject(child, content))
        return view;
    return content;
}

BOOL FqComboListHitTest(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute)
{
    if (!record || record->dwMsgId != FQMSG_NCHITTEST || !handled || !result)
        return FALSE;
    *result = HTCLIENT;
    *handled = TRUE;
    // Optional for the caller, unlike the other two outputs; FALSE asks for the routing to end
    // here.
    if (continueRoute)
        *continueRoute = FALSE;
    return TRUE;
}

bool FqComboWindowShown(IFqFrame *win)
{
    HWND hwnd = nullptr;
    if (win)
        win->GetWinHwnd(&hwnd);
    // Also false while a parent of the window is hidden.
    return hwnd && ::IsWindowVisible(hwnd);
}

POINT FqComboToLocal(IFqFrame *frame, int screenX, int screenY)
{
    POINT p = {screenX, screenY};
    Util::Fq::ScreenPoint2ClientPoint(frame, p);
    return p;
}

bool FqComboOnFrame(IFqFrame *frame, int screenX, int screenY)
{
    // Without a frame this stays empty, so even the point (0, 0) is not on it.
    RECT r = {0, 0, 0, 0};
    if (frame)
        frame->GetScreenRect(&r);
    return FqComboInRect(r, POINT{screenX, screenY});
}

void FqComboListenToList(IUnknown *list, IFqEventListener *sink)
{
    atl::CComQIPtr<IFqEventSupporter> events(list);
    if (!events)
        return;
    events->AddEventListener(FQEVT_BEFOREHIDE, sink);
    events->AddEventListener(FQEVT_HIDDEN, sink);
}

POINT FqComboEventPoint(IJvData *args)
{
    // Without arguments the point is (0, 0).
    int x = 0, y = 0;
    if (args) {
        Util::Metadata::Get(args, L"nX", &x);
        Util::Metadata::Get(args, L"nY", &y);
    }
    return POINT{x, y};
}

atl::CComPtr<IFqFont> FqComboDefaultFont()
{
    // A new font string is asked for the font it starts with; the result is null if the string
    // cannot be created.
    atl::CComPtr<IFqFontString> sample;
    atl::CComPtr<IFqFont> font;
    if (CreateFontStringElement(&sample)) {
        sample->put_text(CJvBSTR(L"A"));
        sample->get_font(&font);
    }
    return font;
}

int FqComboState(IFqFiniteStateMachine *machine)
{
    // Also the answer when there is no machine.
    BYTE state = FQCOMBO_STATE_NORMAL;
    if (machine)
        machine->get_state(&state);
    return state;
}
