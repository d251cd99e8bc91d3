/*
 * Runs timers and deferred calls on the thread that asked for them, through a hidden message-only
 * window made on that thread's first request. Set and SetAsync record the request in the thread's
 * state and arm one native timer or post one message; the window procedure then drains what is
 * due. All threads' states sit in one map under one lock, and callbacks are invoked outside that
 * lock so that they may set or erase timers themselves. Delivery depends on the thread pumping
 * messages.
 */
#include "CJvTimerService.h"

#include "CJvCoreCenter.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const UINT_PTR kTickTimer = 1;
// Lies in the WM_APP range, which Windows leaves to applications, so no system message shares this
// number.
const UINT kAsyncMessage = WM_APP + 0x3A1;
const wchar_t kWindowClass[] = L"JvTimerMessageWindow";
// A system timer may fire a little early; a timer due within this many milliseconds fires with it.
const ULONGLONG kSlack = 1;

} // namespace

CJvTimerService* volatile CJvTimerService::s_instance = nullptr;

CJvTimerService& CJvTimerService::Instance()
{
    static CJvTimerService service;
    return service;
}

CJvTimerService::CJvTimerService() { s_instance = this; }

void CJvTimerService::DropAllIfCreated()
{
    if (s_instance) s_instance->DropAll();
}

void CJvTimerService::ThreadDetachedIfCreated(DWORD threadId)
{
    if (s_instance) s_instance->ThreadDetached(threadId);
}

ULONGLONG CJvTimerService::Now()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    if (frequency.QuadPart <= 0) return GetTickCount64();
    // Divides by the counter's ticks per millisecond: at 10,000,000 ticks per second the divisor
    // is 10,000, and a counter of 123,456,789 gives 12,345.
    return (ULONGLONG)(counter.QuadPart / (frequency.QuadPart / 1000 ? frequency.QuadPart / 1000 : 1));
}

// The window has to be created by the calling thread, because Windows delivers a window's messages
// to the thread that created it.
HWND CJvTimerService::WindowForCallingThread()
{
    DWORD tid = GetCurrentThreadId();
    {
        CJvLock::Holder hold(m_lock);
        auto it = m_threads.find(tid);
        if (it != m_threads.end() && it->second.window && IsWindow(it->second.window)) return it->second.window;
        if (!m_class) {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &CJvTimerService::WindowProc;
            wc.hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
            wc.lpszClassName = kWindowClass;
            m_class = RegisterClassExW(&wc);
            // A class that is already registered is usable too; the value 1 only marks it as
            // present, since windows are created by class name and not by this atom.
            if (!m_class && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) m_class = 1;
            if (!m_class) return nullptr;
        }
    }
    // Made outside the lock: creation sends messages to the window procedure.
    HWND hwnd = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr);
    if (!hwnd) return nullptr;
    CJvLock::Holder hold(m_lock);
    m_threads[tid].window = hwnd;
    return hwnd;
}

void CJvTimerService::Rearm(ThreadState& state, bool force)
{
    if (!state.window) return;
    ULONGLONG earliest = kNotArmed;
    // The queue is sorted by deadline, so the first timer that is not running gives the earliest
    // one.
    for (const QueueEntry& entry : state.queue) {
        // Running timers (a callback further up the stack) wait; they are few.
        auto found = state.timers.find(entry.key);
        if (found != state.timers.end() && !found->second.running) {
            earliest = entry.due;
            break;
        }
    }
    // Armed for 5000, a new deadline of 7000 returns here without a system call, while 3000 goes
    // on to set the native timer again.
    if (!force && earliest >= state.armedDue) return;
    if (earliest == kNotArmed) {
        if (state.nativeSet) KillTimer(state.window, kTickTimer);
        state.nativeSet = false;
        state.armedDue = kNotArmed;
        return;
    }
    ULONGLONG now = Now();
    ULONGLONG delay = earliest > now ? earliest - now : 0;
    if (delay < USER_TIMER_MINIMUM) delay = USER_TIMER_MINIMUM;
    // Windows accepts at most this delay, about 24.8 days. A longer wait wakes early, finds
    // nothing due and is armed again.
    if (delay > 0x7FFFFFFFULL) delay = 0x7FFFFFFFULL;
    // Setting the same id on the same window replaces the running native timer, so there is no
    // need to kill it first.
    state.nativeSet = SetTimer(state.window, kTickTimer, (UINT)delay, nullptr) != 0;
    // After a failure the state reads as not armed, so the next Set tries again.
    state.armedDue = state.nativeSet ? earliest : kNotArmed;
}

