// The input rules: hover, capture, presses and clicks, frame drag and press tracking, the wheel, the
// cursor query, the OLE drag source and drop target, and the keyboard (focus moves, shortcuts, Enter).
#include "CFqFrameInput.h"

#include <memory>

#include <stdlib.h>

#include "elements/dnd/FqOleDragData.h"
#include "FqRouteHelpers.h"
#include "FqWin.h"
#include "fq/FqDragImageApi.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"

namespace {

// A double click needs the second release within this distance of the first press, in x and in y.
const int kDoubleClickDistance = 5;
// An OLE drag starts this far from the press, in x or in y, and this long after it.
const int kOleDragDistance = 5;
// Milliseconds, since it is compared with the difference of two Now() readings and GetTickCount
// counts in milliseconds.
const DWORD kOleDragDelay = 300;
// Set in the key-state word of a wheel message the route forwarded itself.
const UINT kForwardedWheel = 0x1000;

// Null selects the system tick count. The pointer is file-wide, so a replaced source changes the
// time for all route objects at once.
CFqFrameInput::TickSource g_tickSource = nullptr;

using FqRoute::QueryAs;

atl::CComPtr<IFqFrame> AsFrame(IUnknown *object) { return QueryAs<IFqFrame>(object, IID_IFqFrame); }
atl::CComPtr<IFqControl> AsControl(IUnknown *object) { return QueryAs<IFqControl>(object, IID_IFqControl); }

// Null and objects without IFqElement count as not live. DispatchTo asks this before it sends, so
// a stale pointer in a field leads to Forget instead of a dispatch.
BOOL IsLiveElement(IUnknown *element)
{
    if (!element)
        return FALSE;
    atl::CComPtr<IFqElement> asElement = QueryAs<IFqElement>(element, IID_IFqElement);
    if (!asElement)
        return FALSE;
    BOOL valid = Util::Fq::IsValidFqElement(asElement);
    return valid;
}


// The getter comes in as a member pointer, so the drag flags and the double-click flag share one
// rule: a null frame or a failed getter reads as FALSE. A frame that cannot answer therefore
// begins no gesture and gets no double click.
BOOL ReadFlag(IFqFrame *frame, HRESULT (STDMETHODCALLTYPE IFqFrame::*getter)(BOOL *))
{
    BOOL value = FALSE;
    if (!frame || FAILED((frame->*getter)(&value)))
        return FALSE;
    return value;
}

// A pointer record: the position and the key-state word (the records of the drag and track family share
// that head).
template <class T = tagMouseArg>
T MouseArg(DWORD id, int x, int y, UINT keyState)
{
    T arg;
    FqInitFrameMsg(&arg, id);
    arg.x = x;
    arg.y = y;
    arg.dwKeyState = keyState;
    return arg;
}

tagMouseButtonDownArg ButtonDownArg(DWORD id, BOOL doubleClick, int x, int y, UINT keyState)
{
    tagMouseButtonDownArg arg = MouseArg<tagMouseButtonDownArg>(id, x, y, keyState);
    // Folds a nonzero BOOL to exactly 1, so a native flag of, say, 2 reaches the frame as 1.
    arg.dwDoubleClick = doubleClick ? 1 : 0;
    return arg;
}

// InputSetCursor passes the hit-test code of the native message; a plain mouse move has none and
// passes 0.
tagSetCursorArg SetCursorArg(UINT hitTest, int x, int y)
{
    tagSetCursorArg arg;
    FqInitFrameMsg(&arg, FQMSG_SETCURSOR);
    arg.dwHitTest = hitTest;
    arg.x = x;
    arg.y = y;
    return arg;
}

// A record of the OLE drop target's family: the key state, the position and the effect word.
template <class T>
T DropArg(DWORD id, DWORD keyState, int x, int y, DWORD *effect)
{
    T arg;
    FqInitFrameMsg(&arg, id);
    arg.dwKeyState = keyState;
    arg.x = x;
    arg.y = y;
    // The caller's own word goes into the record, so an effect the frame writes through it is
    // already the caller's answer and nothing has to be copied back.
    arg.pdwEffect = effect;
    return arg;
}

// (0, 0, width, height) of the frame's parent; false without a parent.
bool ParentLimits(IFqFrame *frame, RECT *limits)
{
    atl::CComPtr<IFqFrame> parent;
    if (!frame || FAILED(frame->GetParent(&parent)) || !parent)
        return false;
    // Starts empty because the outcome of get_rect is not tested. Limits are a size moved to the
    // origin: a parent at (100, 50)-(500, 350) gives (0, 0, 400, 300).
    RECT rect = {0, 0, 0, 0};
    parent->get_rect(&rect);
    *limits = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    return true;
}

// The frame's focus window differs from its native window: it hosts a native child window.
HWND HostedWindow(IUnknown *object)
{
    atl::CComPtr<IFqFrame> frame = AsFrame(object);
    if (!frame)
        return nullptr;
    // Both handles start as null, so a getter that writes nothing leaves "no window", and a null
    // focus window is never reported as hosted.
    HWND hwnd = nullptr, focusWindow = nullptr;
    frame->GetHwnd(&hwnd);
    frame->GetHwnd2(&focusWindow);
    return focusWindow && focusWindow != hwnd ? focusWindow : nullptr;
}

// A gesture's begin record, with the parent's limits when the frame has a parent.
template <class T>
T BeginArg(DWORD id, int x, int y, UINT keyState, IFqFrame *frame)
{
    T arg = MouseArg<T>(id, x, y, keyState);
    RECT limits;
    // dwLimitsValid is set together with rcLimits, so the receiver can tell a frame without a
    // parent from one whose parent is empty.
    if (ParentLimits(frame, &limits)) {
        arg.dwLimitsValid = 1;
        arg.rcLimits = limits;
    }
    return arg;
}

// Sends the leave record to the frame in the field, then empties the field unless the dispatch has put
// another frame there.
void SendLeave(CFqFrameInput *route, atl::CComPtr<IFqElement> &field, tagBaseArg *leave, BOOL *handled,
               LRESULT *result)
{
    // The local copy holds a reference during the dispatch, so the comparison afterwards is with
    // an object that still exists. If the dispatch forgot the frame, the field is already null and
    // stays so.
    atl::CComPtr<IFqElement> old = field;
    if (!old)
        return;
    route->DispatchTo(old, leave, handled, result, FALSE);
    if (field == old)
        field = nullptr;
}

// A leave with its own handled flag and result, which nobody reads.
void SendMouseLeave(CFqFrameInput *route, atl::CComPtr<IFqElement> &field)
{
    tagBaseArg leave;
    FqInitFrameMsg(&leave, FQMSG_MOUSELEAVE);
    BOOL handled = FALSE;
    LRESULT result = 0;
    SendLeave(route, field, &leave, &handled, &result);
}

} // namespace

