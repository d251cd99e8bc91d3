// Markup to pixels at two sizes: an xtml of 1,000 and of 10,000 elements (anchored frames with brush
// backgrounds, 20 to a panel) is loaded into a tree (metadata manager, cache off), explained into an
// element tree, laid out once and painted once in a window. Each step is the median of several runs;
// the ratio of the two sizes shows how each step grows (10 is linear).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqCacheApi.h"
#include "jv/JvString.h"
#include "fq/FqElementApi.h"
#include "fq/FqObjectApi.h"
#include "BenchTiming.h"
#include "PumpMessages.h"
#include "ShippedTypedefs.h"
#include "FqFrame.h"
#include "FqWin.h"

namespace {

const int kRuns = 5;
const int kSizes[] = {1000, 10000};
const int kChildrenPerPanel = 20;
const int kWidth = 1000, kHeight = 700;
enum Step { kLoad, kExplain, kLayout, kPaint, kSteps };
const char *const kStepNames[kSteps] = {"load", "explain", "layout", "paint"};

double NowMs() { return BenchNow() * 1000.0; }

// elements markup elements: half frames, half their brushes, under one window.
std::string Markup(int elements)
{
    std::string text = "<?xml version='1.0' encoding='utf-8'?>\n<xtml><Win name='main' rect='0,0,1000,700'>"
                       "<children>";
    const int frames = elements / 2;
    char line[256];
    int made = 0;
    for (int panel = 0; made < frames; ++panel) {
        const int px = (panel % 25) * 40, py = ((panel / 25) % 20) * 35;
        snprintf(line, sizeof(line),
                 "<Frame anchor='TOPLEFT' margin='%d,%d,0,0' size='39,34'>"
                 "<background><Brush clrFrom='#C0C0C0' clrTo='#C0C0C0'/></background><children>",
                 px, py);
        text += line;
        ++made;
        for (int c = 0; c < kChildrenPerPanel && made < frames; ++c, ++made) {
            const int cx = (c % 5) * 7 + 1, cy = (c / 5) * 8 + 1;
            snprintf(line, sizeof(line),
                     "<Frame anchor='TOPLEFT' margin='%d,%d,0,0' size='6,7'><background><Brush clrFrom='%s'/>"
                     "</background></Frame>",
                     cx, cy, c % 2 ? "#3366CC" : "#CC6633");
            text += line;
        }
        text += "</children></Frame>";
    }
    return text + "</children></Win></xtml>";
}

bool Save(const std::wstring &path, const std::string &text)
{
    FILE *file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

// One pass over the file; false when a step failed.
bool RunOnce(const std::wstring &file, int run, double times[kSteps])
{
    // A core of its own per pass: a fresh metadata manager, nothing cached.
    const std::wstring core = L"bench" + std::to_wstring(run);
    atl::CComPtr<IFqMetadataMgr> metadata;
    if (FAILED(Util::Fq::GetService(IID_IFqMetadataMgr, core.c_str(), reinterpret_cast<void **>(&metadata))))
        return false;
    double t0 = NowMs();
    atl::CComPtr<IJvData> node;
    if (FAILED(metadata->GetMetadata(CJvBSTR((file + L"|main").c_str()), &node)) || !node)
        return false;
    double t1 = NowMs();
    atl::CComPtr<IFqElement> root;
    if (FAILED(Util::Fq::RawCreateFqElementByMetadata(node, &root, nullptr, core.c_str())) || !root)
        return false;
    double t2 = NowMs();
    atl::CComQIPtr<IFqWin> win(root);
    atl::CComQIPtr<IFqFrame> frame(root);
    if (!win || !frame || FAILED(win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"bench", 0, 0, kWidth, kHeight,
                                                 nullptr, nullptr)))
        return false;
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);
    PumpMessages();
    // Laid out anew: every frame is anchored, so a change of the root's size places them all again.
    double t3 = NowMs();
    frame->put_rect({0, 0, kWidth - 1, kHeight - 1});
    frame->LayoutChild(nullptr);
    double t4 = NowMs();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    double t5 = NowMs();
    times[kLoad] = t1 - t0;
    times[kExplain] = t2 - t1;
    times[kLayout] = t4 - t3;
    times[kPaint] = t5 - t4;
    win->Destroy();
    PumpMessages();
    return true;
}

} // namespace

int wmain()
{
    OleInitialize(nullptr);
    Util::Fq::SetCacheMetaData(0);
    atl::CComPtr<IFqTypedefMgr> typedefs = LoadShippedTypedefs();
    if (!typedefs || FAILED(Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs))) {
        fprintf(stderr, "markup bench: the typedef documents beside the program cannot be loaded\n");
        return 1;
    }

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    double medians[2][kSteps] = {};
    int run = 0;
    for (int s = 0; s < 2; ++s) {
        const std::wstring file = std::wstring(temp) + L"fq_markup_bench_" + std::to_wstring(kSizes[s]) + L".xtml";
        if (!Save(file, Markup(kSizes[s]))) {
            fprintf(stderr, "markup bench: cannot write %ls\n", file.c_str());
            return 1;
        }
        std::vector<double> samples[kSteps];
        for (int r = 0; r < kRuns; ++r) {
            double times[kSteps] = {};
            if (!RunOnce(file, run++, times)) {
                fprintf(stderr, "markup bench: a pass over %d elements failed\n", kSizes[s]);
                DeleteFileW(file.c_str());
                return 1;
            }
            for (int step = 0; step < kSteps; ++step)
                samples[step].push_back(times[step]);
        }
        for (int step = 0; step < kSteps; ++step)
            medians[s][step] = BenchMedian(samples[step]);
        DeleteFileW(file.c_str());
    }

    printf("| step | %d elements (ms) | %d elements (ms) | ratio (10 is linear) |\n", kSizes[0], kSizes[1]);
    printf("|---|---|---|---|\n");
    for (int step = 0; step < kSteps; ++step)
        printf("| %s | %.2f | %.2f | %.1f |\n", kStepNames[step], medians[0][step], medians[1][step],
               medians[0][step] > 0 ? medians[1][step] / medians[0][step] : 0.0);
    printf("(median of %d runs each)\n", kRuns);
    OleUninitialize();
    return 0;
}
