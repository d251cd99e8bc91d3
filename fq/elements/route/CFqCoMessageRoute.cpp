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

namespace {

using FqRoute::QueryAs;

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

} // namespace

CFqCoMessageRoute *FqMessageRouteImpl(IFqMessageRoute *route)
{
    return route ? static_cast<CFqCoMessageRoute *>(route) : nullptr;
}

CFqCoMessageRoute::CFqCoMessageRoute()
    : m_pressX(0), m_pressY(0), m_pressTime(0), m_prevPressX(0), m_prevPressY(0), m_lastClickTime(0),
      m_rightPressX(0), m_rightPressY(0), m_prevRightPressX(0), m_prevRightPressY(0), m_lastRightClickTime(0),
      m_tracking(0), m_frameDrag(0)
{
}

CFqCoMessageRoute::~CFqCoMessageRoute()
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

// ---- the internal operations

HRESULT CFqCoMessageRoute::DispatchTo(IFqElement *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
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

void CFqCoMessageRoute::Forget(IFqElement *frame)
{
    if (!frame)
        return;
    // Every field, not only the first match: a dead frame left in another field would be sent to
    // (and kept alive) long after it went.
    if (m_root && static_cast<IFqElement *>(m_root) == frame)
        m_root = nullptr;
    atl::CComPtr<IFqElement> *fields[] = {std::addressof(m_hover),          std::addressof(m_capture),
                                          std::addressof(m_pressed),        std::addressof(m_lastClick),
                                          std::addressof(m_rightPressed),   std::addressof(m_lastRightClick),
                                          std::addressof(m_drop)};
    const bool wasPressed = m_pressed == frame;
    for (atl::CComPtr<IFqElement> *field : fields)
        if (*field == frame)
            *field = nullptr;
    // The gesture belonged to the pressed frame; its end can no longer be sent.
    if (wasPressed)
        EndGesture();
}

void CFqCoMessageRoute::EndGesture()
{
    m_tracking = 0;
    m_frameDrag = 0;
    m_pressTime = 0;
}

void CFqCoMessageRoute::GetKeyboardTarget(IFqControl **out)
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

HRESULT CFqCoMessageRoute::ToRoot(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute)
{
    if (!handled || !m_root)
        return E_FAIL;
    LRESULT local = 0;
    atl::CComPtr<IFqFrame> root(m_root);
    HRESULT hr = DispatchTo(root, record, handled, result ? result : &local, noRoute);
    return hr;
}

HRESULT CFqCoMessageRoute::ToFocus(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqControl> target;
    GetKeyboardTarget(&target);
    if (!target)
        return E_FAIL;
    LRESULT local = 0;
    HRESULT hr = DispatchTo(target, record, handled, result ? result : &local, FALSE);
    return hr;
}

HRESULT CFqCoMessageRoute::ToRootForResult(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute)
{
    return result ? ToRoot(record, handled, result, noRoute) : E_FAIL;
}

HRESULT CFqCoMessageRoute::ToFocusForResult(tagBaseArg *record, BOOL *handled, LRESULT *result)
{
    return result ? ToFocus(record, handled, result) : E_FAIL;
}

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
    m_root = frame;
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::ClearMouseFrames()
{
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
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::ReleaseFrames()
{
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
    m_tracking = 0;
    m_frameDrag = 0;
    m_pressTime = 0;
    return S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnFinalMessage()
{
    if (!m_root || !IsLiveElement(m_root))
        return S_OK;
    atl::CComPtr<IFqFrame> root(m_root);
    tagBaseArg40 record;
    InitBaseArg40(&record);
    record.dwMsgId = FQMSG_WINDOWDESTROYED;
    BOOL handled = FALSE;
    LRESULT result = 0;
    DispatchTo(root, reinterpret_cast<tagBaseArg *>(&record), &handled, &result, FALSE);
    HRESULT hr = root->Detach();
    return hr;
}

// ---- window family, to the root

STDMETHODIMP CFqCoMessageRoute::OnActivate(UINT state, HWND other, BOOL minimized, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    if (state == WA_INACTIVE) {
        // Deactivation ends any press without a release: nothing may stay captured or pressed.
        m_capture = nullptr;
        m_pressed = nullptr;
        m_rightPressed = nullptr;
        m_tracking = 0;
        m_frameDrag = 0;
    }
    tagActivateArg arg;
    FqInitFrameMsg(&arg, FQMSG_ACTIVATE);
    arg.dwState = state;
    arg.hwndOther = other;
    arg.dwMinimized = minimized;
    return ToRoot(FqBaseArg(&arg), handled, nullptr, TRUE);
}

STDMETHODIMP CFqCoMessageRoute::OnActivateApp(BOOL active, DWORD threadId, BOOL *handled)
{
    tagActivateAppArg arg;
    FqInitFrameMsg(&arg, FQMSG_ACTIVATEAPP);
    arg.dwActive = active;
    arg.dwThreadId = threadId;
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr, TRUE);
    return (!handled || !m_root) ? hr : S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnClose(WPARAM wParam, int *cancel, BOOL *handled)
{
    tagCloseArg arg;
    FqInitFrameMsg(&arg, FQMSG_CLOSE);
    arg.wParam = wParam;
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr);
    if (FAILED(hr))
        return E_FAIL;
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
    if (!handled || !result || !m_root)
        return E_FAIL;
    // An owner-drawn window paints its whole background itself: the native erase would only flicker.
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(m_root, IID_IFqWin);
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
    arg.pInfo = info;
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr);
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

STDMETHODIMP CFqCoMessageRoute::OnMoving(RECT *rect, BOOL *handled)
{
    return ValueToRoot(FQMSG_MOVING, &tagMovingArg::prcWindow, rect, handled);
}

STDMETHODIMP CFqCoMessageRoute::OnNcActivate(BOOL active, BOOL *handled, LRESULT *result)
{
    return ValueToRootForResult(FQMSG_NCACTIVATE, &tagNcActivateArg::dwActive, active, handled, result);
}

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
    return FAILED(ToRootForResult(FqBaseArg(&arg), handled, result)) ? E_FAIL : S_OK;
}

STDMETHODIMP CFqCoMessageRoute::OnNcLButtonDblClk(int x, int y, UINT hitTest, BOOL *handled)
{
    return NcButtonToRoot<tagNcButtonArg>(FQMSG_NCLBUTTONDBLCLK, x, y, hitTest, handled);
}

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
    arg.pHeader = reinterpret_cast<NMHDR *>(lParam);
    return ToRootForResult(FqBaseArg(&arg), handled, result);
}

