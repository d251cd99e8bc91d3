#include "CFqControl.h"

#include <deque>

#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "elements/base/FqElementIids.h"
#include "elements/frames/FqFrameIids.h"
#include "FqWin.h"
#include "jv/JvData.h"
#include "runtime/FqGuid.h"
#include "atl/ComPtr.h"

namespace {

constexpr GUID kIidFqDrawForControl = FqGuid("A75AA927-727A-4F97-85EF-71565B3D6840");

template <class T>
void SafeRelease(T *&p)
{
    if (p) {
        T *old = p;
        p = nullptr;
        reinterpret_cast<IUnknown *>(old)->Release();
    }
}

IFqControl *AsControl(IUnknown *object)
{
    IFqControl *control = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IFqControl, reinterpret_cast<void **>(&control))))
        return nullptr;
    return control;
}

// A stored interface used as a draw object; anything else is skipped.
IFqDraw *ReadDraw(IJvData *node, LPCWSTR name)
{
    IUnknown *object = nullptr;
    if (FAILED(node->GetInterface(name, IID_IUnknown, reinterpret_cast<void **>(&object))) || !object)
        return nullptr;
    IFqDraw *draw = nullptr;
    object->QueryInterface(kIidFqDrawForControl, reinterpret_cast<void **>(&draw));
    object->Release();
    return draw;
}

IJvData *NewBag()
{
    IJvData *bag = nullptr;
    if (FAILED(Util::Data::CreateJvData(&bag)))
        return nullptr;
    return bag;
}

} // namespace

CFqControl::CFqControl()
    : m_events(this), m_acceptFocus(FALSE), m_showFocusRect(FALSE), m_focusSupporter(nullptr),
      m_focusNavigator(nullptr), m_state(0), m_frozen(0), m_animate(FALSE)
{
}

CFqControl::~CFqControl()
{
    SafeRelease(m_focusSupporter);
    std::map<int, IFqDraw *> draws;
    draws.swap(m_stateDraws);
    for (auto &entry : draws)
        SafeRelease(entry.second);
    SafeRelease(m_focusNavigator);
}

IFqControl *CFqControl::GetSelfControl()
{
    if (!m_owner)
        return nullptr;
    IFqControl *control = AsControl(m_owner);
    if (control)
        control->Release();
    return control;
}

HRESULT CFqControl::FireEvent(int eventId, IJvData *args)
{
    return m_events.FireEvent(eventId, args);
}

IFqWinFocus *CFqControl::GetWinFocus()
{
    IFqFrame *root = nullptr;
    if (FAILED(GetRootFrame(&root)) || !root)
        return nullptr;
    IFqWinFocus *focus = nullptr;
    if (FAILED(root->QueryInterface(IID_IFqWinFocus, reinterpret_cast<void **>(&focus))))
        focus = nullptr;
    root->Release();
    return focus;
}

HRESULT CFqControl::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqFrame::AttachTo(host, metadata);
    if (FAILED(hr)) {
        Detach();
        return hr;
    }
    FireEvent(FQEVT_ATTACHED, nullptr);
    return S_OK;
}

HRESULT CFqControl::Detach()
{
    FireEvent(FQEVT_DETACHED, nullptr);
    IFqFocusSupporter *enclosing = nullptr;
    if (m_focusSupporter && SUCCEEDED(GetFocusTarget(&enclosing)) && enclosing) {
        enclosing->RemoveTabStop(m_focusSupporter);
        enclosing->Release();
    }
    return CFqFrame::Detach();
}

HRESULT CFqControl::Uninit()
{
    if (m_focusSupporter) {
        m_focusSupporter->DetachFromParent();
        SafeRelease(m_focusSupporter);
    }
    SafeRelease(m_background);
    m_events.ClearEventListeners();
    return CFqFrame::Uninit();
}

