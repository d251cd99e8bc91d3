// The tree and list controls filled with 1,000, 10,000 and 100,000 items and painted, against the
// system's tree and list views filled with the same items by plain Win32 code in the same run: the
// fill, the first paint and the teardown, as medians of several runs, the ratios to plain, the growth
// from size to size, and the user32 calls per item of the fill. Each control is filled twice: in code
// ("tree", "list") and from markup ("treemarkup", "listmarkup": the text loaded, converted and built
// into a shown window). "treesort" sorts every parent of a filled tree (the root and each group) by
// the items' data against TVM_SORTCHILDRENCB on the system's tree. The goals: in code at most 1.5 times
// plain; from markup and sorted at most 3 times plain at 100,000; growth linear.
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
#include "MarkupTree.h"
#include "PumpMessages.h"
#include "SamplingProfiler.h"
#include "ShippedTypedefs.h"

namespace {

// TreeMarkup and ListMarkup write 400 and 600 as literals in their rect attributes, so a change
// here has to be made there too, or the markup controls paint a different area from the plain
// ones.
const int kWidth = 400, kHeight = 600;
const int kRuns = 3;
// Item i opens a new group when i % kGroup is 0 and otherwise goes under the last one opened. With
// 1,000 items that gives 10 top-level items (0, 100, ... 900) with 99 children each.
const int kGroup = 100; // items per parent in the trees
// These have the 32-bit values of TVI_LAST and TVI_ROOT, which PlainTree passes in the same two
// places. The framework's tree names its items by DWORD.
const DWORD kLast = 0xFFFF0002u, kRoot = 0xFFFF0000u;

// One counter serves the whole process. A pass resets it just after starting its clock and reads
// it through TakeCalls, so passes must run one after another, never overlapping.
CImportCallCounter g_counter;
// Set in main before the first pass and used by FromMarkup to convert the text. It is released in
// main before COM is shut down.
atl::CComPtr<IFqTypedefMgr> g_typedefs;
// FQ_BENCH_PROFILE=FILE samples the framework list's fill of every run (bench/profile_report.py FILE).
CSamplingProfiler g_profiler;
bool g_profiling = false;

// The result of one pass, in seconds. A pass that gives up early leaves the fields it has not
// reached at zero. In the two sort passes fill holds the time of the sorting.
struct Times {
    double fill = 0, paint = 0, free = 0;
    double load = 0; // from markup: the part of the fill that loads and converts the text
    double userCallsPerItem = 0;
    std::vector<std::pair<std::string, unsigned long>> topCalls; // of the fill
};

const size_t kTopCalls = 6;

// The fill's user32 calls so far: the total per item and the most called functions.
void TakeCalls(Times &t, int count)
{
    // The passes call this before they read the clock for fill, so the small cost of the reading
    // falls on both sides alike. count must not be zero; main lets only positive counts through.
    t.userCallsPerItem = double(g_counter.Total("user32.dll")) / count;
    t.topCalls = g_counter.Top(kTopCalls, {"user32.dll"});
}

std::wstring Label(int i)
{
    // The longest int takes 10 digits here, so "contact " and the number need at most 19
    // characters with the terminator.
    wchar_t text[32];
    swprintf(text, 32, L"contact %d", i);
    return text;
}

void PaintNow(HWND hwnd)
{
    // RDW_UPDATENOW has the painting done before the call returns, so the caller's clock covers
    // it. RDW_ALLCHILDREN is needed because the plain controls are children of the window passed
    // in.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

HWND PlainHost()
{
    // A second registration of the same class name would fail, so the flag keeps it to the first
    // call. The caller owns the returned window and destroys it in its teardown step.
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
    // The paint has to come first because free destroys the window. The callable also drops
    // whatever the pass still holds, so that release is timed with the teardown.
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
    // Handles the messages left over from showing the host before the clock starts, so they are
    // not charged to the fill.
    PumpMessages();
    double start = BenchNow();
    g_counter.Reset();
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 0, 0,
                                kWidth, kHeight, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    HTREEITEM parent = TVI_ROOT;
    for (int i = 0; i < count; ++i) {
        const std::wstring label = Label(i);
        TVINSERTSTRUCTW insert = {};
        // For i = 250 the parent is the handle returned for item 200, kept since i % kGroup was
        // last 0.
        insert.hParent = i % kGroup == 0 ? TVI_ROOT : parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        // The structure wants a non-const pointer, but an insert only reads the text. The control
        // keeps its own copy, so label may die at the end of the iteration.
        insert.item.pszText = const_cast<LPWSTR>(label.c_str());
        HTREEITEM made = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (i % kGroup == 0)
            parent = made;
    }
    // Opens the first top-level item, so the paint that follows has child rows to draw as well.
    // FqTree and FqTreeMarkup do the same to keep the paints comparable.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    // Destroying the host also destroys the tree, its child window, so the time of freeing all the
    // items falls into this step.
    PaintAndFree(t, host, [&] {
        DestroyWindow(host);
        PumpMessages();
    });
    return t;
}

// Follows PlainTree step for step: the window is made before the clock starts; creating the
// control, inserting the items and expanding the first group are timed. A change to the steps of
// one must be made in the other, or the ratio loses its meaning.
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
        // The new item's handle comes back in made, and a group's handle becomes the parent of the
        // next 99 items. label lives only for this iteration.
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

// Column 0 is the item's own text and columns 1 and 2 are its subitems. ListMarkup spells out
// three texts per row, so this count cannot change without its format string.
const int kColumns = 3;
// Three columns take 360 of the 400 pixels, so they fit side by side in the control.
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
    // The first value is the mask of the styles to change and the second their new state, so the
    // other extended styles stay as they are.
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
        // The cells below are addressed by the index the control reports for the new row, not by
        // i.
        const int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        // Starts at 1 because the insert has already set the text of column 0. LVM_SETITEMTEXTW
        // takes the row from wParam and needs no mask in the structure.
        for (int c = 1; c < kColumns; ++c) {
            LVITEMW cell = {};
            cell.iSubItem = c;
            cell.pszText = const_cast<LPWSTR>(label.c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&cell));
        }
    }
    // Switched back on before the clock is read, so what the control does in answer counts as part
    // of the fill, as it does in FqList.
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
    // Sampling starts after the columns are made and ends once redrawing is on again, so the
    // samples cover the rows alone, while t.fill also includes creating the control and its
    // columns.
    if (g_profiling)
        g_profiler.Start();
    list->SetRedraw(FALSE);
    for (int i = 0; i < count; ++i) {
        // A row is an object of its own here, made, given its three texts and then inserted. Its
        // creation is part of the timed fill, since code using the control has to do it too.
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


// The markup of a window holding one control with its items as markup children.
std::string TreeMarkup(int count)
{
    // style='3' is TVS_HASBUTTONS | TVS_HASLINES (1 | 2), the style FqTree sets in code.
    // FqTreeMarkup finds the control by the name 'tree'.
    std::string text = "<Win name='main' rect='0,0,400,600'><children>"
                       "<TreeCtrl name='tree' rect='0,0,400,600' style='3'><children>";
    // A leaf takes 32 characters at five digits, and the longer group tags come once in 100 items,
    // so 48 per item spares the string from growing again and again.
    text.reserve(text.size() + size_t(count) * 48);
    char item[64];
    // A group's element stays open while its children are written. At i = 100 the loop first
    // closes the group of item 0, then opens that of item 100; at i = 0 there is nothing to close
    // yet.
    for (int i = 0; i < count; ++i) {
        if (i % kGroup == 0 && i > 0)
            text += "</children></TreeItem>";
        snprintf(item, sizeof(item), i % kGroup == 0 ? "<TreeItem text='contact %d'><children>" : "<TreeItem text='contact %d'/>", i);
        text += item;
    }
    // Closes the last group, which no later item does. With no items none was opened, and closing
    // one would break the nesting.
    if (count > 0)
        text += "</children></TreeItem>";
    return text + "</children></TreeCtrl></children></Win>";
}

std::string ListMarkup(int count)
{
    std::string text = "<Win name='main' rect='0,0,400,600'><children>"
                       "<ListCtrl name='list' rect='0,0,400,600'><children>";
    for (int c = 0; c < kColumns; ++c)
        text += "<ListColumn text='column' width='" + std::to_string(kColumnWidth) + "'/>";
    text.reserve(text.size() + size_t(count) * 64);
    char item[96];
    for (int i = 0; i < count; ++i) {
        // The bars separate the texts of the three columns. A row takes 61 characters at five
        // digits, within the 64 reserved for it, and 76 at ten digits, within the buffer.
        snprintf(item, sizeof(item), "<ListItem texts='contact %d|contact %d|contact %d'/>", i, i, i);
        text += item;
    }
    return text + "</children></ListCtrl></children></Win>";
}

// Loads and converts the text as a markup file would be, builds the window and shows it.
template <class Filled>
Times FromMarkup(const std::string &markup, int count, Filled filled)
{
    // The caller builds the markup text before this runs, so making it is not timed. The clock
    // covers loading, converting, building, showing and the last step in filled.
    Times t;
    PumpMessages();
    double start = BenchNow();
    g_counter.Reset();
    if (g_profiling)
        g_profiler.Start();
    atl::CComPtr<IXMLDOMDocument> document;
    atl::CComPtr<IXMLDOMElement> rootElement;
    atl::CComPtr<IXMLDOMNode> rootNode;
    atl::CComPtr<IJvData> converted, node;
    atl::CComPtr<IFqElement> root;
    // The order matters: a step uses what the one before it produced, and || stops at the first
    // failure, so later calls never see a missing document, element or node.
    if (!g_typedefs || FAILED(Util::Data::CreateJvData(&converted)) ||
        FAILED(Util::FS::LoadXmlFromMemory(markup.data(), static_cast<DWORD>(markup.size()), &document)) ||
        FAILED(document->get_documentElement(&rootElement)) || FAILED(rootNode.QueryFrom(rootElement, IID_IXMLDOMNode)) ||
        FAILED(g_typedefs->ConvertXmlNode(CJvBSTR(L"x"), rootNode, CJvBSTR(L""), converted)) ||
        FAILED(converted->GetData(L"x", &node)) || !node) {
        // Both early exits stop the profiler themselves, so a failed run does not leave it
        // sampling into the next one.
        if (g_profiling)
            g_profiler.Stop();
        fprintf(stderr, "lists bench: the markup cannot be loaded\n");
        return t;
    }
    document = nullptr;
    // Splits the fill in two: up to here the text is loaded and converted. Report shows the rest,
    // fill minus load, as the building.
    t.load = BenchNow() - start;
    atl::CComQIPtr<IFqWin> win;
    HWND hwnd = nullptr;
    // Anything but S_OK counts as failure, other success codes included. Assigning root to win
    // queries it for IFqWin, so a root element that is not a window ends here too.
    if (Util::Fq::RawCreateFqElementByMetadata(node, &root, nullptr, L"") != S_OK || !(win = root) ||
        FAILED(win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, L"bench", 0, 0, kWidth, kHeight,
                              nullptr, nullptr))) {
        if (g_profiling)
            g_profiler.Stop();
        fprintf(stderr, "lists bench: the markup window cannot be built\n");
        return t;
    }
    win->GetHwnd(&hwnd);
    // The control's last step once the window is up, still inside the timed fill: the tree expands
    // its first group, the list does nothing.
    filled(root);
    if (g_profiling)
        g_profiler.Stop();
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    // The converted data is let go between the two clocks, so its release counts neither as fill
    // nor as teardown.
    node = nullptr;
    converted = nullptr;
    PaintAndFree(t, hwnd, [&] {
        // win->Detach() is the window's own method, while win.Detach() is the smart pointer's: it
        // gives up the raw pointer without releasing it, so the reference passes to
        // CloseBenchWindow and win does not release it again.
        root = nullptr;
        win->Detach();
        CloseBenchWindow(win.Detach(), hwnd);
    });
    return t;
}

