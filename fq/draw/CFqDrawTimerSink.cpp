/*
 * Passes timer ticks to a member function of a draw object, behind a reference-counted COM
 * callback. Create hands out the first reference, and SetOwner with nulls cuts the link, after
 * which the sink may outlive its owner because OnTimer tests both pointers before calling.
 */
#include "CFqDrawTimerSink.h"

#include <new>

#include "CFqAnimateDraw.h"

atl::CComPtr<CFqDrawTimerSink> CFqDrawTimerSink::Create(CFqAnimateDraw *owner, Callback callback)
{
    atl::CComPtr<CFqDrawTimerSink> made;
    made.Attach(new (std::nothrow) CFqDrawTimerSink(owner, callback)); // born with the one reference handed out here
    return made;
}

CFqDrawTimerSink::CFqDrawTimerSink(CFqAnimateDraw *owner, Callback callback)
    : m_ref(1), m_owner(owner), m_callback(callback)
{
}

void CFqDrawTimerSink::SetOwner(CFqAnimateDraw *owner, Callback callback)
{
    m_owner = owner;
    m_callback = callback;
}

STDMETHODIMP CFqDrawTimerSink::QueryInterface(REFIID riid, void **out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvTimerCallback)) {
        *out = static_cast<IJvTimerCallback *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CFqDrawTimerSink::AddRef() { return static_cast<ULONG>(++m_ref); }

STDMETHODIMP_(ULONG) CFqDrawTimerSink::Release()
{
    // The new count is kept in a local because m_ref is gone once the object deletes itself, yet
    // the value is still returned.
    LONG count = --m_ref;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

int STDMETHODCALLTYPE CFqDrawTimerSink::OnTimer(UINT timerId)
{
    if (m_owner && m_callback)
        (m_owner->*m_callback)(timerId);
    return 0;
}
