// What the doubles of the extension-logic tests share: a new COM double, and the body of a control
// double over the control implementation.
#pragma once

#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "elements/controls/CFqCoControl.h"

// The returned pointer holds the reference that keeps the double alive. The optional raw pointer
// is borrowed and must not be used after the last reference is gone.
template <class T, class I>
atl::CComPtr<I> NewDouble(T **object = nullptr)
{
    atl::CComObject<T> *made = nullptr;
    // As in ATL, the new object comes back with a reference count of zero, so the smart pointer
    // built at the return takes the first reference.
    atl::CComObject<T>::CreateInstance(&made);
    if (object)
        *object = made;
    return atl::CComPtr<I>(static_cast<I *>(made));
}

// Both supporters come out of the one m_impl, which the constructor binds to the double's control
// interface.
#define FQ_TEST_CONTROL_BODY(cls)                                                  \
    cls() { m_impl.SetOwner(static_cast<IFqControl *>(this)); }                   \
    CFqControl &GetImpl() { return m_impl; }                                       \
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); } \
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }    \
                                                                                   \
private:                                                                           \
    CFqControl m_impl;                                                             \
                                                                                   \
public:
