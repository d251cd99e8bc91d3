// Frame-message dispatch (mode manager, preview, target, bubble), the geometry and lock notices, and
// the hit tests.
#include <utility>
#include <vector>

#include "atl/ComPtr.h"

#include "CFqFrame.h"
#include "elements/base/CFqMsgHookSupporter.h"
#include "FqFrameIids.h"
#include "FqWin.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "runtime/CFqStackScopes.h"
#include "runtime/FqModeApi.h"

namespace {

BOOL IsFrameValid(IFqFrame *frame)
{
    BOOL valid = FALSE;
    return frame && SUCCEEDED(frame->IsValid(&valid)) && valid;
}

// The implementation of frame when it is ours and answers for frame itself, else null.
CFqFrame *OwnImpl(IFqFrame *frame)
{
    CFqFrame *impl = FqFrameImpl(frame);
    return impl && impl->GetSelfFrame() == frame ? impl : nullptr;
}

// One route step on frame (preview or handle).
HRESULT Step(bool preview, IFqFrame *frame, CFqFrame *impl, IFqFrame *target, tagBaseArg *record, BOOL *handled,
             LRESULT *result, BOOL *continueRoute)
{
    if (!impl)
        return preview ? PreviewFrameMsgAt(frame, target, record, handled, result, continueRoute)
                       : HandleFrameMsgAt(frame, target, record, handled, result, continueRoute);
    IFqMsgHookSupporter *hooks = impl->GetSelfHooks(); // borrowed: the route keeps the frame alive
    // An empty chain of the frame's own answers S_OK and changes nothing: the step is the same without it.
    // Asked at every step, so a hook added meanwhile speaks.
    if (hooks && impl->HookSupporter().IsEmptyBehind(hooks))
        hooks = nullptr;
    IFqFrameMsgHandler *handler = impl->GetSelfFrameMsgHandler();
    if (preview && impl->PreviewLeavesAlone(handler, record))
        handler = nullptr;
    if (!hooks && !handler)
        return S_OK;
    return preview ? PreviewFrameMsgWith(hooks, handler, target, record, handled, result, continueRoute)
                   : HandleFrameMsgWith(hooks, handler, target, record, handled, result, continueRoute);
}

// The ancestors of one dispatch, nearest parent first. While every frame of the route is ours, each
// ancestor is kept alive by the parent link of the frame below it, so the route borrows them; every
// change of a parent link of ours first makes each route of the thread take its references (see
// FqHoldRouteFrames), so a frame that leaves the tree during the dispatch is still held and asked on
// the way up. A route through a frame of another implementation holds its frames from the start.
class Route : public CFqStackScope {
public:
    Route() : m_count(0), m_holding(false), m_listed(false), m_list(nullptr) {}
    ~Route()
    {
        if (m_listed)
            m_list->Pop(this);
    }
    size_t size() const { return m_count; }
    IFqFrame *Frame(size_t i) { return At(i).frame; }
    CFqFrame *Impl(size_t i) { return At(i).impl; }
    void Add(IFqFrame *frame, CFqFrame *impl)
    {
        if (!m_holding && !m_listed) {
            m_list = &t_routes; // this thread's, looked up once
            m_listed = m_list->Push(this);
            if (!m_listed)
                Hold(); // no room in the list: nothing would tell it to hold later
        }
        if (m_count < kInline)
            m_inline[m_count] = {frame, impl};
        else
            m_more.push_back({frame, impl});
        ++m_count;
        if (m_holding)
            m_held.emplace_back(frame);
    }
    // From now on every frame of the route is held, those already in it too.
    void Hold()
    {
        if (m_holding)
            return;
        m_holding = true;
        m_held.reserve(m_count);
        for (size_t i = 0; i < m_count; ++i)
            m_held.emplace_back(At(i).frame);
    }
    // Every route of this thread holds its frames; none borrows any more.
    static void HoldAll()
    {
        t_routes.ForEach([](Route *route) {
            route->Hold();
            route->m_listed = false;
        });
        t_routes.Clear();
    }

private:
    struct Stop {
        IFqFrame *frame; // borrowed, or held in m_held
        CFqFrame *impl;
    };
    // Room for ordinary trees without a heap block; only the first m_count entries are set.
    static const size_t kInline = 16;
    Stop &At(size_t i) { return i < kInline ? m_inline[i] : m_more[i - kInline]; }

