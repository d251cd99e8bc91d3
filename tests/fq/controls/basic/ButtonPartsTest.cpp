// The button's attributes read from a markup node built in code, its measuring and the placement of
// its text part.
#include <gtest/gtest.h>

#include "atl/ComPtr.h"
#include "controls/basic/CFqButton.h"
#include "elements/frames/CFqFrame.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"

using atl::CComPtr;

namespace {

// Exercises the button without a window: the tests make objects through Util::Fq::CreateObject,
// set them through their interfaces and read the results back. Values arrive either in an IJvData
// node handed to ParseAttributes or through single setters. Measuring and arranging are reached
// through the CFqButton behind the interface, and the expected text sizes come from a separate
// font string part, so no font metric is written into the tests. The lifetime tests at the end
// compare GetFqElementCount before and after a scope that owns the control.
CComPtr<IFqButton> NewButton(RECT rect = {0, 0, 120, 40})
{
    CComPtr<IFqButton> button;
    // The ASSERT macros of gtest cannot stand in a function that returns a value, so a failed
    // creation is recorded here and the caller gets a null pointer.
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqButton, button));
    if (button)
        button->put_rect(rect);
    return button;
}

// static_cast checks nothing at run time, so the frame behind the interface must be a CFqButton,
// as it is for what NewButton makes. The raw pointer holds no reference; callers keep their
// CComPtr alive while they use it.
CFqButton *Impl(IFqButton *button)
{
    return static_cast<CFqButton *>(FqFrameImpl(button));
}

CComPtr<IJvData> NewNode()
{
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

// Gives the reference size for the measuring and placement tests: the text alone in a font string
// part, on one line, with the same -1, -1 arguments that the tests pass to the button. Without a
// measuring interface the answer stays 0 by 0.
SIZE TextSize(LPCWSTR text)
{
    CComPtr<IFqFontString> part;
    Util::Fq::CreateObject(IID_IFqFontString, part);
    CJvBSTR value(text);
    part->put_format(DT_SINGLELINE | DT_END_ELLIPSIS);
    part->put_text(value);
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(part);
    SIZE size = {0, 0};
    if (measure)
        measure->CalcSize(-1, -1, &size);
    return size;
}

TEST(ButtonAttributesTest, MarkupSetsStyleTextsColoursAndPoints)
{
    CComPtr<IFqButton> button = NewButton();
    CComPtr<IJvData> node = NewNode();
    node->PutInt(L"style", FQBUTTON_FACESWITCH);
    node->PutString(L"text", L"One");
    node->PutString(L"text2", L"Two");
    node->PutDWORD(L"normalColor", 0x80112233);
    node->PutDWORD(L"pushedColor", 0xFF445566);
    node->PutInt(L"face", 1);
    node->PutBOOL(L"textHidden", 2); // only 1 hides
    const int sinkage[2] = {3, 4};
    node->PutBinary(L"sinkage", sinkage, sizeof(sinkage));
    const RECT border = {1, 2, 3, 4};
    node->PutBinary(L"border", &border, sizeof(border));
    node->PutString(L"toolTip2", L"second");
    node->PutDouble(L"textureAlpha", 0.5);
    ASSERT_EQ(S_OK, button->ParseAttributes(node));

    int style = -1, face = -1, x = 0, y = 0, l = 0, t = 0, r = 0, b = 0;
    button->get_style(&style);
    button->get_face(&face);
    EXPECT_EQ(FQBUTTON_FACESWITCH, style);
    EXPECT_EQ(1, face);
    CJvBSTR text, text2, tip;
    button->get_text(&text);
    button->get_text2(&text2);
    EXPECT_STREQ(L"One", text.GetString());
    EXPECT_STREQ(L"Two", text2.GetString());
    DWORD normal = 0, highlight = 0, pushed = 0;
    button->get_normalColor(&normal);
    button->get_highlightColor(&highlight);
    button->get_pushedColor(&pushed);
    EXPECT_EQ(0xFF112233u, normal) << "kept as RGB, answered opaque";
    EXPECT_EQ(0xFF112233u, highlight) << "a colour still 0 follows the normal colour";
    EXPECT_EQ(0xFF445566u, pushed) << "read before normalColor would have filled it, but markup reads normal first";
    // Starts TRUE so that only a getter that really writes FALSE passes. The node's value 2
    // neither hides the text nor makes ParseAttributes fail.
    BOOL hidden = TRUE;
    button->get_textHidden(&hidden);
    EXPECT_FALSE(hidden);
    button->get_sinkage(&x, &y);
    EXPECT_EQ(3, x);
    EXPECT_EQ(4, y);
    button->get_border(&l, &t, &r, &b);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{l, t, r, b}));
    button->get_toolTip2(&tip);
    EXPECT_STREQ(L"second", tip.GetString());
    double alpha = 0;
    button->get_textureAlpha(&alpha);
    EXPECT_DOUBLE_EQ(0.5, alpha);
    // A null node is answered with S_FALSE, which is a success code: a caller that tests with
    // SUCCEEDED does not see it as an error.
    EXPECT_EQ(S_FALSE, button->ParseAttributes(nullptr));
}

