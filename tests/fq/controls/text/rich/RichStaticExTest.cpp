// The markup rich static from markup in a real window, driven by real pointer input (SendInput): its
// content becomes text, link and image items; the items flow into rows (word wrap, line feeds, images
// inline and moved down whole, pieces aligned on the row's bottom), with the row limit and its end
// ellipsis; clicks and presses on items fire 704 to 707 with their payloads; a repaint reuses the
// rows, a new width or content lays them out again; pixels of links, an image and an ellipsis.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/text/rich/CFqRichStaticEx.h"
#include "controls/text/rich/CFqRSImageItem.h"
#include "controls/text/rich/CFqRSLinkItemEx.h"
#include "controls/text/rich/CFqRSTextItem.h"
#include "draw/CFqTextLayout.h"
#include "draw/FqTextChars.h"
#include "mirrane/JvLog.h"
#include "runtime/FqScreenMeasure.h"
#include "fq/FqEventIds.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "pentrix/Pentrix.h"
#include "FqMarkupServices.h"
#include "FqRichStatic.h"
#include "../../basic/ControlsTestSupport.h"
#include "ImportCallCounter.h"
#include "RichStaticTestSupport.h"
#include "TestDeadline.h"
#include "XmlNodeListSteps.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// The cast yields null when the object behind the interface is of another class, which callers
// assert against. No reference is added: the pointer is good only while the caller holds the
// control.
CFqRichStaticEx *ImplOf(IUnknown *control)
{
    return dynamic_cast<CFqRichStaticEx *>(FqFrameImpl(control));
}

// The tests drive the control through its interface, m_control, and read items, placements and the
// layout count through m_impl, a plain pointer to the same object that m_control keeps alive.
// Placements describe the last layout, so a change has to be followed by Repaint before they are
// read.
class RichStaticExFixture : public MarkupWindowFixture {
protected:
    // The attributes are pasted into XML, so markup in a content value must be escaped by the
    // caller. The default rectangle makes the control 240 by 100 pixels. The closing Repaint means
    // that a test starts with a control that has already been laid out.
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
        // An item has one placement for each piece of it on a row, covering the characters from
        // first up to but not including end. The copies leave the last member empty, so they serve
        // for ranges and rectangles only.
        std::vector<CFqRSPlacement> found;
        for (const CFqRSPlacement &p : m_impl->Placements())
            if (p.item == item && p.first != p.end) // not the empty try at the end of a full row
                found.push_back(CFqRSPlacement{p.item, p.first, p.end, p.rect, {}});
        return found;
    }
    // Placement rectangles count from the control's corner. Adding the control's screen corner and
    // mapping back gives client coordinates: with the control at screen (110, 210) and the client
    // area at (100, 200), a local left of 5 becomes 115 and then 15. The 2 makes MapWindowPoints
    // treat the RECT as two points.
    RECT ClientRectOf(const RECT &local)
    {
        RECT screen = {0, 0, 0, 0};
        m_control->GetScreenRect(&screen);
        RECT r = local;
        OffsetRect(&r, screen.left, screen.top);
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
    // Aims at the item's first piece, in the screen coordinates that real pointer input needs.
    // ASSERT cannot be used in a function that returns a value, so an item without a placement is
    // reported by EXPECT and answered with (0, 0).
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
    // Starts from 0, so a get_rowCount that writes nothing reads as no rows.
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
    // The wrapper stops the test if OpenControl failed, since m_control or m_impl could then be
    // null.
    ASSERT_NO_FATAL_FAILURE(OpenControl("content='Hello &lt;link label=\"L1\"&gt;world&lt;/link&gt;!'"));
    EXPECT_EQ((std::vector<std::wstring>{L"Hello ", L"world", L"!"}), Contents()) << "from markup";
    EXPECT_TRUE(dynamic_cast<CFqRSLinkItemEx *>(m_impl->Item(1)));
    EXPECT_EQ(L"L1", m_impl->Item(1)->Label());

    // All rows run on one control, so each content must also replace the one before it. That gives
    // the malformed row its meaning: it follows a row that left an item, and an empty list shows
    // that the old item went as well.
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
    // In content the element name may have any case, as the first row shows, but here "Link" fails
    // and "link" succeeds. Null attributes are accepted.
    EXPECT_EQ(E_FAIL, m_control->AddItem(CJvBSTR(L"Link"), nullptr)) << "AddItem compares its type exactly";
    EXPECT_EQ(S_OK, m_control->AddItem(CJvBSTR(L"link"), nullptr));
}

