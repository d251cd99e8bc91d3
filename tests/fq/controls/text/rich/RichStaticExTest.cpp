// The markup rich static from markup in a real window, driven by real pointer input (SendInput): its
// content becomes text, link and image items; the items flow into rows (word wrap, line feeds, images
// inline and moved down whole, pieces aligned on the row's bottom), with the row limit and its end
// ellipsis; clicks and presses on items fire 704 to 707 with their payloads; a repaint reuses the
// rows, a new width or content lays them out again; pixels of links, an image and an ellipsis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/text/rich/CFqRichStaticEx.h"
#include "controls/text/rich/CFqRSImageItem.h"
#include "controls/text/rich/CFqRSLinkItemEx.h"
#include "fq/FqEventIds.h"
#include "fq/FqElementApi.h"
#include "FqMarkupServices.h"
#include "FqRichStatic.h"
#include "../../basic/ControlsTestSupport.h"
#include "RichStaticTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

CFqRichStaticEx *ImplOf(IUnknown *control)
{
    return dynamic_cast<CFqRichStaticEx *>(FqFrameImpl(control));
}

class RichStaticExFixture : public MarkupWindowFixture {
protected:
    void OpenControl(const std::string &attributes, const char *rect = "10,10,250,110")
    {
        m_markup = "<Win name='main' rect='0,0,400,200'>"
                   "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                   "<RichStaticEx name='rsx' rect='" + std::string(rect) + "' " + attributes + "/>"
                   "</children></Win>";
        Open(m_markup.c_str(), 400, 200);
        m_control = Find<IFqRichStaticEx>(L"rsx");
        ASSERT_TRUE(m_control);
        m_impl = ImplOf(m_control);
        ASSERT_TRUE(m_impl);
        Repaint();
    }
    void SetContent(const std::wstring &content)
    {
        m_control->put_content(CJvBSTR(content.c_str()));
        Repaint();
    }
    // Item contents in order.
    std::vector<std::wstring> Contents()
    {
        std::vector<std::wstring> contents;
        for (size_t i = 0; i < m_impl->ItemCount(); ++i)
            contents.push_back(m_impl->Item(i)->GetContent());
        return contents;
    }
    // The placements of an item that hold something.
    std::vector<CFqRSPlacement> PlacementsOf(int item)
    {
        std::vector<CFqRSPlacement> found;
        for (const CFqRSPlacement &p : m_impl->Placements())
            if (p.item == item && p.first != p.end) // not the empty try at the end of a full row
                found.push_back(CFqRSPlacement{p.item, p.first, p.end, p.rect, {}});
        return found;
    }
    RECT ClientRectOf(const RECT &local)
    {
        RECT screen = {0, 0, 0, 0};
        m_control->GetScreenRect(&screen);
        RECT r = local;
        OffsetRect(&r, screen.left, screen.top);
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
    POINT ScreenCentreOfItem(int item)
    {
        std::vector<CFqRSPlacement> placed = PlacementsOf(item);
        EXPECT_FALSE(placed.empty()) << "item " << item << " was not placed";
        if (placed.empty())
            return POINT{0, 0};
        RECT r = ClientRectOf(placed.front().rect);
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(m_hwnd, &p);
        return p;
    }
    int Rows()
    {
        int rows = 0;
        m_control->get_rowCount(&rows);
        return rows;
    }

    std::string m_markup;
    CComPtr<IFqRichStaticEx> m_control;
    CFqRichStaticEx *m_impl = nullptr;
};

TEST_F(RichStaticExFixture, ContentBecomesItems)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("content='Hello &lt;link label=\"L1\"&gt;world&lt;/link&gt;!'"));
    EXPECT_EQ((std::vector<std::wstring>{L"Hello ", L"world", L"!"}), Contents()) << "from markup";
    EXPECT_TRUE(dynamic_cast<CFqRSLinkItemEx *>(m_impl->Item(1)));
    EXPECT_EQ(L"L1", m_impl->Item(1)->Label());

    struct Case {
        const char *name;
        std::wstring content;
        std::vector<std::wstring> items;
    } cases[] = {
        {"element names in any case", L"<LINK>a</LINK><Link>b</Link><TEXT>c</TEXT>", {L"a", L"b", L"c"}},
        {"white space between elements is text", L"<link>a</link> <link>b</link>", {L"a", L" ", L"b"}},
        {"other elements, comments and sections are skipped with their content",
         L"x<b>bold</b><!-- note --><![CDATA[raw]]><?pi data?>y", {L"x", L"y"}},
        {"markup inside a link is its text only", L"<link>a<b>c</b>d</link>", {L"acd"}},
        {"escaped markup stays text", L"<text>&lt;b&gt;not bold&lt;/b&gt;</text>", {L"<b>not bold</b>"}},
        {"an image's content is its file", L"<image>pic.png</image>", {L"pic.png"}},
        {"malformed content leaves the control empty", L"<link>open", {}},
        {"a document type is refused", L"<!DOCTYPE RS [<!ENTITY e 'x'>]>&e;", {}},
        {"a closing root in the content does not escape it", L"a</RS><RS>b", {}},
    };
    for (const Case &c : cases) {
        SetContent(c.content);
        EXPECT_EQ(c.items, Contents()) << c.name;
    }
    EXPECT_EQ(E_FAIL, m_control->AddItem(CJvBSTR(L"Link"), nullptr)) << "AddItem compares its type exactly";
    EXPECT_EQ(S_OK, m_control->AddItem(CJvBSTR(L"link"), nullptr));
}

