// Relayout cost per child: a vertical stack panel of 100, 1,000 and 10,000 children, every pass moving
// every child (the top padding alternates), and a grid panel of 100 x 100 cells. The figures are per
// child costs and their ratios against the 100-child stack measured in the same run (median of
// several runs): a relayout of n children should cost O(n), so the ratios stay near 1. Then the size
// change of the deepest leaf of a chain of panels, with few and with many leaves on the chain.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "FqLayout.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"

namespace {

template <class I>
I *Make(REFIID key)
{
    atl::CComPtr<I> object;
    Util::Fq::CreateObject(key, object);
    return object.Detach();
}

IFqFrame *NewChild()
{
    IFqFrame *f = Make<IFqFrame>(IID_IFqFrame);
    f->put_rect({0, 0, 20, 3});
    return f;
}

// Seconds per child of one relayout pass, the median over passes.
double TimeStack(int n, int passes)
{
    IFqStackPanel *stack = Make<IFqStackPanel>(IID_IFqStackPanel);
    stack->put_rect({0, 0, 100, 100});
    std::vector<IFqFrame *> kids;
    for (int i = 0; i < n; ++i) {
        IFqFrame *kid = NewChild();
        stack->InsertChild(kid, nullptr);
        kids.push_back(kid);
    }
    std::vector<double> times;
    for (int p = 0; p < passes; ++p) {
        stack->put_padding({0, p % 2, 0, 0});
        double start = BenchNow();
        stack->DoLayout();
        times.push_back((BenchNow() - start) / n);
    }
    stack->Detach();
    stack->Release();
    for (IFqFrame *kid : kids)
        kid->Release();
    return BenchMedian(times);
}

double TimeGrid(int side, int passes)
{
    IFqGridPanel *grid = Make<IFqGridPanel>(IID_IFqGridPanel);
    grid->put_rect({0, 0, 1000, 1000});
    for (int i = 0; i < side; ++i) {
        grid->AddRow(0, 3);
        grid->AddColumn(0, 5);
    }
    grid->Lock(); // one pass at the end instead of one per insertion
    std::vector<IFqFrame *> kids;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            IJvData *params = nullptr;
            Util::Data::CreateJvData(&params);
            Util::Metadata::Put(params, L"row", r);
            Util::Metadata::Put(params, L"column", c);
            IFqFrame *kid = NewChild();
            grid->InsertChild(kid, params);
            params->Release();
            kids.push_back(kid);
        }
    }
    grid->Unlock();
    std::vector<double> times;
    for (int p = 0; p < passes; ++p) {
        grid->put_padding({0, p % 2, 0, 0});
        double start = BenchNow();
        grid->DoLayout();
        times.push_back((BenchNow() - start) / (side * side));
    }
    grid->Detach();
    grid->Release();
    for (IFqFrame *kid : kids)
        kid->Release();
    return BenchMedian(times);
}

// A chain of `depth` vertical stack panels, each also holding `width` leaves, beside a branch of
// `sidePanels` panels of 100 leaves; seconds for one size change of the deepest leaf (which relayouts
// the panels on its way up), the median over changes.
double TimeDeepChange(int depth, int width, int sidePanels, int changes)
{
    std::vector<IFqFrame *> owned;
    IFqStackPanel *root = Make<IFqStackPanel>(IID_IFqStackPanel);
    root->put_rect({0, 0, 100, 100000});
    // A sibling branch off the way up: side panels of 100 leaves each.
    IFqStackPanel *side = Make<IFqStackPanel>(IID_IFqStackPanel);
    side->put_rect({0, 0, 100, 1000});
    root->InsertChild(side, nullptr);
    owned.push_back(side);
    for (int p = 0; p < sidePanels; ++p) {
        IFqStackPanel *panel = Make<IFqStackPanel>(IID_IFqStackPanel);
        panel->put_rect({0, 0, 100, 300});
        for (int i = 0; i < 100; ++i) {
            IFqFrame *kid = NewChild();
            panel->InsertChild(kid, nullptr);
            owned.push_back(kid);
        }
        side->InsertChild(panel, nullptr);
        owned.push_back(panel);
    }
    IFqStackPanel *parent = root;
    IFqFrame *leaf = nullptr;
    for (int d = 0; d < depth; ++d) {
        IFqStackPanel *panel = Make<IFqStackPanel>(IID_IFqStackPanel);
        panel->put_rect({0, 0, 100, 0});
        panel->put_autoHeight(TRUE);
        for (int i = 0; i < width; ++i) {
            IFqFrame *kid = NewChild();
            panel->InsertChild(kid, nullptr);
            owned.push_back(kid);
            leaf = kid;
        }
        parent->InsertChild(panel, nullptr);
        owned.push_back(panel);
        parent = panel;
    }
    std::vector<double> times;
    for (int i = 0; i < changes; ++i) {
        double start = BenchNow();
        leaf->put_size({20, 3 + (i % 2)});
        times.push_back(BenchNow() - start);
    }
    root->Detach();
    root->Release();
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        (*it)->Release();
    return BenchMedian(times);
}

} // namespace

int main()
{
    CoInitialize(nullptr);
    const int runs = 5;
    const int sizes[] = {100, 1000, 10000};
    std::vector<double> perChild[3], ratio[3], grid, gridRatio;
    for (int run = 0; run < runs; ++run) {
        double reference = TimeStack(sizes[0], 21);
        for (int s = 0; s < 3; ++s) {
            double t = s == 0 ? reference : TimeStack(sizes[s], s == 2 ? 5 : 11);
            perChild[s].push_back(t);
            ratio[s].push_back(t / reference);
        }
        double g = TimeGrid(100, 5);
        grid.push_back(g);
        gridRatio.push_back(g / reference);
    }
    std::printf("relayout per child (median of %d runs):\n", runs);
    std::printf("| panel | us/child | ratio to the 100-child stack |\n|---|---|---|\n");
    for (int s = 0; s < 3; ++s)
        std::printf("| stack of %d | %.3f | %.2f |\n", sizes[s], BenchMedian(perChild[s]) * 1e6, BenchMedian(ratio[s]));
    std::printf("| grid of 100 x 100 | %.3f | %.2f |\n", BenchMedian(grid) * 1e6, BenchMedian(gridRatio));

    // A chain of 10 panels of 10 leaves beside a branch of 1 and of 100 panels of 100 leaves: a leaf's
    // change costs what the panels on its way up hold, not what the rest of the tree holds.
    std::vector<double> small, large, deepRatio;
    for (int run = 0; run < runs; ++run) {
        double a = TimeDeepChange(10, 10, 1, 21), b = TimeDeepChange(10, 10, 100, 21);
        small.push_back(a);
        large.push_back(b);
        deepRatio.push_back(b / a);
    }
    std::printf("\nsize change of the deepest leaf of a chain of 10 stack panels (median of %d runs):\n", runs);
    std::printf("| frames beside the chain | us per change |\n|---|---|\n| 101 | %.1f |\n| 10,100 | %.1f |\n",
                BenchMedian(small) * 1e6, BenchMedian(large) * 1e6);
    std::printf("| ratio (tree x100) | %.2f |\n", BenchMedian(deepRatio));
    CoUninitialize();
    return 0;
}
