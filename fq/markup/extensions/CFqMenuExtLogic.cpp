/*
 * Makes menu entries for the extensions of a point and reports a chosen entry back to the agent it
 * came from. AttachTo notes whether the owner is a native menu; CreateItem uses that and the
 * owner's type to pick the sort of entry, then builds its submenus recursively from the "subMenu"
 * data. Each entry carries its extension id, in the name for native items and in the item data for
 * popup entries. OnItemChosen reads the id from there and calls FireExtEvent.
 */
#include "CFqMenuExtLogic.h"

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "FqLayout.h"
#include "FqMenu.h"
#include "FqMenuEx.h"
#include "jv/JvUtil.h"

namespace {

const wchar_t kSubMenuField[] = L"subMenu";
const wchar_t kChildrenField[] = L"children";
const wchar_t kPropertiesField[] = L"properties";
const wchar_t kNameField[] = L"name";
const wchar_t kExtIdField[] = L"strExtId";
const wchar_t kCmdIdArg[] = L"nCmdId";
const wchar_t kCmdIdField[] = L"cmdId";

atl::CComPtr<IFqElement> Create(REFGUID key)
{
    atl::CComPtr<IFqElement> element;
    if (FAILED(Util::Fq::CreateObject(key, element)))
        element = nullptr;
    return element;
}

int ChildCount(IJvData *node) { return node ? node->GetCount() : 0; }

} // namespace

CFqMenuExtLogic::CFqMenuExtLogic()
{
    // Overrides the base default of 1, so loading the list does not subscribe to the point unless
    // put_listen turns it on.
    m_listen = 0;
    m_mode = FQ_CONTAINER_EXT_ITEMS;
    m_listener.Create(this)->Bind(&CFqMenuExtLogic::OnItemChosen);
}

CFqMenuExtLogic::~CFqMenuExtLogic() { m_listener.Reset(); }

HRESULT CFqMenuExtLogic::put_itemConfig(LPCWSTR config)
{
    m_itemConfig = config ? config : L"";
    return S_OK;
}

HRESULT CFqMenuExtLogic::AttachTo(IFqElement *owner, IJvData *creationData)
{
    // Must be settled before the base attach, which can already build the list and so run
    // CreateItem, where the flag is read.
    atl::CComQIPtr<IFqMenu> native(owner);
    m_notNativeMenu = native ? 0 : 1;
    return CFqContainerExtLogic::AttachTo(owner, creationData);
}

void CFqMenuExtLogic::Listen(IFqElement *item, int eventId)
{
    atl::CComQIPtr<IFqEventSupporter> events(item);
    if (events)
        events->AddEventListener(eventId, m_listener.Get());
}

// Detaches the "subMenu" node from the properties and returns it, or null if there is none.
// Callers build the submenu from it themselves, so it must not be left for ParseAttributes to meet
// as an ordinary attribute.
atl::CComPtr<IJvData> CFqMenuExtLogic::TakeSubMenu(IJvData *properties)
{
    atl::CComPtr<IJvData> subMenu;
    if (properties && SUCCEEDED(properties->GetData(kSubMenuField, &subMenu)) && subMenu)
        properties->Remove(kSubMenuField, JVDT_DATA);
    return subMenu;
}

// With a menu, the entry is made by that menu; without one, as for a stack panel, it is created on
// its own. In both cases the id text goes into the item data, where OnItemChosen looks for it, so
// the entry's name is free for other use.
atl::CComPtr<IFqElement> CFqMenuExtLogic::NewPopupEntry(IFqElement *menu, LPCWSTR extIdText)
{
    atl::CComPtr<IFqElement> entry;
    if (menu) {
        atl::CComQIPtr<IFqMenuEx> popup(menu);
        atl::CComPtr<IFqMenuItemEx> made;
        if (popup && made.KeepIfSucceeded(popup->CreateItem(&made)) == S_OK && made)
            entry = atl::CComQIPtr<IFqElement>(made.p);
    } else {
        entry = Create(IID_IFqMenuItemEx);
    }
    if (!entry)
        return nullptr;
    atl::CComPtr<IJvData> itemData;
    Util::Data::CreateJvData(&itemData);
    if (itemData) {
        itemData->PutString(kExtIdField, extIdText);
        entry->put_itemData(itemData);
    }
    return entry;
}