// Null goes back to the system clock. Press and click times already stored were taken from the old
// source, so switch only while no press or double click is pending.
void CFqFrameInput::SetTickSource(TickSource source)
{
    g_tickSource = source;
}

// The 32-bit count wraps, so readings are to be compared by subtraction and not by their order.
DWORD CFqFrameInput::Now()
{
    return g_tickSource ? g_tickSource() : ::GetTickCount();
}

CFqFrameInput::CFqFrameInput()
    : m_pressX(0), m_pressY(0), m_pressTime(0), m_prevPressX(0), m_prevPressY(0), m_lastClickTime(0),
      m_rightPressX(0), m_rightPressY(0), m_prevRightPressX(0), m_prevRightPressY(0), m_lastRightClickTime(0),
      m_tracking(0), m_frameDrag(0)
{
}

// Only lets the references go. No leave is sent from here; ReleaseAllFrames does that for the
// hover frame and has to run earlier if the frame is to hear it.
CFqFrameInput::~CFqFrameInput()
{
    m_drop = nullptr;
    m_dragData = nullptr;
    m_lastRightClick = nullptr;
    m_rightPressed = nullptr;
    m_lastClick = nullptr;
    m_pressed = nullptr;
    m_capture = nullptr;
    m_hover = nullptr;
    m_root = nullptr;
}

// The one place in these input rules that sends a record. The target is checked for life and for
// IFqFrame first; if either fails it is removed from the route's fields and E_FAIL is returned. In
// that case handled and result keep the caller's values, which is why callers preset them.
HRESULT CFqFrameInput::DispatchTo(IFqElement *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL noRoute)
{
    if (!target)
        return E_FAIL;
    // The dispatch may re-enter and drop the field that brought the target here.
    atl::CComPtr<IFqElement> kept(target);
    HRESULT hr = E_FAIL;
    atl::CComPtr<IFqFrame> frame;
    if (IsLiveElement(target))
        frame = QueryAs<IFqFrame>(target, IID_IFqFrame);
    if (frame)
        hr = Util::Fq::DispatchFrameMsg(frame, record, handled, result, noRoute);
    else
        Forget(target);
    return hr;
}

// Matches by pointer identity. When the root itself is gone m_root becomes null, and the input
// methods that need a root then return E_FAIL until a new one is set.
void CFqFrameInput::Forget(IFqElement *frame)
{
    if (!frame)
        return;
    // Every field, not only the first match: a dead frame left in another field would be sent to
    // (and kept alive) long after it went.
    if (m_root && static_cast<IFqElement *>(m_root) == frame)
        m_root = nullptr;
    // addressof is needed to get the smart pointer itself: its own & yields the address of the raw
    // pointer inside, as the out-parameter calls here use it.
    atl::CComPtr<IFqElement> *fields[] = {std::addressof(m_hover),          std::addressof(m_capture),
                                          std::addressof(m_pressed),        std::addressof(m_lastClick),
                                          std::addressof(m_rightPressed),   std::addressof(m_lastRightClick),
                                          std::addressof(m_drop)};
    // Read before the loop, because the loop may clear m_pressed and the answer would be lost.
    const bool wasPressed = m_pressed == frame;
    for (atl::CComPtr<IFqElement> *field : fields)
        if (*field == frame)
            *field = nullptr;
    // The gesture belonged to the pressed frame; its end can no longer be sent.
    if (wasPressed)
        EndGesture();
}

// Resets the gesture flags and the press time but not m_pressed or m_capture; callers clear those
// themselves.
void CFqFrameInput::EndGesture()
{
    m_tracking = 0;
    m_frameDrag = 0;
    m_pressTime = 0;
}

// The out pointer must be null on entry, otherwise it is left as it is. The focus frame wins, and
// the root stands in for it when there is none. A root without IFqWinFocus gives no target. The
// caller owns the reference that Detach hands over.
void CFqFrameInput::GetKeyboardTarget(IFqControl **out)
{
    if (!out || *out || !m_root)
        return;
    atl::CComPtr<IFqWinFocus> focus = QueryAs<IFqWinFocus>(m_root, IID_IFqWinFocus);
    if (!focus)
        return;
    atl::CComPtr<IFqControl> frame;
    focus->GetFocusFrame(&frame);
    if (!frame)
        frame = QueryAs<IFqControl>(m_root, IID_IFqControl);
    *out = frame.Detach();
}

// Presses, capture and a running gesture are dropped without a record to the frames. Hover, the
// last clicks and the drop target stay.
void CFqFrameInput::InputDeactivated()
{
    m_capture = nullptr;
    m_pressed = nullptr;
    m_rightPressed = nullptr;
    m_tracking = 0;
    m_frameDrag = 0;
}

void CFqFrameInput::ClearPointerFrames()
{
    // The native capture is released only while a frame here holds the capture; otherwise it is
    // left alone.
    if (m_capture) {
        ::ReleaseCapture();
        m_capture = nullptr;
    }
    m_hover = nullptr;
    m_pressed = nullptr;
    m_lastClick = nullptr;
    m_rightPressed = nullptr;
    m_lastRightClick = nullptr;
    // Back to idle: a gesture left set would turn the next press's first move into a drag or track
    // move of a frame that never began one.
    EndGesture();
}

