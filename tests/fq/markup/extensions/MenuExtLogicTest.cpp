// The menu kind over the real menu families: entries and submenu trees in a native menu, a popup menu
// and a stack panel, item configs, and choices reaching the agents as event 0.
#include <gtest/gtest.h>

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "FqLayout.h"
#include "FqMenu.h"
#include "FqMenuEx.h"

#include "ExtensionTestSupport.h"

namespace {

// Gives a new, empty data object; the trees below are put together from these.
atl::CComPtr<IJvData> Node() { atl::CComPtr<IJvData> n; Util::Data::CreateJvData(&n); return n; }

// {"children": {key: {"properties": {...}}...}}
atl::CComPtr<IJvData> SubMenu(std::initializer_list<std::pair<const wchar_t *, atl::CComPtr<IJvData>>> children)
{
    atl::CComPtr<IJvData> sub = Node(), kids = Node();
    for (auto &child : children) {
        atl::CComPtr<IJvData> entry = Node();
        // A null value leaves the child without "properties": {L"b", nullptr} becomes {"children":
        // {"b": {}}}. An empty Node() is not null and does give the child a "properties" object.
        if (child.second)
            entry->PutData(L"properties", child.second);
        kids->PutData(child.first, entry);
    }
    sub->PutData(L"children", kids);
    return sub;
}

std::wstring NameOf(IFqElement *element)
{
    CJvBSTR name;
    element->get_name(&name);
    return name.GetString();
}

std::wstring ConfigOf(IFqElement *element)
{
    CJvBSTR config;
    element->get_config(&config);
    return config.GetString();
}

// Attaches a menu logic to an owner that each test makes itself. Agents are registered and their
// properties filled in before Build, because attaching is what creates the entries. At the end the
// logic is detached before its menu.
class MenuExtLogic : public ExtensionFixture {
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
    }
    void TearDown() override
    {
        // Null when the test has already detached the logic itself. Otherwise it has to go here,
        // while its owner and the agents still exist.
        if (logic)
            logic->Detach();
        logic = nullptr;
        ExtensionFixture::TearDown();
    }
    void Build(IFqElement *menuOwner, LPCWSTR itemConfig = nullptr)
    {
        // Takes the place of the frame made by ExtensionFixture::SetUp, so the base TearDown
        // detaches the test's menu instead.
        owner = menuOwner;
        logic = MakeLogic<IFqMenuExtLogic>(IID_IFqMenuExtLogic);
        ASSERT_TRUE(logic);
        // Set before AttachTo, since the entries made while attaching are the ones that should
        // carry it.
        if (itemConfig)
            logic->put_itemConfig(itemConfig);
        ASSERT_EQ(S_OK, logic->AttachTo(owner, nullptr));
    }
    void Fire(IFqElement *item, int eventId, IJvData *args)
    {
        // Fires on the item's own event supporter, which is how a user's choice is played without
        // a menu on screen.
        atl::CComQIPtr<IFqEventSupporter> events(item);
        ASSERT_TRUE(events);
        events->FireEvent(eventId, args);
    }
    std::wstring Guid(BYTE n) { return Util::Com::GuidToString(TestExtensionId(n)).GetString(); }
    atl::CComPtr<IFqMenuExtLogic> logic;
};

