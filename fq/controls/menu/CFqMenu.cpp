/*
 * Builds a native menu from item elements, paints its entries and reports the chosen one. AddItem
 * only queues items; BuildMenu turns them into native entries, each carrying a pointer to an Entry
 * record. Draw and measure messages reach HandleFrameMsg, which finds the record again through a
 * process-wide set of live records. TrackPopup sorts, builds, shows the menu, maps the returned
 * native id back to its item and fires the command event, then drops the items. Uninit takes the
 * menu out of the handle map before it frees sub-menus, items, the handle and the records, in that
 * order.
 */
#include "CFqMenu.h"

#include <set>

#include "elements/controls/FqControlSupport.h"
#include "elements/controls/FqUserActionReport.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/windows/FqMsgReflect.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "fq/FqSkinApi.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqDrawSupport.h"
#include "CFqMenuItem.h"
#include "FqMenuSupport.h"
#include "FqFontString.h"

using Util::Fq::SwapRedBlue;

namespace {

// Command ids start above 0, because TrackPopupMenu returns 0 when nothing was chosen.
const int kFirstCommandId = 100;
// Marks a separator in its Entry record only; the native entry itself is given id 0.
const int kSeparatorId = -1;
const int kEntryHeight = 21;
const int kEmptyEntryWidth = 100;
const int kSeparatorHeight = 6;
const int kTextExtra = 17;
const int kIconExtra = 16;
const int kTextIndent = 10;
const size_t kLongText = 256; // texts this long or longer are cut to kKeptText characters
const size_t kKeptText = 254;
const UINT kEntryTextFormat = DT_VCENTER | DT_SINGLELINE;
const DWORD kCheckMask = 0xFF00FF;
const DWORD kOpaque = 0xFF000000;
const wchar_t kMenuConfig[] = L"menu";
const wchar_t kSortKey[] = L"strSortKey";

// Shared by all menus, so an entry in a sub-menu never takes an id its parent has just used, and
// ItemOf can search the whole tree by id alone.
UINT g_nextCommandId = kFirstCommandId;

// Every entry record alive in the process: owner-draw data is trusted only when it is one of ours.
std::set<const CFqMenu::Entry *> &LiveEntries()
{
    static std::set<const CFqMenu::Entry *> entries;
    return entries;
}

// Looks the address up without reading through it, so data from a foreign entry or a freed record
// gives null instead of a bad access.
const CFqMenu::Entry *EntryOf(ULONG_PTR data)
{
    const CFqMenu::Entry *entry = reinterpret_cast<const CFqMenu::Entry *>(data);
    return LiveEntries().count(entry) ? entry : nullptr;
}

// Returns null when no font string can be made; DrawEntry then leaves the text out.
atl::CComPtr<IFqFontString> TextPart(LPCWSTR text)
{
    atl::CComPtr<IFqFontString> part;
    if (!CreateFontStringElement(&part) || !part)
        return nullptr;
    part->put_text(CJvBSTR(text));
    return part;
}

// A text of 255 characters stays whole, while one of 256 or 300 is cut to its first 254.
CJvStringW ItemText(IFqMenuItem *item)
{
    CJvBSTR text;
    item->get_text(&text);
    CJvStringW kept(text.GetString());
    if (kept.GetLength() >= static_cast<int>(kLongText))
        kept = kept.Left(static_cast<int>(kKeptText));
    return kept;
}

} // namespace

// The defaults give an icon column 22 wide holding a 16 pixel icon, and a popup instead of a bar.
CFqMenu::CFqMenu()
    : m_menu(nullptr), m_imageScaling{22, 16}, m_textScalingBkColor(0xFFFFFFFF), m_imageScalingBkColor(0xFFD5ECFB),
      m_heightColor(0xFF68A7DE), m_popup(TRUE), m_trackFlags(0), m_raiseOnMenu(FALSE), m_menuWidth(0),
      m_registered(false)
{
}

// Entries left over leave the live set here, so a late draw message can no longer find them.
CFqMenu::~CFqMenu()
{
    ReleaseEntries();
    m_sorter.Reset();
}

// The popup flag is read before the native menu is made, because its kind is fixed at creation.
// The comparer is bound last and is used by TrackPopup for sorting.
HRESULT CFqMenu::AttachTo(IFqElement *host, IJvData *metadata)
{
    if (metadata) {
        FqAttributeReader creation(metadata);
        creation.Bool(L"c.popMenu", m_popup);
    }
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    MakeNativeMenu(m_popup != FALSE);
    put_config(CJvBSTR(kMenuConfig));
    m_sorter.Create(this)->Bind(&CFqMenu::CompareItems);
    return hr;
}

// Fills fields only: a changed popupMenu does not remake a native menu that already exists.
HRESULT CFqMenu::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqControl::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.Text(L"checkTexture", m_checkTexture);
    read.Text(L"arrowTexture", m_arrowTexture);
    read.Size(L"imageScalingSize", m_imageScaling);
    read.Color(L"textScalingBkColor", m_textScalingBkColor);
    read.Color(L"imageScalingBkColor", m_imageScalingBkColor);
    read.Color(L"heightColor", m_heightColor);
    read.Bool(L"popupMenu", m_popup);
    read.Bool(L"menuRaiseEvent", m_raiseOnMenu);
    read.Draw(L"selectedBackground", m_selectedBackground);
    read.Draw(L"seperator", m_separatorDraw);
    read.Int(L"menuWidth", m_menuWidth);
    return S_OK;
}

// Menu items are queued as entries; any other element is attached the way a control does it.
HRESULT CFqMenu::AddAttached(IFqElement *element, IJvData *attachParam)
{
    atl::CComQIPtr<IFqMenuItem> item(element);
    if (item)
        return AddItem(element);
    return CFqControl::AddAttached(element, attachParam);
}

// Makes the handle and enters it in the frame map, which is how messages for this menu find their
// way to HandleFrameMsg. The map's reference keeps the element alive until Uninit takes it out.
HRESULT CFqMenu::MakeNativeMenu(bool popup)
{
    HMENU made = popup ? ::CreatePopupMenu() : ::CreateMenu();
    if (!made)
        return E_FAIL;
    FqReflect::MenuFrameMap *map = FqReflect::GetMenuFrameMap();
    if (m_registered && m_menu)
        map->erase(m_menu); // the earlier handle stays made; only the newest is routed here
    m_menu = made;
    IFqFrame *self = GetSelfFrame(); // borrowed; the map takes its own reference
    if (self) {
        (*map)[m_menu] = self;
        m_registered = true;
    }
    // Fired once the handle is stored and mapped, so a listener can already use the menu.
    FireEvent(FQEVT_ATTACHED, nullptr);
    put_config(CJvBSTR(kMenuConfig));
    return S_OK;
}

HRESULT CFqMenu::CreateMenu() { return MakeNativeMenu(false); }

HRESULT CFqMenu::CreatePopupMenu() { return MakeNativeMenu(true); }

// The new item belongs to the caller and is in no menu until AddItem is called with it.
HRESULT CFqMenu::CreateMenuItem(IFqElement **item)
{
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    atl::CComPtr<IFqMenuItem> made;
    if (!CreateMenuItemElement(&made))
        return E_FAIL;
    return made.QueryInterface(item);
}

// Only queues the item; no native entry exists before BuildMenu. Duplicates are not filtered, so
// an item added twice gives two entries with different native ids.
HRESULT CFqMenu::AddItem(IFqElement *element)
{
    atl::CComQIPtr<IFqMenuItem> item(element);
    if (!item)
        return E_INVALIDARG;
    m_items.push_back(item);
    return S_OK;
}

// Does nothing with either argument; only whether data is null decides the answer.
HRESULT CFqMenu::Reserved(IFqElement *, void *data) { return data ? S_OK : E_INVALIDARG; }

