// The route's mouse rules: hover, capture, presses and clicks, frame drag and press tracking, the
// wheel, the cursor query, the OLE drag source and the OLE drop target.
#include "CFqCoMessageRoute.h"

#include <stdlib.h>

#include "FqOleDragData.h"
#include "fq/FqDragImageApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"

namespace {

// A double click needs the second release within this distance of the first press, in x and in y.
const int kDoubleClickDistance = 5;
// An OLE drag starts this far from the press, in x or in y, and this long after it.
const int kOleDragDistance = 5;
// Milliseconds, the unit of GetTickCount and so of Now.
const DWORD kOleDragDelay = 300;
// Set in the key-state word of a wheel message the route forwarded itself.
const UINT kForwardedWheel = 0x1000;

// One clock for all route objects, since it lives at file level rather than in the class. Null
// selects the system tick count.
CFqCoMessageRoute::TickSource g_tickSource = nullptr;

// The new value gets its reference before the old one loses its own, so storing the same pointer
// again cannot destroy the object in between. The field is switched before the release, because a
// last Release can run code that comes back to the route and reads the field.
template <class T>
void Hold(T *&field, T *value)
{
    if (value)
        value->AddRef();
    T *old = field;
    field = value;
    if (old)
        old->Release();
}

// The field is cleared before the release, so code run by a last Release finds null instead of a
// dying object. A null field is accepted, which lets callers drop without testing first.
template <class T>
void Drop(T *&field)
{
    T *old = field;
    field = nullptr;
    if (old)
        old->Release();
}

// QueryInterface adds a reference, so the caller must release a non-null result. A null object
// gives null, as does one that is no frame. AsControl follows the same rule.
IFqFrame *AsFrame(IUnknown *object)
{
    IFqFrame *frame = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IFqFrame, reinterpret_cast<void **>(&frame))))
        return nullptr;
    return frame;
}

IFqControl *AsControl(IUnknown *object)
{
    IFqControl *control = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IFqControl, reinterpret_cast<void **>(&control))))
        return nullptr;
    return control;
}

// The getter comes in as a member pointer, so one helper serves several flags. A missing frame or
// a failing getter reads as FALSE, which leaves the behaviour behind the flag switched off.
BOOL ReadFlag(IFqFrame *frame, HRESULT (STDMETHODCALLTYPE IFqFrame::*getter)(BOOL *))
{
    BOOL value = FALSE;
    if (!frame || FAILED((frame->*getter)(&value)))
        return FALSE;
    return value;
}

tagMouseArg MouseArg(DWORD id, int x, int y, UINT keyState)
{
    tagMouseArg arg;
    FqInitFrameMsg(&arg, id);
    arg.x = x;
    arg.y = y;
    arg.dwKeyState = keyState;
    return arg;
}

// (0, 0, width, height) of the frame's parent; false without a parent.
bool ParentLimits(IFqFrame *frame, RECT *limits)
{
    IFqFrame *parent = nullptr;
    if (!frame || FAILED(frame->GetParent(&parent)) || !parent)
        return false;
    // Only the parent's size survives: a rectangle of (100, 50, 500, 350) becomes limits of (0, 0,
    // 400, 300). If get_rect writes nothing, the limits are empty but still reported as valid.
    RECT rect = {0, 0, 0, 0};
    parent->get_rect(&rect);
    parent->Release();
    *limits = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    return true;
}

// The frame's focus window differs from its native window: it hosts a native child window.
HWND HostedWindow(IUnknown *object)
{
    IFqFrame *frame = AsFrame(object);
    if (!frame)
        return nullptr;
    HWND hwnd = nullptr, focusWindow = nullptr;
    frame->GetHwnd(&hwnd);
    frame->GetHwnd2(&focusWindow);
    frame->Release();
    // Equal windows mean that the frame has no native child of its own, so there is nothing to
    // forward a wheel message to.
    return focusWindow && focusWindow != hwnd ? focusWindow : nullptr;
}

} // namespace

// Press and click times already stored are not converted, so a change of source in the middle of a
// gesture would compare values from two clocks.
void CFqCoMessageRoute::SetTickSource(TickSource source)
{
    g_tickSource = source;
}

DWORD CFqCoMessageRoute::Now()
{
    return g_tickSource ? g_tickSource() : ::GetTickCount();
}