STDMETHODIMP CFqCoMessageRoute::OnPaint(BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqFrame> root(m_root);
    CFqWinPainter::OnPaint(root, handled);
    return S_OK;
}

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
    if (!handled || !m_root)
        return E_FAIL;
    if (type == SIZE_MINIMIZED)
        return S_OK;
    atl::CComPtr<IFqFrame> root(m_root);
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(root, IID_IFqWin);
    if (win) {
        RECT rect = {0, 0, 0, 0};
        root->get_rect(&rect);
        RECT windowRect = {rect.left, rect.top, rect.left + width, rect.top + height};
        win->SetWindowRect(windowRect);
    }
    tagSizeArg arg;
    FqInitFrameMsg(&arg, FQMSG_SIZE);
    arg.dwType = type;
    arg.nWidth = width;
    arg.nHeight = height;
    HRESULT hr = ToRoot(FqBaseArg(&arg), handled, nullptr);
    Util::Fq::UpdateWindowRegion(root);
    return hr;
}

STDMETHODIMP CFqCoMessageRoute::OnMove(BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqFrame> parent;
    m_root->GetParent(&parent);
    if (parent) {
        return S_OK;
    }
    HWND hwnd = nullptr;
    m_root->GetHwnd(&hwnd);
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(m_root, IID_IFqWin);
    if (hwnd && ::IsWindow(hwnd) && win) {
        RECT rect;
        ::GetWindowRect(hwnd, &rect);
        HWND owner = ::GetParent(hwnd);
        LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
        if (!(style & WS_POPUP) && owner && owner != ::GetDesktopWindow()) {
            POINT tl = {rect.left, rect.top}, br = {rect.right, rect.bottom};
            ::ScreenToClient(owner, &tl);
            ::ScreenToClient(owner, &br);
            rect = {tl.x, tl.y, br.x, br.y};
        }
        win->SetWindowRect(rect);
    }
    return S_OK;
}

// ---- focus family

STDMETHODIMP CFqCoMessageRoute::OnChar(UINT character, UINT repeat, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    atl::CComPtr<IFqControl> target;
    GetKeyboardTarget(&target);
    if (!target)
        return E_FAIL;
    tagCharArg arg;
    FqInitFrameMsg(&arg, FQMSG_CHAR);
    arg.dwChar = character & 0xFFFF;
    arg.nRepeat = static_cast<int>(repeat);
    LRESULT result = 0;
    DispatchTo(target, FqBaseArg(&arg), handled, &result, FALSE);
    return S_OK;
}