// The id is the native one handed out by InsertItem, not the item's own cmdId that UpdateItem
// matches.
HRESULT CFqMenu::FindItem(UINT id, IFqElement **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (atl::CComPtr<IFqMenuItem> item = ItemOf(id))
        return item.QueryInterface(out);
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

// Looks among this menu's own commands first, then asks each sub-menu through FindItem, which
// descends further in the same way. Null means that no menu in the tree knows the id.
atl::CComPtr<IFqMenuItem> CFqMenu::ItemOf(UINT nativeId)
{
    auto found = m_commands.find(nativeId);
    if (found != m_commands.end())
        return found->second;
    for (auto &sub : m_subMenus) {
        atl::CComPtr<IFqElement> element;
        if (sub.second && SUCCEEDED(sub.second->FindItem(nativeId, &element)) && element)
            return atl::CComQIPtr<IFqMenuItem>(element);
    }
    return nullptr;
}

// For an entry that opens a sub-menu Windows gives 0xFFFFFFFF, which is passed on with S_OK.
HRESULT CFqMenu::GetMenuItemID(int position, UINT *id)
{
    if (!m_menu)
        return E_FAIL;
    if (!id)
        return E_POINTER;
    *id = ::GetMenuItemID(m_menu, position);
    return S_OK;
}

// A native delete that fails is answered as a failure (nothing was deleted).
HRESULT CFqMenu::DeleteMenu(UINT id)
{
    if (!m_menu)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (!::DeleteMenu(m_menu, id, MF_BYCOMMAND))
        return E_FAIL;
    // The record goes only after the native entry is gone, since until then a draw message may
    // still ask for it. It leaves the live set before it is freed.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->nativeId == static_cast<int>(id)) {
            LiveEntries().erase(*it);
            delete *it;
            m_entries.erase(it);
            break;
        }
    }
    m_commands.erase(id);
    return S_OK;
}

HRESULT CFqMenu::GetMenuItemCount(int *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    if (!m_menu)
        return E_FAIL;
    *count = ::GetMenuItemCount(m_menu);
    return S_OK;
}

// Turns the native sub-menu into its frame through the handle map, so a sub-menu that was never
// registered answers E_FAIL. Detach hands the reference to the caller, who must release it.
HRESULT CFqMenu::GetSubMenu(int position, IFqFrame **frame)
{
    if (!m_menu)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (!frame)
        return E_FAIL;
    *frame = nullptr;
    HMENU sub = ::GetSubMenu(m_menu, position);
    if (!sub || !::IsMenu(sub))
        return E_FAIL;
    *frame = FqReflect::FindMenuFrame(sub).Detach();
    return *frame ? S_OK : E_FAIL;
}

// Appends and never clears, so a second call repeats the entries under new ids. An item that fails
// to insert is passed over and the rest still go in.
HRESULT CFqMenu::BuildMenu()
{
    if (m_items.empty())
        return E_FAIL;
    // The loop walks a copy, so an item call that changes m_items cannot upset it.
    std::vector<atl::CComPtr<IFqMenuItem>> items = m_items;
    for (IFqMenuItem *item : items)
        InsertItem(item);
    return S_OK;
}