    Route(const Route &) = delete;
    Route &operator=(const Route &) = delete;

    Stop m_inline[kInline];
    std::vector<Stop> m_more;
    std::vector<atl::CComPtr<IFqFrame>> m_held; // every stop's frame once the route holds them
    size_t m_count;
    bool m_holding;
    bool m_listed; // in the thread's list of borrowing routes
    using List = CFqStackScopes<Route, 64>; // dispatches nest as deep as handlers dispatch again
    List *m_list; // the thread's list while listed
    static thread_local List t_routes; // the routes of this thread that still borrow, innermost last
};

thread_local Route::List Route::t_routes;

// The dispatch with the target's implementation in hand (null when the target is not ours).
HRESULT Dispatch(IFqFrame *target, CFqFrame *targetImpl, tagBaseArg *record, BOOL *handled, LRESULT *result,
                 BOOL noRoute)
{
    if (!IsFrameValid(target))
        return E_FAIL;
    // Held through the whole route: a step (the target's own, an ancestor's preview) may let it go, as
    // a listener that destroys it does, and every later step is still handed it.
    atl::CComPtr<IFqFrame> keep(target);

    if (atl::CComPtr<IFqModeMgr> mgr = Util::Fq::GetCachedModeMgr()) {
        BOOL block = FALSE;
        HRESULT hr = mgr->FilterFrameMsg(target, record, handled, result, &block);
        mgr = nullptr;
        if (block)
            return hr;
    }

    // Our frames are stepped through the answers their implementations keep and walked up through their
    // parent links; any other frame is asked at every step, as the step functions do.
    Route ancestors;
    if (!noRoute) {
        if (!targetImpl)
            ancestors.Hold();
        IFqFrame *current = target; // borrowed: held by the caller, then by the route or the link below
        CFqFrame *currentImpl = targetImpl;
        atl::CComPtr<IFqFrame> asked; // the last parent a frame of another implementation answered
        for (int steps = 1;; ++steps) {
            IFqFrame *parent;
            CFqFrame *parentImpl;
            if (currentImpl) {
                parent = currentImpl->ParentLink();
                parentImpl = currentImpl->ParentImpl();
            } else {
                atl::CComPtr<IFqFrame> answer;
                current->GetParent(&answer);
                asked = std::move(answer);
                parent = asked;
                parentImpl = OwnImpl(parent);
            }
            if (!parent)
                break;
            if (FqFrameWalkTooDeep(steps, L"Util::Fq::DispatchFrameMsg"))
                return E_FAIL;
            if (!parentImpl)
                ancestors.Hold();
            if (IsFrameValid(parent))
                ancestors.Add(parent, parentImpl);
            current = parent;
            currentImpl = parentImpl;
        }
    }

    BOOL continueRoute = TRUE;
    for (size_t i = ancestors.size(); i-- > 0;) {
        continueRoute = TRUE;
        HRESULT hr = Step(true, ancestors.Frame(i), ancestors.Impl(i), target, record, handled, result,
                          &continueRoute);
        if (!continueRoute)
            return hr;
    }

    continueRoute = TRUE;
    HRESULT last = Step(false, target, targetImpl, target, record, handled, result, &continueRoute);
    if (!continueRoute || noRoute)
        return last;

    for (size_t i = 0; i < ancestors.size(); ++i) {
        continueRoute = TRUE;
        last = Step(false, ancestors.Frame(i), ancestors.Impl(i), target, record, handled, result,
                    &continueRoute);
        if (!continueRoute)
            return last;
    }
    return last;
}

} // namespace

void FqHoldRouteFrames() { Route::HoldAll(); }

