// The text layout engine's first layout against the system's own string layout (ScriptStringAnalyse +
// ScriptStringOut) on Latin-only, Chinese-only and mixed strings, and against DrawTextW on the mixed
// one: laying out anew on every draw, reusing the stored layout, and measuring. Each figure is the
// median of 5 runs of 300 draws; prints microseconds per draw and the ratios.
#include <windows.h>
#include <usp10.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "atl/ComPtr.h"
#include "draw/CFqTextLayout.h"
#include "fq/FqObjectApi.h"
#include "BenchTiming.h"
#include "FqFont.h"

namespace {

const int kDraws = 300;
const int kRuns = 5;

// Microseconds per call, median of kRuns runs of kDraws calls.
double Median(const std::function<void()> &f)
{
    std::vector<double> runs;
    f();
    for (int r = 0; r < kRuns; ++r) {
        const double start = BenchNow();
        for (int i = 0; i < kDraws; ++i)
            f();
        GdiFlush();
        runs.push_back((BenchNow() - start) * 1e6 / kDraws);
    }
    return BenchMedian(runs);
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
    Util::Fq::CreateObject(IID_IFqFont, IID_IFqFont, reinterpret_cast<void **>(&font));
    if (!font) {
        printf("no font object\n");
        return 1;
    }
    font->put_height(9);
    HFONT base = nullptr;
    font->GetHFont(&base);
    const RECT area = {0, 0, 800, 40};

    printf("%d draws per run, median of %d runs; us per draw\n", kDraws, kRuns);
    printf("| text | engine, first layout | ScriptStringAnalyse + Out | ratio (goal <= 1.0) | engine, reused | "
           "engine, measured | DrawTextW |\n|---|---|---|---|---|---|---|\n");
    for (const Case &c : kCases) {
        const int length = static_cast<int>(wcslen(c.text));
        CFqTextLayout layout;
        layout.SetFont(font);
        const double fresh = Median([&] {
            layout.Reset();
            RECT r = area;
            layout.DrawText(dc, c.text, L"", 0, r, DT_SINGLELINE, 0, 0);
        });
        const double reused = Median([&] {
            RECT r = area;
            layout.DrawText(dc, c.text, L"", 0, r, DT_SINGLELINE, 0, 0);
        });
        const double measured = Median([&] {
            RECT r = area;
            layout.DrawText(dc, c.text, L"", 0, r, DT_SINGLELINE | DT_CALCRECT, 0, 0);
        });
        HGDIOBJ oldFont = SelectObject(dc, base);
        // The system's string layout with its own font fallback, as an application would call it.
        const double system = Median([&] {
            SCRIPT_STRING_ANALYSIS analysis = nullptr;
            if (SUCCEEDED(ScriptStringAnalyse(dc, c.text, length, length * 3 / 2 + 16, -1,
                                              SSA_GLYPHS | SSA_FALLBACK | SSA_LINK, 0, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, &analysis))) {
                ScriptStringOut(analysis, 0, 0, 0, &area, 0, 0, FALSE);
                ScriptStringFree(&analysis);
            }
        });
        const double gdi = Median([&] {
            RECT r = area;
            DrawTextW(dc, c.text, length, &r, DT_SINGLELINE | DT_NOPREFIX);
        });
        SelectObject(dc, oldFont);
        printf("| %s (%d characters) | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", c.name, length, fresh, system,
               fresh / system, reused, measured, gdi);
    }
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 0;
}
