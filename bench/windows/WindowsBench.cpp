// One full paint of a window of 1,000 frames with plain backgrounds, and 100,000 WM_MOUSEMOVE
// messages routed over it. One small repaint in a flat window of 100 and of 10,000 frames: the ratio of
// the two costs, median of several runs. The window is a real window element when its message route paints it;
// otherwise the paint figure comes from a plain window whose WM_PAINT calls the window painting.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "PaintTestSupport.h"
#include "elements/painting/CFqWinPainter.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqWin.h"
#include "TestDispatchObject.h"

namespace {

constexpr int kWidth = 1000, kHeight = 700, kFrames = 1000;

// Counts the erase steps of the frame it hooks.
class CountHook : public TestDispatchObject<IFqMsgHook, &IID_IFqMsgHook> {
public:
    int erased = 0;
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        if (record->dwMsgId == FQMSG_ERASEBACKGROUND)
            ++erased;
        return S_OK;
    }
};

CountHook *Hook(IFqFrame *frame)
{
    atl::CComPtr<IFqMsgHookSupporter> hooks;
    hooks.QueryFrom(frame);
    CountHook *hook = new CountHook();
    if (hooks)
        hooks->AddMsgHook(hook);
    return hook;
}

// 999 frames below the root: 40 panels (8 x 5, opaque grey) of up to 24 children each (alternating
// colours), every one with a solid background, all inside the window.
std::vector<IFqFrame *> BuildTree(IFqFrame *root, int *draws)
{
    std::vector<IFqFrame *> frames;
    IFqDraw *back = NewSolidDraw(0xFFF0F0F0, draws);
    root->put_background(back);
    back->Release();
    int made = 1;
    for (int p = 0; made < kFrames; ++p) {
        int px = (p % 8) * 125, py = (p / 8) * 140;
        IFqFrame *panel = NewPaintFrame(root, {px + 1, py + 1, px + 124, py + 139}, "", nullptr);
        IFqDraw *grey = NewSolidDraw(0xFFC0C0C0, draws);
        panel->put_background(grey);
        grey->Release();
        frames.push_back(panel);
        ++made;
        for (int c = 0; c < 24 && made < kFrames; ++c, ++made) {
            int cx = (c % 6) * 20 + 2, cy = (c / 6) * 34 + 2;
            IFqFrame *child = NewPaintFrame(panel, {cx, cy, cx + 19, cy + 32}, "", nullptr);
            IFqDraw *colour = NewSolidDraw(c % 2 ? 0xFF3366CC : 0xFFCC6633, draws);
            child->put_background(colour);
            colour->Release();
            frames.push_back(child);
        }
    }
    return frames;
}

double TimePaints(HWND hwnd, int count)
{
    double t0 = BenchNow();
    for (int i = 0; i < count; ++i) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
    return (BenchNow() - t0) / count;
}

void Release(IFqFrame *root, std::vector<IFqFrame *> &frames)
{
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        (*it)->Detach();
        (*it)->Release();
    }
    frames.clear();
    root->Detach();
    root->Release();
}

// A flat window: n frames with solid backgrounds in a square grid directly under the root.
std::vector<IFqFrame *> BuildFlat(IFqFrame *root, int n, int *draws)
{
    std::vector<IFqFrame *> frames;
    IFqDraw *back = NewSolidDraw(0xFFF0F0F0, draws);
    root->put_background(back);
    back->Release();
    int side = 1;
    while (side * side < n)
        ++side;
    int w = kWidth / side, h = kHeight / side;
    for (int i = 0; i < n; ++i) {
        int x = (i % side) * w, y = (i / side) * h;
        IFqFrame *f = NewPaintFrame(root, {x, y, x + w - 1, y + h - 1}, "", nullptr);
        IFqDraw *colour = NewSolidDraw(i % 2 ? 0xFF3366CC : 0xFFCC6633, draws);
        f->put_background(colour);
        colour->Release();
        frames.push_back(f);
    }
    return frames;
}

// Seconds per repaint of a 6 x 6 square in the middle of the window.
double TimeSmallRepaints(HWND hwnd, int count)
{
    RECT part = {kWidth / 2, kHeight / 2, kWidth / 2 + 6, kHeight / 2 + 6};
    double t0 = BenchNow();
    for (int i = 0; i < count; ++i) {
        InvalidateRect(hwnd, &part, FALSE);
        UpdateWindow(hwnd);
    }
    return (BenchNow() - t0) / count;
}