HRESULT CFqControl::SetParent(IFqFrame *parent)
{
    IFqFocusSupporter *enclosing = nullptr;
    if (m_focusSupporter && SUCCEEDED(GetFocusTarget(&enclosing)) && enclosing) {
        enclosing->RemoveTabStop(m_focusSupporter);
        enclosing->Release();
    }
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
    if (!node)
        return S_FALSE;
    CFqFrame::ParseAttributes(node);
    IFqControl *self = GetSelfControl();

    unsigned int order = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"tabOrder", &order)))
        self ? self->put_tabOrder(order) : put_tabOrder(order);
    BOOL value = FALSE;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"tabStop", &value)))
        self ? self->put_tabStop(value) : put_tabStop(value);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"tabGroup", &value)))
        self ? self->put_tabGroup(value) : put_tabGroup(value);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"animate", &value)))
        m_animate = value != FALSE;
    wchar_t *text = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"shortcut", &text)) && text) {
        CJvBSTR shortcut(text);
        Util::Metadata::FreeData(text);
        self ? self->put_shortcut(shortcut) : put_shortcut(shortcut);
    }
    static const struct {
        LPCWSTR name;
        int state;
    } backgrounds[] = {{L"normalBackground", 0}, {L"highlightBackground", 1}, {L"pushedBackground", 2}};
    for (const auto &background : backgrounds) {
        if (IFqDraw *draw = ReadDraw(node, background.name)) {
            SetStateDraw(background.state, draw, FQSTATE_VISUAL_MASK);
            InvalidateAutoSize();
            SafeRelease(draw);
        }
    }
    return S_OK;
}

