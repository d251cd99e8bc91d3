// The three animations at chosen times: interpolated values (windows, truncation, lists of different
// lengths), key frames (text and node frames, the first of a time, the key time cache) applied to a
// frame, and the formula animation with its cache.
#include <gtest/gtest.h>

#include "fq/FqMetadataApi.h"
#include "AnimationTestSupport.h"

using atl::CComPtr;

namespace {

// Drives animations directly through their interfaces, with no storyboard or clock. A test sets
// values and asks for the text at a time through ValueAt, or sets curTime and calls Apply so that
// the value lands on a property of the target frame. The key frame tests share a fixture that
// holds the animation and its target. Call order matters inside a test, because the key frame and
// formula animations remember results of earlier calls.
TEST(SeriateAnimation, InterpolatesElementByElementInsideItsWindow)
{
    // Each element is from + (to - from) * (time - begin) / duration, with the quotient cut toward
    // zero: 0 to 10 over 3 at time 1 gives 10 * 1 / 3 = 3, and 10 to 0 gives 10 - 3 = 7. Both ends
    // of the window belong to it: with begin 5 and duration 10, time 15 still answers while 4
    // fails.
    struct Case {
        const wchar_t *from, *to;
        UINT begin, duration, time;
        const wchar_t *value;
    } cases[] = {
        {L"0", L"10", 0, 3, 0, L"0"},
        {L"0", L"10", 0, 3, 1, L"3"},
        {L"0", L"10", 0, 3, 2, L"6"},
        {L"0", L"10", 0, 3, 3, L"10"},
        {L"0", L"10", 0, 3, 4, L"fail"},
        {L"10", L"0", 0, 3, 1, L"7"}, // truncated toward zero
        {L"0,0,100,100", L"50,50,150,150", 5, 10, 10, L"25,25,125,125"},
        {L"0,0,100,100", L"50,50,150,150", 5, 10, 4, L"fail"},
        {L"0,0,100,100", L"50,50,150,150", 5, 10, 15, L"50,50,150,150"},
        {L"1,2", L"3", 0, 4, 1, L"fail"},           // lists of different lengths
        {L"5", L"9", 0, 0, 0, L"0"},                // duration never set: only time 0, every element 0
        {L"5", L"9", 0, 0, 1, L"fail"},
        {L"-2000000000", L"2000000000", 0, 4000, 3000, L"1000000000"}, // no 32-bit product overflow
        // The widest span over the longest window: the product needs all 64 bits.
        {L"-2147483648", L"2147483647", 0, 4294967295u, 4294967295u, L"2147483647"},
        {L"-2147483648", L"2147483647", 0, 4294967295u, 2147483648u, L"0"},
        {L"-2147483648", L"2147483647", 0, 4294967295u, 1, L"-2147483647"},
        {L"2147483647", L"-2147483648", 0, 4294967295u, 4294967295u, L"-2147483648"},
        {L"2147483647", L"-2147483648", 0, 4294967295u, 4294967294u, L"-2147483647"},
        {L"7", L"7", 0, 4294967295u, 4294967295u, L"7"},
    };
    for (const Case &c : cases) {
        CComPtr<IFqSeriateAnimation> animation = Seriate(c.from, c.to, c.duration, c.begin);
        ASSERT_TRUE(animation);
        EXPECT_EQ(c.value, ValueAt(animation, c.time)) << c.from << " -> " << c.to << " at " << c.time;
    }
    CComPtr<IFqSeriateAnimation> animation = Seriate(L"0", L"1", 6, 2);
    // A refused zero leaves the earlier duration of 6 in place, so the end time stays begin plus
    // duration, 2 + 6 = 8.
    EXPECT_EQ(E_FAIL, animation->put_duration(0));
    UINT duration = 0, end = 0;
    animation->get_duration(&duration);
    animation->GetEndTime(&end);
    EXPECT_EQ(6u, duration);
    EXPECT_EQ(8u, end);
}

class KeyFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = Make<IFqFrame>();
        m_keys = Make<IFqMutiFrameAnimation>();
        ASSERT_TRUE(m_frame && m_keys);
        m_keys->put_target(m_frame);
    }
    void TearDown() override
    {
        m_keys->Detach();
        m_frame->Detach();
    }
    // Apply works on the time set just before it. The flag is read back even when Apply fails, so
    // a caller can check that a failed Apply left the frame as it was.
    BOOL HiddenAt(UINT time, HRESULT *applied)
    {
        m_keys->put_curTime(time);
        *applied = m_keys->Apply();
        // Neither TRUE nor FALSE, so a getter that writes nothing matches no expected value.
        BOOL hidden = 2;
        m_frame->get_hidden(&hidden);
        return hidden;
    }
    CComPtr<IFqFrame> m_frame;
    CComPtr<IFqMutiFrameAnimation> m_keys;
};

