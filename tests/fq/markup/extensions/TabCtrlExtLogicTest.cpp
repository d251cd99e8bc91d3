// The tab-control kind over doubles of the tab control and its tab buttons (later work): tabs per
// extension with configs, close buttons and flash logos, pages made on demand by the agents, pushes and
// closes back to the agents, tabs and pages removed when their agents leave.
#include <gtest/gtest.h>

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"
#include "FqButton.h"
#include "FqDraw.h"

#include "ExtensionTestSupport.h"
#include "ExtensionDoubles.h"
#include "markup/extensions/FqExtPeerIds.h"
#include "markup/extensions/FqExtPeerViews.h"

namespace {

typedef std::vector<std::string> Seen;

atl::CComPtr<IJvData> NewNodeForTest(int pushed)
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    node->PutInt(L"bPushed", pushed);
    return node;
}

class TabButtonImpl : public CFqControl {
public:
    HRESULT ParseAttributes(IJvData *node) override
    {
        CJvBSTR texture;
        if (node && SUCCEEDED(node->GetString(L"texture", &texture)))
            textures.push_back(texture.GetString());
        return CFqControl::ParseAttributes(node);
    }
    std::vector<std::wstring> textures;
};

class TestTabButton : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<TestTabButton>,
                      public IFqControlImpl<TestTabButton, FqTabButtonView, &kIidFqTabButton>,
                      public IFqMsgHookSupporterImpl<TestTabButton>,
                      public IFqEventSupporterImpl<TestTabButton> {
public:
    BEGIN_COM_MAP(TestTabButton)
        COM_INTERFACE_ENTRY_IID(kIidFqTabButton, FqTabButtonView)
        COM_INTERFACE_ENTRY_IID(IID_IFqControl, FqTabButtonView)
        COM_INTERFACE_ENTRY_IID(IID_IFqFrame, FqTabButtonView)
        COM_INTERFACE_ENTRY_IID(IID_IFqElement, FqTabButtonView)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, FqTabButtonView)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()
    TestTabButton() { m_impl.SetOwner(static_cast<IFqControl *>(this)); }
    TabButtonImpl &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    atl::CComPtr<IFqDraw> logo;
    RECT border{5, 2, 5, 2};
    STDMETHOD(put_logoDraw)(IFqDraw *draw) override
    {
        logo = draw;
        return S_OK;
    }
    STDMETHOD(get_border)(LONG *l, LONG *t, LONG *r, LONG *b) override
    {
        *l = border.left, *t = border.top, *r = border.right, *b = border.bottom;
        return S_OK;
    }
    STDMETHOD(put_border)(LONG l, LONG t, LONG r, LONG b) override
    {
        border = RECT{l, t, r, b};
        return S_OK;
    }
    TabButtonImpl m_impl;
};

class TestTabCtrl : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<TestTabCtrl>,
                    public IFqControlImpl<TestTabCtrl, FqTabCtrlView, &kIidFqTabCtrl>,
                    public IFqMsgHookSupporterImpl<TestTabCtrl>,
                    public IFqEventSupporterImpl<TestTabCtrl> {
public:
    BEGIN_COM_MAP(TestTabCtrl)
        COM_INTERFACE_ENTRY_IID(kIidFqTabCtrl, FqTabCtrlView)
        COM_INTERFACE_ENTRY_IID(IID_IFqControl, FqTabCtrlView)
        COM_INTERFACE_ENTRY_IID(IID_IFqFrame, FqTabCtrlView)
        COM_INTERFACE_ENTRY_IID(IID_IFqElement, FqTabCtrlView)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, FqTabCtrlView)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()
    FQ_TEST_CONTROL_BODY(TestTabCtrl)

    atl::CComPtr<IFqElement> pages; // the page area
    atl::CComPtr<IFqTabPageCreator> creator;
    int removed = 0;
    STDMETHOD(RemoveTabButton)(IFqControl *tab) override
    {
        ++removed;
        return tab ? tab->Detach() : E_INVALIDARG;
    }
    STDMETHOD(GetPageParent)(IFqElement **parent) override { return pages.CopyTo(parent); }
    STDMETHOD(put_pageCreator)(IFqTabPageCreator *c) override
    {
        creator = c;
        return S_OK;
    }
    STDMETHOD(get_pageCreator)(IFqTabPageCreator **c) override { return creator.CopyTo(c); }
};

BOOL TabFactory(REFGUID key, REFIID iid, void **out)
{
    if (!IsEqualGUID(key, kIidFqTabButton))
        return FALSE;
    atl::CComPtr<IFqElement> made = NewDouble<TestTabButton, IFqElement>();
    return made && SUCCEEDED(made->QueryInterface(iid, out));
}