namespace {

// A routed notice to frame, whose implementation the sender may have in hand (impl, else null); its
// result.
LRESULT Send(IFqFrame *frame, CFqFrame *impl, tagBaseArg *record)
{
    BOOL handled = FALSE;
    LRESULT result = 0;
    Dispatch(frame, impl ? impl : OwnImpl(frame), record, &handled, &result, FALSE);
    return result;
}

LRESULT SendChange(IFqFrame *frame, CFqFrame *impl, DWORD id, const LONG *words, int count)
{
    tagBaseArg48 arg;
    InitBaseArg48(&arg);
    arg.dwMsgId = id;
    for (int i = 0; i < count; ++i)
        arg.dwParam[i] = (DWORD)words[i];
    return Send(frame, impl, reinterpret_cast<tagBaseArg *>(&arg));
}

LRESULT SendSizeChange(IFqFrame *frame, CFqFrame *impl, SIZE oldSize, SIZE newSize)
{
    if (!frame || (oldSize.cx == newSize.cx && oldSize.cy == newSize.cy))
        return 0;
    const LONG words[] = {oldSize.cx, oldSize.cy, newSize.cx, newSize.cy};
    return SendChange(frame, impl, FQMSG_SIZECHANGE, words, 4);
}

LRESULT SendLocationChange(IFqFrame *frame, CFqFrame *impl, POINT oldPoint, POINT newPoint)
{
    if (!frame || (oldPoint.x == newPoint.x && oldPoint.y == newPoint.y))
        return 0;
    const LONG words[] = {oldPoint.x, oldPoint.y, newPoint.x, newPoint.y};
    return SendChange(frame, impl, FQMSG_LOCATIONCHANGE, words, 4);
}

LRESULT SendLock(IFqFrame *frame, CFqFrame *impl, int lock)
{
    if (!frame)
        return 0;
    tagBaseArg40 arg;
    InitBaseArg40(&arg);
    arg.dwMsgId = FQMSG_LOCK;
    arg.dwParam[0] = (DWORD)lock;
    return Send(frame, impl, reinterpret_cast<tagBaseArg *>(&arg));
}

// The frame of impl and impl itself when it answers for that frame.
CFqFrame *OwnSide(CFqFrame *impl, IFqFrame **frame)
{
    *frame = impl ? impl->GetSelfFrame() : nullptr;
    return *frame && impl->AnswersForSelf() ? impl : nullptr;
}

} // namespace

HRESULT FqDispatchOwnFrameMsg(CFqFrame *impl, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute)
{
    IFqFrame *target;
    CFqFrame *own = OwnSide(impl, &target);
    return Dispatch(target, own, record, handled, result, noRoute);
}

LRESULT FqSendOwnSizeChange(CFqFrame *impl, SIZE oldSize, SIZE newSize)
{
    IFqFrame *frame;
    CFqFrame *own = OwnSide(impl, &frame);
    return SendSizeChange(frame, own, oldSize, newSize);
}

LRESULT FqSendOwnLocationChange(CFqFrame *impl, POINT oldPoint, POINT newPoint)
{
    IFqFrame *frame;
    CFqFrame *own = OwnSide(impl, &frame);
    return SendLocationChange(frame, own, oldPoint, newPoint);
}

LRESULT FqSendOwnLock(CFqFrame *impl, int lock)
{
    IFqFrame *frame;
    CFqFrame *own = OwnSide(impl, &frame);
    return SendLock(frame, own, lock);
}

namespace Util {
namespace Fq {

HRESULT DispatchFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute)
{
    return Dispatch(target, OwnImpl(target), record, handled, result, noRoute);
}

HRESULT UpdateWindowRegion(IFqFrame *window)
{
    tagQueryWindowRegionArg arg;
    FqInitFrameMsg(&arg, FQMSG_QUERYWINDOWREGION);
    arg.hrgn = nullptr;
    BOOL handled = FALSE;
    LRESULT result = 0;
    HRESULT hr = DispatchFrameMsg(window, FqBaseArg(&arg), &handled, &result, TRUE);
    // The answered region passes to us: a copy goes to the window, the original is freed here.
    HRGN copy = nullptr;
    if (handled && arg.hrgn) {
        copy = CreateRectRgn(0, 0, 0, 0);
        if (copy)
            CombineRgn(copy, copy, arg.hrgn, RGN_OR);
        DeleteObject(arg.hrgn);
    }
    atl::CComPtr<IFqWin> win;
    if (window)
        win.QueryFrom(window);
    if (win) {
        win->SetWindowRgn(copy);
    } else if (copy) {
        DeleteObject(copy);
    }
    return hr;
}

} // namespace Fq

