// The exported timer functions.
#include "mirrane/JvTimer.h"

#include "CJvTimerService.h"

namespace JvTimer {

// The last argument is what tells an interval from a timeout; both go through the same Set call.
int SetInterval(UINT milliseconds, IJvTimerCallback* pCallback, UINT timerId)
{
    return CJvTimerService::Instance().Set(milliseconds, pCallback, timerId, true);
}

int SetTimeout(UINT milliseconds, IJvTimerCallback* pCallback, UINT timerId)
{
    return CJvTimerService::Instance().Set(milliseconds, pCallback, timerId, false);
}

// No interval or timeout flag is passed: the callback and the id alone name the timer to erase.
int EraseTimerCallback(IJvTimerCallback* pCallback, UINT timerId)
{
    return CJvTimerService::Instance().Erase(pCallback, timerId);
}

// Async callbacks carry no delay, and are erased and counted through calls of their own, apart
// from the timers.
int SetAsyncCallback(IJvAsyncCallback* pCallback, UINT id) { return CJvTimerService::Instance().SetAsync(pCallback, id); }

int EraseAsyncCallback(IJvAsyncCallback* pCallback, UINT id)
{
    return CJvTimerService::Instance().EraseAsync(pCallback, id);
}

int GetTimerCount() { return CJvTimerService::Instance().TimerCount(); }

int GetAsyncCount() { return CJvTimerService::Instance().AsyncCount(); }

} // namespace JvTimer