void CFqFrameInput::ReleaseAllFrames()
{
    // The leave goes out first, while the root and the other fields are still set, because the
    // frame may call back into the route while it handles the record. Only then are the references
    // dropped, with the root last.
    if (m_hover && IsLiveElement(m_hover)) {
        tagBaseArg record;
        FqInitFrameMsg(&record, FQMSG_MOUSELEAVE);
        BOOL handled = FALSE;
        LRESULT result = 0;
        DispatchTo(m_hover, &record, &handled, &result, FALSE);
    }
    m_hover = nullptr;
    m_capture = nullptr;
    m_pressed = nullptr;
    m_lastClick = nullptr;
    m_rightPressed = nullptr;
    m_lastRightClick = nullptr;
    m_drop = nullptr;
    m_dragData = nullptr;
    m_root = nullptr;
    EndGesture();
}

// No root, a failed search and a point over nothing all give null. The result holds a reference,
// so the frame survives the dispatches that follow even if the tree changes.
atl::CComPtr<IFqElement> CFqFrameInput::FrameUnder(int x, int y)
{
    if (!m_root)
        return nullptr;
    POINT point = {x, y};
    atl::CComPtr<IFqElement> found;
    if (FAILED(FrameFromPoint(m_root, &point, &found)))
        return nullptr;
    return found;
}

void CFqFrameInput::UpdateHover(IFqElement *under, int x, int y, UINT keyState)
{
    // Also covers null against null, so moving over empty space sends nothing.
    if (under == m_hover)
        return;
    SendMouseLeave(this, m_hover);
    if (under) {
        tagMouseArg enter = MouseArg(FQMSG_MOUSEENTER, x, y, keyState);
        BOOL handled = FALSE;
        LRESULT result = 0;
        // Set before the enter is sent: a nested move then finds this frame as the hover and sends
        // no second enter, and if the frame turns out to be gone Forget can clear the field again.
        m_hover = under;
        DispatchTo(under, FqBaseArg(&enter), &handled, &result, FALSE);
    }
}

// Works in two modes. With a capture, the move goes to the capture frame wherever the pointer is,
// and then the pressed frame may continue or begin a gesture. Without one, the frame under the
// pointer gets hover changes, a cursor query and the move. Hover is not updated during a capture.
HRESULT CFqFrameInput::InputMouseMove(int x, int y, UINT keyState, BOOL *handled, LRESULT *result)
{
    if (!handled || !result || !m_root)
        return E_FAIL;

    if (m_capture) {
        tagMouseArg move = MouseArg(FQMSG_MOUSEMOVE, x, y, keyState);
        HRESULT moved = DispatchTo(m_capture, FqBaseArg(&move), handled, result, FALSE);
        if (!m_pressed)
            return moved; // a right-button capture, or the capture frame was gone
        // A reference of its own, taken after the move was sent, so that later code can tell
        // whether the same frame is still pressed once a nested loop returns.
        atl::CComPtr<IFqElement> pressed(m_pressed);
        atl::CComPtr<IFqFrame> frame = AsFrame(pressed);
        BOOL oleDrag = ReadFlag(frame, &IFqFrame::get_oleDrag);
        BOOL dragMove = ReadFlag(frame, &IFqFrame::get_dragMove);
        BOOL dragSizing = ReadFlag(frame, &IFqFrame::get_dragSizing);

        HRESULT hr = S_OK;
        // A gesture already running gets its own move record in addition to the plain move sent
        // above, and no new gesture is considered.
        if (m_tracking) {
            *result = 0;
            if (dragSizing && m_frameDrag) {
                tagDragMoveArg arg = MouseArg<tagDragMoveArg>(FQMSG_DRAGMOVE, x, y, keyState);
                arg.dwActive = 1;
                hr = DispatchTo(pressed, FqBaseArg(&arg), handled, result, FALSE);
            } else {
                tagTrackMoveArg arg = MouseArg<tagTrackMoveArg>(FQMSG_TRACKMOVE, x, y, keyState);
                arg.dwActive = 1;
                hr = DispatchTo(pressed, FqBaseArg(&arg), handled, result, FALSE);
            }
            return hr;
        }

        // Unsigned subtraction is right across the wrap of the counter: a press at 0xFFFFFFF0 and
        // a reading of 0x10 give 0x20, that is 32.
        DWORD elapsed = Now() - m_pressTime;
        // A reading earlier than the press appears as a huge unsigned number. It is turned into
        // the plain distance: press 1000 and now 900 give 100, not about four billion.
        if (static_cast<LONG>(elapsed) < 0)
            elapsed = 0u - elapsed;
        // One axis is enough. From a press at (100, 100), (105, 102) is distant because x moved by
        // 5, while (104, 104) is not.
        bool distant = abs(x - m_pressX) >= kOleDragDistance || abs(y - m_pressY) >= kOleDragDistance;
        // RunOleDragStart must stand last in the condition, since it already sends records and
        // starts the drag image. True means the press is over. False lets a frame drag or track
        // begin on this same move.
        if (oleDrag && distant && elapsed >= kOleDragDelay && RunOleDragStart(x, y, keyState))
            return S_OK;
        // The OLE drag may have run a nested loop: only the frame still pressed begins a gesture.
        if (m_pressed == pressed && !m_tracking) {
            // The frame drag is tried first and takes a press outside the client area; a press
            // inside falls through to tracking. Neither has a minimum distance or delay, so the
            // first move after the press is enough.
            bool began = dragSizing && RunFrameDragStart(keyState, handled, result, &hr);
            if (!began && dragMove && m_pressed == pressed)
                hr = RunTrackStart(x, y, keyState, handled, result);
        }
        return hr;
    }

    HRESULT hr = S_OK;
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    // Leave and enter come before the cursor query and the move, so the frame hears that the
    // pointer is over it before it gets the move itself.
    UpdateHover(under, x, y, keyState);
    if (under) {
        tagSetCursorArg cursor = SetCursorArg(0, x, y);
        // The cursor query has its own flag and result, so its answer cannot be taken for the
        // answer to the move.
        BOOL localHandled = FALSE;
        LRESULT localResult = 0;
        DispatchTo(under, FqBaseArg(&cursor), &localHandled, &localResult, FALSE);
        tagMouseArg move = MouseArg(FQMSG_MOUSEMOVE, x, y, keyState);
        hr = DispatchTo(under, FqBaseArg(&move), handled, result, FALSE);
    }
    return hr;
}