// A content of many items is read in node-list steps that grow with the items, not with their square (a
// list read by index walks from the first child).
TEST_F(RichStaticExFixture, ManyItemsAreReadInStepsThatGrowWithTheItems)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl(""));
    // Reading by index would take about n * n / 2 steps: 19,900 for 200 items and 319,600 for 800.
    // The bound of 4 per item allows 800 and 3,200, so a square growth fails at both sizes.
    for (int count : {200, 800}) {
        std::wstring content;
        for (int i = 0; i < count; ++i)
            content += L"<link>" + std::to_wstring(i) + L"</link>";
        XmlNodeListSteps steps;
        // The check on the steps is only an upper limit, which a counter that is not in place
        // would meet with a count of 0. Hence the assertion before the content is set.
        ASSERT_TRUE(steps.Installed());
        SetContent(content);
        ASSERT_EQ(size_t(count), m_impl->ItemCount());
        EXPECT_EQ(std::to_wstring(count - 1), m_impl->Item(count - 1)->GetContent());
        EXPECT_LE(XmlNodeListSteps::Steps(), 4LL * count) << count << " items";
    }
}

TEST_F(RichStaticExFixture, ItemsAnswerRealPointerInput)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl(""));
    SetContent(L"Hello <link label='L1'>world</link>!");
    CComPtr<BagLog> log = LogEventsOf(m_control);
    // Item 1 is the link, between the text items 0 and 2. The point is kept because the events'
    // payload is compared with it further down.
    const POINT world = ScreenCentreOfItem(1);
    ASSERT_TRUE(PlayRealInput({MoveTo(world), LeftDown(), LeftUp(), RightDown(), RightUp()}));
    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(0)), LeftDown(), LeftUp()}));

    // For either button the press event comes first and the click follows at the release. A plain
    // text item answers in the same way as a link, only with an empty label.
    struct Expected {
        int id, index;
        const wchar_t *label, *text;
    } expected[] = {
        {FQEVT_RICHSTATICEX_ITEMLBUTTONDOWN, 1, L"L1", L"world"}, {FQEVT_RICHSTATICEX_ITEMCLICK, 1, L"L1", L"world"},
        {FQEVT_RICHSTATICEX_ITEMRBUTTONDOWN, 1, L"L1", L"world"}, {FQEVT_RICHSTATICEX_ITEMRCLICK, 1, L"L1", L"world"},
        {FQEVT_RICHSTATICEX_ITEMLBUTTONDOWN, 0, L"", L"Hello "},  {FQEVT_RICHSTATICEX_ITEMCLICK, 0, L"", L"Hello "},
    };
    // The log also holds the control's other events. The filter takes the range of ids from
    // ITEMCLICK to ITEMRBUTTONDOWN, so it relies on the four item events lying together between
    // those two.
    std::vector<LoggedEvent> items;
    for (const LoggedEvent &e : log->events)
        if (e.id >= FQEVT_RICHSTATICEX_ITEMCLICK && e.id <= FQEVT_RICHSTATICEX_ITEMRBUTTONDOWN)
            items.push_back(e);
    // The loop below indexes both arrays with the same i, so a different count has to end the test
    // here.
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
    // The content made items 0 to 2, so this link becomes item 3. Its text comes from the
    // "content" entry of the bag, and the Repaint after AddItem gives it the placement that the
    // pointer is aimed at.
    Util::Data::CreateJvData(&attributes);
    attributes->PutString(L"content", L" more");
    attributes->PutString(L"cursor", L"hand");
    ASSERT_EQ(S_OK, m_control->AddItem(CJvBSTR(L"link"), attributes));
    Repaint();
    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(3))}));
    // LoadCursorW with a null instance returns the shared system cursor, so comparing handles is
    // enough.
    EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)), GetCursor());

    // A press outside every item fires nothing.
    RECT screen = {0, 0, 0, 0};
    m_control->GetScreenRect(&screen);
    // The log already holds item events from the clicks above; only entries from this index on
    // belong to the press outside the items. That press lands 3 pixels inside the control's lower
    // right corner, so the control is hit while the short row of text is not.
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
    // LoadBaseConfig takes a path, so the configs are written to a temporary file first. The
    // handle has to be closed before the load, because the file is opened without sharing.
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
    // The item config is set before the content, so it is in place when the links that name no
    // config are made.
    m_control->put_itemConfig(CJvBSTR(L"rsx.green"));
    SetContent(L"<link config='rsx.blue'>first</link> <link>second</link> <link config='rsx.blue, rsx.green'>third</link>");
    ASSERT_EQ(S_OK, m_control->AddLinkItem(CJvBSTR(L" fourth"), CJvBSTR(L"rsx.blue"), CJvBSTR(L"")));
    Repaint();
    // The single spaces between the links are text items of their own: the links are items 0, 2
    // and 4, the spaces 1 and 3, and the link added by AddLinkItem is 5.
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
    // Only some pixels of the colour are asked for, as glyphs cover just part of the rectangle and
    // their smoothed edges mix with the background.
    for (const Case &c : cases) {
        const RECT r = ClientRectOf(PlacementsOf(c.item).front().rect);
        EXPECT_GT(CountWhere(m_hwnd, r, c.colour), 0) << c.what;
    }
    // The agents sit in a manager that the test did not create, so they are removed by name to
    // keep them out of later tests.
    for (const wchar_t *name : {L"rsx.blue", L"rsx.green"})
        agents->RemoveAgent(CJvBSTR(name));
    DeleteFileW(file.c_str());
}