// Works in two steps: the entry is appended as a normal one, then changed to owner-drawn with its
// Entry record as item data.
HRESULT CFqMenu::InsertItem(IFqMenuItem *item)
{
    if (!m_menu)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (!item)
        return E_INVALIDARG;
    CJvBSTR texture;
    BOOL separator = FALSE;
    item->get_texture(&texture);
    item->get_seperator(&separator);
    // These starting values are the separator's; the branch below replaces them for other entries.
    UINT flags = MF_SEPARATOR;
    UINT_PTR nativeId = 0;
    CJvStringW text;
    atl::CComPtr<IFqMenu> subMenu;
    if (!separator) {
        text = ItemText(item);
        if (SUCCEEDED(item->get_subMenu(&subMenu)) && subMenu) {
            // The sub-menu is filled before it is hung in. Its answer is not tested, because
            // BuildMenu fails on an empty menu and an empty sub-menu is still allowed.
            subMenu->BuildMenu();
            HMENU handle = nullptr;
            if (FAILED(subMenu->GetHMENU(&handle)) || !handle)
                return E_FAIL;
            // With MF_POPUP Windows takes the id argument as the sub-menu's handle, so no command
            // id is used up.
            flags = MF_POPUP;
            nativeId = reinterpret_cast<UINT_PTR>(handle);
            m_subMenus[handle] = subMenu;
        } else {
            BOOL enable = TRUE, check = FALSE;
            item->get_enable(&enable);
            item->get_check(&check);
            flags = MF_STRING | (enable ? 0 : MF_GRAYED) | (check ? MF_CHECKED : 0);
            // Only plain entries take a number: the first menu built from an item, a separator and
            // another item uses 100 and 101.
            nativeId = g_nextCommandId++;
            m_commands[static_cast<UINT>(nativeId)] = item;
        }
    }
    if (!::AppendMenuW(m_menu, flags, nativeId, separator ? nullptr : static_cast<LPCWSTR>(text)))
        return E_FAIL;
    // The entry was appended, so it is the last one: with 4 entries now present its position is 3.
    const int position = ::GetMenuItemCount(m_menu) - 1;
    // ModifyMenuW replaces the flags as a whole, so the gray and check state is read back here and
    // passed in again; without it a disabled entry would become selectable.
    const UINT state = ::GetMenuState(m_menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    Entry *entry = new Entry();
    entry->texture = texture.GetString();
    entry->position = position;
    // A separator keeps these zeros, since its colours are never asked for.
    entry->textColor = entry->selTextColor = entry->disableTextColor = 0;
    if (separator) {
        entry->text = L"--";
        entry->nativeId = kSeparatorId;
    } else {
        entry->text = text;
        entry->nativeId = static_cast<int>(nativeId);
        item->get_textColor(&entry->textColor);
        item->get_selTextColor(&entry->selTextColor);
        item->get_disableTextColor(&entry->disableTextColor);
    }
    m_entries.push_back(entry);
    // Entered before the native entry carries the pointer, so a draw message cannot arrive with a
    // record that EntryOf rejects.
    LiveEntries().insert(entry);
    // A sub-menu entry must keep MF_POPUP, or its handle would be taken for a command id.
    const UINT drawn = subMenu ? (MF_POPUP | MF_BYPOSITION | MF_OWNERDRAW) : (state | MF_BYPOSITION | MF_OWNERDRAW);
    ::ModifyMenuW(m_menu, position, drawn, separator ? 0 : nativeId, reinterpret_cast<LPCWSTR>(entry));
    return S_OK;
}

// Compares by character code, not by number or language rules: "10" comes before "9", and "B"
// before "a". An item without data or key counts as empty text and so comes ahead of keyed ones.
// Equal keys answer FALSE both ways.
HRESULT CFqMenu::CompareItems(IFqElement *left, IFqElement *right, BOOL *before)
{
    if (!before)
        return E_POINTER;
    auto keyOf = [](IFqElement *element) {
        CJvBSTR key;
        atl::CComPtr<IJvData> data;
        if (element && SUCCEEDED(element->get_itemData(&data)) && data)
            data->GetString(kSortKey, &key);
        // Returns a string of its own, because key is freed when the lambda ends.
        return CJvStringW(key.GetString());
    };
    *before = wcscmp(keyOf(left), keyOf(right)) < 0;
    return S_OK;
}

// With a nearest work area from 0 to 1920, an off-screen x of -50 becomes 0 and 2000 becomes 1920.
// A point on any monitor is returned as it is, and so is an x already within range when only y is
// outside.
int CFqMenu::ClampToMonitor(int x, int y)
{
    const POINT point = {x, y};
    if (::MonitorFromPoint(point, MONITOR_DEFAULTTONULL))
        return x;
    HMONITOR nearest = ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {sizeof(info)};
    if (!nearest || !::GetMonitorInfoW(nearest, &info))
        return x;
    if (x < info.rcWork.left)
        return info.rcWork.left;
    if (x > info.rcWork.right)
        return info.rcWork.right;
    return x;
}

UINT CFqMenu::PeekNextCommandId() { return g_nextCommandId; }

// Returns only after the menu has closed and the command event has been fired. Without an owner
// window nothing is shown, yet the items are still released and the answer is S_OK.
HRESULT CFqMenu::TrackPopup(IFqFrame *owner, int x, int y)
{
    if (!m_menu)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (!owner)
        return E_INVALIDARG;
    atl::CComPtr<IFqElement> keep(GetSelfElement()); // the command's listeners may let go of the menu
    // Sorting comes before building, because native entries are appended in the order of m_items.
    SortElements(m_items, m_sorter.Get());
    BuildMenu();
    HWND window = nullptr;
    owner->GetHwnd(&window);
    // The owner has to be in the foreground, or the menu would stay open when the user clicks
    // elsewhere. The empty message posted afterwards makes the switch back complete, so the next
    // popup does not vanish at once.
    if (window) {
        ::SetForegroundWindow(window);
        // TPM_RETURNCMD makes the call return the chosen native id instead of sending a command
        // message; 0 means the menu was dismissed.
        const int chosen = ::TrackPopupMenu(m_menu, m_trackFlags | TPM_RETURNCMD, ClampToMonitor(x, y), y, 0, window,
                                            nullptr);
        ::PostMessageW(window, WM_NULL, 0, 0);
        if (chosen) {
            if (atl::CComPtr<IFqMenuItem> item = ItemOf(static_cast<UINT>(chosen))) {
                atl::CComPtr<IJvData> bag = NewEventBag();
                // Listeners get the item's own cmdId: an item with cmdId 7 that was given native
                // id 103 is reported as 7.
                UINT cmdId = 0;
                item->get_cmdId(&cmdId);
                if (bag) {
                    bag->PutInt(L"nCmdId", static_cast<int>(cmdId));
                    bag->PutInterface(L"pMenuItem", IID_IFqMenuItem, item);
                }
                // The event has one source, either the menu or the chosen item, so a listener must
                // be registered on the one this flag selects.
                if (m_raiseOnMenu) {
                    FireEvent(FQEVT_COMMAND, bag);
                } else {
                    atl::CComQIPtr<IFqEventSupporter> events(item);
                    if (events)
                        events->FireEvent(FQEVT_COMMAND, bag);
                }
                CJvBSTR reportId;
                item->get_reportId(&reportId);
                ReportUserAction(reportId);
            }
        }
    }
    // Reached whether or not something was chosen. The commands may go only now, since ItemOf
    // needed them to resolve the choice.
    m_items.clear();
    m_commands.clear();
    if (IFqElement *self = GetSelfElement())
        self->Detach();
    return S_OK;
}

// Hooks the listener to the items present now and to those in sub-menus, so call it after the
// items are added. TrackPopup raises the command on the item only while m_raiseOnMenu is off;
// otherwise these listeners stay silent.
HRESULT CFqMenu::AddCommandListener(IUnknown *listener)
{
    atl::CComQIPtr<IFqEventListener> typed(listener);
    if (!typed)
        return E_INVALIDARG;
    if (m_items.empty())
        return E_FAIL;
    for (IFqMenuItem *item : m_items) {
        atl::CComPtr<IFqMenu> sub;
        if (SUCCEEDED(item->get_subMenu(&sub)) && sub) {
            sub->AddCommandListener(typed);
            continue;
        }
        atl::CComQIPtr<IFqEventSupporter> events(item);
        if (events)
            events->AddEventListener(FQEVT_COMMAND, typed);
    }
    return S_OK;
}

// A change that reaches its item answers S_OK.
HRESULT CFqMenu::UpdateItem(UINT id, IJvData *data)
{
    if (!data)
        return E_INVALIDARG;
    if (m_items.empty())
        return E_FAIL;
    for (IFqMenuItem *item : m_items) {
        atl::CComPtr<IFqMenu> sub;
        if (SUCCEEDED(item->get_subMenu(&sub)) && sub) {
            sub->UpdateItem(id, data);
            continue;
        }
        // The id is the item's cmdId, and the search in this menu stops at the first match, so a
        // later item with the same cmdId is left alone.
        UINT cmdId = 0;
        item->get_cmdId(&cmdId);
        if (cmdId != id)
            continue;
        // InsertItem reads these values when it makes an entry, so an update meant for the next
        // popup has to come before BuildMenu.
        FqAttributeReader values(data);
        values.Text(L"text", item, &IFqMenuItem::put_text);
        values.Int(L"enable", [&](int v) { item->put_enable(v ? TRUE : FALSE); });
        values.Int(L"check", [&](int v) { item->put_check(v ? TRUE : FALSE); });
        return S_OK;
    }
    return E_FAIL;
}

// Leaves the structure untouched when the item data is not a live record.
void CFqMenu::MeasureEntry(MEASUREITEMSTRUCT *measure)
{
    if (!measure || measure->CtlType != ODT_MENU)
        return;
    const Entry *entry = EntryOf(measure->itemData);
    if (!entry)
        return;
    if (entry->nativeId == kSeparatorId) {
        measure->itemHeight = kSeparatorHeight;
        return;
    }
    if (entry->text.IsEmpty()) {
        measure->itemHeight = kEntryHeight;
        measure->itemWidth = kEmptyEntryWidth;
        return;
    }
    SIZE text = MeasurePart(TextPart(entry->text), -1, -1);
    const int height = text.cy > kEntryHeight ? text.cy : kEntryHeight;
    // Text of 80 by 15 with the default column of 22 gives height 21 and width 80 + 17 + 16 = 113.
    // Text 25 high exceeds the column, so the height itself is added: 80 + 17 + 25 = 122.
    int width = text.cx + kTextExtra + (height > m_imageScaling.cx ? height : kIconExtra);
    // The configured width is a lower limit only; at its default of 0 it has no effect.
    if (width < m_menuWidth)
        width = m_menuWidth;
    measure->itemHeight = height;
    measure->itemWidth = width;
}

// Paints from back to front: column colour over the whole row, selection background, icon, then
// text. Once the canvas exists, every way out must delete it.
void CFqMenu::DrawEntry(const DRAWITEMSTRUCT *draw)
{
    if (!draw || draw->CtlType != ODT_MENU)
        return;
    const Entry *entry = EntryOf(draw->itemData);
    if (!entry)
        return;
    HPCANVAS canvas = CreateCanvasFromDC(draw->hDC);
    if (!canvas)
        return;
    const RECT item = draw->rcItem;
    const RECT textArea = {item.left + m_imageScaling.cx, item.top, item.right, item.bottom};
    // The stored colour has red in the high byte, while COLORREF has it in the low one, so it is
    // swapped for Colorize and swapped back for the fill. The default 0xFFD5ECFB goes in as
    // 0x00FBECD5. Alpha is masked off and then set to opaque.
    const COLORREF shifted = Util::Fq::Colorize(SwapRedBlue(m_imageScalingBkColor) & 0x00FFFFFF, FALSE);
    FillSolidRect(canvas, kOpaque | (SwapRedBlue(shifted) & 0x00FFFFFF), &item);
    ::SetBkMode(draw->hDC, TRANSPARENT);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const bool grayed = (draw->itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;
    if (entry->nativeId == kSeparatorId) {
        // A separator 6 high at top 40 has its middle at 43, so the line covers rows 42 and 43. It
        // starts after the icon column.
        const int middle = item.top + (item.bottom - item.top) / 2;
        const RECT line = {textArea.left + 1, middle - 1, textArea.right - 1, middle + 1};
        if (m_separatorDraw)
            m_separatorDraw->Draw(reinterpret_cast<UINT_PTR>(canvas), &line);
        DeleteCanvas(canvas);
        return;
    }
    // A grayed entry gets no selection background, even under the pointer.
    if (selected && !grayed && m_selectedBackground) {
        const RECT back = {item.left + 1, item.top, item.right - 1, item.bottom - 1};
        m_selectedBackground->put_colorize(TRUE);
        m_selectedBackground->Draw(reinterpret_cast<UINT_PTR>(canvas), &back);
    }
    // The entry's own image wins over the check image, so a checked entry with an image shows only
    // that image.
    const bool ownImage = !entry->texture.IsEmpty();
    if (ownImage || (checked && m_checkTexture.Length())) {
        // The icon is a square of the smaller side. With the defaults and a row from 0 to 21, side
        // is 16, top is 0 + 1 + 5 / 2 = 3 and left is 2 + 6 / 2 = 5.
        const int side = m_imageScaling.cx < m_imageScaling.cy ? m_imageScaling.cx : m_imageScaling.cy;
        const int top = item.top + 1 + (item.bottom - item.top - side) / 2;
        const int left = 2 + (m_imageScaling.cx - side) / 2;
        RECT icon = {left, top, left + side, top + side};
        atl::CComPtr<IFqTexture> texture;
        if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqTexture, texture)) &&
            texture) {
            if (ownImage) {
                // The image moves one pixel up and left while selected, which makes it look
                // raised.
                if (selected)
                    OffsetRect(&icon, -1, -1);
                texture->put_file(CJvBSTR(entry->texture));
                texture->put_gray(grayed ? TRUE : FALSE);
            } else {
                texture->put_file(m_checkTexture);
                texture->put_trans(TRUE);
                texture->put_colorize(TRUE);
                texture->put_mask(kCheckMask);
            }
            texture->Draw(reinterpret_cast<UINT_PTR>(canvas), &icon);
        }
    }
    if (atl::CComPtr<IFqFontString> text = TextPart(entry->text)) {
        text->put_colorize(TRUE);
        // Grayed is tested first, so an entry that is both grayed and selected keeps the disabled
        // colour.
        text->put_color(grayed ? entry->disableTextColor : selected ? entry->selTextColor : entry->textColor);
        text->put_format(kEntryTextFormat);
        // With the default column the text starts 22 + 10 = 32 pixels from the row's left edge.
        const RECT place = {textArea.left + kTextIndent, item.top, item.right, item.bottom};
        text->Draw(reinterpret_cast<UINT_PTR>(canvas), &place);
    }
    DeleteCanvas(canvas);
}

