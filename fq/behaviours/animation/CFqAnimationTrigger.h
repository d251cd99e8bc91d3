// The animation trigger: attached to a frame, it starts one of its actions by name when the frame's
// messages move its state machine into a state of the state list, or the frame fires an event of the
// event list. Starting an action stops all of them first, so at most one plays. Each action added gets
// the trigger's frame as its owner frame.
#pragma once

#include <map>
#include <set>
#include <string>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "elements/base/CFqEventSink.h"
#include "runtime/CComSinkPtr.h"
#include "behaviours/CFqMachineState.h"
#include "elements/base/CFqMsgHookFuncSink.h"
#include "FqAnimation.h"

class CFqAnimationTrigger : public CFqElement {
public:
    CFqAnimationTrigger();
    ~CFqAnimationTrigger();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    // Unhooks and unbinds for good: a trigger detached once reacts to nothing, even attached again.
    HRESULT Detach() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;

    HRESULT put_stateTriggerList(IJvArray *list);
    HRESULT ReservedAnimationTriggerOperation1(LONG_PTR) { return E_NOTIMPL; }
    HRESULT put_eventTriggerList(IJvArray *list);
    HRESULT ReservedAnimationTriggerOperation2(LONG_PTR) { return E_NOTIMPL; }
    HRESULT put_stateMachine(IFqStateMachine *machine);
    HRESULT ReservedAnimationTriggerOperation3(LONG_PTR) { return E_NOTIMPL; }
    HRESULT AddAction(IFqAction *action);

    const std::wstring &CurrentState() const { return m_machine.State(); }

private:
    HRESULT OnFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute,
                       BOOL *passOn);
    HRESULT OnFrameEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    // Stops every action, then starts the first (in set order) named so.
    void StartAction(const std::wstring &name);

    atl::CComPtr<IFqFrame> m_frame;
    CFqMachineState m_machine;
    CComSinkPtr<CFqMsgHookFuncSink<CFqAnimationTrigger>> m_hook;
    CComSinkPtr<CFqEventSink<CFqAnimationTrigger>> m_events;
    std::map<std::wstring, std::wstring> m_stateActions;
    std::map<std::wstring, std::wstring> m_eventActions; // by the event id's decimal text
    std::set<atl::CComPtr<IFqAction>, std::less<>> m_actions; // by identity
};