TEST_F(RichStaticExFixture, ItemsFlowIntoRows)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("", "10,10,130,190"));
    // The row is 120 pixels wide. One 40 pixel image fits beside a short text, while the 200 pixel
    // one exceeds any row. The files are deleted only after the last layout that needs them.
    const std::wstring red = WriteSolidBmp(L"fq_rsx_red.bmp", 40, 30, RGB(255, 0, 0));
    const std::wstring wide = WriteSolidBmp(L"fq_rsx_wide.bmp", 200, 10, RGB(0, 0, 255));

    // Words wrap; every row's pieces share its bottom; a word never breaks at a row's end.
    SetContent(L"alpha beta gamma delta epsilon zeta eta theta");
    EXPECT_GE(Rows(), 3);
    for (const CFqRSPlacement &p : m_impl->Placements())
        EXPECT_LE(p.rect.right, 120) << "inside the width";

    // A line feed ends the row after it.
    SetContent(L"ab\ncd");
    // In "ab\ncd" the line feed is character 2, so the first piece is [0, 3) and "cd" begins at 3.
    // The count is asserted because both pieces are indexed below.
    std::vector<CFqRSPlacement> lines = PlacementsOf(0);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(3, lines[0].end) << "the line feed belongs to the first piece";
    EXPECT_EQ(lines[0].rect.bottom, lines[1].rect.top) << "the rest starts the next row";

    // An image wider than the room left moves down; one wider than the row sits alone on it; pieces of
    // different heights align on the row's bottom.
    SetContent(L"tall <image>" + red + L"</image>text<image>" + red + L"</image><image>" + wide + L"</image>");
    // The items are "tall " 0, the first image 1, "text" 2, the second image 3 and the wide image
    // 4.
    std::vector<CFqRSPlacement> first = PlacementsOf(1), second = PlacementsOf(3), alone = PlacementsOf(4);
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    ASSERT_EQ(1u, alone.size());
    EXPECT_EQ(30, first[0].rect.bottom - first[0].rect.top);
    EXPECT_EQ(first[0].rect.bottom, PlacementsOf(0).front().rect.bottom) << "text and image share the bottom";
    EXPECT_EQ(0, second[0].rect.left) << "no room for the second image: the next row";
    EXPECT_EQ(0, alone[0].rect.left);
    EXPECT_GT(alone[0].rect.top, second[0].rect.top) << "the too-wide image on a row of its own";
    // The wide image keeps its 200 pixels and reaches past the 120 pixel row; it is not scaled
    // down to fit.
    EXPECT_EQ(200, alone[0].rect.right - alone[0].rect.left);
    DeleteFileW(red.c_str());
    DeleteFileW(wide.c_str());
}

