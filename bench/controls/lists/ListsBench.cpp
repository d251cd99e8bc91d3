// The tree and list controls filled with 1,000 and 10,000 items and painted, against the system's tree
// and list views filled with the same items by plain Win32 code in the same run: the fill, the first
// paint and the teardown, as medians of several runs, the ratios to plain, the 10k/1k ratios, and the
// user32 calls per item of the fill. The goals: at most 1.5 times plain, and 10k/1k at most 10.5.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "BenchTiming.h"
#include "BenchWindow.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "FqList.h"
#include "FqTree.h"
#include "ImportCallCounter.h"
#include "PumpMessages.h"
#include "SamplingProfiler.h"

namespace {

const int kWidth = 400, kHeight = 600;
const int kRuns = 3;
const int kGroup = 100; // items per parent in the trees
const DWORD kLast = 0xFFFF0002u, kRoot = 0xFFFF0000u;

CImportCallCounter g_counter;
// FQ_BENCH_PROFILE=FILE samples the framework list's fill of every run (bench/profile_report.py FILE).
CSamplingProfiler g_profiler;
bool g_profiling = false;

struct Times {
    double fill = 0, paint = 0, free = 0;
    double userCallsPerItem = 0;
    std::vector<std::pair<std::string, unsigned long>> topCalls; // of the fill
};

const size_t kTopCalls = 6;

// The fill's user32 calls so far: the total per item and the most called functions.
void TakeCalls(Times &t, int count)
{
    t.userCallsPerItem = double(g_counter.Total("user32.dll")) / count;
    t.topCalls = g_counter.Top(kTopCalls, {"user32.dll"});
}

std::wstring Label(int i)
{
    wchar_t text[32];
    swprintf(text, 32, L"contact %d", i);
    return text;
}

void PaintNow(HWND hwnd)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

HWND PlainHost()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ListsBenchHost";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"ListsBenchHost", L"plain", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                           kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Every pass ends the same way: the first paint of its window, then its teardown, each timed.
template <class Free>
void PaintAndFree(Times &t, HWND window, Free free)
{
    double start = BenchNow();
    PaintNow(window);
    t.paint = BenchNow() - start;
    start = BenchNow();
    free();
    t.free = BenchNow() - start;
}

Times PlainTree(int count)
{
    Times t;
    HWND host = PlainHost();
    PumpMessages();
    double start = BenchNow();
    g_counter.Reset();
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 0, 0,
                                kWidth, kHeight, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    HTREEITEM parent = TVI_ROOT;
    for (int i = 0; i < count; ++i) {
        const std::wstring label = Label(i);
        TVINSERTSTRUCTW insert = {};
        insert.hParent = i % kGroup == 0 ? TVI_ROOT : parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.pszText = const_cast<LPWSTR>(label.c_str());
        HTREEITEM made = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (i % kGroup == 0)
            parent = made;
    }
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    PaintAndFree(t, host, [&] {
        DestroyWindow(host);
        PumpMessages();
    });
    return t;
}

Times FqTree(int count)
{
    Times t;
    HWND hwnd = nullptr;
    IFqWin *win = NewBenchWindow(kWidth, kHeight, &hwnd);
    if (!win)
        return t;
    PumpMessages();
    double start = BenchNow();
    g_counter.Reset();
    atl::CComPtr<IFqTreeCtrl> tree;
    Util::Fq::CreateObject(IID_IFqTreeCtrl, tree);
    tree->AttachTo(win, nullptr);
    RECT r = {0, 0, kWidth, kHeight};
    tree->put_rect(r);
    tree->put_style(TVS_HASBUTTONS | TVS_HASLINES);
    DWORD parent = kRoot;
    for (int i = 0; i < count; ++i) {
        CJvBSTR label(Label(i).c_str());
        DWORD made = 0;
        tree->InsertItemEx(label, nullptr, nullptr, i % kGroup == 0 ? kRoot : parent, kLast, &made);
        if (i % kGroup == 0)
            parent = made;
    }
    DWORD first = 0;
    tree->GetRootItem(&first);
    tree->Expand(first, TVE_EXPAND);
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    PaintAndFree(t, hwnd, [&] {
        tree->Detach();
        tree = nullptr;
        CloseBenchWindow(win, hwnd);
    });
    return t;
}

const int kColumns = 3;
const int kColumnWidth = 120;

Times PlainList(int count)
{
    Times t;
    HWND host = PlainHost();
    PumpMessages();
    double start = BenchNow();
    g_counter.Reset();
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0,
                                kWidth, kHeight, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int c = 0; c < kColumns; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<LPWSTR>(L"column");
        column.cx = kColumnWidth;
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    // Wine's list view sets its scroll bars after every inserted row, and each costs a repaint of the
    // visible bar (about 20 ms a row): both lists are filled with drawing switched off.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < count; ++i) {
        const std::wstring label = Label(i);
        LVITEMW row = {};
        row.mask = LVIF_TEXT;
        row.iItem = i;
        row.pszText = const_cast<LPWSTR>(label.c_str());
        const int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        for (int c = 1; c < kColumns; ++c) {
            LVITEMW cell = {};
            cell.iSubItem = c;
            cell.pszText = const_cast<LPWSTR>(label.c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&cell));
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    PaintAndFree(t, host, [&] {
        DestroyWindow(host);
        PumpMessages();
    });
    return t;
}

Times FqList(int count)
{
    Times t;
    HWND hwnd = nullptr;
    IFqWin *win = NewBenchWindow(kWidth, kHeight, &hwnd);
    if (!win)
        return t;
    PumpMessages();
    double start = BenchNow();
    g_counter.Reset();
    atl::CComPtr<IFqListCtrl> list;
    Util::Fq::CreateObject(IID_IFqListCtrl, list);
    list->AttachTo(win, nullptr);
    RECT r = {0, 0, kWidth, kHeight};
    list->put_rect(r);
    for (int c = 0; c < kColumns; ++c) {
        atl::CComPtr<IFqListColumn> column;
        Util::Fq::CreateObject(IID_IFqListColumn, column);
        column->put_text(CJvBSTR(L"column"));
        column->put_width(kColumnWidth);
        list->InsertColumn(c, column);
    }
    if (g_profiling)
        g_profiler.Start();
    list->SetRedraw(FALSE);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqListItem> item;
        Util::Fq::CreateObject(IID_IFqListItem, item);
        CJvBSTR label(Label(i).c_str());
        for (int c = 0; c < kColumns; ++c)
            item->SetSubItemText(c, label);
        list->InsertItem(i, item);
    }
    list->SetRedraw(TRUE);
    if (g_profiling)
        g_profiler.Stop();
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    PaintAndFree(t, hwnd, [&] {
        list->Detach();
        list = nullptr;
        CloseBenchWindow(win, hwnd);
    });
    return t;
}

