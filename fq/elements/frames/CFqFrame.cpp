/*
 * Implements a node of the frame tree: a rect relative to the parent, the window rect derived from
 * it, and visible and enabled states that combine the frame's own flags with what it inherits.
 * Where the frame has an owner object, many calls go out through GetSelfFrame() so that overrides
 * of that object run, with a direct call as the fallback. Typical setters store the value, start a
 * new paint tree generation if painting depends on it, send the frame a message, and then pass the
 * change to children or invalidate. The native window is found by walking up the parents, and the
 * answer is kept until a parent link it depends on changes. Auto sizing is brought up to date when
 * the rect is read, so code here that uses m_rect directly skips that step.
 */
#include "CFqFrame.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "CFqCoFrame.h"
#include "elements/base/FqElementIids.h"
#include "FqFrameIids.h"
#include "FqDrawOpacity.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "runtime/FqComClass.h"
#include "runtime/FqDrawSupport.h"
#include "runtime/FqLog.h"

FQ_COM_CLASS(CFqCoFrame, IFqFrame);

const GUID kIidFqFrameImpl = FqGuid("5E0C7A94-2B61-4F3D-8C15-A9D47E20B6F1");

namespace {

// The constructor raises both counts and the destructor lowers only the live one, so the total
// never goes down.
float g_liveFrames = 0.0f;
float g_totalFrames = 0.0f;
// Grows whenever child lists, window rects, padding, visibility, alpha, draws or clipping change.
// Code that kept an older number can tell by comparison that what it derived from the tree is
// stale.
unsigned long g_paintTreeGeneration = 0;

using Util::Fq::SameRect;

// Works on a copy, so the caller's rect stays as it was. Passing a negated window origin turns
// window coordinates back into local ones, as InvalidateRemoved does.
RECT OffsetBy(RECT r, LONG dx, LONG dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

bool IsWindowFrame(IUnknown *frame) { return FqSupports(frame, kIidFqWin); }

// A null frame counts as not visible, and so does one whose query fails without writing an answer.
BOOL FrameVisible(IFqFrame *frame)
{
    BOOL v = FALSE;
    if (frame)
        frame->IsVisible(&v);
    return v;
}

BOOL FrameEnabled(IFqFrame *frame)
{
    BOOL v = FALSE;
    if (frame)
        frame->IsEnabled(&v);
    return v;
}

// Goes through the interface, so the frame may be of any implementation. Without an interface
// nothing is sent, and the handled flag and result are dropped.
void SendSelf(IFqFrame *self, tagBaseArg *record, BOOL noRoute)
{
    if (!self)
        return;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(self, record, &handled, &result, noRoute);
}

// A message of the frame of impl to itself.
void SendOwn(CFqFrame *impl, tagBaseArg *record, BOOL noRoute)
{
    BOOL handled = FALSE;
    LRESULT result = 0;
    FqDispatchOwnFrameMsg(impl, record, &handled, &result, noRoute);
}

} // namespace

float FqFrameLiveCount() { return g_liveFrames; }
float FqFrameTotalCount() { return g_totalFrames; }

extern "C" FQ_API float GetFqFrameCount() { return g_liveFrames; }
extern "C" FQ_API float GetTotalFqFrameCount() { return g_totalFrames; }

// The pointer comes back without a reference of its own: it must not be released, and it is valid
// only while the frame object lives. Null means that the object does not answer the private query,
// so callers need a path that uses only the interface.
CFqFrame *FqFrameImpl(IUnknown *frame)
{
    if (!frame)
        return nullptr;
    CFqFrame *impl = nullptr;
    if (FAILED(frame->QueryInterface(kIidFqFrameImpl, reinterpret_cast<void **>(&impl))))
        return nullptr;
    return impl;
}

// The reference gained by the query is given back when answer goes out of scope, so a test leaves
// nothing behind.
bool FqSupports(IUnknown *object, REFGUID iid)
{
    if (!object)
        return false;
    atl::CComPtr<IUnknown> answer;
    return SUCCEEDED(answer.QueryFrom(object, iid)) && answer;
}

// At the root current is left as it was, so a loop over this function ends with current holding
// the topmost frame; GetRootFrame relies on that. The caller must pass a frame that is not null.
bool FqFrameStepUp(atl::CComPtr<IFqFrame> &current)
{
    atl::CComPtr<IFqFrame> parent;
    current->GetParent(&parent);
    if (!parent)
        return false;
    current = std::move(parent);
    return true;
}

// Keeps a cycle of parent links from looping forever. The caller counts the links it has followed
// and chooses its own answer on true: FqFrameEditVisible says not visible, IsSelfOrAncestor says
// ancestor, and GetRootFrame fails.
bool FqFrameWalkTooDeep(int steps, LPCWSTR where)
{
    if (steps <= kFqMaxFrameDepth)
        return false;
    LogPrintf(JV_LOG_HERE, 2, L"Assert", L"%s| parent chain without end", where);
    return true;
}

// A frame without item data counts as visible, because value starts at 1. Any stored value other
// than 0 means visible too.
BOOL FqFrameOwnEditVisible(IFqFrame *frame)
{
    if (!frame)
        return FALSE;
    atl::CComPtr<IJvData> data;
    frame->get_itemData(&data);
    int value = 1;
    if (data)
        data->GetInt(L"bEditVisible", &value);
    return value != 0;
}

// The frame and all its ancestors must be edit visible: one ancestor with bEditVisible at 0 makes
// the answer FALSE for everything below it. The walk stops at the first such frame.
BOOL FqFrameEditVisible(IFqFrame *frame)
{
    if (!frame)
        return FALSE;
    atl::CComPtr<IFqFrame> current(frame);
    for (int steps = 0; current; ++steps) {
        if (FqFrameWalkTooDeep(steps, L"FqFrameEditVisible") || !FqFrameOwnEditVisible(current))
            return FALSE;
        atl::CComPtr<IFqFrame> parent;
        current->GetParent(&parent);
        current = std::move(parent);
    }
    return TRUE;
}

namespace {
// Lets InvalidateRemoved tell whether a paint pass has been counted since it last invalidated an
// area.
unsigned long g_paintPasses = 0;
} // namespace

unsigned long FqPaintPassCount() { return g_paintPasses; }
void FqCountPaintPass() { ++g_paintPasses; }

namespace {
// The generation of parent links: every change of a frame's parent starts a new one, which makes every
// kept window frame stale (kept ones carry the generation they were found in; 0 is never current).
unsigned long long g_parentLinkGeneration = 1;
void TouchParentLinks() { ++g_parentLinkGeneration; }

// Whether candidate is frame or one of its ancestors (also true for a chain without end).
bool IsSelfOrAncestor(IFqFrame *frame, IFqFrame *candidate)
{
    atl::CComPtr<IFqFrame> current(frame);
    bool found = current == candidate;
    for (int steps = 1; !found && FqFrameStepUp(current); ++steps)
        found = current == candidate || FqFrameWalkTooDeep(steps, L"CFqFrame::InsertChild");
    return found;
}
} // namespace

// Several fields start as "not known yet" and are worked out on first use: m_clipChild at 4,
// m_answersForSelf at -1, and m_windowFrameStamp at 0, which never equals the current generation.
CFqFrame::CFqFrame()
    : m_parent(nullptr), m_hidden(FALSE), m_shown(TRUE), m_enable(TRUE), m_parentEnable(TRUE),
      m_oleDrag(FALSE), m_oleDrop(FALSE), m_dragMove(FALSE), m_fillPaddingDraw(FALSE), m_dragSizing(FALSE),
      m_transparent(FALSE), m_auxFlag(FALSE), m_clipChild(4), m_layoutSuspended(FALSE), m_ncHitTest(2),
      m_doubleClick(FALSE), m_windowFrame(nullptr), m_windowFrameStamp(0), m_windowFrameIsWindow(false),
      m_parentImplKnown(false), m_parentImpl(nullptr), m_answersForSelf(-1), m_answersBelow(false),
      m_hwndCache(nullptr), m_winHwndCache(nullptr), m_zOrder(10), m_cursor(nullptr),
      m_background(nullptr), m_notifyWindowRect(FALSE), m_toolTipInitialTime(500), m_toolTipAutoPopTime(10000),
      m_layoutGuard(FALSE), m_client(FALSE), m_colorizeBackground(TRUE), m_autoSizePending(TRUE),
      m_autoSizeBusy(FALSE), m_autoWidth(FALSE), m_autoHeight(FALSE), m_paddingDraw(nullptr), m_opaque(FALSE),
      m_alpha(255), m_markFlag(FALSE), m_drawCacheFlag(FALSE), m_removedArea{0, 0, 0, 0}, m_removedHwnd(nullptr),
      m_removedPass(0)
{
    // With right and bottom at -1 the starting size is -1 by -1, so even a first rect of {0, 0, 0,
    // 0} differs from it and goes through layout and the size message.
    m_rect = {0, 0, -1, -1};
    m_windowRect = {0, 0, -1, -1};
    m_location = {0, 0};
    m_size = {-1, -1};
    m_maxAutoSize = {-1, -1};
    m_padding = {0, 0, 0, 0};
    m_margin = {0, 0, 0, 0};
    g_liveFrames += 1.0f;
    g_totalFrames += 1.0f;
}

CFqFrame::~CFqFrame()
{
    LeavePendingSet();
    DropToolTipText();
    g_liveFrames -= 1.0f;
    m_paddingDraw = nullptr;
    m_reportId.Empty();
    m_background = nullptr;
    ReleaseChildren();
    // Frames below may have kept a window answer that was found through this link, so the change
    // is announced before the link is cleared.
    if (m_parent)
        ParentLinkChanged();
    m_parent = nullptr;
}

void CFqFrame::ReleaseChildren()
{
    // The list is empty before the children are released, in order.
    std::vector<atl::CComPtr<IFqFrame>> children = m_children.TakeAll();
    if (!children.empty())
        TouchPaintTree();
    children.clear();
}

unsigned long CFqFrame::PaintTreeGeneration() { return g_paintTreeGeneration; }

void CFqFrame::TouchPaintTree() { ++g_paintTreeGeneration; }

// ---- element overrides

HRESULT CFqFrame::Uninit()
{
    // The hooks go first, so the parent change message that the removal further down sends to this
    // frame no longer reaches them.
    m_hooks.ClearMsgHooks();
    LeavePendingSet();
    UpdateToolTip(FALSE);
    DropToolTipText();
    m_paddingDraw = nullptr;
    m_background = nullptr;
    // Each child is uninitialised as it goes: a child's children hold it by their parent links, so a
    // child only released would keep its whole subtree (and through it this frame) alive.
    std::vector<atl::CComPtr<IFqFrame>> children = m_children.TakeAll();
    if (!children.empty())
        TouchPaintTree();
    // A child's Uninit calls RemoveAttached on this frame in turn. The list is already empty, so
    // that call answers S_FALSE without doing anything, and the child then clears its parent link
    // by itself.
    for (IFqFrame *child : children)
        child->Uninit();
    children.clear();
    if (m_parent) {
        // RemoveChild clears m_parent by way of SetParent while the parent is still running the
        // call, so a local reference keeps the parent alive until it returns.
        atl::CComPtr<IFqFrame> parent(m_parent);
        parent->RemoveAttached(GetSelfElement());
        // RemoveChild cleared the link through SetParent; a parent of another kind may not have.
        if (m_parent)
            ParentLinkChanged();
        m_parent = nullptr;
    }
    return CFqElement::Uninit();
}

// Locks do not nest. A second Lock answers S_FALSE and sends no message, and a single Unlock ends
// the lock however often Lock was called.
HRESULT CFqFrame::Lock()
{
    if (m_locked)
        return S_FALSE;
    CFqElement::Lock();
    FqSendOwnLock(this, TRUE);
    return S_OK;
}

// UpdateAutoSize comes last, once the lock is off and the handlers of the message have run, so
// that it takes in what they changed.
HRESULT CFqFrame::Unlock()
{
    if (!m_locked)
        return S_FALSE;
    CFqElement::Unlock();
    FqSendOwnLock(this, FALSE);
    UpdateAutoSize();
    return S_OK;
}

namespace {
// The element as a frame, or null.
atl::CComPtr<IFqFrame> QueryFrame(IFqElement *element)
{
    atl::CComPtr<IFqFrame> frame;
    frame.QueryFrom(element);
    return frame;
}
} // namespace

// Frames take the path of tree children, and through the owner, so that an override of InsertChild
// sees them as well. Other elements are only attached by the base class.
HRESULT CFqFrame::AddAttached(IFqElement *element, IJvData *attachParam)
{
    if (!element)
        return E_FAIL;
    if (atl::CComPtr<IFqFrame> frame = QueryFrame(element)) {
        IFqFrame *self = GetSelfFrame();
        return self ? self->InsertChild(frame, attachParam) : InsertChild(frame, attachParam);
    }
    return CFqElement::AddAttached(element, attachParam);
}

// The counterpart of AddAttached, with the same split between frames and other elements. A null
// element is no error here: it answers S_FALSE, as does a frame that is not a child.
HRESULT CFqFrame::RemoveAttached(IFqElement *element)
{
    if (!element)
        return S_FALSE;
    if (atl::CComPtr<IFqFrame> frame = QueryFrame(element)) {
        IFqFrame *self = GetSelfFrame();
        return self ? self->RemoveChild(frame) : RemoveChild(frame);
    }
    return CFqElement::RemoveAttached(element);
}

// ---- tree

HRESULT CFqFrame::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    // This test has to come before the parent test: a child already in the list has a parent, and
    // would get E_FAIL instead of the harmless S_FALSE.
    if (child && m_children.Contains(child))
        return S_FALSE;
    IFqFrame *self = GetSelfFrame();
    if (!child || child == self)
        return E_FAIL;
    // A frame has one parent at a time. To move it, the caller must remove it from the old parent
    // first; nothing is detached here.
    atl::CComPtr<IFqFrame> hisParent;
    child->GetParent(&hisParent);
    if (hisParent)
        return E_FAIL;
    // An ancestor of this frame would close a cycle; a frame without children is nobody's ancestor.
    int grandchildren = 0;
    child->GetChildCount(&grandchildren);
    // In a chain A > B > C, inserting A under C finds A on the way up from C and is refused.
    // Without this, walks up the parents would have no end.
    if (self && grandchildren > 0 && IsSelfOrAncestor(self, child))
        return E_INVALIDARG;