TEST_F(RichStaticExFixture, MaxRowsLimitsTheRows)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("maxRows='2' autoHeight='true'", "10,10,130,20"));
    SetContent(L"one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    EXPECT_EQ(2, Rows());
    // Placements count from the control's top, so the lowest bottom edge is the height of the
    // rows. With autoHeight the control must take exactly that height in place of the 10 pixels
    // from the markup.
    int bottom = 0;
    for (const CFqRSPlacement &p : m_impl->Placements())
        bottom = std::max(bottom, static_cast<int>(p.rect.bottom));
    SIZE size = {0, 0};
    m_control->get_size(&size);
    EXPECT_EQ(bottom, size.cy) << "the height of two rows";
    // The last piece starts more than 5 characters before the text's end, so words remain that
    // were given no placement.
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
    // The layouts made so far are taken as a baseline, so the checks below count only what each
    // step adds.
    const int built = m_impl->GetLayoutCount();
    for (int i = 0; i < 3; ++i)
        Repaint();
    // Hovering a link changes its colour but not its measurements, so it must not cost a layout.
    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(0))}));
    Repaint();
    EXPECT_EQ(built, m_impl->GetLayoutCount()) << "repaints, measures and a hover reuse the rows";

    SIZE size = {0, 0};
    m_control->get_size(&size);
    // Only the width changes, from 190 to 150. Two repaints follow, yet a single layout is
    // allowed: the first makes the rows and the second has to reuse them.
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
    // Colours are written as hexadecimal alpha, red, green, blue: "FF0000FF" becomes 0xFF0000FF,
    // an opaque blue. The lambda hands back an owning pointer, which lives until the AddItem call
    // it is passed to has returned.
    auto link = [](const wchar_t *text, const wchar_t *normal, const wchar_t *highlight) {
        CComPtr<IJvData> attributes;
        Util::Data::CreateJvData(&attributes);
        attributes->PutString(L"content", text);
        DWORD n = wcstoul(normal, nullptr, 16), h = wcstoul(highlight, nullptr, 16);
        attributes->PutDWORD(L"normalColor", n);
        attributes->PutDWORD(L"highlightColor", h);
        return attributes;
    };
    // The order of the calls fixes the indexes used below: links 0 and 2, the image 1 and the long
    // tail 3. Without wrapping all four stand on one row.
    m_control->AddItem(CJvBSTR(L"link"), link(L"first", L"FF0000FF", L"FFFF0000"));
    m_control->AddImageItem(CJvBSTR(red.c_str()), CJvBSTR(L"pic"), CJvBSTR(L""));
    m_control->AddItem(CJvBSTR(L"link"), link(L"second", L"FF00A000", L"FFFF0000"));
    m_control->AddTextItem(CJvBSTR(L" and a long tail of text that cannot fit into the row at all"), 0xFF000000,
                           nullptr, CJvBSTR(L""), CJvBSTR(L""));
    Repaint();
    const RECT firstLink = ClientRectOf(PlacementsOf(0).front().rect);
    const RECT image = ClientRectOf(PlacementsOf(1).front().rect);
    const RECT secondLink = ClientRectOf(PlacementsOf(2).front().rect);
    // For the links a few pixels of the colour will do, but the image must be exactly red over its
    // whole area, so a scaled, clipped or overpainted image fails.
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
    // One strip covers the last 30 pixels inside the control and the other the 40 just outside it,
    // still within the 400 pixel window. Dark pixels in the first and none in the second show that
    // the tail is cut at the edge.
    const RECT nearEdge = {control.right - 30, control.top, control.right, control.bottom};
    const RECT pastEdge = {control.right, control.top, control.right + 40, control.bottom};
    EXPECT_GT(CountWhere(m_hwnd, nearEdge, IsDark), 0) << "the dots at the edge";
    EXPECT_EQ(0, CountWhere(m_hwnd, pastEdge, IsDark));

    // Both links have the same red highlight colour, so the absence of red in the second shows
    // that the highlight belongs to the hovered item and not to the whole control.
    ASSERT_TRUE(PlayRealInput({MoveTo(ScreenCentreOfItem(0))}));
    EXPECT_GT(CountWhere(m_hwnd, firstLink, IsReddish), 0) << "the hovered link in its highlight colour";
    EXPECT_EQ(0, CountWhere(m_hwnd, secondLink, IsReddish));
    DeleteFileW(red.c_str());
}

// Words of a long text: line feeds now and then, one word longer than a narrow row.
std::wstring LongText(size_t chars)
{
    static const wchar_t *const kWords[] = {L"alpha", L"beta", L"gamma", L"delta", L"epsilon", L"zeta",
                                            L"eta", L"theta", L"iota", L"kappa", L"lambda", L"mu"};
    std::wstring text;
    // Since 5 and 12 share no factor, the index passes through all twelve words before it repeats:
    // 0, 5, 10, 3 and so on. Each 37th word ends in a line feed. The text is the same on every
    // run, and the resize may cut its last word.
    for (size_t i = 0; text.size() < chars; ++i) {
        text += kWords[(i * 5) % 12];
        text += i % 37 == 36 ? L'\n' : L' ';
    }
    text.resize(chars);
    return text;
}