// Tries a stack panel first, then a native menu, then a popup menu; another kind of owner gets no
// item. S_OK with a null *item means nothing was made. The caller's properties are changed:
// "subMenu" is taken out of them.
HRESULT CFqMenuExtLogic::CreateItem(IJvExtensionAgent *agent, IFqElement *owner, IJvData *properties,
                                    IFqElement **item)
{
    if (item)
        *item = nullptr;
    const GUID extId = ExtensionIdOf(agent);
    if (!agent || !owner || !properties || !item || IsEqualGUID(extId, GUID_NULL))
        return S_OK;
    const CJvBSTR name(ItemName(extId));
    atl::CComPtr<IFqElement> entry;
    bool native = false;
    atl::CComQIPtr<IFqStackPanel> stack(owner);
    atl::CComQIPtr<IFqMenuEx> popupOwner(owner);
    if (stack) {
        entry = NewPopupEntry(nullptr, name);
        if (!entry)
            return S_OK;
        if (!m_itemConfig.IsEmpty())
            entry->put_config(CJvBSTR(m_itemConfig));
        // Put after the config, so the id has the last word on the name.
        entry->put_name(name);
        atl::CComQIPtr<IFqFrame> frame(entry);
        if (frame)
            stack->InsertChild(frame, nullptr);
        Listen(entry, FQEVT_MENUITEMEX_CHOSEN);
    } else if (!m_notNativeMenu) {
        entry = Create(IID_IFqMenuItem);
        if (!entry)
            return S_OK;
        if (!m_itemConfig.IsEmpty())
            entry->put_config(CJvBSTR(m_itemConfig));
        entry->put_name(name);
        entry->AttachTo(owner, nullptr);
        Listen(entry, FQEVT_COMMAND);
        native = true;
    } else if (popupOwner) {
        entry = NewPopupEntry(owner, name);
        if (!entry)
            return S_OK;
        if (!m_itemConfig.IsEmpty())
            entry->put_config(CJvBSTR(m_itemConfig));
        entry->put_name(name);
        atl::CComQIPtr<IFqMenuEx> popup(owner);
        atl::CComQIPtr<IFqMenuItemEx> listed(entry.p);
        if (popup && listed)
            popup->AddItem(listed);
        Listen(entry, FQEVT_MENUITEMEX_CHOSEN);
    } else {
        return S_OK;
    }
    atl::CComPtr<IJvData> subMenu = TakeSubMenu(properties);
    if (native)
        BuildNativeSubmenu(entry, subMenu);
    else
        BuildPopupSubmenu(entry, subMenu);
    *item = entry.Detach();
    return S_OK;
}

// Recurses through childSub and ends where a level has no children. Each child takes the top
// entry's name, so an item at any depth leads back to the same extension. Children without
// "properties" are skipped.
void CFqMenuExtLogic::BuildNativeSubmenu(IFqElement *entry, IJvData *subMenu)
{
    atl::CComPtr<IJvData> children;
    if (!entry || !subMenu || FAILED(subMenu->GetData(kChildrenField, &children)) || ChildCount(children) == 0)
        return;
    atl::CComPtr<IFqMenu> menu;
    if (FAILED(Util::Fq::CreateObject(IID_IFqMenu, menu)) || !menu ||
        FAILED(menu->CreatePopupMenu()))
        return;
    atl::CComQIPtr<IFqMenuItem> item(entry);
    if (!item)
        return;
    item->put_subMenu(menu);
    CJvBSTR entryName;
    entry->get_name(&entryName);
    const int count = children->GetCount();
    for (int i = 0; i < count; ++i) {
        LPCWSTR key = nullptr;
        atl::CComPtr<IJvData> child, props;
        if (FAILED(children->GetNameRefAt(i, &key)) || FAILED(children->GetData(key, &child)) || !child ||
            FAILED(child->GetData(kPropertiesField, &props)) || !props)
            continue;
        atl::CComPtr<IFqElement> childItem = Create(IID_IFqMenuItem);
        if (!childItem)
            continue;
        childItem->put_name(entryName);
        Listen(childItem, FQEVT_COMMAND);
        menu->AddItem(childItem);
        atl::CComPtr<IJvData> childSub = TakeSubMenu(props);
        // The name in the data is dropped before parsing, since it would overwrite the extension
        // id that OnItemChosen reads from a native item's name.
        props->Remove(kNameField, JVDT_STRING);
        childItem->ParseAttributes(props);
        BuildNativeSubmenu(childItem, childSub);
    }
}