    // Calls the base class by name: the virtual AddAttached would recognise the child as a frame
    // and come straight back to InsertChild.
    CFqElement::AddAttached(child, attachParam);

    InsertByZOrder(child);

    // SetParent relays out the child, so it runs only after the child has its place in the list.
    child->SetParent(self);
    // The child gets the effective state of this frame, not its own flags. Under a frame with
    // m_hidden set, for example, the child's shown flag becomes FALSE although m_shown of this
    // frame may be TRUE.
    BOOL visible = FALSE, enabled = FALSE;
    if (self) {
        self->IsVisible(&visible);
        self->IsEnabled(&enabled);
    } else {
        IsVisible(&visible);
        IsEnabled(&enabled);
    }
    child->put_shown(visible);
    child->put_parentEnable(enabled);

    // A child with a native window of its own must also be moved in the system's window tree.
    // SW_SHOWNA shows it without taking the activation from the current window.
    if (IsWindowFrame(child)) {
        HWND owner = nullptr, hwnd = nullptr;
        if (self)
            self->GetWinHwnd(&owner);
        child->GetHwnd(&hwnd);
        if (owner && hwnd) {
            ::SetParent(hwnd, owner);
            if (FrameVisible(child))
                ::ShowWindow(hwnd, SW_SHOWNA);
        }
    }

