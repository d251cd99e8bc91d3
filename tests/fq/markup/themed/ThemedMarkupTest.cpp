// Themes and config agents through the real markup services: a platform configuration hands a theme
// document and a config file to their managers, and windows built from markup take configurations whose
// fields follow theme values, combine other configurations and attach effect elements.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqDiagnostics.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameworkApi.h"
#include "fq/FqSkinApi.h"
#include "markup/CFqCoConfigAgentMgr.h"
#include "markup/CFqCoThemeMgr.h"
#include "FqDraw.h"
#include "FqFrame.h"
#include "FqWin.h"

#include "MarkupTestSupport.h"
#include "PaintTestSupport.h"

namespace {

using atl::CComBSTR;
using atl::CComPtr;

const char kHead[] = "<?xml version='1.0' encoding='utf-8'?>\n";
const int kLeft = 120, kTop = 120;

std::string Theme(const char *panelColour)
{
    return std::string(kHead) + "<Theme namespace='e2e'><TG name='colours'><TV name='panel' type='color' value='" +
           panelColour + "'/></TG></Theme>";
}

// The agents of the config file below, removed from the base store after each test.
const wchar_t *const kAgentNames[] = {L"e2ePanel", L"e2eBase", L"e2eTile"};

const char kConfigs[] =
    "<config>"
    // A brush configuration whose two colours follow a theme value (the fallback when it gives none).
    "<ConfigAgent name='e2ePanel' configType='Brush'>"
    "<configTheme>"
    "<item field='clrFrom' theme='e2e.colours.panel' value='#FF010101'/>"
    "<item field='clrTo' theme='e2e.colours.panel' value='#FF010101'/>"
    "</configTheme>"
    "</ConfigAgent>"
    // A frame configuration with a background described inside it (built once, shared).
    "<ConfigAgent name='e2eBase' configType='Frame'>"
    "<configProp rect='0,0,20,20'><background><Brush clrFrom='#FF0000' clrTo='#FF0000'/></background></configProp>"
    "</ConfigAgent>"
    // Combines the one above, puts its own rectangle over it and attaches an effect frame.
    "<ConfigAgent name='e2eTile' configType='Frame' comboConfig=' e2eBase ,'>"
    "<configProp rect='10,10,50,30'/>"
    "<configEffect>"
    "<Frame name='fx' rect='5,5,15,15'><background><Brush clrFrom='#00FF00' clrTo='#00FF00'/></background></Frame>"
    "</configEffect>"
    "</ConfigAgent>"
    "</config>";

class ThemedMarkup : public MarkupFixture {
protected:
    void TearDown() override
    {
        if (m_win)
            m_win->Destroy();
        m_win.Release();
        if (agents) {
            // Unused agents go with the next sweep; the names stay free for later tests.
            for (const wchar_t *name : kAgentNames)
                Manager().GetBaseStore()->Remove(name, 0);
            Sweep();
        }
        MarkupFixture::TearDown();
    }

    CFqCoConfigAgentMgr &Manager() { return *static_cast<CFqCoConfigAgentMgr *>(agents.p); }
    void Sweep() { Manager().GetSweepSink()->OnTimer(CFqCoConfigAgentMgr::kSweepTimerId); }

    // Loads the platform configuration that names the theme document and the config file.
    void LoadPlatform()
    {
        Write(L"theme.xml", Theme("#FF336699"));
        Write(L"configs.xml", std::string(kHead) + kConfigs);
        std::wstring platform = Write(L"platform.xml", std::string(kHead) +
                                                           "<platform>"
                                                           "<themes><theme file='" + Narrow(Path(L"theme.xml")) + "'/></themes>"
                                                           "<configs><config file='" + Narrow(Path(L"configs.xml")) + "'/></configs>"
                                                           "</platform>");
        CComPtr<IFqbaseMgr> framework = Service<IFqbaseMgr>(IID_IFqbaseMgr);
        ASSERT_TRUE(framework);
        ASSERT_EQ(S_OK, framework->LoadPlatformConfig(CComBSTR(platform.c_str())));
        ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&agents));
        ASSERT_TRUE(Util::Fq::GetThemeMgr(&themes));
    }

    // Builds the window of the markup's "main" node and shows it, painted.
    void OpenWindow(const std::string &children)
    {
        const std::wstring xtml = Write(L"main.xtml", std::string(kHead) +
                                                          "<xtml><Win name='main' rect='0,0,60,40'>"
                                                          "<background><Brush clrFrom='#0000FF' clrTo='#0000FF'/></background>"
                                                          "<children>" + children + "</children></Win></xtml>");
        CComPtr<IFqMetadataMgr> metadata = Service<IFqMetadataMgr>(IID_IFqMetadataMgr);
        ASSERT_TRUE(metadata);
        CComPtr<IJvData> node;
        ASSERT_EQ(S_OK, metadata->GetMetadata(CComBSTR((xtml + L"|main").c_str()), &node));
        CComPtr<IFqElement> root;
        ASSERT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(node, &root, nullptr, m_core.c_str()));
        ASSERT_EQ(S_OK, m_win.QueryFrom(root));
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"themed", kLeft, kTop, 60, 40, nullptr,
                                         nullptr));
        ASSERT_EQ(S_OK, m_win->GetHwnd(&m_hwnd));
        PaintNow(m_hwnd);
    }

    template <class I> CComPtr<I> Find(LPCWSTR name, REFIID iid)
    {
        CComPtr<IFqElement> found;
        CComPtr<I> typed;
        if (m_win)
            m_win->FindElementByName(CComBSTR(name), &found);
        if (found)
            typed.QueryFrom(found, iid);
        return typed;
    }
    DWORD Pixel(int x, int y) { return ReadWindow(m_hwnd).At(x, y) & 0xFFFFFF; }

    static std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

    CComPtr<IFqConfigAgentMgr> agents;
    CComPtr<IFqThemeMgr> themes;
    CComPtr<IFqWin> m_win;
    HWND m_hwnd = nullptr;
};