void CJvTimerService::EraseTimer(ThreadState& state, std::map<Key, Timer>::iterator it,
                                 std::vector<atl::CComPtr<IJvTimerCallback>>& release)
{
    // The queue entry is found by due and seq, so it must go while the timer still holds both. The
    // callback moves to the caller's list because its last Release may run foreign code, which
    // must not happen under the lock.
    state.queue.erase(QueueEntry{it->second.due, it->second.seq, it->first});
    release.push_back(std::move(it->second.callback));
    state.timers.erase(it);
}

// Setting an existing pair of callback and id again replaces its timer instead of adding a second
// one. Returns 1 on success and 0 for a null callback, after the stop or without a window.
int CJvTimerService::Set(UINT milliseconds, IJvTimerCallback* pCallback, UINT timerId, bool repeat)
{
    if (!pCallback || CJvCoreCenter::Instance().IsStopped()) return 0;
    HWND hwnd = WindowForCallingThread();
    if (!hwnd) return 0;
    UINT interval = milliseconds;
    // Only the repeat interval is raised to the minimum; the first deadline uses the requested
    // time. A repeating timer of 0 ms is due at once and then every 10 ms.
    if (repeat && interval < USER_TIMER_MINIMUM) interval = USER_TIMER_MINIMUM;

    CJvLock::Holder hold(m_lock);
    ThreadState& state = m_threads[GetCurrentThreadId()];
    const Key key(pCallback, timerId);
    auto found = state.timers.find(key);
    if (found == state.timers.end()) {
        found = state.timers.emplace(key, Timer{pCallback, 0, 0, false, false, 0, 0}).first;
    } else {
        // The old queue entry must be removed before due and seq are overwritten, or it could no
        // longer be found.
        state.queue.erase(QueueEntry{found->second.due, found->second.seq, key});
    }
    Timer& slot = found->second;
    slot.due = Now() + milliseconds;
    slot.interval = interval;
    slot.repeat = repeat;
    slot.running = false;
    // The fresh number tells a pass already under way that this timer was set after it began, and
    // tells a call still in progress that its timer has been replaced.
    slot.seq = ++m_seq;
    slot.pass = 0;
    state.queue.insert(QueueEntry{slot.due, slot.seq, key});
    Rearm(state, false);
    return 1;
}

// Searches the timers of all threads, so a callback can be withdrawn from any thread. An id of 0
// removes every timer of the callback.
int CJvTimerService::Erase(IJvTimerCallback* pCallback, UINT timerId)
{
    if (!pCallback) return 0;
    std::vector<atl::CComPtr<IJvTimerCallback>> release;  // released outside the lock
    {
        CJvLock::Holder hold(m_lock);
        for (auto& entry : m_threads) {
            ThreadState& state = entry.second;
            // The native timer stays armed: a tick that finds nothing due re-arms or stops it.
            if (timerId != 0) {
                auto found = state.timers.find(Key(pCallback, timerId));
                if (found != state.timers.end()) EraseTimer(state, found, release);
                continue;
            }
            // Keys sort by callback and then by id, so a search with id 0 lands on the callback's
            // first timer and the rest follow directly.
            auto it = state.timers.lower_bound(Key(pCallback, 0));
            while (it != state.timers.end() && it->first.first == pCallback) {
                // The successor is taken first because erasing invalidates the current iterator,
                // though no other in the map.
                auto next = std::next(it);
                EraseTimer(state, it, release);
                it = next;
            }
        }
    }
    return release.empty() ? 0 : 1;
}