    // Sent last, so that handlers find the child in the list with its parent link, inherited state
    // and native window already settled.
    tagParentChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_PARENTCHANGE);
    arg.pParent = self;
    SendSelf(child, FqBaseArg(&arg), TRUE);
    return S_OK;
}

HRESULT CFqFrame::RemoveChild(IFqFrame *child)
{
    if (!child || !m_children.Contains(child))
        return S_FALSE;
    // The two lists below may hold the last references to the child, which is still needed for the
    // message and for its rect.
    atl::CComPtr<IFqFrame> kept(child);
    child->SetParent(nullptr);
    m_children.Remove(child); // the lists' references go here, once each list is consistent
    m_attached.Remove(child);
    TouchPaintTree();

    tagParentChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_PARENTCHANGE);
    SendSelf(child, FqBaseArg(&arg), TRUE);

    // Clearing the parent does not relayout the child, so its rect is still in this frame's
    // coordinates and tells which area it leaves uncovered.
    RECT covered = {0, 0, 0, 0};
    child->get_rect(&covered);
    HWND hwnd = nullptr;
    IFqFrame *self = GetSelfFrame();
    if (CheckValid() && self && SUCCEEDED(self->GetHwnd(&hwnd)) && hwnd && ::IsWindow(hwnd))
        InvalidateRemoved(self, hwnd, covered);
    return S_OK;
}

// Appends borrowed pointers in list order, without clearing the vector. The tag is the
// implementation that InsertByZOrder stored; a child without one is included unconditionally,
// since its rect is not at hand. Rects that only touch do not meet: with a child of {0, 0, 10, 10}
// and an area of {10, 0, 20, 10}, the test 10 < 10 fails.
void CFqFrame::GetChildrenMeeting(const RECT &area, std::vector<IFqFrame *> &children) const
{
    // IntersectRect's rule, inline: this runs once per child of every frame a repaint visits.
    m_children.ForEachTagged([&area, &children](IFqFrame *child, void *tag) {
        const CFqFrame *impl = static_cast<const CFqFrame *>(tag);
        if (!impl)
            children.push_back(child);
        else if (std::max(impl->m_windowRect.left, area.left) < std::min(impl->m_windowRect.right, area.right) &&
                 std::max(impl->m_windowRect.top, area.top) < std::min(impl->m_windowRect.bottom, area.bottom))
            children.push_back(child);
    });
}

// Removing many children one after another would invalidate the same area again and again, so the
// area still waiting for a paint is remembered in window coordinates. After {0, 0, 100, 20} and
// {0, 20, 100, 40} it is {0, 0, 100, 40}; removing a child at {0, 0, 50, 20} then adds nothing,
// and the function returns early. A different window or a new paint pass starts the area afresh.
void CFqFrame::InvalidateRemoved(IFqFrame *self, HWND hwnd, const RECT &covered)
{
    RECT area = OffsetBy(covered, m_windowRect.left, m_windowRect.top);
    unsigned long pass = FqPaintPassCount();
    if (hwnd == m_removedHwnd && pass == m_removedPass && !IsRectEmpty(&m_removedArea)) {
        RECT both = {0, 0, 0, 0};
        UnionRect(&both, &m_removedArea, &area);
        if (SameRect(both, m_removedArea))
            return; // still waiting for its paint
        area = both;
    }
    RECT local = OffsetBy(area, -m_windowRect.left, -m_windowRect.top);
    // Invalidate also answers S_OK for a locked frame, without invalidating anything. The area is
    // therefore remembered only when the frame is not locked; otherwise a later removal would
    // wrongly be taken as already covered.
    if (self->Invalidate(&local) == S_OK && !CheckLocked()) {
        m_removedArea = area;
        m_removedHwnd = hwnd;
        m_removedPass = pass;
    } else {
        m_removedArea = {0, 0, 0, 0};
    }
}

// Uses rank 10, the default of a new frame, if the child does not report a z order. The
// implementation pointer goes in as the tag so that GetChildrenMeeting can read window rects
// without a query per child.
void CFqFrame::InsertByZOrder(IFqFrame *child)
{
    int z = 10;
    child->get_zOrder(&z);
    m_children.InsertByRank(child, z, FqFrameImpl(child));
    TouchPaintTree();
}

// Only the link is set here; the child list is the business of InsertChild and RemoveChild.
// Replacing one parent directly by another is refused, so the link has to go through null.
HRESULT CFqFrame::SetParent(IFqFrame *parent)
{
    if (m_parent && parent)
        return E_FAIL;
    if (m_parent != parent)
        ParentLinkChanged();
    m_parent = parent;
    m_host = parent;

    // Only a new parent causes a relayout. A frame that loses its parent keeps its rect, which
    // RemoveChild reads afterwards.
    if (parent)
        RelayoutSelf(FQRELAYOUT_PARENT);
    return S_OK;
}

