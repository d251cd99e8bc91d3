/*
 * Hands out one timer service, JvTimer's by default.
 */
#include "FqLayoutTimers.h"

namespace {
class JvTimerService : public FqTimerService {
public:
    int SetInterval(UINT milliseconds, IJvTimerCallback *callback, UINT timerId) override
    {
        return JvTimer::SetInterval(milliseconds, callback, timerId);
    }
    int Erase(IJvTimerCallback *callback, UINT timerId) override
    {
        return JvTimer::EraseTimerCallback(callback, timerId);
    }
};

JvTimerService g_jvTimers;
FqTimerService *g_service = &g_jvTimers;
} // namespace

FqTimerService &FqLayoutTimers() { return *g_service; }

// Only the pointer changes: timers already running stay with the service that started them, while
// later Erase calls go to the new one.
void FqSetLayoutTimers(FqTimerService *service) { g_service = service ? service : &g_jvTimers; }