template <class T>
atl::CComPtr<T> Named(IFqElement *root, const wchar_t *name)
{
    // Gives a null pointer when root is null, when no element has the name, or when the element
    // found does not offer T, so callers test the result.
    atl::CComPtr<IFqElement> found;
    atl::CComPtr<T> typed;
    if (root && SUCCEEDED(root->FindElementByName(CJvBSTR(name), &found)) && found)
        typed.QueryFrom(found);
    return typed;
}

Times FqTreeMarkup(int count)
{
    return FromMarkup(TreeMarkup(count), count, [](IFqElement *root) {
        atl::CComPtr<IFqTreeCtrl> tree = Named<IFqTreeCtrl>(root, L"tree");
        DWORD first = 0;
        if (tree && SUCCEEDED(tree->GetRootItem(&first)))
            tree->Expand(first, TVE_EXPAND);
    });
}

Times FqListMarkup(int count)
{
    return FromMarkup(ListMarkup(count), count, [](IFqElement *) {});
}

// The sort key of item i: the groups and their children come out reversed and interleaved.
int Rank(int i)
{
    // 100,003 is prime, so ranks do not repeat below that many items and the default sizes sort
    // without ties. Items 0, 100 and 200 get 0, 91,879 and 83,755; items 1 and 2 get 7,919 and
    // 15,838, and item 13 wraps to 2,944. At 100,000 items the largest product is about 792
    // million, which fits an int.
    return (i * 7919) % 100003;
}