// Returns false, with nothing sent or changed, when the press was inside the client area. True
// means the drag has begun, and hr then carries the outcome of the begin record, which may be a
// failure.
bool CFqFrameInput::RunFrameDragStart(UINT keyState, BOOL *handled, LRESULT *result, HRESULT *hr)
{
    atl::CComPtr<IFqFrame> frame = AsFrame(m_pressed);
    if (!frame)
        return false;
    RECT screen = {0, 0, 0, 0}, client = {0, 0, 0, 0};
    frame->GetScreenRect(&screen);
    frame->get_clientRect(&client);
    // Moves the press from screen coordinates to the frame's own corner, where the client
    // rectangle is measured. With the frame at (200, 100) and a client area of (4, 4)-(296, 196),
    // a press at (202, 150) becomes (2, 50), outside, so the drag begins; (250, 150) becomes (50,
    // 50) and does not.
    POINT local = {m_pressX - screen.left, m_pressY - screen.top};
    if (::PtInRect(&client, local))
        return false;
    // Set before the begin is sent, so a move arriving from a nested loop counts as a drag move
    // and not as a second begin. If the frame is gone, Forget resets both flags through
    // EndGesture.
    m_tracking = 1;
    m_frameDrag = 1;
    // The drag begins at the press position, not at the pointer's present one, so the distance
    // moved since the press is not lost to the frame.
    tagDragBeginArg arg = BeginArg<tagDragBeginArg>(FQMSG_DRAGBEGIN, m_pressX, m_pressY, keyState, frame);
    atl::CComPtr<IFqElement> pressed(m_pressed);
    *result = 0;
    *hr = DispatchTo(pressed, FqBaseArg(&arg), handled, result, FALSE);
    return true;
}

HRESULT CFqFrameInput::RunTrackStart(int x, int y, UINT keyState, BOOL *handled, LRESULT *result)
{
    atl::CComPtr<IFqFrame> frame = AsFrame(m_pressed);
    if (!frame)
        return S_OK;
    // As in the frame drag, the state is set before the dispatch. The begin record here carries
    // the position of the current move.
    m_tracking = 1;
    m_frameDrag = 0;
    tagTrackBeginArg arg = BeginArg<tagTrackBeginArg>(FQMSG_TRACKBEGIN, x, y, keyState, frame);
    *result = 0;
    return DispatchTo(frame, FqBaseArg(&arg), handled, result, FALSE);
}

// Asks the pressed frame for a picture and for permission, runs the modal OLE loop, then sends the
// drag end and the button-up the loop kept from the route. False means no loop ran and the caller
// may try another gesture; true means the press has been used up.
bool CFqFrameInput::RunOleDragStart(int x, int y, UINT keyState)
{
    atl::CComPtr<IFqElement> pressed(m_pressed);
    if (!pressed)
        return false;
    BOOL handled = FALSE;
    LRESULT result = 0;

    // The frame may name another frame to serve as the drag picture; without an answer the pressed
    // frame itself is used.
    tagOleDragQueryFrameArg query;
    FqInitFrameMsg(&query, FQMSG_OLEDRAGQUERYFRAME);
    DispatchTo(pressed, FqBaseArg(&query), &handled, &result, FALSE);
    // A frame named by the answer comes with a reference of its own.
    atl::CComPtr<IFqFrame> image;
    if (query.pFrame)
        image.Attach(query.pFrame);
    else
        image = AsFrame(pressed);
    if (image)
        BeginDragImage(image, m_pressX, m_pressY);
    image = nullptr;

    tagOleDragBeginArg begin;
    FqInitFrameMsg(&begin, FQMSG_OLEDRAGBEGIN);
    // Permission is the default: a frame that ignores the record allows the drag, and one that
    // refuses has to write 0.
    begin.dwAllow = 1;
    handled = FALSE;
    result = 0;
    DispatchTo(pressed, FqBaseArg(&begin), &handled, &result, FALSE);
    // A frame that could not be asked (forgotten as gone) has not allowed the drag.
    if (!begin.dwAllow || m_pressed != pressed) {
        // BeginDragImage may already have run, so each way out from here on has to pass through
        // EndDragImage.
        EndDragImage();
        return false;
    }

    DWORD length = 0;
    const void *bytes = nullptr;
    // Both a length and a pointer are needed. If one is missing the data objects are created with
    // 0 and null, so a length is never paired with a null pointer.
    if (begin.dwLength && begin.pData) {
        length = begin.dwLength;
        bytes = begin.pData;
    }
    atl::CComPtr<IDropSource> source;
    atl::CComPtr<IDataObject> data;
    if (!CreateDragObjects(&source, &data, length, bytes) || !source || !data) {
        // No drag loop will swallow the release: leave the press as it is, so the release ends it.
        EndDragImage();
        return false;
    }

    // The drag loop swallows the release: the route will not see it, so the press ends here.
    ::ReleaseCapture();
    // Compared before clearing, because the begin dispatch and the capture change that
    // ReleaseCapture reports may re-enter and put another frame in these fields.
    if (m_capture == pressed)
        m_capture = nullptr;
    if (m_pressed == pressed)
        m_pressed = nullptr;

    DWORD effect = DROPEFFECT_NONE;
    ::DoDragDrop(data, source, DROPEFFECT_MOVE, &effect);
    data = nullptr;
    source = nullptr;
    EndDragImage();

    // Returns the length and pointer the frame itself gave in the begin record, even where they
    // were not used for the data object. Nothing in this method frees that memory.
    tagOleDragEndArg end;
    FqInitFrameMsg(&end, FQMSG_OLEDRAGEND);
    end.dwLength = begin.dwLength;
    end.pData = begin.pData;
    handled = FALSE;
    result = 0;
    DispatchTo(pressed, FqBaseArg(&end), &handled, &result, FALSE);

    // Stands in for the release the drag loop consumed, so a frame that changed state on
    // button-down can change back. It carries the position of the move that started the drag, and
    // no click follows.
    tagMouseArg up = MouseArg(FQMSG_LBUTTONUP, x, y, keyState);
    handled = FALSE;
    result = 0;
    DispatchTo(pressed, FqBaseArg(&up), &handled, &result, FALSE);
    return true;
}