// A non-null result carries a reference that the caller releases. A missing root and a failed
// lookup both look like a point with no frame under it.
IFqElement *CFqCoMessageRoute::FrameUnder(int x, int y)
{
    if (!m_root)
        return nullptr;
    POINT point = {x, y};
    IFqElement *found = nullptr;
    if (FAILED(FrameFromPoint(m_root, &point, &found)))
        return nullptr;
    return found;
}

// The old element hears its leave before the new one hears its enter. The under pointer is only
// borrowed: m_hover takes its own reference and the caller still releases its own. A null under
// just ends the current hover.
void CFqCoMessageRoute::UpdateHover(IFqElement *under, int x, int y, UINT keyState)
{
    if (under == m_hover)
        return;
    if (m_hover) {
        IFqElement *old = m_hover;
        // This reference keeps the element alive through its own leave handler, which may change
        // m_hover. For the same reason m_hover is dropped afterwards only if it still names this
        // element.
        old->AddRef();
        tagBaseArg leave;
        FqInitFrameMsg(&leave, FQMSG_MOUSELEAVE);
        BOOL handled = FALSE;
        LRESULT result = 0;
        DispatchTo(old, &leave, &handled, &result, FALSE);
        if (m_hover == old)
            Drop(m_hover);
        old->Release();
    }
    if (under) {
        tagMouseArg enter = MouseArg(FQMSG_MOUSEENTER, x, y, keyState);
        BOOL handled = FALSE;
        LRESULT result = 0;
        // Set before the enter goes out, so a nested call for the same element returns at the top
        // and sends no second enter.
        Hold(m_hover, under);
        DispatchTo(under, FqBaseArg(&enter), &handled, &result, FALSE);
    }
}

STDMETHODIMP CFqCoMessageRoute::OnMouseMove(int x, int y, UINT keyState, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    LRESULT result = 0;

    // While something is captured, moves go to it whatever lies under the pointer, and hover and
    // cursor stay as they are. With the left button down, the move then either continues a running
    // gesture or may start one: first an OLE drag, then a frame drag, then tracking.
    if (m_capture) {
        tagMouseArg move = MouseArg(FQMSG_MOUSEMOVE, x, y, keyState);
        DispatchTo(m_capture, FqBaseArg(&move), handled, &result, FALSE);
        if (!m_pressed)
            return S_OK; // a right-button capture
        IFqElement *pressed = m_pressed;
        // The handlers called below may end the press and drop m_pressed, so the rest of the
        // method works on its own reference.
        pressed->AddRef();
        IFqFrame *frame = AsFrame(pressed);
        BOOL oleDrag = ReadFlag(frame, &IFqFrame::get_oleDrag);
        BOOL dragMove = ReadFlag(frame, &IFqFrame::get_dragMove);
        BOOL dragSizing = ReadFlag(frame, &IFqFrame::get_dragSizing);
        if (frame)
            frame->Release();

        HRESULT hr = S_OK;
        if (m_tracking) {
            result = 0;
            if (dragSizing && m_frameDrag) {
                tagDragMoveArg arg;
                FqInitFrameMsg(&arg, FQMSG_DRAGMOVE);
                arg.x = x;
                arg.y = y;
                arg.dwKeyState = keyState;
                arg.dwActive = 1;
                hr = DispatchTo(pressed, FqBaseArg(&arg), handled, &result, FALSE);
            } else {
                tagTrackMoveArg arg;
                FqInitFrameMsg(&arg, FQMSG_TRACKMOVE);
                arg.x = x;
                arg.y = y;
                arg.dwKeyState = keyState;
                arg.dwActive = 1;
                hr = DispatchTo(pressed, FqBaseArg(&arg), handled, &result, FALSE);
            }
            pressed->Release();
            return hr;
        }

        // The unsigned difference survives a wrap of the tick counter. A press time later than now
        // gives a negative value, which is turned round: now 1000 and press 1400 give -400,
        // counted as 400.
        DWORD elapsed = Now() - m_pressTime;
        if (static_cast<LONG>(elapsed) < 0)
            elapsed = 0u - elapsed;
        // Each axis is tested alone: a move of (4, 4) is not distant, one of (5, 0) is. Distance
        // and delay must both be met, so (5, 0) after 200 ms does not start an OLE drag, while
        // after 300 ms it can. If the element refuses, control falls through to the frame
        // gestures.
        bool distant = abs(x - m_pressX) >= kOleDragDistance || abs(y - m_pressY) >= kOleDragDistance;
        if (oleDrag && distant && elapsed >= kOleDragDelay && RunOleDragStart(x, y, keyState)) {
            pressed->Release();
            return S_OK;
        }
        // The OLE drag may have run a nested loop: only the frame still pressed begins a gesture.
        if (m_pressed == pressed && !m_tracking) {
            // The frame drag comes first and declines when the press was inside the client area.
            // Such a press can still start tracking if the frame allows it.
            bool began = dragSizing && RunFrameDragStart(keyState, handled);
            if (!began && dragMove && m_pressed == pressed)
                RunTrackStart(x, y, keyState, handled);
        }
        pressed->Release();
        return S_OK;
    }

    IFqElement *under = FrameUnder(x, y);
    UpdateHover(under, x, y, keyState);
    if (under) {
        // The cursor query goes out before the move and has its own handled flag, so only the
        // answer to the move reaches the caller.
        tagSetCursorArg cursor;
        FqInitFrameMsg(&cursor, FQMSG_SETCURSOR);
        cursor.dwHitTest = 0;
        cursor.x = x;
        cursor.y = y;
        BOOL localHandled = FALSE;
        LRESULT localResult = 0;
        DispatchTo(under, FqBaseArg(&cursor), &localHandled, &localResult, FALSE);
        tagMouseArg move = MouseArg(FQMSG_MOUSEMOVE, x, y, keyState);
        DispatchTo(under, FqBaseArg(&move), handled, &result, FALSE);
        under->Release();
    }
    return S_OK;
}

