// Relayout cost per child: a vertical stack panel of 100, 1,000 and 10,000 children, every pass moving
// every child (the top padding alternates), and a grid panel of 100 x 100 cells. The figures are per
// child costs and their ratios against the 100-child stack measured in the same run (median of
// several runs): a relayout of n children should cost O(n), so the ratios stay near 1.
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
    I *object = nullptr;
    Util::Fq::CreateObject(key, __uuidof(I), reinterpret_cast<void **>(&object));
    return object;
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
    CoUninitialize();
    return 0;
}
