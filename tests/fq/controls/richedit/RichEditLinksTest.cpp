// Links in the rich edit element, clicked with real pointer input: the link messages and clicks with
// their payloads, a drag that selects is no click, once-click links, links kept in step with inserts
// and deletes, removal, and the link colour read back.
#include "RichEditTestSupport.h"

using atl::CComPtr;

namespace {

const GUID kLinkA = {0x5A1C0E11, 0x2B3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
const GUID kLinkB = {0x5A1C0E12, 0x2B3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF8}};
const COLORREF kLinkBlue = RGB(0x00, 0x72, 0xC1);

class RichEditLinks : public RichEditFixture {
protected:
    // "see " then a link, then " and " and a second link; the cookies of both.
    void OpenWithLinks(IJvData *dataA = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
        SetText(L"see ");
        m_edit->SetSel(4, 4);
        ASSERT_EQ(S_OK, m_edit->InsertLink(atl::CComBSTR(L"first link"), kLinkA, dataA, nullptr, &m_a));
        m_edit->InsertText(atl::CComBSTR(L" and "), nullptr);
        ASSERT_EQ(S_OK, m_edit->InsertLink(atl::CComBSTR(L"second"), kLinkB, nullptr, nullptr, &m_b));
        m_edit->InsertText(atl::CComBSTR(L" end"), nullptr);
        m_log->events.clear();
    }
    // A client point inside the character at position.
    POINT Inside(int position)
    {
        POINT a = CharPoint(position), b = CharPoint(position + 1);
        return {(a.x + b.x) / 2, a.y + 5};
    }
    std::vector<int> LinkMessages()
    {
        std::vector<int> messages;
        for (const auto &e : m_log->events) {
            int msg = 0;
            if (e.first == FQEVT_RICHEDIT_LINKMSG && e.second && SUCCEEDED(e.second->GetInt(L"dwMsg", &msg)) &&
                msg != WM_MOUSEMOVE && msg != WM_SETCURSOR)
                messages.push_back(msg);
        }
        return messages;
    }

    DWORD m_a = 0, m_b = 0;
};

TEST_F(RichEditLinks, LinksTakeTheLinkColourAndTypingAfterThemDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithLinks());
    EXPECT_EQ(L"see first link and second end", Text());
    EXPECT_EQ(m_a + 1, m_b) << "cookies in insertion order";
    // The services paint link runs in the host's hot-light colour (pure blue); the run's own colour is
    // the link blue.
    auto blue = [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 90 && GetGValue(c) < 140; };
    EXPECT_GT(CountWhere(kEditRect, blue), 30) << "the links are painted blue";
    const RECT before = {kEditRect.left, kEditRect.top, kEditRect.left + CharPoint(4).x - 10, kEditRect.top + 20};
    EXPECT_EQ(0, CountWhere(before, blue)) << "the plain text before them is not";
    struct Case {
        int position;
        bool link;
    } cases[] = {{1, false}, {4, true}, {13, true}, {15, false}, {19, true}, {26, false}};
    for (const Case &c : cases) {
        m_edit->SetSel(c.position, c.position + 1);
        CHARFORMAT2W f = {};
        f.cbSize = sizeof(f);
        m_edit->SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f), nullptr);
        EXPECT_EQ(c.link, (f.dwEffects & CFE_LINK) != 0) << "char " << c.position;
        EXPECT_EQ(c.link, (f.dwEffects & CFE_UNDERLINE) != 0) << "char " << c.position;
        if (c.link)
            EXPECT_EQ(kLinkBlue, f.crTextColor) << "char " << c.position;
        else
            EXPECT_TRUE((f.dwEffects & CFE_AUTOCOLOR) || f.crTextColor != kLinkBlue) << "char " << c.position;
    }
}