// The caller gets a reference of its own. An index out of range sets the result to null as well as
// failing, so either can be tested.
HRESULT CFqFrame::GetChild(int index, IFqFrame **child)
{
    if (!child)
        return E_FAIL;
    if (index < 0 || index >= (int)m_children.size()) {
        *child = nullptr;
        return E_FAIL;
    }
    return atl::CComPtr<IFqFrame>(m_children[index]).CopyTo(child);
}

HRESULT CFqFrame::GetChildCount(int *count)
{
    if (!count)
        return E_FAIL;
    *count = (int)m_children.size();
    return S_OK;
}

// The result is borrowed, and a null one is remembered too, until ParentLinkChanged. An
// implementation counts only if its owner is the very interface held as the parent; an object that
// passes the query on to some inner frame is thus not mistaken for that frame.
CFqFrame *CFqFrame::ParentImpl()
{
    if (!m_parent)
        return nullptr;
    if (!m_parentImplKnown) {
        CFqFrame *impl = FqFrameImpl(m_parent);
        m_parentImpl = impl && impl->GetSelfFrame() == m_parent.p ? impl : nullptr;
        m_parentImplKnown = true;
    }
    return m_parentImpl;
}

// Checks whether the owner, when queried, leads back to this implementation. The first definite
// answer is kept for the life of the frame.
bool CFqFrame::AnswersForSelf()
{
    if (m_answersForSelf < 0) {
        IFqFrame *self = GetSelfFrame();
        if (!self)
            return false; // no owner yet: asked again once there is one
        m_answersForSelf = FqFrameImpl(self) == this ? 1 : 0;
    }
    return m_answersForSelf != 0;
}

HRESULT CFqFrame::GetParent(IFqFrame **parent)
{
    if (!parent)
        return E_FAIL;
    return m_parent.CopyTo(parent);
}

// A frame without a parent is its own root. The caller receives the reference that current held.
// An implementation without an owner has no interface to start from and fails.
HRESULT CFqFrame::GetRootFrame(IFqFrame **root)
{
    if (!root)
        return E_FAIL;
    atl::CComPtr<IFqFrame> current(GetSelfFrame());
    if (!current)
        return E_FAIL;
    for (int steps = 1; FqFrameStepUp(current); ++steps) {
        if (FqFrameWalkTooDeep(steps, L"CFqFrame::GetRootFrame")) {
            *root = nullptr;
            return E_FAIL;
        }
    }
    *root = current.Detach();
    return S_OK;
}

// ---- rectangles

RECT CFqFrame::GetRectInternal()
{
    // Reading the rect may therefore change it, with the messages and layout that go with a
    // change.
    UpdateAutoSize();
    return m_rect;
}

// The order matters: the rect and its copies in m_location and m_size are stored, then the window
// rect follows, then children are laid out, then the messages go out, and invalidation comes last.
// Setting the same rect again does nothing.
void CFqFrame::SetRectInternal(RECT r)
{
    if (SameRect(r, m_rect))
        return;
    RECT oldRect = m_rect;
    // Must be saved now, because UpdateWindowRect overwrites it and the area the frame leaves has
    // to be repainted too.
    RECT oldWindow = m_windowRect;
    m_rect = r;
    m_location = {r.left, r.top};
    m_size = {r.right - r.left, r.bottom - r.top};

    IFqFrame *self = GetSelfFrame();
    if (self)
        self->UpdateWindowRect();
    else
        UpdateWindowRect();

    // A pure move skips layout and the size message: going from {0, 0, 10, 10} to {5, 0, 15, 10}
    // keeps 10 by 10, so only the location message is sent. A suspended layout holds back
    // LayoutChild but not the size message.
    SIZE oldSize = {oldRect.right - oldRect.left, oldRect.bottom - oldRect.top};
    if (oldSize.cx != m_size.cx || oldSize.cy != m_size.cy) {
        if (!m_layoutSuspended) {
            if (self)
                self->LayoutChild(nullptr);
            else
                LayoutChild(nullptr);
        }
        FqSendOwnSizeChange(this, oldSize, m_size);
    }
    if (oldRect.left != r.left || oldRect.top != r.top)
        FqSendOwnLocationChange(this, {oldRect.left, oldRect.top}, {r.left, r.top});

    HWND hwnd = nullptr;
    BOOL visible = FALSE;
    if (!self || FAILED(self->GetHwnd(&hwnd)) || !hwnd)
        return;
    self->IsVisible(&visible);
    if (CheckLocked() || !visible)
        return;

    RECT newWindow = m_windowRect;
    // During painting, a rect whose two corners both lie in the rect being painted is left to the
    // running pass, and others are invalidated. PtInRect leaves out the right and bottom edges, so
    // a rect ending exactly on the painted edge is still invalidated.
    if (Util::Fq::IsPainting()) {
        RECT painting = {0, 0, 0, 0};
        Util::Fq::GetPaintingRect(&painting);
        POINT tl = {newWindow.left, newWindow.top}, br = {newWindow.right, newWindow.bottom};
        if (!PtInRect(&painting, tl) || !PtInRect(&painting, br))
            ::InvalidateRect(hwnd, &newWindow, FALSE);
        POINT otl = {oldWindow.left, oldWindow.top}, obr = {oldWindow.right, oldWindow.bottom};
        if (!(PtInRect(&painting, otl) && PtInRect(&painting, obr)))
            ::InvalidateRect(hwnd, &oldWindow, FALSE);
        return;
    }
    // A frame shows nothing outside its parent, so both areas are cut down to the parent's window
    // rect before they are invalidated.
    if (m_parent) {
        RECT parentWindow = {0, 0, 0, 0};
        m_parent->GetWindowRect(&parentWindow);
        IntersectRect(&oldWindow, &oldWindow, &parentWindow);
        IntersectRect(&newWindow, &newWindow, &parentWindow);
    }
    ::InvalidateRect(hwnd, &oldWindow, FALSE);
    ::InvalidateRect(hwnd, &newWindow, TRUE);
}

RECT CFqFrame::GetWindowRectInternal() { return m_windowRect; }

void CFqFrame::SetWindowRectInternal(RECT r)
{
    if (SameRect(r, m_windowRect))
        return;
    RECT old = m_windowRect;
    m_windowRect = r;
    TouchPaintTree();
    // The message is sent only to frames that asked for it with SetNotifyWindowRect, and after the
    // new rect is stored, so a handler that reads the window rect gets the new one.
    if (m_notifyWindowRect) {
        tagRectChangeArg arg;
        FqInitFrameMsg(&arg, FQMSG_WINDOWRECTCHANGE);
        arg.rcOld = old;
        arg.rcNew = r;
        SendOwn(this, FqBaseArg(&arg), FALSE);
    }
}

// In the frame's own coordinates: a frame of 100 by 50 with padding {5, 2, 5, 3} gives {5, 2, 95,
// 47}.
RECT CFqFrame::GetClientRect()
{
    UpdateAutoSize();
    RECT r = {m_padding.left, m_padding.top, (m_rect.right - m_rect.left) - m_padding.right,
              (m_rect.bottom - m_rect.top) - m_padding.bottom};
    return r;
}

