/*
 * Shows and hides popups that close when the user clicks or types elsewhere. ShowFloating changes
 * the native visibility; the resulting FQMSG_SHOWWINDOW reaches HandleFrameMsg, which calls
 * HookInput or UnhookInput to join or leave the shared open set. The first window in the set
 * brings the two thread hooks, and the set running empty removes them. The hook procedures walk a
 * copy of that set and hide windows through ShowFloating(FALSE, FALSE), so listeners can still
 * refuse. Detach, Uninit, put_hidden(TRUE) and window destruction also leave the set, since its
 * entries hold references.
 */
#include "CFqFloatingWnd.h"

#include <map>
#include <set>
#include <vector>

#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "FqRichToolTip.h"
#include "jv/JvData.h"

namespace {

using FloatingRef = atl::CComPtr<IFqFloatingWnd>;

// The shown floating windows, each held; the exempt windows; the shared hooks.
struct FloatingState {
    // Keyed by the plain pointer for lookup; the value is the reference that keeps a shown window
    // alive until UnhookInput takes it out.
    std::map<IFqFloatingWnd *, FloatingRef> open;
    // Plain handles, matched exactly: a child of an exempt window is not exempt unless it is added
    // too.
    std::set<HWND> exempt;
    HHOOK mouse = nullptr;
    HHOOK keyboard = nullptr;
};

// One state for all floating windows. It has no lock, and the hooks belong to the thread that
// called HookInput first, so the windows have to live on that one thread.
FloatingState &State()
{
    static FloatingState state;
    return state;
}

// A copy to visit: a window hidden (or released) on the way does not disturb the walk.
std::vector<FloatingRef> OpenSnapshot()
{
    std::vector<FloatingRef> copy;
    for (const auto &entry : State().open)
        copy.push_back(entry.second);
    return copy;
}

HWND HwndOf(IFqFloatingWnd *window)
{
    HWND hwnd = nullptr;
    window->GetWinHwnd(&hwnd);
    return hwnd;
}

// The window itself or one of its descendants.
bool IsWithin(HWND window, HWND under)
{
    // IsChild is false for the window itself, hence the separate comparison; it does find
    // descendants at any depth.
    return window && under && (under == window || ::IsChild(window, under));
}

// The window is a rich tooltip and the pointer is over the frame it belongs to or over itself.
bool IsOverRichToolTip(IFqFloatingWnd *window, HWND under)
{
    atl::CComPtr<IFqRichToolTip> tip;
    if (FAILED(tip.QueryFrom(window)) || !tip)
        return false;
    atl::CComPtr<IFqFrame> target;
    HWND targetHwnd = nullptr;
    if (SUCCEEDED(tip->get_target(&target)) && target)
        target->GetHwnd(&targetHwnd);
    // Over the target only an exact handle match counts, not a child window of it; over the
    // tooltip itself descendants count too.
    return (targetHwnd && under == targetHwnd) || IsWithin(HwndOf(window), under);
}

bool IsExempt(HWND hwnd)
{
    return hwnd && State().exempt.count(hwnd) != 0;
}

constexpr int kHitClient = HTCLIENT;

} // namespace

CFqFloatingWnd::CFqFloatingWnd() : m_hookKeyboard(FALSE) {}

CFqFloatingWnd::~CFqFloatingWnd() {}

IFqFloatingWnd *CFqFloatingWnd::GetSelfFloating()
{
    atl::CComPtr<IFqFloatingWnd> self;
    if (IFqFrame *frame = GetSelfFrame())
        self.QueryFrom(frame);
    // The owner holds this object: the pointer stays valid without the reference.
    return self;
}

bool CFqFloatingWnd::InputHooked()
{
    return State().mouse && State().keyboard;
}

size_t CFqFloatingWnd::OpenCount()
{
    return State().open.size();
}

HRESULT CFqFloatingWnd::AttachTo(IFqElement *host, IJvData *)
{
    HWND owner = nullptr;
    atl::CComPtr<IFqFrame> hostFrame;
    if (host && SUCCEEDED(hostFrame.QueryFrom(host)) && hostFrame)
        hostFrame->GetHwnd(&owner);
    HRESULT hr = CreatePopup(owner, 0, 0, L"JvFloatingWnd", 0, 0, 0, 0, nullptr);
    if (SUCCEEDED(hr))
        FollowHost(host);
    put_ncHitTest(kHitClient);
    return hr;
}

