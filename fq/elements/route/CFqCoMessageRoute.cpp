/*
 * Receives a window's native messages as method calls and passes them into the frame tree. The
 * usual method builds a record on the stack, fills in its fields and hands it to ToRoot or
 * ToFocus, which dispatch it to the root frame or to the current keyboard target and fail with
 * E_FAIL while no root is set. Mouse, key-press and drop calls go to the inherited Input rules
 * instead, and painting goes to CFqWinPainter. Because records live on the stack, a receiver must
 * not keep a pointer to one after the call.
 */
#include "CFqCoMessageRoute.h"

#include <memory>

#include "elements/frames/CFqFrame.h"
#include "elements/painting/CFqWinPainter.h"
#include "FqRouteHelpers.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoMessageRoute, IFqMessageRoute);

using FqRoute::QueryAs;

// The cast is unchecked: it holds as long as the route passed in is an instance of this class. The
// pointer returned carries no reference of its own.
CFqCoMessageRoute *FqMessageRouteImpl(IFqMessageRoute *route)
{
    return route ? static_cast<CFqCoMessageRoute *>(route) : nullptr;
}

// ---- the internal operations

HRESULT CFqCoMessageRoute::ToRoot(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute)
{
    // The common path to the root frame. A caller with no interest in the answer passes a null
    // result, and a local takes its place so that DispatchTo still has somewhere to write.
    if (!handled || !m_root)
        return E_FAIL;
    LRESULT local = 0;
    // The extra reference keeps the root alive if a handler replaces or clears m_root during the
    // dispatch.
    atl::CComPtr<IFqFrame> root(m_root);
    HRESULT hr = DispatchTo(root, record, handled, result ? result : &local, noRoute);
    return hr;
}

HRESULT CFqCoMessageRoute::ToFocus(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    // The common path to the keyboard target. Having no target is a failure here, so the caller
    // can tell that nothing was dispatched.
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqControl> target;
    // Looked up anew for each message, so a focus change between two messages takes effect at
    // once.
    GetKeyboardTarget(&target);
    if (!target)
        return E_FAIL;
    LRESULT local = 0;
    HRESULT hr = DispatchTo(target, record, handled, result ? result : &local, FALSE);
    return hr;
}

// For messages whose answer the window needs: a null result is refused rather than replaced by a
// local as ToRoot does.
HRESULT CFqCoMessageRoute::ToRootForResult(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute)
{
    return result ? ToRoot(record, handled, result, noRoute) : E_FAIL;
}

HRESULT CFqCoMessageRoute::ToFocusForResult(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    return result ? ToFocus(record, handled, result) : E_FAIL;
}

