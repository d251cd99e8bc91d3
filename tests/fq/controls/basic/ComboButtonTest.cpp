// The combo button in a window built from markup, driven by real mouse and key messages: the events of
// its two parts per style, the part areas and backgrounds, its visual state and its measure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqComboButton.h"
#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvCore.h"
#include "runtime/FqRegistry.h"
#include "ControlsTestSupport.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

const int kX = 10, kY = 10, kW = 100, kH = 30, kArrowSide = 10;
const COLORREF kButtonNormal = RGB(0xC0, 0xC0, 0xC0), kButtonHot = RGB(0xE0, 0xE0, 0x80),
               kButtonPushed = RGB(0x80, 0x60, 0x40), kArrowHot = RGB(0x80, 0xE0, 0xE0),
               kArrowPushed = RGB(0x40, 0x60, 0x80), kArrowImage = RGB(0x10, 0x10, 0x10);

class ComboEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *, IJvData *args) override
    {
        if ((id >= FQEVT_COMBOBUTTON_DROPDOWN && id <= FQEVT_COMBOBUTTON_ARROWPUSHED) ||
            (id == FQEVT_LBUTTONDOWN && !args))
            heard.push_back(id);
        return S_OK;
    }
    std::vector<int> heard;
};

class ComboButtonTest : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        m_arrowFile = WriteSolidBmp(L"fq_combo_arrow.bmp", kArrowSide, kArrowSide, kArrowImage);
        std::string arrow(m_arrowFile.begin(), m_arrowFile.end());
        std::string markup =
            "<Win name='main' rect='0,0,240,120' tabGroup='true'>"
            "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
            "<ComboButton name='combo' rect='10,10,110,40' arrow='" + arrow + "'>"
            "<arrowNormalBackground><Brush clrFrom='#FF0000' clrTo='#FF0000'/></arrowNormalBackground>"
            "<arrowHighlightBackground><Brush clrFrom='#80E0E0' clrTo='#80E0E0'/></arrowHighlightBackground>"
            "<arrowPushedBackground><Brush clrFrom='#406080' clrTo='#406080'/></arrowPushedBackground>"
            "<buttonNormalBackground><Brush clrFrom='#C0C0C0' clrTo='#C0C0C0'/></buttonNormalBackground>"
            "<buttonHighlightBackground><Brush clrFrom='#E0E080' clrTo='#E0E080'/></buttonHighlightBackground>"
            "<buttonPushedBackground><Brush clrFrom='#806040' clrTo='#806040'/></buttonPushedBackground>"
            "</ComboButton>"
            "</children></Win>";
        Open(markup.c_str(), 240, 120);
        m_combo = Find<IFqComboButton>(L"combo");
        ASSERT_TRUE(m_combo);
        m_supporter.QueryFrom(m_combo);
        m_supporter->AddAllEventListener(&m_events);
    }
    void TearDown() override
    {
        if (m_supporter)
            m_supporter->DelAllEventListener(&m_events);
        m_supporter = nullptr;
        m_combo = nullptr;
        MarkupWindowFixture::TearDown();
        DeleteFileW(m_arrowFile.c_str());
    }
    CFqComboButton &Impl() { return *static_cast<CFqComboButton *>(FqFrameImpl(m_combo)); }
    int Visual()
    {
        int v = -1;
        m_combo->get_visualState(&v);
        return v;
    }
    // A point of the button part and one of the arrow part, in window coordinates.
    POINT ButtonPoint() { return POINT{kX + 20, kY + kH / 2}; }
    POINT ArrowPoint() { return POINT{kX + kW - 4, kY + kH / 2}; }
    void ClickAt(POINT p) { Click(p.x, p.y); }

    std::wstring m_arrowFile;
    CComPtr<IFqComboButton> m_combo;
    CComPtr<IFqEventSupporter> m_supporter;
    ComboEvents m_events;
};

} // namespace

TEST_F(ComboButtonTest, PartAreasOverlapByOneColumn)
{
    // The arrow area is the arrow's width at the right edge, widened by the right border (2); the
    // button area reaches one pixel into it.
    EXPECT_EQ((kW - kArrowSide - 2), Impl().GetArrowArea().left);
    EXPECT_EQ(kW, Impl().GetArrowArea().right);
    EXPECT_EQ(Impl().GetArrowArea().left + 1, Impl().GetButtonArea().right);
    // The column at the arrow area's left edge belongs to the button part.
    const int x = kX + Impl().GetArrowArea().left;
    Move(x, kY + 5);
    Down(x, kY + 5);
    EXPECT_EQ(std::vector<int>{FQEVT_COMBOBUTTON_BUTTONPUSHED}, m_events.heard);
    Up(x, kY + 5);
}

