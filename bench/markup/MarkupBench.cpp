// Markup to pixels at 1,000 and 10,000 leaves against plain GDI drawing the same picture.
//
// The window: a ten-ary tree of stack panels, vertical and horizontal by turns, each with a solid brush
// background; its leaves (12 x 10 pixels, every size fixed, one font) are by thirds static texts,
// buttons with a text and a solid background, and brush frames. Steps: load (the XML, and its ".gmd"
// twin, each through a fresh metadata manager), build (the element tree from the twin's tree), window
// (the native window), layout, first paint (the real WM_PAINT) and free. For each step: the median
// time of several runs, the user32 and gdi32 calls per leaf made by our modules (counted in their
// import tables), the heap blocks and strings they make, and the working set over the start. The
// reference, in the same run: a plain window whose WM_PAINT fills the same rectangles (FillRect) and
// draws the same texts (DrawTextW). FQ_BENCH_PROFILE=STEP:FILE samples one step (bench/profile_report.py);
// FQ_BENCH_TOP=N lists the N most called user32/gdi32 functions of each step.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqCacheApi.h"
#include "fq/FqElementApi.h"
#include "fq/FqMarkupApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "BenchTiming.h"
#include "ImportCallCounter.h"
#include "PumpMessages.h"
#include "SamplingProfiler.h"
#include "ShippedTypedefs.h"
#include "FqFrame.h"
#include "FqWin.h"