// How the rows were made before a row was broken from where the last one ended: the text layout
// engine laid the whole rest of the text out for every row. Kept here to compare short texts with.
struct RowFit {
    // The index of the first character after this piece, or -1 when the piece reaches the end of
    // the text.
    int next;
    // True when the piece ended at a line end, so that what follows has to start a new row even if
    // there is room left.
    bool newline;
    bool operator==(const RowFit &o) const { return next == o.next && newline == o.newline; }
};

// Gives the expected answers for the comparison test below. It owns neither the font nor the
// device context, so both must outlive it.
class WholeRestReference {
public:
    WholeRestReference(IFqFont *font, HDC dc) : m_font(font), m_dc(dc)
    {
        font->GetHFont(&m_hfont);
    }
    // Places the text from first on in the room left on a row of rowWidth pixels; room equal to
    // rowWidth means that the row is empty. It tries the whole rest on one line, then a
    // word-wrapped layout, then cuts at a line end, and last makes sure that an empty row takes
    // something.
    RowFit Fit(const std::wstring &text, int first, int room, int rowWidth)
    {
        const std::wstring rest = text.substr(first);
        const size_t lineEnd = rest.find_first_of(L"\r\n");
        // Only a rest without a line end may take this short way, because a line end closes the
        // row even when everything after it would fit.
        if (lineEnd == std::wstring::npos && Measure(rest).cx <= room)
            return RowFit{-1, false};
        CFqTextLayout layout;
        layout.SetFont(m_font);
        // On a row that already holds something, a word that is too long is left for the next row;
        // only on an empty row may it be broken.
        layout.SetStopAtLongWord(room < rowWidth);
        RECT area = {0, 0, room, 20};
        int placed = 0;
        // With no room nothing is laid out and placed stays 0, which the steps below treat like a
        // layout in which nothing fitted.
        if (room > 0) {
            HGDIOBJ old = SelectObject(m_dc, m_hfont);
            layout.DrawText(m_dc, CJvStringW(rest.c_str(), static_cast<int>(rest.size())), CJvStringW(), 0, area,
                            DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX, 1, 0);
            SelectObject(m_dc, old);
            placed = layout.GetLaidOutLength();
        }
        bool newline = false;
        // The layout got as far as the line end, so the piece stops there and takes the line end
        // with it, even if more was laid out. In "ab\ncd" the line end is at 2 and placed becomes
        // 3; a carriage return with its line feed adds 2.
        if (lineEnd != std::wstring::npos && placed >= static_cast<int>(lineEnd)) {
            newline = true;
            placed = static_cast<int>(lineEnd) +
                     FqLineEndLength(rest.c_str(), static_cast<int>(rest.size()), static_cast<int>(lineEnd));
        }
        // An empty row must take at least one character, or the same position would be tried for
        // ever. A surrogate pair or a letter with its combining mark counts as one, so placed may
        // become 2. On a partly filled row placed stays 0 and next equals first: the item is tried
        // again on the next row.
        if (placed < 1 && room >= rowWidth) {
            std::vector<BYTE> starts;
            FqCharStarts(rest.c_str(), static_cast<int>(rest.size()), starts);
            placed = 1;
            while (placed < static_cast<int>(rest.size()) && !starts[placed])
                ++placed; // one whole character
        }
        // A piece that uses up the text is reported as -1, also when it ends in a line end: for
        // the text "\n", placed is 1 and the result is -1 with newline true.
        const int next = first + placed >= static_cast<int>(text.size()) ? -1 : first + placed;
        return RowFit{next, newline};
    }
    // Measures a piece on a single line. A piece that is nothing but a line end is measured as the
    // letter j instead, so a blank line gets the height of a line of text.
    SIZE Measure(std::wstring piece)
    {
        if (!piece.empty() && FqLineEndLength(piece.c_str(), static_cast<int>(piece.size()), 0) ==
                                  static_cast<int>(piece.size()))
            piece = L"j";
        CFqTextLayout layout;
        layout.SetFont(m_font);
        RECT area = {0, 0, 0, 0};
        HGDIOBJ old = SelectObject(m_dc, m_hfont);
        layout.DrawText(m_dc, CJvStringW(piece.c_str(), static_cast<int>(piece.size())), CJvStringW(), 0, area,
                        DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE, 0, 0);
        SelectObject(m_dc, old);
        return SIZE{area.right - area.left, area.bottom - area.top};
    }

private:
    IFqFont *m_font; // borrowed
    HDC m_dc;
    HFONT m_hfont = nullptr;
};

