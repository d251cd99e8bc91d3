// A worker object that owns one thread: start hand-shake, stop request and a bounded, cooperative
// stop. A thread that does not end in time is left to end by itself (never terminated, which could
// leave locks and heaps in a broken state); the stop then reports failure. The object never ends
// before its thread: destruction waits for a thread that missed its stop time, since the thread still
// runs on the object and on whatever its owner handed it.
#pragma once

#include <windows.h>

class CThreadModel
{
public:
    CThreadModel();
    virtual BOOL InitInstance();   // must signal the started event (the base does)
    virtual void ExitInstance();   // the base closes the thread handle
    virtual int Run() = 0;
    virtual ~CThreadModel();

    BOOL Start();
    // TRUE when the thread has ended (or none ran); FALSE when it did not end within ms.
    BOOL Stop(DWORD ms);
    // TRUE once after a stop request (the request is consumed).
    BOOL IsStopRequested();
    // The stop event, for Run implementations that wait on it with their own handles.
    HANDLE GetStopEvent() const { return m_waitHandles[0]; }
    BOOL IsRunning() const { return m_thread != nullptr; }
    // TRUE while a thread that missed its stop time may still be running.
    BOOL IsAbandoned() const { return m_abandoned; }

protected:
    // Stops the thread for good: the bounded stop, then, when the thread missed it, a wait for its end.
    // A derived class whose Run uses its own fields calls it in its destructor; the base destructor
    // calls it for everything else.
    void StopBeforeDestruction(DWORD ms);
    void SignalStarted() { SetEvent(m_started); }
    void SetIdlePriority(BOOL idle) { m_idlePriority = idle; }

private:
    CThreadModel(const CThreadModel&) = delete;
    CThreadModel& operator=(const CThreadModel&) = delete;
    static unsigned __stdcall ThreadMain(void* self);

    HANDLE m_thread;
    HANDLE m_stop;
    BOOL m_idlePriority;
    HANDLE m_started;
    HANDLE m_exited;
    HANDLE m_waitHandles[1];
    BOOL m_abandoned;
};