TEST_F(RichStaticExFixture, ItemsAnswerRealPointerInput)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl(""));
    SetContent(L"Hello <link label='L1'>world</link>!");
    CComPtr<BagLog> log = LogEventsOf(m_control);
    const POINT world = ScreenCentreOfItem(1);
    ASSERT_TRUE(PlayRealInput({MoveTo(world), LeftDown(), LeftUp(), RightDown(), RightUp()}));
    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(0)), LeftDown(), LeftUp()}));

    struct Expected {
        int id, index;
        const wchar_t *label, *text;
    } expected[] = {
        {FQEVT_RICHSTATICEX_ITEMLBUTTONDOWN, 1, L"L1", L"world"}, {FQEVT_RICHSTATICEX_ITEMCLICK, 1, L"L1", L"world"},
        {FQEVT_RICHSTATICEX_ITEMRBUTTONDOWN, 1, L"L1", L"world"}, {FQEVT_RICHSTATICEX_ITEMRCLICK, 1, L"L1", L"world"},
        {FQEVT_RICHSTATICEX_ITEMLBUTTONDOWN, 0, L"", L"Hello "},  {FQEVT_RICHSTATICEX_ITEMCLICK, 0, L"", L"Hello "},
    };
    std::vector<LoggedEvent> items;
    for (const LoggedEvent &e : log->events)
        if (e.id >= FQEVT_RICHSTATICEX_ITEMCLICK && e.id <= FQEVT_RICHSTATICEX_ITEMRBUTTONDOWN)
            items.push_back(e);
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(expected[i].id, items[i].id) << i;
        EXPECT_EQ(expected[i].index, items[i].index) << i;
        EXPECT_EQ(expected[i].label, items[i].label) << i;
        EXPECT_EQ(expected[i].text, items[i].text) << i;
    }
    EXPECT_EQ(world.x, items[0].x) << "the pointer's screen position";
    EXPECT_EQ(world.y, items[0].y);

    // An item's cursor from its attributes, shown while the pointer is over it.
    CComPtr<IJvData> attributes;
    Util::Data::CreateJvData(&attributes);
    attributes->PutString(L"content", L" more");
    attributes->PutString(L"cursor", L"hand");
    ASSERT_EQ(S_OK, m_control->AddItem(CJvBSTR(L"link"), attributes));
    Repaint();
    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(3))}));
    EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)), GetCursor());

    // A press outside every item fires nothing.
    RECT screen = {0, 0, 0, 0};
    m_control->GetScreenRect(&screen);
    const size_t before = log->events.size();
    ASSERT_TRUE(PlayRealInput({MoveTo(POINT{screen.right - 3, screen.bottom - 3}), LeftDown(), LeftUp()}));
    for (size_t i = before; i < log->events.size(); ++i)
        EXPECT_FALSE(log->events[i].id >= FQEVT_RICHSTATICEX_ITEMCLICK &&
                     log->events[i].id <= FQEVT_RICHSTATICEX_ITEMRBUTTONDOWN);
}