namespace MsgEvt {

LRESULT DispatchMsg_SizeChange(IFqFrame *frame, tagSIZE oldSize, tagSIZE newSize)
{
    return SendSizeChange(frame, nullptr, oldSize, newSize);
}

LRESULT DispatchMsg_LocationChange(IFqFrame *frame, tagPOINT oldPoint, tagPOINT newPoint)
{
    return SendLocationChange(frame, nullptr, oldPoint, newPoint);
}

LRESULT DispatchMsg_PaddingChange(IFqFrame *frame, tagRECT oldRect, tagRECT newRect)
{
    if (!frame || EqualRect(&oldRect, &newRect))
        return 0;
    const LONG words[] = {oldRect.left, oldRect.top,  oldRect.right, oldRect.bottom,
                          newRect.left, newRect.top, newRect.right, newRect.bottom};
    return SendChange(frame, nullptr, FQMSG_PADDINGCHANGE, words, 8);
}

LRESULT DispatchMsg_Lock(IFqFrame *frame, int lock) { return SendLock(frame, nullptr, lock); }

} // namespace MsgEvt
} // namespace Util

// ---- hit testing

namespace {

bool ContainsWindowPoint(IFqFrame *frame, POINT client)
{
    RECT r = {0, 0, 0, 0};
    frame->GetWindowRect(&r);
    return PtInRect(&r, client) != FALSE;
}

// The screen point in the client coordinates of the root's window; false when the root, or its
// window rectangle, does not take it.
bool RootTakesPoint(IFqFrame *root, POINT screen, POINT *client)
{
    HWND hwnd = nullptr;
    root->GetHwnd(&hwnd);
    *client = screen;
    ScreenToClient(hwnd, client);
    return ContainsWindowPoint(root, *client) && Util::Fq::IsFrameReachable(root);
}

// The topmost-of-all visit: every frame in paint order whose screen rectangle holds the point and
// that is reachable goes to the front. The walk carries each frame's window handle and its screen
// offset down (only a window frame has a handle of its own), and in the edit mode whether the
// ancestors are reachable, so that no frame is asked to walk up again.
void VisitAll(IFqFrame *root, POINT screen, std::deque<atl::CComPtr<IFqFrame>> &out)
{
    struct Node {
        atl::CComPtr<IFqFrame> frame;
        size_t parent;
        HWND hwnd;
        POINT origin;    // client (0, 0) of hwnd in screen coordinates
        int reachable;   // -1 not known yet
    };
    const size_t kNone = size_t(-1);
    // Modes 1 and 2 are the manager's own and cannot be replaced: mode 2 is CFqCoModeEdit.
    const bool edit = Util::Fq::GetCurrentModeId() == Util::Fq::FQMODE_EDIT;
    std::vector<Node> nodes;
    std::vector<size_t> pending; // nodes to visit, next last
    auto add = [&nodes, &pending](IFqFrame *frame, size_t parent) {
        Node node = {frame, parent, nullptr, {0, 0}, -1};
        if (parent == size_t(-1) || FqSupports(frame, kIidFqWin)) {
            frame->GetHwnd(&node.hwnd);
            if (node.hwnd)
                ClientToScreen(node.hwnd, &node.origin);
        } else {
            node.hwnd = nodes[parent].hwnd;
            node.origin = nodes[parent].origin;
        }
        nodes.push_back(std::move(node));
        pending.push_back(nodes.size() - 1);
    };
    // Edit mode: reachable when the frame and every ancestor are edit-visible.
    auto reachable = [&nodes, edit, kNone](size_t at) {
        if (!edit)
            return Util::Fq::IsFrameReachable(nodes[at].frame) != FALSE;
        std::vector<size_t> unknown;
        size_t i = at;
        while (i != kNone && nodes[i].reachable < 0) {
            unknown.push_back(i);
            i = nodes[i].parent;
        }
        int above = i == kNone ? 1 : nodes[i].reachable;
        for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
            IFqFrame *frame = nodes[*it].frame;
            // The walk's root asks its own ancestors, which the walk does not see.
            if (nodes[*it].parent == kNone)
                above = FqFrameEditVisible(frame) ? 1 : 0;
            else
                above = above && FqFrameOwnEditVisible(frame) ? 1 : 0;
            nodes[*it].reachable = above;
        }
        return nodes[at].reachable != 0;
    };

    nodes.reserve(64);
    add(root, kNone);
    while (!pending.empty()) {
        size_t at = pending.back();
        pending.pop_back();
        IFqFrame *frame = nodes[at].frame; // borrowed: the node holds it
        RECT r = {0, 0, 0, 0};
        frame->GetWindowRect(&r);
        OffsetRect(&r, nodes[at].origin.x, nodes[at].origin.y);
        if (PtInRect(&r, screen) && reachable(at))
            out.push_front(frame);
        int count = 0;
        frame->GetChildCount(&count);
        for (int i = count - 1; i >= 0; --i) {
            atl::CComPtr<IFqFrame> child;
            if (SUCCEEDED(frame->GetChild(i, &child)) && child)
                add(child, at);
        }
    }
}

} // namespace