// Starts a drag only for a press outside the client rectangle, and returns false without sending
// anything otherwise. The begin message carries the press point, whereas RunTrackStart sends the
// current pointer position.
bool CFqCoMessageRoute::RunFrameDragStart(UINT keyState, BOOL *handled)
{
    IFqFrame *frame = AsFrame(m_pressed);
    if (!frame)
        return false;
    RECT screen = {0, 0, 0, 0}, client = {0, 0, 0, 0};
    frame->GetScreenRect(&screen);
    frame->get_clientRect(&client);
    // The press point is made relative to the frame's corner before the test. With the frame at
    // screen x 100, a press at x 103 gives 3, and a client area starting at 5 leaves it outside,
    // so the drag begins.
    POINT local = {m_pressX - screen.left, m_pressY - screen.top};
    if (::PtInRect(&client, local)) {
        frame->Release();
        return false;
    }
    // Both flags are set before the begin message, so a move that arrives while its handler runs
    // is treated as part of the gesture and does not start another. OnLButtonUp reads them to
    // choose the matching end message.
    m_tracking = 1;
    m_frameDrag = 1;
    tagDragBeginArg arg;
    FqInitFrameMsg(&arg, FQMSG_DRAGBEGIN);
    arg.x = m_pressX;
    arg.y = m_pressY;
    arg.dwKeyState = keyState;
    RECT limits;
    if (ParentLimits(frame, &limits)) {
        arg.dwLimitsValid = 1;
        arg.rcLimits = limits;
    }
    LRESULT result = 0;
    IFqElement *pressed = m_pressed;
    pressed->AddRef();
    DispatchTo(pressed, FqBaseArg(&arg), handled, &result, FALSE);
    pressed->Release();
    frame->Release();
    return true;
}

// No client-area test here: tracking may start from a press anywhere in the frame. Clearing
// m_frameDrag makes later moves and the release use the track messages.
void CFqCoMessageRoute::RunTrackStart(int x, int y, UINT keyState, BOOL *handled)
{
    IFqFrame *frame = AsFrame(m_pressed);
    if (!frame)
        return;
    m_tracking = 1;
    m_frameDrag = 0;
    tagTrackBeginArg arg;
    FqInitFrameMsg(&arg, FQMSG_TRACKBEGIN);
    arg.x = x;
    arg.y = y;
    arg.dwKeyState = keyState;
    RECT limits;
    if (ParentLimits(frame, &limits)) {
        arg.dwLimitsValid = 1;
        arg.rcLimits = limits;
    }
    LRESULT result = 0;
    DispatchTo(frame, FqBaseArg(&arg), handled, &result, FALSE);
    frame->Release();
}

