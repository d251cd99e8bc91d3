// The check button and the radio button group in windows built from markup, driven by real mouse and
// key messages: state machine paths per mode, the cancellable event before the change event, the
// images of each check state, measuring, and the group's single selection by click and by arrows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/basic/CFqCheckButton.h"
#include "controls/basic/CFqRadioButtonGroup.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "ControlsTestSupport.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

namespace {

// One colour per visual state, in state order.
const COLORREF kStateColours[FQCHECK_STATE_COUNT] = {
    RGB(0x80, 0x80, 0x80), RGB(0xA0, 0xA0, 0xA0), RGB(0x40, 0x40, 0x40), // unchecked
    RGB(0x00, 0xA0, 0x00), RGB(0x00, 0xE0, 0x00), RGB(0x00, 0x60, 0x00), // checked
    RGB(0xA0, 0xA0, 0x00), RGB(0xE0, 0xE0, 0x00), RGB(0x60, 0x60, 0x00), // half-checked
};
const wchar_t *const kStateNames[FQCHECK_STATE_COUNT] = {
    L"uncheckedNormal", L"uncheckedHighlight", L"uncheckedPushed",   L"checkedNormal",  L"checkedHighlight",
    L"checkedPushed",   L"halfcheckedNormal",  L"halfcheckedHighlight", L"halfcheckedPushed"};
const int kImageSide = 12;

// What a check button fires, with the values of the bags.
class CheckEvents : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    struct Heard {
        int id;
        int before, after; // 354: -, bChecked; 352: -, bChecked; 353: cLastChecked, cChecked
        std::wstring sender;
        bool operator==(const Heard &o) const
        {
            return id == o.id && before == o.before && after == o.after && sender == o.sender;
        }
    };
    STDMETHOD(OnEvent)(int id, IFqEventSupporter *sender, IJvData *args) override
    {
        if (id != FQEVT_BEFORECHECKCHANGE && id != FQEVT_CHECKCHANGED && id != FQEVT_CHECKSTATECHANGED &&
            id != FQEVT_RADIOITEMCHECKED)
            return S_OK;
        Heard h = {id, -1, -1, L""};
        if (args) {
            BOOL b = FALSE;
            char c = 0;
            if (SUCCEEDED(Util::Metadata::GetBOOL(args, L"bChecked", &b)))
                h.after = b;
            if (SUCCEEDED(Util::Metadata::Get(args, L"cLastChecked", &c)))
                h.before = c;
            if (SUCCEEDED(Util::Metadata::Get(args, L"cChecked", &c)))
                h.after = c;
            wchar_t *name = nullptr;
            if (SUCCEEDED(Util::Metadata::Get(args, L"strName", &name)) && name) {
                h.sender = name;
                Util::Metadata::FreeData(name);
            }
            if (id == FQEVT_BEFORECHECKCHANGE && cancel)
                Util::Metadata::PutBOOL(args, L"bContinue", FALSE);
        }
        if (id != FQEVT_RADIOITEMCHECKED && sender) {
            CComPtr<IFqElement> element;
            element.QueryFrom(sender);
            CJvBSTR name;
            if (element)
                element->get_name(&name);
            h.sender = name ? static_cast<LPCWSTR>(name) : L"";
        }
        heard.push_back(h);
        return S_OK;
    }
    std::vector<Heard> heard;
    bool cancel = false;
};