HRESULT CFqFrameInput::InputMouseLeave(tagBaseArg *given, BOOL *handled, LRESULT *result)
{
    if (!handled || !result || !m_root)
        return E_FAIL;
    // A given leave whose second payload word is set is not for the frames: they are only let go.
    const bool send = !given || given->dwSize < sizeof(tagBaseArg24) ||
                      reinterpret_cast<tagBaseArg24 *>(given)->dwParam[1] == 0;
    // A leave goes to the hover frame first and then to the capture frame, each field being
    // emptied as SendLeave describes.
    atl::CComPtr<IFqElement> *fields[] = {std::addressof(m_hover), std::addressof(m_capture)};
    for (atl::CComPtr<IFqElement> *field : fields) {
        if (!send) {
            *field = nullptr;
            continue;
        }
        tagBaseArg fresh;
        FqInitFrameMsg(&fresh, FQMSG_MOUSELEAVE);
        SendLeave(this, *field, given ? given : &fresh, handled, result);
    }
    return S_OK;
}

// Climbs from the pressed control to the nearest one that is a tab stop, or to the topmost control
// if none is. Both results belong to the caller, and they are overwritten without a release, so
// they must come in empty. ClickToFocusAfter needs both to see what this press changed.
void CFqFrameInput::ClickToFocusBefore(IFqElement *pressed, IFqControl **control, IFqControl **previous)
{
    *control = nullptr;
    *previous = nullptr;
    atl::CComPtr<IFqWinFocus> focus = QueryAs<IFqWinFocus>(m_root, IID_IFqWinFocus);
    if (!focus)
        return;
    focus->GetFocusFrame(previous);

    atl::CComPtr<IFqControl> current = AsControl(pressed);
    while (current) {
        // Preset so that a getter that fails counts as no tab stop and the climb goes on.
        BOOL stop = FALSE;
        current->get_tabStop(&stop);
        if (stop)
            break;
        atl::CComPtr<IFqControl> parent;
        if (FAILED(current->GetParentControl(&parent)) || !parent)
            break; // the topmost control reached
        current = parent;
    }
    // Nothing is touched when the press stays on the control that already has the focus. Otherwise
    // the old one is let go before the new one is put in place, all before the button-down is
    // sent, so the frame handles the press with the focus frame already changed.
    if (current && current != *previous) {
        focus->SetFocusFrame(nullptr);
        focus->PutFocusFrame(current);
    }
    *control = current.Detach();
}

void CFqFrameInput::ClickToFocusAfter(IFqControl *control, IFqControl *previous)
{
    if (!control || !m_root)
        return;
    atl::CComPtr<IFqWinFocus> focus = QueryAs<IFqWinFocus>(m_root, IID_IFqWinFocus);
    if (!focus)
        return;
    // Asked again because the button-down dispatch may have moved the focus.
    atl::CComPtr<IFqControl> now;
    focus->GetFocusFrame(&now);
    bool give = false;
    // The focus is given in two cases. Either this press chose the control, it is still the focus
    // frame and the root's window is in the foreground; or the native focus lies outside the
    // control's focus window although the control's window is active, and the control is not the
    // root.
    if (now == control && control != previous && IsWindowInForeground(m_root)) {
        give = true;
    } else {
        HWND focusWindow = nullptr, hwnd = nullptr;
        control->GetHwnd2(&focusWindow);
        control->GetHwnd(&hwnd);
        atl::CComPtr<IFqControl> rootControl = AsControl(m_root);
        bool isRoot = rootControl == control;
        give = ::GetFocus() != focusWindow && hwnd && hwnd == ::GetActiveWindow() && !isRoot;
    }
    if (give) {
        focus->PutFocusFrame(nullptr);
        focus->SetFocusFrame(control);
    }
}