struct Medians {
    double fill, paint, free, calls;
    std::vector<std::pair<std::string, unsigned long>> topCalls; // of the last run
};

Medians Run(Times (*step)(int), int count)
{
    std::vector<double> fill, paint, free, calls;
    Times t;
    for (int run = 0; run < kRuns; ++run) {
        t = step(count);
        fprintf(stderr, "  run %d of %d items: fill %.1f ms paint %.1f ms free %.1f ms\n", run, count, t.fill * 1e3,
                t.paint * 1e3, t.free * 1e3);
        fill.push_back(t.fill);
        paint.push_back(t.paint);
        free.push_back(t.free);
        calls.push_back(t.userCallsPerItem);
    }
    return {BenchMedian(fill), BenchMedian(paint), BenchMedian(free), BenchMedian(calls), t.topCalls};
}

void Report(const char *what, int count, const Medians &fq, const Medians &plain)
{
    printf("%-5s %6d  fill %8.2f ms / plain %8.2f ms = %5.2fx   paint %7.2f ms / %7.2f ms = %5.2fx   free %7.2f ms / "
           "%7.2f ms = %5.2fx   fill+paint %5.2fx   user32 calls per item %.2f / %.2f\n",
           what, count, fq.fill * 1e3, plain.fill * 1e3, fq.fill / plain.fill, fq.paint * 1e3, plain.paint * 1e3,
           fq.paint / plain.paint, fq.free * 1e3, plain.free * 1e3, fq.free / plain.free,
           (fq.fill + fq.paint) / (plain.fill + plain.paint), fq.calls, plain.calls);
    printf("      fq fill's user32 calls per item:");
    for (const auto &call : fq.topCalls)
        printf(" %s %.2f", call.first.c_str(), double(call.second) / count);
    printf("\n");
    fflush(stdout);
}

} // namespace

// Arguments: the kinds to run ("tree", "list"), all when none is named, and two other item counts in
// place of 1,000 and 10,000.
int main(int argc, char **argv)
{
    CoInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    g_counter.Install({"user32.dll"});
    char profile[MAX_PATH] = {};
    g_profiling = GetEnvironmentVariableA("FQ_BENCH_PROFILE", profile, MAX_PATH) > 0;
    const struct {
        const char *name;
        Times (*fq)(int);
        Times (*plain)(int);
    } kinds[] = {{"tree", &FqTree, &PlainTree}, {"list", &FqList, &PlainList}};
    int counts[2] = {1000, 10000}, given = 0;
    bool named = false;
    for (int a = 1; a < argc; ++a) {
        if (atoi(argv[a]) > 0 && given < 2)
            counts[given++] = atoi(argv[a]);
        named = named || atoi(argv[a]) <= 0;
    }
    for (const auto &kind : kinds) {
        bool wanted = !named;
        for (int a = 1; a < argc; ++a)
            wanted = wanted || strcmp(argv[a], kind.name) == 0;
        if (!wanted)
            continue;
        Medians fq[2], plain[2];
        for (int n = 0; n < 2; ++n) {
            // Alternated, so both see the same machine.
            plain[n] = Run(kind.plain, counts[n]);
            fq[n] = Run(kind.fq, counts[n]);
            Report(kind.name, counts[n], fq[n], plain[n]);
        }
        printf("%-5s 10k/1k fill+paint: fq %.2f, plain %.2f\n", kind.name,
               (fq[1].fill + fq[1].paint) / (fq[0].fill + fq[0].paint),
               (plain[1].fill + plain[1].paint) / (plain[0].fill + plain[0].paint));
    }
    if (g_profiling && !g_profiler.Write(profile))
        fprintf(stderr, "lists bench: the samples could not be written to %s\n", profile);
    CoUninitialize();
    return 0;
}
