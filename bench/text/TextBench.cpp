// The text layout engine's first layout against the system's own string layout (ScriptStringAnalyse +
// ScriptStringOut) on Latin-only, Chinese-only and mixed strings and a short label, and against
// DrawTextW: laying out anew on every draw, reusing the stored layout, and measuring. A first layout
// itemizes anew (the script items the engine remembers of short texts are dropped before each); the
// last columns show a first layout of a text laid out before, as a label shown by many elements is.
// Both start from the same DC, which holds the text's font (as an application holds it for the
// system's call); the engine's first layout on a DC holding another font (it selects its own and puts
// the DC's back) is shown beside, against the system's layout on such a DC, with the text's font
// selected and the DC's put back around it (under Wine two font selections cost more than laying out a
// short label, so against the call on a ready DC that ratio is mostly theirs). The engine and the
// system's layout are timed in alternating runs, so that both see the same load of the machine: each
// figure is the median of 7 runs of 300 draws, the ratio the median of the ratios of each pair of runs.
// Prints microseconds per draw and the ratios.
// FQ_BENCH_PROFILE=CASE:FILE samples the engine's first layouts of that case (Latin, Chinese, mixed or
// label) into FILE (bench/profile_report.py reads it).
#include <windows.h>
#include <usp10.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "draw/CFqTextLayout.h"
#include "draw/CFqTextLayoutItemMemo.h"
#include "fq/FqObjectApi.h"
#include "BenchTiming.h"
#include "SamplingProfiler.h"
#include "FqFont.h"

namespace {

const int kDraws = 300;
const int kRuns = 7;
const int kProfiledDraws = 20000;

// Microseconds per call of each function, kRuns runs of kDraws calls each, the functions' runs
// alternating; one row of runs per function.
std::vector<std::vector<double>> Alternated(const std::vector<std::function<void()>> &functions)
{
    std::vector<std::vector<double>> runs(functions.size());
    for (const auto &f : functions)
        f();
    for (int r = 0; r < kRuns; ++r) {
        for (size_t k = 0; k < functions.size(); ++k) {
            const double start = BenchNow();
            for (int i = 0; i < kDraws; ++i)
                functions[k]();
            GdiFlush();
            runs[k].push_back((BenchNow() - start) * 1e6 / kDraws);
        }
    }
    return runs;
}

double MedianRatio(const std::vector<double> &over, const std::vector<double> &under)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < over.size() && r < under.size(); ++r)
        ratios.push_back(under[r] > 0 ? over[r] / under[r] : 0);
    return BenchMedian(ratios);
}

struct Case {
    const char *name;
    const wchar_t *text;
};