// Returns false only when there is no press or the element refuses, and then the press is left for
// the other gestures. True means the press is used up, even if the drag objects could not be
// created.
bool CFqCoMessageRoute::RunOleDragStart(int x, int y, UINT keyState)
{
    IFqElement *pressed = m_pressed;
    if (!pressed)
        return false;
    pressed->AddRef();
    BOOL handled = FALSE;
    LRESULT result = 0;

    tagOleDragQueryFrameArg query;
    FqInitFrameMsg(&query, FQMSG_OLEDRAGQUERYFRAME);
    DispatchTo(pressed, FqBaseArg(&query), &handled, &result, FALSE);
    // The element may name another frame to serve as the drag picture. Either way the reference is
    // released below, so a handler that fills pFrame must hand over a reference of its own.
    IFqFrame *image = query.pFrame ? query.pFrame : AsFrame(pressed);
    if (image)
        BeginDragImage(image, m_pressX, m_pressY);
    if (image)
        image->Release();

    tagOleDragBeginArg begin;
    FqInitFrameMsg(&begin, FQMSG_OLEDRAGBEGIN);
    // Preset to allowed, so an element that ignores the message permits the drag, and a handler
    // has to clear the field to refuse it.
    begin.dwAllow = 1;
    handled = FALSE;
    result = 0;
    DispatchTo(pressed, FqBaseArg(&begin), &handled, &result, FALSE);
    if (!begin.dwAllow) {
        EndDragImage();
        pressed->Release();
        return false;
    }

    // The drag loop swallows the release: the route will not see it, so the press ends here.
    ::ReleaseCapture();
    if (m_capture == pressed)
        Drop(m_capture);
    if (m_pressed == pressed)
        Drop(m_pressed);

    DWORD length = 0;
    const void *bytes = nullptr;
    // Length and pointer count only together. If either is missing, the drag objects are created
    // with length 0 and a null pointer.
    if (begin.dwLength && begin.pData) {
        length = begin.dwLength;
        bytes = begin.pData;
    }
    IDropSource *source = nullptr;
    IDataObject *data = nullptr;
    // DoDragDrop runs its own message loop and returns after the drop or the cancel, so the end
    // messages below come after the whole drag.
    if (CreateDragObjects(&source, &data, length, bytes) && source && data) {
        DWORD effect = DROPEFFECT_NONE;
        ::DoDragDrop(data, source, DROPEFFECT_MOVE, &effect);
    }
    if (data)
        data->Release();
    if (source)
        source->Release();
    EndDragImage();

    // The end message returns the length and pointer the begin handler supplied, whether or not
    // the drag objects used them.
    tagOleDragEndArg end;
    FqInitFrameMsg(&end, FQMSG_OLEDRAGEND);
    end.dwLength = begin.dwLength;
    end.pData = begin.pData;
    handled = FALSE;
    result = 0;
    DispatchTo(pressed, FqBaseArg(&end), &handled, &result, FALSE);

    // The element gets the release that the drag loop took. Its position is where the drag
    // started, not where it was dropped, and no click follows because OnLButtonUp is not involved.
    tagMouseArg up = MouseArg(FQMSG_LBUTTONUP, x, y, keyState);
    handled = FALSE;
    result = 0;
    DispatchTo(pressed, FqBaseArg(&up), &handled, &result, FALSE);
    pressed->Release();
    return true;
}

STDMETHODIMP CFqCoMessageRoute::OnMouseLeave(BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    LRESULT result = 0;
    // The hovered element is told first, then the captured one. An element that is both gets two
    // leave messages.
    if (m_hover) {
        IFqElement *hover = m_hover;
        hover->AddRef();
        tagBaseArg leave;
        FqInitFrameMsg(&leave, FQMSG_MOUSELEAVE);
        DispatchTo(hover, &leave, handled, &result, FALSE);
        if (m_hover == hover)
            Drop(m_hover);
        hover->Release();
    }
    if (m_capture) {
        IFqElement *capture = m_capture;
        capture->AddRef();
        tagBaseArg leave;
        FqInitFrameMsg(&leave, FQMSG_MOUSELEAVE);
        DispatchTo(capture, &leave, handled, &result, FALSE);
        if (m_capture == capture)
            Drop(m_capture);
        capture->Release();
    }
    return S_OK;
}