namespace {

const int kRuns = 5;
const int kDepths[] = {3, 4}; // 10^3 and 10^4 leaves; "1000" or "10000" as the argument runs one size
const int kFanOut = 10;
const int kLeafWidth = 12, kLeafHeight = 10;
const int kWidth = 1200, kHeight = 1000;
const char *const kLeafTexts[] = {"Ab", "Ok"}; // the static's and the button's

enum Step { kLoadXml, kLoadGmd, kBuild, kWindow, kLayout, kPaint, kFree, kSteps };
const char *const kStepNames[kSteps] = {"load XML", "load .gmd", "build", "window", "layout", "first paint", "free"};
enum Orientation { kVertical = 0, kHorizontal = 1 };

double NowMs() { return BenchNow() * 1000.0; }

size_t WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

// What the picture is made of, for both the markup and the plain window.
struct Cell {
    RECT rect;
    COLORREF colour;
    int text; // -1 none, else an index into kLeafTexts
    bool centred;
};

COLORREF PanelColour(int level, int index) { return RGB(0x20 + level * 0x30, 0x40 + index * 0x10, 0x80); }
const COLORREF kButtonColour = RGB(0xE0, 0xE0, 0xE0), kFrameColour = RGB(0x33, 0x66, 0xCC);

// The size of a panel at level (0 is the root, depth the leaves); a vertical panel (even levels)
// stacks its children downwards.
SIZE Extent(int level, int depth)
{
    SIZE size = {kLeafWidth, kLeafHeight};
    for (int l = depth - 1; l >= level; --l) {
        if (l % 2 == kVertical)
            size.cy *= kFanOut;
        else
            size.cx *= kFanOut;
    }
    return size;
}

std::string Hex(COLORREF c)
{
    char text[16];
    snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The markup of the subtree at level (its rectangle at origin) and its cells.
void Emit(int level, int depth, int index, POINT origin, std::string &xml, std::vector<Cell> &cells, int &leaf)
{
    char line[320];
    if (level == depth) {
        const RECT r = {origin.x, origin.y, origin.x + kLeafWidth, origin.y + kLeafHeight};
        const int kind = leaf++ % 3;
        if (kind == 0) {
            snprintf(line, sizeof(line), "<Static rect='0,0,%d,%d' text='%s' color='#000000'/>", kLeafWidth,
                     kLeafHeight, kLeafTexts[0]);
            cells.push_back({r, CLR_INVALID, 0, false});
        } else if (kind == 1) {
            snprintf(line, sizeof(line),
                     "<Button rect='0,0,%d,%d' text='%s' normalColor='#000000'><normalBackground>"
                     "<Brush clrFrom='%s' clrTo='%s'/></normalBackground></Button>",
                     kLeafWidth, kLeafHeight, kLeafTexts[1], Hex(kButtonColour).c_str(), Hex(kButtonColour).c_str());
            cells.push_back({r, kButtonColour, 1, true});
        } else {
            snprintf(line, sizeof(line),
                     "<Frame rect='0,0,%d,%d'><background><Brush clrFrom='%s' clrTo='%s'/></background></Frame>",
                     kLeafWidth, kLeafHeight, Hex(kFrameColour).c_str(), Hex(kFrameColour).c_str());
            cells.push_back({r, kFrameColour, -1, false});
        }
        xml += line;
        return;
    }
    const SIZE size = Extent(level, depth);
    const COLORREF colour = PanelColour(level, index);
    const int orientation = level % 2 == 0 ? kVertical : kHorizontal;
    snprintf(line, sizeof(line),
             "<StackPanel rect='0,0,%d,%d' orientation='%d'><background><Brush clrFrom='%s' clrTo='%s'/>"
             "</background><children>",
             static_cast<int>(size.cx), static_cast<int>(size.cy), orientation, Hex(colour).c_str(),
             Hex(colour).c_str());
    xml += line;
    cells.push_back({{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy}, colour, -1, false});
    const SIZE child = Extent(level + 1, depth);
    for (int i = 0; i < kFanOut; ++i) {
        POINT at = origin;
        if (orientation == kVertical)
            at.y += i * child.cy;
        else
            at.x += i * child.cx;
        Emit(level + 1, depth, i, at, xml, cells, leaf);
    }
    xml += "</children></StackPanel>";
}

std::string Markup(int depth, std::vector<Cell> &cells)
{
    std::string xml = "<?xml version='1.0' encoding='utf-8'?>\n<xtml><Win name='main' rect='0,0,1200,1000'>"
                      "<children>";
    int leaf = 0;
    Emit(0, depth, 0, {0, 0}, xml, cells, leaf);
    return xml + "</children></Win></xtml>";
}

bool Save(const std::wstring &path, const void *bytes, size_t size)
{
    FILE *file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    bool ok = fwrite(bytes, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

// The ".gmd" twin of file, as FqGmdWriter writes it.
bool SaveTwin(const std::wstring &file)
{
    atl::CComPtr<IJvData> tree;
    atl::CComPtr<IJvBuffer> bytes;
    if (FAILED(Util::Data::CreateJvData(&tree)) || FAILED(Util::Metadata::LoadMarkupXml(file.c_str(), L"", tree)) ||
        FAILED(Util::Data::CreateJvBuffer(&bytes)) || FAILED(tree->SaveBinary(bytes)))
        return false;
    return Save(file + L".gmd", bytes->GetData(), bytes->GetSize());
}

struct Sample {
    double ms[kSteps];
    unsigned long user32[kSteps], gdi32[kSteps];
    unsigned long blocks[kSteps]; // heap blocks and strings made
    std::vector<std::pair<std::string, unsigned long>> top[kSteps];
    size_t memory; // largest working set over the start, bytes
    long long after[kSteps]; // working set over the start after each step, bytes
    int wrongCells;
};

CImportCallCounter g_counter;
// What makes a heap block or a string.
const char *const kMakers[] = {"msvcrt.dll!malloc", "msvcrt.dll!calloc", "msvcrt.dll!realloc",
                               "msvcrt.dll!_wcsdup", "oleaut32.dll!SysAllocString", "oleaut32.dll!SysAllocStringLen",
                               "oleaut32.dll!SysAllocStringByteLen", "oleaut32.dll!SysReAllocString",
                               "oleaut32.dll!SysReAllocStringLen", "kernel32.dll!HeapAlloc", "kernel32.dll!HeapReAlloc"};
// FQ_BENCH_PROFILE=STEP:FILE samples that step of every run (bench/profile_report.py reads FILE).
CSamplingProfiler g_profiler;
// How many of the most called user32/gdi32 functions a step lists (FQ_BENCH_TOP, 4 unless set).
int g_topCalls = 4;
int g_profiledStep = -1;
const std::vector<Cell> *g_cells = nullptr; // the picture of the current size

// Timing and counting of one step.
class StepClock {
public:
    explicit StepClock(Sample &sample) : m_sample(sample) {}
    void Start(Step step)
    {
        g_counter.Reset();
        if (step == g_profiledStep)
            g_profiler.Start();
        m_start = NowMs();
    }
    void Stop(Step step)
    {
        m_sample.ms[step] = NowMs() - m_start;
        if (step == g_profiledStep)
            g_profiler.Stop();
        m_sample.user32[step] = g_counter.Total("user32.dll");
        m_sample.gdi32[step] = g_counter.Total("gdi32.dll");
        m_sample.top[step] = g_counter.Top(g_topCalls, {"user32.dll", "gdi32.dll"});
        m_sample.blocks[step] = 0;
        for (const char *made : kMakers)
            m_sample.blocks[step] += g_counter.Calls(strchr(made, '!') + 1);
        const size_t now = WorkingSet();
        m_sample.after[step] = static_cast<long long>(now) - static_cast<long long>(m_base);
        if (now > m_base && now - m_base > m_sample.memory)
            m_sample.memory = now - m_base;
    }
    void SetBase(size_t base) { m_base = base; }

private:
    Sample &m_sample;
    double m_start = 0;
    size_t m_base = 0;
};

HRESULT LoadFresh(const std::wstring &file, const std::wstring &core, IJvData **node)
{
    atl::CComPtr<IFqMetadataMgr> metadata;
    HRESULT hr = Util::Fq::GetService(core.c_str(), metadata);
    if (SUCCEEDED(hr))
        hr = metadata->GetMetadata(CJvBSTR((file + L"|main").c_str()), node);
    return SUCCEEDED(hr) && !*node ? E_FAIL : hr;
}

// The brush frames whose centre pixel is not their colour: a check that every leaf was painted.
int WrongCells(HWND hwnd, const std::vector<Cell> &cells)
{
    HDC dc = GetDC(hwnd);
    int wrong = 0;
    for (const Cell &cell : cells)
        if (cell.colour == kFrameColour &&
            GetPixel(dc, (cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2) != kFrameColour)
            ++wrong;
    ReleaseDC(hwnd, dc);
    return wrong;
}

// One pass; false when a step failed.
bool RunFq(const std::wstring &xml, const std::wstring &twinned, int run, const std::vector<Cell> &cells,
           Sample &sample)
{
    sample = Sample();
    StepClock clock(sample);
    clock.SetBase(WorkingSet());
    // A core of its own per load: a fresh metadata manager, nothing cached.
    const std::wstring core = L"bench" + std::to_wstring(run);
    {
        atl::CComPtr<IJvData> node;
        clock.Start(kLoadXml);
        if (FAILED(LoadFresh(xml, core + L"x", &node)))
            return false;
        clock.Stop(kLoadXml);
    }
    atl::CComPtr<IJvData> node;
    clock.Start(kLoadGmd);
    if (FAILED(LoadFresh(twinned, core, &node)))
        return false;
    clock.Stop(kLoadGmd);

    atl::CComPtr<IFqElement> root;
    clock.Start(kBuild);
    if (FAILED(Util::Fq::RawCreateFqElementByMetadata(node, &root, nullptr, core.c_str())) || !root)
        return false;
    clock.Stop(kBuild);

    atl::CComQIPtr<IFqWin> win(root);
    atl::CComQIPtr<IFqFrame> frame(root);
    clock.Start(kWindow);
    if (!win || !frame ||
        FAILED(win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"bench", 0, 0, kWidth, kHeight, nullptr, nullptr)))
        return false;
    clock.Stop(kWindow);
    HWND hwnd = nullptr;
    win->GetHwnd(&hwnd);

    clock.Start(kLayout);
    frame->put_rect({0, 0, kWidth, kHeight});
    frame->LayoutChild(nullptr);
    clock.Stop(kLayout);

    clock.Start(kPaint);
    UpdateWindow(hwnd); // the new window's whole area is due: one WM_PAINT
    GdiFlush();
    clock.Stop(kPaint);
    sample.wrongCells = WrongCells(hwnd, cells);

    clock.Start(kFree);
    win->Destroy();

    PumpMessages();
    win = nullptr;
    frame = nullptr;
    root = nullptr;
    node = nullptr;
    clock.Stop(kFree);
    return true;
}

// The reference window: paints the cells with GDI.
HFONT g_font = nullptr;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_PAINT)
        return DefWindowProcW(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, g_font);
    SetBkMode(dc, TRANSPARENT);
    for (const Cell &cell : *g_cells) {
        if (cell.colour != CLR_INVALID) {
            SetDCBrushColor(dc, cell.colour);
            FillRect(dc, &cell.rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        }
        if (cell.text >= 0) {
            wchar_t text[8];
            swprintf(text, 8, L"%hs", kLeafTexts[cell.text]);
            RECT r = cell.rect;
            DrawTextW(dc, text, -1, &r,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (cell.centred ? DT_CENTER : DT_LEFT));
        }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    EndPaint(hwnd, &ps);
    return 0;
}

// Window and first paint of the plain reference, ms.
double RunPlain(const std::vector<Cell> &cells)
{
    g_cells = &cells;
    const double start = NowMs();
    HWND hwnd = CreateWindowExW(0, L"FqMarkupBenchPlain", L"plain", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(hwnd);
    GdiFlush();
    const double elapsed = NowMs() - start;
    DestroyWindow(hwnd);
    PumpMessages();
    return elapsed;
}

double Median(const std::vector<Sample> &samples, Step step)
{
    std::vector<double> values;
    for (const Sample &s : samples)
        values.push_back(s.ms[step]);
    return BenchMedian(values);
}

std::string TopText(const Sample &sample, Step step, int leaves)
{
    std::string text;
    for (const auto &entry : sample.top[step]) {
        char part[96];
        snprintf(part, sizeof(part), "%s%s %.2f", text.empty() ? "" : ", ", entry.first.c_str(),
                 static_cast<double>(entry.second) / leaves);
        text += part;
    }
    return text.empty() ? "-" : text;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    std::vector<int> depths(std::begin(kDepths), std::end(kDepths));
    if (argc > 1) {
        const int leaves = _wtoi(argv[1]);
        depths.clear();
        for (int depth : kDepths)
            if (static_cast<int>(std::pow(kFanOut, depth) + 0.5) == leaves)
                depths.push_back(depth);
        if (depths.empty()) {
            fprintf(stderr, "markup bench: sizes are 1000 and 10000 leaves, not %ls\n", argv[1]);
            return 2;
        }
    }
    OleInitialize(nullptr);
    Util::Fq::SetCacheMetaData(0);
    atl::CComPtr<IFqTypedefMgr> typedefs = LoadShippedTypedefs();
    if (!typedefs || FAILED(Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs))) {
        fprintf(stderr, "markup bench: the typedef documents beside the program cannot be loaded\n");
        return 1;
    }
    if (!g_counter.Install({"user32.dll", "gdi32.dll"}, std::vector<std::string>(std::begin(kMakers), std::end(kMakers))))
        fprintf(stderr, "markup bench: no import could be counted\n");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FqMarkupBenchPlain";
    RegisterClassW(&wc);
    g_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    char top[16] = {};
    if (GetEnvironmentVariableA("FQ_BENCH_TOP", top, sizeof(top)) && atoi(top) > 0)
        g_topCalls = atoi(top);
    char profile[MAX_PATH] = {};
    std::string profileFile;
    if (GetEnvironmentVariableA("FQ_BENCH_PROFILE", profile, MAX_PATH)) {
        const std::string setting = profile;
        const size_t colon = setting.find(':');
        for (int step = 0; step < kSteps && colon != std::string::npos; ++step)
            if (setting.compare(0, colon, kStepNames[step]) == 0)
                g_profiledStep = step;
        profileFile = colon == std::string::npos ? "" : setting.substr(colon + 1);
        if (g_profiledStep < 0 || profileFile.empty())
            fprintf(stderr, "markup bench: FQ_BENCH_PROFILE is STEP:FILE with a step named in the table\n");
    }
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    int run = 0;
    for (int depth : depths) {
        std::vector<Cell> cells;
        const std::string xml = Markup(depth, cells);
        int leaves = 1;
        for (int i = 0; i < depth; ++i)
            leaves *= kFanOut;
        const std::wstring base = std::wstring(temp) + L"fq_markup_bench_" + std::to_wstring(leaves);
        const std::wstring plainFile = base + L".xtml", twinned = base + L"_twinned.xtml";
        if (!Save(plainFile, xml.data(), xml.size()) || !Save(twinned, xml.data(), xml.size()) ||
            !SaveTwin(twinned)) {
            fprintf(stderr, "markup bench: cannot write the markup under %ls\n", temp);
            return 1;
        }
        std::vector<Sample> samples(kRuns);
        std::vector<double> plain, totals, ratios;
        bool ok = true;
        for (int r = 0; r < kRuns && ok; ++r) {
            ok = RunFq(plainFile, twinned, run++, cells, samples[r]);
            plain.push_back(RunPlain(cells));
            const Sample &s = samples[r];
            const double total = s.ms[kLoadGmd] + s.ms[kBuild] + s.ms[kWindow] + s.ms[kLayout] + s.ms[kPaint];
            totals.push_back(total);
            ratios.push_back(total / plain.back());
        }
        DeleteFileW(plainFile.c_str());
        DeleteFileW(twinned.c_str());
        DeleteFileW((twinned + L".gmd").c_str());
        if (!ok) {
            fprintf(stderr, "markup bench: a pass over %d leaves failed\n", leaves);
            return 1;
        }
        const Sample &last = samples.back();
        printf("\n%d leaves (%d markup elements with their brushes), median of %d runs\n", leaves,
               static_cast<int>(cells.size()) * 2 - leaves / 3, kRuns);
        printf("| step | ms | user32 calls per leaf | gdi32 calls per leaf | heap blocks per leaf | KB per leaf after "
               "it | most called, per leaf |\n");
        printf("|---|---|---|---|---|---|---|\n");
        for (int step = 0; step < kSteps; ++step)
            printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %s |\n", kStepNames[step], Median(samples, Step(step)),
                   static_cast<double>(last.user32[step]) / leaves, static_cast<double>(last.gdi32[step]) / leaves,
                   static_cast<double>(last.blocks[step]) / leaves,
                   static_cast<double>(samples.front().after[step]) / 1024 / leaves,
                   TopText(last, Step(step), leaves).c_str());
        // The largest growth of any run: later runs reuse the heap the first one grew.
        double memory = 0;
        for (const Sample &s : samples)
            memory = std::max(memory, static_cast<double>(s.memory));
        printf("| plain GDI window + first paint | %.2f | | | |\n", BenchMedian(plain));
        if (last.wrongCells)
            printf("WARNING: %d brush frames of the framework's window show another colour\n", last.wrongCells);
        printf("ratios: .gmd load / XML load %.2f; total (.gmd load to first paint) %.2f ms = %.2f x plain GDI; "
               "working set over the start %.0f KB, %.2f KB per leaf\n",
               Median(samples, kLoadGmd) / Median(samples, kLoadXml), BenchMedian(totals), BenchMedian(ratios),
               memory / 1024, memory / 1024 / leaves);
        static double freeSmall = 0;
        if (depth == kDepths[0])
            freeSmall = Median(samples, kFree);
        else if (freeSmall > 0)
            printf("free %d / free %d leaves: %.1f (10 is linear)\n", leaves, leaves / kFanOut,
                   Median(samples, kFree) / freeSmall);
    }
    if (g_profiledStep >= 0 && !profileFile.empty()) {
        if (g_profiler.Write(profileFile.c_str()))
            printf("\n%zu samples of step %s written to %s\n", g_profiler.Samples(), kStepNames[g_profiledStep],
                   profileFile.c_str());
        else
            fprintf(stderr, "markup bench: cannot write %s\n", profileFile.c_str());
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    printf("\npeak working set of the run %.1f MB\n", counters.PeakWorkingSetSize / 1048576.0);
    OleUninitialize();
    return 0;
}