// The tree passes the lParam of two items, which PlainTreeSort sets to their ranks. The result is
// negative, zero or positive: 3 and 5 give -1, 5 and 3 give 1, so ranks ascend as with RankOrder.
int CALLBACK PlainCompare(LPARAM a, LPARAM b, LPARAM)
{
    return a < b ? -1 : a > b;
}

// Sorts the root and each group, timed in t.fill; the fill itself is not timed.
Times PlainTreeSort(int count)
{
    Times t;
    HWND host = PlainHost();
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 0, 0,
                                kWidth, kHeight, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    std::vector<HTREEITEM> parents;
    HTREEITEM parent = TVI_ROOT;
    for (int i = 0; i < count; ++i) {
        const std::wstring label = Label(i);
        TVINSERTSTRUCTW insert = {};
        insert.hParent = i % kGroup == 0 ? TVI_ROOT : parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(label.c_str());
        insert.item.lParam = Rank(i);
        HTREEITEM made = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        // Keeps the handles of the groups, because the timed part sorts them one by one.
        if (i % kGroup == 0)
            parents.push_back(parent = made);
    }
    PumpMessages();
    double start = BenchNow();
    g_counter.Reset();
    // A call sorts the direct children of one parent only. 1,000 items therefore take 11 calls:
    // one for the root, then one for each of the 10 groups, reusing the structure with a new
    // hParent.
    TVSORTCB cb = {TVI_ROOT, &PlainCompare, 0};
    SendMessageW(tree, TVM_SORTCHILDRENCB, FALSE, reinterpret_cast<LPARAM>(&cb));
    for (HTREEITEM p : parents) {
        cb.hParent = p;
        SendMessageW(tree, TVM_SORTCHILDRENCB, FALSE, reinterpret_cast<LPARAM>(&cb));
    }
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    PaintAndFree(t, host, [&] {
        DestroyWindow(host);
        PumpMessages();
    });
    return t;
}

// Orders by the "rank" of the two data objects: TRUE when the first goes before the second.
class RankOrder : public IFqElementSort {
public:
    // Hands out the pointer without counting a reference, since the object's lifetime does not
    // depend on its count.
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFqElementSort) {
            *out = static_cast<IFqElementSort *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the object lives on the stack of FqTreeSort. Release must
    // never delete it, and it has to outlive the SortChildren calls that use it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT *count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    // The test is strict, so two equal ranks give FALSE in either order and neither is said to go
    // before the other.
    STDMETHOD(Compare)(IFqElement *a, IFqElement *b, BOOL *before) override
    {
        // The tree hands the items' data objects in the element slots.
        IJvData *x = reinterpret_cast<IJvData *>(a), *y = reinterpret_cast<IJvData *>(b);
        int left = 0, right = 0;
        x->GetInt(L"rank", &left);
        y->GetInt(L"rank", &right);
        *before = left < right;
        return S_OK;
    }
};

Times FqTreeSort(int count)
{
    Times t;
    HWND hwnd = nullptr;
    IFqWin *win = NewBenchWindow(kWidth, kHeight, &hwnd);
    if (!win)
        return t;
    atl::CComPtr<IFqTreeCtrl> tree;
    Util::Fq::CreateObject(IID_IFqTreeCtrl, tree);
    tree->AttachTo(win, nullptr);
    RECT r = {0, 0, kWidth, kHeight};
    tree->put_rect(r);
    tree->put_style(TVS_HASBUTTONS | TVS_HASLINES);
    std::vector<DWORD> parents;
    DWORD parent = kRoot;
    for (int i = 0; i < count; ++i) {
        CJvBSTR label(Label(i).c_str());
        DWORD made = 0;
        tree->InsertItemEx(label, nullptr, nullptr, i % kGroup == 0 ? kRoot : parent, kLast, &made);
        // The counterpart of lParam in PlainTreeSort: the rank travels in a data object tied to
        // the item by its handle. Making these objects is part of the setup and is not timed.
        atl::CComPtr<IJvData> data;
        Util::Data::CreateJvData(&data);
        data->PutInt(L"rank", Rank(i));
        tree->SetItemData(made, data);
        if (i % kGroup == 0)
            parents.push_back(parent = made);
    }
    PumpMessages();
    RankOrder order;
    atl::CComQIPtr<IFqTreeItemHost> host(tree);
    double start = BenchNow();
    g_counter.Reset();
    // Sampling covers just the sorting here; the tree was filled before the clock started.
    if (g_profiling)
        g_profiler.Start();
    host->SortChildren(kRoot, FALSE, &order);
    for (DWORD p : parents)
        host->SortChildren(p, FALSE, &order);
    if (g_profiling)
        g_profiler.Stop();
    TakeCalls(t, count);
    t.fill = BenchNow() - start;
    PaintAndFree(t, hwnd, [&] {
        tree->Detach();
        tree = nullptr;
        CloseBenchWindow(win, hwnd);
    });
    return t;
}