// Runs before the button message and moves the focus to the nearest tab stop at or above the
// pressed element. Both results carry references that the caller releases, and they go on to
// ClickToFocusAfter. An element that is no control gives a null control, so the focus stays where
// it was.
void CFqCoMessageRoute::ClickToFocusBefore(IFqElement *pressed, IFqControl **control, IFqControl **previous)
{
    *control = nullptr;
    *previous = nullptr;
    IFqWinFocus *focus = nullptr;
    if (!m_root || FAILED(m_root->QueryInterface(IID_IFqWinFocus, reinterpret_cast<void **>(&focus))) || !focus)
        return;
    focus->GetFocusFrame(previous);

    IFqControl *current = AsControl(pressed);
    // Climbs by swapping each control's reference for its parent's. If no control on the way is a
    // tab stop, the topmost one is taken even so.
    while (current) {
        BOOL stop = FALSE;
        current->get_tabStop(&stop);
        if (stop)
            break;
        IFqControl *parent = nullptr;
        if (FAILED(current->GetParentControl(&parent)) || !parent)
            break; // the topmost control reached
        current->Release();
        current = parent;
    }
    if (current && current != *previous) {
        focus->SetFocusFrame(nullptr);
        focus->PutFocusFrame(current);
    }
    focus->Release();
    *control = current;
}

// Runs after the button message, because its handler may itself have moved the focus. It decides
// whether control still has to be given the focus through SetFocusFrame.
void CFqCoMessageRoute::ClickToFocusAfter(IFqControl *control, IFqControl *previous)
{
    if (!control || !m_root)
        return;
    IFqWinFocus *focus = nullptr;
    if (FAILED(m_root->QueryInterface(IID_IFqWinFocus, reinterpret_cast<void **>(&focus))) || !focus)
        return;
    IFqControl *now = nullptr;
    focus->GetFocusFrame(&now);
    bool give = false;
    // First case: this press made control the focus frame, the handler left it so, and the root's
    // window is in the foreground.
    if (now == control && control != previous && IsWindowInForeground(m_root)) {
        give = true;
    } else {
        HWND focusWindow = nullptr, hwnd = nullptr;
        control->GetHwnd2(&focusWindow);
        control->GetHwnd(&hwnd);
        IFqControl *rootControl = AsControl(m_root);
        bool isRoot = rootControl == control;
        if (rootControl)
            rootControl->Release();
        // Second case: the native focus is not on the control's focus window although the
        // control's own window is the active one. The root control is left out.
        give = ::GetFocus() != focusWindow && hwnd && hwnd == ::GetActiveWindow() && !isRoot;
    }
    if (give) {
        focus->PutFocusFrame(nullptr);
        focus->SetFocusFrame(control);
    }
    if (now)
        now->Release();
    focus->Release();
}

// The order matters: hover is settled first, the press is recorded before a handler can run, and
// the button message is sent between the two focus steps. A press over no frame only updates the
// hover.
STDMETHODIMP CFqCoMessageRoute::OnLButtonDown(BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    IFqElement *under = FrameUnder(x, y);
    UpdateHover(under, x, y, keyState);
    if (!under)
        return S_OK;
    Hold(m_capture, under);
    Hold(m_pressed, under);
    // The last press moves to the prev fields for the double-click test. After presses at (100,
    // 50) and (103, 52), prev holds (100, 50), so a release at (104, 51) is 4 and 1 away and
    // within the limit.
    m_prevPressX = m_pressX;
    m_prevPressY = m_pressY;
    m_pressX = x;
    m_pressY = y;
    m_pressTime = Now();

    IFqControl *control = nullptr, *previous = nullptr;
    ClickToFocusBefore(under, &control, &previous);

    tagMouseButtonDownArg arg;
    FqInitFrameMsg(&arg, FQMSG_LBUTTONDOWN);
    arg.x = x;
    arg.y = y;
    arg.dwDoubleClick = doubleClick ? 1 : 0;
    arg.dwKeyState = keyState;
    LRESULT result = 0;
    DispatchTo(under, FqBaseArg(&arg), handled, &result, FALSE);

    ClickToFocusAfter(control, previous);
    if (control)
        control->Release();
    if (previous)
        previous->Release();
    under->Release();
    return S_OK;
}


