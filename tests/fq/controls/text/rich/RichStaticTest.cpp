// The rich static from markup in a real window, driven by real pointer input (SendInput): links by
// text and by range with their hit areas, hand cursor, colours of the three states and the click event
// with its payload; the single line with its end ellipsis and the line limit; a repaint and a hover
// reuse the last layout, only a new width or text lays the text out again; the markup message box
// passes a rich static's link click on as its own event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/text/rich/CFqRichStatic.h"
#include "controls/text/rich/CFqRSTextDrawer.h"
#include "fq/FqEventIds.h"
#include "windows/CFqMessageBox.h"
#include "FqRichStatic.h"
#include "../../basic/ControlsTestSupport.h"
#include "RichStaticTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

const char kLinkItems[] =
    "<RSLinkItem text='terms' color='#FF0000FF' colorMouseOn='#FFFF0000' colorLButtonDown='#FF00C000'/>"
    "<RSLinkItem posMode='true' pos='15,18' id='here-id' color='#FF0000FF' colorMouseOn='#FFFF0000'"
    " colorLButtonDown='#FF00C000'/>";

CFqRichStatic *ImplOf(IUnknown *control)
{
    return dynamic_cast<CFqRichStatic *>(FqFrameImpl(control));
}

class RichStaticFixture : public MarkupWindowFixture {
protected:
    void OpenStatic(const std::string &attributes, const std::string &children = "", const char *rect = "10,10,390,60")
    {
        m_markup = "<Win name='main' rect='0,0,400,160'>"
                   "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                   "<RichStatic name='rs' rect='" + std::string(rect) + "' " + attributes + ">"
                   "<children>" + children + "</children></RichStatic>"
                   "</children></Win>";
        Open(m_markup.c_str(), 400, 160);
        m_static = Find<IFqRichStatic>(L"rs");
        ASSERT_TRUE(m_static);
        m_impl = ImplOf(m_static);
        ASSERT_TRUE(m_impl);
        Repaint();
    }
    // The occurrence-th run (0-based) whose key is the link text.
    const CFqRSRun *LinkRun(const std::wstring &key, int occurrence = 0)
    {
        const CFqRSLayout &layout = m_impl->Layout();
        for (size_t i = 0; i < layout.GetRunCount(); ++i) {
            const CFqRSRun *run = layout.GetRun(i);
            if (run->key == key && !run->pieces.empty() && occurrence-- == 0)
                return run;
        }
        return nullptr;
    }
    // A piece's rectangle in the window's client coordinates and its centre on the screen.
    RECT ClientRectOf(const CFqRSPiece &piece)
    {
        RECT screen = {0, 0, 0, 0};
        m_static->GetScreenRect(&screen);
        RECT r = piece.rect;
        OffsetRect(&r, screen.left, screen.top);
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
    POINT ScreenCentreOf(const CFqRSPiece &piece)
    {
        RECT r = ClientRectOf(piece);
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(m_hwnd, &p);
        return p;
    }
    POINT OverLink(const std::wstring &key, int occurrence = 0)
    {
        const CFqRSRun *run = LinkRun(key, occurrence);
        EXPECT_TRUE(run) << "no placed link run for the key";
        return run ? ScreenCentreOf(run->pieces.front()) : POINT{0, 0};
    }
    int LayoutCount() { return m_impl->Layout().GetLayoutCount(); }

    std::string m_markup;
    CComPtr<IFqRichStatic> m_static;
    CFqRichStatic *m_impl = nullptr;
};

TEST_F(RichStaticFixture, LinksAnswerRealPointerInput)
{
    ASSERT_NO_FATAL_FAILURE(OpenStatic("text='Read the terms here now or the terms again'", kLinkItems));
    CComPtr<BagLog> log = LogEventsOf(m_static);
    ASSERT_TRUE(LinkRun(L"terms", 0) && LinkRun(L"terms", 1)) << "both occurrences of the text link";
    ASSERT_TRUE(LinkRun(L"here")) << "the range 15..18";
    const RECT firstTerms = ClientRectOf(LinkRun(L"terms", 0)->pieces.front());
    const RECT secondTerms = ClientRectOf(LinkRun(L"terms", 1)->pieces.front());
    const HCURSOR hand = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));

    EXPECT_GT(CountWhere(m_hwnd, firstTerms, IsBluish), 0) << "a link in its normal colour";
    EXPECT_EQ(0, CountWhere(m_hwnd, firstTerms, IsReddish));

    ASSERT_TRUE(PlayRealInput({MoveTo(OverLink(L"terms"))}));
    EXPECT_EQ(hand, GetCursor()) << "the hand over a link";
    EXPECT_GT(CountWhere(m_hwnd, firstTerms, IsReddish), 0) << "the hovered link in its mouse-on colour";
    EXPECT_EQ(0, CountWhere(m_hwnd, secondTerms, IsReddish)) << "only the run under the pointer is hovered";

    RECT screen = {0, 0, 0, 0};
    m_static->GetScreenRect(&screen);
    const POINT plain = {screen.left + 3, screen.top + 7}; // over "Read"
    ASSERT_TRUE(PlayRealInput({MoveTo(plain)}));
    EXPECT_NE(hand, GetCursor()) << "no hand over plain text";
    EXPECT_EQ(0, CountWhere(m_hwnd, firstTerms, IsReddish)) << "the link left is normal again";

    // A press shows the button-down colour, sunk one pixel right and down.
    ASSERT_TRUE(PlayRealInput({MoveTo(OverLink(L"terms")), LeftDown()}));
    RECT sunk = firstTerms;
    OffsetRect(&sunk, 1, 1);
    EXPECT_GT(CountWhere(m_hwnd, sunk, IsGreenish), 0) << "the pressed colour";
    ASSERT_TRUE(PlayRealInput({LeftUp()}));

    ASSERT_TRUE(PlayRealInput({MoveTo(OverLink(L"here")), LeftDown(), LeftUp()}));
    // Pressed on one link, released on another: nothing.
    ASSERT_TRUE(PlayRealInput({MoveTo(OverLink(L"terms", 1)), LeftDown(), MoveTo(OverLink(L"here")), LeftUp()}));
    // Pressed on a link, released over plain text: nothing.
    ASSERT_TRUE(PlayRealInput({MoveTo(OverLink(L"terms")), LeftDown(), MoveTo(plain), LeftUp()}));

    const std::vector<LoggedEvent> clicks = log->Of(FQEVT_RICHSTATIC_LINKCLICK);
    ASSERT_EQ(2u, clicks.size());
    EXPECT_EQ(L"terms", clicks[0].text);
    EXPECT_FALSE(clicks[0].hasId) << "a text link carries no id";
    EXPECT_EQ(L"here", clicks[1].text);
    EXPECT_TRUE(clicks[1].hasId);
    EXPECT_EQ(L"here-id", clicks[1].textId);
}

