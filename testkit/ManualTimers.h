// Timers a test ticks by hand in place of the platform's: installed as the timer service of the
// layout family's repeats and the animated controls while it lives; what is running, with its interval.
#pragma once

#include <map>

#include "layout/FqLayoutTimers.h"

class ManualTimers : public FqTimerService {
public:
    std::map<UINT, UINT> running;          // id -> interval
    IJvTimerCallback *callback = nullptr;  // borrowed: the timer's owner outlives the test's ticks
    ManualTimers() { FqSetLayoutTimers(this); }
    ~ManualTimers() { FqSetLayoutTimers(nullptr); }
    int SetInterval(UINT ms, IJvTimerCallback *cb, UINT id) override
    {
        callback = cb;
        running[id] = ms;
        return 1;
    }
    int Erase(IJvTimerCallback *, UINT id) override
    {
        if (id == 0)
            running.clear();
        else
            running.erase(id);
        return 1;
    }
    void Tick(UINT id)
    {
        if (running.count(id) && callback)
            callback->OnTimer(id);
    }
};