TEST_F(ThemedMarkup, AFramesBrushTakesItsThemeBoundConfigurationAndAThemeChangeReachesThePicture)
{
    const unsigned int elementsBefore = GetFqElementCount();
    LoadPlatform();
    CComBSTR value;
    ASSERT_EQ(S_OK, themes->GetThemeValue(CComBSTR(L"e2e.colours.panel"), &value));
    EXPECT_STREQ(L"#FF336699", value.m_str);

    OpenWindow("<Frame name='panel' rect='10,10,50,30'>"
               "<background><Brush config='e2ePanel' clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background>"
               "</Frame>");
    ASSERT_TRUE(m_hwnd);
    CComPtr<IFqFrame> panel = Find<IFqFrame>(L"panel", IID_IFqFrame);
    ASSERT_TRUE(panel);
    CComPtr<IFqDraw> background;
    ASSERT_EQ(S_OK, panel->get_background(&background));
    CComPtr<IFqBrush> brush;
    ASSERT_EQ(S_OK, brush.QueryFrom(background));
    DWORD from = 0, to = 0;
    brush->get_clrFrom(&from);
    brush->get_clrTo(&to);
    EXPECT_EQ(0xFF336699u, from) << "the configuration wins over the brush's own value, from the theme";
    EXPECT_EQ(0xFF336699u, to);
    EXPECT_EQ(0x336699u, Pixel(30, 20)) << "the frame paints the theme's colour";
    EXPECT_EQ(0x0000FFu, Pixel(5, 5)) << "the window's own background around it";

    // Another theme document sets the value again: the configuration follows onto the brush, and the
    // window paints again by itself.
    const std::wstring second = Write(L"theme2.xml", Theme("#FF993366"));
    ASSERT_EQ(S_OK, themes->ParseThemeGroup(CComBSTR(second.c_str()), CComBSTR(m_core.c_str())));
    brush->get_clrFrom(&from);
    EXPECT_EQ(0xFF993366u, from);
    UpdateWindow(m_hwnd);
    EXPECT_EQ(0x993366u, Pixel(30, 20)) << "the new value reached the picture without a repaint asked for";

    // The agent (an element too) goes with the sweep after its last element.
    brush.Release();
    background.Release();
    panel.Release();
    m_win->Destroy();
    m_win.Release();
    EXPECT_LT(0.0f, GetFqConfigAgentCount());
    Sweep();
    EXPECT_EQ(0.0f, GetFqConfigAgentCount());
    EXPECT_EQ(elementsBefore, GetFqElementCount());
}

