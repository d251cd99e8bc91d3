/*
 * Arranges check buttons as a radio group. A stack panel holds and lays out the buttons, a logic
 * object joins them, and this class builds them from markup, reports the chosen one by name and
 * moves through them with the arrow keys. AddAttached sends each check button to AddItem, which
 * ties it to the logic, the panel and the change event. The group keeps no list of its own:
 * lookups and navigation read the panel's children afresh through Items.
 */
#include "CFqRadioButtonGroup.h"

#include <algorithm>
#include <cwchar>

#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "CFqCheckButton.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/frames/FqFrameChildren.h"

namespace {

const wchar_t kDefaultItemConfig[] = L"radiobutton";
const int kHitClient = 1;

// A number stored as a number or, from plain markup, as its text.
bool ReadNumber(const FqAttributeReader &read, LPCWSTR name, int *value)
{
    if (read.ReadInt(name, value))
        return true;
    CJvBSTR text = read.TextOr(name, CJvBSTR());
    // Missing or empty text counts as no number. Other text counts as one, read up to the first
    // character that is not a digit: "12px" gives 12, and text without leading digits gives 0.
    if (text.Length() == 0)
        return false;
    *value = static_cast<int>(wcstol(text, nullptr, 10));
    return true;
}

} // namespace

CFqRadioButtonGroup::CFqRadioButtonGroup()
    : m_itemConfig(kDefaultItemConfig), m_itemMargin{0, 0, 0, 0}, m_sinks(this)
{
    // Both are created here, before attaching, and either may be missing, so later code checks
    // them.
    Util::Fq::CreateObject(IID_IFqStackPanel, m_panel);
    Util::Fq::CreateObject(IID_IFqMutexLogic, m_logic);
}

CFqRadioButtonGroup::~CFqRadioButtonGroup()
{
    m_itemConfig = static_cast<LPCWSTR>(nullptr);
    m_panel = nullptr;
    m_logic = nullptr;
}

HRESULT CFqRadioButtonGroup::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    put_ncHitTest(kHitClient);
    if (m_panel) {
        // The panel sits inside the group and takes its size; the buttons go into the panel.
        m_panel->AttachTo(GetSelfElement(), metadata);
        m_panel->put_sizeAsParent(TRUE);
    }
    put_tabGroup(TRUE);
    return hr;
}

HRESULT CFqRadioButtonGroup::Uninit()
{
    // Members and logic hold each other; the logic lets go of its members here.
    if (m_logic)
        m_logic->Uninit();
    return CFqControl::Uninit();
}

HRESULT CFqRadioButtonGroup::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    // Margin and configuration are read before the items, because put_items copies them into each
    // button it creates.
    read.Rect(L"itemMargin", m_itemMargin);
    read.Text(L"itemConfig", [this](BSTR config) {
        // An empty value keeps the current configuration.
        if (SysStringLen(config) > 0)
            m_itemConfig = config;
    });
    read.Enum(L"orientation", [this](int v) { put_orientation(v); });
    atl::CComPtr<IJvArray> items;
    if (SUCCEEDED(Util::Metadata::GetInterface(node, L"items", &items)) && items)
        put_items(items);
    return S_OK;
}

HRESULT CFqRadioButtonGroup::put_items(IJvArray *items)
{
    if (!items)
        return S_OK;
    // Unlock must follow on every path: the loop skips bad entries with continue, and a return
    // inside it would leave the panel locked.
    if (m_panel)
        m_panel->Lock();
    const int count = items->GetCount();
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> entry;
        if (FAILED(items->GetData(i, &entry)) || !entry)
            continue;
        FqAttributeReader read(entry);
        CJvBSTR name = read.TextOr(L"name", CJvBSTR());
        CJvBSTR text = read.TextOr(L"text", CJvBSTR());
        CJvBSTR reportId = read.TextOr(L"reportId", CJvBSTR());
        int tabOrder = 0;
        // Whether an order was given is kept apart from its value, since 0 may be given on
        // purpose.
        const bool hasOrder = ReadNumber(read, L"tabOrder", &tabOrder);
        atl::CComPtr<IFqCheckButton> item;
        if (FAILED(Util::Fq::CreateObject(IID_IFqCheckButton, item)) ||
            !item)
            continue; // that entry only
        item->AttachTo(GetSelfElement(), nullptr);
        item->put_name(name);
        item->put_text(Util::Metadata::TransStringValue(text));
        item->put_config(m_itemConfig);
        item->put_autoHeight(TRUE);
        item->put_autoWidth(TRUE);
        item->put_margin(m_itemMargin);
        item->put_tabStop(TRUE);
        if (hasOrder)
            item->put_tabOrder(static_cast<UINT>(tabOrder));
        if (reportId.Length() > 0)
            item->put_reportId(reportId);
    }
    if (m_panel)
        m_panel->Unlock();
    return S_OK;
}

