// Timers and deferred calls of every thread, each thread served by its own message-only window.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "../jvcore/CJvLock.h"
#include "atl/ComPtr.h"
#include "mirrane/JvTimer.h"

class CJvTimerService {
public:
    static CJvTimerService& Instance();
    // Stop and thread end reach the service only when it was ever used.
    static void DropAllIfCreated();
    static void ThreadDetachedIfCreated(DWORD threadId);

    int Set(UINT milliseconds, IJvTimerCallback* pCallback, UINT timerId, bool repeat);
    int Erase(IJvTimerCallback* pCallback, UINT timerId);
    int SetAsync(IJvAsyncCallback* pCallback, UINT id);
    int EraseAsync(IJvAsyncCallback* pCallback, UINT id);
    int TimerCount();
    int AsyncCount();

private:
    // A timer is the pair (callback, id); its place in the queue is (due, seq).
    typedef std::pair<IJvTimerCallback*, UINT> Key;
    struct Timer {
        atl::CComPtr<IJvTimerCallback> callback;
        ULONGLONG due;                // milliseconds of Now()
        UINT interval;
        bool repeat;
        bool running;
        ULONGLONG seq;                // order of setting; new for every Set
        ULONGLONG pass;               // the tick pass that last fired it
    };
    struct QueueEntry {
        ULONGLONG due;
        ULONGLONG seq;
        Key key;
        bool operator<(const QueueEntry& other) const
        {
            return due != other.due ? due < other.due : seq < other.seq;
        }
    };
    struct Async {
        atl::CComPtr<IJvAsyncCallback> callback;
        UINT id;
        ULONGLONG seq;
    };
    struct ThreadState {
        HWND window = nullptr;
        std::map<Key, Timer> timers;
        std::set<QueueEntry> queue;   // every timer, earliest first
        ULONGLONG armedDue = kNotArmed; // the deadline the native timer was last set for
        bool nativeSet = false;       // the native timer runs (it repeats until killed)
        std::deque<Async> async;
        bool asyncPosted = false;
    };

    CJvTimerService();
    HWND WindowForCallingThread();
    static constexpr ULONGLONG kNotArmed = ~0ULL;
    // Arms the thread's one native timer for its earliest deadline when that is sooner than what it
    // is armed for (always after a tick: force); a later deadline leaves it alone (an early tick
    // re-arms), so setting and erasing timers costs no window-server call in the common case.
    void Rearm(ThreadState& state, bool force);
    void EraseTimer(ThreadState& state, std::map<Key, Timer>::iterator it,
                    std::vector<atl::CComPtr<IJvTimerCallback>>& release);
    void OnTimerMessage();
    void OnAsyncMessage();
    void DropAll();
    void ThreadDetached(DWORD threadId);
    static ULONGLONG Now();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CJvLock m_lock;
    std::map<DWORD, ThreadState> m_threads;
    ULONGLONG m_seq = 0;
    ULONGLONG m_pass = 0;
    ATOM m_class = 0;

    static CJvTimerService* volatile s_instance;
};
