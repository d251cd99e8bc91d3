// The part every script proxy shares: the element it is bound to and a hook in that element's hook
// chain, through which the proxy hears the frame messages it turns into script calls.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"

#include "elements/base/CFqMsgHookFuncSink.h"
#include "FqElement.h"
#include "FqFrame.h"

class CFqProxyBase {
public:
    CFqProxyBase(const CFqProxyBase &) = delete;
    CFqProxyBase &operator=(const CFqProxyBase &) = delete;

    // Moves the hook from the old element's chain to the new one's (when it has a chain) and holds the
    // new element; null unbinds. S_OK.
    HRESULT SetElement(IFqElement *element);

protected:
    CFqProxyBase();
    virtual ~CFqProxyBase();

    // The hook's handle step, for every message routed through the element in the handle direction.
    // Answers 0 and leaves the route going; subclasses act on the messages aimed at the element itself.
    virtual HRESULT OnFrameMsg(IFqFrame *target, tagBaseArg *record);
    // The proxy's own IUnknown (borrowed), held while a handler runs.
    virtual IUnknown *GetProxyUnknown() = 0;

    bool IsAimedAtElement(IFqFrame *target) const;
    // The bound element as interface I, or null.
    template <class I>
    atl::CComPtr<I> ElementAs() const
    {
        atl::CComPtr<I> typed;
        typed.QueryFrom(m_element);
        return typed;
    }

    atl::CComPtr<IFqElement> m_element;

private:
    HRESULT HandleHook(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                       BOOL *continueRoute, BOOL *passOn);

    CComSinkPtr<CFqMsgHookFuncSink<CFqProxyBase>> m_hook;
    IUnknown *m_identity = nullptr; // the element's IUnknown, borrowed while m_element holds it
};