// The medians are taken figure by figure, so fill and paint in one line may come from different
// runs.
struct Medians {
    double fill, paint, free, calls, load;
    std::vector<std::pair<std::string, unsigned long>> topCalls; // of the last run
};

Medians Run(Times (*step)(int), int count)
{
    std::vector<double> fill, paint, free, calls, load;
    // Declared outside the loop so that the last run's topCalls are still there for the result.
    Times t;
    for (int run = 0; run < kRuns; ++run) {
        t = step(count);
        // Progress goes to stderr, which leaves stdout to the report.
        fprintf(stderr, "  run %d of %d items: fill %.1f ms paint %.1f ms free %.1f ms\n", run, count, t.fill * 1e3,
                t.paint * 1e3, t.free * 1e3);
        fill.push_back(t.fill);
        paint.push_back(t.paint);
        free.push_back(t.free);
        calls.push_back(t.userCallsPerItem);
        load.push_back(t.load);
    }
    // The values fill Medians by position, so their order must follow its members. It differs from
    // Times, where load comes before the calls.
    return {BenchMedian(fill), BenchMedian(paint), BenchMedian(free), BenchMedian(calls), BenchMedian(load), t.topCalls};
}

void Report(const char *what, int count, const Medians &fq, const Medians &plain)
{
    // Ratios are the framework's time over plain's: 30 ms against 20 ms prints as 1.50x, and below
    // 1 the framework is faster.
    printf("%-10s %6d  fill %9.2f ms / plain %9.2f ms = %5.2fx   paint %7.2f ms / %7.2f ms = %5.2fx   free %7.2f ms / "
           "%7.2f ms = %5.2fx   fill+paint %5.2fx   user32 calls per item %.2f / %.2f\n",
           what, count, fq.fill * 1e3, plain.fill * 1e3, fq.fill / plain.fill, fq.paint * 1e3, plain.paint * 1e3,
           fq.paint / plain.paint, fq.free * 1e3, plain.free * 1e3, fq.free / plain.free,
           (fq.fill + fq.paint) / (plain.fill + plain.paint), fq.calls, plain.calls);
    // Only FromMarkup sets load, so the kinds built in code and the sort skip this line.
    if (fq.load > 0)
        printf("           of the fill, the text loaded and converted: %.2f ms (%.2fx plain's fill); built: %.2f ms (%.2fx)\n",
               fq.load * 1e3, fq.load / plain.fill, (fq.fill - fq.load) * 1e3, (fq.fill - fq.load) / plain.fill);
    printf("           fq's user32 calls per item:");
    for (const auto &call : fq.topCalls)
        printf(" %s %.2f", call.first.c_str(), double(call.second) / count);
    printf("\n");
    // Shows a size's lines as soon as it is done, even when the output goes to a file or pipe,
    // while larger sizes still run.
    fflush(stdout);
}

} // namespace