HRESULT CFqControl::GetParentControl(IFqControl **parent)
{
    if (!parent)
        return E_FAIL;
    IFqFrame *frame = nullptr;
    GetParent(&frame);
    for (int steps = 1; frame; ++steps) {
        if (FqFrameWalkTooDeep(steps, L"CFqControl::GetParentControl")) {
            frame->Release();
            return E_FAIL;
        }
        if (IFqControl *control = AsControl(frame)) {
            frame->Release();
            *parent = control;
            return S_OK;
        }
        IFqFrame *up = nullptr;
        frame->GetParent(&up);
        frame->Release();
        frame = up;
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
    if (m_focusNavigator)
        return m_focusNavigator->GetNextChildControl(GetSelfControl(), current, next);
    if (!next)
        return E_FAIL;
    if (m_attached.empty())
        return E_NOTIMPL;
    size_t start = 0;
    if (current) {
        size_t i = 0;
        while (i < m_attached.size() && !atl::IsSameObject(m_attached[i], current))
            ++i;
        if (i == m_attached.size())
            return E_NOTIMPL;
        start = i + 1;
    }
    for (size_t i = start; i < m_attached.size(); ++i) {
        if (IFqControl *control = AsControl(m_attached[i])) {
            *next = control;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqControl::GetTabHelper(IFqFocusSupporter **supporter)
{
    if (!supporter)
        return E_FAIL;
    if (m_focusSupporter) {
        *supporter = m_focusSupporter;
        m_focusSupporter->AddRef();
    }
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
    IFqControl *control = nullptr;
    if (FAILED(GetParentControl(&control)))
        return E_FAIL;
    while (control) {
        IFqFocusSupporter *found = nullptr;
        control->GetTabHelper(&found);
        if (found) {
            control->Release();
            *supporter = found;
            return S_OK;
        }
        IFqControl *up = nullptr;
        if (FAILED(control->GetParentControl(&up)))
            up = nullptr;
        control->Release();
        control = up;
    }
    return E_FAIL;
}

HRESULT CFqControl::ModifyState(int bits, int mask, BOOL fade)
{
    if (!m_animate)
        fade = FALSE;
    int old = m_state;
    m_state = (old & ~mask) | bits;
    if (!m_frozen) {
        IFqDraw *draw = nullptr;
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
    auto bind = [this](int key, IFqDraw *value) {
        if (value)
            reinterpret_cast<IUnknown *>(value)->AddRef();
        auto found = m_stateDraws.find(key);
        if (found != m_stateDraws.end()) {
            IFqDraw *old = found->second;
            found->second = value;
            SafeRelease(old);
        } else {
            m_stateDraws[key] = value;
        }
    };
    bind(state, draw);
    if ((state & mask) != 0)
        bind(state & mask, draw);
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
    ModifyState(m_state, -1, TRUE);
}

HRESULT CFqControl::SetFocus()
{
    IFqWinFocus *focus = GetWinFocus();
    if (!focus)
        return E_FAIL;
    HRESULT hr = focus->SetFocusFrame(GetSelfControl());
    focus->Release();
    return hr;
}

BOOL CFqControl::HasFocus()
{
    IFqFrame *root = nullptr;
    if (SUCCEEDED(GetRootFrame(&root)) && root) {
        HWND hwnd = nullptr;
        HRESULT hr = root->GetHwnd(&hwnd);
        root->Release();
        if (SUCCEEDED(hr) && hwnd != ::GetActiveWindow())
            return FALSE;
    }
    IFqWinFocus *focus = GetWinFocus();
    if (!focus)
        return FALSE;
    IFqControl *frame = nullptr;
    focus->GetFocusFrame(&frame);
    focus->Release();
    BOOL mine = frame && atl::IsSameObject(frame, GetSelfControl());
    if (frame)
        frame->Release();
    return mine;
}

HRESULT CFqControl::DoDefaultAction(DWORD value)
{
    tagBaseArg24 arg;
    FqInitFrameMsg(&arg, FQMSG_DEFAULTACTION);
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
    if (!amp || !amp[1])
        return S_OK;
    wchar_t shortcut[] = L"Alt+?";
    shortcut[4] = amp[1];
    CJvBSTR bstr(shortcut);
    IFqControl *self = GetSelfControl();
    self ? self->put_shortcut(bstr) : put_shortcut(bstr);
    return S_OK;
}

HRESULT CFqControl::ShowFocusRect()
{
    if (HasFocus())
        m_showFocusRect = TRUE;
    return S_OK;
}

HRESULT CFqControl::get_state(int *state)
{
    if (!state)
        return E_FAIL;
    *state = m_state;
    return S_OK;
}

void CFqControl::EnsureFocusSupporter()
{
    if (m_focusSupporter)
        return;
    IFqFocusSupporter *enclosing = nullptr;
    if (FAILED(GetFocusTarget(&enclosing)))
        enclosing = nullptr;
    IFqFocusSupporter *created = nullptr;
    if (FAILED(Util::Fq::CreateObject(IID_IFqFocusSupporter, IID_IFqFocusSupporter,
                                      reinterpret_cast<void **>(&created))) ||
        !created) {
        SafeRelease(enclosing);
        return;
    }
    m_focusSupporter = created;
    m_focusSupporter->SetOwnerControl(GetSelfControl());

    // Breadth first; a control with its own scope is moved here and not descended into.
    std::deque<IFqFrame *> queue;
    auto enqueueChildren = [&queue](IFqFrame *frame) {
        int count = 0;
        frame->GetChildCount(&count);
        for (int i = 0; i < count; ++i) {
            IFqFrame *child = nullptr;
            if (SUCCEEDED(frame->GetChild(i, &child)) && child)
                queue.push_back(child);
        }
    };
    if (IFqFrame *self = GetSelfFrame())
        enqueueChildren(self);
    while (!queue.empty()) {
        IFqFrame *frame = queue.front();
        queue.pop_front();
        IFqFocusSupporter *scope = nullptr;
        if (IFqControl *control = AsControl(frame)) {
            control->GetTabHelper(&scope);
            control->Release();
        }
        if (scope) {
            UINT order = 0;
            scope->get_tabOrder(&order);
            if (enclosing)
                enclosing->RemoveTabStop(scope);
            m_focusSupporter->AddTabStop(scope, &order);
            scope->Release();
        } else {
            enqueueChildren(frame);
        }
        frame->Release();
    }
    SafeRelease(enclosing);
}

HRESULT CFqControl::get_tabStop(BOOL *stop)
{
    if (!m_focusSupporter)
        return S_OK;
    return m_focusSupporter->get_tabStop(stop);
}

HRESULT CFqControl::put_tabStop(BOOL stop)
{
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
    IFqFrame *root = nullptr;
    if (FAILED(GetRootFrame(&root)) || !root)
        return E_FAIL;
    IFqWin *win = nullptr;
    HRESULT hr = root->QueryInterface(IID_IFqWin, reinterpret_cast<void **>(&win));
    root->Release();
    if (FAILED(hr) || !win)
        return E_FAIL;
    if (text && text[0])
        win->AddShortcut(text, GetSelfControl());
    else
        win->RemoveShortcut(GetSelfControl());
    win->Release();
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
    if (navigator)
        navigator->AddRef();
    SafeRelease(m_focusNavigator);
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
    BOOL enable = TRUE;
    get_enable(&enable);
    *accept = m_acceptFocus && enable;
    return S_OK;
}

HRESULT CFqControl::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute)
{
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);

    auto firePoint = [&](std::initializer_list<int> events) {
        IJvData *bag = NewBag();
        if (bag) {
            Util::Metadata::Put(bag, L"nX", static_cast<int>(record->dwParam[0]));
            Util::Metadata::Put(bag, L"nY", static_cast<int>(record->dwParam[1]));
        }
        for (int id : events)
            FireEvent(id, bag);
        SafeRelease(bag);
    };
    auto fireKey = [&](int eventId) {
        const tagKeyArg *key = reinterpret_cast<const tagKeyArg *>(record);
        IJvData *bag = NewBag();
        if (bag) {
            Util::Metadata::Put(bag, L"dwVirtualKey", key->dwVirtualKey);
            Util::Metadata::Put(bag, L"nRepeat", key->nRepeat);
            Util::Metadata::PutBOOL(bag, L"bDown", key->dwDown);
            Util::Metadata::Put(bag, L"dwFlags", key->dwFlags);
        }
        FireEvent(eventId, bag);
        SafeRelease(bag);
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
        firePoint({FQEVT_LCLICK, FQEVT_COMMAND});
        break;
    case FQMSG_RCLICK:
        firePoint({FQEVT_RCLICK});
        break;
    case FQMSG_CHAR: {
        const tagCharArg *c = reinterpret_cast<const tagCharArg *>(record);
        IJvData *bag = NewBag();
        if (bag) {
            Util::Metadata::Put(bag, L"wChar", static_cast<WORD>(c->dwChar));
            Util::Metadata::Put(bag, L"nRepeat", c->nRepeat);
        }
        FireEvent(FQEVT_CHAR, bag);
        SafeRelease(bag);
        break;
    }
    case FQMSG_KEYDOWN:
        fireKey(FQEVT_KEYDOWN);
        break;
    case FQMSG_KEYUP:
        fireKey(FQEVT_KEYUP);
        break;
    case FQMSG_ERASEBACKGROUND:
        if (m_colorizeBackground)
            m_stateBlend.SetColorize(TRUE);
        break;
    case FQMSG_PAINTOVER:
        // The focus rectangle belongs to the state-background drawing; nothing else paints over.
        return S_OK;
    case FQMSG_DEFAULTCHANGE:
        ModifyState(record->dwParam[0] ? FQSTATE_DEFAULT : 0, FQSTATE_DEFAULT, FALSE);
        break;
    case FQMSG_FOCUSCHANGE: {
        m_showFocusRect = FALSE;
        BOOL focus = record->dwParam[0] != 0;
        ModifyState(focus ? FQSTATE_FOCUSED : 0, FQSTATE_FOCUSED, FALSE);
        IJvData *bag = NewBag();
        if (bag)
            Util::Metadata::PutBOOL(bag, L"bFocus", static_cast<BOOL>(record->dwParam[0]));
        FireEvent(FQEVT_FOCUS, bag);
        SafeRelease(bag);
        break;
    }
    case FQMSG_ENABLECHANGE:
        if (record->dwParam[0] == 0) {
            if (IFqWinFocus *focus = GetWinFocus()) {
                IFqControl *frame = nullptr;
                focus->GetFocusFrame(&frame);
                if (frame && atl::IsSameObject(frame, GetSelfControl()))
                    focus->SetFocusFrame(nullptr);
                SafeRelease(frame);
                focus->Release();
            }
            ModifyState(0, FQSTATE_VISUAL_MASK, FALSE);
        }
        break;
    default:
        break;
    }
    return CFqFrame::HandleFrameMsg(target, record, handled, result, continueRoute);
}