TEST_F(ComboButtonTest, EventsOfTheTwoPartsPerStyle)
{
    struct Case {
        int style;
        bool arrow;
        std::vector<int> first, second; // two clicks in a row
    } cases[] = {
        {FQCOMBO_PUSH, false, {FQEVT_COMBOBUTTON_BUTTONPUSHED, FQEVT_COMBOBUTTON_CLICK},
         {FQEVT_COMBOBUTTON_BUTTONPUSHED, FQEVT_COMBOBUTTON_CLICK}},
        {FQCOMBO_PUSH, true, {FQEVT_COMBOBUTTON_ARROWPUSHED, FQEVT_COMBOBUTTON_DROPDOWN},
         {FQEVT_COMBOBUTTON_ARROWPUSHED, FQEVT_COMBOBUTTON_DROPDOWN}},
        // Toggle: the second press returns the button part to highlighted without a pushed event.
        {FQCOMBO_TOGGLE, false, {FQEVT_COMBOBUTTON_BUTTONPUSHED, FQEVT_COMBOBUTTON_CLICK}, {FQEVT_COMBOBUTTON_CLICK}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.arrow ? " arrow" : " button"));
        m_combo->put_style(c.style);
        m_combo->put_state(0);
        m_events.heard.clear();
        ClickAt(c.arrow ? ArrowPoint() : ButtonPoint());
        EXPECT_EQ(c.first, m_events.heard);
        m_events.heard.clear();
        ClickAt(c.arrow ? ArrowPoint() : ButtonPoint());
        EXPECT_EQ(c.second, m_events.heard);
        Away();
    }
    // A toggled button part stays pushed when the pointer leaves.
    m_combo->put_state(0);
    ClickAt(ButtonPoint());
    Away();
    EXPECT_EQ(4, Visual());
}

TEST_F(ComboButtonTest, KeysPerStyle)
{
    Focus(m_combo);
    struct Case {
        int style;
        UINT key;
        std::vector<int> events;
    } cases[] = {
        {FQCOMBO_PUSH, VK_RETURN, {FQEVT_COMBOBUTTON_CLICK}},
        {FQCOMBO_PUSH, VK_SPACE, {FQEVT_COMBOBUTTON_CLICK}},
        {FQCOMBO_PUSH, VK_DOWN, {FQEVT_COMBOBUTTON_ARROWPUSHED, FQEVT_COMBOBUTTON_DROPDOWN}},
        {FQCOMBO_TOGGLE, VK_SPACE, {FQEVT_COMBOBUTTON_BUTTONPUSHED, FQEVT_COMBOBUTTON_CLICK}},
        {FQCOMBO_KEYPRESS, VK_RETURN, {FQEVT_LBUTTONDOWN}},
        {FQCOMBO_KEYPRESS, VK_DOWN, {}},
    };
    for (const Case &c : cases) {
        m_combo->put_style(c.style);
        m_combo->put_state(0);
        m_events.heard.clear();
        Key(c.key);
        EXPECT_EQ(c.events, m_events.heard) << "style " << c.style << " key " << c.key;
        // The Down key leaves the arrow part normal again.
        EXPECT_NE(8, Visual()) << "style " << c.style << " key " << c.key;
    }
}

TEST_F(ComboButtonTest, PartBackgroundsFollowThePointer)
{
    const POINT b = ButtonPoint(), a = ArrowPoint();
    // "buttonNormalBackground" was read after "arrowNormalBackground": both bind key 0, the last wins.
    EXPECT_EQ(kButtonNormal, Pixel(b.x, b.y));
    EXPECT_EQ(kButtonNormal, Pixel(a.x, kY + 2));
    Move(b.x, b.y);
    EXPECT_EQ(kButtonHot, Pixel(b.x, b.y));
    Move(a.x, a.y);
    EXPECT_EQ(kArrowHot, Pixel(a.x, kY + 2));
    EXPECT_EQ(kButtonNormal, Pixel(b.x, b.y));
    Down(a.x, a.y); // the press also gives the combo button the focus: the parts keep their looks
    EXPECT_EQ(kArrowPushed, Pixel(a.x, kY + 2));
    Up(a.x, a.y);
    EXPECT_EQ(kArrowHot, Pixel(a.x, kY + 2));
    Move(b.x, b.y);
    Down(b.x, b.y);
    EXPECT_EQ(kButtonPushed, Pixel(b.x, b.y));
    Up(b.x, b.y);
    Away();
    EXPECT_EQ(kButtonNormal, Pixel(b.x, b.y));
    // The arrow image sits centred in the arrow area, moved left by the right border.
    RECT arrow = Impl().GetArrowRect();
    EXPECT_EQ(kArrowImage, Pixel(kX + arrow.left + 1, kY + arrow.top + 1));
}

