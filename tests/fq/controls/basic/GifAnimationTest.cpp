// The GIF animation control: frame delays (at least 100 ms), the timer re-armed at every tick with the
// current frame's delay, counted loops resting on frame 0, Stop and Play, a hidden control that does
// not advance, and the frame fitted, centred or stretched into the client rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqGifAnimation.h"
#include "elements/frames/CFqFrame.h"
#include "fq/FqObjectApi.h"
#include "FqGifAnimation.h"
#include "ManualTimers.h"
#include "../../draw/textures/TextureTestSupport.h"

using atl::CComPtr;

namespace {

// The raw pointer holds no reference of its own; it is usable only as long as element keeps the
// object alive.
struct Animation {
    CComPtr<IFqGifAnimation> element;
    CFqGifAnimation *impl = nullptr;
};

// When creation fails, impl stays null, which is what the tests assert on.
Animation NewAnimation(RECT rect)
{
    Animation a;
    Util::Fq::CreateObject(IID_IFqGifAnimation, a.element);
    if (!a.element)
        return a;
    a.element->AttachTo(nullptr, nullptr);
    static_cast<IFqFrame *>(a.element.p)->put_rect(rect);
    static_cast<IFqFrame *>(a.element.p)->put_shown(TRUE);
    a.impl = static_cast<CFqGifAnimation *>(FqFrameImpl(a.element));
    return a;
}

class GifAnimationTest : public ::testing::Test {
protected:
    // Stands in for real timers: running maps the id of each armed timer to its interval in
    // milliseconds. No time passes by itself; the tests supply the clock through StepAt.
    ManualTimers timers;
};

TEST_F(GifAnimationTest, DelaysOfFramesAreAtLeast100Milliseconds)
{
    struct Case {
        // GIF delays count hundredths of a second: 20 is 200 ms, while 5 would be 50 ms and is
        // raised to 100. The value 10 sits exactly on the limit.
        DWORD gifDelay, ms;
    } cases[] = {{5, 100}, {0, 100}, {9, 100}, {10, 100}, {20, 200}};
    for (const Case &c : cases) {
        Animation a = NewAnimation({0, 0, 10, 10});
        ASSERT_TRUE(a.impl);
        // Two frames are needed, since an image with a single frame never arms the timer.
        std::wstring path = WriteAnimatedGif(L"delay" + std::to_wstring(c.gifDelay) + L".gif", 4, 4,
                                             {0xFF0000, 0x00FF00}, {c.gifDelay, c.gifDelay});
        a.element->put_image(CJvBSTR(path.c_str()));
        EXPECT_EQ(c.ms, a.impl->GetFrameDelay(0)) << c.gifDelay;
        EXPECT_EQ(c.ms, timers.running[CFqGifAnimation::kTimerId]) << "armed with the first frame's delay";
        a.element->Detach();
    }
}

TEST_F(GifAnimationTest, CountedLoopsRestOnFrameZeroAndPlayStartsMore)
{
    Animation a = NewAnimation({0, 0, 10, 10});
    ASSERT_TRUE(a.impl);
    std::wstring path = WriteAnimatedGif(L"four.gif", 4, 4, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {10, 10, 10, 10});
    a.element->put_image(CJvBSTR(path.c_str()));
    a.element->put_playCount(2);
    DWORD now = 1000;
    int changes = 0;
    // Twenty ticks are offered but only 2 x 4 = 8 may change the frame: 1, 2, 3, 0, 1, 2, 3, 0.
    // The other twelve must leave it at 0.
    for (int tick = 0; tick < 20; ++tick) {
        const int before = a.impl->GetFrameIndex();
        // Each step equals the frame delay, so every tick is due and only the loop count can hold
        // the animation back.
        now += 100;
        a.impl->StepAt(now);
        changes += a.impl->GetFrameIndex() != before;
    }
    EXPECT_EQ(8, changes) << "two loops of four frames";
    EXPECT_EQ(0, a.impl->GetFrameIndex());
    EXPECT_EQ(1u, timers.running.count(CFqGifAnimation::kTimerId)) << "ticks keep re-arming";
    a.element->Play();
    now += 100;
    a.impl->StepAt(now);
    EXPECT_EQ(1, a.impl->GetFrameIndex()) << "Play starts two more loops";
    a.element->Detach();
}

TEST_F(GifAnimationTest, TooEarlyTicksStopAndHiddenControlsDoNotAdvance)
{
    Animation a = NewAnimation({0, 0, 10, 10});
    ASSERT_TRUE(a.impl);
    std::wstring path = WriteAnimatedGif(L"slow.gif", 4, 4, {0xFF0000, 0x00FF00}, {20, 20});
    a.element->put_image(CJvBSTR(path.c_str()));
    // The first tick after loading advances at once, so the 200 ms of frame 1 are counted from
    // 10000.
    a.impl->StepAt(10000);
    EXPECT_EQ(1, a.impl->GetFrameIndex());
    a.impl->StepAt(10150);
    EXPECT_EQ(1, a.impl->GetFrameIndex()) << "150 ms of a 200 ms frame";
    a.element->Stop();
    EXPECT_TRUE(timers.running.empty());
    a.element->Play();
    // Now 300 ms have passed since the last change, so the tick is due and the second of two
    // frames wraps round to frame 0.
    a.impl->StepAt(10300);
    EXPECT_EQ(0, a.impl->GetFrameIndex()) << "continues from where it stopped";
    static_cast<IFqFrame *>(a.element.p)->put_hidden(TRUE);
    // At 700 ms after the last change the frame is long overdue, so only the hidden state can be
    // what keeps it.
    a.impl->StepAt(11000);
    EXPECT_EQ(0, a.impl->GetFrameIndex()) << "hidden: no advance";
    EXPECT_EQ(1u, timers.running.count(CFqGifAnimation::kTimerId)) << "hidden: still re-armed";
    a.element->Detach();
}

TEST_F(GifAnimationTest, SingleFrameImagesNeverStartTheTimer)
{
    Animation a = NewAnimation({0, 0, 10, 10});
    ASSERT_TRUE(a.impl);
    std::wstring path = WriteAnimatedGif(L"one.gif", 4, 4, {0xFF0000}, {10});
    a.element->put_image(CJvBSTR(path.c_str()));
    EXPECT_TRUE(timers.running.empty());
    // Replaces the loaded image with one that cannot be read; a tick must then cope with having no
    // frames at all.
    a.element->put_image(CJvBSTR(L"no-such-file.gif"));
    a.impl->StepAt(5000);
    EXPECT_EQ(0, a.impl->GetFrameIndex()) << "without frames nothing advances";
    a.element->Detach();
}

TEST_F(GifAnimationTest, FramesAreFittedCentredOrStretched)
{
    std::wstring path = WriteAnimatedGif(L"wide.gif", 200, 100, {0xFF0000, 0x00FF00}, {10, 10});
    struct Case {
        RECT client;
        BOOL stretch;
        RECT target;
    } cases[] = {
        {{0, 0, 100, 100}, FALSE, {0, 25, 100, 75}},    // shrunk to 100 x 50, centred vertically
        {{0, 0, 400, 400}, FALSE, {100, 150, 300, 250}}, // never enlarged, centred
        {{0, 0, 400, 400}, TRUE, {0, 0, 400, 400}},      // stretched
    };
    for (const Case &c : cases) {
        Animation a = NewAnimation(c.client);
        ASSERT_TRUE(a.impl);
        a.element->put_image(CJvBSTR(path.c_str()));
        a.element->put_strech(c.stretch);
        // For the 400 x 400 client without stretching, the image keeps its 200 x 100 size, so left
        // is (400 - 200) / 2 = 100 and top is (400 - 100) / 2 = 150.
        RECT t = a.impl->FrameTarget(c.client);
        EXPECT_EQ(c.target.left, t.left);
        EXPECT_EQ(c.target.top, t.top);
        EXPECT_EQ(c.target.right, t.right);
        EXPECT_EQ(c.target.bottom, t.bottom);
        SIZE size = {};
        // With -1 for both limits the answer is the image's own size, whatever the client
        // rectangle and the stretch setting are.
        a.impl->CalcSize(-1, -1, &size);
        EXPECT_EQ(200, size.cx);
        EXPECT_EQ(100, size.cy);
        a.element->Detach();
    }
}

} // namespace