namespace {
tagBaseArg24 EmptyArg24(DWORD id)
{
    tagBaseArg24 arg;
    InitBaseArg24(&arg);
    arg.dwMsgId = id;
    return arg;
}
tagImeArg ImeArg(DWORD id, WPARAM wParam, LPARAM lParam)
{
    tagImeArg arg;
    FqInitFrameMsg(&arg, id);
    arg.wParam = wParam;
    arg.lParam = lParam;
    return arg;
}
} // namespace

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
    tagBaseArg24 arg = EmptyArg24(FQMSG_UNDO);
    return ToFocusForResult(reinterpret_cast<tagBaseArg *>(&arg), handled, result);
}

#define FQ_ROUTE_IME_TO_FOCUS(method, id)                                                        \
    STDMETHODIMP CFqCoMessageRoute::method(WPARAM wParam, LPARAM lParam, BOOL *handled)          \
    {                                                                                            \
        tagImeArg arg = ImeArg(id, wParam, lParam);                                              \
        return ToFocus(FqBaseArg(&arg), handled, nullptr);                                       \
    }
#define FQ_ROUTE_IME_TO_FOCUS_RESULT(method, id)                                                       \
    STDMETHODIMP CFqCoMessageRoute::method(WPARAM wParam, LPARAM lParam, BOOL *handled, LRESULT *result) \
    {                                                                                                  \
        tagImeArg arg = ImeArg(id, wParam, lParam);                                                    \
        return ToFocusForResult(FqBaseArg(&arg), handled, result);                                     \
    }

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

namespace {

tagKeyArg KeyArg(DWORD id, UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags)
{
    tagKeyArg arg;
    FqInitFrameMsg(&arg, id);
    arg.dwVirtualKey = virtualKey;
    arg.dwDown = down ? 1 : 0;
    arg.nRepeat = static_cast<int>(repeat);
    arg.dwFlags = keyFlags;
    return arg;
}

// The control of the root window's shortcut table for the key, or null.
atl::CComPtr<IFqControl> FindShortcutOf(IFqFrame *root, WORD key)
{
    atl::CComPtr<IFqWin> win = QueryAs<IFqWin>(root, IID_IFqWin);
    if (!win)
        return nullptr;
    atl::CComPtr<IFqControl> control;
    if (FAILED(win->FindShortcut(key, &control)))
        control.Detach(); // a failed look-up hands nothing over, whatever it wrote
    return control;
}

// The control acts on Enter: it accepts the focus and is enabled.
bool ActsOnEnter(IFqControl *control)
{
    BOOL accept = FALSE;
    return control && SUCCEEDED(control->get_acceptFocus(&accept)) && accept;
}

} // namespace

STDMETHODIMP CFqCoMessageRoute::OnKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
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
            HRESULT moved = virtualKey == VK_TAB ? supporter->MoveFocus(::GetKeyState(VK_SHIFT) < 0 ? FALSE : TRUE)
                                                 : supporter->MoveFocusByArrow(static_cast<int>(virtualKey));
            if (SUCCEEDED(moved)) {
                atl::CComPtr<IFqControl> now;
                GetKeyboardTarget(&now);
                if (now) {
                    now->ShowFocusRect();
                }
            }
        }
    }

    if (!*handled) {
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

STDMETHODIMP CFqCoMessageRoute::OnKeyUp(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    tagKeyArg arg = KeyArg(FQMSG_KEYUP, virtualKey, down, repeat, keyFlags);
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnSysKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags,
                                             BOOL *handled)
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

STDMETHODIMP CFqCoMessageRoute::OnSysKeyUp(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled)
{
    tagKeyArg arg = KeyArg(FQMSG_SYSKEYUP, virtualKey, down, repeat, keyFlags);
    return ToRoot(FqBaseArg(&arg), handled, nullptr);
}

STDMETHODIMP CFqCoMessageRoute::OnSysChar(UINT character, BOOL *handled)
{
    if (!handled || !m_root)
        return E_FAIL;
    // The action already ran on the key press; the mark only keeps the system from beeping.
    WCHAR text[2] = {static_cast<WCHAR>(character & 0xFFFF), 0};
    ::CharUpperW(text);
    atl::CComPtr<IFqControl> shortcut = FindShortcutOf(m_root, static_cast<WORD>(text[0]));
    if (shortcut) {
        *handled = TRUE;
    }
    return S_OK;
}
