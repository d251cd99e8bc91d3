/*
 * Adds the behaviour of an interactive control to a frame: backgrounds by state, events, keyboard
 * focus and shortcuts. HandleFrameMsg turns messages addressed to this control into events and
 * state changes, and ModifyState picks the drawing for the new state and hands it to the blend.
 * Tab behaviour sits in a focus supporter that is made on demand and belongs to the nearest
 * ancestor control with one, so detaching, reparenting and Uninit must keep that link up to date.
 * Focus and shortcut calls pass the owning COM object from GetSelfControl, not this implementation
 * object.
 */
#include "CFqControl.h"

#include <deque>
#include <utility>

#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "elements/base/FqElementIids.h"
#include "elements/frames/FqFrameIids.h"
#include "FqWin.h"
#include "jv/JvData.h"
#include "runtime/FqComClass.h"
#include "runtime/FqGuid.h"
#include "atl/ComPtr.h"
#include "elements/frames/FqFrameChildren.h"

namespace {

// The focus outline: half transparent, one pixel inside the control.
const BYTE kFocusRectAlpha = 128;
const int kFocusRectInset = 1;

atl::CComPtr<IFqControl> AsControl(IUnknown *object)
{
    atl::CComPtr<IFqControl> control;
    control.QueryFrom(object);
    return control;
}

// May return null; the event is then fired without arguments.
atl::CComPtr<IJvData> NewBag()
{
    atl::CComPtr<IJvData> bag;
    bag.KeepIfSucceeded(Util::Data::CreateJvData(&bag));
    return bag;
}

} // namespace

CFqControl::CFqControl()
    : m_events(this), m_acceptFocus(FALSE), m_showFocusRect(FALSE), m_state(0), m_frozen(0), m_animate(FALSE)
{
}

CFqControl::~CFqControl()
{
    m_focusSupporter = nullptr;
    std::map<int, atl::CComPtr<IFqDraw>> draws;
    // The map is emptied before the drawings are released, so code run by a release finds no
    // half-cleared table.
    draws.swap(m_stateDraws);
    for (auto &entry : draws)
        entry.second = nullptr; // in state order
    m_focusNavigator = nullptr;
}

IFqControl *CFqControl::GetSelfControl()
{
    if (!m_owner)
        return nullptr;
    // Borrowed: the owner holds it.
    return AsControl(m_owner);
}

HRESULT CFqControl::FireEvent(int eventId, IJvData *args)
{
    return m_events.FireEvent(eventId, args);
}

atl::CComPtr<IFqWinFocus> CFqControl::GetWinFocus()
{
    // The root is looked up on each call because the control can move to another tree. The result
    // is null without a root or when the root offers no focus interface.
    atl::CComPtr<IFqFrame> root;
    if (FAILED(GetRootFrame(&root)) || !root)
        return nullptr;
    atl::CComPtr<IFqWinFocus> focus;
    focus.QueryFrom(root);
    return focus;
}

HRESULT CFqControl::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqFrame::AttachTo(host, metadata);
    if (FAILED(hr)) {
        // A failed attach is undone through the full Detach, which fires the detached event
        // although no attached event was fired.
        Detach();
        return hr;
    }
    FireEvent(FQEVT_ATTACHED, nullptr);
    return S_OK;
}

HRESULT CFqControl::Detach()
{
    // Listeners are told first, while the control is still in its tree. The tab stop must also go
    // before the base Detach, because GetFocusTarget finds the enclosing scope by climbing the
    // parents. The supporter itself is kept until Uninit.
    FireEvent(FQEVT_DETACHED, nullptr);
    atl::CComPtr<IFqFocusSupporter> enclosing;
    if (m_focusSupporter && SUCCEEDED(GetFocusTarget(&enclosing)) && enclosing)
        enclosing->RemoveTabStop(m_focusSupporter);
    enclosing = nullptr;
    return CFqFrame::Detach();
}

HRESULT CFqControl::Uninit()
{
    if (m_focusSupporter) {
        m_focusSupporter->DetachFromParent();
        m_focusSupporter = nullptr;
    }
    m_background = nullptr;
    m_events.ClearEventListeners();
    return CFqFrame::Uninit();
}