HRESULT CFqRadioButtonGroup::AddAttached(IFqElement *element, IJvData *attachParam)
{
    // Elements that are not check buttons become ordinary children through the base class.
    if (!atl::CComQIPtr<IFqCheckButton>(element))
        return CFqControl::AddAttached(element, attachParam);
    return AddItem(element);
}

HRESULT CFqRadioButtonGroup::AddItem(IFqElement *element)
{
    // The element must be a check button, as AddAttached has made sure; the pointer is not tested
    // again here.
    atl::CComPtr<IFqCheckButton> item = atl::CComQIPtr<IFqCheckButton>(element);
    item->put_tabStop(TRUE);
    // This class does not clear the other buttons when one is checked; it leaves that to the
    // logic, so each button has to join it.
    if (m_logic)
        m_logic->AddAttached(element, nullptr);
    if (m_panel)
        element->AttachTo(m_panel, nullptr);
    m_sinks.SubscribeEx(item, FQEVT_CHECKCHANGED, &CFqRadioButtonGroup::OnItemCheckChanged);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqRadioButtonGroup::OnItemCheckChanged(int, IFqEventSupporter *sender, IJvData *args)
{
    BOOL checked = FALSE;
    // The button losing its check is ignored, so a move from A to B gives one event, with the name
    // of B.
    if (!args || FAILED(Util::Metadata::GetBOOL(args, L"bChecked", &checked)) || !checked)
        return S_OK;
    atl::CComPtr<IFqElement> item = atl::CComQIPtr<IFqElement>(sender);
    CJvBSTR name;
    if (item)
        item->get_name(&name);
    atl::CComPtr<IJvData> bag = NewEventBag();
    // An unnamed button is reported with an empty name, not a missing one.
    if (bag)
        Util::Metadata::Put(bag, L"strName", static_cast<LPCWSTR>(name ? name : L""));
    return FireEvent(FQEVT_RADIOITEMCHECKED, bag);
}

std::vector<atl::CComPtr<IFqCheckButton>> CFqRadioButtonGroup::Items()
{
    // The order is that of the panel's children, which also sets the order of arrow movement. The
    // returned pointers hold references, so the buttons stay alive while a caller loops, even if a
    // listener removes one.
    std::vector<atl::CComPtr<IFqCheckButton>> items;
    if (!m_panel)
        return items;
    FqForEachChild(m_panel, [&items](IFqFrame *child) {
        if (atl::CComPtr<IFqCheckButton> item = atl::CComQIPtr<IFqCheckButton>(child))
            items.push_back(item);
    });
    return items;
}

HRESULT CFqRadioButtonGroup::get_checkedItem(BSTR *name)
{
    if (!name)
        return E_POINTER;
    // The first checked button answers; with none checked the call fails and leaves the output
    // untouched.
    for (atl::CComPtr<IFqCheckButton> &item : Items()) {
        int check = 0;
        if (SUCCEEDED(item->get_check(&check)) && check != 0)
            return item->get_name(name);
    }
    return E_FAIL;
}

HRESULT CFqRadioButtonGroup::put_checkedItem(BSTR name)
{
    // Names are compared exactly, including case, and a null name equals an empty one. The first
    // match that can be checked decides the result.
    for (atl::CComPtr<IFqCheckButton> &item : Items()) {
        CJvBSTR itemName;
        item->get_name(&itemName);
        if (wcscmp(itemName ? itemName : L"", name ? name : L"") != 0)
            continue;
        if (atl::CComPtr<IFqCheckable> checkable = atl::CComQIPtr<IFqCheckable>(item))
            return checkable->put_check(1);
    }
    return E_FAIL;
}

HRESULT CFqRadioButtonGroup::Neighbour(IFqControl *current, bool forward, IFqControl **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::vector<atl::CComPtr<IFqCheckButton>> items = Items();
    if (!forward)
        std::reverse(items.begin(), items.end());
    // Walks the list, reversed for backward moves, and returns the button after the current one.
    // With A, B, C, forward from B gives C; from C it fails, as there is no wrapping round. A null
    // current gives the first button of the walk, while one outside the group gives none.
    bool passed = current == nullptr;
    for (atl::CComPtr<IFqCheckButton> &item : items) {
        if (passed)
            return item.QueryInterface(out);
        // Set after the test above, so the current button itself is not returned.
        passed = atl::IsSameObject(item, current);
    }
    return E_FAIL;
}

HRESULT CFqRadioButtonGroup::NavigateFocus(IFqControl *current, IFqControl **previous)
{
    return Neighbour(current, false, previous);
}

HRESULT CFqRadioButtonGroup::GetNextChildControl(IFqControl *current, IFqControl **next)
{
    return Neighbour(current, true, next);
}

HRESULT CFqRadioButtonGroup::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    // The group's size is the panel's; without a panel that can measure there is none.
    atl::CComPtr<IFqCalcSizeSupporter> measure = atl::CComQIPtr<IFqCalcSizeSupporter>(m_panel);
    if (!measure)
        return E_FAIL;
    return measure->CalcSize(widthHint, heightHint, size);
}

