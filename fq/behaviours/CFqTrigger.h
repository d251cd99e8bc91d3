// The state trigger: attached to a frame, it offers every frame message aimed at that frame to a state
// machine as an action (the message id) and, when the machine reaches a state that has an attribute
// set, feeds the set to the frame's own attribute reader as markup would and repaints the frame.
#pragma once

#include <map>
#include <string>

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqElement.h"
#include "FqFrame.h"

#include "elements/base/CFqMsgHookFuncSink.h"
#include "CFqMachineState.h"

class CFqTrigger : public CFqElement {
public:
    CFqTrigger();
    ~CFqTrigger();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Detach() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT SetTriggerList(IJvArray *list);
    HRESULT put_stateMachine(IFqStateMachine *machine);
    HRESULT ReservedTriggerOperation1(LONG_PTR) { return E_NOTIMPL; }
    HRESULT ReservedTriggerOperation2(LONG_PTR) { return E_NOTIMPL; }

    const std::wstring &CurrentState() const { return m_machine.State(); }

private:
    HRESULT OnFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute,
                       BOOL *passOn);

    atl::CComPtr<IFqFrame> m_target;
    CFqMachineState m_machine;
    CComSinkPtr<CFqMsgHookFuncSink<CFqTrigger>> m_hook;
    std::map<std::wstring, atl::CComPtr<IJvData>> m_states; // null: a state without attributes
};
