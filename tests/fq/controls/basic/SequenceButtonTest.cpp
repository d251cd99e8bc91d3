// The sequence button in a window built from markup: its backdrop frames over time on a timer service
// the test ticks itself, the states from real mouse messages, Enter and Space, and its measure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqSequenceButton.h"
#include "fq/FqEventIds.h"
#include "ControlsTestSupport.h"
#include "ManualTimers.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

const int kX = 10, kY = 10, kW = 60, kH = 30;
const COLORREF kNormal = RGB(0x30, 0x30, 0x30);
const COLORREF kHighlight[] = {RGB(0xF0, 0, 0), RGB(0, 0xF0, 0), RGB(0, 0, 0xF0), RGB(0xF0, 0xF0, 0),
                               RGB(0, 0xF0, 0xF0)};
const COLORREF kPushed[] = {RGB(0x80, 0x40, 0), RGB(0x40, 0x80, 0)};

class CommandEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *) override
    {
        if (id == FQEVT_COMMAND || id == FQEVT_MOUSEENTER || id == FQEVT_MOUSELEAVE)
            heard.push_back(id);
        return S_OK;
    }
    std::vector<int> heard;
};

std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

class SequenceButtonTest : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        m_files.push_back(WriteSolidBmp(L"fq_seq_n.bmp", kW, kH, kNormal));
        for (int i = 0; i < 5; ++i)
            m_files.push_back(WriteSolidBmp((L"fq_seq_h" + std::to_wstring(i + 1) + L".bmp").c_str(), kW, kH,
                                            kHighlight[i]));
        for (int i = 0; i < 2; ++i)
            m_files.push_back(WriteSolidBmp((L"fq_seq_p" + std::to_wstring(i + 1) + L".bmp").c_str(), kW, kH,
                                            kPushed[i]));
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        const std::string temp = Narrow(folder);
        // The count comes before its pattern here: the frames are built once both are known.
        std::string markup = "<Win name='main' rect='0,0,200,100'>"
                             "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                             "<SequenceButton name='seq' rect='10,10,70,40' normalBackdropImage='" +
                             temp + "fq_seq_n.bmp' highlightBackdropSequenceCount='5' highlightBackdropImageExpression='" +
                             temp + "fq_seq_h#.bmp' pushedBackdropImageExpression='" + temp +
                             "fq_seq_p#.bmp' pushedBackdropSequenceCount='2'/>"
                             "<SequenceButton name='single' rect='100,10,160,40' highlightBackdropImageExpression='" +
                             temp + "fq_seq_h#.bmp' highlightBackdropSequenceCount='1'/>"
                             "</children></Win>";
        Open(markup.c_str(), 200, 100);
        m_button = Find<IFqSequenceButton>(L"seq");
        ASSERT_TRUE(m_button);
        m_supporter.QueryFrom(m_button);
        m_supporter->AddAllEventListener(&m_events);
    }
    void TearDown() override
    {
        if (m_supporter)
            m_supporter->DelAllEventListener(&m_events);
        m_supporter = nullptr;
        m_button = nullptr;
        MarkupWindowFixture::TearDown();
        for (const std::wstring &file : m_files)
            DeleteFileW(file.c_str());
    }
    CFqSequenceButton &Impl(IFqSequenceButton *b) { return *static_cast<CFqSequenceButton *>(FqFrameImpl(b)); }
    COLORREF Shown() { return Pixel(kX + kW / 2, kY + kH / 2); }
    UINT Interval() { return m_timers.running.count(0) ? m_timers.running[0] : 0; }
    int State(IFqSequenceButton *b)
    {
        BYTE s = 0xFF;
        b->get_state(&s);
        return s;
    }

    ManualTimers m_timers;
    std::vector<std::wstring> m_files;
    CComPtr<IFqSequenceButton> m_button;
    CComPtr<IFqEventSupporter> m_supporter;
    CommandEvents m_events;
};

} // namespace

// Five highlight frames: each shown 1000 / 4 = 250 ms, the last one 500 ms, then the first again; the
// first frame shows only at the first tick.
TEST_F(SequenceButtonTest, HighlightFramesOverTime)
{
    EXPECT_EQ(5u, Impl(m_button).GetFrameCount(0));
    EXPECT_EQ(kNormal, Shown());
    EXPECT_EQ(0u, Interval());
    Move(kX + 5, kY + 5);
    EXPECT_EQ(FQSEQ_HIGHLIGHT, State(m_button));
    EXPECT_EQ(250u, Interval());
    EXPECT_EQ(kNormal, Shown());
    struct Step {
        int frame;
        UINT next;
    } steps[] = {{0, 250}, {1, 250}, {2, 250}, {3, 250}, {4, 500}, {0, 250}, {1, 250}};
    for (const Step &s : steps) {
        m_timers.Tick(0);
        EXPECT_EQ(kHighlight[s.frame], Shown()) << "frame " << s.frame + 1;
        EXPECT_EQ(s.next, Interval()) << "after frame " << s.frame + 1;
    }
    // Leaving: the normal backdrop again, no timer.
    Away();
    EXPECT_EQ(FQSEQ_NORMAL, State(m_button));
    EXPECT_EQ(kNormal, Shown());
    EXPECT_EQ(0u, Interval());
    EXPECT_EQ((std::vector<int>{FQEVT_MOUSEENTER, FQEVT_MOUSELEAVE}), m_events.heard);
}