TEST_F(ComboButtonTest, VisualStateAndDisabling)
{
    EXPECT_EQ(S_OK, m_combo->put_state(2)); // no such state: nothing happens
    EXPECT_EQ(0, Visual());
    EXPECT_EQ(E_INVALIDARG, m_combo->put_state(16));
    const struct {
        int state, event;
    } cases[] = {{4, FQEVT_COMBOBUTTON_BUTTONPUSHED},
                 {8, FQEVT_COMBOBUTTON_ARROWPUSHED},
                 {1, FQEVT_COMBOBUTTON_HIGHLIGHT},
                 {0, FQEVT_COMBOBUTTON_NORMAL}};
    for (const auto &c : cases) {
        m_events.heard.clear();
        ASSERT_EQ(S_OK, m_combo->put_state(c.state));
        EXPECT_EQ(c.state, Visual());
        EXPECT_EQ(std::vector<int>{c.event}, m_events.heard);
    }
    // Disabling clears both parts.
    m_combo->put_state(8);
    m_combo->put_enable(FALSE);
    PumpMessages();
    int word = 0;
    m_combo->get_state(&word);
    EXPECT_EQ(0, word & FQCOMBO_PARTS_MASK);
}

TEST(ComboButtonMeasureTest, ContentArrowAndBorders)
{
    CComPtr<IFqComboButton> combo;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqComboButton, combo));
    std::wstring arrowFile = WriteSolidBmp(L"fq_combo_measure.bmp", 7, 5, RGB(1, 2, 3));
    std::wstring imageFile = WriteSolidBmp(L"fq_combo_image.bmp", 16, 12, RGB(1, 2, 3));
    CFqComboButton &impl = *static_cast<CFqComboButton *>(FqFrameImpl(combo));
    SIZE size = {-1, -1};
    // An arrow alone measures nothing.
    combo->put_arrow(CJvBSTR(arrowFile.c_str()));
    ASSERT_EQ(S_OK, impl.CalcSize(-1, -1, &size));
    EXPECT_EQ(0, size.cx);
    EXPECT_EQ(0, size.cy);
    // An image: its width + 1, the arrow gap (2) and width (7), the borders (2 + 2).
    combo->put_texture(CJvBSTR(imageFile.c_str()));
    ASSERT_EQ(S_OK, impl.CalcSize(-1, -1, &size));
    EXPECT_EQ(16 + 1 + 2 + 7 + 4, size.cx);
    EXPECT_EQ(12 + 4, size.cy);
    combo->put_textureHidden(TRUE);
    ASSERT_EQ(S_OK, impl.CalcSize(-1, -1, &size));
    EXPECT_EQ(0, size.cx);
    EXPECT_EQ(E_FAIL, impl.CalcSize(-1, -1, nullptr));
    // A text: its width + 1 with the arrow and the borders. The text part comes from the platform core,
    // which Fq.dll gives its object factory when it loads (the test program links the objects).
    CJvBSTR none;
    EXPECT_EQ(E_FAIL, combo->get_text(&none));
    PFN_JvCreateObjectFactory before = Util::CoreCenter::GetCreateObjectFactory();
    Util::CoreCenter::SetCreateObjectFactory(&Util::Fq::CreateRegisteredObject);
    HRESULT made = combo->put_text(CJvBSTR(L"Menu"));
    Util::CoreCenter::SetCreateObjectFactory(before);
    ASSERT_EQ(S_OK, made);
    SIZE text = {};
    SIZE content = {}, textPart = {}, texture = {}, arrow = {};
    ASSERT_EQ(S_OK, impl.CalcSizeInside(-1, -1, &content, &textPart, &texture, &arrow));
    text = textPart;
    EXPECT_GT(text.cx, 0);
    // The hidden image measures nothing but its part still brings the gap (3) between text and image.
    EXPECT_EQ(text.cx + 3 + 1, content.cx);
    ASSERT_EQ(S_OK, impl.CalcSize(-1, -1, &size));
    EXPECT_EQ(text.cx + 3 + 1 + 2 + 7 + 4, size.cx);
    combo->Uninit();
    combo = nullptr;
    DeleteFileW(arrowFile.c_str());
    DeleteFileW(imageFile.c_str());
}