HRESULT CFqControl::SetParent(IFqFrame *parent)
{
    // The old scope has to be found before the base class changes the parent; afterwards the same
    // lookup would climb from the new one.
    atl::CComPtr<IFqFocusSupporter> enclosing;
    if (m_focusSupporter && SUCCEEDED(GetFocusTarget(&enclosing)) && enclosing)
        enclosing->RemoveTabStop(m_focusSupporter);
    enclosing = nullptr;
    HRESULT hr = CFqFrame::SetParent(parent);
    if (FAILED(hr))
        return hr;
    if (m_focusSupporter && parent) {
        // Registers again, now with the new parent's scope.
        UINT order = 0;
        m_focusSupporter->get_tabOrder(&order);
        m_focusSupporter->put_tabOrder(order);
    }
    return hr;
}

HRESULT CFqControl::ParseAttributes(IJvData *node)
{
    // A missing node is no failure: nothing is read and the present settings stay.
    if (!node)
        return S_FALSE;
    CFqFrame::ParseAttributes(node);
    IFqControl *self = GetSelfControl();

    FqAttributeReader read(node);
    read.UInt(L"tabOrder", FqSetThrough(self, &IFqControl::put_tabOrder, this, &CFqControl::put_tabOrder));
    read.Bool(L"tabStop", FqSetThrough(self, &IFqControl::put_tabStop, this, &CFqControl::put_tabStop));
    read.Bool(L"tabGroup", FqSetThrough(self, &IFqControl::put_tabGroup, this, &CFqControl::put_tabGroup));
    read.Bool(L"animate", [this](BOOL v) { m_animate = v != FALSE; });
    read.Text(L"shortcut", FqSetThrough(self, &IFqControl::put_shortcut, this, &CFqControl::put_shortcut));
    static const FqAttributeReader::StateDraw backgrounds[] = {
        {L"normalBackground", 0, FQSTATE_VISUAL_MASK},
        {L"highlightBackground", FQSTATE_HIGHLIGHT, FQSTATE_VISUAL_MASK},
        {L"pushedBackground", FQSTATE_PUSHED, FQSTATE_VISUAL_MASK},
    };
    read.StateDraws(backgrounds, [this](int key, int mask, IFqDraw *draw) {
        SetStateDraw(key, draw, mask);
        InvalidateAutoSize();
    });
    return S_OK;
}

HRESULT CFqControl::GetParentControl(IFqControl **parent)
{
    if (!parent)
        return E_FAIL;
    atl::CComPtr<IFqFrame> frame;
    GetParent(&frame);
    for (int steps = 1; frame; ++steps) {
        // The step count ends a walk that would otherwise not finish, such as one through a cycle
        // of parents.
        if (FqFrameWalkTooDeep(steps, L"CFqControl::GetParentControl"))
            return E_FAIL;
        if (atl::CComPtr<IFqControl> control = AsControl(frame)) {
            *parent = control.Detach();
            return S_OK;
        }
        // The parent goes into a second pointer so that the current frame stays referenced while
        // it is being asked.
        atl::CComPtr<IFqFrame> up;
        frame->GetParent(&up);
        frame = std::move(up);
    }
    return E_FAIL;
}

HRESULT CFqControl::NavigateFocus(IFqControl *current, IFqControl **previous)
{
    if (m_focusNavigator)
        return m_focusNavigator->NavigateFocus(GetSelfControl(), current, previous);
    return E_NOTIMPL;
}