// The window: a two-state, a three-state and a radio check button with an image per state, and a
// radio group of three items built from the markup's item list.
class CheckButtonTest : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        std::string textures;
        for (int state = 0; state < FQCHECK_STATE_COUNT; ++state) {
            std::wstring file = std::wstring(L"fq_check_") + kStateNames[state] + L".bmp";
            m_files.push_back(WriteSolidBmp(file.c_str(), kImageSide, kImageSide, kStateColours[state]));
            std::string path(m_files.back().begin(), m_files.back().end());
            textures += " " + std::string(CJvStringA(kStateNames[state]).GetString()) + "Texture='" + path + "'";
        }
        std::string markup =
            "<Win name='main' rect='0,0,320,240' tabGroup='true'>"
            "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
            "<CheckButton name='box' rect='10,10,110,30' text='Box'" + textures + "/>"
            "<CheckButton name='tri' rect='10,40,110,60' threeState='true'" + textures + "/>"
            "<CheckButton name='radio' rect='10,70,110,90' radio='true' text='Radio'" + textures + "/>"
            "<RadioButtonGroup name='group' rect='150,10,300,120' itemMargin='0,2,0,2'><items>"
            "<item name='a' text='Alpha' tabOrder='1'/><item name='b' text='Beta' tabOrder='2'/>"
            "<item name='c' text='Gamma' tabOrder='3'/>"
            "</items><children><Frame name='extra' rect='0,0,10,10'/>"
            "<CheckButton name='d' text='Delta' radio='true' autoWidth='true' autoHeight='true'/>"
            "</children></RadioButtonGroup>"
            "</children></Win>";
        Open(markup.c_str(), 320, 240);
    }
    void TearDown() override
    {
        MarkupWindowFixture::TearDown();
        for (const std::wstring &file : m_files)
            DeleteFileW(file.c_str());
    }
    CComPtr<IFqCheckButton> Button(LPCWSTR name) { return Find<IFqCheckButton>(name); }
    int State(IFqCheckButton *button)
    {
        BYTE state = 0xFF;
        button->get_state(&state);
        return state;
    }
    // The centre of the button's image in window coordinates: the image sits at the left margin (3),
    // centred vertically.
    POINT ImagePoint(IFqCheckButton *button)
    {
        RECT r = {};
        button->GetWindowRect(&r);
        return POINT{r.left + 3 + kImageSide / 2, (r.top + r.bottom) / 2};
    }
    POINT Centre(IFqFrame *frame)
    {
        RECT r = {};
        frame->GetWindowRect(&r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Listen(IUnknown *control, CheckEvents *events)
    {
        CComPtr<IFqEventSupporter> supporter;
        supporter.QueryFrom(control);
        ASSERT_TRUE(supporter);
        supporter->AddAllEventListener(events);
        m_listened.push_back({supporter, events});
    }
    void Unlisten()
    {
        for (auto &entry : m_listened)
            entry.first->DelAllEventListener(entry.second);
        m_listened.clear();
    }
    std::vector<std::wstring> m_files;
    std::vector<std::pair<CComPtr<IFqEventSupporter>, CheckEvents *>> m_listened;
};

typedef CheckEvents::Heard Heard;

} // namespace

