// Text measuring without a window-server round trip per call: one memory context compatible with the
// screen, kept for the process, and the virtual screen's width read once. Each GetDC(NULL) or
// GetSystemMetrics reaches the window server (tens to hundreds of microseconds), which a window of
// thousands of texts would pay once per text. The metrics are read again after a display or settings
// change (the framework's windows report WM_DISPLAYCHANGE and WM_SETTINGCHANGE).
#pragma once

#include <windows.h>

namespace Util {
namespace Fq {

// The width of the virtual screen, read at the first call and after each ScreenMetricsChanged.
int GetVirtualScreenWidth();
// Forgets the metrics read so far.
void ScreenMetricsChanged();

} // namespace Fq
} // namespace Util

// The kept measuring context for one scope; one user at a time (other threads wait). Fonts selected
// into it are to be selected out again before the scope ends.
class CFqMeasureDC {
public:
    CFqMeasureDC();
    ~CFqMeasureDC();
    CFqMeasureDC(const CFqMeasureDC &) = delete;
    CFqMeasureDC &operator=(const CFqMeasureDC &) = delete;

    // Null only when no context could be made.
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};
