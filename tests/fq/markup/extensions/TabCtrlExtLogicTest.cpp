// The tab-control kind over the real tab control and tab buttons: tabs per extension with configs,
// close buttons and flash logos, pages made on demand by the agents when a tab is pushed, pushes and
// closes back to the agents, tabs and pages removed when their agents leave.
#include <gtest/gtest.h>

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "FqButton.h"
#include "FqDraw.h"
#include "FqTabCtrl.h"

#include "ExtensionTestSupport.h"

namespace {

typedef std::vector<std::string> Seen;

class TabCtrlExtLogic : public ExtensionFixture {
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqTabCtrl, IID_IFqTabCtrl, reinterpret_cast<void **>(&tabs)));
        owner = atl::CComQIPtr<IFqElement>(tabs.p);
        ASSERT_EQ(S_OK, owner->AttachTo(nullptr, nullptr));
        Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&pages));
        ASSERT_EQ(S_OK, tabs->put_pageContainer(pages));
    }
    void TearDown() override
    {
        if (logic)
            logic->Detach();
        logic = nullptr;
        pages->Detach();
        owner->Detach();
        tabs = nullptr;
        ExtensionFixture::TearDown();
    }
    void Build(IJvData *creationData = nullptr)
    {
        logic = MakeLogic<IFqTabCtrlExtLogic>(IID_IFqTabCtrlExtLogic);
        ASSERT_TRUE(logic);
        logic->put_buttonConfig(L"tabConfig");
        ASSERT_EQ(S_OK, logic->AttachTo(owner, creationData));
    }
    static CJvBSTR NameOf(BYTE n) { return CJvBSTR(Util::Com::GuidToString(TestExtensionId(n))); }
    atl::CComPtr<IFqTabButton> Tab(BYTE n)
    {
        atl::CComPtr<IFqElement> tab;
        owner->FindElementByName(NameOf(n), &tab);
        return atl::CComQIPtr<IFqTabButton>(tab.p);
    }
    atl::CComPtr<IFqElement> PageOf(BYTE n)
    {
        atl::CComPtr<IFqElement> page;
        atl::CComQIPtr<IFqElement>(pages.p)->FindElementByName(NameOf(n), &page);
        return page;
    }
    atl::CComPtr<IFqTabCtrl> tabs;
    atl::CComPtr<IFqFrame> pages;
    atl::CComPtr<IFqTabCtrlExtLogic> logic;
};

TEST_F(TabCtrlExtLogic, OnlyATabControlTakesIt)
{
    Register(1);
    atl::CComPtr<IFqElement> frame;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqElement, reinterpret_cast<void **>(&frame));
    auto plain = MakeLogic<IFqTabCtrlExtLogic>(IID_IFqTabCtrlExtLogic);
    EXPECT_EQ(E_INVALIDARG, plain->AttachTo(frame, nullptr));
    EXPECT_TRUE(recorder->seen.empty()) << "nothing built";
    EXPECT_EQ(E_INVALIDARG, plain->put_buttonConfig(nullptr));
    frame->Detach();
}