class TabCtrlExtLogic : public ExtensionFixture {
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        Util::Fq::SetCustomObjectFactory(&TabFactory);
        owner = NewDouble<TestTabCtrl, IFqElement>(&tabs);
        Util::Fq::CreateObject(IID_IFqFrame, IID_IFqElement, reinterpret_cast<void **>(&tabs->pages));
    }
    void TearDown() override
    {
        if (logic)
            logic->Detach();
        logic = nullptr;
        tabs->pages->Detach();
        Util::Fq::SetCustomObjectFactory(nullptr);
        ExtensionFixture::TearDown();
    }
    void Build(IJvData *creationData = nullptr)
    {
        logic = MakeLogic<IFqTabCtrlExtLogic>(IID_IFqTabCtrlExtLogic);
        ASSERT_TRUE(logic);
        logic->put_buttonConfig(L"tabConfig");
        ASSERT_EQ(S_OK, logic->AttachTo(owner, creationData));
    }
    TestTabButton *Tab(BYTE n)
    {
        atl::CComPtr<IFqElement> tab;
        owner->FindElementByName(CJvBSTR(Util::Com::GuidToString(TestExtensionId(n))), &tab);
        atl::CComPtr<IUnknown> view;
        if (!tab || FAILED(tab->QueryInterface(kIidFqTabButton, reinterpret_cast<void **>(&view))))
            return nullptr;
        return static_cast<TestTabButton *>(static_cast<FqTabButtonView *>(static_cast<IUnknown *>(view.p)));
    }
    void Fire(IUnknown *source, int eventId, IJvData *args)
    {
        atl::CComQIPtr<IFqEventSupporter> events(source);
        ASSERT_TRUE(events);
        events->FireEvent(eventId, args);
    }
    TestTabCtrl *tabs = nullptr;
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
    EXPECT_TRUE(tabs->creator) << "the page creator is with the tab control";

    TestTabButton *one = Tab(1), *two = Tab(2);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    CJvBSTR config;
    one->get_config(&config);
    EXPECT_STREQ(L"tabConfig", config.GetString());
    EXPECT_EQ(16, one->border.right) << "widened by 11 for the close button";
    EXPECT_EQ(5, two->border.right);
    EXPECT_EQ((std::vector<std::wstring>{L"plain.png"}), two->GetImpl().textures)
        << "without flash buttons the texture is the tab's own attribute";
    EXPECT_FALSE(two->logo);

    // The close button: a child of the tab, named by the extension id.
    atl::CComPtr<IFqElement> close;
    one->FindElementByName(CJvBSTR(Util::Com::GuidToString(TestExtensionId(1))), &close);
    ASSERT_TRUE(close);
    EXPECT_TRUE(atl::CComQIPtr<IFqButton>(close));
    config.Empty();
    close->get_config(&config);
    EXPECT_STREQ(L"SmallCloseButton", config.GetString());
    CJvBSTR anchor;
    atl::CComQIPtr<IFqFrame>(close)->get_anchor(&anchor);
    EXPECT_FALSE(anchor.IsEmpty());

    // Pushing a tab: event 0; unpushing: nothing; its close button: event 1.
    atl::CComPtr<IJvData> pushed = NewNodeForTest(1), unpushed = NewNodeForTest(0);
    Fire(static_cast<IFqControl *>(one), FQEVT_PEER_TABBUTTON_PUSHCHANGE, pushed);
    Fire(static_cast<IFqControl *>(one), FQEVT_PEER_TABBUTTON_PUSHCHANGE, unpushed);
    Fire(close, FQEVT_COMMAND, nullptr);
    EXPECT_EQ((std::vector<int>{FQ_EXTAGENT_MAIN, FQ_EXTAGENT_SECONDARY}), ExtensionOf(1)->events);
    EXPECT_FALSE(ExtensionOf(1)->lastArgs) << "neither carries data";

    // The tab control asks for a page: the agent makes it in the page area.
    atl::CComPtr<IFqControl> page;
    ASSERT_EQ(S_OK, tabs->creator->CreatePage(static_cast<IFqControl *>(one), tabs->pages, &page));
    ASSERT_TRUE(page);
    atl::CComPtr<IFqElement> found;
    tabs->pages->FindElementByName(CJvBSTR(Util::Com::GuidToString(TestExtensionId(1))), &found);
    EXPECT_TRUE(atl::IsSameObject(found, page));
    EXPECT_EQ(E_INVALIDARG, tabs->creator->CreatePage(nullptr, tabs->pages, &page));

    // The agent leaves: its tab and its page go, with the item-removed event.
    recorder->seen.clear();
    Unregister(1);
    EXPECT_EQ((Seen{"5:1", "6:-"}), recorder->seen);
    EXPECT_FALSE(Tab(1));
    EXPECT_EQ(1, tabs->removed);
    found = nullptr;
    tabs->pages->FindElementByName(CJvBSTR(Util::Com::GuidToString(TestExtensionId(1))), &found);
    EXPECT_FALSE(found);
    page = nullptr;

    // A page never asked for is simply not there.
    Unregister(2);
    EXPECT_FALSE(Tab(2));

    // The page creator is taken back when the element goes.
    logic->Detach();
    logic = nullptr;
    EXPECT_FALSE(tabs->creator);
}

TEST_F(TabCtrlExtLogic, FlashButtonsShowTheTextureAsALogo)
{
    Register(3);
    ExtensionOf(3)->props->PutString(L"texture", L"logo.png");
    atl::CComPtr<IJvData> creation;
    Util::Data::CreateJvData(&creation);
    creation->PutInt(L"b_flashTabctrl_btn", 1);
    Build(creation);
    TestTabButton *tab = Tab(3);
    ASSERT_TRUE(tab);
    atl::CComQIPtr<IFqBlendDraw> blend(tab->logo);
    ASSERT_TRUE(blend);
    atl::CComPtr<IFqDraw> foreground;
    blend->get_foreground(&foreground);
    atl::CComQIPtr<IFqTexture> texture(foreground);
    ASSERT_TRUE(texture);
    CJvBSTR file;
    texture->get_file(&file);
    EXPECT_STREQ(L"logo.png", file.GetString());
    EXPECT_TRUE(tab->GetImpl().textures.empty()) << "the texture field is not applied as an attribute";
}

} // namespace
