// A markup rich static holding one long text (64 KB of content: 65,536 characters of words), laid out
// at 13 and 240 pixels wide, against a yardstick in the same run: the same text broken into rows of the
// same width by one GetTextExtentExPointW per row (each call over the characters a row can hold at
// most, then back to the last space). Also the parse of the content alone. Each figure is the median of
// 5 runs, in milliseconds, with the ratio to the yardstick, the rows made and the system calls per row
// (gdi32 and usp10) the layout made; and the first paint after it (what a 200-pixel canvas shows).
// Then the rich static holding the same text with auto height, laid out at 13 and 240 pixels against
// the same yardstick, with the lines made, the system calls per line and the memory the control holds
// after its layout (the busy heap blocks of the process beside those before it was made, its text
// included); and 3,000 digits at 13 pixels (a line each).
#include <windows.h>
#include <psapi.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/text/rich/CFqRichStatic.h"
#include "controls/text/rich/CFqRichStaticEx.h"
#include "elements/frames/CFqFrame.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "pentrix/Pentrix.h"
#include "BenchTiming.h"
#include "FqFontString.h"
#include "FqRichStatic.h"
#include "ImportCallCounter.h"

namespace {

const int kChars = 1 << 16;
const int kRuns = 5;
const int kWidths[] = {13, 240};

CImportCallCounter g_counter;

std::wstring LongText()
{
    static const wchar_t *const kWords[] = {L"lorem", L"ipsum", L"dolor", L"sit", L"amet", L"consectetur",
                                            L"adipiscing", L"elit", L"sed", L"do", L"eiusmod", L"tempor"};
    std::wstring text;
    for (size_t i = 0; text.size() < static_cast<size_t>(kChars); ++i) {
        text += kWords[(i * 7) % 12];
        text += L' ';
    }
    text.resize(kChars);
    return text;
}

// Rows of width pixels by one GetTextExtentExPointW per row: the characters that fit, back to the last
// space when a word is cut (a word longer than the row is split); every row takes a character at least.
int MeasuredRows(HDC dc, const std::wstring &text, int width)
{
    const int n = static_cast<int>(text.size());
    const int window = width / 2 + 16; // no glyph of the font is narrower than 2 pixels
    int rows = 0;
    for (int pos = 0; pos < n; ++rows) {
        const int count = std::min(window, n - pos);
        int fit = 0;
        SIZE size = {0, 0};
        GetTextExtentExPointW(dc, text.c_str() + pos, count, width, &fit, nullptr, &size);
        int take = fit;
        if (fit < count) {
            int back = fit;
            while (back > 0 && text[pos + back] != L' ')
                --back;
            if (back > 0)
                take = back + 1;
        }
        pos += std::max(take, 1);
    }
    return rows;
}

double Median(const std::function<void()> &prepare, const std::function<void()> &timed)
{
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        prepare();
        const double start = BenchNow();
        timed();
        runs.push_back((BenchNow() - start) * 1e3);
    }
    return BenchMedian(runs);
}

// Bytes of the busy blocks of every heap of the process (the C runtime's and the process heap).
double HeapBytes()
{
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    double bytes = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += entry.cbData;
        HeapUnlock(heap);
    }
    return bytes;
}