// The native menu and its items are the real ones: the menu's entries are reached through the native
// menu it builds.
TEST_F(MenuExtLogic, NativeMenuEntriesWithSubmenusSendTheirCommandIds)
{
    Register(1);
    Register(2);
    atl::CComPtr<IJvData> deep = Node();
    deep->PutString(L"text", L"deep");
    atl::CComPtr<IJvData> a = Node();
    // This name and the "never" below are there to be ignored: the checks further down expect the
    // extension id as the name in spite of them.
    a->PutString(L"name", L"renamed?");
    a->PutData(L"subMenu", SubMenu({{L"x", deep}}));
    ExtensionOf(1)->props->PutString(L"name", L"never");
    // The tree of agent 1 is entry, then "a", then "x" with the text "deep". Since "b" has no
    // properties it yields no item, so both submenu levels are expected to count 1.
    ExtensionOf(1)->props->PutData(L"subMenu", SubMenu({{L"a", a}, {L"b", nullptr}}));
    ExtensionOf(2)->props->PutData(L"subMenu", SubMenu({})); // empty children: no submenu
    atl::CComPtr<IFqMenu> menu;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMenu, IID_IFqMenu, reinterpret_cast<void **>(&menu)));
    menu->AttachTo(nullptr, nullptr);
    Build(atl::CComQIPtr<IFqElement>(menu.p), L"menuItem");
    ASSERT_EQ(S_OK, menu->BuildMenu());
    int count = 0;
    menu->GetMenuItemCount(&count);
    ASSERT_EQ(2, count);

    // Entry two: a plain item with the item config, named by its extension id.
    UINT twoId = 0;
    // Position 1 is the second agent registered. The position gives the command id, and the id
    // gives the element through FindItem.
    menu->GetMenuItemID(1, &twoId);
    atl::CComPtr<IFqElement> two;
    ASSERT_EQ(S_OK, menu->FindItem(twoId, &two));
    EXPECT_EQ(Guid(2), NameOf(two));
    EXPECT_EQ(L"menuItem", ConfigOf(two));

    // Entry one: a submenu of one item (b has no properties), which has its own submenu of one.
    atl::CComPtr<IFqFrame> subFrame, deeperFrame;
    ASSERT_EQ(S_OK, menu->GetSubMenu(0, &subFrame));
    atl::CComQIPtr<IFqMenu> sub(subFrame.p);
    ASSERT_TRUE(sub);
    sub->GetMenuItemCount(&count);
    ASSERT_EQ(1, count);
    ASSERT_EQ(S_OK, sub->GetSubMenu(0, &deeperFrame));
    atl::CComQIPtr<IFqMenu> deeper(deeperFrame.p);
    ASSERT_TRUE(deeper);
    deeper->GetMenuItemCount(&count);
    ASSERT_EQ(1, count);
    UINT leafId = 0;
    deeper->GetMenuItemID(0, &leafId);
    atl::CComPtr<IFqElement> leaf;
    ASSERT_EQ(S_OK, menu->FindItem(leafId, &leaf)) << "found through the submenus";
    EXPECT_EQ(Guid(1), NameOf(leaf)) << "native items are all named by the extension id";
    EXPECT_EQ(L"", ConfigOf(leaf)) << "only top-level entries get the item config";
    atl::CComQIPtr<IFqMenuItem> leafItem(leaf.p);
    CJvBSTR text;
    leafItem->get_text(&text);
    EXPECT_STREQ(L"deep", text.GetString()) << "its properties were read";

    // Choosing an item: the agent gets event 0 with the command id.
    atl::CComPtr<IJvData> args = Node();
    // The 5 is made up and not the leaf's own id, so finding it in the agent's "cmdId" shows that
    // the value came from the event's data.
    args->PutInt(L"nCmdId", 5);
    Fire(leaf, FQEVT_COMMAND, args);
    ASSERT_EQ((std::vector<int>{FQ_EXTAGENT_MAIN}), ExtensionOf(1)->events);
    int cmdId = 0;
    EXPECT_EQ(S_OK, ExtensionOf(1)->lastArgs->GetInt(L"cmdId", &cmdId));
    EXPECT_EQ(5, cmdId);
    EXPECT_TRUE(ExtensionOf(2)->events.empty());
    logic->Detach();
    logic = nullptr;
    menu->Detach();
}

