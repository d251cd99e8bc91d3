/*
 * Collects download notifications in a list guarded by a critical section and lets a test wait for
 * them. Notifications pass through Add, which appends an entry and then signals an event. The
 * waiting methods use that event only as a hint and recount the list after each wake. Begin and
 * progress are recorded before the test's own action runs, completion after it.
 */
#include "RecordingSink.h"

// The event resets itself after releasing one waiter, so only one thread at a time should wait on
// a sink.
RecordingSink::RecordingSink() : m_hChanged(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    InitializeCriticalSection(&m_cs);
}

RecordingSink::~RecordingSink()
{
    CloseHandle(m_hChanged);
    DeleteCriticalSection(&m_cs);
}

void RecordingSink::Add(int kind, DWORD a, DWORD b)
{
    EnterCriticalSection(&m_cs);
    m_events.push_back({kind, a, b, GetCurrentThreadId()});
    LeaveCriticalSection(&m_cs);
    // Signalled after the entry is stored, so a woken waiter finds it.
    SetEvent(m_hChanged);
}

void RecordingSink::OnDownloadBegin(CJvHttpDownload* p)
{
    Add(EvBegin, 0, 0);
    if (onBegin)
        onBegin(p);
}

void RecordingSink::OnDownloadProgress(CJvHttpDownload* p, DWORD done, DWORD total)
{
    Add(EvProgress, done, total);
    if (onProgress)
        onProgress(p, done, total);
}

void RecordingSink::OnDownloadComplete(CJvHttpDownload* p, int code)
{
    // The test's action runs before the record, so a waiter sees its effects.
    if (onComplete)
        onComplete(p, code);
    Add(EvComplete, DWORD(code), 0);
}

bool RecordingSink::WaitComplete(int count, DWORD ms)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        if (Count(EvComplete) >= count)
            return true;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        DWORD spent = GetTickCount() - start;
        if (spent >= ms)
            return false;
        WaitForSingleObject(m_hChanged, ms - spent);
    }
}

bool RecordingSink::WaitProgress(DWORD ms)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        // A completion also ends the wait, giving false if no progress was recorded.
        if (Count(EvProgress) > 0 || Count(EvComplete) > 0)
            return Count(EvProgress) > 0;
        DWORD spent = GetTickCount() - start;
        if (spent >= ms)
            return false;
        WaitForSingleObject(m_hChanged, ms - spent);
    }
}

std::vector<SinkEvent> RecordingSink::Events()
{
    // Copied under the lock, so callers can walk the result without holding it.
    EnterCriticalSection(&m_cs);
    std::vector<SinkEvent> e = m_events;
    LeaveCriticalSection(&m_cs);
    return e;
}

int RecordingSink::Count(int kind)
{
    int n = 0;
    for (const SinkEvent& e : Events())
        if (e.kind == kind)
            ++n;
    return n;
}

int RecordingSink::LastCode()
{
    int code = -1;
    for (const SinkEvent& e : Events())
        if (e.kind == EvComplete)
            code = int(e.a);
    return code;
}

void RecordingSink::Clear()
{
    EnterCriticalSection(&m_cs);
    m_events.clear();
    LeaveCriticalSection(&m_cs);
}