TEST(ButtonAttributesTest, ColoursAndStateValues)
{
    CComPtr<IFqButton> button = NewButton();
    button->put_highlightColor(0); // 0 counts as unset
    button->put_normalColor(0x00ABCDEF);
    DWORD highlight = 0;
    button->get_highlightColor(&highlight);
    EXPECT_EQ(0xFFABCDEFu, highlight);

    // A visual left out, as in {3}, is initialised to 0. The values 3, -5 and 15 all have both low
    // bits set (-5 ends in binary 1011) and answer 0, while 1 or 2 alone answers itself. One
    // button runs through the whole list, so the 0 after 2 also shows that an earlier state does
    // not stick.
    struct Case {
        int put, visual;
    } cases[] = {{1, 1}, {2, 2}, {0}, {3}, {-5}, {15, 0}};
    for (const Case &c : cases) {
        button->put_state(c.put);
        int visual = -1;
        EXPECT_EQ(S_OK, button->get_visualState(&visual));
        EXPECT_EQ(c.visual, visual) << c.put;
    }
}

// The button has been given nothing but a rectangle, so these getters fail instead of answering a
// default. The texture check stands last because it adds a part to a button that the checks above
// it expect bare.
TEST(ButtonAttributesTest, GettersWithoutPartsFail)
{
    CComPtr<IFqButton> button = NewButton();
    CJvBSTR text;
    CComPtr<IFqFont> font;
    BOOL flag = FALSE;
    EXPECT_EQ(E_FAIL, button->get_text(&text));
    EXPECT_EQ(E_FAIL, button->get_text2(&text));
    EXPECT_EQ(E_FAIL, button->get_font(&font));
    EXPECT_EQ(E_FAIL, button->get_postFix(&text));
    EXPECT_EQ(E_FAIL, button->get_skinDraw(&flag));
    EXPECT_EQ(E_NOTIMPL, button->get_defaultButton(&flag));
    EXPECT_EQ(S_OK, button->put_defaultButton(FALSE));
    // The texture getter makes an empty texture part and answers its empty file name.
    CJvBSTR file;
    EXPECT_EQ(S_OK, button->get_texture(&file));
    EXPECT_TRUE(file.IsEmpty());
}

TEST(ButtonMeasureTest, SizeIsTheTextPlusTheBorder)
{
    CComPtr<IFqButton> button = NewButton();
    CJvBSTR text(L"Measure me");
    button->put_text(text);
    SIZE expected = TextSize(L"Measure me");
    ASSERT_GT(expected.cx, 0);
    SIZE size = {0, 0};
    ASSERT_EQ(S_OK, Impl(button)->CalcSize(-1, -1, &size));
    // The 10 and 4 are the border summed per axis, 5 + 5 across and 2 + 2 down, with no put_border
    // call needed. A text of 60 by 16 would give 70 by 20.
    EXPECT_EQ(expected.cx + 10, size.cx);
    EXPECT_EQ(expected.cy + 4, size.cy);

    button->put_textHidden(1);
    ASSERT_EQ(S_OK, Impl(button)->CalcSize(-1, -1, &size));
    EXPECT_EQ(10, size.cx) << "a hidden text is not measured";
    EXPECT_EQ(E_FAIL, Impl(button)->CalcSize(-1, -1, nullptr));
    SIZE content, textSize;
    EXPECT_EQ(E_FAIL, Impl(button)->CalcSizeInside(-1, -1, &content, &textSize, nullptr, nullptr, TRUE));
}

// The first face has the short text and put_face is not called, yet the width must come from
// text2. The size therefore does not depend on which face is showing. Only the width is compared.
TEST(ButtonMeasureTest, FaceSwitchMeasuresBothFacesAndShowsTheLarger)
{
    CComPtr<IFqButton> button = NewButton();
    button->put_style(FQBUTTON_FACESWITCH);
    CJvBSTR shortText(L"a"), longText(L"a much longer caption");
    button->put_text(shortText);
    button->put_text2(longText);
    SIZE size = {0, 0};
    Impl(button)->CalcSize(-1, -1, &size);
    EXPECT_EQ(TextSize(L"a much longer caption").cx + 10, size.cx);
}