// Sends a record with a single payload field, named by a member pointer from which the record type
// is deduced: &tagMovingArg::prcWindow makes T tagMovingArg. F and V are separate parameters so
// that the value may convert to the field's type on assignment.
template <class T, class F, class V>
HRESULT CFqCoMessageRoute::ValueToRoot(DWORD id, F T::*field, V value, BOOL *handled)
{
    T arg;
    FqInitFrameMsg(&arg, id);
    arg.*field = value;
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

template <class T, class F, class V>
HRESULT CFqCoMessageRoute::ValueToRootForResult(DWORD id, F T::*field, V value, BOOL *handled, LRESULT *result)
{
    T arg;
    FqInitFrameMsg(&arg, id);
    arg.*field = value;
    return ToRootForResult(FqBaseArg(&arg), handled, result);
}

// T appears in no parameter, so callers must name it: button-down messages use tagNcButtonDownArg,
// while button-up and double-click use tagNcButtonArg.
template <class T>
HRESULT CFqCoMessageRoute::NcButtonToRoot(DWORD id, int x, int y, UINT hitTest, BOOL *handled)
{
    T arg;
    FqInitFrameMsg(&arg, id);
    arg.x = x;
    arg.y = y;
    arg.dwHitTest = hitTest;
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

// ---- state

STDMETHODIMP CFqCoMessageRoute::SetRootFrame(IFqFrame *frame)
{
    // Null is accepted and clears the root; after that, ToRoot and ToFocus answer E_FAIL.
    m_root = frame;
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::ClearMouseFrames()
{
    ClearPointerFrames();
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::ReleaseFrames()
{
    ReleaseAllFrames();
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnFinalMessage()
{
    // Without a live root there is nobody to notify or detach, and that counts as success.
    if (!RootIsLive())
        return S_OK;
    // Detach is still to be called after the handlers have run, and they may clear m_root; this
    // reference keeps the frame valid until then.
    atl::CComPtr<IFqFrame> root(m_root);
    tagBaseArg40 record;
    InitBaseArg40(&record);
    record.dwMsgId = FQMSG_WINDOWDESTROYED;
    BOOL handled = FALSE;
    LRESULT result = 0;
    // The notice goes out before Detach, so handlers run on a frame that is still attached.
    // Whether they handled it makes no difference to what follows.
    DispatchTo(root, reinterpret_cast<tagBaseArg *>(&record), &handled, &result, FALSE);
    HRESULT hr = root->Detach();
    return hr;
}

// ---- window family, to the root

STDMETHODIMP CFqCoMessageRoute::OnActivate(UINT state, HWND other, BOOL minimized, BOOL *handled)
{
    // Tested here as well as in ToRoot, so that a call about to be refused does not drop input
    // state first.
    if (!handled || !m_root)
        return E_FAIL;
    // Runs before the dispatch, so handlers of the deactivation find the input state already
    // dropped.
    if (state == WA_INACTIVE)
        InputDeactivated();
    tagActivateArg arg;
    FqInitFrameMsg(&arg, FQMSG_ACTIVATE);
    arg.dwState = state;
    arg.hwndOther = other;
    arg.dwMinimized = minimized;
    // The last argument asks DispatchTo for no routing, as OnActivateApp and OnMouseActivate also
    // do.
    return ToRoot(FqBaseArg(&arg), handled, nullptr, TRUE);
}

STDMETHODIMP CFqCoMessageRoute::OnActivateApp(BOOL active, DWORD threadId, BOOL *handled)
{
    tagActivateAppArg arg;
    FqInitFrameMsg(&arg, FQMSG_ACTIVATEAPP);
    arg.dwActive = active;
    arg.dwThreadId = threadId;
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr, TRUE);
    // A failed dispatch is hidden from the window; the error comes through when handled or the
    // root is missing.
    return (!handled || !m_root) ? hr : S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnClose(WPARAM wParam, int *cancel, BOOL *handled)
{
    tagCloseArg arg;
    FqInitFrameMsg(&arg, FQMSG_CLOSE);
    arg.wParam = wParam;
    // Handlers answer by writing dwCancel into this same record, which is why it is read back
    // after the dispatch.
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr);
    // Every failure becomes E_FAIL, and the caller's cancel flag is then left as it was.
    if (FAILED(hr))
        return E_FAIL;
    // The cancel pointer is optional; without it the handlers' answer is dropped.
    if (cancel)
        *cancel = static_cast<int>(arg.dwCancel);
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnCommand(UINT id, HWND control, UINT code, BOOL *handled)
{
    tagCommandArg arg;
    FqInitFrameMsg(&arg, FQMSG_COMMAND);
    arg.dwId = id;
    arg.hwndControl = control;
    arg.dwCode = code;
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

namespace {
// Shared by the four owner-draw item messages. The lParam travels as an untyped pointer to the
// native structure, which belongs to the sender and is good for the duration of the message.
tagItemArg ItemArg(DWORD id, WPARAM wParam, LPARAM lParam)
{
    tagItemArg arg;
    FqInitFrameMsg(&arg, id);
    arg.wParam = wParam;
    arg.pItem = reinterpret_cast<void *>(lParam);
    return arg;
}
} // namespace

STDMETHODIMP CFqCoMessageRoute::OnCompareItem(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result)
{
    // A comparison is useless without its answer, so this one insists on a result pointer; the
    // other three item messages do not.
    tagItemArg arg = ItemArg(FQMSG_COMPAREITEM, wParam, lParam);
    return ToRootForResult(FqBaseArg(&arg), handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnDeleteItem(WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    tagItemArg arg = ItemArg(FQMSG_DELETEITEM, wParam, lParam);
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnDrawItem(WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    tagItemArg arg = ItemArg(FQMSG_DRAWITEM, wParam, lParam);
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnMeasureItem(WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    tagItemArg arg = ItemArg(FQMSG_MEASUREITEM, wParam, lParam);
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnCtlColor(HDC canvas, HWND control, UINT kind, BOOL *handled, LRESULT *result)
{
    // The answer to this message is the background brush, so a null result is refused here instead
    // of being replaced by ToRoot's local.
    if (!canvas || !result)
        return E_FAIL;
    tagCtlColorArg arg;
    FqInitFrameMsg(&arg, FQMSG_CTLCOLOR);
    arg.hCanvas = canvas;
    arg.hwndControl = control;
    arg.dwKind = kind;
    return ToRoot(FqBaseArg(&arg), handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnDisplayChange(UINT bitsPerPixel, int width, int height, BOOL *handled)
{
    tagDisplayChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_DISPLAYCHANGE);
    arg.nWidth = width;
    arg.nHeight = height;
    arg.dwBitsPerPixel = bitsPerPixel;
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnEnable(BOOL enabled, BOOL *handled, LRESULT *result)
{
    return ValueToRootForResult(FQMSG_ENABLEWINDOW, &tagEnableWindowArg::dwEnabled, enabled, handled, result);
}

namespace {
// Builds the record of a window message that has no data of its own. InitBaseArg40 is not given
// the id, so it is set afterwards.
tagBaseArg40 EmptyWindowArg(DWORD id)
{
    tagBaseArg40 arg;
    InitBaseArg40(&arg);
    arg.dwMsgId = id;
    return arg;
}
} // namespace

STDMETHODIMP CFqCoMessageRoute::OnSizeMoveBegin(BOOL *handled, LRESULT *result)
{
    tagBaseArg40 arg = EmptyWindowArg(FQMSG_SIZEMOVEBEGIN);
    return ToRootForResult(FqBaseArg(&arg), handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnSizeMoveEnd(BOOL *handled, LRESULT *result)
{
    tagBaseArg40 arg = EmptyWindowArg(FQMSG_SIZEMOVEEND);
    return ToRootForResult(FqBaseArg(&arg), handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnEraseBkgnd(BOOL *handled, LRESULT *result)
{
    // Answered here without sending a frame message.
    if (!handled || !result || !m_root)
        return E_FAIL;
    // An owner-drawn window paints its whole background itself: the native erase would only flicker.
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(m_root, IID_IFqWin);
    // When the window is not owner-drawn, or cannot tell, handled stays untouched and the native
    // erase goes ahead.
    if (win) {
        BOOL ownerDraw = FALSE;
        if (SUCCEEDED(win->get_ownerDraw(&ownerDraw)) && ownerDraw) {
            *handled = TRUE;
            *result = 1;
        }
    }
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnMinMaxInfo(MINMAXINFO *info, BOOL *handled)
{
    tagMinMaxInfoArg arg;
    FqInitFrameMsg(&arg, FQMSG_MINMAXINFO);
    // Handlers edit the native structure in place through this pointer; nothing is copied back
    // afterwards.
    arg.pInfo = info;
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr);
    // As in OnActivateApp, a dispatch failure is not reported.
    return (!handled || !m_root) ? hr : S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnHotKey(int id, UINT modifiers, UINT virtualKey, BOOL *handled)
{
    tagHotKeyArg arg;
    FqInitFrameMsg(&arg, FQMSG_HOTKEY);
    arg.nHotKeyId = id;
    arg.dwModifiers = modifiers;
    arg.dwVirtualKey = virtualKey;
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

// Both focus messages share one record type. Here hwndOther is the window gaining the focus; in
// OnSetFocus it is the one losing it. Either may be null.
STDMETHODIMP CFqCoMessageRoute::OnKillFocus(HWND other, BOOL *handled)
{
    return ValueToRoot(FQMSG_KILLFOCUS, &tagFocusWindowArg::hwndOther, other, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnSetFocus(HWND other, BOOL *handled)
{
    return ValueToRoot(FQMSG_SETFOCUS, &tagFocusWindowArg::hwndOther, other, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnMouseActivate(HWND topWindow, UINT hitTest, UINT mouseMessage, BOOL *handled,
                                                LRESULT *result)
{
    tagMouseActivateArg arg;
    FqInitFrameMsg(&arg, FQMSG_MOUSEACTIVATE);
    arg.hwndTop = topWindow;
    arg.dwHitTest = hitTest;
    arg.dwMouseMsg = mouseMessage;
    return ToRootForResult(FqBaseArg(&arg), handled, result, TRUE);
}

// The rectangle goes by pointer so that a handler can change where the window is being dragged to.
STDMETHODIMP CFqCoMessageRoute::OnMoving(RECT *rect, BOOL *handled)
{
    return ValueToRoot(FQMSG_MOVING, &tagMovingArg::prcWindow, rect, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnNcActivate(BOOL active, BOOL *handled, LRESULT *result)
{
    return ValueToRootForResult(FQMSG_NCACTIVATE, &tagNcActivateArg::dwActive, active, handled, result);
}

// The meaning of lParam depends on wParam: a NCCALCSIZE_PARAMS when it is TRUE, a plain RECT when
// FALSE. Both are passed on raw, so the receiver has to make that choice.
STDMETHODIMP CFqCoMessageRoute::OnNcCalcSize(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result)
{
    tagNcCalcSizeArg arg;
    FqInitFrameMsg(&arg, FQMSG_NCCALCSIZE);
    arg.wParam = wParam;
    arg.lParam = lParam;
    return ToRootForResult(FqBaseArg(&arg), handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnNcHitTest(int x, int y, BOOL *handled, LRESULT *result)
{
    tagNcHitTestArg arg;
    FqInitFrameMsg(&arg, FQMSG_NCHITTEST);
    arg.x = x;
    arg.y = y;
    // Folds the outcome into two values: other success codes such as S_FALSE become S_OK, and
    // every failure becomes E_FAIL.
    return FAILED(ToRootForResult(FqBaseArg(&arg), handled, result)) ? E_FAIL : S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnNcLButtonDblClk(int x, int y, UINT hitTest, BOOL *handled)
{
    return NcButtonToRoot<tagNcButtonArg>(FQMSG_NCLBUTTONDBLCLK, x, y, hitTest, handled);
}

// The unnamed first argument is not forwarded; double-clicks have a method and a message id of
// their own.
STDMETHODIMP CFqCoMessageRoute::OnNcLButtonDown(BOOL, int x, int y, UINT hitTest, BOOL *handled)
{
    return NcButtonToRoot<tagNcButtonDownArg>(FQMSG_NCLBUTTONDOWN, x, y, hitTest, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnNcLButtonUp(int x, int y, UINT hitTest, BOOL *handled)
{
    return NcButtonToRoot<tagNcButtonArg>(FQMSG_NCLBUTTONUP, x, y, hitTest, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnNcRButtonDown(int x, int y, UINT hitTest, BOOL *handled)
{
    return NcButtonToRoot<tagNcButtonDownArg>(FQMSG_NCRBUTTONDOWN, x, y, hitTest, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnNcRButtonUp(int x, int y, UINT hitTest, BOOL *handled)
{
    return NcButtonToRoot<tagNcButtonArg>(FQMSG_NCRBUTTONUP, x, y, hitTest, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnNcPaint(HRGN region, BOOL *handled)
{
    return ValueToRoot(FQMSG_NCPAINT, &tagNcPaintArg::hrgnUpdate, region, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnNotify(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result)
{
    tagNotifyArg arg;
    FqInitFrameMsg(&arg, FQMSG_NOTIFY);
    arg.wParam = wParam;
    // Many notifications extend NMHDR with more fields; a receiver looks at the header's code
    // before casting to the larger structure.
    arg.pHeader = reinterpret_cast<NMHDR *>(lParam);
    return ToRootForResult(FqBaseArg(&arg), handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnPaint(BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqFrame> root(m_root);
    // The painter's result is dropped. Whether the paint was done here is told through handled
    // alone, and when it is not set the native default paint is still needed.
    CFqWinPainter::OnPaint(root, handled);
    return S_OK;
}

// The structure is passed by pointer, so a handler can adjust the pending position or size before
// the system applies it.
STDMETHODIMP CFqCoMessageRoute::OnPosChanging(WINDOWPOS *pos, BOOL *handled, LRESULT *result)
{
    return ValueToRootForResult(FQMSG_WINDOWPOSCHANGING, &tagWindowPosChangingArg::pPos, pos, handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnSetText(LPCWSTR text, BOOL *handled)
{
    return ValueToRoot(FQMSG_SETTEXT, &tagSetTextArg::pszText, text, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnShowWindow(BOOL shown, UINT status, BOOL *handled)
{
    tagShowWindowArg arg;
    FqInitFrameMsg(&arg, FQMSG_SHOWWINDOW);
    arg.dwShown = shown;
    arg.dwStatus = status;
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnSysCommand(UINT command, int x, int y, BOOL *handled)
{
    tagSysCommandArg arg;
    FqInitFrameMsg(&arg, FQMSG_SYSCOMMAND);
    arg.dwCommand = command;
    arg.x = x;
    arg.y = y;
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnSize(UINT type, int width, int height, BOOL *handled)
{
    // Tested up front because the rectangle is updated before ToRoot would make the same test.
    if (!handled || !m_root)
        return E_FAIL;
    // Minimizing leaves the frame's rectangle alone and sends no size message, so the tree keeps
    // its last layout instead of being laid out for the tiny minimized size.
    if (type == SIZE_MINIMIZED)
        return S_OK;
    // Also needed after the dispatch, when the region is updated, even if a handler has cleared
    // m_root by then.
    atl::CComPtr<IFqFrame> root(m_root);
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(root, IID_IFqWin);
    if (win) {
        RECT rect = {0, 0, 0, 0};
        root->get_rect(&rect);
        // The origin stays and the far edges follow from the new size: a frame at (10, 20) sized
        // to 300 by 200 becomes (10, 20, 310, 220). It is set before the dispatch so that handlers
        // see the new rectangle.
        RECT windowRect = {rect.left, rect.top, rect.left + width, rect.top + height};
        win->SetWindowRect(windowRect);
    }
    tagSizeArg arg;
    FqInitFrameMsg(&arg, FQMSG_SIZE);
    arg.dwType = type;
    arg.nWidth = width;
    arg.nHeight = height;
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr);
    // Comes after the dispatch, so the region reflects changes made by the handlers. The dispatch
    // result is what the caller gets, whatever happens here.
    Util::Fq::UpdateWindowRegion(root);
    return hr;
}

STDMETHODIMP CFqCoMessageRoute::OnMove(BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqFrame> root(m_root);
    // The input rule is the sole receiver; no move message is dispatched to the frame.
    InputWindowMoved(root);
    return S_OK;
}

// ---- focus family

STDMETHODIMP CFqCoMessageRoute::OnChar(UINT character, UINT repeat, BOOL *handled)
{
    // Follows the same steps as ToFocus but does not use it, because a failed dispatch must still
    // answer S_OK. A missing root or target is reported as E_FAIL.
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqControl> target;
    GetKeyboardTarget(&target);
    if (!target)
        return E_FAIL;
    tagCharArg arg;
    FqInitFrameMsg(&arg, FQMSG_CHAR);
    // Keeps one UTF-16 unit: 0x10041 would be sent as 0x0041. A character outside the basic plane
    // therefore takes two calls, one for each surrogate.
    arg.dwChar = character & 0xFFFF;
    arg.nRepeat = static_cast<int>(repeat);
    LRESULT result = 0;
    DispatchTo(target, FqBaseArg(&arg), handled, &result, FALSE);
    return S_OK;
}

namespace {
// The counterpart of EmptyWindowArg for messages to the focus; it uses the smaller base record.
tagBaseArg24 EmptyArg24(DWORD id)
{
    tagBaseArg24 arg;
    InitBaseArg24(&arg);
    arg.dwMsgId = id;
    return arg;
}
// Both parameters stay raw, since their meaning differs from one IME message to the next.
tagImeArg ImeArg(DWORD id, WPARAM wParam, LPARAM lParam)
{
    tagImeArg arg;
    FqInitFrameMsg(&arg, id);
    arg.wParam = wParam;
    arg.lParam = lParam;
    return arg;
}
} // namespace

// Defines a whole method that sends an empty record to the keyboard target. The macros are
// undefined after the last use, so they do not reach the rest of the file.
#define FQ_ROUTE_EMPTY_TO_FOCUS(method, id)                          \
    STDMETHODIMP CFqCoMessageRoute::method(BOOL *handled)            \
    {                                                                \
        tagBaseArg24 arg = EmptyArg24(id);                           \
        return ToFocus(reinterpret_cast<tagBaseArg *>(&arg), handled, nullptr); \
    }

FQ_ROUTE_EMPTY_TO_FOCUS(OnClear, FQMSG_CLEAR)
FQ_ROUTE_EMPTY_TO_FOCUS(OnCopy, FQMSG_COPY)
FQ_ROUTE_EMPTY_TO_FOCUS(OnCut, FQMSG_CUT)
FQ_ROUTE_EMPTY_TO_FOCUS(OnPaste, FQMSG_PASTE)
FQ_ROUTE_EMPTY_TO_FOCUS(OnImeCompositionFull, FQMSG_IMECOMPOSITIONFULL)
FQ_ROUTE_EMPTY_TO_FOCUS(OnImeEndComposition, FQMSG_IMEENDCOMPOSITION)
FQ_ROUTE_EMPTY_TO_FOCUS(OnImeStartComposition, FQMSG_IMESTARTCOMPOSITION)

STDMETHODIMP CFqCoMessageRoute::OnUndo(BOOL *handled, LRESULT *result)
{
    // Undo has an answer for its sender, so it is written out by hand instead of using the macro,
    // which discards the result.
    tagBaseArg24 arg = EmptyArg24(FQMSG_UNDO);
    return ToFocusForResult(reinterpret_cast<tagBaseArg *>(&arg), handled, result);
}

#define FQ_ROUTE_IME_TO_FOCUS(method, id)                                                        \
    STDMETHODIMP CFqCoMessageRoute::method(WPARAM wParam, LPARAM lParam, BOOL *handled)          \
    {                                                                                            \
        tagImeArg arg = ImeArg(id, wParam, lParam);                                              \
        return ToFocus(FqBaseArg(&arg), handled, nullptr);                                       \
    }
// The variant for IME messages whose sender reads an answer: it adds the result parameter and
// fails with E_FAIL when that is null.
#define FQ_ROUTE_IME_TO_FOCUS_RESULT(method, id)                                                       \
    STDMETHODIMP CFqCoMessageRoute::method(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) \
    {                                                                                                  \
        tagImeArg arg = ImeArg(id, wParam, lParam);                                                    \
        return ToFocusForResult(FqBaseArg(&arg), handled, result);                                     \
    }

// When adding a message, choose the macro by the signature declared for the method: the plain form
// has no result parameter and throws the handlers' answer away.
FQ_ROUTE_IME_TO_FOCUS(OnImeComposition, FQMSG_IMECOMPOSITION)
FQ_ROUTE_IME_TO_FOCUS(OnImeSelect, FQMSG_IMESELECT)
FQ_ROUTE_IME_TO_FOCUS_RESULT(OnImeChar, FQMSG_IMECHAR)
FQ_ROUTE_IME_TO_FOCUS_RESULT(OnImeControl, FQMSG_IMECONTROL)
FQ_ROUTE_IME_TO_FOCUS_RESULT(OnImeKeyDown, FQMSG_IMEKEYDOWN)
FQ_ROUTE_IME_TO_FOCUS_RESULT(OnImeKeyUp, FQMSG_IMEKEYUP)
FQ_ROUTE_IME_TO_FOCUS_RESULT(OnImeNotify, FQMSG_IMENOTIFY)
FQ_ROUTE_IME_TO_FOCUS_RESULT(OnImeRequest, FQMSG_IMEREQUEST)
FQ_ROUTE_IME_TO_FOCUS_RESULT(OnImeSetContext, FQMSG_IMESETCONTEXT)

#undef FQ_ROUTE_EMPTY_TO_FOCUS
#undef FQ_ROUTE_IME_TO_FOCUS
#undef FQ_ROUTE_IME_TO_FOCUS_RESULT

// ---- keys



STDMETHODIMP CFqCoMessageRoute::OnKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    // Key presses go through the shared input rule, while key releases below are dispatched as
    // plain records.
    return InputKeyDown(virtualKey, down, repeat, keyFlags, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnSysKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags,
                                             BOOL *handled)
{
    return InputSysKeyDown(virtualKey, down, repeat, keyFlags, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnKeyUp(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    // A release is sent to the root frame, not to the keyboard target as characters are.
    tagKeyArg arg = FqRoute::KeyArg(FQMSG_KEYUP, virtualKey, down, repeat, keyFlags);
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}


STDMETHODIMP CFqCoMessageRoute::OnSysKeyUp(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    tagKeyArg arg = FqRoute::KeyArg(FQMSG_SYSKEYUP, virtualKey, down, repeat, keyFlags);
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnSysChar(UINT character, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    // The action already ran on the key press; the mark only keeps the system from beeping.
    WCHAR text[2] = {static_cast<WCHAR>(character & 0xFFFF), 0};
    ::CharUpperW(text);
    // The lookup uses the upper-case form, so 's' (0x73) and 'S' (0x53) find the same shortcut.
    // CharUpperW works in place on a terminated string, hence the two-element buffer. Without a
    // match handled is left alone and the system deals with the character.
    if (HasShortcut(static_cast<WORD>(text[0])))
        *handled = TRUE;
    return S_OK;
}

// ---- pointer and drop target: the shared input rules, answered S_OK once there is a root

namespace {
// What the route answers for a rule: its refusals, else S_OK.
HRESULT RouteAnswer(HRESULT hr, bool refused) { return refused ? hr : S_OK; }
} // namespace

STDMETHODIMP CFqCoMessageRoute::OnMouseMove(int x, int y, UINT keyState, BOOL *handled)
{
    LRESULT result = 0;
    // The rule's own code is returned when handled or the root is missing; otherwise the window
    // sees S_OK even if the rule failed. The button methods below answer the same way.
    return RouteAnswer(InputMouseMove(x, y, keyState, handled, &result), !handled || !m_root);
}

STDMETHODIMP CFqCoMessageRoute::OnMouseLeave(BOOL *handled)
{
    LRESULT result = 0;
    // There is no native record to pass on, so the rule gets null in its place. Its code is
    // returned as it is, without RouteAnswer.
    return InputMouseLeave(nullptr, handled, &result);
}

STDMETHODIMP CFqCoMessageRoute::OnLButtonDown(BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled)
{
    LRESULT result = 0;
    // The leading false selects the left button; the right-button methods pass true to the same
    // rules.
    return RouteAnswer(InputButtonDown(false, doubleClick, x, y, keyState, handled, &result), !handled || !m_root);
}

STDMETHODIMP CFqCoMessageRoute::OnLButtonUp(int x, int y, UINT keyState, BOOL *handled)
{
    LRESULT result = 0;
    return RouteAnswer(InputButtonUp(false, x, y, keyState, handled, &result), !handled || !m_root);
}

STDMETHODIMP CFqCoMessageRoute::OnRButtonDown(BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled)
{
    LRESULT result = 0;
    return RouteAnswer(InputButtonDown(true, doubleClick, x, y, keyState, handled, &result), !handled || !m_root);
}

STDMETHODIMP CFqCoMessageRoute::OnRButtonUp(int x, int y, UINT keyState, BOOL *handled)
{
    LRESULT result = 0;
    return RouteAnswer(InputButtonUp(true, x, y, keyState, handled, &result), !handled || !m_root);
}

STDMETHODIMP CFqCoMessageRoute::OnSetCursor(int x, int y, UINT hitTest, BOOL *handled, LRESULT *result)
{
    // The rule takes the hit test before the coordinates, unlike this method. All of them are
    // integers, so the compiler would not catch a swapped order.
    return InputSetCursor(hitTest, x, y, handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnMouseWheel(int x, int y, short delta, UINT keyState, BOOL *handled)
{
    // The delta is signed: one notch is 120, negative when the wheel turns towards the user.
    return InputMouseWheel(x, y, delta, keyState, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnOleDragEnter(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect)
{
    // The effect is read and written: it arrives with what the source allows and leaves with what
    // the target would do. The four drop-target methods return the rule's code unchanged.
    return InputDragEnter(data, keyState, x, y, effect);
}

STDMETHODIMP CFqCoMessageRoute::OnOleDragOver(DWORD keyState, int x, int y, DWORD *effect)
{
    return InputDragOver(keyState, x, y, effect);
}

STDMETHODIMP CFqCoMessageRoute::OnOleDragLeave()
{
    return InputDragLeave();
}

STDMETHODIMP CFqCoMessageRoute::OnOleDragDrop(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect)
{
    // OLE ends a drag with either a leave or a drop, not both, so no OnOleDragLeave follows this
    // call to finish the drag.
    return InputDrop(data, keyState, x, y, effect);
}