// A left press updates the hover, starts the press time and wraps the dispatch in the two
// click-to-focus steps. A right press does none of these; it is noted and sent.
HRESULT CFqFrameInput::InputButtonDown(bool right, BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled,
                                       LRESULT *result)
{
    if (!handled || !result || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    if (!right)
        UpdateHover(under, x, y, keyState);
    // A press over nothing captures nothing and leaves handled as the caller set it.
    if (!under)
        return S_OK;
    NotePress(under, x, y, right);
    tagMouseButtonDownArg arg =
        ButtonDownArg(right ? FQMSG_RBUTTONDOWN : FQMSG_LBUTTONDOWN, doubleClick, x, y, keyState);
    if (right) {
        HRESULT hr = DispatchTo(under, FqBaseArg(&arg), handled, result, FALSE);
        // The outcome of a right press is reported only if a frame handled it; an unhandled one
        // gives S_OK even when the dispatch failed.
        return *handled ? hr : S_OK;
    }
    // Start of the delay an OLE drag has to wait for. It is taken before the dispatch, so time
    // spent in the frame's handler counts.
    m_pressTime = Now();

    atl::CComPtr<IFqControl> control, previous;
    ClickToFocusBefore(under, &control, &previous);
    HRESULT hr = DispatchTo(under, FqBaseArg(&arg), handled, result, FALSE);
    ClickToFocusAfter(control, previous);
    return hr;
}

void CFqFrameInput::NotePress(IFqElement *under, int x, int y, bool right)
{
    // Both buttons share one capture field, so the latest press takes it over.
    m_capture = under;
    (right ? m_rightPressed : m_pressed) = under;
    // The old press position must move to the previous one before it is overwritten. Presses at
    // (10, 10) and then (13, 12) leave (10, 10) as the previous and (13, 12) as the current press;
    // SendClick measures from the former.
    int &pressX = right ? m_rightPressX : m_pressX;
    int &pressY = right ? m_rightPressY : m_pressY;
    (right ? m_prevRightPressX : m_prevPressX) = pressX;
    (right ? m_prevRightPressY : m_prevPressY) = pressY;
    pressX = x;
    pressY = y;
}

// Sends the button-up, then the click, then the end of a gesture, and clears the fields last, so
// the frame still counts as pressed while it handles these records.
HRESULT CFqFrameInput::InputButtonUp(bool right, int x, int y, UINT keyState, BOOL *handled, LRESULT *result)
{
    if (!handled || !result || !m_root)
        return E_FAIL;
    // Read before the dispatches, so time spent in handlers does not stretch the interval between
    // two clicks.
    DWORD now = Now();
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    atl::CComPtr<IFqElement> pressed = right ? m_rightPressed : m_pressed;

    HRESULT hr = S_OK;
    // The pressed frame gets the release even when the pointer has left it. Without a press, the
    // frame under the pointer gets it.
    IFqElement *target = pressed ? pressed.p : under.p; // borrowed from the two above
    if (target) {
        tagMouseArg up = MouseArg(right ? FQMSG_RBUTTONUP : FQMSG_LBUTTONUP, x, y, keyState);
        hr = DispatchTo(target, FqBaseArg(&up), handled, result, FALSE);
    }
    // A click needs press and release on the same frame; handling the button-up does not suppress
    // it.
    if (under && under == pressed)
        SendClick(under, now, x, y, keyState, right);

    // Only the left button drives the drag and track gestures.
    if (!right && pressed && m_tracking) {
        // Cleared before the end record goes out, so a nested move during that dispatch cannot
        // send another gesture move after the end.
        m_tracking = 0;
        // Separate flags keep the caller's answer that of the button-up.
        BOOL localHandled = FALSE;
        LRESULT localResult = 0;
        if (m_frameDrag) {
            m_frameDrag = 0;
            tagDragMoveArg end = MouseArg<tagDragMoveArg>(FQMSG_DRAGEND, x, y, keyState);
            DispatchTo(pressed, FqBaseArg(&end), &localHandled, &localResult, FALSE);
        } else {
            tagTrackMoveArg end = MouseArg<tagTrackMoveArg>(FQMSG_TRACKEND, x, y, keyState);
            DispatchTo(pressed, FqBaseArg(&end), &localHandled, &localResult, FALSE);
        }
    }

    // A nested press, or one of the other button, may have taken the capture meanwhile; it is
    // cleared only if it is still this frame's.
    if (pressed && m_capture == pressed)
        m_capture = nullptr;
    atl::CComPtr<IFqElement> &pressedField = right ? m_rightPressed : m_pressed;
    if (pressedField == pressed)
        pressedField = nullptr;
    if (!right)
        m_pressTime = 0;
    return hr;
}

// Sends either a click or a double click, never both for one release. The first release of a pair
// has already gone out as a plain click by the time the second one is judged.
void CFqFrameInput::SendClick(IFqElement *under, DWORD now, int x, int y, UINT keyState, bool right)
{
    atl::CComPtr<IFqElement> &lastClick = right ? m_lastRightClick : m_lastClick;
    DWORD &lastClickTime = right ? m_lastRightClickTime : m_lastClickTime;
    const int prevX = right ? m_prevRightPressX : m_prevPressX;
    const int prevY = right ? m_prevRightPressY : m_prevPressY;

    atl::CComPtr<IFqFrame> frame = AsFrame(under);
    BOOL wantsDouble = ReadFlag(frame, &IFqFrame::get_doubleClick);
    // The same frame, the system's double-click time and the distance all have to agree. The
    // previous press is the first of the pair, as NotePress has shifted it. With a first press at
    // (10, 10), a release at (14, 12) is a double click; one at (16, 10) is 6 away and stays
    // single.
    bool isDouble = wantsDouble && (now - lastClickTime) < ::GetDoubleClickTime() && lastClick == under &&
                    abs(x - prevX) <= kDoubleClickDistance && abs(y - prevY) <= kDoubleClickDistance;
    DWORD id = right ? FQMSG_RCLICK : FQMSG_LCLICK;
    if (isDouble) {
        // Forgets the pair, so a third quick click counts as a first click again and not as
        // another double.
        lastClick = nullptr;
        lastClickTime = 0;
        id = right ? FQMSG_RDBLCLICK : FQMSG_LDBLCLICK;
    } else {
        lastClick = under;
        lastClickTime = now;
    }
    tagMouseArg click = MouseArg(id, x, y, keyState);
    BOOL handled = FALSE;
    LRESULT result = 0;
    DispatchTo(under, FqBaseArg(&click), &handled, &result, FALSE);
}

// Asks the frame under the pointer even during a capture. Over nothing it returns S_OK and leaves
// handled alone.
HRESULT CFqFrameInput::InputSetCursor(UINT hitTest, int x, int y, BOOL *handled, LRESULT *result)
{
    if (!handled || !result || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    if (!under)
        return S_OK;
    tagSetCursorArg arg = SetCursorArg(hitTest, x, y);
    HRESULT hr = DispatchTo(under, FqBaseArg(&arg), handled, result, FALSE);
    return hr;
}

// Tries in turn the frame under the pointer, the native window it hosts, the keyboard target and
// the native window that one hosts. handled has to be FALSE on entry, because it is tested here
// but never cleared.
HRESULT CFqFrameInput::InputMouseWheel(int x, int y, short delta, UINT keyState, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    // A native child that does not use the wheel passes the message up to its parent window, so a
    // forwarded one can return here. Without the mark it would be forwarded again without end.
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
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    if (under) {
        DispatchTo(under, FqBaseArg(&arg), handled, &result, FALSE);
        if (*handled)
            return S_OK;
        forwardTo = HostedWindow(under);
    }
    // A native window hosted under the pointer goes before the keyboard target, which is then not
    // asked.
    if (!forwardTo && !*handled) {
        atl::CComPtr<IFqControl> focus;
        GetKeyboardTarget(&focus);
        if (focus) {
            result = 0;
            DispatchTo(focus, FqBaseArg(&arg), handled, &result, FALSE);
            if (!*handled)
                forwardTo = HostedWindow(focus);
        }
    }
    if (forwardTo) {
        // The guard above has shown the mark to be clear, so adding it acts as setting the bit.
        // With no keys held and a delta of -120, the low word is 0x1000 and the high word 0xFF88.
        WPARAM wParam = MAKEWPARAM(static_cast<WORD>(keyState + kForwardedWheel), static_cast<WORD>(delta));
        LPARAM lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
        ::SendMessageW(forwardTo, WM_MOUSEWHEEL, wParam, lParam);
        *handled = TRUE;
    }
    return S_OK;
}

// ---- the OLE drop target

void CFqFrameInput::SendDropLeave()
{
    // This leave uses the larger 48-byte record, whose initialiser takes no message id, so the id
    // is written by hand. With no drop target SendLeave returns without sending.
    tagBaseArg48 leave;
    InitBaseArg48(&leave);
    leave.dwMsgId = FQMSG_OLEDRAGLEAVE;
    BOOL handled = FALSE;
    LRESULT result = 0;
    SendLeave(this, m_drop, reinterpret_cast<tagBaseArg *>(&leave), &handled, &result);
}

namespace {
void SendDropEnter(CFqFrameInput *route, IFqElement *frame, IDataObject *data, DWORD keyState, int x, int y,
                   DWORD *effect)
{
    tagOleDragEnterArg arg = DropArg<tagOleDragEnterArg>(FQMSG_OLEDRAGENTER, keyState, x, y, effect);
    arg.pDataObject = data;
    BOOL handled = FALSE;
    LRESULT result = 0;
    route->DispatchTo(frame, FqBaseArg(&arg), &handled, &result, FALSE);
}
} // namespace

HRESULT CFqFrameInput::InputDragEnter(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect)
{
    if (!data || !effect || !m_root)
        return E_FAIL;
    // Kept because OLE hands over the data object on enter and drop but not on drag-over, where a
    // newly reached frame still needs it for its enter.
    m_dragData = data;
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    if (under != m_drop) {
        SendDropLeave();
        // Set before the enter is sent, so Forget can clear it if the frame is gone. Over nothing
        // it becomes null and the effect word stays as the caller passed it.
        m_drop = under;
        if (under)
            SendDropEnter(this, under, data, keyState, x, y, effect);
    }
    return S_OK;
}

// The frame first reached by a move gets an enter in place of the drag-over; drag-overs follow
// while the pointer stays on it.
HRESULT CFqFrameInput::InputDragOver(DWORD keyState, int x, int y, DWORD *effect)
{
    if (!effect || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    if (under != m_drop) {
        SendDropLeave();
        m_drop = under;
        if (under)
            SendDropEnter(this, under, m_dragData, keyState, x, y, effect);
    } else if (under) {
        tagOleDragOverArg arg = DropArg<tagOleDragOverArg>(FQMSG_OLEDRAGOVER, keyState, x, y, effect);
        BOOL handled = FALSE;
        LRESULT result = 0;
        DispatchTo(under, FqBaseArg(&arg), &handled, &result, FALSE);
    }
    return S_OK;
}

HRESULT CFqFrameInput::InputDragLeave()
{
    if (!m_root)
        return E_FAIL;
    SendDropLeave();
    // SendLeave keeps a frame that its dispatch has put into the field; the drag has left the
    // window, so that one goes too.
    m_drop = nullptr;
    m_dragData = nullptr;
    return S_OK;
}

HRESULT CFqFrameInput::InputDrop(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect)
{
    if (!data || !effect || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqElement> under = FrameUnder(x, y);
    // Only a frame that has had its enter can receive the drop.
    if (under && under == m_drop) {
        DWORD length = 0;
        tagFqDragData *record = nullptr;
        // Data that cannot be read in the module's own format is no reason to withhold the drop:
        // the frame gets length 0 and a null record and can still use the data object.
        if (!ReadDragData(data, &length, &record)) {
            length = 0;
            record = nullptr;
        }
        tagOleDropArg arg = DropArg<tagOleDropArg>(FQMSG_OLEDROP, keyState, x, y, effect);
        arg.pDataObject = data;
        arg.dwLength = length;
        arg.pData = record;
        BOOL handled = FALSE;
        LRESULT result = 0;
        DispatchTo(under, FqBaseArg(&arg), &handled, &result, FALSE);
        // The record lives only for the length of the dispatch, so a frame that wants the data
        // later has to copy it.
        FreeDragData(&record);
        m_drop = nullptr;
    } else {
        // The drag is over either way: a frame left holding the enter would take the next drag for
        // one it already knows and never hear its enter.
        SendDropLeave();
    }
    m_dragData = nullptr;
    return S_OK;
}

// ---- keys

namespace {


using FqRoute::KeyArg;

// The control of the root window's shortcut table for the key, or null.
atl::CComPtr<IFqControl> FindShortcutOf(IFqFrame *root, WORD key)
{
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(root, IID_IFqWin);
    if (!win)
        return nullptr;
    atl::CComPtr<IFqControl> control;
    control.KeepIfSucceeded(win->FindShortcut(key, &control));
    return control;
}

// The control acts on Enter: it accepts the focus and is enabled.
bool ActsOnEnter(IFqControl *control)
{
    // The answer rests on get_acceptFocus alone; a null control or a failed getter counts as no.
    BOOL accept = FALSE;
    return control && SUCCEEDED(control->get_acceptFocus(&accept)) && accept;
}

} // namespace

// The keyboard target sees the key first. What it leaves goes on to focus movement, then the
// shortcut table, then, for Enter, the default action. handled has to be FALSE on entry, since
// with no target nothing here resets it.
HRESULT CFqFrameInput::InputKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    // Held because the dispatch may clear m_root, while the shortcut and default-frame lookups
    // below still need the root.
    atl::CComPtr<IFqFrame> root(m_root);

    tagKeyArg arg = KeyArg(FQMSG_KEYDOWN, virtualKey, down, repeat, keyFlags);
    atl::CComPtr<IFqControl> target;
    GetKeyboardTarget(&target);
    if (target) {
        LRESULT result = 0;
        DispatchTo(target, FqBaseArg(&arg), handled, &result, FALSE);
    }

    bool navigation = virtualKey == VK_TAB || virtualKey == VK_LEFT || virtualKey == VK_UP ||
                      virtualKey == VK_RIGHT || virtualKey == VK_DOWN;
    if (navigation && *handled) {
        // The focus control kept the key for itself.
        return S_OK;
    }
    if (navigation && target) {
        atl::CComPtr<IFqFocusSupporter> supporter;
        target->GetTabHelper(&supporter);
        if (supporter) {
            // A negative GetKeyState means the key is down, so Shift+Tab passes FALSE and Tab
            // alone TRUE. Moving the focus does not set handled, so the shortcut lookup still
            // follows.
            HRESULT moved = virtualKey == VK_TAB ? supporter->MoveFocus(::GetKeyState(VK_SHIFT) < 0 ? FALSE : TRUE)
                                                 : supporter->MoveFocusByArrow(static_cast<int>(virtualKey));
            if (SUCCEEDED(moved)) {
                atl::CComPtr<IFqControl> now;
                // Asked again, since target still names the control the focus has just left.
                GetKeyboardTarget(&now);
                if (now) {
                    now->ShowFocusRect();
                }
            }
        }
    }

    if (!*handled) {
        // Runs only for a key nobody handled. Marking it handled also keeps Enter from setting off
        // a second action below.
        atl::CComPtr<IFqControl> shortcut = FindShortcutOf(root, static_cast<WORD>(virtualKey));
        if (shortcut) {
            shortcut->DoDefaultAction(0);
            *handled = TRUE;
        }
    }

    if (virtualKey == VK_RETURN && !*handled) {
        // The focus may have moved during the dispatch: ask again.
        atl::CComPtr<IFqControl> focus;
        GetKeyboardTarget(&focus);
        if (ActsOnEnter(focus)) {
            focus->DoDefaultAction(0);
        } else {
            // The focus control does not act on Enter, so the window's default frame gets the
            // chance. With no focus interface or no default frame, nothing happens.
            atl::CComPtr<IFqWinFocus> winFocus = QueryAs<IFqWinFocus>(root, IID_IFqWinFocus);
            atl::CComPtr<IFqControl> defaultFrame;
            if (winFocus) {
                winFocus->GetDefaultFrame(&defaultFrame);
            }
            if (ActsOnEnter(defaultFrame))
                defaultFrame->DoDefaultAction(0);
        }
    }
    return S_OK;
}

// Differs from InputKeyDown in that the shortcut is looked up even when the target has handled the
// key, and there is no focus movement or Enter rule.
HRESULT CFqFrameInput::InputSysKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqFrame> root(m_root);
    tagKeyArg arg = KeyArg(FQMSG_SYSKEYDOWN, virtualKey, down, repeat, keyFlags);
    atl::CComPtr<IFqControl> target;
    GetKeyboardTarget(&target);
    if (target) {
        LRESULT result = 0;
        DispatchTo(target, FqBaseArg(&arg), handled, &result, FALSE);
    }
    atl::CComPtr<IFqControl> shortcut = FindShortcutOf(root, static_cast<WORD>(virtualKey));
    if (shortcut) {
        shortcut->DoDefaultAction(0);
        *handled = TRUE;
    }
    return S_OK;
}

// Looks the key up without running the control's action.
bool CFqFrameInput::HasShortcut(WORD key)
{
    return m_root && FindShortcutOf(m_root, key);
}

bool CFqFrameInput::RootIsLive()
{
    return m_root && IsLiveElement(m_root);
}

// Takes the native window's new position over into the window element. It applies only to a frame
// without a parent that has an existing native window.
void CFqFrameInput::InputWindowMoved(IFqFrame *frame)
{
    if (!frame)
        return;
    atl::CComPtr<IFqFrame> parent;
    frame->GetParent(&parent);
    if (parent)
        return; // a frame inside a tree moves with its parent
    HWND hwnd = nullptr;
    frame->GetHwnd(&hwnd);
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(frame, IID_IFqWin);
    if (!hwnd || !::IsWindow(hwnd) || !win)
        return;
    RECT rect;
    ::GetWindowRect(hwnd, &rect);
    // For a child window this is its parent, for a popup its owner. That is why the style is
    // tested next: a popup's position stays in screen coordinates.
    HWND owner = ::GetParent(hwnd);
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_POPUP) && owner && owner != ::GetDesktopWindow())
        ::MapWindowPoints(nullptr, owner, reinterpret_cast<POINT *>(&rect), 2);
    // The rectangle is now in the parent's client coordinates for a child, in screen coordinates
    // otherwise. With the parent's client corner at (300, 200), a child at (350, 260)-(450, 300)
    // on the screen is passed as (50, 60)-(150, 100).
    win->SetWindowRect(rect);
}
