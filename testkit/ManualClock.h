// A clock that tests and benchmarks move by hand: installed as the framework's timer service while it
// lives, it keeps every interval of every callback (holding the callback as the platform's service does)
// and fires them, earliest first (equal times in the order they were set), as Advance moves the time on.
// A timer erased in a tick is not called again. Setting and firing cost O(log n), so a benchmark of many
// timers measures their owners, not the clock.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "atl/ComPtr.h"
#include "layout/FqLayoutTimers.h"

class ManualClock : public FqTimerService {
public:
    ManualClock() { FqSetLayoutTimers(this); }
    ~ManualClock()
    {
        FqSetLayoutTimers(nullptr);
        m_queue.clear();
        m_timers.clear();
    }

    int SetInterval(UINT ms, IJvTimerCallback *callback, UINT id) override
    {
        if (!callback)
            return 0;
        const Key key(callback, id);
        EraseKey(key);
        Timer timer{atl::CComPtr<IJvTimerCallback>(callback), ms ? ms : 10, m_now + (ms ? ms : 10), ++m_seq};
        m_queue.insert(Due{timer.due, timer.seq, key});
        m_timers[key] = timer;
        return 1;
    }
    int Erase(IJvTimerCallback *callback, UINT id) override
    {
        if (id != 0)
            return EraseKey(Key(callback, id)) ? 1 : 0;
        int erased = 0;
        for (auto it = m_timers.lower_bound(Key(callback, 0)); it != m_timers.end() && it->first.first == callback;) {
            m_queue.erase(Due{it->second.due, it->second.seq, it->first});
            it = m_timers.erase(it);
            erased = 1;
        }
        return erased;
    }

    // Moves the time on by ms, firing every tick that falls due on the way.
    void Advance(UINT ms)
    {
        const ULONGLONG end = m_now + ms;
        while (!m_queue.empty() && m_queue.begin()->due <= end) {
            const Due next = *m_queue.begin();
            m_queue.erase(m_queue.begin());
            auto found = m_timers.find(next.key);
            m_now = next.due;
            found->second.due += found->second.interval;
            found->second.seq = ++m_seq;
            m_queue.insert(Due{found->second.due, found->second.seq, next.key});
            atl::CComPtr<IJvTimerCallback> callback = found->second.callback; // held while it runs
            callback->OnTimer(next.key.second);
        }
        m_now = end;
    }
    bool Running(IJvTimerCallback *callback, UINT id) const { return m_timers.count(Key(callback, id)) != 0; }
    // The callback of the first timer with that id, with a reference (null when none runs).
    atl::CComPtr<IJvTimerCallback> CallbackOf(UINT id) const
    {
        for (const auto &timer : m_timers)
            if (timer.first.second == id)
                return timer.second.callback;
        return nullptr;
    }
    size_t Count() const { return m_timers.size(); }
    // The interval of the first timer with that id (0 when none runs).
    UINT IntervalOf(UINT id) const
    {
        for (const auto &timer : m_timers)
            if (timer.first.second == id)
                return timer.second.interval;
        return 0;
    }

private:
    typedef std::pair<IJvTimerCallback *, UINT> Key;
    struct Timer {
        atl::CComPtr<IJvTimerCallback> callback;
        UINT interval;
        ULONGLONG due;
        ULONGLONG seq;
    };
    struct Due {
        ULONGLONG due, seq;
        Key key;
        bool operator<(const Due &other) const { return std::tie(due, seq) < std::tie(other.due, other.seq); }
    };
    bool EraseKey(const Key &key)
    {
        auto found = m_timers.find(key);
        if (found == m_timers.end())
            return false;
        m_queue.erase(Due{found->second.due, found->second.seq, key});
        m_timers.erase(found);
        return true;
    }

    std::map<Key, Timer> m_timers;
    std::set<Due> m_queue;
    ULONGLONG m_now = 0, m_seq = 0;
};