// Rows broken from where the last one ended place every piece where laying out the whole rest placed
// it: from every character of texts of words, line ends (line feeds alone, doubled, after a carriage
// return, lone carriage returns), spaces at a row's start, digits and punctuation, Chinese, combining
// marks, surrogate pairs, Hebrew after Latin, a word longer than the row, at row widths from one pixel
// up, on an empty row and on a row already holding something.
TEST_F(RichStaticExFixture, RowsAreThoseOfTheWholeRestLayout)
{
    // The control is opened only to supply the frame that the text item is made with; the item is
    // then called directly, without the control's own layout.
    ASSERT_NO_FATAL_FAILURE(OpenControl(""));
    CComPtr<IFqFrame> frame;
    frame.QueryFrom(m_control);
    CFqRSTextItem item(frame, nullptr);
    CComPtr<IFqFont> font = NewItemFont();
    item.SetFont(font);
    CFqMeasureDC dc;
    WholeRestReference reference(font, dc.Get());
    const std::wstring texts[] = {
        L"alpha beta gamma delta epsilon zeta eta theta",
        L"ab\ncd\n\nef gh\r\nij   kl",
        L"  leading spaces and trailing   ",
        L"pneumonoultramicroscopicsilicovolcanoconiosis is long",
        L"12345678901234567890, (one) [two] {three}; four: five! six? 3.14159",
        L"\x4E2D\x6587\x6587\x5B57 mixed \x6C49\x5B57text\x3002\x5B8C",
        L"\n",
        L"x",
        L"one two\rthree four five six\r\rseven",
        L"caf\x65\x0301s and \xD83D\xDE00\xD83D\xDE01\xD83D\xDE02 done",
        L"latin words \x05E9\x05DC\x05D5\x05DD \x05E2\x05D5\x05DC\x05DD \x05D8\x05D5\x05D1 end",
    };
    // The narrowest rooms force the rule of one whole character, while the widest can hold some of
    // the texts in a single piece.
    const int rooms[] = {1, 9, 13, 40, 101, 240};
    for (const std::wstring &text : texts) {
        item.SetContent(text);
        // Rows and pieces begin and end between whole characters and line ends.
        std::vector<BYTE> bounds;
        FqCharStarts(text.c_str(), static_cast<int>(text.size()), bounds);
        // A carriage return and its line feed form one line end, so the position between them is
        // no valid start for a piece.
        for (size_t i = 1; i < text.size(); ++i)
            if (text[i - 1] == L'\r' && text[i] == L'\n')
                bounds[i] = 0;
        // The first row width makes the row empty, the second leaves it with 50 pixels already
        // used. The two take different branches for a word that is too long.
        for (int room : rooms)
            for (int rowWidth : {room, room + 50}) {
                for (int first = 0; first < static_cast<int>(text.size()); ++first) {
                    if (!bounds[first])
                        continue;
                    RowFit got = {0, false};
                    // The item holds the whole text and is given a start index, while the
                    // reference cuts the rest out itself. Equal results mean that starting in the
                    // middle of the text does not change where a row breaks.
                    item.Fit(first, dc.Get(), RECT{0, 0, room, 20}, rowWidth, &got.next, &got.newline);
                    const RowFit want = reference.Fit(text, first, room, rowWidth);
                    EXPECT_TRUE(want == got) << "text " << testing::PrintToString(text) << " from " << first
                                             << ", room " << room << " of " << rowWidth << ": next " << got.next
                                             << " (want " << want.next << "), newline " << got.newline;
                }
            }
        // Goes through each pair of valid bounds, the empty piece with first equal to end
        // included, so that widths and heights are compared for pieces that no row above would
        // produce.
        for (int first = 0; first < static_cast<int>(text.size()); ++first)
            for (int end = first; end <= static_cast<int>(text.size()); ++end) {
                if (!bounds[first] || !bounds[end])
                    continue;
                // An end at the text's end is passed as -1, the same marker that Fit gives for it.
                const SIZE got = item.Measure(first, end == static_cast<int>(text.size()) ? -1 : end, dc.Get());
                const SIZE want = reference.Measure(text.substr(first, end - first));
                EXPECT_TRUE(want.cx == got.cx && want.cy == got.cy)
                    << "text " << testing::PrintToString(text) << " [" << first << ", " << end << "): " << got.cx
                    << "x" << got.cy << ", want " << want.cx << "x" << want.cy;
            }
    }
}

