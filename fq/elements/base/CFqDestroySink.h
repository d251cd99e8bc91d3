// A detach listener that tells its owner which frame went away.
#pragma once

#include "runtime/CFqRefSink.h"
#include "FqElement.h"

class CFqDestroySink : public CFqDispatchSink<IFqDestroyListener, &IID_IFqDestroyListener> {
public:
    typedef HRESULT (*Callback)(void *owner, IFqElement *frame);

    void SetOwner(void *owner) { m_owner = owner; }
    void Bind(Callback callback) { m_callback = callback; }
    void Unbind();

    // 0 (S_OK) without an owner or a callback.
    STDMETHOD(OnDestroy)(IFqElement *frame) override;

private:
    void *m_owner = nullptr; // borrowed: cleared before the owner goes
    Callback m_callback = nullptr;
};
