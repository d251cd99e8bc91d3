#include "FqScreenMeasure.h"

namespace {

// Zero: not read yet.
volatile LONG g_virtualScreenWidth = 0;

// The context and its lock live for the process: measuring may happen until the module goes.
struct MeasureState {
    CRITICAL_SECTION lock;
    HDC dc = nullptr;
    MeasureState() { InitializeCriticalSection(&lock); }
};

MeasureState &State()
{
    static MeasureState *state = new MeasureState();
    return *state;
}

} // namespace

namespace Util {
namespace Fq {

int GetVirtualScreenWidth()
{
    LONG width = g_virtualScreenWidth;
    if (width == 0) {
        width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        InterlockedExchange(&g_virtualScreenWidth, width);
    }
    return width;
}

void ScreenMetricsChanged() { InterlockedExchange(&g_virtualScreenWidth, 0); }

} // namespace Fq
} // namespace Util

CFqMeasureDC::CFqMeasureDC()
{
    MeasureState &state = State();
    EnterCriticalSection(&state.lock);
    if (!state.dc)
        state.dc = CreateCompatibleDC(nullptr);
    m_dc = state.dc;
}

CFqMeasureDC::~CFqMeasureDC() { LeaveCriticalSection(&State().lock); }
