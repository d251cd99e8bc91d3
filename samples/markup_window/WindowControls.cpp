#include "WindowControls.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include <commctrl.h>

#include "atl/ComBSTR.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "FqComboBox.h"
#include "FqFrame.h"
#include "FqRichEdit.h"
#include "jv/JvString.h"
#include "SampleWindow.h"

namespace {

// The frames of main.xtml and menu.xtml the steps use, and what they choose.
const wchar_t kStatusLine[] = L"status";
const wchar_t kMenuArea[] = L"menuArea";
const wchar_t kRichEdit[] = L"richNote";
const wchar_t kRichEditLink[] = L"the guide";
const wchar_t kRichEditTail[] = L" and type: ";
const wchar_t kRichEditTyped[] = L"hello";
const GUID kRichEditLinkId = {0x6B1E2F3A, 0x4C5D, 0x4E6F, {0x90, 0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27}};
const wchar_t kMenuMarkup[] = L"markup_window\\menu.xtml|demoMenu";
const wchar_t kMenuChoice[] = L"paste";
const wchar_t kComboBox[] = L"fruit";
const wchar_t kComboChoice[] = L"Cherry";
// How far apart the pointer looks for the link along the status line.
const int kLinkSearchStep = 4;
const wchar_t kToolbarButton[] = L"copy";
const wchar_t kTabs[] = L"tabs";
const wchar_t kTabPages[] = L"tabPages";
const wchar_t kTabChoice[] = L"view";
const wchar_t kTabPagesMarkup[] = L"markup_window\\tabs.xtml|";
const wchar_t kTabPageSuffix[] = L"Page";
const wchar_t kTree[] = L"contacts";
const wchar_t kTreeGroup[] = L"Friends"; // opened by the drive, then one of its items chosen
const wchar_t kTreeChoice[] = L"Bob";
const wchar_t kList[] = L"files";
const int kSortColumn = 1; // "Size": sorted as numbers
const int kHeaderHeight = 20;
// The combo box's drop button: the right end of the box.
const int kDropButtonInset = 9;
const DWORD kSettleMs = 200;

HWND WindowOf(IUnknown *element)
{
    atl::CComQIPtr<IFqFrame> frame(element);
    HWND hwnd = nullptr;
    if (frame)
        frame->GetWinHwnd(&hwnd);
    return hwnd;
}

BOOL ScreenCentre(IUnknown *element, POINT *point)
{
    atl::CComQIPtr<IFqFrame> frame(element);
    RECT r = {};
    if (!frame || FAILED(frame->GetScreenRect(&r)) || IsRectEmpty(&r))
        return FALSE;
    *point = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return TRUE;
}

template <class T> atl::CComPtr<T> Find(IFqElement *root, const wchar_t *name)
{
    atl::CComPtr<IFqElement> found;
    atl::CComPtr<T> typed;
    if (root && SUCCEEDED(root->FindElementByName(atl::CComBSTR(name), &found)) && found)
        typed.QueryFrom(found);
    return typed;
}

// The link is where the pointer turns into the hand (its config's cursor): the pointer moves along the
// status line, and a click on the middle of that stretch aims at the link the way a user does (its
// colour is no guide: a colorize shift turns it). TRUE when the click was reported with the link's label.
BOOL DriveStatusLink(ControlsDrive &run)
{
    RECT status = {};
    if (!FrameRect(run.root, kStatusLine, &status))
        return FALSE;
    const HCURSOR hand = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
    int first = -1, last = -1;
    for (int x = status.left + 1; x < status.right; x += kLinkSearchStep) {
        POINT at = {x, (status.top + status.bottom) / 2};
        if (!ClientToScreen(run.hwnd, &at) || !HoverAt(at))
            return FALSE;
        if (GetCursor() == hand) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    if (first < 0)
        return FALSE;
    POINT at = {(first + last) / 2, (status.top + status.bottom) / 2};
    const int clicks = run.controls->link.count;
    return ClientToScreen(run.hwnd, &at) && ClickAt(at) && run.controls->link.count == clicks + 1 &&
           run.controls->link.last == L"help";
}

// A right click on the menu frame opens the menu at the pointer; its picture over the window is saved,
// then a click on an item chooses it and the menu closes.
BOOL DriveContextMenu(ControlsDrive &run)
{
    ContextMenu &menu = run.controls->menu;
    POINT area = {}, item = {};
    const int opened = menu.opened;
    if (!FrameCentreOnScreen(run.root, run.hwnd, kMenuArea, &area) || !RightClickAt(area) ||
        menu.opened != opened + 1 || !menu.Menu())
        return FALSE;
    PumpMessages(kSettleMs);
    const HWND window = WindowOf(menu.Menu());
    atl::CComPtr<IFqMenuItemEx> choice;
    if (!IsWindowVisible(window) || FAILED(menu.Menu()->FindItem(atl::CComBSTR(kMenuChoice), &choice)) || !choice ||
        !ScreenCentre(choice, &item) || !HoverAt(item))
        return FALSE;
    PumpMessages(kSettleMs);
    if (run.menuShot && !SaveWithPopup(run.hwnd, window, run.menuShot))
        return FALSE;
    const int chosen = menu.chosen.count;
    return ClickAt(item) && menu.chosen.count == chosen + 1 && menu.chosen.last == kMenuChoice &&
           !IsWindowVisible(window);
}

// A click on the combo box's drop button opens its list; the pointer rests on an item (lit) while the
// picture is saved, then a click chooses it and the list closes. Prints the box's text.
BOOL DriveCombo(ControlsDrive &run)
{
    atl::CComPtr<IFqComboBox> box = Find<IFqComboBox>(run.root, kComboBox);
    atl::CComPtr<IFqComboBoxList> list;
    RECT r = {};
    if (!box || FAILED(box->GetList(&list)) || !list || !FrameRect(run.root, kComboBox, &r))
        return FALSE;
    POINT button = {r.right - kDropButtonInset, (r.top + r.bottom) / 2};
    if (!ClientToScreen(run.hwnd, &button) || !ClickAt(button))
        return FALSE;
    PumpMessages(kSettleMs);
    const HWND window = WindowOf(list);
    int count = 0;
    list->GetItemCount(&count);
    atl::CComPtr<IFqComboBoxItem> choice;
    for (int i = 0; i < count && !choice; ++i) {
        atl::CComPtr<IFqComboBoxItem> item;
        CJvBSTR text;
        if (SUCCEEDED(list->GetItem(i, &item)) && item && SUCCEEDED(item->get_text(&text)) &&
            text.GetString() == std::wstring(kComboChoice))
            choice = item;
    }
    POINT at = {};
    if (!IsWindowVisible(window) || !choice || !ScreenCentre(choice, &at) || !HoverAt(at))
        return FALSE;
    PumpMessages(kSettleMs);
    if (run.comboShot && !SaveWithPopup(run.hwnd, window, run.comboShot))
        return FALSE;
    if (!ClickAt(at))
        return FALSE;
    PumpMessages(kSettleMs);
    CJvBSTR text;
    box->get_text(&text);
    printf(" combo:%ls", text.GetString());
    return text.GetString() == std::wstring(kComboChoice) && !IsWindowVisible(window);
}

// A click at the rich edit's bottom right puts the caret at the end of its text, where real key presses
// type; then a click on the middle of the link's text is reported. Prints the text.
BOOL DriveRichEdit(ControlsDrive &run)
{
    atl::CComPtr<IFqRichEdit> note = Find<IFqRichEdit>(run.root, kRichEdit);
    RECT r = {};
    if (!note || !FrameRect(run.root, kRichEdit, &r))
        return FALSE;
    POINT end = {r.right - 8, r.bottom - 8};
    if (!ClientToScreen(run.hwnd, &end) || !ClickAndType(end, kRichEditTyped))
        return FALSE;
    PumpMessages(kSettleMs);
    CJvBSTR text;
    note->GetText(&text);
    printf(" richedit:\"%ls\"", text.GetString());
    // The link runs from "See " for its own length.
    const int start = 4, stop = start + static_cast<int>(wcslen(kRichEditLink));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (FAILED(note->PosFromChar(start, &x0, &y0)) || FAILED(note->PosFromChar(stop, &x1, &y1)))
        return FALSE;
    POINT link = {(x0 + x1) / 2, y0 + 6};
    const int clicks = run.controls->richLink.count;
    return ClientToScreen(run.hwnd, &link) && ClickAt(link) && run.controls->richLink.count == clicks + 1 &&
           text.GetString() == std::wstring(L"See ") + kRichEditLink + kRichEditTail + kRichEditTyped;
}

// A click on a toolbar button reports its command.
BOOL DriveToolbar(ControlsDrive &run)
{
    POINT at = {};
    const int clicks = run.controls->toolbarClick.count;
    return FrameCentreOnScreen(run.root, run.hwnd, kToolbarButton, &at) && ClickAt(at) &&
           run.controls->toolbarClick.count == clicks + 1;
}

// A click on the second tab pushes it: its page is built and shown, the first one's hidden; the
// window is saved then.
BOOL DriveTabs(ControlsDrive &run)
{
    POINT at = {};
    const int pushed = run.controls->tabPushed.count, made = run.controls->pages.made;
    if (!FrameCentreOnScreen(run.root, run.hwnd, kTabChoice, &at) || !ClickAt(at) ||
        run.controls->tabPushed.count != pushed + 1 || run.controls->pages.made != made + 1)
        return FALSE;
    PumpMessages(kSettleMs);
    atl::CComPtr<IFqFrame> shown = Find<IFqFrame>(run.root, (std::wstring(kTabChoice) + kTabPageSuffix).c_str());
    atl::CComPtr<IFqFrame> first = Find<IFqFrame>(run.root, L"generalPage");
    BOOL visible = FALSE, hidden = TRUE;
    if (!shown || FAILED(shown->IsVisible(&visible)) || !visible || !first || FAILED(first->IsVisible(&hidden)) ||
        hidden)
        return FALSE;
    if (run.tabShot && !SaveWithPopup(run.hwnd, run.hwnd, run.tabShot)) // no popup: the window alone
        return FALSE;
    return TRUE;
}

// The first native item of the tree, from the item given on (its siblings and their children), whose
// text is the text; 0 when there is none.
DWORD FindTreeItem(IFqTreeCtrl *tree, DWORD item, const wchar_t *text)
{
    for (; item; ) {
        atl::CComPtr<IFqTreeItem> element;
        CJvBSTR label;
        if (SUCCEEDED(tree->GetItem(item, &element)) && element && SUCCEEDED(element->get_text(&label)) &&
            label.GetString() && wcscmp(label.GetString(), text) == 0)
            return item;
        DWORD child = 0, next = 0;
        if (SUCCEEDED(tree->GetChildItem(item, &child)) && child)
            if (DWORD found = FindTreeItem(tree, child, text))
                return found;
        if (FAILED(tree->GetNextSiblingItem(item, &next)))
            break;
        item = next;
    }
    return 0;
}

// The native item of the tree's item of that text and the middle of its label on the screen; FALSE
// when there is none or its label is not shown.
BOOL TreeLabel(IFqElement *root, const wchar_t *text, DWORD *item, POINT *at)
{
    atl::CComPtr<IFqTreeCtrl> tree = Find<IFqTreeCtrl>(root, kTree);
    DWORD first = 0;
    HWND native = nullptr;
    if (!tree || FAILED(tree->GetRootItem(&first)) || !(*item = FindTreeItem(tree, first, text)) ||
        FAILED(tree->GetTreeWindow(&native)) || !native)
        return FALSE;
    // TVM_GETITEMRECT takes the item's handle in the rectangle's first bytes.
    RECT r = {};
    const HTREEITEM handle = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(*item));
    memcpy(&r, &handle, sizeof(handle));
    if (!SendMessageW(native, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
        return FALSE;
    *at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return ClientToScreen(native, at);
}

// A click on a group's label selects it and the Right key opens it; a click on one of its items then
// selects that one. Prints what the tree reported.
BOOL DriveTree(ControlsDrive &run)
{
    TreeChoice &tree = run.controls->tree;
    DWORD group = 0, choice = 0, selected = 0;
    POINT at = {};
    if (!TreeLabel(run.root, kTreeGroup, &group, &at) || !ClickAt(at) || !PressKey(VK_RIGHT))
        return FALSE;
    PumpMessages(kSettleMs);
    const int expanded = tree.expanded;
    if (!TreeLabel(run.root, kTreeChoice, &choice, &at) || !ClickAt(at))
        return FALSE;
    PumpMessages(kSettleMs);
    return expanded > 0 && tree.Tree() && SUCCEEDED(tree.Tree()->GetNextItem(0, &selected, TVGN_CARET)) &&
           selected == choice && tree.last == kTreeChoice;
}

// The rows' first column, top to bottom.
std::wstring RowNames(IFqListCtrl *list)
{
    std::wstring names;
    int count = 0;
    list->GetItemCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqListItem> row;
        CJvBSTR text;
        if (SUCCEEDED(list->GetItem(i, &row)) && row && SUCCEEDED(row->GetSubItemText(0, &text)))
            names += (i ? L"," : L"") + std::wstring(text.GetString() ? text.GetString() : L"");
    }
    return names;
}

// A click on the header of the column "Size" sorts the rows by it through the host's comparer, the
// smallest first. Prints the rows' order; saves the window then.
BOOL DriveListSort(ControlsDrive &run)
{
    RowOrder &order = run.controls->rows;
    RECT r = {};
    if (!order.List() || !FrameRect(run.root, kList, &r))
        return FALSE;
    int left = r.left, width = 0;
    for (int c = 0; c < kSortColumn; ++c) {
        order.List()->GetColumnWidth(c, &width);
        left += width;
    }
    order.List()->GetColumnWidth(kSortColumn, &width);
    POINT at = {left + width / 2, r.top + kHeaderHeight / 2};
    const int compared = order.compared;
    if (!ClientToScreen(run.hwnd, &at) || !ClickAt(at))
        return FALSE;
    PumpMessages(kSettleMs);
    const std::wstring names = RowNames(order.List());
    printf(" sorted:%d:%ls", order.column, names.c_str());
    if (run.listsShot && !SaveWithPopup(run.hwnd, run.hwnd, run.listsShot))
        return FALSE;
    return order.compared > compared && order.column == kSortColumn &&
           names == L"app.exe,notes.txt,song.ogg,photo.png";
}

struct ControlStep {
    const char *what;
    BOOL (*drive)(ControlsDrive &run);
};
// The steps of --drive for the controls, in their order.
const ControlStep kControlSteps[] = {
    {"the status line's link", &DriveStatusLink},
    {"the right-click menu", &DriveContextMenu},
    {"the combo box", &DriveCombo},
    {"the rich edit", &DriveRichEdit},
    {"the toolbar", &DriveToolbar},
    {"the tab control", &DriveTabs},
    {"the tree", &DriveTree},
    {"the list's sorting", &DriveListSort},
};

} // namespace

STDMETHODIMP ContextMenu::OnEvent(int id, IFqEventSupporter *, IJvData *)
{
    if (id != FQEVT_RCLICK)
        return S_OK;
    Close();
    atl::CComPtr<IFqElement> built;
    POINT at = {};
    if (FAILED(Util::Fq::RawCreateFqElementByXtml(m_markup, &built, nullptr, L"")) || !built ||
        FAILED(m_menu.QueryFrom(built)) || !GetCursorPos(&at)) {
        fprintf(stderr, "FqMarkupWindow: the menu %ls could not be built\n", m_markup);
        if (built)
            built->Detach();
        m_menu = nullptr;
        return S_OK;
    }
    chosen.Attach(m_menu, FQEVT_COMMAND, L"menu", L"", L"name");
    ++opened;
    m_menu->Popup(nullptr, at.x, at.y);
    return S_OK;
}

void ContextMenu::Attach(IFqElement *area, const wchar_t *markup)
{
    m_markup = markup;
    m_areaEvents = nullptr;
    if (area && SUCCEEDED(m_areaEvents.QueryFrom(area)))
        m_areaEvents->AddEventListener(FQEVT_RCLICK, this);
}

void ContextMenu::Close()
{
    chosen.Detach();
    if (m_menu) {
        m_menu->CloseAllMenus();
        m_menu->Detach();
    }
    m_menu = nullptr;
}

void ContextMenu::Detach()
{
    Close();
    if (m_areaEvents)
        m_areaEvents->DelEventListener(FQEVT_RCLICK, this);
    m_areaEvents = nullptr;
}

STDMETHODIMP TabPages::CreatePage(IFqControl *tab, IFqElement *parent, IFqControl **page)
{
    CJvBSTR name;
    if (!tab || !parent || !page || FAILED(tab->get_name(&name)))
        return E_INVALIDARG;
    const std::wstring markup = std::wstring(kTabPagesMarkup) + name.GetString() + kTabPageSuffix;
    atl::CComPtr<IFqElement> built;
    atl::CComPtr<IFqControl> control;
    if (FAILED(Util::Fq::RawCreateFqElementByXtml(markup.c_str(), &built, parent, L"")) || !built ||
        FAILED(control.QueryFrom(built)) || !control) {
        fprintf(stderr, "FqMarkupWindow: the page %ls could not be built\n", markup.c_str());
        if (built)
            built->Detach();
        return S_OK;
    }
    ++made;
    *page = control.Detach();
    return S_OK;
}

void TabPages::Attach(IFqElement *root)
{
    m_tabs = Find<IFqTabCtrl>(root, kTabs);
    atl::CComPtr<IFqFrame> container = Find<IFqFrame>(root, kTabPages);
    if (!m_tabs || !container)
        return;
    m_tabs->put_pageContainer(container);
    m_tabs->AddPageProvider(this);
    m_tabs->put_selIndex(0);
}

void TabPages::Detach()
{
    if (m_tabs)
        m_tabs->RemovePageProvider(this);
    m_tabs = nullptr;
}

STDMETHODIMP TreeChoice::OnEvent(int id, IFqEventSupporter *, IJvData *args)
{
    if (id == FQEVT_TREE_SELCHANGED) {
        last = TextOf(args, L"dwItemNew");
        if (last.empty())
            return S_OK;
        ++selected;
        printf(" tree:%ls", last.c_str());
    } else if (id == FQEVT_TREE_ITEMEXPANDED) {
        ++expanded;
        printf(" expanded:%ls", TextOf(args, L"itemNew").c_str());
    }
    return S_OK;
}

std::wstring TreeChoice::TextOf(IJvData *args, const wchar_t *field) const
{
    DWORD item = 0;
    atl::CComPtr<IFqTreeItem> element;
    CJvBSTR text;
    if (!args || !m_tree || FAILED(args->GetDWORD(field, &item)) || !item || FAILED(m_tree->GetItem(item, &element)) ||
        !element || FAILED(element->get_text(&text)) || !text.GetString())
        return std::wstring();
    return text.GetString();
}

void TreeChoice::Attach(IFqElement *root)
{
    Detach();
    m_tree = Find<IFqTreeCtrl>(root, kTree);
    if (m_tree && SUCCEEDED(m_events.QueryFrom(m_tree))) {
        m_events->AddEventListener(FQEVT_TREE_SELCHANGED, this);
        m_events->AddEventListener(FQEVT_TREE_ITEMEXPANDED, this);
    }
}

void TreeChoice::Detach()
{
    if (m_events)
        m_events->DelAllEventListener(this);
    m_events = nullptr;
    m_tree = nullptr;
}

// The list hands the two rows' data objects; a nonzero answer puts the first row after the second.
STDMETHODIMP RowOrder::Compare(IFqElement *a, IFqElement *b, BOOL *after)
{
    atl::CComQIPtr<IJvData> left(a), right(b);
    if (!after || !left || !right)
        return E_FAIL;
    int sorted = 0;
    BOOL ascending = TRUE;
    left->GetInt(L"nColumn", &sorted);
    left->GetBOOL(L"bAccend", &ascending);
    const std::wstring cell = CellField(sorted);
    CJvBSTR x, y;
    left->GetString(cell.c_str(), &x);
    right->GetString(cell.c_str(), &y);
    const wchar_t *p = x.GetString() ? x.GetString() : L"", *q = y.GetString() ? y.GetString() : L"";
    wchar_t *endP = nullptr, *endQ = nullptr;
    const long m = wcstol(p, &endP, 10), n = wcstol(q, &endQ, 10);
    const bool numbers = *p && *q && !*endP && !*endQ;
    const int cmp = numbers ? (m < n ? -1 : m > n) : wcscmp(p, q);
    *after = ascending ? cmp > 0 : cmp < 0;
    column = sorted;
    ++compared;
    return S_OK;
}

std::wstring RowOrder::CellField(int column)
{
    return L"cell" + std::to_wstring(column);
}

void RowOrder::Attach(IFqElement *root)
{
    Detach();
    m_list = Find<IFqListCtrl>(root, kList);
    if (!m_list)
        return;
    int count = 0;
    m_list->GetItemCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqListItem> row;
        atl::CComPtr<IJvData> data;
        int cells = 0;
        if (FAILED(m_list->GetItem(i, &row)) || !row || FAILED(Util::Data::CreateJvData(&data)) || !data)
            continue;
        // The comparer sees the data only: each row's cells go into it.
        row->GetSubItemTextCount(&cells);
        for (int c = 0; c < cells; ++c) {
            CJvBSTR text;
            if (SUCCEEDED(row->GetSubItemText(c, &text)))
                data->PutString(CellField(c).c_str(), text.GetString() ? text.GetString() : L"");
        }
        row->SetData(data);
    }
    m_list->SetSortObject(this);
}