TEST_F(KeyFrameTest, TheLastFrameAtOrBeforeTheTimeAppliesAndTheFirstOfATimeWins)
{
    m_keys->put_type(atl::CComBSTR(L"BOOL"));
    m_keys->put_prop(atl::CComBSTR(L"hidden"));
    ASSERT_EQ(S_OK, m_keys->put_timeValues(KeyFrames({{L"1", L"true"}, {L"21", L"false"}, {L"1", L"false"}})));
    // A null list is refused and the frames set before it stay, which is why the end time below is
    // still 21.
    EXPECT_EQ(E_FAIL, m_keys->put_timeValues(nullptr));
    UINT end = 0;
    m_keys->GetEndTime(&end);
    EXPECT_EQ(21u, end);
    // The steps share one frame, so their order counts: 5 follows 21 to show that time may run
    // backwards, and 22, past the last key, fails and keeps the TRUE that step 5 left.
    struct Step {
        UINT time;
        HRESULT applied;
        BOOL hidden;
    } steps[] = {{0, E_FAIL, FALSE}, {1, S_OK, TRUE}, {20, S_OK, TRUE}, {21, S_OK, FALSE}, {5, S_OK, TRUE},
                 {22, E_FAIL, TRUE}};
    for (const Step &step : steps) {
        HRESULT applied = S_OK;
        EXPECT_EQ(step.hidden, HiddenAt(step.time, &applied)) << step.time;
        EXPECT_EQ(step.applied, applied) << step.time;
    }
    // The largest key time was fixed at first use: a later frame beyond it is never reached.
    m_keys->put_timeValues(KeyFrames({{L"30", L"false"}, {L"-4", L"false"}}));
    EXPECT_EQ(L"fail", ValueAt(m_keys, 30));
    m_keys->GetEndTime(&end);
    EXPECT_EQ(30u, end) << "the end time is computed afresh";
}

TEST_F(KeyFrameTest, NodeFramesApplyWholeWhereNoTextFrameDoes)
{
    CComPtr<IJvData> margin;
    Util::Data::CreateJvData(&margin);
    const int rect[4] = {11, 12, 13, 14};
    margin->PutBinary(L"rect", rect, sizeof(rect));
    m_keys->put_prop(atl::CComBSTR(L"itemData"));
    // A null text makes KeyFrames store the node itself as the value of the frame.
    m_keys->put_timeValues(KeyFrames({{L"3", nullptr}}, margin));
    CComPtr<IJvData> node;
    EXPECT_EQ(E_FAIL, m_keys->GetFrameNode(2, &node));
    ASSERT_EQ(S_OK, m_keys->GetFrameNode(3, &node));
    EXPECT_NE(margin.p, node.p) << "a copy";
    int read[4] = {};
    DWORD size = 0;
    node->GetBinary(L"rect", read, sizeof(read), &size);
    EXPECT_EQ(12, read[1]);
    // The frame reads the node under prop as its item data.
    m_keys->put_curTime(3);
    EXPECT_EQ(S_OK, m_keys->Apply());
    CComPtr<IJvData> itemData;
    m_frame->get_itemData(&itemData);
    ASSERT_TRUE(itemData);
    // Cleared so that the 12 has to come from this second read.
    read[1] = 0;
    itemData->GetBinary(L"rect", read, sizeof(read), &size);
    EXPECT_EQ(12, read[1]);
    // Time 1 lies before the only key, 3, so there is no node to apply.
    m_keys->put_curTime(1);
    EXPECT_EQ(E_FAIL, m_keys->Apply());
}

TEST(FormulaAnimation, TheFormulaRunsForTheTimeAndEachTimeIsCached)
{
    CComPtr<IFqFormula> formula = Make<IFqFormula>();
    CComPtr<IFqFormulaAnimation> animation = Make<IFqFormulaAnimation>();
    ASSERT_TRUE(formula && animation);
    EXPECT_EQ(L"fail", ValueAt(animation, 2)) << "no formula";
    formula->put_initValue(atl::CComBSTR(L"0"));
    formula->put_expression(atl::CComBSTR(L"O(0)+5"));
    animation->put_formula(formula);
    // The time is the number of formula steps from the initial value: 0, then 5, then 10 at time
    // 2. The failure at the same time without a formula was not remembered, or this would not be
    // 10.
    EXPECT_EQ(L"10", ValueAt(animation, 2));
    EXPECT_EQ(L"fail", ValueAt(animation, 0)) << "no steps: fails the first time";
    EXPECT_EQ(L"", ValueAt(animation, 0)) << "then the remembered empty text";
    // Cached: a new formula is not asked for a time already known.
    CComPtr<IFqFormula> other = Make<IFqFormula>();
    other->put_initValue(atl::CComBSTR(L"100"));
    other->put_expression(atl::CComBSTR(L"O(0)+1"));
    animation->put_formula(other);
    EXPECT_EQ(L"10", ValueAt(animation, 2));
    // Time 3 was not asked before, so the new formula runs: 100 plus three steps of 1.
    EXPECT_EQ(L"103", ValueAt(animation, 3));
    animation->put_beginTime(4);
    animation->put_duration(6);
    UINT end = 0;
    animation->get_endTime(&end);
    EXPECT_EQ(10u, end);
}

} // namespace
