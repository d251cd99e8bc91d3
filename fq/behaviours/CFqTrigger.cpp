/*
 * Restyles a frame as its messages drive a state machine. Parsing fills a map from state name to
 * attribute node and sets the machine; attaching records the frame and hooks its messages. A
 * message aimed at the frame is then offered to the machine by id, and the state reached picks the
 * node that the frame parses. Nothing happens until both the machine and the frame are set, which
 * may be done in either order.
 */
#include "CFqTrigger.h"

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqMetadataApi.h"

namespace {

// The code a frame answers for WM_NCHITTEST so that the pointer over it counts as client area.
const int kHitClient = HTCLIENT;


} // namespace

CFqTrigger::CFqTrigger()
{
    if (CFqMsgHookFuncSink<CFqTrigger> *sink = m_hook.Create(this))
        sink->BindHandle(&CFqTrigger::OnFrameMsg);
}

CFqTrigger::~CFqTrigger()
{
    m_states.clear();
    m_hook.Reset();
    m_machine.Clear();
    m_target = nullptr;
}

HRESULT CFqTrigger::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Array(L"triggerList", [&](IJvArray *list) { SetTriggerList(list); });
    // An object that is no state machine is passed over, and the machine already set stays.
    read.Object(L"stateMachine", [&](IUnknown *object) {
        if (atl::CComQIPtr<IFqStateMachine> machine{object})
            put_stateMachine(machine);
    });
    return hr;
}

HRESULT CFqTrigger::SetTriggerList(IJvArray *list)
{
    if (!list)
        return S_OK;
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> item;
        if (FAILED(list->GetData(i, &item)) || !item) {
            item.Detach();
            continue;
        }
        atl::CComBSTR state;
        if (item->GetString(L"state", &state) != S_OK)
            break; // the rest of the list is not read
        atl::CComPtr<IJvData> config, properties;
        if (FAILED(item->GetData(L"config", &config)) || !config) {
            config.Detach();
            continue;
        }
        if (FAILED(config->GetData(L"properties", &properties)))
            properties.Detach();
        if (properties)
            properties->Remove(L"name", JVDT_STRING); // applying a state never renames the frame
        // A state listed twice keeps its last node. A null node is stored too when the config has
        // no properties, and OnFrameMsg then leaves the frame untouched.
        m_states[FqTextOf(state)] = properties;
    }
    return S_OK;
}

HRESULT CFqTrigger::put_stateMachine(IFqStateMachine *machine)
{
    m_machine.Reset(machine);
    return S_OK;
}

HRESULT CFqTrigger::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> frame(host);
    atl::CComQIPtr<IFqMsgHookSupporter> hooks(host);
    if (frame && hooks) {
        // When the trigger moves to another frame, the hook comes off the old one while m_target
        // still names it.
        if (m_target && m_target != frame)
            if (atl::CComQIPtr<IFqMsgHookSupporter> old{m_target.p})
                old->DelMsgHook(m_hook.Get());
        m_target = frame;
        m_target->put_ncHitTest(kHitClient);
        hooks->AddMsgHook(m_hook.Get());
    }
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqTrigger::Detach()
{
    if (atl::CComQIPtr<IFqMsgHookSupporter> hooks{m_target.p})
        hooks->DelMsgHook(m_hook.Get());
    return CFqElement::Detach();
}

HRESULT CFqTrigger::OnFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *)
{
    // The comparison is by object identity, because one COM object can hand out different pointers
    // for its interfaces.
    if (!record || !m_machine || !m_target || !atl::IsSameObject(target, m_target))
        return 0;
    if (!m_machine.Step(static_cast<int>(record->dwMsgId)))
        return 0;
    auto found = m_states.find(m_machine.State());
    if (found == m_states.end() || !found->second)
        return 0;
    // Applying may re-enter the dispatch: the frame and the set stay meanwhile.
    atl::CComPtr<IFqFrame> frame(m_target);
    atl::CComPtr<IJvData> properties(found->second);
    frame->ParseAttributes(properties);
    frame->Invalidate(nullptr);
    return 0;
}
