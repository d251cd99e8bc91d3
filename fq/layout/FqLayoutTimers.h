// The timer service the layout family's repeats run on: the platform's JvTimer, or a stand-in a test
// installs and ticks itself. The ticks reach their owners through the runtime's CFqTimerSink.
#pragma once

#include <windows.h>

#include "mirrane/JvTimer.h"
#include "runtime/FqTimerSink.h"

class FqTimerService {
public:
    virtual ~FqTimerService() {}
    virtual int SetInterval(UINT milliseconds, IJvTimerCallback *callback, UINT timerId) = 0;
    // Id 0 erases every timer of the callback.
    virtual int Erase(IJvTimerCallback *callback, UINT timerId) = 0;
};

// The service in use (JvTimer unless replaced).
FqTimerService &FqLayoutTimers();
// Replaces the service (borrowed: it must outlive its use); null goes back to JvTimer.
void FqSetLayoutTimers(FqTimerService *service);
