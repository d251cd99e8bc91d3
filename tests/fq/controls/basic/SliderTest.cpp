// The slider in a window built from markup: values from presses on the track, thumb drags and keys at
// the track's ends and middle, the thumb's pixels at a few values, the foreground, and a track with
// no room for its thumb or an empty range, which moves nothing.
#include <gtest/gtest.h>

#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqSlider.h"
#include "ControlsTestSupport.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

const COLORREF kTrack = RGB(0x30, 0x30, 0x30), kThumb = RGB(0xF0, 0x80, 0x10), kFill = RGB(0x20, 0xC0, 0xE0);
// Slider left/top in the window; the track is 109 pixels wide, the thumb 9 (its brush's measure).
const int kX = 10, kY = 10, kTrackWidth = 109, kHeight = 20;

const char kSliderMarkup[] =
    "<Win name='main' rect='0,0,320,120' tabGroup='true'>"
    "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
    "<Slider name='slider' rect='10,10,119,30'>"
    "<background><Brush clrFrom='#303030' clrTo='#303030'/></background>"
    "<dragBackground><Brush clrFrom='#F08010' clrTo='#F08010'/></dragBackground>"
    "</Slider>"
    "<Slider name='wide' rect='10,40,210,60'>"
    "<background><Brush clrFrom='#303030' clrTo='#303030'/></background>"
    "<foreground><Brush clrFrom='#20C0E0' clrTo='#20C0E0'/></foreground>"
    "</Slider>"
    "<Slider name='narrow' rect='10,70,19,90'>"
    "<dragBackground><Brush clrFrom='#F08010' clrTo='#F08010'/></dragBackground>"
    "</Slider>"
    "</children></Win>";

class SliderEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        if (id == FQEVT_SLIDERCHANGED) {
            ++changes;
            withBag = withBag || args != nullptr;
        }
        return S_OK;
    }
    int changes = 0;
    bool withBag = false;
};

class SliderTest : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        Open(kSliderMarkup, 320, 120);
        m_slider = Find<IFqSlider>(L"slider");
        ASSERT_TRUE(m_slider);
        m_supporter.QueryFrom(m_slider);
        m_supporter->AddAllEventListener(&m_events);
    }
    void TearDown() override
    {
        if (m_supporter)
            m_supporter->DelAllEventListener(&m_events);
        m_supporter = nullptr;
        m_slider = nullptr;
        MarkupWindowFixture::TearDown();
    }
    CFqSlider &Impl(IFqSlider *slider) { return *static_cast<CFqSlider *>(FqFrameImpl(slider)); }
    RECT ThumbRect(IFqSlider *slider)
    {
        RECT r = {};
        Impl(slider).GetThumb()->get_rect(&r);
        return r;
    }
    int Value(IFqSlider *slider)
    {
        int v = -1;
        slider->get_value(&v);
        return v;
    }
    void Press(int x) // x in the slider's own coordinates
    {
        Move(kX + x, kY + kHeight / 2);
        Down(kX + x, kY + kHeight / 2);
        Up(kX + x, kY + kHeight / 2);
    }
    CComPtr<IFqSlider> m_slider;
    CComPtr<IFqEventSupporter> m_supporter;
    SliderEvents m_events;
};

} // namespace

TEST_F(SliderTest, PressOnTheTrackPlacesTheThumbAndGivesTheValue)
{
    EXPECT_EQ(9, Impl(m_slider).GetThumbWidth());
    struct Case {
        int x, thumbLeft, value;
    } cases[] = {{54, 50, 50}, {2, 0, 0}, {107, 100, 100}, {30, 26, 26}};
    for (const Case &c : cases) {
        int before = m_events.changes;
        Press(c.x);
        EXPECT_EQ(c.thumbLeft, ThumbRect(m_slider).left) << "x " << c.x;
        EXPECT_EQ(c.thumbLeft + 9, ThumbRect(m_slider).right) << "x " << c.x;
        EXPECT_EQ(c.value, Value(m_slider)) << "x " << c.x;
        EXPECT_EQ(before + 1, m_events.changes) << "x " << c.x;
    }
    EXPECT_FALSE(m_events.withBag);
}

TEST_F(SliderTest, ThumbPixelsFollowTheValue)
{
    struct Case {
        int value, thumbLeft;
    } cases[] = {{0, 0}, {50, 50}, {100, 100}, {25, 25}};
    for (const Case &c : cases) {
        ASSERT_EQ(S_OK, m_slider->put_value(c.value));
        const int y = kY + kHeight / 2;
        EXPECT_EQ(kThumb, Pixel(kX + c.thumbLeft + 4, y)) << "value " << c.value;
        if (c.thumbLeft > 0) {
            EXPECT_EQ(kTrack, Pixel(kX + c.thumbLeft - 1, y)) << "value " << c.value;
        }
        if (c.thumbLeft + 9 < kTrackWidth) {
            EXPECT_EQ(kTrack, Pixel(kX + c.thumbLeft + 9, y)) << "value " << c.value;
        }
    }
    EXPECT_EQ(0, m_events.changes); // put_value fires nothing
}

