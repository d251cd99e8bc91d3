// Timers and deferred calls on the calling thread.
//
// Every thread that sets a timer or a deferred call gets a message-only window of its own (made at its
// first call); the callbacks arrive through that window's messages, so the thread must pump messages
// (any message loop, modal loops included). Callbacks run on the thread that set them, one at a time,
// without any lock of the library held.
//
// A timer is the pair (callback, id). Setting a pair that exists replaces it and starts it again from
// now (an interval set again restarts; a timeout set again is postponed). Due timers fire in the order
// of their due times, equal times in the order they were set. A repeating timer that falls behind is
// not called more than once per tick to catch up.
//
// Timer id 0. Several callers run a timer with id 0 (a caret or a button blinking) and every caller
// stops all timers of a callback with EraseTimerCallback(callback, 0). Both work with one rule: 0 is an
// ordinary id when setting, and erasing with id 0 erases every timer of the callback, the one with id 0
// included. Erasing with another id erases that pair only. Erasing a pair that does not run is harmless.
// EraseAsyncCallback takes id 0 the same way: every pending call of the callback.
//
// Life of a callback. The service holds one reference from Set until the timer is erased, a timeout
// has fired, the platform stops or the thread ends; a pending deferred call holds one until it has run
// or is erased. A timer erased inside its own tick, or otherwise dropped, is never called again, not
// even by a tick already queued. While a callback runs it is held by an extra reference.
//
// Deferred calls. SetAsyncCallback queues one later call of the callback's OnEvent with the id, on the
// calling thread, after the current message is done. The same pair queued again while it is still
// pending stays one call. Calls queued while the queue is being run wait for the next round.
//
// Intervals: milliseconds; 0 and values below the system's timer resolution (10 ms) act as 10 ms for
// intervals and as "as soon as possible" for timeouts.
// Results: 1 done, 0 refused (null callback, the platform stopped, no window for the thread).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "jv/JvApi.h"

// The two operations after OnTimer are reserved: implementations answer 0 and do nothing; the timer
// service never calls them.
struct IJvTimerCallback : public IUnknown {
    virtual int STDMETHODCALLTYPE OnTimer(UINT timerId) = 0;
    virtual int STDMETHODCALLTYPE Reserved1() = 0;
    virtual void STDMETHODCALLTYPE Reserved2() = 0;
};

// Same shape: OnEvent gets the id given to SetAsyncCallback.
struct IJvAsyncCallback : public IUnknown {
    virtual int STDMETHODCALLTYPE OnEvent(UINT id) = 0;
    virtual int STDMETHODCALLTYPE Reserved1() = 0;
    virtual void STDMETHODCALLTYPE Reserved2() = 0;
};

// {0AB2C872-5004-4948-83F6-B1D965D446F4}
__CRT_UUID_DECL(IJvTimerCallback, 0x0AB2C872, 0x5004, 0x4948, 0x83, 0xF6, 0xB1, 0xD9, 0x65, 0xD4, 0x46, 0xF4)
// {AE520034-4233-4570-96DD-B5D1789D2CE2}
__CRT_UUID_DECL(IJvAsyncCallback, 0xAE520034, 0x4233, 0x4570, 0x96, 0xDD, 0xB5, 0xD1, 0x78, 0x9D, 0x2C, 0xE2)
#define IID_IJvTimerCallback __uuidof(IJvTimerCallback)
#define IID_IJvAsyncCallback __uuidof(IJvAsyncCallback)

namespace JvTimer {

// A repeating timer: OnTimer(id) every interval until erased.
JV_API int SetInterval(UINT milliseconds, IJvTimerCallback* pCallback, UINT timerId);
// A timeout: one OnTimer(id) after the delay; the service then drops it.
JV_API int SetTimeout(UINT milliseconds, IJvTimerCallback* pCallback, UINT timerId);
// Erases the pair, or with id 0 every timer of the callback. 1 when something was erased, else 0.
JV_API int EraseTimerCallback(IJvTimerCallback* pCallback, UINT timerId);

JV_API int SetAsyncCallback(IJvAsyncCallback* pCallback, UINT id);
// Drops the pending call of the pair, or with id 0 every pending call of the callback. 1 when something
// was dropped, else 0.
JV_API int EraseAsyncCallback(IJvAsyncCallback* pCallback, UINT id);

// Timers and pending deferred calls of the calling thread (diagnostics).
JV_API int GetTimerCount();
JV_API int GetAsyncCount();

} // namespace JvTimer
