/*
 * Runs frame messages through a chain of hooks and then through the element's own handler, for
 * both the preview and the handle direction. The public entry points only choose the direction and
 * how the two interfaces are obtained; the shared step and RunHooks do the work. Two flags steer
 * it: pass-on ends the hook chain and skips the element's handler, while continue tells the caller
 * whether the route goes on to further elements.
 */
#include "CFqMsgHookSupporter.h"

#include <utility>

CFqMsgHookSupporter::~CFqMsgHookSupporter() { ClearMsgHooks(); }

HRESULT CFqMsgHookSupporter::AddMsgHook(IFqMsgHook *hook)
{
    if (!hook)
        return E_FAIL;
    for (IFqMsgHook *existing : m_hooks)
        if (existing == hook)
            return E_FAIL;
    m_hooks.push_back(hook);
    return S_OK;
}

HRESULT CFqMsgHookSupporter::DelMsgHook(IFqMsgHook *hook)
{
    if (!hook)
        return E_FAIL;
    for (auto it = m_hooks.begin(); it != m_hooks.end(); ++it) {
        if (*it == hook) {
            // The reference outlives the erase, so a hook whose last reference this was is
            // destroyed only after the chain is consistent again.
            atl::CComPtr<IFqMsgHook> removed = std::move(*it);
            m_hooks.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqMsgHookSupporter::ClearMsgHooks()
{
    std::vector<atl::CComPtr<IFqMsgHook>> hooks;
    // The chain is already empty when the hooks are released, so a hook that calls back during its
    // destruction finds nothing to remove.
    hooks.swap(m_hooks);
    hooks.clear();
    return S_OK;
}

HRESULT CFqMsgHookSupporter::PreviewMsgByHooks(IFqFrame *target, tagBaseArg *record, BOOL *handled,
                                               LRESULT *result, BOOL *continueRoute, BOOL *passOn)
{
    return RunHooks(true, target, record, handled, result, continueRoute, passOn);
}

HRESULT CFqMsgHookSupporter::HandleMsgByHooks(IFqFrame *target, tagBaseArg *record, BOOL *handled,
                                              LRESULT *result, BOOL *continueRoute, BOOL *passOn)
{
    return RunHooks(false, target, record, handled, result, continueRoute, passOn);
}

HRESULT CFqMsgHookSupporter::RunHooks(bool preview, IFqFrame *target, tagBaseArg *record, BOOL *handled,
                                      LRESULT *result, BOOL *continueRoute, BOOL *passOn)
{
    if (m_hooks.empty())
        return S_OK;
    // Hooks may add or remove hooks, themselves included, while they are called.
    const std::vector<atl::CComPtr<IFqMsgHook>> hooks(m_hooks);

    // A local flag gives hooks a valid pointer even when the caller passes null for passOn. With
    // hooks A, B and C, if B clears it, C is not called, the caller's flag becomes FALSE and B's
    // result is returned.
    BOOL localPassOn = TRUE;
    HRESULT hr = S_OK;
    for (IFqMsgHook *hook : hooks) {
        hr = preview ? hook->PreviewHookedMsg(target, record, handled, result, continueRoute, &localPassOn)
                     : hook->HandleHookedMsg(target, record, handled, result, continueRoute, &localPassOn);
        // Only pass-on is tested here. A failed HRESULT or a cleared continue does not stop the
        // loop, and a later hook's result replaces an earlier one.
        if (!localPassOn) {
            if (passOn)
                *passOn = FALSE;
            break;
        }
    }
    return hr;
}

namespace {

HRESULT FrameMsgStep(bool preview, IFqMsgHookSupporter *hooks, IFqFrameMsgHandler *handler, IFqFrame *target,
                     tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute)
{
    // Stands in for a null continueRoute, since the flag is read after each half. A caller's own
    // flag is not set to TRUE here, so it must arrive TRUE for the handler to follow the hooks.
    BOOL localContinue = TRUE;
    if (!continueRoute)
        continueRoute = &localContinue;

    if (hooks) {
        BOOL passOn = TRUE;
        HRESULT hr = preview ? hooks->PreviewMsgByHooks(target, record, handled, result, continueRoute, &passOn)
                             : hooks->HandleMsgByHooks(target, record, handled, result, continueRoute, &passOn);
        // If a hook clears only pass-on, the handler is skipped but continue stays TRUE, so the
        // caller still moves on to the next element.
        if (!*continueRoute || !passOn)
            return hr;
    }

    if (handler) {
        HRESULT hr = preview ? handler->PreviewFrameMsg(target, record, handled, result, continueRoute)
                             : handler->HandleFrameMsg(target, record, handled, result, continueRoute);
        // The handler's result is returned only when it ends the route; otherwise it is dropped
        // and the step answers S_OK.
        if (!*continueRoute)
            return hr;
    }
    return S_OK;
}

HRESULT FrameMsgStep(bool preview, IUnknown *element, IFqFrame *target, tagBaseArg *record, BOOL *handled,
                     LRESULT *result, BOOL *continueRoute)
{
    // A null element leaves the flags untouched, so the route passes over it.
    if (!element)
        return S_OK;
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    // An element may lack either interface; a null pointer makes the step skip that half. Both
    // references are held until the step returns, even if a hook drops the element meanwhile.
    if (FAILED(hooks.QueryFrom(element)))
        hooks = nullptr;
    atl::CComPtr<IFqFrameMsgHandler> handler;
    if (FAILED(handler.QueryFrom(element)))
        handler = nullptr;
    return FrameMsgStep(preview, hooks, handler, target, record, handled, result, continueRoute);
}

} // namespace

HRESULT PreviewFrameMsgAt(IUnknown *element, IFqFrame *target, tagBaseArg *record, BOOL *handled,
                          LRESULT *result, BOOL *continueRoute)
{
    return FrameMsgStep(true, element, target, record, handled, result, continueRoute);
}

HRESULT HandleFrameMsgAt(IUnknown *element, IFqFrame *target, tagBaseArg *record, BOOL *handled,
                         LRESULT *result, BOOL *continueRoute)
{
    return FrameMsgStep(false, element, target, record, handled, result, continueRoute);
}

HRESULT PreviewFrameMsgWith(IFqMsgHookSupporter *hooks, IFqFrameMsgHandler *handler, IFqFrame *target,
                            tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute)
{
    return FrameMsgStep(true, hooks, handler, target, record, handled, result, continueRoute);
}

HRESULT HandleFrameMsgWith(IFqMsgHookSupporter *hooks, IFqFrameMsgHandler *handler, IFqFrame *target,
                           tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute)
{
    return FrameMsgStep(false, hooks, handler, target, record, handled, result, continueRoute);
}