HRESULT CFqRadioButtonGroup::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                            BOOL *continueRoute)
{
    // A resized panel makes the group's automatic size outdated; the message still goes on to the
    // base class.
    if (record && record->dwMsgId == FQMSG_SIZECHANGE && target && m_panel && atl::IsSameObject(target, m_panel))
        InvalidateAutoSize();
    // Keys pressed in a button arrive here with that button as the target. A key already handled
    // is left alone, and one used here is marked before the base class sees it.
    if (record && record->dwMsgId == FQMSG_KEYDOWN && target && handled && !*handled && OnItemArrow(target, record))
        *handled = TRUE;
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

bool CFqRadioButtonGroup::OnItemArrow(IFqFrame *target, tagBaseArg *record)
{
    // The cast holds because the caller passes only key-down records.
    const DWORD key = reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey;
    // Left and Up both go back, Right and Down both forward, whatever the orientation.
    const bool back = key == VK_LEFT || key == VK_UP;
    if (!back && key != VK_RIGHT && key != VK_DOWN)
        return false;
    atl::CComPtr<IFqControl> current = atl::CComQIPtr<IFqControl>(target);
    bool isItem = false;
    // Arrow keys aimed at something other than a button of this group are not taken.
    for (atl::CComPtr<IFqCheckButton> &item : Items())
        isItem = isItem || atl::IsSameObject(item, current);
    if (!isItem)
        return false;
    atl::CComPtr<IFqControl> next;
    if (FAILED(Neighbour(current, !back, &next)) || !next)
        return true; // the first or last item keeps the selection and the key
    // Focus moves first and the check follows, so the arrows select as they move; the check change
    // then reaches OnItemCheckChanged through its subscription.
    next->SetFocus();
    if (atl::CComPtr<IFqCheckable> checkable = atl::CComQIPtr<IFqCheckable>(next))
        checkable->put_check(1);
    return true;
}

HRESULT CFqRadioButtonGroup::get_itemMargin(RECT *margin)
{
    if (!margin)
        return E_POINTER;
    *margin = m_itemMargin;
    return S_OK;
}

HRESULT CFqRadioButtonGroup::put_itemMargin(int left, int top, int right, int bottom)
{
    // Only buttons created by a later put_items get the new margin; existing ones keep theirs. The
    // same holds for the configuration below.
    m_itemMargin = RECT{left, top, right, bottom};
    return S_OK;
}

HRESULT CFqRadioButtonGroup::get_itemConfig(BSTR *config) { return CopyText(m_itemConfig, config); }

HRESULT CFqRadioButtonGroup::put_itemConfig(BSTR config)
{
    m_itemConfig = static_cast<LPCWSTR>(config);
    return S_OK;
}

HRESULT CFqRadioButtonGroup::get_orientation(int *orientation)
{
    // The orientation is stored in the panel alone, so neither reading nor setting it works
    // without one.
    if (!m_panel)
        return E_FAIL;
    return m_panel->get_orientation(orientation);
}

HRESULT CFqRadioButtonGroup::put_orientation(int orientation)
{
    if (!m_panel)
        return E_FAIL;
    return m_panel->put_orientation(orientation);
}