HRESULT FrameFromPoint(IFqFrame *root, const POINT *screenPoint, IFqElement **out)
{
    if (!root || !screenPoint || !out)
        return E_FAIL;
    *out = nullptr;

    if (Util::Fq::GetCurrentModeId() != Util::Fq::FQMODE_NORMAL) {
        std::deque<atl::CComPtr<IFqFrame>> found;
        VisitAll(root, *screenPoint, found);
        if (found.empty())
            return E_FAIL;
        *out = found.front().Detach();
        return S_OK;
    }

    POINT client;
    if (!RootTakesPoint(root, *screenPoint, &client))
        return E_FAIL;

    atl::CComPtr<IFqFrame> current(root);
    for (;;) {
        int count = 0;
        current->GetChildCount(&count);
        atl::CComPtr<IFqFrame> next;
        for (int i = count - 1; i >= 0 && !next; --i) {
            atl::CComPtr<IFqFrame> child;
            if (FAILED(current->GetChild(i, &child)) || !child)
                continue;
            if (ContainsWindowPoint(child, client) && Util::Fq::IsFrameReachable(child))
                next = std::move(child);
        }
        if (!next)
            break;
        current = std::move(next);
    }

    for (int steps = 1;; ++steps) {
        int code = HTCLIENT;
        current->get_ncHitTest(&code);
        if (code == HTCLIENT)
            break;
        if (code == HTCAPTION) {
            tagNcHitTestArg arg;
            FqInitFrameMsg(&arg, FQMSG_NCHITTEST);
            arg.x = screenPoint->x;
            arg.y = screenPoint->y;
            BOOL handled = FALSE;
            LRESULT result = HTCAPTION;
            Util::Fq::DispatchFrameMsg(current, FqBaseArg(&arg), &handled, &result, TRUE);
            if (handled)
                break;
        }
        if (FqFrameWalkTooDeep(steps, L"Util::Fq::FrameFromPoint") || !FqFrameStepUp(current))
            break;
    }
    *out = current.Detach(); // IFqFrame is an IFqElement
    return S_OK;
}

void CollectFramesFromPoint(IFqFrame *root, const POINT *screenPoint, std::deque<IFqFrame *> &frames)
{
    if (!root || !screenPoint)
        return;
    if (Util::Fq::GetCurrentModeId() != Util::Fq::FQMODE_NORMAL) {
        std::deque<atl::CComPtr<IFqFrame>> found;
        VisitAll(root, *screenPoint, found);
        for (atl::CComPtr<IFqFrame> &frame : found)
            frames.push_back(frame.Detach()); // the caller's references
        return;
    }
    POINT client;
    if (!RootTakesPoint(root, *screenPoint, &client))
        return;
    struct Entry {
        atl::CComPtr<IFqFrame> frame;
        int index;
    };
    std::vector<Entry> stack;
    int count = 0;
    root->GetChildCount(&count);
    stack.push_back({root, count});
    while (!stack.empty()) {
        Entry &top = stack.back();
        --top.index;
        atl::CComPtr<IFqFrame> child;
        if (top.index >= 0 && SUCCEEDED(top.frame->GetChild(top.index, &child)) && child) {
            if (ContainsWindowPoint(child, client) && Util::Fq::IsFrameReachable(child)) {
                int childCount = 0;
                child->GetChildCount(&childCount);
                stack.push_back({std::move(child), childCount});
            }
            continue;
        }
        frames.push_back(top.frame.Detach()); // the caller's reference
        stack.pop_back();
    }
}

BOOL IsWindowInForeground(IFqFrame *frame)
{
    if (!frame)
        return FALSE;
    if (FqSupports(frame, kIidFqMenuWindow))
        return FALSE;
    HWND hwnd = nullptr;
    frame->GetHwnd(&hwnd);
    if (!hwnd)
        return FALSE;
    HWND active = GetActiveWindow(), foreground = GetForegroundWindow();
    if (hwnd == active || hwnd == foreground)
        return TRUE;
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
        return (active && IsChild(active, hwnd)) || (foreground && IsChild(foreground, hwnd));
    return FALSE;
}

std::multimap<HWND, HWND> &GetModalOwnerMap()
{
    static std::multimap<HWND, HWND> map;
    return map;
}