TEST_F(RichStaticFixture, SingleLineEndsInAnEllipsisAndLineLimitCutsRows)
{
    const std::wstring text = L"one two three four five six seven eight nine ten eleven twelve thirteen";
    struct Case {
        const char *name;
        std::string attributes;
        const char *rect;
        int lines;
        bool restOnLastPiece;
    } cases[] = {
        {"single line with the ellipsis", "singleLine='true' endEllipsis='true'", "10,10,160,50", 1, true},
        {"single line without it", "singleLine='true'", "10,10,160,50", 1, false},
        {"a line limit of two", "lineLimit='2' autoHeight='true'", "10,10,160,20", 2, false},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenStatic(c.attributes + " text='" + std::string(text.begin(), text.end()) + "'",
                                           "", c.rect));
        const CFqRSLayout &layout = m_impl->Layout();
        std::vector<int> tops;
        std::wstring placed;
        const CFqRSPiece *last = nullptr;
        for (size_t i = 0; i < layout.GetRunCount(); ++i)
            for (const CFqRSPiece &piece : layout.GetRun(i)->pieces) {
                if (tops.empty() || tops.back() != piece.rect.top)
                    tops.push_back(piece.rect.top);
                last = &piece;
            }
        EXPECT_EQ(static_cast<size_t>(c.lines), tops.size()) << c.name;
        ASSERT_TRUE(last) << c.name;
        const std::wstring tail = L"thirteen";
        const bool endsWithRest = last->text.size() >= tail.size() &&
                                  last->text.compare(last->text.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_EQ(c.restOnLastPiece, endsWithRest) << c.name << ": the unplaced text follows the last piece";
        if (c.restOnLastPiece) {
            EXPECT_LE(last->rect.right, 150) << c.name << ": the piece keeps its rectangle, so the text is cut";
        }
        if (c.lines == 2) {
            SIZE size = {0, 0};
            m_static->get_size(&size);
            EXPECT_EQ(2 * (15 + 1), size.cy) << c.name << ": the height cut to two lines of 15 plus one";
        }
        TearDown();
    }
}