// Items take their style from named config agents: a content link's "config", the control's item config
// for the nodes without one, and the configs given to AddLinkItem; a later name of a list wins.
TEST_F(RichStaticExFixture, LinksTakeTheirColoursFromNamedConfigs)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring file = std::wstring(folder) + L"fq_rsx_configs.xml";
    const std::string configs =
        "<?xml version='1.0'?><config>"
        "<ConfigAgent name='rsx.blue' configType='Button'><configProp normalColor='#0000F0'/></ConfigAgent>"
        "<ConfigAgent name='rsx.green' configType='Button'><configProp normalColor='#00A000'/></ConfigAgent>"
        "</config>";
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, configs.data(), static_cast<DWORD>(configs.size()), &written, nullptr);
    CloseHandle(out);
    CComPtr<IFqConfigAgentMgr> agents;
    ASSERT_TRUE(Util::Fq::GetConfigAgentMgr(&agents) && agents);
    ASSERT_EQ(S_OK, agents->LoadBaseConfig(CJvBSTR(file.c_str()), CJvBSTR(L"")));

    ASSERT_NO_FATAL_FAILURE(OpenControl("", "10,10,390,40"));
    m_control->put_itemConfig(CJvBSTR(L"rsx.green"));
    SetContent(L"<link config='rsx.blue'>first</link> <link>second</link> <link config='rsx.blue, rsx.green'>third</link>");
    ASSERT_EQ(S_OK, m_control->AddLinkItem(CJvBSTR(L" fourth"), CJvBSTR(L"rsx.blue"), CJvBSTR(L"")));
    Repaint();
    struct Case {
        const char *what;
        int item;
        bool (*colour)(COLORREF);
    } const cases[] = {
        {"a link's own config", 0, &IsBluish},
        {"the item config for a link without one", 2, &IsGreenish},
        {"the later of two names", 4, &IsGreenish},
        {"the configs given to AddLinkItem", 5, &IsBluish},
    };
    for (const Case &c : cases) {
        const RECT r = ClientRectOf(PlacementsOf(c.item).front().rect);
        EXPECT_GT(CountWhere(m_hwnd, r, c.colour), 0) << c.what;
    }
    for (const wchar_t *name : {L"rsx.blue", L"rsx.green"})
        agents->RemoveAgent(CJvBSTR(name));
    DeleteFileW(file.c_str());
}

TEST_F(RichStaticExFixture, ItemsFlowIntoRows)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("", "10,10,130,190"));
    const std::wstring red = WriteSolidBmp(L"fq_rsx_red.bmp", 40, 30, RGB(255, 0, 0));
    const std::wstring wide = WriteSolidBmp(L"fq_rsx_wide.bmp", 200, 10, RGB(0, 0, 255));

    // Words wrap; every row's pieces share its bottom; a word never breaks at a row's end.
    SetContent(L"alpha beta gamma delta epsilon zeta eta theta");
    EXPECT_GE(Rows(), 3);
    for (const CFqRSPlacement &p : m_impl->Placements())
        EXPECT_LE(p.rect.right, 120) << "inside the width";

    // A line feed ends the row after it.
    SetContent(L"ab\ncd");
    std::vector<CFqRSPlacement> lines = PlacementsOf(0);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(3, lines[0].end) << "the line feed belongs to the first piece";
    EXPECT_EQ(lines[0].rect.bottom, lines[1].rect.top) << "the rest starts the next row";

    // An image wider than the room left moves down; one wider than the row sits alone on it; pieces of
    // different heights align on the row's bottom.
    SetContent(L"tall <image>" + red + L"</image>text<image>" + red + L"</image><image>" + wide + L"</image>");
    std::vector<CFqRSPlacement> first = PlacementsOf(1), second = PlacementsOf(3), alone = PlacementsOf(4);
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    ASSERT_EQ(1u, alone.size());
    EXPECT_EQ(30, first[0].rect.bottom - first[0].rect.top);
    EXPECT_EQ(first[0].rect.bottom, PlacementsOf(0).front().rect.bottom) << "text and image share the bottom";
    EXPECT_EQ(0, second[0].rect.left) << "no room for the second image: the next row";
    EXPECT_EQ(0, alone[0].rect.left);
    EXPECT_GT(alone[0].rect.top, second[0].rect.top) << "the too-wide image on a row of its own";
    EXPECT_EQ(200, alone[0].rect.right - alone[0].rect.left);
    DeleteFileW(red.c_str());
    DeleteFileW(wide.c_str());
}