// Draw and measure messages end here and are marked handled with a result of TRUE, even when the
// entry data was not recognised. Everything else goes to the control.
HRESULT CFqMenu::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                BOOL *continueRoute)
{
    if (record && (record->dwMsgId == FQMSG_DRAWITEM || record->dwMsgId == FQMSG_MEASUREITEM)) {
        // The message id is what tells that the record is a tagItemArg, so the cast must stay
        // behind the test above.
        tagItemArg *item = reinterpret_cast<tagItemArg *>(record);
        if (record->dwMsgId == FQMSG_DRAWITEM)
            DrawEntry(static_cast<const DRAWITEMSTRUCT *>(item->pItem));
        else
            MeasureEntry(static_cast<MEASUREITEMSTRUCT *>(item->pItem));
        if (handled)
            *handled = TRUE;
        if (result)
            *result = TRUE;
        return S_OK;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

// Can be called twice: the list is empty after the first run, so the destructor finds nothing left
// after Uninit.
void CFqMenu::ReleaseEntries()
{
    for (Entry *entry : m_entries) {
        LiveEntries().erase(entry);
        delete entry;
    }
    m_entries.clear();
}

HRESULT CFqMenu::Uninit()
{
    if (m_registered) {
        FqReflect::MenuFrameMap *map = FqReflect::GetMenuFrameMap();
        auto found = map->find(m_menu);
        // The map's reference goes only after the entry is out, so a release that ends this
        // element finds the map consistent.
        atl::CComPtr<IFqFrame> self;
        if (found != map->end()) {
            self.Attach(found->second.Detach());
            map->erase(found);
        }
        m_registered = false;
    }
    // The map is emptied by the swap before any sub-menu is detached, so a call coming back into
    // this menu meets no half-removed entries.
    std::map<HMENU, atl::CComPtr<IFqMenu>> subMenus;
    subMenus.swap(m_subMenus);
    for (auto &sub : subMenus) {
        // Out of this menu first: destroying this menu would destroy the sub-menu's handle as well.
        if (m_menu)
            ::RemoveMenu(m_menu, static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub.first)), MF_BYCOMMAND);
        if (sub.second)
            sub.second->Detach();
    }
    // Swapped out for the same reason as the sub-menus: detaching an item may run other code.
    std::vector<atl::CComPtr<IFqMenuItem>> items;
    items.swap(m_items);
    for (IFqMenuItem *item : items) {
        // A sub-menu never built into this menu is listed nowhere here, yet registered (and so held)
        // since its attach: it goes with the item that names it.
        atl::CComPtr<IFqMenu> subMenu;
        if (SUCCEEDED(item->get_subMenu(&subMenu)) && subMenu)
            subMenu->Detach();
        item->Detach();
    }
    items.clear();
    m_commands.clear();
    m_events.ClearEventListeners();
    // The handle goes before the records, because its entries still hold pointers to them.
    if (m_menu) {
        ::DestroyMenu(m_menu); // entries of sub-menus still inside are destroyed with it
        m_menu = nullptr;
    }
    ReleaseEntries();
    return CFqControl::Uninit();
}