// The messages go out in a fixed order: button up, then click or double click, then the end of a
// drag or tracking. Only the answer to the button up reaches the caller's handled flag. The press
// state is cleared last.
STDMETHODIMP CFqCoMessageRoute::OnLButtonUp(int x, int y, UINT keyState, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    DWORD now = Now();
    IFqElement *under = FrameUnder(x, y);
    IFqElement *pressed = m_pressed;
    if (pressed)
        pressed->AddRef();

    // The pressed element gets the release even when the pointer has left it. The click below
    // needs press and release on the same element.
    IFqElement *target = pressed ? pressed : under;
    if (target) {
        tagMouseArg up = MouseArg(FQMSG_LBUTTONUP, x, y, keyState);
        LRESULT result = 0;
        DispatchTo(target, FqBaseArg(&up), handled, &result, FALSE);
    }

    if (under && under == pressed) {
        IFqFrame *frame = AsFrame(under);
        BOOL wantsDouble = ReadFlag(frame, &IFqFrame::get_doubleClick);
        if (frame)
            frame->Release();
        // The unsigned time difference stays right across a counter wrap. m_lastClick holds a
        // reference, so its address cannot be reused by a new element and match by accident.
        bool isDouble = wantsDouble && (now - m_lastClickTime) < ::GetDoubleClickTime() && m_lastClick == under &&
                        abs(x - m_prevPressX) <= kDoubleClickDistance && abs(y - m_prevPressY) <= kDoubleClickDistance;
        DWORD id = FQMSG_LCLICK;
        if (isDouble) {
            // Forgetting the click makes a third quick click count as a single one, not as a
            // second double.
            Drop(m_lastClick);
            m_lastClickTime = 0;
            id = FQMSG_LDBLCLICK;
        } else {
            Hold(m_lastClick, under);
            m_lastClickTime = now;
        }
        tagMouseArg click = MouseArg(id, x, y, keyState);
        BOOL localHandled = FALSE;
        LRESULT localResult = 0;
        DispatchTo(under, FqBaseArg(&click), &localHandled, &localResult, FALSE);
    }

    if (pressed && m_tracking) {
        // Cleared before the end message, so a move arriving during its handler does not continue
        // a finished gesture. The end goes to the pressed element wherever the button was
        // released.
        m_tracking = 0;
        BOOL localHandled = FALSE;
        LRESULT localResult = 0;
        if (m_frameDrag) {
            m_frameDrag = 0;
            tagDragMoveArg end;
            FqInitFrameMsg(&end, FQMSG_DRAGEND);
            end.x = x;
            end.y = y;
            end.dwKeyState = keyState;
            DispatchTo(pressed, FqBaseArg(&end), &localHandled, &localResult, FALSE);
        } else {
            tagTrackMoveArg end;
            FqInitFrameMsg(&end, FQMSG_TRACKEND);
            end.x = x;
            end.y = y;
            end.dwKeyState = keyState;
            DispatchTo(pressed, FqBaseArg(&end), &localHandled, &localResult, FALSE);
        }
    }

    // A handler may have captured another element in the meantime, so only the capture that
    // belongs to this press is dropped.
    if (pressed && m_capture == pressed)
        Drop(m_capture);
    if (m_pressed == pressed)
        Drop(m_pressed);
    m_pressTime = 0;
    if (pressed)
        pressed->Release();
    if (under)
        under->Release();
    return S_OK;
}

// Simpler than the left press: no hover update, no focus change and no press time, as no drag
// starts from it. m_capture is shared by both buttons, while the pressed element and positions are
// kept separately.
STDMETHODIMP CFqCoMessageRoute::OnRButtonDown(BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    IFqElement *under = FrameUnder(x, y);
    if (!under)
        return S_OK;
    Hold(m_capture, under);
    Hold(m_rightPressed, under);
    m_prevRightPressX = m_rightPressX;
    m_prevRightPressY = m_rightPressY;
    m_rightPressX = x;
    m_rightPressY = y;
    tagMouseButtonDownArg arg;
    FqInitFrameMsg(&arg, FQMSG_RBUTTONDOWN);
    arg.x = x;
    arg.y = y;
    arg.dwDoubleClick = doubleClick ? 1 : 0;
    arg.dwKeyState = keyState;
    LRESULT result = 0;
    DispatchTo(under, FqBaseArg(&arg), handled, &result, FALSE);
    under->Release();
    return S_OK;
}