// Enter, press, release inside, per mode: the path through the states and the events, before-change
// first. A click never reaches half-checked; a checked radio button stays checked.
TEST_F(CheckButtonTest, ClickPathsPerMode)
{
    struct Case {
        LPCWSTR name;
        int initialCheck;
        int hot, pressed, released;
        std::vector<Heard> events;
    } cases[] = {
        {L"box", 0, 1, 2, 4, {{FQEVT_BEFORECHECKCHANGE, -1, 0, L"box"}, {FQEVT_CHECKCHANGED, -1, 1, L"box"}}},
        {L"box", 1, 4, 5, 1, {{FQEVT_BEFORECHECKCHANGE, -1, 1, L"box"}, {FQEVT_CHECKCHANGED, -1, 0, L"box"}}},
        {L"tri", 0, 1, 2, 4, {{FQEVT_BEFORECHECKCHANGE, -1, 0, L"tri"}, {FQEVT_CHECKSTATECHANGED, 0, 1, L"tri"}}},
        {L"tri", 2, 7, 8, 2, {{FQEVT_BEFORECHECKCHANGE, -1, 2, L"tri"}, {FQEVT_CHECKSTATECHANGED, 2, 0, L"tri"}}},
        {L"radio", 0, 1, 2, 4, {{FQEVT_BEFORECHECKCHANGE, -1, 0, L"radio"}, {FQEVT_CHECKCHANGED, -1, 1, L"radio"}}},
        {L"radio", 1, 4, 5, 4, {{FQEVT_BEFORECHECKCHANGE, -1, 1, L"radio"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << CJvStringA(c.name).GetString() << " from check " << c.initialCheck);
        CComPtr<IFqCheckButton> button = Button(c.name);
        ASSERT_TRUE(button);
        ASSERT_EQ(S_OK, button->put_check(c.initialCheck));
        CheckEvents events;
        Listen(button, &events);
        POINT at = Centre(button);
        Move(at.x, at.y);
        EXPECT_EQ(c.hot, State(button));
        Down(at.x, at.y);
        EXPECT_EQ(c.pressed, State(button));
        Up(at.x, at.y);
        EXPECT_EQ(c.released, State(button));
        EXPECT_EQ(c.events, events.heard);
        Away();
        Unlisten();
    }
}

TEST_F(CheckButtonTest, ReleaseOutsideReturnsToTheUnchangedValueAndFiresNothing)
{
    CComPtr<IFqCheckButton> box = Button(L"box");
    CheckEvents events;
    Listen(box, &events);
    POINT at = Centre(box);
    Move(at.x, at.y);
    Down(at.x, at.y);
    EXPECT_EQ(FQCHECK_UNCHECKED_PUSHED, State(box));
    Drag(at.x, at.y + 100);
    Up(at.x, at.y + 100);
    EXPECT_EQ(FQCHECK_UNCHECKED_NORMAL, State(box));
    EXPECT_TRUE(events.heard.empty());
    Unlisten();
}

TEST_F(CheckButtonTest, CancelledChangeLeavesTheStateAsItWas)
{
    CComPtr<IFqCheckButton> box = Button(L"box");
    CheckEvents events;
    events.cancel = true;
    Listen(box, &events);
    POINT at = Centre(box);
    Click(at.x, at.y);
    // The pushed look stays; no change event.
    EXPECT_EQ(FQCHECK_UNCHECKED_PUSHED, State(box));
    EXPECT_EQ((std::vector<Heard>{{FQEVT_BEFORECHECKCHANGE, -1, 0, L"box"}}), events.heard);

    // By the keyboard: Space cancelled leaves the value too.
    events.heard.clear();
    box->put_check(0);
    Focus(box);
    Key(VK_SPACE);
    int check = -1;
    box->get_check(&check);
    EXPECT_EQ(0, check);
    EXPECT_EQ((std::vector<Heard>{{FQEVT_BEFORECHECKCHANGE, -1, 0, L"box"}}), events.heard);
    Unlisten();
}

TEST_F(CheckButtonTest, SpaceTogglesChecksRadiosAndClearsHalfChecked)
{
    struct Case {
        LPCWSTR name;
        int initialCheck, finalCheck;
        std::vector<Heard> events;
    } cases[] = {
        {L"box", 0, 1, {{FQEVT_BEFORECHECKCHANGE, -1, 0, L"box"}, {FQEVT_CHECKCHANGED, -1, 1, L"box"}}},
        {L"box", 1, 0, {{FQEVT_BEFORECHECKCHANGE, -1, 1, L"box"}, {FQEVT_CHECKCHANGED, -1, 0, L"box"}}},
        {L"radio", 0, 1, {{FQEVT_CHECKCHANGED, -1, 1, L"radio"}}},
        {L"radio", 1, 1, {}},
        {L"tri", 2, 0, {{FQEVT_BEFORECHECKCHANGE, -1, 2, L"tri"}, {FQEVT_CHECKSTATECHANGED, 2, 0, L"tri"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << CJvStringA(c.name).GetString() << " from check " << c.initialCheck);
        CComPtr<IFqCheckButton> button = Button(c.name);
        button->put_check(c.initialCheck);
        Focus(button);
        CheckEvents events;
        Listen(button, &events);
        Key(VK_SPACE);
        int check = -1;
        button->get_check(&check);
        EXPECT_EQ(c.finalCheck, check);
        EXPECT_EQ(c.events, events.heard);
        Unlisten();
    }
}

TEST_F(CheckButtonTest, ModesAndStatesThroughTheInterface)
{
    CComPtr<IFqCheckButton> box = Button(L"box"), tri = Button(L"tri"), radio = Button(L"radio");
    // Half-checked needs three-state: a check of 2 checks, a state of 6 is refused.
    EXPECT_EQ(S_OK, box->put_check(2));
    EXPECT_EQ(FQCHECK_CHECKED_NORMAL, State(box));
    EXPECT_EQ(E_INVALIDARG, box->put_state(FQCHECK_HALF_NORMAL));
    EXPECT_EQ(E_INVALIDARG, box->put_state(FQCHECK_STATE_COUNT));
    EXPECT_EQ(E_INVALIDARG, box->put_state(-1));
    EXPECT_EQ(FQCHECK_CHECKED_NORMAL, State(box));
    // Radio and three-state exclude each other.
    EXPECT_EQ(E_FAIL, radio->put_threeState(TRUE));
    EXPECT_EQ(E_FAIL, tri->put_radio(TRUE));
    BOOL flag = TRUE;
    radio->get_threeState(&flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(E_INVALIDARG, radio->get_radio(nullptr));
    // Three-state off while half-checked highlight: unchecked with the same look.
    ASSERT_EQ(S_OK, tri->put_state(FQCHECK_HALF_HIGHLIGHT));
    ASSERT_EQ(S_OK, tri->put_threeState(FALSE));
    EXPECT_EQ(FQCHECK_UNCHECKED_HIGHLIGHT, State(tri));
    // A state change that keeps the value fires nothing.
    CheckEvents events;
    Listen(box, &events);
    box->put_state(FQCHECK_CHECKED_HIGHLIGHT);
    EXPECT_TRUE(events.heard.empty());
    Unlisten();
}

TEST_F(CheckButtonTest, ImagesOfEachCheckState)
{
    CComPtr<IFqCheckButton> tri = Button(L"tri");
    POINT at = ImagePoint(tri);
    for (int state = 0; state < FQCHECK_STATE_COUNT; ++state) {
        ASSERT_EQ(S_OK, tri->put_state(state));
        EXPECT_EQ(kStateColours[state], Pixel(at.x, at.y)) << CJvStringA(kStateNames[state]).GetString();
    }
    // By the check value: unchecked, checked, indeterminate.
    const int checks[] = {0, 1, 2};
    const int shown[] = {FQCHECK_UNCHECKED_NORMAL, FQCHECK_CHECKED_NORMAL, FQCHECK_HALF_NORMAL};
    for (int i = 0; i < 3; ++i) {
        tri->put_check(checks[i]);
        EXPECT_EQ(kStateColours[shown[i]], Pixel(at.x, at.y)) << "check " << checks[i];
    }
    // The text starts after the image and the gap.
    CComPtr<IFqCheckButton> box = Button(L"box");
    CFqCheckButton *impl = static_cast<CFqCheckButton *>(FqFrameImpl(box));
    EXPECT_EQ(3 + kImageSide + 3, impl->GetTextRect().left);
}

TEST(CheckButtonMeasureTest, MarginsGapTextAndTheLargestImage)
{
    CComPtr<IFqCheckButton> button;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqCheckButton, button));
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(button);
    ASSERT_TRUE(measure);
    SIZE size = {};
    ASSERT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(9, size.cx);
    EXPECT_EQ(6, size.cy);
    std::wstring small = WriteSolidBmp(L"fq_check_small.bmp", 8, 8, RGB(1, 2, 3));
    std::wstring large = WriteSolidBmp(L"fq_check_large.bmp", 14, 10, RGB(1, 2, 3));
    button->put_uncheckedNormalTexture(CJvBSTR(small.c_str()));
    button->put_checkedPushedTexture(CJvBSTR(large.c_str()));
    ASSERT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(3 + 14 + 6, size.cx);
    EXPECT_EQ(10 + 6, size.cy);
    // Half-checked images count only in three-state mode.
    std::wstring half = WriteSolidBmp(L"fq_check_half.bmp", 30, 30, RGB(1, 2, 3));
    button->put_halfcheckedNormalTexture(CJvBSTR(half.c_str()));
    ASSERT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(23, size.cx);
    button->put_threeState(TRUE);
    ASSERT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(3 + 30 + 6, size.cx);
    button->Uninit();
    button = nullptr;
    measure = nullptr;
    for (const std::wstring &file : {small, large, half})
        DeleteFileW(file.c_str());
}

// The group: items built from the markup list, one checked at a time; the others are cleared before
// the newly checked one reports, and the group names it.
TEST_F(CheckButtonTest, RadioGroupKeepsOneCheckedByClick)
{
    CComPtr<IFqRadioButtonGroup> group = Find<IFqRadioButtonGroup>(L"group");
    ASSERT_TRUE(group);
    std::vector<CComPtr<IFqCheckButton>> items;
    for (LPCWSTR name : {L"a", L"b", L"c"}) {
        items.push_back(Find<IFqCheckButton>(name));
        ASSERT_TRUE(items.back()) << CJvStringA(name).GetString();
        items.back()->put_radio(TRUE); // what the "radiobutton" configuration gives the items
        RECT margin = {};
        items.back()->get_margin(&margin);
        EXPECT_TRUE(margin.left == 0 && margin.top == 2 && margin.right == 0 && margin.bottom == 2);
    }
    CJvBSTR text;
    EXPECT_EQ(E_FAIL, group->get_checkedItem(&text));
    EXPECT_EQ(E_FAIL, group->put_checkedItem(CJvBSTR(L"nobody")));

    CheckEvents events;
    Listen(group, &events);
    for (auto &item : items)
        Listen(item, &events);
    // Stacked top to bottom inside the group.
    POINT pa = Centre(items[0]), pb = Centre(items[1]);
    EXPECT_LT(pa.y, pb.y);
    Click(pa.x, pa.y);
    Away();
    events.heard.clear();
    Click(pb.x, pb.y);
    Away();
    // The group hears b's change before this later listener does, so its report comes in between.
    EXPECT_EQ((std::vector<Heard>{{FQEVT_BEFORECHECKCHANGE, -1, 0, L"b"},
                                  {FQEVT_CHECKCHANGED, -1, 0, L"a"},
                                  {FQEVT_RADIOITEMCHECKED, -1, -1, L"b"},
                                  {FQEVT_CHECKCHANGED, -1, 1, L"b"}}),
              events.heard);
    CJvBSTR checked;
    ASSERT_EQ(S_OK, group->get_checkedItem(&checked));
    EXPECT_STREQ(L"b", checked);

    events.heard.clear();
    ASSERT_EQ(S_OK, group->put_checkedItem(CJvBSTR(L"c")));
    EXPECT_EQ((std::vector<Heard>{{FQEVT_CHECKCHANGED, -1, 0, L"b"},
                                  {FQEVT_RADIOITEMCHECKED, -1, -1, L"c"},
                                  {FQEVT_CHECKCHANGED, -1, 1, L"c"}}),
              events.heard);
    Unlisten();

    // A check button given as a child joins the items: it sits in the panel and checking it clears c.
    CComPtr<IFqCheckButton> d = Find<IFqCheckButton>(L"d");
    ASSERT_TRUE(d);
    CComPtr<IFqFrame> dParent;
    d->GetParent(&dParent);
    EXPECT_TRUE(atl::IsSameObject(dParent, static_cast<CFqRadioButtonGroup *>(FqFrameImpl(group))->GetPanel()));
    ASSERT_EQ(S_OK, group->put_checkedItem(CJvBSTR(L"d")));
    int cCheck = -1;
    items[2]->get_check(&cCheck);
    EXPECT_EQ(0, cCheck);
    checked = CJvBSTR();
    ASSERT_EQ(S_OK, group->get_checkedItem(&checked));
    EXPECT_STREQ(L"d", checked);

    // A frame child that is no check button stays the group's own child.
    CComPtr<IFqFrame> extra = Find<IFqFrame>(L"extra");
    ASSERT_TRUE(extra);
    CComPtr<IFqFrame> parent;
    extra->GetParent(&parent);
    EXPECT_TRUE(atl::IsSameObject(parent, group));
}

TEST_F(CheckButtonTest, RadioGroupMovesTheSelectionWithTheArrows)
{
    CComPtr<IFqRadioButtonGroup> group = Find<IFqRadioButtonGroup>(L"group");
    std::vector<CComPtr<IFqCheckButton>> items;
    // The three items of the list and the check button given as a child, in that order.
    for (LPCWSTR name : {L"a", L"b", L"c", L"d"}) {
        items.push_back(Find<IFqCheckButton>(name));
        items.back()->put_radio(TRUE);
    }
    // Focus navigation inside the group: a null current item means the first or the last one.
    CComPtr<IFqControl> first, last;
    ASSERT_EQ(S_OK, group->GetNextChildControl(nullptr, &first));
    ASSERT_EQ(S_OK, group->NavigateFocus(nullptr, &last));
    EXPECT_TRUE(atl::IsSameObject(first, items[0]));
    EXPECT_TRUE(atl::IsSameObject(last, items[3]));

    items[0]->put_check(1);
    Focus(items[0]);
    CheckEvents events;
    Listen(group, &events);
    struct Step {
        UINT key;
        LPCWSTR checked;
    } steps[] = {{VK_DOWN, L"b"}, {VK_RIGHT, L"c"}, {VK_DOWN, L"d"}, {VK_DOWN, L"d"},
                 {VK_UP, L"c"},   {VK_LEFT, L"b"},  {VK_UP, L"a"},   {VK_UP, L"a"}};
    std::vector<Heard> expected;
    CJvBSTR previous(L"a");
    for (const Step &step : steps) {
        Key(step.key);
        CJvBSTR checked;
        ASSERT_EQ(S_OK, group->get_checkedItem(&checked));
        EXPECT_STREQ(step.checked, checked) << "key " << step.key;
        if (wcscmp(previous, step.checked) != 0)
            expected.push_back({FQEVT_RADIOITEMCHECKED, -1, -1, step.checked});
        previous = step.checked;
        int count = 0;
        for (auto &item : items) {
            int check = 0;
            item->get_check(&check);
            count += check;
        }
        EXPECT_EQ(1, count);
    }
    EXPECT_EQ(expected, events.heard);
    Unlisten();
}