int CJvTimerService::SetAsync(IJvAsyncCallback* pCallback, UINT id)
{
    if (!pCallback || CJvCoreCenter::Instance().IsStopped()) return 0;
    HWND hwnd = WindowForCallingThread();
    if (!hwnd) return 0;
    bool post = false;
    {
        CJvLock::Holder hold(m_lock);
        ThreadState& state = m_threads[GetCurrentThreadId()];
        // A pair that is still waiting is not queued twice; the second request succeeds and shares
        // the one call.
        for (const Async& a : state.async)
            if (a.callback == pCallback && a.id == id) return 1;
        state.async.push_back(Async{pCallback, id, ++m_seq});
        // One posted message serves the whole queue, so further requests before it arrives post
        // nothing.
        if (!state.asyncPosted) state.asyncPosted = post = true;
    }
    if (post && !PostMessageW(hwnd, kAsyncMessage, 0, 0)) {
        CJvLock::Holder hold(m_lock);
        // The flag is taken back so that the next newly queued pair posts again; that message also
        // serves the entry left here.
        m_threads[GetCurrentThreadId()].asyncPosted = false;
    }
    return 1;
}

int CJvTimerService::EraseAsync(IJvAsyncCallback* pCallback, UINT id)
{
    if (!pCallback) return 0;
    std::vector<atl::CComPtr<IJvAsyncCallback>> release;  // released outside the lock
    {
        CJvLock::Holder hold(m_lock);
        for (auto& entry : m_threads) {
            std::deque<Async>& queue = entry.second.async;
            for (auto it = queue.begin(); it != queue.end();) {
                // An id of 0 matches every deferred call of this callback.
                if (it->callback == pCallback && (id == 0 || it->id == id)) {
                    release.push_back(std::move(it->callback));
                    it = queue.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    return release.empty() ? 0 : 1;
}

// Counts the calling thread's timers only. A repeating timer is included during its own callback,
// a one-shot timer is not.
int CJvTimerService::TimerCount()
{
    CJvLock::Holder hold(m_lock);
    auto it = m_threads.find(GetCurrentThreadId());
    return it == m_threads.end() ? 0 : (int)it->second.timers.size();
}

int CJvTimerService::AsyncCount()
{
    CJvLock::Holder hold(m_lock);
    auto it = m_threads.find(GetCurrentThreadId());
    return it == m_threads.end() ? 0 : (int)it->second.async.size();
}

void CJvTimerService::OnTimerMessage()
{
    DWORD tid = GetCurrentThreadId();
    ULONGLONG pass, lastSeq;
    {
        CJvLock::Holder hold(m_lock);
        // The pass number marks repeating timers already fired in this round, and lastSeq
        // separates the timers that existed at its start from later ones.
        pass = ++m_pass;
        lastSeq = m_seq;
        auto found = m_threads.find(tid);
        // The deadline armed for is spent: a timer set during the pass arms the native timer anew.
        if (found != m_threads.end()) found->second.armedDue = kNotArmed;
    }
    // Each timer due at the start of the pass fires once, earliest first; timers set during the pass,
    // and those running further up the stack (a callback that pumps messages), wait for the next tick.
    for (;;) {
        atl::CComPtr<IJvTimerCallback> callback;  // held for the call
        UINT id = 0;
        ULONGLONG seq = 0;
        bool repeat = false;
        Key key;
        {
            // The lock is taken and the search restarted for each timer, because the previous
            // callback may have changed any of this state; no iterator is kept across a call.
            CJvLock::Holder hold(m_lock);
            auto found = m_threads.find(tid);
            if (found == m_threads.end()) return;
            ThreadState& state = found->second;
            ULONGLONG now = Now();
            auto best = state.timers.end();
            for (const QueueEntry& entry : state.queue) {
                // Deadlines ascend, so the first one still in the future ends the search.
                if (entry.due > now + kSlack) break;
                auto timer = state.timers.find(entry.key);
                if (timer == state.timers.end()) continue;
                const Timer& t = timer->second;
                if (t.running || t.pass == pass || t.seq > lastSeq) continue;
                best = timer;
                break;
            }
            if (best == state.timers.end()) {
                // Forced, because the timers that remain may be due later than the deadline just
                // spent, or there may be none and the native timer has to stop.
                Rearm(state, true);
                return;
            }
            key = best->first;
            Timer& t = best->second;
            id = key.second;
            seq = t.seq;
            repeat = t.repeat;
            if (repeat) {
                // Entries of a set cannot be changed in place, so the timer is taken out and
                // inserted again with its new deadline.
                state.queue.erase(QueueEntry{t.due, t.seq, key});
                t.pass = pass;
                t.running = true;
                t.due += t.interval;
                // Missed periods are skipped, not made up. With due 1000 and interval 100, a tick
                // at 1030 gives 1100 and keeps the rhythm, while a tick at 1350 gives 1450.
                if (t.due <= now) t.due = now + t.interval;
                state.queue.insert(QueueEntry{t.due, t.seq, key});
                callback = t.callback;
            } else {
                // The timeout is dropped before its call: the service's reference passes to this call.
                state.queue.erase(QueueEntry{t.due, t.seq, key});
                callback.Attach(t.callback.Detach());
                state.timers.erase(best);
            }
        }
        callback->OnTimer(id);
        if (repeat) {
            CJvLock::Holder hold(m_lock);
            auto found = m_threads.find(tid);
            if (found != m_threads.end()) {
                auto timer = found->second.timers.find(key);
                // The callback may have erased its timer or set it again. Only a timer with the
                // same seq is still the one that was fired, so a newer one is left alone.
                if (timer != found->second.timers.end() && timer->second.seq == seq) timer->second.running = false;
            }
        }
    }
}

void CJvTimerService::OnAsyncMessage()
{
    DWORD tid = GetCurrentThreadId();
    ULONGLONG lastSeq;
    {
        CJvLock::Holder hold(m_lock);
        auto found = m_threads.find(tid);
        if (found == m_threads.end()) return;
        // Cleared before the calls so that a SetAsync made from a callback posts a new message for
        // its entry.
        found->second.asyncPosted = false;
        lastSeq = m_seq;
    }
    for (;;) {
        atl::CComPtr<IJvAsyncCallback> callback;  // the queue's reference, held for the call
        UINT id = 0;
        {
            CJvLock::Holder hold(m_lock);
            auto found = m_threads.find(tid);
            if (found == m_threads.end()) return;
            std::deque<Async>& queue = found->second.async;
            // Only entries queued before the message was handled run now: with lastSeq 7, entries
            // 6 and 7 run and 9 waits. Without this bound a callback that queues itself again
            // would keep the loop from ending.
            if (queue.empty() || queue.front().seq > lastSeq) return;
            callback.Attach(queue.front().callback.Detach());
            id = queue.front().id;
            queue.pop_front();
        }
        callback->OnEvent(id);
    }
}

// Windows and native timers are left in place; the next tick finds an empty queue and stops the
// native timer.
void CJvTimerService::DropAll()
{
    std::vector<atl::CComPtr<IUnknown>> release;  // released outside the lock
    {
        CJvLock::Holder hold(m_lock);
        for (auto& entry : m_threads) {
            // The list takes a reference of its own, so clearing the maps below does not release a
            // callback for the last time under the lock.
            for (auto& t : entry.second.timers) release.emplace_back(static_cast<IUnknown*>(t.second.callback));
            for (Async& a : entry.second.async) release.emplace_back(static_cast<IUnknown*>(a.callback));
            entry.second.timers.clear();
            entry.second.queue.clear();
            entry.second.async.clear();
        }
    }
}

void CJvTimerService::ThreadDetached(DWORD threadId)
{
    std::vector<atl::CComPtr<IUnknown>> release;  // released outside the lock
    {
        CJvLock::Holder hold(m_lock);
        auto found = m_threads.find(threadId);
        if (found == m_threads.end()) return;
        for (auto& t : found->second.timers) release.emplace_back(static_cast<IUnknown*>(t.second.callback));
        for (Async& a : found->second.async) release.emplace_back(static_cast<IUnknown*>(a.callback));
        // Windows reuses thread ids, so a state left behind could be taken over by a later thread.
        // The window needs no call here, since the system destroys a thread's windows when it
        // ends.
        m_threads.erase(found);
    }
}

LRESULT CALLBACK CJvTimerService::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // For WM_TIMER wParam carries the timer id, so ticks of any other timer go to the default
    // procedure.
    if (msg == WM_TIMER && wParam == kTickTimer) {
        Instance().OnTimerMessage();
        return 0;
    }
    if (msg == kAsyncMessage) {
        Instance().OnAsyncMessage();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