// The rich static laid out with auto height at each width: time, lines, calls per line, memory held.
void PlainRichStatic(HDC dc, const std::wstring &words)
{
    std::wstring digits;
    for (int i = 0; digits.size() < 3000; ++i)
        digits += static_cast<wchar_t>(L'0' + i % 10);
    const struct {
        const char *what;
        const std::wstring &text;
        int width;
    } cases[] = {{"words", words, 13}, {"words", words, 240}, {"3,000 digits", digits, 13}};
    printf("\nthe rich static, auto height, median of %d runs, milliseconds\n", kRuns);
    printf("%-26s %10s %10s %8s %7s %7s %10s %9s\n", "step", "control", "yardstick", "ratio", "lines", "y.rows",
           "calls/ln", "held MB");
    for (const auto &c : cases) {
        int rows = 0;
        const double yardstick = Median([] {}, [&] { rows = MeasuredRows(dc, c.text, c.width); });
        const CJvBSTR text(c.text.c_str());
        atl::CComPtr<IFqRichStatic> control;
        CFqRichStatic *impl = nullptr;
        double before = 0;
        auto make = [&] {
            if (control)
                atl::CComQIPtr<IFqFrame>(control)->Uninit();
            control = nullptr;
            before = HeapBytes();
            Util::Fq::CreateObject(IID_IFqRichStatic, control);
            control->put_autoHeight(TRUE);
            control->put_size(SIZE{c.width, 20});
            control->put_text(text);
            impl = static_cast<CFqRichStatic *>(FqFrameImpl(control));
            g_counter.Reset();
        };
        unsigned long calls = 0;
        SIZE size = {0, 0};
        const double layout = Median(make, [&] {
            impl->CalcSize(c.width, 20, &size);
            calls = g_counter.Total();
        });
        const double held = (HeapBytes() - before) / (1 << 20);
        const int lines = (size.cy - 1) / impl->Layout().GetLineHeight(); // the bottom of the last line plus one
        char label[64];
        snprintf(label, sizeof(label), "%s at %d px", c.what, c.width);
        printf("%-26s %10.1f %10.1f %8.2f %7d %7d %10.2f %9.2f\n", label, layout, yardstick, layout / yardstick,
               lines, rows, lines ? double(calls) / lines : 0.0, held);
        atl::CComQIPtr<IFqFrame>(control)->Uninit();
    }
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!g_counter.Install({"gdi32.dll", "usp10.dll"}))
        printf("(system calls not counted)\n");
    atl::CComPtr<IFqFontString> probe;
    Util::Fq::CreateObject(IID_IFqFontString, probe);
    atl::CComPtr<IFqFont> font;
    probe->get_font(&font);
    HFONT hfont = nullptr;
    font->GetHFont(&hfont);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, hfont);

    const std::wstring text = LongText();
    const CJvBSTR content(text.c_str());
    printf("one text item of %d characters, median of %d runs, milliseconds\n", kChars, kRuns);
    printf("%-26s %10s %10s %8s %7s %7s %10s\n", "step", "control", "yardstick", "ratio", "rows", "y.rows",
           "calls/row");
    for (int width : kWidths) {
        int rows = 0;
        const double yardstick = Median([] {}, [&] { rows = MeasuredRows(dc, text, width); });

        atl::CComPtr<IFqRichStaticEx> control;
        CFqRichStaticEx *impl = nullptr;
        auto make = [&] {
            if (control)
                atl::CComQIPtr<IFqFrame>(control)->Uninit();
            control = nullptr;
            Util::Fq::CreateObject(IID_IFqRichStaticEx, control);
            control->put_size(SIZE{width, 20});
            impl = static_cast<CFqRichStaticEx *>(FqFrameImpl(control));
        };
        const double parse = Median(make, [&] { control->put_content(content); });
        unsigned long calls = 0;
        const double layout = Median([&] { make(); control->put_content(content); g_counter.Reset(); },
                                     [&] {
                                         SIZE size = {0, 0};
                                         impl->CalcSize(width, -1, &size);
                                         calls = g_counter.Total();
                                     });
        int made = 0;
        control->get_rowCount(&made);
        // The first paint after the layout, into a canvas as wide as the control and 200 pixels high.
        HPCANVAS canvas = CreateCanvas(width, 200, 0);
        const double paint = Median([&] { make(); control->put_content(content); SIZE s; impl->CalcSize(width, -1, &s); },
                                    [&] {
                                        tagPaintArg arg;
                                        FqInitFrameMsg(&arg, FQMSG_PAINT);
                                        arg.hCanvas = reinterpret_cast<HANDLE>(canvas);
                                        arg.rcPaint = RECT{0, 0, width, 200};
                                        BOOL handled = FALSE, route = TRUE;
                                        LRESULT result = 0;
                                        atl::CComQIPtr<IFqFrame> self(control);
                                        impl->HandleFrameMsg(self, reinterpret_cast<tagBaseArg *>(&arg), &handled,
                                                             &result, &route);
                                    });
        DeleteCanvas(canvas);
        char label[64];
        snprintf(label, sizeof(label), "layout at %d px", width);
        printf("%-26s %10.1f %10.1f %8.2f %7d %7d %10.2f\n", label, layout, yardstick, layout / yardstick, made,
               rows, made ? double(calls) / made : 0.0);
        printf("%-26s %10.1f %10.1f %8.2f\n", "   content parse alone", parse, yardstick, parse / yardstick);
        printf("%-26s %10.1f %10.1f %8.2f\n", "   first paint, 200 px high", paint, yardstick, paint / yardstick);
        atl::CComQIPtr<IFqFrame>(control)->Uninit();
    }
    PlainRichStatic(dc, text);
    SelectObject(dc, old);
    DeleteDC(dc);
    CoUninitialize();
    return 0;
}