// A window element of n flat frames; false when none can be made.
bool SmallRepaint(int n, int repaints, double *perRepaint)
{
    HWND hwnd = nullptr;
    IFqWin *win = NewBenchWindow(kWidth, kHeight, &hwnd);
    if (!win)
        return false;
    int draws = 0;
    std::vector<IFqFrame *> frames = BuildFlat(win, n, &draws);
    PumpMessages();
    TimeSmallRepaints(hwnd, 5); // warm
    *perRepaint = TimeSmallRepaints(hwnd, repaints);
    DestroyWindow(hwnd);
    PumpMessages();
    Release(win, frames);
    return true;
}

void SmallRepaints()
{
    const int runs = 5, repaints = 200;
    std::vector<double> small, large, ratio;
    for (int r = 0; r < runs; ++r) {
        double a = 0, b = 0;
        if (!SmallRepaint(100, repaints, &a) || !SmallRepaint(10000, repaints, &b)) {
            std::printf("small repaint: no window element\n");
            return;
        }
        small.push_back(a);
        large.push_back(b);
        ratio.push_back(b / a);
    }
    std::printf("small repaint (6 x 6) of a flat window, median of %d runs of %d repaints:\n", runs, repaints);
    std::printf("| frames | us per repaint |\n|---|---|\n| 100 | %.1f |\n| 10,000 | %.1f |\n", BenchMedian(small) * 1e6,
                BenchMedian(large) * 1e6);
    std::printf("| ratio 10,000 / 100 | %.2f |\n", BenchMedian(ratio));
}

} // namespace

int main()
{
    OleInitialize(nullptr);
    SmallRepaints();
    const int paints = 50;
    bool routed = false;

    // A real window element: its route calls the window painting on WM_PAINT.
    HWND hwnd = nullptr;
    if (IFqWin *win = NewBenchWindow(kWidth, kHeight, &hwnd)) {
        int draws = 0;
        std::vector<IFqFrame *> frames = BuildTree(win, &draws);
        CountHook *hook = Hook(win);
        PumpMessages();
        hook->erased = 0;
        draws = 0;
        double perPaint = TimePaints(hwnd, paints);
        if (hook->erased == paints) {
            routed = true;
            std::printf("full paint, window element, %d frames: %.3f ms per paint (%d background draws per paint)\n",
                        kFrames, perPaint * 1000.0, draws / paints);
            const int moves = 100000;
            double t0 = BenchNow();
            for (int i = 0; i < moves; ++i) {
                int x = (i * 37) % kWidth, y = (i * 53) % kHeight;
                SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
            }
            double t = BenchNow() - t0;
            std::printf("WM_MOUSEMOVE routed, %d messages: %.3f s total, %.2f us per message\n", moves, t,
                        t / moves * 1e6);
        } else {
            std::printf("window element: its route did not paint (%d erase steps for %d paints)\n", hook->erased,
                        paints);
        }
        hook->Release();
        DestroyWindow(hwnd);
        PumpMessages();
        Release(win, frames);
    }

    if (!routed) {
        hwnd = NewPaintWindow(0, 0, kWidth, kHeight);
        IFqPopupWin *root = NewPaintTestWin(hwnd, {0, 0, kWidth, kHeight});
        SetPaintRoot(hwnd, root);
        ShowWindow(hwnd, SW_SHOWNA);
        int draws = 0;
        std::vector<IFqFrame *> frames = BuildTree(root, &draws);
        CountHook *hook = Hook(root);
        PumpMessages();
        hook->erased = 0;
        draws = 0;
        double perPaint = TimePaints(hwnd, paints);
        std::printf("full paint, plain window calling the painter, %d frames: %.3f ms per paint "
                    "(%d erase steps, %d background draws per paint)\n",
                    kFrames, perPaint * 1000.0, hook->erased / paints, draws / paints);
        std::printf("WM_MOUSEMOVE: not measured, no message route paints the window element\n");
        hook->Release();
        SetPaintRoot(hwnd, nullptr);
        DestroyWindow(hwnd);
        PumpMessages();
        Release(root, frames);
    }
    OleUninitialize();
    return 0;
}
