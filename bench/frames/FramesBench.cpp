// Dispatch of 1,000,000 frame messages to a frame at depth 10 of a tree of 1,000 frames (and, for the
// comparison, to a frame at depth 2 and in a tree of 100 frames), and FrameFromPoint over the tree.
// Wide frames: building and clearing a frame of 1,000 and of 50,000 children under a window, per child;
// the figure is the ratio of the two per-child costs (median of several runs). The edit mode's all-frames
// search over 10,001 frames under a window, a chain of 10,000 against 10,000 siblings: the ratio. GetHwnd
// and GetScreenRect at the end of a chain of 1 and of 100 frames: the ratio.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "PumpMessages.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"

namespace {

IFqFrame *NewFrame(RECT r)
{
    atl::CComPtr<IFqFrame> f;
    Util::Fq::CreateObject(IID_IFqFrame, f);
    f->put_rect(r);
    return f.Detach();
}

// A chain of `depth` frames below the root, plus siblings spread over the levels up to `total`.
struct Tree {
    IFqFrame *root;
    std::vector<IFqFrame *> chain;
    std::vector<IFqFrame *> all;
    Tree(int depth, int total)
    {
        root = NewFrame({0, 0, 1000, 1000});
        all.push_back(root);
        IFqFrame *parent = root;
        for (int d = 1; d <= depth; ++d) {
            IFqFrame *f = NewFrame({1, 1, 1000 - 2 * d, 1000 - 2 * d});
            parent->InsertChild(f, nullptr);
            chain.push_back(f);
            all.push_back(f);
            parent = f;
        }
        int i = 0;
        while ((int)all.size() < total) {
            IFqFrame *host = i % 2 ? root : chain[i % chain.size()];
            IFqFrame *f = NewFrame({(i * 7) % 900, (i * 13) % 900, (i * 7) % 900 + 20, (i * 13) % 900 + 20});
            host->InsertChild(f, nullptr);
            all.push_back(f);
            ++i;
        }
    }
    ~Tree()
    {
        root->Detach();
        for (IFqFrame *f : all)
            f->Release();
    }
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER freq)
{
    return double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
}

double TimeDispatch(IFqFrame *target, int count)
{
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    tagMouseArg arg;
    FqInitFrameMsg(&arg, FQMSG_MOUSEMOVE);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < count; ++i) {
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(target, FqBaseArg(&arg), &handled, &result, FALSE);
    }
    QueryPerformanceCounter(&t1);
    return Seconds(t0, t1, freq);
}

// Seconds per child to insert n children into a panel of a window, and to remove them again from the
// front (each removal invalidates what the child covered).
void TimeWideFrame(IFqFrame *host, int n, double *build, double *clear)
{
    IFqFrame *panel = NewFrame({0, 0, 800, 600});
    host->InsertChild(panel, nullptr);
    std::vector<IFqFrame *> children;
    children.reserve(n);
    for (int i = 0; i < n; ++i)
        children.push_back(NewFrame({(i * 7) % 780, (i * 13) % 580, (i * 7) % 780 + 20, (i * 13) % 580 + 20}));
    double t0 = BenchNow();
    for (IFqFrame *child : children)
        panel->InsertChild(child, nullptr);
    double t1 = BenchNow();
    for (;;) {
        IFqFrame *first = nullptr;
        if (FAILED(panel->GetChild(0, &first)) || !first)
            break;
        panel->RemoveChild(first);
        first->Release();
    }
    double t2 = BenchNow();
    *build = (t1 - t0) / n;
    *clear = (t2 - t1) / n;
    for (IFqFrame *child : children)
        child->Release();
    host->RemoveChild(panel);
    panel->Detach();
    panel->Release();
    PumpMessages();
}