TEST_F(RichEditLinks, AClickOnALinkReportsItsMessagesAndTheClickWithItsData)
{
    CComPtr<IJvData> data;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&data));
    data->PutString(L"strUrl", L"https://example.test/a");
    ASSERT_NO_FATAL_FAILURE(OpenWithLinks(data));
    const POINT p = Inside(7);
    ASSERT_NO_FATAL_FAILURE(RealClick(p.x, p.y));
    EXPECT_EQ((std::vector<int>{WM_LBUTTONDOWN, WM_LBUTTONUP}), LinkMessages());
    ASSERT_EQ(1, m_log->Count(FQEVT_RICHEDIT_LINKCLICK));
    IJvData *bag = m_log->Last(FQEVT_RICHEDIT_LINKCLICK);
    GUID guid = {};
    ASSERT_EQ(S_OK, bag->GetGUID(L"guidLink", &guid));
    EXPECT_TRUE(IsEqualGUID(kLinkA, guid));
    EXPECT_EQ(static_cast<int>(m_a), m_log->IntOf(FQEVT_RICHEDIT_LINKCLICK, L"dwCookie"));
    CComPtr<IJvData> carried;
    ASSERT_EQ(S_OK, bag->GetData(L"pIDataInfo", &carried));
    atl::CComBSTR url;
    carried->GetString(L"strUrl", &url);
    EXPECT_STREQ(L"https://example.test/a", url.m_str);
    EXPECT_FALSE(atl::IsSameObject(carried, data)) << "the link keeps a copy of its own";

    // The second link has no data: its click carries none.
    m_log->events.clear();
    const POINT q = Inside(20);
    ASSERT_NO_FATAL_FAILURE(RealClick(q.x, q.y));
    ASSERT_EQ(1, m_log->Count(FQEVT_RICHEDIT_LINKCLICK));
    EXPECT_EQ(static_cast<int>(m_b), m_log->IntOf(FQEVT_RICHEDIT_LINKCLICK, L"dwCookie"));
    EXPECT_FALSE(m_log->Last(FQEVT_RICHEDIT_LINKCLICK)->HasKey(L"pIDataInfo"));
    // Plain text around the links is no link.
    m_log->events.clear();
    const POINT r = Inside(1);
    ASSERT_NO_FATAL_FAILURE(RealClick(r.x, r.y));
    EXPECT_EQ(0, m_log->Count(FQEVT_RICHEDIT_LINKMSG));
}

TEST_F(RichEditLinks, PressAndReleaseThatAreNoClick)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithLinks());
    struct Case {
        const char *name;
        int from, to;
    } cases[] = {
        {"a drag over the link that selects", 5, 12},
        {"pressed on one link, released on the other", 7, 20},
    };
    for (const Case &c : cases) {
        m_log->events.clear();
        m_edit->SetSel(0, 0);
        const POINT a = Inside(c.from), b = Inside(c.to);
        ASSERT_NO_FATAL_FAILURE(RealDrag(a.x, a.y, b.x, b.y));
        EXPECT_EQ(0, m_log->Count(FQEVT_RICHEDIT_LINKCLICK)) << c.name;
        EXPECT_FALSE(LinkMessages().empty()) << c.name;
    }
    // After those, a plain click on a link is a click again (the pressed link was let go).
    m_log->events.clear();
    m_edit->SetSel(0, 0);
    const POINT p = Inside(20);
    ASSERT_NO_FATAL_FAILURE(RealClick(p.x, p.y));
    EXPECT_EQ(1, m_log->Count(FQEVT_RICHEDIT_LINKCLICK));
}

