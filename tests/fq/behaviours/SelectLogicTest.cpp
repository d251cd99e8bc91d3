// The select logic: pages of a markup window that join it as a group and switch when a name is chosen,
// and the logic alone: the first member or the chosen name shown, names without a frame, a second
// frame of a name, members that are not named frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "FqCheckable.h"
#include "FqFrame.h"
#include "../controls/basic/ControlsTestSupport.h"

using atl::CComPtr;

namespace {

// Ignores the getter's result and starts from FALSE, so a call that fails without writing a value
// reads as shown.
bool Hidden(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    frame->get_hidden(&hidden);
    return hidden != FALSE;
}

// Three pages in a group that the logic creates; it names the second as its choice.
const char kPagesWindow[] =
    "<Win name='main' rect='0,0,200,120'><background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
    "<SelectLogic name='pages' selectFrame='b' cmd.createGroup='pages'/>"
    "<Frame name='a' rect='10,10,90,90' cmd.group='pages'><background><Brush clrFrom='#FF0000' clrTo='#FF0000'/></background></Frame>"
    "<Frame name='b' rect='10,10,90,90' cmd.group='pages'><background><Brush clrFrom='#00FF00' clrTo='#00FF00'/></background></Frame>"
    "<Frame name='c' rect='10,10,90,90' cmd.group='pages'><background><Brush clrFrom='#0000FF' clrTo='#0000FF'/></background></Frame>"
    "</children></Win>";

class SelectLogicWindowTest : public MarkupWindowFixture {};

TEST_F(SelectLogicWindowTest, ChoosingANameSwitchesThePageOnScreen)
{
    // Fatal assertions inside a helper only return from that helper, so this wrapper ends the test
    // if the window did not open.
    ASSERT_NO_FATAL_FAILURE(Open(kPagesWindow, 200, 120));
    CComPtr<IFqSelectLogic> logic = Find<IFqSelectLogic>(L"pages");
    ASSERT_TRUE(logic);
    // All three pages cover the same rectangle, so the pixel at (50, 50) has the colour of
    // whichever page is shown. Green means 'b', the choice in the markup, won over 'a', which
    // comes first.
    EXPECT_EQ(RGB(0, 0xFF, 0), Pixel(50, 50));
    EXPECT_EQ(S_OK, logic->put_selectFrame(atl::CComBSTR(L"c").m_str));
    EXPECT_EQ(RGB(0, 0, 0xFF), Pixel(50, 50));
    EXPECT_EQ(S_OK, logic->SelectFrameByName(atl::CComBSTR(L"a").m_str));
    EXPECT_EQ(RGB(0xFF, 0, 0), Pixel(50, 50));
    CComPtr<IFqFrame> selected;
    ASSERT_EQ(S_OK, logic->get_selectFrame(&selected));
    // Compares interface pointers, so the logic must hand back the very frame that the window
    // finds under that name.
    EXPECT_EQ(Find<IFqFrame>(L"a"), selected);
}

class SelectLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqSelectLogic, m_logic));
    }
    void TearDown() override
    {
        // The logic is detached and released first, while the frames it may still refer to are
        // alive in m_frames.
        m_logic->Detach();
        m_logic = nullptr;
        for (IFqFrame *frame : m_frames)
            frame->Detach();
        m_frames.clear();
    }
    // Creates a frame and records it in m_frames, so TearDown detaches it even when a test stops
    // early. A null name leaves the frame nameless.
    CComPtr<IFqFrame> Frame(const wchar_t *name)
    {
        CComPtr<IFqFrame> frame;
        Util::Fq::CreateObject(IID_IFqFrame, frame);
        if (frame && name)
            frame->put_name(atl::CComBSTR(name).m_str);
        m_frames.push_back(frame);
        return frame;
    }

    CComPtr<IFqSelectLogic> m_logic;
    std::vector<CComPtr<IFqFrame>> m_frames;
};