// A long text is shaped once, not once per row: the calls into the shaping and measuring functions
// that a layout makes do not grow with its rows, and a row limit of one makes no more of them.
TEST_F(RichStaticExFixture, ALongTextTakesABoundedNumberOfMeasurements)
{
    ASSERT_NO_FATAL_FAILURE(OpenControl("", "10,10,250,110"));
    CImportCallCounter counter;
    // The limits below are upper ones, so the counter must be in place for them to mean anything.
    ASSERT_TRUE(counter.Install({"usp10.dll", "gdi32.dll"}));
    TestDeadline deadline(120000, "laying out long texts");
    const std::wstring text = LongText(3000);
    // Setting the content again makes the control lay it out afresh rather than reuse rows from
    // the previous call. The counter is reset after that, so only calls made inside CalcSize
    // count. What comes back through rows is the lowest bottom edge in pixels, a measure of how
    // many rows there are and not their number.
    auto callsAt = [&](int width, int *rows) {
        m_control->put_content(CJvBSTR(text.c_str()));
        counter.Reset();
        SIZE size = {0, 0};
        m_impl->CalcSize(width, -1, &size);
        const unsigned long calls = counter.Calls("ScriptShape") + counter.Calls("ScriptPlace") +
                                    counter.Calls("ScriptItemize") + counter.Calls("ScriptBreak") +
                                    counter.Calls("GetTextExtentExPointW") + counter.Calls("GetTextExtentPoint32W");
        *rows = 0;
        for (const CFqRSPlacement &p : m_impl->Placements())
            *rows = std::max(*rows, static_cast<int>(p.rect.bottom));
        return calls;
    };
    int wideBottom = 0, narrowBottom = 0;
    // The frame is 240 pixels wide; asking for 239 keeps CalcSize from answering with rows it
    // already has.
    const unsigned long wide = callsAt(239, &wideBottom); // not the frame's width: laid out here
    const unsigned long narrow = callsAt(40, &narrowBottom);
    // Guards the comparison that follows: equal call counts say something only if the narrow
    // layout really has many more rows.
    EXPECT_GT(narrowBottom, 3 * wideBottom) << "more rows at 40 pixels";
    EXPECT_LE(narrow, wide + 4) << "calls at 239 pixels: " << wide;

    // The same text and width as the first measurement, now limited to one row, so a limit that
    // costs extra measuring would show up here.
    m_control->put_maxRows(1);
    int oneRow = 0;
    EXPECT_LE(callsAt(239, &oneRow), wide + 4) << "one row";
    int rows = 0;
    m_control->get_rowCount(&rows);
    EXPECT_EQ(1, rows);
}

// Log lines written after it was made, read back from a private log folder.
class LogLines {
public:
    // The folder's name holds the process id, so test processes running side by side do not count
    // each other's lines. The directory is switched before the first count, which makes the
    // baseline come from this folder.
    explicit LogLines(const char *text) : m_text(text)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"fq_rsx_log_" + std::to_wstring(GetCurrentProcessId());
        JvLog::SetLogDirectory(m_folder.c_str());
        m_before = CountAll();
    }
    // The order matters: the log is closed so that its files can be deleted, and logging is
    // pointed away from the folder before that is removed, which works only once it is empty.
    ~LogLines()
    {
        JvLog::Close();
        ForEachLog([](const std::wstring &path) { DeleteFileW(path.c_str()); });
        JvLog::SetLogDirectory(nullptr);
        RemoveDirectoryW(m_folder.c_str());
    }
    int Count() { return CountAll() - m_before; }

private:
    // Calls visit with the full path of each log file. A folder without one, or no folder at all,
    // means no calls and so a count of 0.
    template <class Visit> void ForEachLog(Visit visit)
    {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((m_folder + L"\\*.log").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do
            visit(m_folder + L"\\" + found.cFileName);
        while (FindNextFileW(find, &found));
        FindClose(find);
    }
    int CountAll()
    {
        // Closing the log first gets its lines into the files before they are read. The count is
        // also taken in the constructor, so the log has to accept lines again after a Close.
        JvLog::Close();
        int n = 0;
        ForEachLog([&](const std::wstring &path) {
            std::ifstream file(path.c_str());
            std::string line;
            // A line counts once, however often the text occurs in it.
            while (std::getline(file, line))
                n += line.find(m_text) != std::string::npos ? 1 : 0;
        });
        return n;
    }

    std::string m_text;
    std::wstring m_folder;
    int m_before = 0;
};

