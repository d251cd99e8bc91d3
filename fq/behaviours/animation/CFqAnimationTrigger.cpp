/*
 * Starts named actions in answer to a frame's messages and events. Parsing fills two maps, from
 * state and from event id to an action name, and attaching registers one sink for each route. A
 * message passes through the state machine first, while an event is looked up directly and needs
 * no machine; both end in StartAction. The trigger must be attached to its frame before actions
 * are added, or it has no owner frame to give them.
 */
#include "CFqAnimationTrigger.h"

#include <vector>

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"

namespace {

// The code a frame answers for WM_NCHITTEST so that the pointer over it counts as client area.
const int kHitClient = HTCLIENT;


// Adds the pairs (key, "action") of the list's items; a key present keeps its first action.
HRESULT ReadPairs(IJvArray *list, LPCWSTR key, std::map<std::wstring, std::wstring> &pairs)
{
    if (!list)
        return E_FAIL;
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> item;
        if (FAILED(list->GetData(i, &item)) || !item)
            continue;
        atl::CComBSTR first, action;
        item->GetString(key, &first);
        item->GetString(L"action", &action);
        pairs.emplace(FqTextOf(first), FqTextOf(action));
    }
    return S_OK;
}

} // namespace

CFqAnimationTrigger::CFqAnimationTrigger()
{
    if (CFqMsgHookFuncSink<CFqAnimationTrigger> *hook = m_hook.Create(this))
        hook->BindHandle(&CFqAnimationTrigger::OnFrameMsg);
    if (CFqEventSink<CFqAnimationTrigger> *events = m_events.Create(this))
        events->Bind(&CFqAnimationTrigger::OnFrameEvent);
}

CFqAnimationTrigger::~CFqAnimationTrigger()
{
    // The sinks go first, because their handlers read the maps, the machine and the frame.
    m_hook.Reset();
    m_events.Reset();
    m_actions.clear();
    m_machine.Clear();
    m_frame = nullptr;
}

HRESULT CFqAnimationTrigger::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Array(L"stateTriggerList", [&](IJvArray *states) { put_stateTriggerList(states); });
    read.Array(L"eventTriggerList", [&](IJvArray *events) { put_eventTriggerList(events); });
    read.Object(L"stateMachine", [&](IUnknown *object) {
        if (atl::CComQIPtr<IFqStateMachine> machine{object})
            put_stateMachine(machine);
    });
    return S_OK;
}

// Both list setters add to the map they fill, so a second list cannot replace or remove a pair
// from the first.
HRESULT CFqAnimationTrigger::put_stateTriggerList(IJvArray *list) { return ReadPairs(list, L"state", m_stateActions); }

HRESULT CFqAnimationTrigger::put_eventTriggerList(IJvArray *list) { return ReadPairs(list, L"event", m_eventActions); }

HRESULT CFqAnimationTrigger::put_stateMachine(IFqStateMachine *machine)
{
    m_machine.Reset(machine);
    return S_OK;
}

HRESULT CFqAnimationTrigger::AttachTo(IFqElement *host, IJvData *metadata)
{
    // A host that is no frame leaves m_frame as it was and gets no listeners, yet the base class
    // still attaches.
    if (atl::CComQIPtr<IFqFrame> frame{host}) {
        m_frame = frame;
        if (atl::CComQIPtr<IFqMsgHookSupporter> hooks{host}) {
            m_frame->put_ncHitTest(kHitClient);
            if (m_hook)
                hooks->AddMsgHook(m_hook.Get());
        }
        if (atl::CComQIPtr<IFqEventSupporter> events{host})
            if (m_events)
                events->AddAllEventListener(m_events.Get());
    }
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqAnimationTrigger::Detach()
{
    // Unregistering needs the sink pointers, so it comes before the resets. Only the constructor
    // creates sinks, so an AttachTo after this call registers no listeners.
    if (m_hook)
        if (atl::CComQIPtr<IFqMsgHookSupporter> hooks{m_frame.p})
            hooks->DelMsgHook(m_hook.Get());
    if (m_events)
        if (atl::CComQIPtr<IFqEventSupporter> events{m_frame.p})
            events->DelAllEventListener(m_events.Get());
    m_hook.Reset();
    m_events.Reset();
    HRESULT hr = CFqElement::Detach();
    // The trigger's end is its actions' end, also of those given by AddAction alone (not attached): their
    // storyboards stop and let go of the frame they animate.
    std::set<atl::CComPtr<IFqAction>, std::less<>> actions;
    // The set is swapped out first, so code reached from an action's Detach finds no actions here
    // and cannot disturb the loop.
    actions.swap(m_actions);
    for (IFqAction *action : actions)
        action->Detach();
    return hr;
}

HRESULT CFqAnimationTrigger::AddAttached(IFqElement *element, IJvData *attachParam)
{
    if (atl::CComQIPtr<IFqAction> action{element})
        AddAction(action);
    return CFqElement::AddAttached(element, attachParam);
}

HRESULT CFqAnimationTrigger::AddAction(IFqAction *action)
{
    if (!action)
        return E_FAIL;
    // The set holds an action once; adding it again only hands it the owner frame anew.
    m_actions.insert(atl::CComPtr<IFqAction>(action));
    atl::CComPtr<IFqElement> host;
    GetHost(&host);
    if (atl::CComQIPtr<IFqFrame> frame{host.p})
        action->SetOwnerFrame(frame);
    return S_OK;
}

void CFqAnimationTrigger::StartAction(const std::wstring &name)
{
    // Starting plays a first tick at once, which may reach code that changes this trigger: walk a copy.
    std::vector<atl::CComPtr<IFqAction>> actions(m_actions.begin(), m_actions.end());
    // Every action stops, the one about to start included, so at most one is started per call. A
    // name that no action bears just stops them all.
    for (IFqAction *action : actions)
        action->Stop();
    for (IFqAction *action : actions) {
        atl::CComBSTR actionName;
        action->get_name(&actionName);
        // The first match wins, and the set is ordered by pointer, so which of two actions with
        // the same name starts is not predictable.
        if (FqTextOf(actionName) == name) {
            action->Start();
            return;
        }
    }
}

HRESULT CFqAnimationTrigger::OnFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *)
{
    if (!record || !m_machine || !m_frame || !atl::IsSameObject(target, m_frame))
        return 0;
    atl::CComPtr<IFqFrame> frame(m_frame); // the frame and this trigger stay while an action runs
    atl::CComPtr<IUnknown> self(m_owner);
    // This repaint comes before the machine is asked, so it happens even when Step returns false
    // and no action runs.
    if (record->dwMsgId == FQMSG_BACKGROUNDCHANGE)
        frame->Invalidate(nullptr);
    if (!m_machine.Step(static_cast<int>(record->dwMsgId)))
        return 0;
    auto found = m_stateActions.find(m_machine.State());
    // The name is copied because a running action may change the map while StartAction is still
    // using the text.
    if (found != m_stateActions.end())
        StartAction(std::wstring(found->second));
    return 0;
}

HRESULT CFqAnimationTrigger::OnFrameEvent(int eventId, IFqEventSupporter *sender, IJvData *)
{
    if (!sender || !m_frame || !atl::IsSameObject(sender, m_frame))
        return E_NOTIMPL;
    atl::CComPtr<IUnknown> self(m_owner);
    // Ids are matched as decimal text: event 12 finds the pair listed under "12", not one under
    // "012".
    auto found = m_eventActions.find(std::to_wstring(eventId));
    if (found != m_eventActions.end())
        StartAction(std::wstring(found->second));
    // The answer is the same whether or not an action was started.
    return E_NOTIMPL;
}