TEST_F(TabCtrlExtLogic, TabsWithCloseButtonsPagesAndTheirEvents)
{
    Register(1);
    Register(2);
    ExtensionOf(1)->props->PutInt(L"bShowCloseButton", 1);
    ExtensionOf(2)->props->PutString(L"texture", L"plain.png");
    Build();
    EXPECT_EQ((Seen{"0:1", "4:1", "0:2", "4:2", "6:-", "3:-"}), recorder->seen);

    atl::CComPtr<IFqTabButton> one = Tab(1), two = Tab(2);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    int count = 0;
    tabs->GetItemCount(&count);
    EXPECT_EQ(2, count) << "both are items of the tab control";
    CJvBSTR config;
    one->get_config(&config);
    EXPECT_STREQ(L"tabConfig", config.GetString());
    RECT border = {};
    one->get_border(&border);
    EXPECT_EQ(16, border.right) << "widened by 11 for the close button";
    two->get_border(&border);
    EXPECT_EQ(5, border.right);
    CJvBSTR texture;
    EXPECT_EQ(S_OK, two->get_texture(&texture)) << "without flash buttons the texture is the tab's own attribute";
    EXPECT_STREQ(L"plain.png", texture.GetString());

    // The close button: a child of the tab, named by the extension id.
    atl::CComPtr<IFqElement> close;
    one->FindElementByName(NameOf(1), &close);
    ASSERT_TRUE(close);
    EXPECT_FALSE(atl::IsSameObject(close, one));
    EXPECT_TRUE(atl::CComQIPtr<IFqButton>(close));
    config.Empty();
    close->get_config(&config);
    EXPECT_STREQ(L"SmallCloseButton", config.GetString());
    CJvBSTR anchor;
    atl::CComQIPtr<IFqFrame>(close)->get_anchor(&anchor);
    EXPECT_FALSE(anchor.IsEmpty());

    // Pushing a tab: the tab control asks the agent for its page, in the page container; the agent
    // hears event 0. Unpushing: nothing. The close button: event 1.
    EXPECT_FALSE(PageOf(1));
    ASSERT_EQ(S_OK, tabs->SelectTab(one));
    atl::CComPtr<IFqElement> page = PageOf(1);
    ASSERT_TRUE(page) << "made by the agent on the first selection";
    EXPECT_EQ(1, ExtensionOf(1)->controlsMade);
    one->put_pushed(FALSE);
    atl::CComQIPtr<IFqEventSupporter>(close)->FireEvent(FQEVT_COMMAND, nullptr);
    EXPECT_EQ((std::vector<int>{FQ_EXTAGENT_MAIN, FQ_EXTAGENT_SECONDARY}), ExtensionOf(1)->events);
    EXPECT_FALSE(ExtensionOf(1)->lastArgs) << "neither carries data";
    tabs->SelectTab(one);
    EXPECT_EQ(1, ExtensionOf(1)->controlsMade) << "a page is made once";

    // The agent leaves: its tab and its page go, with the item-removed event.
    recorder->seen.clear();
    Unregister(1);
    EXPECT_EQ((Seen{"5:1", "6:-"}), recorder->seen);
    EXPECT_FALSE(Tab(1));
    tabs->GetItemCount(&count);
    EXPECT_EQ(1, count);
    EXPECT_FALSE(PageOf(1));
    page = nullptr;

    // The page provider is taken back when the element goes: a tab pushed later gets no page.
    logic->Detach();
    logic = nullptr;
    tabs->SelectTab(two);
    EXPECT_FALSE(PageOf(2));
    EXPECT_EQ(0, ExtensionOf(2)->controlsMade);
}

TEST_F(TabCtrlExtLogic, FlashButtonsShowTheTextureAsALogo)
{
    Register(3);
    ExtensionOf(3)->props->PutString(L"texture", L"logo.png");
    atl::CComPtr<IJvData> creation;
    Util::Data::CreateJvData(&creation);
    creation->PutInt(L"b_flashTabctrl_btn", 1);
    Build(creation);
    atl::CComPtr<IFqTabButton> tab = Tab(3);
    ASSERT_TRUE(tab);
    atl::CComPtr<IFqDraw> logo;
    ASSERT_EQ(S_OK, tab->get_logoDraw(&logo));
    atl::CComQIPtr<IFqBlendDraw> blend(logo.p);
    ASSERT_TRUE(blend);
    atl::CComPtr<IFqDraw> foreground;
    blend->get_foreground(&foreground);
    atl::CComQIPtr<IFqTexture> texture(foreground);
    ASSERT_TRUE(texture);
    CJvBSTR file;
    texture->get_file(&file);
    EXPECT_STREQ(L"logo.png", file.GetString());
    CJvBSTR own;
    EXPECT_EQ(E_FAIL, tab->get_texture(&own)) << "the texture field is not applied as an attribute";
}

} // namespace