TEST_F(RichEditLinks, AOnceClickLinkTurnsGreyAfterItsFirstClick)
{
    CComPtr<IJvData> data;
    ASSERT_EQ(S_OK, Util::Data::CreateJvData(&data));
    data->PutInt(L"bLinkOnceClick", 1);
    ASSERT_NO_FATAL_FAILURE(OpenWithLinks(data));
    ASSERT_EQ(2u, m_impl->LinkCount());
    const POINT p = Inside(7);
    ASSERT_NO_FATAL_FAILURE(RealClick(p.x, p.y));
    EXPECT_EQ(1, m_log->Count(FQEVT_RICHEDIT_LINKCLICK));
    EXPECT_EQ(1u, m_impl->LinkCount());
    m_edit->SetSel(7, 8);
    CHARFORMAT2W f = {};
    f.cbSize = sizeof(f);
    m_edit->SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f), nullptr);
    EXPECT_EQ(0u, f.dwEffects & (CFE_LINK | CFE_UNDERLINE));
    EXPECT_EQ(RGB(0x80, 0x80, 0x80), f.crTextColor);
    m_edit->SetSel(0, 0);
    m_log->events.clear();
    ASSERT_NO_FATAL_FAILURE(RealClick(p.x, p.y));
    EXPECT_EQ(0, m_log->Count(FQEVT_RICHEDIT_LINKCLICK)) << "no link any more";
    EXPECT_EQ(0, m_log->Count(FQEVT_RICHEDIT_LINKMSG));
}

TEST_F(RichEditLinks, LinksFollowInsertsAndDeletes)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithLinks());
    // Inserted before both links: marked, inserted, updated; a click on the moved first link is its own.
    m_edit->MarkLinks(0);
    m_edit->SetSel(0, 0);
    m_edit->InsertText(atl::CComBSTR(L">> "), nullptr);
    m_edit->UpdateLinks(0, 3, TRUE);
    POINT p = Inside(10);
    ASSERT_NO_FATAL_FAILURE(RealClick(p.x, p.y));
    ASSERT_EQ(1, m_log->Count(FQEVT_RICHEDIT_LINKCLICK));
    EXPECT_EQ(static_cast<int>(m_a), m_log->IntOf(FQEVT_RICHEDIT_LINKCLICK, L"dwCookie"));
    // Deleting a range holding the whole first link forgets it; the second moves back.
    m_edit->SetSel(3, 18);
    m_edit->InsertText(atl::CComBSTR(L""), nullptr);
    m_edit->UpdateLinks(3, 18, FALSE);
    EXPECT_EQ(1u, m_impl->LinkCount());
    EXPECT_EQ(L">> and second end", Text());
    m_log->events.clear();
    m_edit->SetSel(0, 0);
    p = Inside(9);
    ASSERT_NO_FATAL_FAILURE(RealClick(p.x, p.y));
    ASSERT_EQ(1, m_log->Count(FQEVT_RICHEDIT_LINKCLICK));
    EXPECT_EQ(static_cast<int>(m_b), m_log->IntOf(FQEVT_RICHEDIT_LINKCLICK, L"dwCookie"));
}

TEST_F(RichEditLinks, RemoveAndClearForgetLinksButNotTheCookieCount)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithLinks());
    EXPECT_EQ(E_FAIL, m_edit->RemoveLink(m_b + 7));
    EXPECT_EQ(S_OK, m_edit->RemoveLink(m_b));
    EXPECT_EQ(E_FAIL, m_edit->RemoveLink(m_b)) << "once";
    EXPECT_EQ(1u, m_impl->LinkCount());
    EXPECT_EQ(S_OK, m_edit->Clear());
    EXPECT_EQ(0u, m_impl->LinkCount());
    EXPECT_EQ(L"", Text());
    DWORD next = 0;
    m_edit->InsertLink(atl::CComBSTR(L"again"), kLinkA, nullptr, nullptr, &next);
    EXPECT_EQ(m_b + 1, next) << "the count goes on after a clear";
    // A null text makes no text but still records the selection's range as a link.
    DWORD empty = 0;
    m_edit->SetSel(0, 5);
    EXPECT_EQ(S_OK, m_edit->InsertLink(nullptr, kLinkB, nullptr, nullptr, &empty));
    EXPECT_EQ(L"again", Text());
    EXPECT_EQ(next + 1, empty);
}

} // namespace