TEST_F(SelectLogicTest, TheFirstMemberIsShownAndASelectionMovesTheShownFrame)
{
    CComPtr<IFqFrame> a = Frame(L"A"), b = Frame(L"B"), c = Frame(L"C");
    for (IFqFrame *frame : {a.p, b.p, c.p})
        ASSERT_EQ(S_OK, m_logic->AddAttached(frame, nullptr));
    EXPECT_FALSE(Hidden(a));
    EXPECT_TRUE(Hidden(b));
    EXPECT_TRUE(Hidden(c));

    EXPECT_EQ(S_OK, m_logic->put_selectFrame(atl::CComBSTR(L"C").m_str));
    EXPECT_TRUE(Hidden(a));
    EXPECT_FALSE(Hidden(c));
    // Choosing the current name again returns S_FALSE and leaves the shown frame as it was.
    EXPECT_EQ(S_FALSE, m_logic->put_selectFrame(atl::CComBSTR(L"C").m_str));
    EXPECT_FALSE(Hidden(c));

    EXPECT_EQ(S_OK, m_logic->SelectFrame(b));
    EXPECT_FALSE(Hidden(b));
    EXPECT_TRUE(Hidden(c));
    EXPECT_EQ(E_INVALIDARG, m_logic->SelectFrame(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_logic->get_selectFrame(nullptr));
}

TEST_F(SelectLogicTest, ANameWithoutAFrameHidesTheShownOneUntilItsFrameJoins)
{
    CComPtr<IFqFrame> a = Frame(L"A");
    ASSERT_EQ(S_OK, m_logic->AddFrame(a));
    // S_FALSE here does not mean that nothing changed: the name X is kept as the choice and A is
    // hidden, although no member can be shown yet.
    EXPECT_EQ(S_FALSE, m_logic->put_selectFrame(atl::CComBSTR(L"X").m_str));
    EXPECT_TRUE(Hidden(a));
    CComPtr<IFqFrame> selected;
    EXPECT_EQ(E_FAIL, m_logic->get_selectFrame(&selected));

    CComPtr<IFqFrame> x = Frame(L"X");
    // Hidden before joining, so finding it shown afterwards proves that AddFrame applied the
    // pending choice of X.
    x->put_hidden(TRUE);
    ASSERT_EQ(S_OK, m_logic->AddFrame(x));
    EXPECT_FALSE(Hidden(x));
    ASSERT_EQ(S_OK, m_logic->get_selectFrame(&selected));
    EXPECT_EQ(x, selected);

    // A second frame of the name replaces the first in the logic; the first keeps its show state.
    CComPtr<IFqFrame> again = Frame(L"X");
    ASSERT_EQ(S_OK, m_logic->AddFrame(again));
    // Drops the reference to x, so the next comparison cannot pass or fail on a pointer left from
    // the earlier call.
    selected = nullptr;
    ASSERT_EQ(S_OK, m_logic->get_selectFrame(&selected));
    EXPECT_EQ(again, selected);
    EXPECT_FALSE(Hidden(x));
    EXPECT_EQ(S_OK, m_logic->put_selectFrame(atl::CComBSTR(L"A").m_str));
    EXPECT_FALSE(Hidden(x)) << "no longer a member";
    EXPECT_TRUE(Hidden(again));
}

TEST_F(SelectLogicTest, OnlyNamedFramesJoinAndTheAttachSucceedsForTheRest)
{
    CComPtr<IFqFrame> nameless = Frame(nullptr);
    CComPtr<IFqElement> plain;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElement, plain));
    // The attach path returns S_OK for objects that it does not take as members, while AddFrame
    // below rejects the same nameless frame with E_INVALIDARG.
    EXPECT_EQ(S_OK, m_logic->AddAttached(nameless, nullptr));
    EXPECT_EQ(S_OK, m_logic->AddAttached(plain, nullptr));
    EXPECT_EQ(E_INVALIDARG, m_logic->AddFrame(nameless));
    EXPECT_EQ(E_INVALIDARG, m_logic->AddFrame(nullptr));
    CComPtr<IFqFrame> selected;
    // With no name chosen and no members, the getter succeeds with a null frame. That differs from
    // a chosen name that has no frame, which gives E_FAIL.
    EXPECT_EQ(S_OK, m_logic->get_selectFrame(&selected));
    EXPECT_FALSE(selected);
    EXPECT_FALSE(Hidden(nameless));
    // This element was not made through Frame(), so TearDown does not know it and the test must
    // detach it itself.
    plain->Detach();
}

} // namespace
