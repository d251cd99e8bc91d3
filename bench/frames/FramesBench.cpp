// Dispatch of 1,000,000 frame messages to a frame at depth 10 of a tree of 1,000 frames (and, for the
// comparison, to a frame at depth 2 and in a tree of 100 frames), and FrameFromPoint over the tree.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"

namespace {

IFqFrame *NewFrame(RECT r)
{
    IFqFrame *f = nullptr;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&f));
    f->put_rect(r);
    return f;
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

} // namespace

int main()
{
    OleInitialize(nullptr);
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
