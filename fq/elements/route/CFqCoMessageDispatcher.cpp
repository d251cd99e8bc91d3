/*
 * Takes one frame-message record from a host and turns it into the matching action on a frame
 * tree. HandleMsg settles on a target, the frame passed in or else the stored root, and switches
 * on the record's id. Pointer, key-press and drop records are unpacked into the inherited Input
 * rules, which are not given the frame argument; painting goes to CFqWinPainter; other records are
 * dispatched whole to the target or to its focus target. A record's dwSize is checked before it is
 * read as a larger type.
 */
#include "CFqCoMessageDispatcher.h"

#include "elements/painting/CFqWinPainter.h"
#include "FqRouteHelpers.h"
#include "FqWin.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoMessageDispatcher, IFqMessageDispatcher);

using FqRoute::QueryAs;

namespace {

// Ids without a name in the frame-message table that a host may still hand in: the native erase of
// the window background, the native move of the window, and one the dispatcher ignores.
constexpr DWORD kWindowEraseBackground = 902;
constexpr DWORD kWindowMoved = 904;
constexpr DWORD kIgnoredId = 118;

bool InRange(DWORD id, DWORD first, DWORD last) { return id >= first && id <= last; }

// Views the record as a T when its dwSize covers all of T, so a record too short for the fields
// gives null instead of a read past its end. A longer record is accepted. The record itself must
// not be null.
template <class T>
T *As(tagBaseArg *record)
{
    return record->dwSize >= sizeof(T) ? reinterpret_cast<T *>(record) : nullptr;
}

// A frame without IFqWin, or one whose getter fails, counts as not owner-drawn.
BOOL IsOwnerDrawn(IFqFrame *frame)
{
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(frame, IID_IFqWin);
    BOOL ownerDraw = FALSE;
    return win && SUCCEEDED(win->get_ownerDraw(&ownerDraw)) && ownerDraw;
}

} // namespace

atl::CComPtr<IFqControl> CFqCoMessageDispatcher::FocusTargetOf(IFqFrame *frame)
{
    atl::CComPtr<IFqWinFocus> focus = QueryAs<IFqWinFocus>(frame, IID_IFqWinFocus);
    if (!focus)
        return nullptr;
    atl::CComPtr<IFqControl> target;
    focus->GetFocusFrame(&target);
    // Still null when the frame is not a control either, so callers have to test the result.
    if (!target)
        target = QueryAs<IFqControl>(frame, IID_IFqControl);
    return target;
}

// A missing target is not an error here: S_OK comes back with handled and result as the host left
// them.
HRESULT CFqCoMessageDispatcher::ToFocusTarget(IFqFrame *frame, tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    atl::CComPtr<IFqControl> target = FocusTargetOf(frame);
    return target ? DispatchTo(target, record, handled, result, FALSE) : S_OK;
}