TEST_F(RichStaticFixture, RepaintsAndHoverReuseTheLayout)
{
    std::wstring longText;
    for (int i = 0; i < 60; ++i)
        longText += L"word" + std::to_wstring(i) + L" ";
    longText += L"terms";
    ASSERT_NO_FATAL_FAILURE(OpenStatic("autoHeight='true' text='" + std::string(longText.begin(), longText.end()) +
                                           "'",
                                       kLinkItems, "10,10,300,20"));
    const int built = LayoutCount();
    EXPECT_GE(built, 1);
    SIZE size = {0, 0};
    m_static->get_size(&size);
    EXPECT_GT(size.cy, 4 * 15) << "an auto-height text of many lines";

    for (int i = 0; i < 3; ++i)
        Repaint();
    ASSERT_TRUE(PlayRealInput({MoveTo(OverLink(L"terms"))}));
    Repaint();
    EXPECT_EQ(built, LayoutCount()) << "repaints, measures and a hover reuse the layout";

    m_static->put_size(SIZE{200, size.cy});
    Repaint();
    Repaint();
    EXPECT_EQ(built + 1, LayoutCount()) << "a new width: one layout, its measure and paints share it";

    m_static->put_text(CJvBSTR(L"a short text now"));
    Repaint();
    Repaint();
    EXPECT_EQ(built + 2, LayoutCount()) << "a new text: one layout";
    m_static->get_size(&size);
    EXPECT_EQ(15 + 1, size.cy) << "one line of 15 plus one";

    CComPtr<IFqFont> font;
    Util::Fq::CreateObject(IID_IFqFont, font);
    ASSERT_TRUE(font);
    font->put_height(24.0);
    m_static->put_textFont(font);
    Repaint();
    EXPECT_EQ(built + 3, LayoutCount()) << "a new font: one layout";
    m_static->get_size(&size);
    EXPECT_GT(size.cy, 15 + 1) << "the control grows to the font";
    EXPECT_EQ(0, (size.cy - 1) % (24 + 1)) << "lines of the font's 24 plus one";
}

// A long text is fitted line by line from where the last line ended: the characters handed to the
// font string to be measured stay within a few times the text's length (fitting the whole rest of the
// text again for every line measured it once per line), and the drawer's size cache keeps the words,
// not the rest of the text after every line. Words at 240 pixels, digits at 13 (each a token of its
// own, one per line), in an auto-height control that takes every line.
TEST_F(RichStaticFixture, ALongTextIsMeasuredAboutOnce)
{
    std::wstring words, digits;
    static const wchar_t *const kWords[] = {L"lorem", L"ipsum", L"dolor", L"sit", L"amet", L"consectetur",
                                            L"adipiscing", L"elit", L"sed", L"do", L"eiusmod", L"tempor"};
    for (size_t i = 0; words.size() < 16384; ++i)
        words += std::wstring(kWords[(i * 7) % 12]) + L" ";
    for (int i = 0; digits.size() < 3000; ++i) // a line each: within the 60,000 pixels of an open height
        digits += std::to_wstring(i % 10);
    const struct {
        const char *what;
        const char *rect;
        const std::wstring &text;
        int minLines;
    } cases[] = {
        {"16 KB of words at 240 pixels", "10,10,250,20", words, 16384 / 50},
        {"3,000 digits at 13 pixels", "10,10,23,20", digits, 3000 / 2},
    };
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenStatic("autoHeight='true'", "", c.rect));
        m_static->put_text(CJvBSTR(c.text.c_str()));
        SIZE size = {0, 0};
        m_static->get_size(&size); // laid out to measure the auto height
        Repaint();
        const CFqRSLayout &layout = m_impl->Layout();
        auto *drawer = dynamic_cast<CFqRSTextDrawer *>(layout.FindDrawer(std::wstring(), 0));
        ASSERT_TRUE(drawer) << c.what;
        size_t placed = 0;
        for (size_t i = 0; i < layout.GetRunCount(); ++i)
            for (const CFqRSPiece &piece : layout.GetRun(i)->pieces)
                placed += piece.text.size();
        EXPECT_EQ(c.text.size(), placed) << c.what << ": every character placed";
        EXPECT_GT(size.cy, c.minLines * 15) << c.what << ": lines";
        EXPECT_LE(drawer->MeasuredChars(), 3 * c.text.size() * static_cast<size_t>(LayoutCount()))
            << c.what << ", " << LayoutCount() << " layouts";
        EXPECT_LT(drawer->KeptChars(), c.text.size() / 4) << c.what << ": characters kept by the size cache";
        TearDown();
    }
}