TEST_F(SliderTest, DraggingTheThumbFollowsThePointerWithinTheTrack)
{
    ASSERT_EQ(S_OK, m_slider->put_value(20));
    const int y = kY + kHeight / 2;
    int x = kX + 20 + 4;
    Move(x, y);
    Down(x, y);
    Drag(x, y); // the first move with the button down begins the tracking
    Drag(x + 10, y);
    EXPECT_EQ(30, ThumbRect(m_slider).left);
    EXPECT_EQ(30, Value(m_slider));
    Drag(x + 500, y); // past the end: the thumb stops at the track's end
    EXPECT_EQ(100, ThumbRect(m_slider).left);
    EXPECT_EQ(100, Value(m_slider));
    Drag(x + 500, y); // a tracking move that changes nothing still reports
    Up(x + 500, y);
    EXPECT_GE(m_events.changes, 3);
    EXPECT_EQ(kThumb, Pixel(kX + 104, y));
}

TEST_F(SliderTest, KeysStepThroughTheRange)
{
    Focus(m_slider);
    struct Step {
        int from;
        UINT key;
        int to;
        bool fires;
    } steps[] = {
        {0, VK_LEFT, 0, false},  {0, VK_RIGHT, 5, true},  {37, VK_HOME, 0, true},  {0, VK_NEXT, 16, true},
        {50, VK_PRIOR, 34, true}, {50, VK_UP, 55, true},   {50, VK_DOWN, 45, true}, {98, VK_RIGHT, 100, true},
        {100, VK_END, 100, false}, {90, VK_END, 100, true}, {5, VK_PRIOR, 0, true},
    };
    for (const Step &s : steps) {
        ASSERT_EQ(S_OK, m_slider->put_value(s.from));
        int before = m_events.changes;
        Key(s.key);
        EXPECT_EQ(s.to, Value(m_slider)) << "key " << s.key << " from " << s.from;
        EXPECT_EQ(s.fires ? before + 1 : before, m_events.changes) << "key " << s.key << " from " << s.from;
    }
    // On a range of 0 to 10 the arrow step is 1 (10 / 20 raised to 1).
    m_slider->put_range(0, 10);
    m_slider->put_value(4);
    Key(VK_RIGHT);
    EXPECT_EQ(5, Value(m_slider));
}

TEST_F(SliderTest, ValueRangeAndSize)
{
    EXPECT_EQ(S_OK, m_slider->put_value(150));
    EXPECT_EQ(100, Value(m_slider));
    EXPECT_EQ(S_OK, m_slider->put_value(-5));
    EXPECT_EQ(0, Value(m_slider));
    // A new range moves nothing until the next value.
    m_slider->put_value(50);
    m_slider->put_range(0, 200);
    EXPECT_EQ(50, ThumbRect(m_slider).left);
    EXPECT_EQ(50, Value(m_slider));
    // A size change puts the thumb back at the left edge and keeps the value.
    m_slider->put_rect(RECT{10, 10, 159, 30});
    PumpMessages();
    EXPECT_EQ(0, ThumbRect(m_slider).left);
    EXPECT_EQ(50, Value(m_slider));
    int lo = -1, hi = -1;
    m_slider->get_range(&lo, &hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(200, hi);
}

TEST_F(SliderTest, ForegroundCoversTheTrackUpToItsValue)
{
    CComPtr<IFqSlider> wide = Find<IFqSlider>(L"wide");
    ASSERT_TRUE(wide);
    const int y = 50;
    ASSERT_EQ(S_OK, wide->put_foregroundValue(50));
    EXPECT_EQ(100, Impl(wide).GetForegroundRect().right);
    EXPECT_EQ(kFill, Pixel(10 + 99, y));
    EXPECT_EQ(kTrack, Pixel(10 + 100, y));
    ASSERT_EQ(S_OK, wide->put_foregroundValue(0));
    EXPECT_EQ(kTrack, Pixel(10 + 5, y));
    wide->put_range(7, 7);
    EXPECT_EQ(E_FAIL, wide->put_foregroundValue(3));
}

// A track exactly as wide as its thumb, and an empty range: the thumb cannot move, the value stays at
// the minimum, and nothing divides by zero.
TEST_F(SliderTest, NoRoomOrEmptyRangeMovesNothing)
{
    CComPtr<IFqSlider> narrow = Find<IFqSlider>(L"narrow");
    ASSERT_TRUE(narrow);
    ASSERT_EQ(9, Impl(narrow).GetThumbWidth());
    narrow->put_range(10, 90);
    EXPECT_EQ(S_OK, narrow->put_value(60));
    EXPECT_EQ(0, ThumbRect(narrow).left);
    const int y = 80;
    Move(15, y);
    Down(15, y);
    Drag(15, y);
    Drag(30, y);
    Up(30, y);
    EXPECT_EQ(0, ThumbRect(narrow).left);
    EXPECT_EQ(10, Value(narrow));

    // Empty range on a normal track: put_value refuses, keys and presses leave the thumb alone.
    m_slider->put_value(40);
    m_slider->put_range(5, 5);
    EXPECT_EQ(E_FAIL, m_slider->put_value(20));
    EXPECT_EQ(40, Value(m_slider));
    Focus(m_slider);
    int before = m_events.changes;
    Key(VK_RIGHT);
    Key(VK_HOME);
    EXPECT_EQ(40, Value(m_slider));
    EXPECT_EQ(before, m_events.changes);
    Press(80);
    EXPECT_EQ(5, Value(m_slider));
}