// Arguments: the kinds to run ("tree", "list", "treemarkup", "listmarkup", "treesort"), all when none
// is named, and up to three other item counts in place of 1,000, 10,000 and 100,000.
int main(int argc, char **argv)
{
    CoInitialize(nullptr);
    // Registers the window classes of the system's tree and list views, which the plain passes
    // create by name.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    g_typedefs = LoadShippedTypedefs();
    // Not fatal: the kinds built in code still run, while FromMarkup gives up at once when
    // g_typedefs is null.
    if (!g_typedefs || FAILED(Util::Fq::ProvideService(IID_IFqTypedefMgr, g_typedefs)))
        fprintf(stderr, "lists bench: the typedef documents beside the program cannot be loaded\n");
    g_counter.Install({"user32.dll"});
    char profile[MAX_PATH] = {};
    // The call returns 0 when the variable is missing or empty, which leaves profiling off.
    // Otherwise profile receives the path that Write is given at the end.
    g_profiling = GetEnvironmentVariableA("FQ_BENCH_PROFILE", profile, MAX_PATH) > 0;
    // The markup kinds are measured against the same plain passes as the kinds filled in code, so
    // the two ratios can be compared directly.
    const struct {
        const char *name;
        Times (*fq)(int);
        Times (*plain)(int);
    } kinds[] = {{"tree", &FqTree, &PlainTree},
                 {"list", &FqList, &PlainList},
                 {"treemarkup", &FqTreeMarkup, &PlainTree},
                 {"listmarkup", &FqListMarkup, &PlainList},
                 {"treesort", &FqTreeSort, &PlainTreeSort}};
    const int kSizes = 3;
    int counts[kSizes] = {1000, 10000, 100000}, given = 0, sizes = kSizes;
    bool named = false;
    for (int a = 1; a < argc; ++a) {
        // A positive number is an item count, anything else a kind's name. "tree 5000" puts 5,000
        // in counts[0] and sets named, so just the tree runs, at that one size. Numbers after the
        // third are ignored.
        if (atoi(argv[a]) > 0 && given < kSizes)
            counts[given++] = atoi(argv[a]);
        named = named || atoi(argv[a]) <= 0;
    }
    // Counts given replace the whole default list, not just its first entries, and run in the
    // order they were named.
    if (given > 0)
        sizes = given;
    for (const auto &kind : kinds) {
        bool wanted = !named;
        for (int a = 1; a < argc; ++a)
            wanted = wanted || strcmp(argv[a], kind.name) == 0;
        if (!wanted)
            continue;
        Medians fq[kSizes], plain[kSizes];
        for (int n = 0; n < sizes; ++n) {
            // Alternated, so both see the same machine.
            plain[n] = Run(kind.plain, counts[n]);
            fq[n] = Run(kind.fq, counts[n]);
            Report(kind.name, counts[n], fq[n], plain[n]);
        }
        // Compares neighbouring sizes: when time grows linearly, going from 1,000 to 10,000 items
        // prints a factor near 10 beside "items 10x". With a single size nothing is printed.
        for (int n = 1; n < sizes; ++n)
            printf("%-10s %d/%d fill+paint: fq %.2f, plain %.2f (items %.0fx)\n", kind.name, counts[n], counts[n - 1],
                   (fq[n].fill + fq[n].paint) / (fq[n - 1].fill + fq[n - 1].paint),
                   (plain[n].fill + plain[n].paint) / (plain[n - 1].fill + plain[n - 1].paint),
                   double(counts[n]) / counts[n - 1]);
    }
    if (g_profiling && !g_profiler.Write(profile))
        fprintf(stderr, "lists bench: the samples could not be written to %s\n", profile);
    // Both the bench's own reference and the one registered as a service are given up before
    // CoUninitialize, after which COM objects may no longer be used.
    g_typedefs = nullptr;
    Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
    CoUninitialize();
    return 0;
}