RECT CFqFrame::GetLocalRect()
{
    UpdateAutoSize();
    RECT r = {0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
    return r;
}

RECT CFqFrame::GetPaddingRect() { return m_padding; }

void CFqFrame::StorePadding(int left, int top, int right, int bottom)
{
    m_padding = {left, top, right, bottom};
    TouchPaintTree(); // the padding takes part in the clipping class
}

// Adds the parent's window origin to the frame's rect: {10, 10, 30, 20} under a parent at (100,
// 50) becomes {110, 60, 130, 70}. The parent's window rect must be up to date first, so updates
// have to run from the top down. Reading m_rect directly avoids starting an auto size here.
HRESULT CFqFrame::UpdateWindowRect()
{
    RECT r = m_rect;
    if (m_parent) {
        RECT parentWindow = {0, 0, 0, 0};
        m_parent->GetWindowRect(&parentWindow);
        r = OffsetBy(r, parentWindow.left, parentWindow.top);
    }
    SetWindowRectInternal(r);
    return S_OK;
}

HRESULT CFqFrame::get_rect(RECT *rect)
{
    if (!rect)
        return E_FAIL;
    *rect = GetRectInternal();
    return S_OK;
}

HRESULT CFqFrame::put_rect(RECT rect)
{
    SetRectInternal(rect);
    return S_OK;
}

HRESULT CFqFrame::SetRect(RECT rect) { return put_rect(rect); }

HRESULT CFqFrame::GetWindowRect(RECT *rect)
{
    if (!rect)
        return E_FAIL;
    *rect = GetWindowRectInternal();
    return S_OK;
}

HRESULT CFqFrame::GetScreenRect(RECT *rect)
{
    if (!rect)
        return E_FAIL;
    *rect = WindowToScreen(GetWindowRectInternal());
    return S_OK;
}

HRESULT CFqFrame::RectToScreen(RECT *rect)
{
    if (!rect)
        return E_FAIL;
    RECT own = GetRectInternal();
    *rect = WindowToScreen(OffsetBy(*rect, own.left, own.top));
    return S_OK;
}

RECT CFqFrame::WindowToScreen(RECT r)
{
    HWND hwnd = nullptr;
    IFqFrame *self = GetSelfFrame();
    if (self)
        self->GetHwnd(&hwnd);
    POINT tl = {r.left, r.top}, br = {r.right, r.bottom};
    // Window rects are client coordinates of the native window. While there is no window, the rect
    // is returned unconverted.
    if (hwnd) {
        ClientToScreen(hwnd, &tl);
        ClientToScreen(hwnd, &br);
    }
    return {tl.x, tl.y, br.x, br.y};
}

HRESULT CFqFrame::RelayoutSelf(int reason)
{
    IFqFrame *self = GetSelfFrame();
    return self ? self->Relayout(reason) : Relayout(reason);
}

void CFqFrame::InvalidateSelf(IFqFrame *self)
{
    if (self)
        self->Invalidate(nullptr);
    else
        Invalidate(nullptr);
}

// Unlike Invalidate, this does not ask whether the frame is visible or locked. put_hidden and
// put_alpha need that: a frame that has just vanished would be turned away by Invalidate, and its
// old picture would stay on the screen.
void CFqFrame::InvalidateWindowRect(IFqFrame *self)
{
    HWND hwnd = nullptr;
    if (self && SUCCEEDED(self->GetHwnd(&hwnd)) && hwnd)
        ::InvalidateRect(hwnd, &m_windowRect, FALSE);
}

// The rect is in the frame's own coordinates, and null means the whole frame. S_OK does not prove
// that something was invalidated: a visible but locked frame gives S_OK too, while an invisible
// frame or one without a window gives S_FALSE.
HRESULT CFqFrame::Invalidate(const RECT *rect)
{
    HWND hwnd = nullptr;
    BOOL visible = FALSE;
    IFqFrame *self = GetSelfFrame();
    if (self) {
        self->GetHwnd(&hwnd);
        self->IsVisible(&visible);
    } else {
        GetHwnd(&hwnd);
        IsVisible(&visible);
    }
    if (!visible)
        return S_FALSE;
    if (CheckLocked())
        return S_OK;
    if (!hwnd)
        return S_FALSE;
    RECT r = m_windowRect;
    if (rect)
        r = OffsetBy(*rect, m_windowRect.left, m_windowRect.top);
    ::InvalidateRect(hwnd, &r, FALSE);
    return S_OK;
}

HRESULT CFqFrame::Destroy()
{
    IFqElement *self = GetSelfElement(); // borrowed
    return self ? self->Detach() : Detach();
}

HRESULT CFqFrame::get_clientRect(RECT *rect)
{
    if (!rect)
        return E_FAIL;
    *rect = GetClientRect();
    return S_OK;
}

HRESULT CFqFrame::get_localRect(RECT *rect)
{
    if (!rect)
        return E_FAIL;
    *rect = GetLocalRect();
    return S_OK;
}

// ---- native window look-up

void CFqFrame::ParentLinkChanged()
{
    FqHoldRouteFrames();
    m_parentImplKnown = false;
    m_parentImpl = nullptr;
    // Building a tree from the top inserts frames that nothing below asked through yet: only their own
    // answer goes.
    if (m_answersBelow)
        TouchParentLinks();
    else
        m_windowFrameStamp = 0;
}

// Finds the nearest window frame above, or else the topmost frame; null means that this frame is
// the topmost itself. Each frame passed on the way keeps the answer. In W > A > B with W a window
// frame, asking from B stores W in both A and B, and a later question from another child of A
// stops at A.
atl::CComPtr<IFqFrame> CFqFrame::AnsweringFrame(bool *isWindow)
{
    *isWindow = false;
    // One comparison is enough to trust the kept answer, because a parent change that frames below
    // depend on starts a new generation.
    if (m_windowFrameStamp == g_parentLinkGeneration) {
        *isWindow = m_windowFrameIsWindow;
        return m_windowFrame;
    }
    // A window frame answers its own handle through its override; the walk starts above this frame
    // so that an override falling back to this one cannot recurse. Frames of other implementations
    // do not say when their parent changes: a chain through one is walked every time.
    std::vector<CFqFrame *> path(1, this);
    bool keep = true;
    atl::CComPtr<IFqFrame> found;
    atl::CComPtr<IFqFrame> current = m_parent;
    for (int steps = 1; current; ++steps) {
        if (FqFrameWalkTooDeep(steps, L"CFqFrame::GetHwnd"))
            return nullptr;
        found = current; // the topmost so far answers when no window frame is above
        if (IsWindowFrame(current)) {
            *isWindow = true;
            break;
        }
        CFqFrame *impl = FqFrameImpl(current);
        if (!impl) {
            keep = false;
        } else if (keep && impl->m_windowFrameStamp == g_parentLinkGeneration) {
            // From now on a parent change of that frame must make all kept answers stale, not just
            // its own.
            impl->m_answersBelow = true;
            if (impl->m_windowFrame) {
                found = impl->m_windowFrame;
                *isWindow = impl->m_windowFrameIsWindow;
            }
            break;
        } else {
            path.push_back(impl);
        }
        atl::CComPtr<IFqFrame> parent;
        current->GetParent(&parent);
        current = std::move(parent);
    }
    if (keep) {
        // The topmost frame, when it answers for the others, has nobody to ask itself.
        CFqFrame *top = found ? FqFrameImpl(found) : nullptr;
        for (CFqFrame *frame : path) {
            if (frame != this)
                frame->m_answersBelow = true;
            frame->m_windowFrame = frame == top ? nullptr : found.p;
            frame->m_windowFrameIsWindow = frame != top && *isWindow;
            frame->m_windowFrameStamp = g_parentLinkGeneration;
        }
    }
    return found;
}

// Serves GetHwnd and GetWinHwnd, which differ only in the interface method asked and the cache
// used. The method is called on the interface of the frame found, so a window frame's override
// replies. A topmost frame that is no window frame finds nobody above it, which ends the recursion
// with a null handle and E_FAIL.
HRESULT CFqFrame::FindWindowHandle(HRESULT (STDMETHODCALLTYPE IFqFrame::*query)(HWND *), HWND &cache, HWND *hwnd)
{
    if (!hwnd)
        return E_FAIL;
    // The cache is used only while the frame has no parent, so a frame taken out of the tree still
    // names the last window it was asked about. With a parent, the window is looked up.
    if (!m_parent && cache) {
        *hwnd = cache;
        return S_OK;
    }
    bool isWindow = false;
    atl::CComPtr<IFqFrame> answering = AnsweringFrame(&isWindow);
    if (!answering) {
        *hwnd = nullptr;
        return E_FAIL;
    }
    HRESULT hr = (answering->*query)(hwnd);
    // A handle from a topmost frame that is no window frame is passed on but not cached.
    if (isWindow)
        cache = *hwnd;
    return hr;
}

HRESULT CFqFrame::GetHwnd(HWND *hwnd) { return FindWindowHandle(&IFqFrame::GetHwnd, m_hwndCache, hwnd); }

HRESULT CFqFrame::GetWinHwnd(HWND *hwnd) { return FindWindowHandle(&IFqFrame::GetWinHwnd, m_winHwndCache, hwnd); }

HRESULT CFqFrame::GetHwnd2(HWND *hwnd)
{
    IFqFrame *self = GetSelfFrame();
    return self ? self->GetHwnd(hwnd) : GetHwnd(hwnd);
}

// ---- simple properties

HRESULT CFqFrame::get_padding(RECT *padding)
{
    if (!padding)
        return E_FAIL;
    *padding = GetPaddingRect();
    return S_OK;
}

HRESULT CFqFrame::put_padding(RECT padding)
{
    StorePadding(padding.left, padding.top, padding.right, padding.bottom);
    return S_OK;
}

HRESULT CFqFrame::get_anchor(BSTR *anchor)
{
    if (!anchor)
        return E_FAIL;
    return m_anchor.GetAnchor(anchor);
}

// Getters built from this macro answer exactly TRUE or FALSE, whatever nonzero value the field
// holds.
#define FQ_FLAG_GETTER(fn, field)  \
    HRESULT CFqFrame::fn(BOOL *v)  \
    {                              \
        if (!v)                    \
            return E_FAIL;         \
        *v = field ? TRUE : FALSE; \
        return S_OK;               \
    }
// Any nonzero value sets the flag. The next macro differs: only exactly 1 does, so a VARIANT_TRUE
// passed as -1 turns a flag on here but off there.
#define FQ_FLAG_SETTER_ANY(fn, field) \
    HRESULT CFqFrame::fn(BOOL v)      \
    {                                 \
        field = v ? TRUE : FALSE;     \
        return S_OK;                  \
    }
#define FQ_FLAG_SETTER_ONE(fn, field) \
    HRESULT CFqFrame::fn(BOOL v)      \
    {                                 \
        field = (v == 1);             \
        return S_OK;                  \
    }

#define FQ_VALUE_GETTER(fn, type, field) \
    HRESULT CFqFrame::fn(type *v)        \
    {                                    \
        if (!v)                          \
            return E_FAIL;               \
        *v = field;                      \
        return S_OK;                     \
    }
// A plain store that neither sends a message nor starts a new paint tree generation. A property
// that needs either must have a written-out setter.
#define FQ_VALUE_SETTER(fn, type, field) \
    HRESULT CFqFrame::fn(type v)         \
    {                                    \
        field = v;                       \
        return S_OK;                     \
    }

FQ_VALUE_GETTER(get_margin, RECT, m_margin)
FQ_VALUE_GETTER(get_maxAutoSize, SIZE, m_maxAutoSize)
FQ_VALUE_GETTER(get_location, POINT, m_location)
FQ_VALUE_GETTER(get_zOrder, int, m_zOrder)
FQ_VALUE_GETTER(get_ncHitTest, int, m_ncHitTest)
FQ_VALUE_GETTER(get_alpha, BYTE, m_alpha)
FQ_VALUE_GETTER(get_toolTipInitialTime, UINT, m_toolTipInitialTime)
FQ_VALUE_GETTER(get_toolTipAutoPopTime, UINT, m_toolTipAutoPopTime)

FQ_VALUE_SETTER(put_ncHitTest, int, m_ncHitTest)
FQ_VALUE_SETTER(put_toolTipInitialTime, UINT, m_toolTipInitialTime)
FQ_VALUE_SETTER(put_toolTipAutoPopTime, UINT, m_toolTipAutoPopTime)

FQ_FLAG_GETTER(get_hidden, m_hidden)
FQ_FLAG_GETTER(get_oleDrag, m_oleDrag)
FQ_FLAG_GETTER(get_dragSizing, m_dragSizing)
FQ_FLAG_GETTER(get_oleDrop, m_oleDrop)
FQ_FLAG_GETTER(get_dragMove, m_dragMove)
FQ_FLAG_GETTER(get_autoWidth, m_autoWidth)
FQ_FLAG_GETTER(get_autoHeight, m_autoHeight)
FQ_FLAG_GETTER(get_colorizeBackground, m_colorizeBackground)
FQ_FLAG_GETTER(get_doubleClick, m_doubleClick)
FQ_FLAG_GETTER(get_opaque, m_opaque)
FQ_FLAG_GETTER(get_enable, m_enable)
FQ_FLAG_GETTER(get_client, m_client)
FQ_FLAG_GETTER(GetNotifyWindowRect, m_notifyWindowRect)
FQ_FLAG_GETTER(get_fillPaddingDraw, m_fillPaddingDraw)
FQ_FLAG_GETTER(GetMarkFlag, m_markFlag)
FQ_FLAG_GETTER(get_transparent, m_transparent)
FQ_FLAG_GETTER(GetAuxFlag, m_auxFlag)
FQ_FLAG_GETTER(IsLayoutSuspended, m_layoutSuspended)
FQ_FLAG_GETTER(get_parentEnable, m_parentEnable)
FQ_FLAG_GETTER(get_drawCacheFlag, m_drawCacheFlag)

FQ_FLAG_SETTER_ANY(put_dragSizing, m_dragSizing)
FQ_FLAG_SETTER_ANY(put_transparent, m_transparent)
FQ_FLAG_SETTER_ANY(put_colorizeBackground, m_colorizeBackground)

HRESULT CFqFrame::put_clipChild(int value)
{
    // 4 leaves the decision to get_clipChild. 0 and 1 are lasting choices that a later change of
    // background or padding draw does not reset.
    m_clipChild = value;
    TouchPaintTree();
    return S_OK;
}

HRESULT CFqFrame::put_drawCacheFlag(BOOL cached)
{
    m_drawCacheFlag = cached ? TRUE : FALSE;
    TouchPaintTree();
    return S_OK;
}

FQ_FLAG_SETTER_ANY(SetAuxFlag, m_auxFlag)
FQ_FLAG_SETTER_ANY(SuspendLayout, m_layoutSuspended)
FQ_FLAG_SETTER_ONE(put_oleDrop, m_oleDrop)
FQ_FLAG_SETTER_ONE(put_doubleClick, m_doubleClick)
FQ_FLAG_SETTER_ONE(put_fillPaddingDraw, m_fillPaddingDraw)
FQ_FLAG_SETTER_ONE(SetMarkFlag, m_markFlag)
FQ_FLAG_SETTER_ONE(SetNotifyWindowRect, m_notifyWindowRect)

HRESULT CFqFrame::put_oleDrag(BOOL v)
{
    m_oleDrag = v ? TRUE : FALSE;
    // OLE dragging and moving by drag exclude each other: switching one on switches the other off,
    // here and in put_dragMove. Both may be off.
    if (m_oleDrag)
        m_dragMove = FALSE;
    return S_OK;
}

HRESULT CFqFrame::put_dragMove(BOOL v)
{
    m_dragMove = (v == 1);
    if (m_dragMove)
        m_oleDrag = FALSE;
    return S_OK;
}

// Only stores the number and announces it; the position in the parent's child list is not changed
// here. Without an owner the message is not sent.
HRESULT CFqFrame::put_zOrder(int z)
{
    if (z == m_zOrder)
        return S_OK;
    m_zOrder = z;
    tagZOrderChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_ZORDERCHANGE);
    arg.pFrame = GetSelfFrame();
    SendSelf(arg.pFrame, FqBaseArg(&arg), FALSE);
    return S_OK;
}