void WideFrames()
{
    HWND hwnd = nullptr;
    IFqWin *win = NewBenchWindow(800, 600, &hwnd);
    if (!win) {
        std::printf("wide frames: no window element\n");
        return;
    }
    const int sizes[] = {1000, 50000};
    const int runs = 5;
    std::vector<double> build[2], clear[2], buildRatio, clearRatio;
    for (int r = 0; r < runs; ++r) {
        for (int s = 0; s < 2; ++s) {
            double b = 0, c = 0;
            TimeWideFrame(win, sizes[s], &b, &c);
            build[s].push_back(b);
            clear[s].push_back(c);
        }
        buildRatio.push_back(build[1].back() / build[0].back());
        clearRatio.push_back(clear[1].back() / clear[0].back());
    }
    std::printf("wide frame, per child (median of %d runs):\n", runs);
    std::printf("| children | build us/child | clear us/child |\n|---|---|---|\n");
    for (int s = 0; s < 2; ++s)
        std::printf("| %d | %.2f | %.2f |\n", sizes[s], BenchMedian(build[s]) * 1e6, BenchMedian(clear[s]) * 1e6);
    std::printf("| ratio 50,000 / 1,000 | %.2f | %.2f |\n", BenchMedian(buildRatio), BenchMedian(clearRatio));
    CloseBenchWindow(win, hwnd);
}

// Seconds per edit-mode search over a window holding 10,000 frames below its root, all covering the
// window: one chain (deep) or siblings (flat).
double TimeEditSearch(bool deep, int searches)
{
    const int kBelow = 10000, kW = 400, kH = 300;
    HWND hwnd = nullptr;
    IFqWin *win = NewBenchWindow(kW, kH, &hwnd);
    if (!win)
        return 0;
    std::vector<IFqFrame *> frames;
    IFqFrame *parent = win;
    for (int i = 0; i < kBelow; ++i) {
        IFqFrame *f = NewFrame({0, 0, kW, kH});
        parent->InsertChild(f, nullptr);
        frames.push_back(f);
        if (deep)
            parent = f;
    }
    Util::Fq::SetCurrentMode(Util::Fq::FQMODE_EDIT);
    double t0 = BenchNow();
    for (int i = 0; i < searches; ++i) {
        POINT pt = {(i * 37) % kW, (i * 91) % kH};
        ClientToScreen(hwnd, &pt);
        IFqElement *e = nullptr;
        FrameFromPoint(win, &pt, &e);
        if (e)
            e->Release();
    }
    double t = (BenchNow() - t0) / searches;
    Util::Fq::SetCurrentMode(Util::Fq::FQMODE_NORMAL);
    // Leaf first, so that no teardown recurses down the chain.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        (*it)->Detach();
        (*it)->Release();
    }
    CloseBenchWindow(win, hwnd);
    return t;
}

void EditSearch()
{
    const int runs = 5, searches = 20;
    std::vector<double> deep, flat, ratio;
    for (int r = 0; r < runs; ++r) {
        double d = TimeEditSearch(true, searches), f = TimeEditSearch(false, searches);
        if (!d || !f) {
            std::printf("edit-mode search: no window element\n");
            return;
        }
        deep.push_back(d);
        flat.push_back(f);
        ratio.push_back(d / f);
    }
    std::printf("edit-mode search over 10,001 frames (median of %d runs of %d searches):\n", runs, searches);
    std::printf("| tree | ms per search |\n|---|---|\n| deep (one chain) | %.2f |\n| flat | %.2f |\n",
                BenchMedian(deep) * 1e3, BenchMedian(flat) * 1e3);
    std::printf("| ratio deep / flat | %.2f |\n", BenchMedian(ratio));
}