// Follows the left release with its own set of fields, but has no gesture to end.
STDMETHODIMP CFqCoMessageRoute::OnRButtonUp(int x, int y, UINT keyState, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    DWORD now = Now();
    IFqElement *under = FrameUnder(x, y);
    IFqElement *pressed = m_rightPressed;
    if (pressed)
        pressed->AddRef();

    IFqElement *target = pressed ? pressed : under;
    if (target) {
        tagMouseArg up = MouseArg(FQMSG_RBUTTONUP, x, y, keyState);
        LRESULT result = 0;
        DispatchTo(target, FqBaseArg(&up), handled, &result, FALSE);
    }

    if (under && under == pressed) {
        IFqFrame *frame = AsFrame(under);
        BOOL wantsDouble = ReadFlag(frame, &IFqFrame::get_doubleClick);
        if (frame)
            frame->Release();
        bool isDouble = wantsDouble && (now - m_lastRightClickTime) < ::GetDoubleClickTime() &&
                        m_lastRightClick == under && abs(x - m_prevRightPressX) <= kDoubleClickDistance &&
                        abs(y - m_prevRightPressY) <= kDoubleClickDistance;
        DWORD id = FQMSG_RCLICK;
        if (isDouble) {
            Drop(m_lastRightClick);
            m_lastRightClickTime = 0;
            id = FQMSG_RDBLCLICK;
        } else {
            Hold(m_lastRightClick, under);
            m_lastRightClickTime = now;
        }
        tagMouseArg click = MouseArg(id, x, y, keyState);
        BOOL localHandled = FALSE;
        LRESULT localResult = 0;
        DispatchTo(under, FqBaseArg(&click), &localHandled, &localResult, FALSE);
    }

    if (pressed && m_capture == pressed)
        Drop(m_capture);
    if (m_rightPressed == pressed)
        Drop(m_rightPressed);
    if (pressed)
        pressed->Release();
    if (under)
        under->Release();
    return S_OK;
}

// With no frame at the point, handled and result stay as the caller set them.
STDMETHODIMP CFqCoMessageRoute::OnSetCursor(int x, int y, UINT hitTest, BOOL *handled, LRESULT *result)
{
    if (!handled || !result || !m_root)
        return E_FAIL;
    IFqElement *under = FrameUnder(x, y);
    if (!under)
        return S_OK;
    tagSetCursorArg arg;
    FqInitFrameMsg(&arg, FQMSG_SETCURSOR);
    arg.dwHitTest = hitTest;
    arg.x = x;
    arg.y = y;
    HRESULT hr = DispatchTo(under, FqBaseArg(&arg), handled, result, FALSE);
    under->Release();
    return hr;
}

STDMETHODIMP CFqCoMessageRoute::OnMouseWheel(int x, int y, short delta, UINT keyState, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    // A native window that ignores the wheel passes it to its parent by default, so a forwarded
    // message can return here. The mark stops it from being sent round again.
    if (keyState & kForwardedWheel)
        return S_OK; // our own forward coming back
    tagMouseWheelArg arg;
    FqInitFrameMsg(&arg, FQMSG_MOUSEWHEEL);
    arg.x = x;
    arg.y = y;
    arg.nDelta = delta;
    arg.dwKeyState = keyState;
    LRESULT result = 0;

    HWND forwardTo = nullptr;
    IFqElement *under = FrameUnder(x, y);
    if (under) {
        DispatchTo(under, FqBaseArg(&arg), handled, &result, FALSE);
        if (*handled) {
            under->Release();
            return S_OK;
        }
        forwardTo = HostedWindow(under);
        under->Release();
    }
    // The keyboard target is tried only if the frame under the pointer neither handled the wheel
    // nor hosts a native window.
    if (!forwardTo && !*handled) {
        IFqControl *focus = nullptr;
        GetKeyboardTarget(&focus);
        if (focus) {
            result = 0;
            DispatchTo(focus, FqBaseArg(&arg), handled, &result, FALSE);
            if (!*handled)
                forwardTo = HostedWindow(focus);
            focus->Release();
        }
    }
    if (forwardTo) {
        // The mark is known to be clear here, so adding sets just that bit: key state 0x0008
        // becomes 0x1008. The cast keeps the bits of a negative delta, so -120 travels as 0xFF88
        // and reads back as -120.
        WPARAM wParam = MAKEWPARAM(static_cast<WORD>(keyState + kForwardedWheel), static_cast<WORD>(delta));
        LPARAM lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
        ::SendMessageW(forwardTo, WM_MOUSEWHEEL, wParam, lParam);
        *handled = TRUE;
    }
    return S_OK;
}

// ---- the OLE drop target