HRESULT CFqFloatingWnd::Detach()
{
    // The open-set entry is looked up through the element's own frame, so this has to come before
    // the base class takes the element apart.
    UnhookInput();
    return CFqPopupWin::Detach();
}

HRESULT CFqFloatingWnd::Uninit()
{
    UnhookInput();
    return CFqPopupWin::Uninit();
}

HRESULT CFqFloatingWnd::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqPopupWin::ParseAttributes(node);
    FqAttributeReader(node).Bool(L"hookKeyboard", m_hookKeyboard);
    return S_OK;
}

HRESULT CFqFloatingWnd::put_hidden(BOOL hidden)
{
    // Only hiding is handled here. A window that becomes visible joins the set when its
    // FQMSG_SHOWWINDOW arrives.
    if (hidden)
        UnhookInput();
    return CFqFrame::put_hidden(hidden);
}

// Accepts and ignores the command. ShowFloating gets past this override by naming
// CFqWin::SetShowState explicitly.
HRESULT CFqFloatingWnd::SetShowState(UINT)
{
    return S_OK;
}

HRESULT CFqFloatingWnd::get_hookKeyboard(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_hookKeyboard;
    return S_OK;
}

HRESULT CFqFloatingWnd::put_hookKeyboard(BOOL value)
{
    m_hookKeyboard = value;
    return S_OK;
}

HRESULT CFqFloatingWnd::AddExemptWindow(HWND hwnd)
{
    State().exempt.insert(hwnd);
    return S_OK;
}

HRESULT CFqFloatingWnd::RemoveExemptWindow(HWND hwnd)
{
    State().exempt.erase(hwnd);
    return S_OK;
}

HRESULT CFqFloatingWnd::ShowFloating(BOOL show, BOOL force)
{
    if (show) {
        // SW_SHOWNA shows the window without activating it, so the keyboard stays where it was.
        // The force flag plays no part in showing.
        CFqWin::SetShowState(SW_SHOWNA);
        return S_OK;
    }
    if (m_hidden)
        return S_FALSE;
    // Listeners may release the window: keep it to the end.
    atl::CComPtr<IFqFrame> keep = GetSelfFrame();
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    atl::CComPtr<IJvData> args;
    // Without the argument object the event still fires, with null, and cancel stays FALSE, so the
    // window is hidden.
    if (SUCCEEDED(Util::Data::CreateJvData(&args)) && args) {
        Util::Metadata::PutBOOL(args, L"bCancelHide", FALSE);
        Util::Metadata::Put(args, L"nX", static_cast<int>(cursor.x));
        Util::Metadata::Put(args, L"nY", static_cast<int>(cursor.y));
    }
    FireEvent(FQEVT_BEFOREHIDE, args);
    BOOL cancel = FALSE;
    if (args)
        Util::Metadata::GetBOOL(args, L"bCancelHide", &cancel);
    // With bCancelHide set, force FALSE leaves the window shown and still returns S_OK, so S_OK
    // alone does not mean hidden; force TRUE hides it regardless.
    if (cancel && !force)
        return S_OK;
    CFqWin::SetShowState(SW_HIDE);
    atl::CComPtr<IJvData> hidden;
    if (SUCCEEDED(Util::Data::CreateJvData(&hidden)) && hidden) {
        Util::Metadata::Put(hidden, L"nX", static_cast<int>(cursor.x));
        Util::Metadata::Put(hidden, L"nY", static_cast<int>(cursor.y));
    }
    FireEvent(FQEVT_HIDDEN, hidden);
    return S_OK;
}

void CFqFloatingWnd::HookInput()
{
    FloatingState &state = State();
    if (IFqFloatingWnd *self = GetSelfFloating())
        state.open.emplace(self, FloatingRef(self));
    const DWORD thread = ::GetCurrentThreadId();
    // Each hook is tested by itself, so one that failed to install is tried again at the next
    // show.
    if (!state.mouse)
        state.mouse = ::SetWindowsHookExW(WH_MOUSE, &CFqFloatingWnd::MouseProc, nullptr, thread);
    if (!state.keyboard)
        state.keyboard = ::SetWindowsHookExW(WH_KEYBOARD, &CFqFloatingWnd::KeyboardProc, nullptr, thread);
}

