// The text layout engine against DrawTextW on the same 100-character mixed Latin and Chinese string:
// laying out anew on every draw, reusing the stored layout, and GDI's own DrawTextW with its font
// linking. Each figure is the median of 5 runs of 10,000 draws; prints microseconds per draw and the
// ratios engine / DrawTextW.
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "atl/ComPtr.h"
#include "draw/CFqTextLayout.h"
#include "fq/FqObjectApi.h"
#include "FqFont.h"

namespace {

const int kDraws = 10000;
const int kRuns = 5;

double Now()
{
    static LARGE_INTEGER f = [] {
        LARGE_INTEGER x;
        QueryPerformanceFrequency(&x);
        return x;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Microseconds per call, median of kRuns runs of kDraws calls.
double Median(const std::function<void()> &f)
{
    std::vector<double> runs;
    f();
    for (int r = 0; r < kRuns; ++r) {
        const double start = Now();
        for (int i = 0; i < kDraws; ++i)
            f();
        GdiFlush();
        runs.push_back((Now() - start) * 1e6 / kDraws);
    }
    std::sort(runs.begin(), runs.end());
    return runs[kRuns / 2];
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // 100 characters: Latin words with Chinese between them.
    const wchar_t *text = L"Meeting notes 会议记录 for the team 团队 about the new release 新版本 and its "
                          L"schedule 日程 next week 下周";
    const int length = static_cast<int>(wcslen(text));

    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 800, -40, 1, 32, BI_RGB};
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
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

    CFqTextLayout layout;
    layout.SetFont(font);
    const RECT area = {0, 0, 800, 40};
    const double fresh = Median([&] {
        layout.Reset();
        RECT r = area;
        layout.DrawText(dc, text, L"", 0, r, DT_SINGLELINE, 0, 0);
    });
    const double reused = Median([&] {
        RECT r = area;
        layout.DrawText(dc, text, L"", 0, r, DT_SINGLELINE, 0, 0);
    });
    const double measured = Median([&] {
        RECT r = area;
        layout.DrawText(dc, text, L"", 0, r, DT_SINGLELINE | DT_CALCRECT, 0, 0);
    });
    SelectObject(dc, base);
    const double gdi = Median([&] {
        RECT r = area;
        DrawTextW(dc, text, length, &r, DT_SINGLELINE | DT_NOPREFIX);
    });

    printf("%d characters, %d draws per run, median of %d runs\n", length, kDraws, kRuns);
    printf("%-34s %9s %16s\n", "case", "us/draw", "ratio to GDI");
    printf("%-34s %9.2f %16.2f\n", "engine, first layout every draw", fresh, fresh / gdi);
    printf("%-34s %9.2f %16.2f\n", "engine, stored layout reused", reused, reused / gdi);
    printf("%-34s %9.2f %16.2f\n", "engine, stored layout measured", measured, measured / gdi);
    printf("%-34s %9.2f %16.2f\n", "DrawTextW", gdi, 1.0);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 0;
}