TEST_F(RichStaticExFixture, MaxRowsLimitsTheRows)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("maxRows='2' autoHeight='true'", "10,10,130,20"));
    SetContent(L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    EXPECT_EQ(2, Rows());
    int bottom = 0;
    for (const CFqRSPlacement &p : m_impl->Placements())
        bottom = std::max(bottom, static_cast<int>(p.rect.bottom));
    SIZE size = {0, 0};
    m_control->get_size(&size);
    EXPECT_EQ(bottom, size.cy) << "the height of two rows";
    EXPECT_LT(m_impl->Placements().back().first + 5, static_cast<int>(m_impl->Item(0)->GetContent().size()))
        << "the layout stopped after the second row";

    m_control->put_maxRows(1);
    Repaint();
    EXPECT_EQ(1, Rows());
    EXPECT_EQ(1u, m_impl->Placements().size()) << "one row without wrapping: the whole text in one piece";
}

TEST_F(RichStaticExFixture, RepaintsReuseTheRows)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("autoHeight='true'", "10,10,200,20"));
    std::wstring text;
    for (int i = 0; i < 80; ++i)
        text += L"word" + std::to_wstring(i) + L" ";
    SetContent(L"<link>start</link>" + text);
    const int built = m_impl->GetLayoutCount();
    for (int i = 0; i < 3; ++i)
        Repaint();
    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(0))}));
    Repaint();
    EXPECT_EQ(built, m_impl->GetLayoutCount()) << "repaints, measures and a hover reuse the rows";

    SIZE size = {0, 0};
    m_control->get_size(&size);
    m_control->put_size(SIZE{150, size.cy});
    Repaint();
    Repaint();
    EXPECT_EQ(built + 1, m_impl->GetLayoutCount()) << "a new width: one layout";

    SetContent(L"short");
    Repaint();
    EXPECT_EQ(built + 2, m_impl->GetLayoutCount()) << "a new content: one layout";
}

TEST_F(RichStaticExFixture, PaintsLinksImagesAndTheEllipsis)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("maxRows='1'", "10,10,300,40"));
    const std::wstring red = WriteSolidBmp(L"fq_rsx_pixels.bmp", 16, 16, RGB(255, 0, 0));
    auto link = [](const wchar_t *text, const wchar_t *normal, const wchar_t *highlight) {
        CComPtr<IJvData> attributes;
        Util::Data::CreateJvData(&attributes);
        attributes->PutString(L"content", text);
        DWORD n = wcstoul(normal, nullptr, 16), h = wcstoul(highlight, nullptr, 16);
        attributes->PutDWORD(L"normalColor", n);
        attributes->PutDWORD(L"highlightColor", h);
        return attributes;
    };
    m_control->AddItem(CJvBSTR(L"link"), link(L"first", L"FF0000FF", L"FFFF0000"));
    m_control->AddImageItem(CJvBSTR(red.c_str()), CJvBSTR(L"pic"), CJvBSTR(L""));
    m_control->AddItem(CJvBSTR(L"link"), link(L"second", L"FF00A000", L"FFFF0000"));
    m_control->AddTextItem(CJvBSTR(L" and a long tail of text that cannot fit into the row at all"), 0xFF000000,
                           nullptr, CJvBSTR(L""), CJvBSTR(L""));
    Repaint();
    const RECT firstLink = ClientRectOf(PlacementsOf(0).front().rect);
    const RECT image = ClientRectOf(PlacementsOf(1).front().rect);
    const RECT secondLink = ClientRectOf(PlacementsOf(2).front().rect);
    EXPECT_GT(CountWhere(m_hwnd, firstLink, IsBluish), 0);
    EXPECT_EQ((image.right - image.left) * (image.bottom - image.top),
              CountWhere(m_hwnd, image, [](COLORREF c) { return c == RGB(255, 0, 0); }))
        << "the image inline, whole";
    EXPECT_GT(CountWhere(m_hwnd, secondLink, IsGreenish), 0);

    // The tail is cut at the control's edge and ends in an ellipsis: text up to the edge, none past it.
    RECT screen = {0, 0, 0, 0};
    m_control->GetScreenRect(&screen);
    RECT control = screen;
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&control), 2);
    const RECT nearEdge = {control.right - 30, control.top, control.right, control.bottom};
    const RECT pastEdge = {control.right, control.top, control.right + 40, control.bottom};
    EXPECT_GT(CountWhere(m_hwnd, nearEdge, IsDark), 0) << "the dots at the edge";
    EXPECT_EQ(0, CountWhere(m_hwnd, pastEdge, IsDark));

    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(0))}));
    EXPECT_GT(CountWhere(m_hwnd, firstLink, IsReddish), 0) << "the hovered link in its highlight colour";
    EXPECT_EQ(0, CountWhere(m_hwnd, secondLink, IsReddish));
    DeleteFileW(red.c_str());
}

} // namespace