// Mirrors BuildNativeSubmenu for popup menus, and also applies the submenu's own "properties" to
// the new menu before it is filled.
void CFqMenuExtLogic::BuildPopupSubmenu(IFqElement *entry, IJvData *subMenu)
{
    atl::CComPtr<IJvData> children, menuProperties;
    if (!entry || !subMenu || FAILED(subMenu->GetData(kChildrenField, &children)) || !children)
        return;
    subMenu->GetData(kPropertiesField, &menuProperties);
    if (ChildCount(children) == 0)
        return;
    atl::CComPtr<IFqElement> menu = Create(IID_IFqMenuEx);
    if (!menu)
        return;
    menu->AttachTo(nullptr, nullptr);
    if (menuProperties)
        menu->ParseAttributes(menuProperties);
    atl::CComQIPtr<IFqMenuItemEx> item(entry);
    atl::CComQIPtr<IFqMenuEx> popup(menu.p);
    if (!item || !popup)
        return;
    item->put_subMenu(popup);
    CJvBSTR entryName;
    entry->get_name(&entryName);
    const int count = children->GetCount();
    for (int i = 0; i < count; ++i) {
        LPCWSTR keyRef = nullptr;
        atl::CComPtr<IJvData> child, props;
        if (FAILED(children->GetNameRefAt(i, &keyRef)) || !keyRef)
            continue;
        const CJvBSTR key(keyRef); // the node may change below
        if (FAILED(children->GetData(key, &child)) || !child || FAILED(child->GetData(kPropertiesField, &props)) ||
            !props)
            continue;
        atl::CComPtr<IFqElement> childEntry = NewPopupEntry(menu, entryName);
        if (!childEntry)
            continue;
        Listen(childEntry, FQEVT_MENUITEMEX_CHOSEN);
        atl::CComQIPtr<IFqMenuItemEx> listed(childEntry.p);
        if (listed)
            popup->AddItem(listed);
        atl::CComPtr<IJvData> childSub = TakeSubMenu(props);
        props->Remove(kNameField, JVDT_STRING);
        childEntry->ParseAttributes(props);
        // A leaf is named by its key, but an entry with a submenu keeps the id text, because the
        // next level reads entryName and stores it as its children's id. For example, under
        // extension X with a leaf "open" and a submenu "more", the first is named "open", the
        // second X, and the children of "more" again carry X.
        childEntry->put_name(childSub ? static_cast<BSTR>(entryName) : static_cast<BSTR>(key));
        BuildPopupSubmenu(childEntry, childSub);
    }
}

// Popup entries give the id through their item data and pass the event's "name" on; native items
// give it through their own name and pass "nCmdId" on as "cmdId". So a native item chosen with
// nCmdId 7 sends its agent a bag with cmdId 7. The agent's result is not returned.
HRESULT CFqMenuExtLogic::OnItemChosen(int, IFqEventSupporter *sender, IJvData *args)
{
    atl::CComQIPtr<IFqElement> element(sender);
    if (!element)
        return E_INVALIDARG;
    atl::CComPtr<IJvData> bag;
    if (FAILED(Util::Data::CreateJvData(&bag)) || !bag)
        return E_FAIL;
    GUID extId = GUID_NULL;
    if (m_notNativeMenu) {
        atl::CComPtr<IJvData> itemData;
        CJvBSTR text;
        if (FAILED(element->get_itemData(&itemData)) || !itemData)
            return E_FAIL;
        if (FAILED(itemData->GetString(kExtIdField, &text)) ||
            FAILED(Util::Com::GuidFromString(text.GetString(), &extId)) || IsEqualGUID(extId, GUID_NULL))
            return E_FAIL;
        if (args)
            Util::Data::CopyJvDataField(args, bag, kNameField, kNameField);
    } else {
        extId = ExtensionIdOfName(element);
        if (IsEqualGUID(extId, GUID_NULL))
            return E_FAIL;
        if (args)
            Util::Data::CopyJvDataField(args, bag, kCmdIdArg, kCmdIdField);
    }
    FireExtEvent(&extId, FQ_EXTAGENT_MAIN, bag);
    return S_OK;
}