STDMETHODIMP CFqCoMessageDispatcher::HandleMsg(IFqFrame *frame, tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    // The cases below write through handled and result without testing them again.
    if (!record || !handled || !result)
        return E_FAIL;
    // Holds a reference for the whole call, so the target survives a handler that replaces the
    // stored root.
    atl::CComPtr<IFqFrame> target = frame ? frame : m_root.p;
    if (!target)
        return E_FAIL;
    const DWORD id = record->dwMsgId;
    switch (id) {
    case FQMSG_MOUSEMOVE:
        if (auto *arg = As<tagMouseArg>(record))
            return InputMouseMove(arg->x, arg->y, arg->dwKeyState, handled, result);
        return E_INVALIDARG;
    case FQMSG_MOUSELEAVE:
        return InputMouseLeave(record, handled, result);
    case FQMSG_MOUSEWHEEL:
        // The cast keeps the low 16 bits as a signed number: a delta stored as 65416 (0xFF88)
        // reaches the rule as -120.
        if (auto *arg = As<tagMouseWheelArg>(record))
            return InputMouseWheel(arg->x, arg->y, static_cast<short>(arg->nDelta), arg->dwKeyState, handled);
        return E_INVALIDARG;
    case FQMSG_LBUTTONDOWN:
    case FQMSG_RBUTTONDOWN:
        // Both buttons share one record layout; the first argument tells the rule whether it is
        // the right one.
        if (auto *arg = As<tagMouseButtonDownArg>(record))
            return InputButtonDown(id == FQMSG_RBUTTONDOWN, arg->dwDoubleClick, arg->x, arg->y, arg->dwKeyState,
                                   handled, result);
        return E_INVALIDARG;
    case FQMSG_LBUTTONUP:
    case FQMSG_RBUTTONUP:
        if (auto *arg = As<tagMouseArg>(record))
            return InputButtonUp(id == FQMSG_RBUTTONUP, arg->x, arg->y, arg->dwKeyState, handled, result);
        return E_INVALIDARG;
    case FQMSG_SETCURSOR:
        if (auto *arg = As<tagSetCursorArg>(record))
            return InputSetCursor(arg->dwHitTest, arg->x, arg->y, handled, result);
        return E_INVALIDARG;
    case FQMSG_MOUSEACTIVATE:
    case FQMSG_ACTIVATEAPP:
        return DispatchTo(target, record, handled, result, TRUE);
    case kIgnoredId:
        return S_OK;
    case FQMSG_KEYDOWN:
        if (auto *arg = As<tagKeyArg>(record))
            return InputKeyDown(arg->dwVirtualKey, arg->dwDown, static_cast<UINT>(arg->nRepeat), arg->dwFlags,
                                handled);
        return E_INVALIDARG;
    case FQMSG_SYSKEYDOWN:
        if (auto *arg = As<tagKeyArg>(record))
            return InputSysKeyDown(arg->dwVirtualKey, arg->dwDown, static_cast<UINT>(arg->nRepeat), arg->dwFlags,
                                   handled);
        return E_INVALIDARG;
    case FQMSG_OLEDRAGENTER:
        if (auto *arg = As<tagOleDragEnterArg>(record))
            return InputDragEnter(arg->pDataObject, arg->dwKeyState, arg->x, arg->y, arg->pdwEffect);
        return E_INVALIDARG;
    case FQMSG_OLEDRAGOVER:
        if (auto *arg = As<tagOleDragOverArg>(record))
            return InputDragOver(arg->dwKeyState, arg->x, arg->y, arg->pdwEffect);
        return E_INVALIDARG;
    case FQMSG_OLEDRAGLEAVE:
        return InputDragLeave();
    case FQMSG_OLEDROP:
        if (auto *arg = As<tagOleDropArg>(record))
            return InputDrop(arg->pDataObject, arg->dwKeyState, arg->x, arg->y, arg->pdwEffect);
        return E_INVALIDARG;
    case FQMSG_PAINT:
        // Returning with handled untouched leaves the paint to the host's native default.
        if (!IsOwnerDrawn(target))
            return S_OK;
        *result = 1;
        return CFqWinPainter::OnPaint(target, handled);
    case kWindowEraseBackground:
        if (IsOwnerDrawn(target)) {
            *handled = TRUE;
            *result = 1;
        }
        return S_OK;
    case FQMSG_SIZE:
        return OnWindowSize(target, record, handled, result);
    // Handled by the input rule alone; no record reaches the frame.
    case kWindowMoved:
        InputWindowMoved(target);
        return S_OK;
    case FQMSG_WINDOWDESTROYED: {
        atl::CComPtr<IFqElement> element = QueryAs<IFqElement>(target, IID_IFqElement);
        if (!element || !Util::Fq::IsValidFqElement(element))
            return S_OK;
        // The element hears of the destruction before the frame is detached, so its handlers run
        // while the frame is still attached. Their result is dropped; the caller gets that of
        // Detach.
        DispatchTo(element, record, handled, result, FALSE);
        return target->Detach();
    }
    case FQMSG_ACTIVATE:
        // Input state is dropped before the frame hears of the deactivation. A record too short
        // for the state skips that step but is still dispatched.
        if (auto *arg = As<tagActivateArg>(record))
            if (arg->dwState == WA_INACTIVE)
                InputDeactivated();
        return DispatchTo(target, record, handled, result, TRUE);
    default:
        break;
    }
    // Text, IME and clipboard records belong to whatever has the focus. The range tests include
    // both ends and depend on the numeric order of the ids, so an id inserted between the bounds
    // would be routed here too.
    if (id == FQMSG_CHAR || InRange(id, FQMSG_IMESETCONTEXT, FQMSG_IMECOMPOSITION) ||
        InRange(id, FQMSG_COPY, FQMSG_UNDO))
        return ToFocusTarget(target, record, handled, result);
    return DispatchTo(target, record, handled, result, FALSE);
}

// Sizes the frame from the real window, not from the numbers in the record. The rectangle is set
// before the dispatch so that handlers see the new size, and the window region is updated after
// they have run.
HRESULT CFqCoMessageDispatcher::OnWindowSize(IFqFrame *frame, tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    HWND hwnd = nullptr;
    frame->GetHwnd(&hwnd);
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(frame, IID_IFqWin);
    if (hwnd && ::IsWindow(hwnd) && win) {
        RECT native = {0, 0, 0, 0}, rect = {0, 0, 0, 0};
        ::GetWindowRect(hwnd, &native);
        frame->get_rect(&rect);
        // Keeps the frame's own origin and takes width and height from the window: a frame at (0,
        // 0) whose window spans (100, 50) to (500, 350) becomes (0, 0, 400, 300).
        win->SetWindowRect(RECT{rect.left, rect.top, rect.left + (native.right - native.left),
                                rect.top + (native.bottom - native.top)});
    }
    HRESULT hr = DispatchTo(QueryAs<IFqElement>(frame, IID_IFqElement), record, handled, result, FALSE);
    Util::Fq::UpdateWindowRegion(frame);
    return hr;
}

STDMETHODIMP CFqCoMessageDispatcher::PaintFrames(IFqFrame *root, tagBaseArg *record, BOOL *handled, LRESULT *)
{
    // The null test comes first because As reads dwSize from the record.
    auto *arg = record ? As<tagPaintArg>(record) : nullptr;
    if (!root || !arg || !handled)
        return E_FAIL;
    HPCANVAS canvas = reinterpret_cast<HPCANVAS>(arg->hCanvas);
    // A zero canvas paints nothing and still answers S_OK.
    if (canvas)
        CFqWinPainter::PaintItems(root, arg->rcPaint, canvas, handled);
    return S_OK;
}

STDMETHODIMP CFqCoMessageDispatcher::SetRootFrame(IFqFrame *frame)
{
    // Null is refused, so this call cannot be used to clear the root.
    if (!frame)
        return E_FAIL;
    m_root = frame;
    return S_OK;
}

STDMETHODIMP CFqCoMessageDispatcher::GetRootFrame(IFqFrame **frame)
{
    if (!frame)
        return E_FAIL;
    // Without a root the call succeeds and does not write the out pointer, so callers should set
    // it to null beforehand. Otherwise they receive a reference of their own to release.
    if (m_root)
        m_root.CopyTo(frame);
    return S_OK;
}

STDMETHODIMP CFqCoMessageDispatcher::ResetFrames()
{
    ReleaseAllFrames();
    return S_OK;
}

STDMETHODIMP CFqCoMessageDispatcher::ReleaseMouseFrames()
{
    ClearPointerFrames();
    return S_OK;
}