// Each case takes a fresh button with a text and no image set. R runs from 5 to 195, so a text 20
// wide would stand at 5 when left aligned, at 195 - 20 = 175 when right aligned and at 5 + (190 -
// 20) / 2 = 90 when centred. ArrangeParts has to run before GetTextRect, since the rectangles
// start empty, as the last part shows.
TEST(ButtonArrangeTest, TextPlacementByAlignmentAndRelation)
{
    const RECT rect = {0, 0, 200, 40};
    SIZE text = TextSize(L"Go");
    // R = the button less its border (5, 2, 5, 2).
    const LONG rLeft = 5, rRight = 195;
    struct Case {
        int alignment, relation;
        LONG left;
    } cases[] = {
        {FQALIGN_CENTER, FQTIR_IMAGE_LEFT, rLeft + (rRight - rLeft - text.cx) / 2},
        {FQALIGN_LEFT, FQTIR_IMAGE_LEFT, rLeft},
        {FQALIGN_RIGHT, FQTIR_IMAGE_RIGHT, rRight - text.cx},
        {FQALIGN_LEFT, FQTIR_IMAGE_ABOVE, rLeft},
    };
    for (const Case &c : cases) {
        CComPtr<IFqButton> button = NewButton(rect);
        CJvBSTR caption(L"Go");
        button->put_text(caption);
        button->put_horizontalAlignment(c.alignment);
        button->put_textimagerelation(c.relation);
        Impl(button)->ArrangeParts();
        RECT placed = Impl(button)->GetTextRect();
        // Centring may round either way by one pixel.
        EXPECT_NEAR(c.left, placed.left, c.alignment == FQALIGN_CENTER ? 1 : 0) << c.alignment << "/" << c.relation;
        EXPECT_EQ(text.cx, placed.right - placed.left) << c.alignment << "/" << c.relation;
        EXPECT_EQ(text.cy, placed.bottom - placed.top);
    }

    // Beside an image the text stands one pixel higher than above or below it.
    auto topFor = [&](int relation) {
        // A new button for each call keeps the two tops comparable: same rectangle, same caption,
        // and only the relation differs.
        CComPtr<IFqButton> button = NewButton(rect);
        CJvBSTR caption(L"Go");
        button->put_text(caption);
        button->put_textimagerelation(relation);
        Impl(button)->ArrangeParts();
        return Impl(button)->GetTextRect().top;
    };
    EXPECT_EQ(topFor(FQTIR_IMAGE_ABOVE) - 1, topFor(FQTIR_IMAGE_LEFT));
    EXPECT_EQ(topFor(FQTIR_IMAGE_BELOW) - 1, topFor(FQTIR_IMAGE_RIGHT));

    // Relation 0 places nothing: the rectangles stay as they were (empty).
    CComPtr<IFqButton> button = NewButton(rect);
    CJvBSTR caption(L"Go");
    button->put_text(caption);
    button->put_textimagerelation(0);
    Impl(button)->ArrangeParts();
    RECT placed = Impl(button)->GetTextRect();
    EXPECT_TRUE(IsRectEmpty(&placed));
}

} // namespace

#include "fq/FqElementApi.h"
#include "FqCheckButton.h"
#include "FqComboButton.h"
#include "FqProgress.h"
#include "FqSequenceButton.h"
#include "FqSlider.h"
#include "FqStatic.h"

namespace {

// The count is read before the control is made and again after the inner scope closes, because the
// CComPtr gives up its reference only there. A difference means that something the control created
// is still alive. A failed creation ends the whole test, while a wrong count lets the next control
// be tried.
TEST(ControlLifetimeTest, EachControlLeavesNoElementBehind)
{
    const IID *keys[] = {&IID_IFqButton,      &IID_IFqProgress,         &IID_IFqSizeGrip,      &IID_IFqStatic,
                         &IID_IFqImageStatic, &IID_IFqCheckButton,      &IID_IFqRadioButtonGroup, &IID_IFqSlider,
                         &IID_IFqSliderDrag,  &IID_IFqComboButton,      &IID_IFqSequenceButton};
    // key has to stay a reference to the array element: the failure text works out the index as
    // &key - &keys[0], which a copy of the pointer would make meaningless.
    for (const IID *const &key : keys) {
        unsigned int before = GetFqElementCount();
        {
            CComPtr<IFqControl> control;
            ASSERT_EQ(S_OK, Util::Fq::CreateObject(*key, *key, reinterpret_cast<void **>(&control)));
        }
        EXPECT_EQ(before, GetFqElementCount()) << "control " << static_cast<int>(&key - &keys[0]);
    }
}

} // namespace

namespace {

TEST(ControlLifetimeTest, ButtonWithTextAndBackgroundsLeavesNothing)
{
    // The brush is made before the count is taken and lives to the end of the test, so it is
    // already part of the count and is not held against the button that uses it.
    CComPtr<IFqBrush> brush;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqBrush, brush));
    unsigned int before = GetFqElementCount();
    {
        CComPtr<IFqButton> button = NewButton();
        CJvBSTR caption(L"&Press");
        button->put_text(caption);
    }
    EXPECT_EQ(before, GetFqElementCount()) << "text";
    {
        CComPtr<IFqButton> button = NewButton();
        button->put_normalBackground(brush);
    }
    EXPECT_EQ(before, GetFqElementCount()) << "background";
}

} // namespace