HRESULT CFqFrame::get_reportId(BSTR *id)
{
    if (!id)
        return E_FAIL;
    if (!m_reportId.IsEmpty())
        *id = SysAllocString(m_reportId);
    return S_OK;
}

HRESULT CFqFrame::put_reportId(BSTR id)
{
    m_reportId = id;
    return S_OK;
}

HRESULT CFqFrame::get_shown(int *shown)
{
    if (!shown)
        return E_FAIL;
    *shown = m_shown ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqFrame::get_sizeAsParent(BOOL *) { return E_NOTIMPL; }

// Takes the ShowWindow commands 0 to 11 but tells only two cases apart: SW_HIDE hides, and any
// other command, SW_MINIMIZE included, shows the frame.
HRESULT CFqFrame::SetShowState(UINT command)
{
    if (command > 11)
        return E_FAIL;
    IFqFrame *self = GetSelfFrame();
    BOOL hide = command == SW_HIDE ? 1 : 0;
    if (self)
        self->put_hidden(hide);
    else
        put_hidden(hide);
    return S_OK;
}

HRESULT CFqFrame::ReservedFrameOperation(void *, void *, void *, void *, void *, void *, void *, void *)
{
    return S_OK;
}

// ---- visibility and enable state

HRESULT CFqFrame::IsVisible(BOOL *visible)
{
    // m_shown already carries the state inherited from above, so no walk up the parents is needed.
    // An alpha of 0 counts as invisible.
    if (!visible)
        return E_FAIL;
    *visible = (!m_hidden && m_shown && m_alpha != 0) ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqFrame::IsEnabled(BOOL *enabled)
{
    if (!enabled)
        return E_FAIL;
    *enabled = (m_enable && m_parentEnable) ? TRUE : FALSE;
    return S_OK;
}

// Carries the effective state of this frame down the tree level by level, the enabled state or the
// visible one. A child is queued only if its own effective state changed: one that is disabled
// itself gets the new inherited flag, but its children already have the right one.
// put_parentEnable does not pass anything on, so it is this queue that brings an enable change to
// grandchildren.
void CFqFrame::PropagateState(bool enable)
{
    std::deque<atl::CComPtr<IFqFrame>> queue;
    IFqFrame *self = GetSelfFrame(); // borrowed
    if (!self)
        return;
    queue.push_back(self);
    while (!queue.empty()) {
        // Held by reference, because handlers called for a child may take frames out of the tree
        // meanwhile.
        atl::CComPtr<IFqFrame> frame = std::move(queue.front());
        queue.pop_front();
        BOOL v = enable ? FrameEnabled(frame) : FrameVisible(frame);
        int count = 0;
        frame->GetChildCount(&count);
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IFqFrame> child;
            // The count was read before the loop, and a handler may have shortened the list since,
            // so a missing child ends the loop.
            if (FAILED(frame->GetChild(i, &child)) || !child)
                break;
            int current = 0;
            if (enable) {
                BOOL pe = FALSE;
                child->get_parentEnable(&pe);
                current = pe;
            } else {
                child->get_shown(&current);
            }
            // get_shown answers an int, so the flag is reduced to TRUE or FALSE before it is
            // compared with the BOOL.
            if ((current ? TRUE : FALSE) != v) {
                BOOL before = enable ? FrameEnabled(child) : FrameVisible(child);
                if (enable)
                    child->put_parentEnable(v);
                else
                    child->put_shown(v);
                BOOL after = enable ? FrameEnabled(child) : FrameVisible(child);
                if (before != after) {
                    queue.push_back(child);
                    // The native window does not follow the frame's flags by itself and is
                    // switched here.
                    if (IsWindowFrame(child)) {
                        HWND hwnd = nullptr;
                        child->GetHwnd(&hwnd);
                        if (hwnd && ::IsWindow(hwnd)) {
                            if (enable)
                                ::EnableWindow(hwnd, after);
                            else
                                ::ShowWindow(hwnd, after ? SW_SHOWNA : SW_HIDE);
                        }
                    }
                }
            }
        }
    }
}

HRESULT CFqFrame::put_hidden(BOOL hidden)
{
    if (hidden == (BOOL)m_hidden)
        return S_OK;
    m_hidden = (hidden == 1);
    TouchPaintTree();
    if (m_hidden)
        UpdateToolTip(FALSE);
    // Runs before the message is sent, so a handler finds the whole subtree in its new state.
    PropagateState(false);
    tagStateChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_HIDDENCHANGE);
    arg.dwValue = m_hidden;
    IFqFrame *self = GetSelfFrame();
    SendOwn(this, FqBaseArg(&arg), FALSE);
    InvalidateWindowRect(self);
    return S_OK;
}