// These lines stand for the get and put pairs declared in the header. trackFlags reaches
// TrackPopupMenu with TPM_RETURNCMD added, and menuWidth is the lower limit applied in
// MeasureEntry.
FQ_FIELD_PROPERTY(CFqMenu, popupMenu, BOOL, m_popup)
FQ_FIELD_PROPERTY(CFqMenu, textScalingBkColor, DWORD, m_textScalingBkColor)
FQ_FIELD_PROPERTY(CFqMenu, imageScalingBkColor, DWORD, m_imageScalingBkColor)
FQ_FIELD_PROPERTY(CFqMenu, heightColor, DWORD, m_heightColor)
FQ_FIELD_PROPERTY(CFqMenu, menuRaiseEvent, BOOL, m_raiseOnMenu)
FQ_FIELD_PROPERTY(CFqMenu, trackFlags, UINT, m_trackFlags)
FQ_FIELD_PROPERTY(CFqMenu, menuWidth, int, m_menuWidth)

HRESULT CFqMenu::GetImageScalingSize(int *cx, int *cy) { return FqGetPair(m_imageScaling, cx, cy); }

// cx sets the icon column and thereby where the text starts; the smaller of cx and cy sets the
// icon side. With 30 and 16 the icon stays 16 wide and moves to 2 + 14 / 2 = 9. Values are not
// checked.
HRESULT CFqMenu::SetImageScalingSize(int cx, int cy)
{
    m_imageScaling = SIZE{cx, cy};
    return S_OK;
}

HRESULT CFqMenu::get_arrowTexture(BSTR *name) { return CopyText(m_arrowTexture, name); }

HRESULT CFqMenu::put_arrowTexture(BSTR name) { return FqPutRequired(m_arrowTexture, name); }

HRESULT CFqMenu::get_checkTexture(BSTR *name) { return CopyText(m_checkTexture, name); }

HRESULT CFqMenu::put_checkTexture(BSTR name) { return FqPutRequired(m_checkTexture, name); }

HRESULT CFqMenu::put_selectedBackground(IFqDraw *draw) { return FqPutRequired(m_selectedBackground, draw); }

HRESULT CFqMenu::put_seperator(IFqDraw *draw) { return FqPutRequired(m_separatorDraw, draw); }

// The handle stays the menu's own and is destroyed in Uninit, so a caller must neither destroy it
// nor keep it beyond that.
HRESULT CFqMenu::GetHMENU(HMENU *menu) { return FqGetValue(m_menu, menu); }