void RowOrder::Detach()
{
    if (m_list)
        m_list->SetSortObject(nullptr);
    m_list = nullptr;
}

void WindowControls::Attach(IFqElement *root)
{
    atl::CComPtr<IFqElement> status, area;
    root->FindElementByName(atl::CComBSTR(kStatusLine), &status);
    // Every item's click comes as 704; only the link has a label.
    link.Attach(status, FQEVT_RICHSTATICEX_ITEMCLICK, L"link", L"", L"strLabel");
    root->FindElementByName(atl::CComBSTR(kMenuArea), &area);
    menu.Attach(area, kMenuMarkup);
    // The rich edit's link comes from the host: after the markup's text, with plain text after it.
    atl::CComPtr<IFqRichEdit> note = Find<IFqRichEdit>(root, kRichEdit);
    if (note) {
        int length = 0;
        note->GetTextLength(&length);
        note->SetSel(length, length);
        note->InsertLink(atl::CComBSTR(kRichEditLink), kRichEditLinkId, nullptr, nullptr, nullptr);
        note->InsertText(atl::CComBSTR(kRichEditTail), nullptr);
        richLink.Attach(note, FQEVT_RICHEDIT_LINKCLICK, L"richlink", L"guide");
    }
    toolbarClick.Attach(Find<IFqElement>(root, kToolbarButton), FQEVT_COMMAND, L"toolbar", kToolbarButton);
    tabPushed.Attach(Find<IFqElement>(root, kTabChoice), FQEVT_TAB_PUSHEDCHANGE, L"tab", kTabChoice);
    pages.Attach(root);
    tree.Attach(root);
    rows.Attach(root);
}

void WindowControls::Detach()
{
    link.Detach();
    richLink.Detach();
    menu.Detach();
    toolbarClick.Detach();
    tabPushed.Detach();
    pages.Detach();
    tree.Detach();
    rows.Detach();
}

BOOL DriveControls(ControlsDrive &run)
{
    for (const ControlStep &step : kControlSteps)
        if (!step.drive(run)) {
            fprintf(stderr, "FqMarkupWindow: --drive: %s did not do what it should\n", step.what);
            return FALSE;
        }
    return TRUE;
}
