// A small reference-counted listener that calls its owner back on a notification. The owner (not
// counted) clears the link before it is destroyed, so a notification that still arrives afterwards
// does nothing. Base of the draw objects' subscriptions; a subclass maps its interface's notification
// to Notify().
#pragma once

#include <windows.h>

#include "runtime/CFqRefSink.h"

template <class Interface, const IID *InterfaceId, class Owner>
class CFqCallbackListener : public CFqDispatchSink<Interface, InterfaceId> {
public:
    typedef HRESULT (Owner::*Callback)();

    // Null owner or callback: notifications answer S_OK and call nothing.
    void SetOwner(Owner *owner, Callback callback)
    {
        m_owner = owner;
        m_callback = callback;
    }

protected:
    CFqCallbackListener(Owner *owner, Callback callback) : m_owner(owner), m_callback(callback) {}
    virtual ~CFqCallbackListener() = default;

    HRESULT Notify()
    {
        if (!m_owner || !m_callback)
            return S_OK;
        return (m_owner->*m_callback)();
    }

private:
    Owner *m_owner; // borrowed: the owner clears it before it goes
    Callback m_callback;
};
