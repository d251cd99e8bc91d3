// The message-hook chain that every frame embeds, and one route step on one element: its hooks first,
// then its own frame-message handler.
#pragma once

#include <vector>

#include "atl/ComPtr.h"

#include "FqElement.h"

class CFqMsgHookSupporter {
public:
    CFqMsgHookSupporter() {}
    ~CFqMsgHookSupporter();

    // E_FAIL for a null hook or one already in the chain.
    HRESULT AddMsgHook(IFqMsgHook *hook);
    // E_FAIL for a null hook or one not in the chain.
    HRESULT DelMsgHook(IFqMsgHook *hook);
    HRESULT ClearMsgHooks();
    // Offers the message to a snapshot of the chain in order; a hook that clears the pass-on flag stops
    // the pass (and the caller's pass-on flag is cleared). The result is the last hook's, S_OK for an
    // empty chain. A hook that clears only continue lets the rest of the chain run.
    HRESULT PreviewMsgByHooks(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *continueRoute, BOOL *passOn);
    HRESULT HandleMsgByHooks(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                             BOOL *continueRoute, BOOL *passOn);

    // The interface whose every call comes straight to this chain (a coclass's forwarder, borrowed: it
    // lives as long as the object that embeds the chain).
    void NoteFace(IFqMsgHookSupporter *face) { m_face = face; }
    // True when hooks is that interface and the chain is empty: a step through it would change nothing.
    bool IsEmptyBehind(IFqMsgHookSupporter *hooks) const { return m_hooks.empty() && hooks == m_face && hooks; }

private:
    CFqMsgHookSupporter(const CFqMsgHookSupporter &) = delete;
    CFqMsgHookSupporter &operator=(const CFqMsgHookSupporter &) = delete;

    HRESULT RunHooks(bool preview, IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                     BOOL *continueRoute, BOOL *passOn);

    std::vector<atl::CComPtr<IFqMsgHook>> m_hooks; // in the order added
    IFqMsgHookSupporter *m_face = nullptr;
};

// One step of a route on element (any object that may answer IFqMsgHookSupporter and
// IFqFrameMsgHandler): the hooks, then, unless they cleared continue or pass on, the element's own
// handler. The step's HRESULT is the one that ended it, else S_OK; the route goes on while continue
// stays TRUE.
HRESULT PreviewFrameMsgAt(IUnknown *element, IFqFrame *target, tagBaseArg *record, BOOL *handled,
                          LRESULT *result, BOOL *continueRoute);
HRESULT HandleFrameMsgAt(IUnknown *element, IFqFrame *target, tagBaseArg *record, BOOL *handled,
                         LRESULT *result, BOOL *continueRoute);
// The same steps with the element's answers in hand (borrowed, either may be null; the caller keeps the
// element alive through the step).
HRESULT PreviewFrameMsgWith(IFqMsgHookSupporter *hooks, IFqFrameMsgHandler *handler, IFqFrame *target,
                            tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);
HRESULT HandleFrameMsgWith(IFqMsgHookSupporter *hooks, IFqFrameMsgHandler *handler, IFqFrame *target,
                           tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);