HRESULT CFqFrame::put_shown(int shown)
{
    BYTE value = shown > 0 ? TRUE : FALSE;
    if (value == m_shown)
        return S_OK;
    IFqFrame *self = GetSelfFrame();
    BOOL before = FALSE, after = FALSE;
    IsVisible(&before);
    m_shown = value;
    TouchPaintTree();
    tagStateChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_INHERITEDSHOWCHANGE);
    arg.dwValue = (DWORD)shown;
    SendOwn(this, FqBaseArg(&arg), TRUE);
    if (self)
        self->IsVisible(&after);
    else
        IsVisible(&after);
    if (!after)
        UpdateToolTip(FALSE);
    // Only an effective change goes further down. If this frame is hidden by its own flag, before
    // and after are both FALSE and the children already have that state. The loop runs over a
    // snapshot because handlers may change the child list.
    if (before != after) {
        const std::vector<atl::CComPtr<IFqFrame>> children = m_children.Snapshot();
        for (IFqFrame *child : children)
            child->put_shown(after);
    }
    return S_OK;
}

HRESULT CFqFrame::put_alpha(BYTE alpha)
{
    // An opaque frame stays at 255; put_opaque must be switched off before alpha can change.
    if (m_opaque)
        return S_OK;
    if (alpha == m_alpha)
        return S_OK;
    BYTE old = m_alpha;
    m_alpha = alpha;
    TouchPaintTree();
    tagAlphaChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_ALPHACHANGE);
    arg.dwAlpha = alpha;
    IFqFrame *self = GetSelfFrame();
    SendOwn(this, FqBaseArg(&arg), FALSE);
    // Only reaching or leaving 0 changes visibility. Going from 255 to 128 ends here, while 255 to
    // 0 goes on to the children and the window area.
    if (old != 0 && alpha != 0)
        return S_OK;
    PropagateState(false);
    InvalidateWindowRect(self);
    return S_OK;
}

