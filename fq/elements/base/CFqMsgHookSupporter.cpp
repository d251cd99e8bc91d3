#include "CFqMsgHookSupporter.h"

CFqMsgHookSupporter::~CFqMsgHookSupporter() { ClearMsgHooks(); }

HRESULT CFqMsgHookSupporter::AddMsgHook(IFqMsgHook *hook)
{
    if (!hook)
        return E_FAIL;
    for (IFqMsgHook *existing : m_hooks)
        if (existing == hook)
            return E_FAIL;
    hook->AddRef();
    m_hooks.push_back(hook);
    return S_OK;
}

HRESULT CFqMsgHookSupporter::DelMsgHook(IFqMsgHook *hook)
{
    if (!hook)
        return E_FAIL;
    for (auto it = m_hooks.begin(); it != m_hooks.end(); ++it) {
        if (*it == hook) {
            m_hooks.erase(it);
            hook->Release();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqMsgHookSupporter::ClearMsgHooks()
{
    std::vector<IFqMsgHook *> hooks;
    hooks.swap(m_hooks);
    for (IFqMsgHook *hook : hooks)
        hook->Release();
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
    // Hooks may add or remove hooks, themselves included, while they are called.
    std::vector<IFqMsgHook *> hooks(m_hooks);
    for (IFqMsgHook *hook : hooks)
        hook->AddRef();

    BOOL localPassOn = TRUE;
    HRESULT hr = S_OK;
    for (IFqMsgHook *hook : hooks) {
        hr = preview ? hook->PreviewHookedMsg(target, record, handled, result, continueRoute, &localPassOn)
                     : hook->HandleHookedMsg(target, record, handled, result, continueRoute, &localPassOn);
        if (!localPassOn) {
            if (passOn)
                *passOn = FALSE;
            break;
        }
    }

    for (IFqMsgHook *hook : hooks)
        hook->Release();
    return hr;
}

namespace {

HRESULT FrameMsgStep(bool preview, IUnknown *element, IFqFrame *target, tagBaseArg *record, BOOL *handled,
                     LRESULT *result, BOOL *continueRoute)
{
    if (!element)
        return S_OK;
    BOOL localContinue = TRUE;
    if (!continueRoute)
        continueRoute = &localContinue;

    IFqMsgHookSupporter *hooks = nullptr;
    if (SUCCEEDED(element->QueryInterface(IID_IFqMsgHookSupporter, reinterpret_cast<void **>(&hooks))) && hooks) {
        BOOL passOn = TRUE;
        HRESULT hr = preview ? hooks->PreviewMsgByHooks(target, record, handled, result, continueRoute, &passOn)
                             : hooks->HandleMsgByHooks(target, record, handled, result, continueRoute, &passOn);
        hooks->Release();
        if (!*continueRoute || !passOn)
            return hr;
    }

    IFqFrameMsgHandler *handler = nullptr;
    if (SUCCEEDED(element->QueryInterface(IID_IFqFrameMsgHandler, reinterpret_cast<void **>(&handler))) &&
        handler) {
        HRESULT hr = preview ? handler->PreviewFrameMsg(target, record, handled, result, continueRoute)
                             : handler->HandleFrameMsg(target, record, handled, result, continueRoute);
        handler->Release();
        if (!*continueRoute)
            return hr;
    }
    return S_OK;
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