void CFqCoMessageRoute::SendDropLeave()
{
    if (!m_drop)
        return;
    IFqElement *old = m_drop;
    old->AddRef();
    tagBaseArg48 leave;
    InitBaseArg48(&leave);
    leave.dwMsgId = FQMSG_OLEDRAGLEAVE;
    BOOL handled = FALSE;
    LRESULT result = 0;
    DispatchTo(old, reinterpret_cast<tagBaseArg *>(&leave), &handled, &result, FALSE);
    // The leave handler may have changed m_drop, so only the element that was told is forgotten.
    if (m_drop == old)
        Drop(m_drop);
    old->Release();
}

namespace {
void SendDropEnter(CFqCoMessageRoute *route, IFqElement *frame, IDataObject *data, DWORD keyState, int x, int y,
                   DWORD *effect)
{
    tagOleDragEnterArg arg;
    FqInitFrameMsg(&arg, FQMSG_OLEDRAGENTER);
    arg.pDataObject = data;
    arg.dwKeyState = keyState;
    arg.x = x;
    arg.y = y;
    arg.pdwEffect = effect;
    BOOL handled = FALSE;
    LRESULT result = 0;
    route->DispatchTo(frame, FqBaseArg(&arg), &handled, &result, FALSE);
}
} // namespace

STDMETHODIMP CFqCoMessageRoute::OnOleDragEnter(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect)
{
    if (!data || !effect || !m_root)
        return E_FAIL;
    // Kept for the whole drag, because OnOleDragOver gets no data object and needs one when the
    // pointer enters another frame.
    Hold(m_dragData, data);
    IFqElement *under = FrameUnder(x, y);
    if (under != m_drop) {
        SendDropLeave();
        Hold(m_drop, under);
        if (under)
            SendDropEnter(this, under, data, keyState, x, y, effect);
    }
    if (under)
        under->Release();
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnOleDragOver(DWORD keyState, int x, int y, DWORD *effect)
{
    if (!effect || !m_root)
        return E_FAIL;
    IFqElement *under = FrameUnder(x, y);
    // Crossing into another frame sends a leave and an enter but no over. The over messages begin
    // with the next call on the same frame.
    if (under != m_drop) {
        SendDropLeave();
        Hold(m_drop, under);
        if (under)
            SendDropEnter(this, under, m_dragData, keyState, x, y, effect);
    } else if (under) {
        tagOleDragOverArg arg;
        FqInitFrameMsg(&arg, FQMSG_OLEDRAGOVER);
        arg.dwKeyState = keyState;
        arg.x = x;
        arg.y = y;
        arg.pdwEffect = effect;
        BOOL handled = FALSE;
        LRESULT result = 0;
        DispatchTo(under, FqBaseArg(&arg), &handled, &result, FALSE);
    }
    if (under)
        under->Release();
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnOleDragLeave()
{
    if (!m_root)
        return E_FAIL;
    SendDropLeave();
    // SendDropLeave keeps m_drop if a handler replaced it. The drag has left the window, so
    // whatever remains is dropped here.
    Drop(m_drop);
    Drop(m_dragData);
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnOleDragDrop(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect)
{
    if (!data || !effect || !m_root)
        return E_FAIL;
    IFqElement *under = FrameUnder(x, y);
    if (under && under == m_drop) {
        DWORD length = 0;
        tagFqDragData *record = nullptr;
        // Data that cannot be read does not stop the drop: the frame gets length 0 and a null
        // record, and still has the data object itself.
        if (!ReadDragData(data, &length, &record)) {
            length = 0;
            record = nullptr;
        }
        tagOleDropArg arg;
        FqInitFrameMsg(&arg, FQMSG_OLEDROP);
        arg.pDataObject = data;
        arg.dwKeyState = keyState;
        arg.x = x;
        arg.y = y;
        arg.pdwEffect = effect;
        arg.dwLength = length;
        arg.pData = record;
        BOOL handled = FALSE;
        LRESULT result = 0;
        DispatchTo(under, FqBaseArg(&arg), &handled, &result, FALSE);
        // The record lives only for the length of the drop message, so a handler must copy what it
        // wants to keep.
        FreeDragData(&record);
        Drop(m_drop);
    } else {
        // The drag is over either way: a frame left holding the enter would take the next drag for
        // one it already knows and never hear its enter.
        SendDropLeave();
    }
    if (under)
        under->Release();
    Drop(m_dragData);
    return S_OK;
}