TEST_F(SequenceButtonTest, PressingMovesToThePushedFrames)
{
    Move(kX + 5, kY + 5);
    m_timers.Tick(0);
    Down(kX + 5, kY + 5);
    EXPECT_EQ(FQSEQ_PUSHED, State(m_button));
    EXPECT_EQ(1000u, Interval()); // two frames: 1000 / 1
    m_timers.Tick(0);
    EXPECT_EQ(kPushed[0], Shown());
    EXPECT_EQ(1000u, Interval());
    m_timers.Tick(0);
    EXPECT_EQ(kPushed[1], Shown());
    EXPECT_EQ(500u, Interval()); // the last frame is held
    // Pushed measures one pixel wider and taller.
    SIZE pushed = {};
    ASSERT_EQ(S_OK, Impl(m_button).CalcSize(-1, -1, &pushed));
    Up(kX + 5, kY + 5);
    EXPECT_EQ(FQSEQ_HIGHLIGHT, State(m_button));
    SIZE highlighted = {};
    ASSERT_EQ(S_OK, Impl(m_button).CalcSize(-1, -1, &highlighted));
    EXPECT_EQ(highlighted.cx + 1, pushed.cx);
    EXPECT_EQ(highlighted.cy + 1, pushed.cy);
    // The backdrop is the size: 60 x 30 against a border of 5 + 5 and 3 + 3 around no text.
    EXPECT_EQ(kW, highlighted.cx);
    EXPECT_EQ(kH, highlighted.cy);
    // The click after the release is the command.
    EXPECT_EQ(FQEVT_COMMAND, m_events.heard.back());
}

TEST_F(SequenceButtonTest, SingleFrameShowsAtOnceWithoutATimer)
{
    CComPtr<IFqSequenceButton> single = Find<IFqSequenceButton>(L"single");
    ASSERT_TRUE(single);
    Move(130, 25);
    EXPECT_EQ(FQSEQ_HIGHLIGHT, State(single));
    EXPECT_EQ(0u, Interval());
    EXPECT_EQ(kHighlight[0], Pixel(130, 25));
}

TEST_F(SequenceButtonTest, EnterClicksSpaceDoesNot)
{
    Focus(m_button);
    m_events.heard.clear();
    Key(VK_SPACE);
    EXPECT_TRUE(m_events.heard.empty());
    Key(VK_RETURN);
    EXPECT_EQ(std::vector<int>{FQEVT_COMMAND}, m_events.heard);
}

TEST_F(SequenceButtonTest, StatesFramesAndTextPart)
{
    EXPECT_EQ(E_INVALIDARG, m_button->put_state(3));
    // A pattern alone builds nothing; the count afterwards builds the frames, later ones rebuild nothing.
    CComPtr<IFqSequenceButton> fresh;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqSequenceButton, fresh));
    CFqSequenceButton &impl = Impl(fresh);
    EXPECT_EQ(E_FAIL, fresh->put_state(1)); // no state machine before it is attached
    fresh->put_pushedBackdropImageExpression(CJvBSTR(L"x#.bmp"));
    EXPECT_EQ(0u, impl.GetFrameCount(1));
    fresh->put_pushedBackdropSequenceCount(3);
    EXPECT_EQ(3u, impl.GetFrameCount(1));
    fresh->put_pushedBackdropSequenceCount(7);
    EXPECT_EQ(3u, impl.GetFrameCount(1));
    // No class answers the text part's key without the host's factory: no text, E_FAIL.
    EXPECT_EQ(E_FAIL, fresh->put_text(CJvBSTR(L"Go")));
    CJvBSTR text;
    EXPECT_EQ(E_FAIL, fresh->get_text(&text));
    // The normal colour also gives the unset others; colours come back opaque.
    fresh->put_normalColor(0x00123456);
    DWORD colour = 0;
    fresh->get_pushedColor(&colour);
    EXPECT_EQ(0xFF123456u, colour);
    fresh->Uninit();
}