// Nanoseconds per GetHwnd and per GetScreenRect of the last frame of a chain of `depth` frames under a
// window (the window's own answer is the depth-0 case). Each frame keeps the answer of its walk up, so
// the cost must not grow with the depth.
void TimeAccessors(IFqFrame *host, int depth, int calls, double *hwndNs, double *screenNs)
{
    std::vector<IFqFrame *> chain;
    IFqFrame *parent = host;
    for (int d = 0; d < depth; ++d) {
        IFqFrame *f = NewFrame({1, 1, 500 - d, 400 - d});
        parent->InsertChild(f, nullptr);
        chain.push_back(f);
        parent = f;
    }
    IFqFrame *leaf = chain.back();
    HWND hwnd = nullptr;
    RECT screen = {0, 0, 0, 0};
    double t0 = BenchNow();
    for (int i = 0; i < calls; ++i)
        leaf->GetHwnd(&hwnd);
    double t1 = BenchNow();
    for (int i = 0; i < calls; ++i)
        leaf->GetScreenRect(&screen);
    double t2 = BenchNow();
    *hwndNs = (t1 - t0) * 1e9 / calls;
    *screenNs = (t2 - t1) * 1e9 / calls;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->Detach();
        (*it)->Release();
    }
}

void Accessors()
{
    HWND hwnd = nullptr;
    IFqWin *win = NewBenchWindow(600, 500, &hwnd);
    if (!win) {
        std::printf("accessors: no window element\n");
        return;
    }
    const int runs = 7, calls = 200000;
    const int depths[] = {1, 100};
    std::vector<double> hwndNs[2], screenNs[2], hwndRatio, screenRatio;
    for (int r = 0; r < runs; ++r) {
        for (int d = 0; d < 2; ++d) {
            double h = 0, s = 0;
            TimeAccessors(win, depths[d], calls, &h, &s);
            hwndNs[d].push_back(h);
            screenNs[d].push_back(s);
        }
        hwndRatio.push_back(hwndNs[1].back() / hwndNs[0].back());
        screenRatio.push_back(screenNs[1].back() / screenNs[0].back());
    }
    std::printf("frame accessors at the end of a chain under a window (median of %d runs of %d calls):\n", runs, calls);
    std::printf("| depth | GetHwnd ns | GetScreenRect ns |\n|---|---|---|\n");
    for (int d = 0; d < 2; ++d)
        std::printf("| %d | %.0f | %.0f |\n", depths[d], BenchMedian(hwndNs[d]), BenchMedian(screenNs[d]));
    std::printf("| ratio 100 / 1 | %.2f | %.2f |\n", BenchMedian(hwndRatio), BenchMedian(screenRatio));
    CloseBenchWindow(win, hwnd);
}

} // namespace

int main()
{
    OleInitialize(nullptr);
    Accessors();
    WideFrames();
    EditSearch();
    const int kMessages = 1000000;
    {
        Tree big(10, 1000);
        double s = TimeDispatch(big.chain[9], kMessages);
        std::printf("dispatch depth 10, 1000 frames: %.3f s, %.0f ns/message\n", s, s * 1e9 / kMessages);
        double s2 = TimeDispatch(big.chain[1], kMessages);
        std::printf("dispatch depth 2, 1000 frames: %.3f s, %.0f ns/message\n", s2, s2 * 1e9 / kMessages);

        Util::Fq::SetCurrentMode(2); // the topmost-of-all search visits every frame
        LARGE_INTEGER freq, t0, t1;
        QueryPerformanceFrequency(&freq);
        const int kHits = 10000;
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < kHits; ++i) {
            POINT pt = {(i * 37) % 1000, (i * 91) % 1000};
            IFqElement *e = nullptr;
            FrameFromPoint(big.root, &pt, &e);
            if (e)
                e->Release();
        }
        QueryPerformanceCounter(&t1);
        double h = Seconds(t0, t1, freq);
        std::printf("FrameFromPoint (all-frames search), 1000 frames: %.1f us/call\n", h * 1e6 / kHits);
        Util::Fq::SetCurrentMode(1);
    }
    {
        Tree small(10, 100);
        double s = TimeDispatch(small.chain[9], kMessages);
        std::printf("dispatch depth 10, 100 frames: %.3f s, %.0f ns/message\n", s, s * 1e9 / kMessages);
    }
    OleUninitialize();
    return 0;
}