TEST_F(RichStaticFixture, SettersAnswerAsDocumented)
{
    ASSERT_NO_FATAL_FAILURE(OpenStatic("text='ab&#13;&#10;cd' noReturn='true'"));
    CJvBSTR text;
    ASSERT_EQ(S_OK, m_static->get_text(&text));
    EXPECT_STREQ(L"ab\ncd", text.GetString()) << "the markup text is normalised before noReturn is read";
    m_static->put_text(CJvBSTR(L"ab\r\ncd"));
    text.Empty();
    m_static->get_text(&text);
    EXPECT_STREQ(L"ab\r\ncd", text.GetString()) << "a later text keeps its returns";
    EXPECT_EQ(S_OK, m_static->get_text(nullptr));
    EXPECT_EQ(E_FAIL, m_static->get_noReturn(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_static->AddLinkItem(nullptr));
    EXPECT_EQ(S_OK, m_static->AddLinkText(CJvBSTR(L"not there"), TRUE)) << "a link that matches nothing";
    EXPECT_EQ(S_OK, m_static->AddLinkRange(5, 2, TRUE, CJvBSTR(L"x")));

    int height = 0;
    CComPtr<IFqFont> font;
    Util::Fq::CreateObject(IID_IFqFont, font);
    ASSERT_TRUE(font);
    font->put_height(20.0);
    m_static->put_lineHeight(15);
    m_static->AddLinkText(CJvBSTR(L"cd"), TRUE);
    m_static->SetLinkFont(CJvBSTR(L"cd"), font, 2);
    m_static->get_lineHeight(&height);
    EXPECT_EQ(21, height) << "a 20-pixel font in any state makes the lines 21 high";
    m_static->put_lineHeight(-4);
    m_static->get_lineHeight(&height);
    EXPECT_EQ(21, height) << "a negative height is ignored";
}

// A null out pointer: E_INVALIDARG from every getter of the rich static and its link item, but the two
// with answers of their own.
TEST_F(RichStaticFixture, GettersAnswerANullOutPointerEachAsDocumented)
{
    ASSERT_NO_FATAL_FAILURE(OpenStatic("text='ab'"));
    IFqRichStatic *s = m_static; // borrowed
    struct Case {
        const char *name;
        HRESULT answer, expected;
    } cases[] = {
        {"endEllipsis", s->get_endEllipsis(nullptr), E_INVALIDARG},
        {"handCursor", s->get_handCursor(nullptr), E_INVALIDARG},
        {"singleLine", s->get_singleLine(nullptr), E_INVALIDARG},
        {"lineHeight", s->get_lineHeight(nullptr), E_INVALIDARG},
        {"text", s->get_text(nullptr), S_OK},
        {"noReturn", s->get_noReturn(nullptr), E_FAIL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, c.answer) << c.name;

    CComPtr<IFqRSLinkItem> item;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqRSLinkItem, item));
    int first = 0;
    const HRESULT items[] = {item->get_text(nullptr),        item->get_pos(&first, nullptr),
                             item->get_posMode(nullptr),     item->get_color(nullptr),
                             item->get_colorMouseOn(nullptr), item->get_font(nullptr),
                             item->get_fontLButtonDown(nullptr), item->get_id(nullptr),
                             item->get_sink(nullptr)};
    for (size_t i = 0; i < sizeof(items) / sizeof(items[0]); ++i)
        EXPECT_EQ(E_INVALIDARG, items[i]) << "link item getter " << i;
    item->Detach();
}

// The markup message box hears the rich statics placed in it and passes their link clicks on.
TEST_F(RichStaticFixture, MessageBoxPassesALinkClickOn)
{
    const char markup[] = "<MessageBox name='box' rect='0,0,320,200'><children>"
                          "<RichStatic name='help' rect='10,10,300,40' text='Open the help page'><children>"
                          "<RSLinkItem text='help' color='#FF0000FF' colorMouseOn='#FFFF0000'"
                          " colorLButtonDown='#FF00C000'/>"
                          "</children></RichStatic></children></MessageBox>";
    // A popup makes its window when it attaches: the built box is on the screen already.
    CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, m_scope.Build(markup, &root));
    CComQIPtr<IFqMessageBox> box(root);
    ASSERT_TRUE(box);
    HWND hwnd = nullptr;
    box->GetHwnd(&hwnd);
    ASSERT_TRUE(IsWindow(hwnd));
    box->put_location(POINT{kLeft, kTop});
    box->SetShowState(SW_SHOWNORMAL);
    m_hwnd = hwnd;
    PumpMessages();
    CComPtr<IFqElement> found;
    box->FindElementByName(CJvBSTR(L"help"), &found);
    m_static = CComQIPtr<IFqRichStatic>(found);
    ASSERT_TRUE(m_static);
    m_impl = ImplOf(m_static);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    CComPtr<BagLog> log = LogEventsOf(box);
    ASSERT_TRUE(PlayRealInput({MoveTo(OverLink(L"help")), LeftDown(), LeftUp()}));
    const std::vector<LoggedEvent> links = log->Of(FQEVT_MSGBOX_LINKCLICK);
    ASSERT_EQ(1u, links.size());
    EXPECT_EQ(L"help", links[0].text) << "the rich static's bag, unchanged";
    EXPECT_TRUE(log->Of(FQEVT_MSGBOX_BUTTONCLICK).empty());
    box->Detach();
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    PumpMessages();
}

} // namespace
