// A message hook bound to member handlers of its owner: the frame's hook chain holds the sink, the
// owner holds it through CComSinkPtr. Once unbound (the holder went), a hook call does nothing and
// answers 0; so does a direction without a handler.
#pragma once

#include "runtime/CFqRefSink.h"
#include "FqElement.h"

template <class Owner>
class CFqMsgHookFuncSink : public CFqDispatchSink<IFqMsgHook, &IID_IFqMsgHook> {
public:
    typedef HRESULT (Owner::*Handler)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute, BOOL *passOn);

    void SetOwner(Owner *owner) { m_owner = owner; }
    void BindHandle(Handler handler) { m_handle = handler; }
    void BindPreview(Handler handler) { m_preview = handler; }
    void Unbind()
    {
        m_owner = nullptr;
        m_handle = nullptr;
        m_preview = nullptr;
    }

    STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                               BOOL *continueRoute, BOOL *passOn) override
    {
        return Call(m_handle, target, record, handled, result, continueRoute, passOn);
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                BOOL *continueRoute, BOOL *passOn) override
    {
        return Call(m_preview, target, record, handled, result, continueRoute, passOn);
    }

private:
    HRESULT Call(Handler handler, IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                 BOOL *continueRoute, BOOL *passOn)
    {
        if (!m_owner || !handler)
            return 0;
        return (m_owner->*handler)(target, record, handled, result, continueRoute, passOn);
    }

    Owner *m_owner = nullptr; // borrowed: the holder unbinds before the owner goes
    Handler m_handle = nullptr;
    Handler m_preview = nullptr;
};
