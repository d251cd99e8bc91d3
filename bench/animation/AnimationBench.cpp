// Slides of 100 and of 1,000 frames at once (Util::Fq::SlideFrame on each: trigger, UI action,
// storyboard of one interpolated rectangle per frame) ticked by hand through the framework's timer
// service: the cost of one tick per frame, the median of several runs, and the ratio of the per-frame
// costs at 1,000 and at 100 (a tick should cost each frame the same however many move). The frames sit
// under a root frame without a window, so the figure is the framework's own work per tick.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "ManualClock.h"
#include "atl/ComPtr.h"
#include "fq/FqAnimationApi.h"
#include "fq/FqObjectApi.h"
#include "FqFrame.h"

namespace {

const UINT kTimeUnit = 20;
const int kTicks = 50, kRuns = 7;

atl::CComPtr<IFqFrame> NewFrame(RECT r)
{
    atl::CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, frame);
    if (frame)
        frame->put_rect(r);
    return frame;
}

// Seconds per frame per tick for count frames sliding at once.
double PerFrameTick(int count)
{
    ManualClock clock;
    atl::CComPtr<IFqFrame> root = NewFrame({0, 0, 4000, 4000});
    std::vector<atl::CComPtr<IFqFrame>> frames;
    for (int i = 0; i < count; ++i) {
        RECT start = {(i * 7) % 3000, (i * 13) % 3000, (i * 7) % 3000 + 20, (i * 13) % 3000 + 20};
        RECT target = {start.left + 100000, start.top, start.right + 100000, start.bottom};
        atl::CComPtr<IFqFrame> frame = NewFrame(start);
        root->InsertChild(frame, nullptr);
        Util::Fq::SlideFrame(frame, start, target, 100000, kTimeUnit, 0, nullptr);
        frames.push_back(frame);
    }
    clock.Advance(kTimeUnit); // warm
    const double t0 = BenchNow();
    for (int tick = 0; tick < kTicks; ++tick)
        clock.Advance(kTimeUnit);
    const double seconds = BenchNow() - t0;
    Util::Fq::SlideFrame(nullptr, RECT{}, RECT{}, 0, 0, 1, nullptr);
    root->Detach();
    return seconds / kTicks / count;
}

} // namespace

int main()
{
    CoInitialize(nullptr);
    std::vector<double> small, large;
    for (int run = 0; run < kRuns; ++run) { // alternated, so both see the same machine
        small.push_back(PerFrameTick(100));
        large.push_back(PerFrameTick(1000));
    }
    const double a = BenchMedian(small), b = BenchMedian(large);
    std::printf("frames  per-frame tick (us, median of %d)\n", kRuns);
    std::printf("%6d  %8.2f\n", 100, a * 1e6);
    std::printf("%6d  %8.2f\n", 1000, b * 1e6);
    std::printf("ratio 1000/100: %.2f (goal <= 1.3)\n", a > 0 ? b / a : 0.0);
    CoUninitialize();
    return 0;
}