// What a content may hold is bounded: text past 65,536 characters is cut, items past it are dropped,
// a content's markup past a megabyte is refused whole; each with one log line.
TEST_F(RichStaticExFixture, ContentPastTheBoundIsCutWithALogLine)
{
    // Two rows are enough to show that a cut content is still laid out, while the limit keeps the
    // layout of 65,536 characters short.
    ASSERT_NO_FATAL_FAILURE(OpenControl("maxRows='2'"));
    TestDeadline deadline(120000, "contents past the bound");
    const size_t kHeld = 1 << 16;
    struct Case {
        const char *what;
        std::wstring content;
        size_t items;      // items kept
        size_t firstChars; // characters of the first item
        int logLines;
    };
    // Each entity takes 6 characters, so this is 1,800,000 characters of markup for 300,000
    // characters of text. The size of the markup is what gets it refused, which is why no item is
    // left, unlike the plain long text that is only cut.
    std::wstring entities;
    for (int i = 0; i < 300000; ++i)
        entities += L"&#x41;";
    // At 7 characters each, the 65,636 links come to 459,452 characters, below the limit for
    // markup. The limit on the number of items is therefore the one that this row meets.
    std::wstring links;
    for (size_t i = 0; i < kHeld + 100; ++i)
        links += L"<link/>";
    const Case cases[] = {
        {"a text within the bound", std::wstring(kHeld, L'a'), 1, kHeld, 0},
        {"a text past the bound is cut", std::wstring(kHeld + 5000, L'a'), 1, kHeld, 1},
        {"the items after a full one are dropped", L"<text>" + std::wstring(kHeld, L'b') + L"</text><link>c</link>",
         1, kHeld, 1},
        {"empty items count one each", links, kHeld, 0, 1},
        {"300,000 characters written as entities: the markup is refused", entities, 0, 0, 1},
    };
    for (const Case &c : cases) {
        // Made anew for each row and before the content is set, so that it counts only the lines
        // of this row.
        LogLines log("RichStaticEx");
        SetContent(c.content);
        EXPECT_EQ(c.items, m_impl->ItemCount()) << c.what;
        if (c.items > 0 && m_impl->ItemCount() > 0) {
            EXPECT_EQ(c.firstChars, m_impl->Item(0)->GetContent().size()) << c.what;
        }
        EXPECT_EQ(c.logLines, log.Count()) << c.what;
        // The row of empty links has no text to fill two rows and the refused markup has no items,
        // so the row count is checked only where the first item holds characters.
        if (c.firstChars > 0) {
            EXPECT_EQ(2, Rows()) << c.what << ": laid out";
        }
    }
}

// A control is laid out once before its first paint, from markup or given its content later.
TEST_F(RichStaticExFixture, OneLayoutBeforeTheFirstPaint)
{
    ASSERT_NO_FATAL_FAILURE(
        OpenControl("content='Hello &lt;link label=\"L1\"&gt;world&lt;/link&gt;! and more words to wrap'"));
    // OpenControl has already opened the window and repainted, so a second layout on the way to
    // the first paint would show here as 2.
    EXPECT_EQ(1, m_impl->GetLayoutCount()) << "from markup";

    // This control is in no window. It gets its size and content through the interface and a
    // hand-made paint message on a canvas, so no window activity can add a layout of its own.
    CComPtr<IFqRichStaticEx> fresh;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqRichStaticEx, fresh));
    fresh->put_size(SIZE{120, 20});
    fresh->put_content(CJvBSTR(L"Item 1: read the <link>terms</link> of use"));
    CFqRichStaticEx *impl = ImplOf(fresh);
    ASSERT_TRUE(impl);
    HPCANVAS canvas = CreateCanvas(120, 20, 0);
    tagPaintArg paint;
    FqInitFrameMsg(&paint, FQMSG_PAINT);
    // The canvas and the paint rectangle have the size given to the control, so the paint covers
    // all of it and has no cause to lay it out for another width.
    paint.hCanvas = reinterpret_cast<HANDLE>(canvas);
    paint.rcPaint = RECT{0, 0, 120, 20};
    BOOL handled = FALSE, route = TRUE;
    LRESULT result = 0;
    CComPtr<IFqFrame> self;
    self.QueryFrom(fresh);
    impl->HandleFrameMsg(self, reinterpret_cast<tagBaseArg *>(&paint), &handled, &result, &route);
    EXPECT_EQ(1, impl->GetLayoutCount()) << "a content given in code";
    EXPECT_FALSE(impl->Placements().empty());
    DeleteCanvas(canvas);
    // No window takes this control down, so the test ends its life itself, once the count and the
    // placements have been read.
    self->Uninit();
}

} // namespace