void CFqFloatingWnd::UnhookInput()
{
    FloatingState &state = State();
    // Taken out of the set before the reference goes: its release may come back here.
    FloatingRef held;
    if (IFqFloatingWnd *self = GetSelfFloating()) {
        auto it = state.open.find(self);
        if (it != state.open.end()) {
            held = it->second;
            state.open.erase(it);
        }
    }
    // With windows A and B open, hiding A leaves one entry and the hooks stay; hiding B empties
    // the set and removes both. The reference in held is dropped only after that, when the
    // function returns.
    if (state.open.empty()) {
        if (state.mouse)
            ::UnhookWindowsHookEx(state.mouse);
        if (state.keyboard)
            ::UnhookWindowsHookEx(state.keyboard);
        state.mouse = nullptr;
        state.keyboard = nullptr;
    }
}

HRESULT CFqFloatingWnd::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    // Messages for other frames skip the switch and go straight to the base class.
    if (record && handled && result && target == GetSelfFrame()) {
        switch (record->dwMsgId) {
        case FQMSG_LBUTTONUP:
            ShowFloating(FALSE, FALSE);
            break;
        case FQMSG_MOUSEACTIVATE:
            // A click does not activate the window.
            *handled = TRUE;
            *result = MA_NOACTIVATE;
            break;
        case FQMSG_ACTIVATE:
            if (!reinterpret_cast<tagActivateArg *>(record)->dwState)
                ShowFloating(FALSE, FALSE);
            break;
        case FQMSG_ACTIVATEAPP:
            if (!reinterpret_cast<tagActivateAppArg *>(record)->dwActive)
                ShowFloating(FALSE, FALSE);
            break;
        case FQMSG_WINDOWDESTROYED:
            // Gone while shown: no WM_SHOWWINDOW says so, and the open set must not keep it.
            UnhookInput();
            break;
        case FQMSG_SHOWWINDOW:
            if (reinterpret_cast<tagShowWindowArg *>(record)->dwShown)
                HookInput();
            else
                UnhookInput();
            break;
        default:
            break;
        }
    }
    // The base class runs after every case; its FQMSG_SHOWWINDOW case updates m_hidden, which
    // ShowFloating tests.
    return CFqPopupWin::HandleFrameMsg(target, record, handled, result, continueRoute);
}

LRESULT CALLBACK CFqFloatingWnd::MouseProc(int code, WPARAM message, LPARAM mouse)
{
    const auto *info = reinterpret_cast<const MOUSEHOOKSTRUCT *>(mouse);
    if (code < 0 || !info)
        return ::CallNextHookEx(nullptr, code, message, mouse);
    HWND under = info->hwnd;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        for (const FloatingRef &window : OpenSnapshot()) {
            // Each window is judged separately: with A and B open, a click in B asks only A to
            // hide. A click on an exempt window hides none.
            if (!IsWithin(HwndOf(window), under) && !IsExempt(under))
                window->ShowFloating(FALSE, FALSE);
        }
        // The click itself goes on.
        return ::CallNextHookEx(nullptr, code, message, mouse);
    case WM_MOUSEMOVE:
    case WM_SETCURSOR: {
        const auto open = OpenSnapshot();
        // A rich tooltip follows the pointer over the frame it belongs to: those moves go on.
        for (const FloatingRef &window : open)
            if (IsOverRichToolTip(window, under))
                return ::CallNextHookEx(nullptr, code, message, mouse);
        if (!::GetCursor())
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        for (const FloatingRef &window : open) {
            if (IsWithin(HwndOf(window), under) || IsExempt(under))
                return ::CallNextHookEx(nullptr, code, message, mouse);
        }
        // No hover outside the floating windows while one is open.
        ::CallNextHookEx(nullptr, code, message, mouse);
        return 1;
    }
    default:
        return ::CallNextHookEx(nullptr, code, message, mouse);
    }
}

LRESULT CALLBACK CFqFloatingWnd::KeyboardProc(int code, WPARAM key, LPARAM flags)
{
    if (code < 0 || flags < 0) // bit 31: a release
        return ::CallNextHookEx(nullptr, code, key, flags);
    HWND active = ::GetActiveWindow();
    for (const FloatingRef &window : OpenSnapshot()) {
        BOOL hookKeyboard = FALSE;
        window->get_hookKeyboard(&hookKeyboard);
        // One window that does not take keys, or an active window that is inside it or exempt,
        // lets the key through and ends the walk; windows hidden earlier in the walk stay hidden.
        if (!hookKeyboard || IsWithin(HwndOf(window), active) || IsExempt(active))
            return ::CallNextHookEx(nullptr, code, key, flags);
        window->ShowFloating(FALSE, FALSE);
    }
    // Every open window let go of the key: it is discarded.
    return 1;
}