HRESULT CFqControl::GetNextChildControl(IFqControl *current, IFqControl **next)
{
    // A navigator takes over completely, argument checks included. Without one, the attached
    // children are searched in their stored order and those that are not controls are skipped.
    // With a plain frame, A and B attached, current A is at index 1, the search starts at 2 and
    // gives B; after B the answer is E_FAIL. A null current starts at the first child.
    if (m_focusNavigator)
        return m_focusNavigator->GetNextChildControl(GetSelfControl(), current, next);
    if (!next)
        return E_FAIL;
    if (m_attached.empty())
        return E_NOTIMPL;
    size_t start = 0;
    if (current) {
        size_t i = 0;
        // Compared by object identity, since pointers to different interfaces of one COM object
        // can differ.
        while (i < m_attached.size() && !atl::IsSameObject(m_attached[i], current))
            ++i;
        if (i == m_attached.size())
            return E_NOTIMPL;
        start = i + 1;
    }
    for (size_t i = start; i < m_attached.size(); ++i) {
        if (atl::CComPtr<IFqControl> control = AsControl(m_attached[i])) {
            *next = control.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqControl::GetTabHelper(IFqFocusSupporter **supporter)
{
    if (!supporter)
        return E_FAIL;
    // Having no supporter is still S_OK with the output untouched, so callers must start with a
    // null pointer and test that instead of the result.
    if (m_focusSupporter)
        m_focusSupporter.CopyTo(supporter);
    return S_OK;
}

HRESULT CFqControl::ReservedQuery(void **reserved)
{
    return reserved ? S_OK : E_FAIL;
}

HRESULT CFqControl::GetFocusTarget(IFqFocusSupporter **supporter)
{
    if (!supporter)
        return E_FAIL;
    // The search starts at the parent, so the control's own supporter is never the answer.
    atl::CComPtr<IFqControl> control;
    if (FAILED(GetParentControl(&control)))
        return E_FAIL;
    while (control) {
        atl::CComPtr<IFqFocusSupporter> found;
        control->GetTabHelper(&found);
        if (found) {
            *supporter = found.Detach();
            return S_OK;
        }
        atl::CComPtr<IFqControl> up;
        up.KeepIfSucceeded(control->GetParentControl(&up));
        control = std::move(up);
    }
    return E_FAIL;
}

HRESULT CFqControl::ModifyState(int bits, int mask, BOOL fade)
{
    // Without the animate setting every change is immediate, whatever the caller asks for.
    if (!m_animate)
        fade = FALSE;
    int old = m_state;
    m_state = (old & ~mask) | bits;
    // While frozen, the new state bits are still recorded and a repaint still requested; just the
    // choice of drawing waits for UnfreezeState.
    if (!m_frozen) {
        atl::CComPtr<IFqDraw> draw;
        // The exact state is tried first, then ever fewer low bits. With a drawing stored for 0
        // alone, state 0x10 misses under the first three masks and matches under 0xF. A key stored
        // with a null drawing counts as found and ends the search; if no key matches, the blend is
        // switched to null.
        for (int keyMask : {0xFFFF, 0x3F, 0x1F, 0xF}) {
            auto found = m_stateDraws.find(m_state & keyMask);
            if (found != m_stateDraws.end()) {
                draw = found->second;
                break;
            }
        }
        m_stateBlend.SwitchTo(draw, fade);
    }
    if (m_state != old)
        Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqControl::SetStateDraw(int state, IFqDraw *draw, int mask)
{
    auto bind = [this](int key, IFqDraw *value) { m_stateDraws[key] = value; };
    bind(state, draw);
    // The drawing is also stored under the masked state: state 0x12 with mask 3 fills keys 0x12
    // and 2. A masked value of 0 is left out, because it would overwrite the normal drawing.
    if ((state & mask) != 0)
        bind(state & mask, draw);
    // This leaves the state bits as they are; the call repeats the lookup so that a drawing for
    // the present state is taken up at once.
    if ((m_state & mask) == state)
        ModifyState(state, mask, FALSE);
    return S_OK;
}

void CFqControl::FreezeState()
{
    m_frozen = 1;
}

void CFqControl::UnfreezeState()
{
    m_frozen = 0;
    // Mask -1 clears every bit and the same bits are put back, so the state stays equal and just
    // the drawing catches up, with a fade if animation is on.
    ModifyState(m_state, -1, TRUE);
}

HRESULT CFqControl::SetFocus()
{
    atl::CComPtr<IFqWinFocus> focus = GetWinFocus();
    if (!focus)
        return E_FAIL;
    HRESULT hr = focus->SetFocusFrame(GetSelfControl());
    return hr;
}

BOOL CFqControl::HasFocus()
{
    atl::CComPtr<IFqFrame> root;
    if (SUCCEEDED(GetRootFrame(&root)) && root) {
        HWND hwnd = nullptr;
        HRESULT hr = root->GetHwnd(&hwnd);
        // The root remembers its focus control while another window is active, so that control
        // counts as focused only in the active window. If no window handle can be had, this test
        // is skipped.
        if (SUCCEEDED(hr) && hwnd != ::GetActiveWindow())
            return FALSE;
    }
    atl::CComPtr<IFqWinFocus> focus = GetWinFocus();
    if (!focus)
        return FALSE;
    atl::CComPtr<IFqControl> frame;
    focus->GetFocusFrame(&frame);
    BOOL mine = frame && atl::IsSameObject(frame, GetSelfControl());
    return mine;
}

HRESULT CFqControl::DoDefaultAction(DWORD value)
{
    tagBaseArg24 arg;
    FqInitFrameMsg(&arg, FQMSG_DEFAULTACTION);
    // The action travels as a frame message to the control itself, so it is carried out by
    // whatever handles that message. The handled flag and result are not passed on to the caller.
    arg.dwParam[0] = value;
    BOOL handled = FALSE;
    LRESULT result = 0;
    return Util::Fq::DispatchFrameMsg(GetSelfFrame(), FqBaseArg(&arg), &handled, &result, FALSE);
}

HRESULT CFqControl::SetMnemonicFromText(BSTR text)
{
    if (!text)
        return S_OK;
    const wchar_t *amp = wcschr(text, L'&');
    // A text without a mnemonic leaves an existing shortcut alone.
    if (!amp || !amp[1])
        return S_OK;
    wchar_t shortcut[] = L"Alt+?";
    // Index 4 is the question mark: "Save &As" gives "Alt+A".
    shortcut[4] = amp[1];
    CJvBSTR bstr(shortcut);
    IFqControl *self = GetSelfControl();
    // Goes through the COM object when there is one, so that an override there gets the call.
    self ? self->put_shortcut(bstr) : put_shortcut(bstr);
    return S_OK;
}

HRESULT CFqControl::ShowFocusRect()
{
    // A request without focus is dropped, not remembered. The next focus change clears the flag
    // again in HandleFrameMsg.
    if (HasFocus())
        m_showFocusRect = TRUE;
    return S_OK;
}

void CFqControl::PaintFocusRect(tagBaseArg *record)
{
    // A shorter record does not reach as far as a paint record's fields, so the canvas must not be
    // read from it.
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    atl::CComPtr<IFqDraw> outline;
    FqCreateComInstance(FqClass_CFqCoFocusDraw, outline);
    atl::CComPtr<IFqBlendDraw> blend;
    if (FAILED(Util::Fq::CreateObject(IID_IFqBlendDraw, blend)))
        blend.Detach();
    if (!outline || !blend)
        return;
    blend->put_foreground(outline);
    blend->put_alpha(kFocusRectAlpha);
    const RECT own = GetLocalRect();
    // A local rectangle of 0, 0, 100, 20 gives an outline at 1, 1, 99, 19.
    const RECT rect = {own.left + kFocusRectInset, own.top + kFocusRectInset, own.right - kFocusRectInset,
                       own.bottom - kFocusRectInset};
    blend->Draw(canvas, &rect);
}

HRESULT CFqControl::get_state(int *state)
{
    if (!state)
        return E_FAIL;
    *state = m_state;
    return S_OK;
}

// Makes this control a tab scope and takes over the scopes below it that belonged to the enclosing
// one. If creation fails the member stays null, which is why the setters test it again after
// calling this.
void CFqControl::EnsureFocusSupporter()
{
    if (m_focusSupporter)
        return;
    atl::CComPtr<IFqFocusSupporter> enclosing;
    enclosing.KeepIfSucceeded(GetFocusTarget(&enclosing));
    atl::CComPtr<IFqFocusSupporter> created;
    if (FAILED(Util::Fq::CreateObject(IID_IFqFocusSupporter, created)) ||
        !created)
        return;
    m_focusSupporter = std::move(created);
    m_focusSupporter->SetOwnerControl(GetSelfControl());

    // Breadth first; a control with its own scope is moved here and not descended into.
    std::deque<atl::CComPtr<IFqFrame>> queue;
    auto enqueueChildren = [&queue](IFqFrame *frame) {
        // The queue holds references, so the frames outlive calls made into other controls during
        // the walk.
        FqForEachChild(frame, [&queue](IFqFrame *child) { queue.emplace_back(child); });
    };
    if (IFqFrame *self = GetSelfFrame()) // borrowed
        enqueueChildren(self);
    while (!queue.empty()) {
        atl::CComPtr<IFqFrame> frame = std::move(queue.front());
        queue.pop_front();
        atl::CComPtr<IFqFocusSupporter> scope;
        if (atl::CComPtr<IFqControl> control = AsControl(frame))
            control->GetTabHelper(&scope);
        if (scope) {
            UINT order = 0;
            // The order is read before the scope leaves its old list, so it keeps its place number
            // in the new one. Removing before adding keeps it from being listed in both.
            scope->get_tabOrder(&order);
            if (enclosing)
                enclosing->RemoveTabStop(scope);
            m_focusSupporter->AddTabStop(scope, &order);
        } else {
            enqueueChildren(frame);
        }
    }
}

HRESULT CFqControl::get_tabStop(BOOL *stop)
{
    // Without a supporter the output is not written, so the caller's initial value stands.
    if (!m_focusSupporter)
        return S_OK;
    return m_focusSupporter->get_tabStop(stop);
}

HRESULT CFqControl::put_tabStop(BOOL stop)
{
    // Turning the stop off needs no supporter, so none is made for it. A supporter that could not
    // be made is not reported either.
    if (stop)
        EnsureFocusSupporter();
    if (!m_focusSupporter)
        return S_OK;
    m_focusSupporter->SetOwnerControl(GetSelfControl());
    m_focusSupporter->put_tabStop(stop);
    return S_OK;
}

HRESULT CFqControl::get_tabOrder(UINT *order)
{
    if (!m_focusSupporter)
        return E_FAIL;
    return m_focusSupporter->get_tabOrder(order);
}

HRESULT CFqControl::put_tabOrder(UINT order)
{
    // Order 0 is what a control without a supporter has anyway; any other number needs one to
    // store it.
    if (!m_focusSupporter && order != 0)
        EnsureFocusSupporter();
    if (!m_focusSupporter)
        return S_OK;
    m_focusSupporter->SetOwnerControl(GetSelfControl());
    m_focusSupporter->put_tabOrder(order);
    return S_OK;
}

HRESULT CFqControl::get_tabGroup(BOOL *group)
{
    if (!m_focusSupporter)
        return E_FAIL;
    return m_focusSupporter->get_tabGroup(group);
}

HRESULT CFqControl::put_tabGroup(BOOL group)
{
    if (group)
        EnsureFocusSupporter();
    if (!m_focusSupporter)
        return S_OK;
    m_focusSupporter->SetOwnerControl(GetSelfControl());
    m_focusSupporter->put_tabGroup(group);
    return S_OK;
}

HRESULT CFqControl::put_shortcut(BSTR text)
{
    atl::CComPtr<IFqFrame> root;
    // Shortcuts are kept by the window at the root, so this fails for a control that is not yet in
    // a window's tree.
    if (FAILED(GetRootFrame(&root)) || !root)
        return E_FAIL;
    atl::CComPtr<IFqWin> win;
    HRESULT hr = win.QueryFrom(root);
    if (FAILED(hr) || !win)
        return E_FAIL;
    if (text && text[0])
        win->AddShortcut(text, GetSelfControl());
    else
        win->RemoveShortcut(GetSelfControl());
    return S_OK;
}

HRESULT CFqControl::put_normalBackground(IFqDraw *draw)
{
    SetStateDraw(0, draw, FQSTATE_VISUAL_MASK);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqControl::put_highlightBackground(IFqDraw *draw)
{
    SetStateDraw(FQSTATE_HIGHLIGHT, draw, FQSTATE_VISUAL_MASK);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqControl::put_pushedBackground(IFqDraw *draw)
{
    SetStateDraw(FQSTATE_PUSHED, draw, FQSTATE_VISUAL_MASK);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqControl::get_animate(BOOL *animate)
{
    if (!animate)
        return E_FAIL;
    *animate = m_animate;
    return S_OK;
}

HRESULT CFqControl::put_animate(BOOL animate)
{
    m_animate = animate != FALSE;
    return S_OK;
}

HRESULT CFqControl::SetFocusNavigator(IFqFocusNavigator *navigator)
{
    // Both NavigateFocus and GetNextChildControl ask this object first; null brings back their
    // built-in answers.
    m_focusNavigator = navigator;
    return S_OK;
}

HRESULT CFqControl::put_acceptFocus(BOOL accept)
{
    m_acceptFocus = accept != FALSE;
    return S_OK;
}

HRESULT CFqControl::get_acceptFocus(BOOL *accept)
{
    if (!accept)
        return E_FAIL;
    // The answer combines the stored wish with the enabled state, so a disabled control refuses
    // focus without losing its setting. TRUE stands if get_enable writes nothing.
    BOOL enable = TRUE;
    get_enable(&enable);
    *accept = m_acceptFocus && enable;
    return S_OK;
}

HRESULT CFqControl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute)
{
    // Messages for another target go straight to the base class, so a click on a child fires no
    // event here.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);

    auto firePoint = [&](std::initializer_list<int> events) {
        // All events in the list share one bag, so a change a listener makes to it is seen by the
        // next event.
        atl::CComPtr<IJvData> bag = NewBag();
        if (bag) {
            Util::Metadata::Put(bag, L"nX", static_cast<int>(record->dwParam[0]));
            Util::Metadata::Put(bag, L"nY", static_cast<int>(record->dwParam[1]));
        }
        for (int id : events)
            FireEvent(id, bag);
    };
    auto fireKey = [&](int eventId) {
        const tagKeyArg *key = reinterpret_cast<const tagKeyArg *>(record);
        atl::CComPtr<IJvData> bag = NewBag();
        if (bag) {
            Util::Metadata::Put(bag, L"dwVirtualKey", key->dwVirtualKey);
            Util::Metadata::Put(bag, L"nRepeat", key->nRepeat);
            Util::Metadata::PutBOOL(bag, L"bDown", key->dwDown);
            Util::Metadata::Put(bag, L"dwFlags", key->dwFlags);
        }
        FireEvent(eventId, bag);
    };

    switch (record->dwMsgId) {
    case FQMSG_LBUTTONDOWN:
        firePoint({FQEVT_LBUTTONDOWN});
        break;
    case FQMSG_LBUTTONUP:
        firePoint({FQEVT_LBUTTONUP});
        break;
    case FQMSG_RBUTTONDOWN:
        firePoint({FQEVT_RBUTTONDOWN});
        break;
    case FQMSG_LCLICK:
        // One click gives two events, the click first and then the command.
        firePoint({FQEVT_LCLICK, FQEVT_COMMAND});
        break;
    case FQMSG_RCLICK:
        firePoint({FQEVT_RCLICK});
        break;
    case FQMSG_CHAR: {
        const tagCharArg *c = reinterpret_cast<const tagCharArg *>(record);
        atl::CComPtr<IJvData> bag = NewBag();
        if (bag) {
            Util::Metadata::Put(bag, L"wChar", static_cast<WORD>(c->dwChar));
            Util::Metadata::Put(bag, L"nRepeat", c->nRepeat);
        }
        FireEvent(FQEVT_CHAR, bag);
        break;
    }
    case FQMSG_KEYDOWN:
        fireKey(FQEVT_KEYDOWN);
        break;
    case FQMSG_KEYUP:
        fireKey(FQEVT_KEYUP);
        break;
    case FQMSG_ERASEBACKGROUND:
        // Has to be set before the base class handles the message at the end of this method.
        if (m_colorizeBackground)
            m_stateBlend.SetColorize(TRUE);
        break;
    case FQMSG_PAINTOVER:
        if (m_showFocusRect && HasFocus())
            PaintFocusRect(record);
        // Nothing else paints over a control.
        return S_OK;
    case FQMSG_DEFAULTCHANGE:
        ModifyState(record->dwParam[0] ? FQSTATE_DEFAULT : 0, FQSTATE_DEFAULT, FALSE);
        break;
    case FQMSG_FOCUSCHANGE: {
        // Flag and state are updated before the event, so a listener that calls ShowFocusRect is
        // not undone afterwards.
        m_showFocusRect = FALSE;
        BOOL focus = record->dwParam[0] != 0;
        ModifyState(focus ? FQSTATE_FOCUSED : 0, FQSTATE_FOCUSED, FALSE);
        atl::CComPtr<IJvData> bag = NewBag();
        if (bag)
            Util::Metadata::PutBOOL(bag, L"bFocus", static_cast<BOOL>(record->dwParam[0]));
        FireEvent(FQEVT_FOCUS, bag);
        break;
    }
    case FQMSG_ENABLECHANGE:
        if (record->dwParam[0] == 0) {
            // A control being disabled gives up the focus. The focus frame is compared directly
            // because HasFocus answers FALSE in an inactive window, where the disabled control
            // would then keep it.
            if (atl::CComPtr<IFqWinFocus> focus = GetWinFocus()) {
                atl::CComPtr<IFqControl> frame;
                focus->GetFocusFrame(&frame);
                if (frame && atl::IsSameObject(frame, GetSelfControl()))
                    focus->SetFocusFrame(nullptr);
            }
            // Highlighted or pushed looks are dropped, since the control may get no further mouse
            // message to clear them.
            ModifyState(0, FQSTATE_VISUAL_MASK, FALSE);
        }
        break;
    default:
        break;
    }
    // The base class still gets the message after the events, so firing them does not replace its
    // own handling.
    return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);
}