const Case kCases[] = {
    {"Latin", L"Meeting notes for the team about the new release and its schedule next week"},
    {"Chinese", L"会议记录团队关于新版本的发布及其下周的日程安排"},
    {"mixed", L"Meeting notes 会议记录 for the team 团队 about the new release 新版本 and its schedule 日程 next "
              L"week 下周"},
    {"label", L"Ab"},
};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 800, -40, 1, 32, BI_RGB};
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    SetBkMode(dc, TRANSPARENT);

    atl::CComPtr<IFqFont> font;
    Util::Fq::CreateObject(IID_IFqFont, font);
    if (!font) {
        printf("no font object\n");
        return 1;
    }
    font->put_height(9);
    HFONT base = nullptr;
    font->GetHFont(&base);
    const RECT area = {0, 0, 800, 40};

    std::string profiled, profileFile;
    char profile[MAX_PATH] = {};
    if (GetEnvironmentVariableA("FQ_BENCH_PROFILE", profile, MAX_PATH)) {
        const std::string setting = profile;
        const size_t colon = setting.find(':');
        if (colon != std::string::npos) {
            profiled = setting.substr(0, colon);
            profileFile = setting.substr(colon + 1);
        }
        if (profiled.empty() || profileFile.empty())
            fprintf(stderr, "text bench: FQ_BENCH_PROFILE is CASE:FILE with a case named in the table\n");
    }

    printf("%d draws per run, median of %d alternated runs; us per draw\n", kDraws, kRuns);
    printf("| text | engine, first layout | ScriptStringAnalyse + Out | ratio (goal <= 1.0) | engine, first layout, "
           "DC holding another font | ratio | ScriptStringAnalyse + Out, DC holding another font | ratio, both on that "
           "DC | "
           "engine, reused | engine, measured | DrawTextW | engine, first layout of a text laid out before | ratio |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    const HGDIOBJ dcFont = GetCurrentObject(dc, OBJ_FONT);
    for (const Case &c : kCases) {
        const int length = static_cast<int>(wcslen(c.text));
        CFqTextLayout layout;
        layout.SetFont(font);
        // A first layout itemizes anew: the items remembered of the last draw are dropped.
        auto first = [&] {
            CFqTextLayoutItemMemo::Instance().Forget();
            layout.Reset();
            RECT r = area;
            layout.DrawText(dc, c.text, L"", 0, r, DT_SINGLELINE, 0, 0);
        };
        SelectObject(dc, base);
        if (profiled == c.name) {
            CSamplingProfiler profiler;
            profiler.Start();
            for (int i = 0; i < kProfiledDraws; ++i)
                first();
            profiler.Stop();
            if (!profiler.Write(profileFile.c_str()))
                fprintf(stderr, "text bench: cannot write %s\n", profileFile.c_str());
        }
        // The system's string layout with its own font fallback, as an application would call it.
        auto system = [&] {
            SCRIPT_STRING_ANALYSIS analysis = nullptr;
            if (SUCCEEDED(ScriptStringAnalyse(dc, c.text, length, length * 3 / 2 + 16, -1,
                                              SSA_GLYPHS | SSA_FALLBACK | SSA_LINK, 0, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, &analysis))) {
                ScriptStringOut(analysis, 0, 0, 0, &area, 0, 0, FALSE);
                ScriptStringFree(&analysis);
            }
        };
        auto otherFont = [&] {
            SelectObject(dc, dcFont);
            first();
            SelectObject(dc, base);
        };
        // An application calling the system's layout on that DC selects the font and puts the DC's back.
        auto systemOther = [&] {
            SelectObject(dc, dcFont);
            const HGDIOBJ held = SelectObject(dc, base);
            system();
            SelectObject(dc, held);
            SelectObject(dc, base);
        };
        auto selections = [&] {
            SelectObject(dc, dcFont);
            SelectObject(dc, base);
        };
        // A first layout of a text laid out before (a label shown by many elements).
        auto repeated = [&] {
            layout.Reset();
            RECT r = area;
            layout.DrawText(dc, c.text, L"", 0, r, DT_SINGLELINE, 0, 0);
        };
        auto reused = [&] {
            RECT r = area;
            layout.DrawText(dc, c.text, L"", 0, r, DT_SINGLELINE, 0, 0);
        };
        auto measured = [&] {
            RECT r = area;
            layout.DrawText(dc, c.text, L"", 0, r, DT_SINGLELINE | DT_CALCRECT, 0, 0);
        };
        auto gdi = [&] {
            RECT r = area;
            DrawTextW(dc, c.text, length, &r, DT_SINGLELINE | DT_NOPREFIX);
        };
        const auto runs =
            Alternated({first, system, otherFont, selections, reused, measured, gdi, repeated, systemOther});
        // The bench's own two selections around the other-font runs are neither the engine's nor the system's.
        std::vector<double> other = runs[2], systemOtherRuns = runs[8];
        for (size_t r = 0; r < other.size(); ++r) {
            other[r] -= runs[3][r];
            systemOtherRuns[r] -= runs[3][r];
        }
        printf(
            "| %s (%d characters) | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f "
            "|\n",
            c.name, length, BenchMedian(runs[0]), BenchMedian(runs[1]), MedianRatio(runs[0], runs[1]),
            BenchMedian(other), MedianRatio(other, runs[1]), BenchMedian(systemOtherRuns),
            MedianRatio(other, systemOtherRuns), BenchMedian(runs[4]), BenchMedian(runs[5]), BenchMedian(runs[6]),
            BenchMedian(runs[7]), MedianRatio(runs[7], runs[1]));
    }
    SelectObject(dc, dcFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 0;
}