TEST_F(ThemedMarkup, AFrameTakesTheCombinedConfigurationFirstItsOwnOverItAndItsEffectOnce)
{
    const unsigned int elementsBefore = GetFqElementCount();
    LoadPlatform();
    const float savedBefore = GetFqConfigAgentSaveElmCount();
    OpenWindow("<Frame name='tile' config='e2eTile' rect='0,0,60,40'/>");
    ASSERT_TRUE(m_hwnd);
    EXPECT_EQ(savedBefore + 1, GetFqConfigAgentSaveElmCount()) << "the described background is built once";

    CComPtr<IFqFrame> tile = Find<IFqFrame>(L"tile", IID_IFqFrame);
    ASSERT_TRUE(tile);
    RECT rect = {};
    tile->get_rect(&rect);
    EXPECT_EQ(10, rect.left) << "the agent's own rectangle over the combined one's and the frame's";
    EXPECT_EQ(10, rect.top);
    EXPECT_EQ(50, rect.right);
    EXPECT_EQ(30, rect.bottom);
    int children = -1;
    tile->GetChildCount(&children);
    EXPECT_EQ(1, children) << "the effect is attached once";
    EXPECT_TRUE(Find<IFqFrame>(L"fx", IID_IFqFrame));

    struct Case {
        const char *what;
        int x, y;
        DWORD rgb;
    } cases[] = {
        {"the combined configuration's background", 40, 25, 0xFF0000},
        {"the effect frame at 5,5 inside the tile", 20, 20, 0x00FF00},
        {"the window around the tile", 5, 5, 0x0000FF},
        {"the window right of the tile", 55, 20, 0x0000FF},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rgb, Pixel(c.x, c.y)) << c.what << " at (" << c.x << "," << c.y << ")";

    // Both agents are used by the frame while it lives, and go with the sweep after it.
    Sweep();
    EXPECT_EQ(2u, Manager().GetAgentCount());
    tile.Release();
    m_win->Destroy();
    m_win.Release();
    Sweep();
    EXPECT_EQ(0u, Manager().GetAgentCount());
    // The prepared copy of the node, kept in the cached markup for the next window, still holds the
    // shared background; it goes with the cache.
    EXPECT_EQ(elementsBefore + 1, GetFqElementCount());
    CComPtr<IFqMetadataMgr> metadata = Service<IFqMetadataMgr>(IID_IFqMetadataMgr);
    ASSERT_TRUE(metadata);
    metadata->ClearCache(CComBSTR(m_folder.c_str()));
    EXPECT_EQ(elementsBefore, GetFqElementCount());
}

TEST_F(ThemedMarkup, AConfigFileThatDoesNotLoadLeavesTheBaseStoreAsItWas)
{
    LoadPlatform();
    const int stored = Manager().GetBaseStore()->GetCount();
    EXPECT_EQ(E_FAIL, agents->LoadBaseConfig(CComBSTR(Path(L"missing.xml").c_str()), CComBSTR(m_core.c_str())));
    Write(L"bad.xml", std::string(kHead) + "<config><ConfigAgent name='broken' noSuchAttribute='1'/></config>");
    EXPECT_EQ(E_FAIL, agents->LoadBaseConfig(CComBSTR(Path(L"bad.xml").c_str()), CComBSTR(m_core.c_str())));
    EXPECT_EQ(stored, Manager().GetBaseStore()->GetCount());
    EXPECT_TRUE(Manager().GetBaseStore()->HasKey(L"e2ePanel"));
    EXPECT_FALSE(Manager().GetBaseStore()->HasKey(L"broken"));
    EXPECT_TRUE(Logged({L"bad.xml", L"broken"})) << "the log names the file and the node";
}

// A skin folder written beside the test: its configs section redefines e2eBase with another
// background; no colour section, so the skin colorize triple stays at identity.
TEST_F(ThemedMarkup, ASkinSwitchReconfiguresTheShownWindowAndRemovingTheSkinRevertsIt)
{
    LoadPlatform();
    Write(L"skin\\skin-config.xml", std::string(kHead) + "<skin><configs><config file='%SKIN%looks.xml'/></configs></skin>");
    Write(L"skin\\looks.xml", std::string(kHead) +
                                   "<config><ConfigAgent name='e2eBase' configType='Frame'>"
                                   "<configProp><background><Brush clrFrom='#FFFF00' clrTo='#FFFF00'/></background></configProp>"
                                   "</ConfigAgent></config>");
    OpenWindow("<Frame name='plain' config='e2eBase'/>"); // the configuration's rectangle: 0,0,20,20
    ASSERT_TRUE(m_hwnd);
    EXPECT_EQ(0xFF0000u, Pixel(10, 10)) << "the base configuration's background";

    ASSERT_TRUE(Util::Fq::ChangeSkin(Path(L"skin").c_str()));
    PaintNow(m_hwnd);
    EXPECT_EQ(0xFFFF00u, Pixel(10, 10)) << "the skin's configuration reached the shown frame";
    EXPECT_EQ(0x0000FFu, Pixel(30, 20)) << "the window's own background is not configured";

    ASSERT_TRUE(Util::Fq::ChangeSkin(L""));
    PaintNow(m_hwnd);
    EXPECT_EQ(0xFF0000u, Pixel(10, 10)) << "without the skin the base configuration again";
}

} // namespace