TEST_F(MenuExtLogic, PopupMenuEntriesSendTheChosenName)
{
    Register(3);
    atl::CComPtr<IJvData> open = Node(), more = Node();
    open->PutString(L"text", L"Open");
    // "deeper" has empty properties, but they exist, and that is enough to make "more" an entry
    // that opens a submenu.
    more->PutData(L"subMenu", SubMenu({{L"deeper", Node()}}));
    atl::CComPtr<IJvData> sub = SubMenu({{L"open", open}, {L"more", more}});
    atl::CComPtr<IJvData> menuProps = Node();
    menuProps->PutString(L"config", L"popupSub");
    // The submenu's own properties lie beside "children", not inside an entry, and so they set the
    // config of the menu itself.
    sub->PutData(L"properties", menuProps);
    ExtensionOf(3)->props->PutData(L"subMenu", sub);
    atl::CComPtr<IFqMenuEx> popup;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMenuEx, IID_IFqMenuEx, reinterpret_cast<void **>(&popup)));
    popup->AttachTo(nullptr, nullptr);
    Build(atl::CComQIPtr<IFqElement>(popup.p));

    int count = 0;
    popup->GetItemCount(&count);
    ASSERT_EQ(1, count);
    atl::CComPtr<IFqMenuItemEx> entry;
    popup->GetItem(0, &entry);
    EXPECT_EQ(Guid(3), NameOf(entry));
    atl::CComPtr<IFqMenuEx> subMenu;
    ASSERT_EQ(S_OK, entry->get_subMenu(&subMenu));
    EXPECT_EQ(L"popupSub", ConfigOf(subMenu)) << "the submenu's own properties";
    subMenu->GetItemCount(&count);
    ASSERT_EQ(2, count);
    atl::CComPtr<IFqMenuItemEx> leaf, branch;
    subMenu->GetItem(0, &leaf);
    subMenu->GetItem(1, &branch);
    EXPECT_EQ(L"open", NameOf(leaf)) << "a leaf is named by its key";
    EXPECT_EQ(Guid(3), NameOf(branch)) << "an entry opening a submenu by the extension id";
    // The leaf is named "open", so its name cannot tell whose entry it is. The item data carries
    // the extension id that links it to agent 3.
    atl::CComPtr<IJvData> itemData;
    leaf->get_itemData(&itemData);
    ASSERT_TRUE(itemData);
    CJvBSTR extIdText;
    itemData->GetString(L"strExtId", &extIdText);
    EXPECT_EQ(Guid(3), std::wstring(extIdText.GetString()));

    atl::CComPtr<IJvData> args = Node();
    args->PutString(L"name", L"open");
    // An extra value that must not be passed on: the agent is expected to receive exactly one
    // value, the name.
    args->PutInt(L"other", 1);
    Fire(leaf, FQEVT_MENUITEMEX_CHOSEN, args);
    ASSERT_EQ(1u, ExtensionOf(3)->events.size());
    CJvBSTR chosen;
    ExtensionOf(3)->lastArgs->GetString(L"name", &chosen);
    EXPECT_STREQ(L"open", chosen.GetString());
    EXPECT_EQ(1, ExtensionOf(3)->lastArgs->GetCount());
    logic->Detach();
    logic = nullptr;
    popup->Detach();
}

TEST_F(MenuExtLogic, StackPanelOwnersGetPopupEntriesAndOtherOwnersNothing)
{
    Register(4);
    atl::CComPtr<IFqStackPanel> stack;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqStackPanel, IID_IFqStackPanel, reinterpret_cast<void **>(&stack)));
    Build(atl::CComQIPtr<IFqElement>(stack), L"stackItem");
    atl::CComPtr<IFqFrame> item;
    ASSERT_EQ(S_OK, stack->GetItem(0, &item));
    EXPECT_EQ(Guid(4), NameOf(item));
    EXPECT_EQ(L"stackItem", ConfigOf(item));
    atl::CComPtr<IUnknown> isEntry;
    // The query succeeds only if the item in the stack panel is a popup menu entry and not just
    // some frame.
    EXPECT_EQ(S_OK, isEntry.QueryFrom(item, IID_IFqMenuItemEx));
    logic->Detach();
    logic = nullptr;
    stack->Detach();

    // A plain frame is none of the three: nothing is made, nothing reported added.
    recorder->seen.clear();
    atl::CComPtr<IFqElement> frame;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, IID_IFqElement, reinterpret_cast<void **>(&frame)));
    Build(frame);
    // Agent 4 is still registered, so event 0 carries its tag; event 3 carries no extension id.
    // There is no Detach here because TearDown takes down this logic and the frame, which is now
    // the owner.
    EXPECT_EQ((std::vector<std::string>{"0:4", "3:-"}), recorder->seen);
}

} // namespace