HRESULT CFqFrame::put_opaque(BOOL value)
{
    // Alpha has to be raised before the flag is set, because put_alpha ignores calls once m_opaque
    // is on.
    if (value == 1 && m_alpha != 255) {
        IFqFrame *self = GetSelfFrame();
        if (self)
            self->put_alpha(255);
        else
            put_alpha(255);
    }
    m_opaque = (value == 1);
    return S_OK;
}

HRESULT CFqFrame::put_enable(BOOL enable)
{
    IFqFrame *self = GetSelfFrame();
    if (enable != (BOOL)m_enable) {
        m_enable = (enable == 1);
        PropagateState(true);
        tagStateChangeArg arg;
        FqInitFrameMsg(&arg, FQMSG_ENABLECHANGE);
        arg.dwValue = m_enable;
        SendOwn(this, FqBaseArg(&arg), FALSE);
    }
    // Runs even if the state did not change, so setting the same value still requests a repaint.
    InvalidateSelf(self);
    return S_OK;
}

HRESULT CFqFrame::put_parentEnable(BOOL enable)
{
    // There is no test for an unchanged value here: the message goes out on each call.
    // PropagateState calls this only when the value differs.
    m_parentEnable = (enable == 1);
    tagStateChangeArg arg;
    FqInitFrameMsg(&arg, FQMSG_INHERITEDENABLECHANGE);
    arg.dwValue = (DWORD)enable;
    SendOwn(this, FqBaseArg(&arg), TRUE);
    return S_OK;
}

HRESULT CFqFrame::put_client(BOOL client)
{
    m_client = (client == 1);
    InvalidateSelf(GetSelfFrame());
    return S_OK;
}

namespace {
// The caller gets a reference of its own. noOut exists because the two getters report a missing
// out pointer with different codes.
HRESULT CopyDraw(const atl::CComPtr<IFqDraw> &draw, IFqDraw **out, HRESULT noOut)
{
    if (!out)
        return noOut;
    return draw.CopyTo(out);
}
} // namespace

HRESULT CFqFrame::put_background(IFqDraw *draw)
{
    // The new draw may be of another opacity class, so a derived 2 or 3 goes back to 4 and is
    // worked out on the next read. 0 and 1 stay.
    if (m_clipChild != 0 && m_clipChild != 1)
        m_clipChild = 4;
    m_background = draw;
    TouchPaintTree();
    tagBaseArg40 arg;
    InitBaseArg40(&arg);
    arg.dwMsgId = FQMSG_BACKGROUNDCHANGE;
    SendOwn(this, reinterpret_cast<tagBaseArg *>(&arg), FALSE);
    return S_OK;
}

HRESULT CFqFrame::get_background(IFqDraw **draw)
{
    return CopyDraw(m_background, draw, E_FAIL);
}

HRESULT CFqFrame::put_paddingDraw(IFqDraw *draw)
{
    m_paddingDraw = draw;
    // Same reset as in put_background, but no message is sent for the padding draw.
    if (m_clipChild != 0 && m_clipChild != 1)
        m_clipChild = 4;
    TouchPaintTree();
    return S_OK;
}

HRESULT CFqFrame::get_paddingDraw(IFqDraw **draw)
{
    return CopyDraw(m_paddingDraw, draw, E_INVALIDARG);
}

namespace {
// Opacity class of a draw object for the clipChild decision (window painting classifies): 2 covers
// opaquely, 3 does not (also no draw), 4 not known yet.
int DrawOpacityClass(IFqDraw *draw) { return GetDrawOpacityClass(draw); }
} // namespace

HRESULT CFqFrame::get_clipChild(int *value)
{
    if (!value)
        return E_FAIL;
    // The result is stored, so the draws are asked only while the class is 4. If one of them is
    // not known yet, the value stays 4 and the next read tries again.
    if (m_clipChild == 4) {
        int a = DrawOpacityClass(m_background);
        // Without padding the background alone decides. Otherwise both draws must cover: an opaque
        // background (2) with no padding draw (3) gives 2 for zero padding, but 3 for padding {5,
        // 0, 0, 0}, as the strip on the left is not covered.
        if (m_padding.left <= 0 && m_padding.top <= 0 && m_padding.right <= 0 && m_padding.bottom <= 0) {
            m_clipChild = a;
        } else {
            int b = DrawOpacityClass(m_paddingDraw);
            if (a == 4 || b == 4)
                m_clipChild = 4;
            else if (a == 2 && b == 2)
                m_clipChild = 2;
            else
                m_clipChild = 3;
        }
    }
    *value = m_clipChild;
    return S_OK;
}
