/*
 * Draws shapes on small offscreen canvases and reads single pixels back to check the outline, the
 * fill, rounded clipping, pen sharing, colorizing and parsed attributes. The fixture makes one
 * shape for each test and releases it before the colorize triples are zeroed. A test sets
 * attributes through the interface, draws, then compares pixels; where it needs the pen handle it
 * goes to the implementation object, and only after a draw, since drawing is what realizes the
 * pen. Fills are separate brush objects, and the test releases its own reference to them.
 */
#include <gtest/gtest.h>

#include "draw/CFqCoShape.h"
#include "fq/FqSkinApi.h"
#include "draw/FqResourceCaches.h"

#include "DrawTestSupport.h"

namespace {

const DWORD kRed = 0xFFFF0000;
const DWORD kBlue = 0xFF0000FF;
const DWORD kGreen = 0xFF00FF00;

// The caller owns the returned reference and must release it; the result is null when the brush
// could not be made.
IFqBrush *SolidBrush(DWORD color)
{
    IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
    if (brush)
        brush->put_clrFrom(color);
    return brush;
}

// The cast is unchecked, so it holds only for shapes implemented by CFqCoShape, as those made by
// the fixture are.
CFqShape &ImplOf(IFqShape *shape) { return static_cast<CFqCoShape *>(shape)->GetImpl(); }

class Shape : public ColorizeTest {
protected:
    void SetUp() override
    {
        shape = CreateDraw<IFqShape>(IID_IFqShape);
        ASSERT_NE(nullptr, shape);
    }
    void TearDown() override
    {
        // TearDown also runs when the ASSERT in SetUp fails, and then there is no shape to
        // release.
        if (shape)
            shape->Release();
        // The override replaces the base version, so the triples are zeroed only because of this
        // call.
        ColorizeTest::TearDown();
    }
    IFqShape *shape = nullptr;
};

TEST_F(Shape, RectangleOutlineAndFillOnePixelIn)
{
    IFqBrush *fill = SolidBrush(kBlue);
    ASSERT_NE(nullptr, fill);
    shape->put_fill(fill);
    shape->put_clrBorder(kRed);
    TestCanvas canvas(20, 20);
    // Right and bottom are exclusive, so the frame covers pixels 2 to 17. The outline lies on 2
    // and 17, and the fill spans 3 to 16.
    RECT r = {2, 2, 18, 18};
    ASSERT_EQ(S_OK, shape->Draw(canvas.Handle(), &r));

    struct Pixel {
        int x, y;
        DWORD color;
        const char *what;
    } pixels[] = {
        {2, 2, kRed, "top-left corner"},     {17, 17, kRed, "bottom-right inside the frame"},
        {10, 2, kRed, "top edge"},           {2, 10, kRed, "left edge"},
        {3, 3, kBlue, "fill starts one in"}, {16, 16, kBlue, "fill ends one in"},
        {10, 10, kBlue, "centre"},           {1, 1, 0, "outside"},
        {18, 18, 0, "right and bottom are exclusive"},
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(p.color, canvas.At(p.x, p.y)) << p.what;
    fill->Release();
}

TEST_F(Shape, WithoutPenAttributesOnlyTheFillIsPainted)
{
    IFqBrush *fill = SolidBrush(kBlue);
    shape->put_fill(fill);
    TestCanvas canvas(10, 10);
    RECT r = {0, 0, 10, 10};
    EXPECT_EQ(S_OK, shape->Draw(canvas.Handle(), &r));
    EXPECT_EQ(nullptr, ImplOf(shape).GetPen()) << "no pen was realised";
    // The fill stays one pixel inside the frame even when no outline is drawn, so the corner keeps
    // the canvas's initial 0.
    EXPECT_EQ(0u, canvas.At(0, 0));
    EXPECT_EQ(kBlue, canvas.At(1, 1));
    fill->Release();
}

TEST_F(Shape, RoundShapeClipsTheFillToTheCorners)
{
    IFqBrush *fill = SolidBrush(kBlue);
    shape->put_fill(fill);
    // Shape 1 is the rounded form, and the round width and height set the size of its corners.
    shape->put_shape(1);
    shape->put_roundWidth(12);
    shape->put_roundHeight(12);
    shape->put_clrBorder(kRed);
    TestCanvas canvas(30, 30);
    RECT r = {0, 0, 30, 30};
    ASSERT_EQ(S_OK, shape->Draw(canvas.Handle(), &r));
    // This pixel lies within the one-pixel inset, so only the rounded clip can keep the fill away
    // from it. At (15, 1) the edge is straight and the fill does arrive.
    EXPECT_EQ(0u, canvas.At(1, 1)) << "outside the rounded corner";
    EXPECT_EQ(0u, canvas.At(28, 28));
    EXPECT_EQ(kBlue, canvas.At(15, 15));
    EXPECT_EQ(kBlue, canvas.At(15, 1)) << "the straight top edge is filled one in";
    EXPECT_EQ(kRed, canvas.At(15, 0));
    EXPECT_EQ(kRed, canvas.At(0, 15));
    fill->Release();

    // The clip was undone: later drawing reaches the corners again.
    IFqBrush *after = SolidBrush(kGreen);
    // The brush covers the same full rectangle, so a clip left behind by the shape would show as
    // an unpainted corner.
    after->Draw(canvas.Handle(), &r);
    EXPECT_EQ(kGreen, canvas.At(1, 1));
    after->Release();
}

TEST_F(Shape, DottedStyleLeavesGapsInTheOutline)
{
    shape->put_clrBorder(kRed);
    shape->put_borderStyle(PS_DOT);
    TestCanvas canvas(40, 10);
    RECT r = {0, 0, 40, 10};
    shape->Draw(canvas.Handle(), &r);
    int painted = 0;
    // Two pixels at either end are skipped to leave out the vertical sides. That gives 36 samples,
    // all of which a solid line would paint.
    for (int x = 2; x < 38; ++x)
        painted += canvas.At(x, 0) == kRed;
    EXPECT_GT(painted, 5);
    EXPECT_LT(painted, 30) << "a dotted line is not solid";
}

TEST_F(Shape, ChangingTheLineColourMakesANewPen)
{
    shape->put_clrBorder(kRed);
    TestCanvas canvas(10, 10);
    RECT r = {0, 0, 10, 10};
    shape->Draw(canvas.Handle(), &r);
    // Read after the draw that realized it, to be compared with the handle after the next draw.
    HPEN red = ImplOf(shape).GetPen();
    ASSERT_NE(nullptr, red);
    EXPECT_EQ(kRed, canvas.At(0, 5));

    shape->put_clrBorder(kGreen);
    DWORD color = 0;
    shape->get_clrBorder(&color);
    EXPECT_EQ(kGreen, color);
    // The setter alone gives no new pen to compare; this draw realizes one for the new colour.
    shape->Draw(canvas.Handle(), &r);
    EXPECT_NE(red, ImplOf(shape).GetPen());
    EXPECT_EQ(kGreen, canvas.At(0, 5));

    shape->put_borderWidth(3);
    shape->Draw(canvas.Handle(), &r);
    // At width 3 the left edge takes columns 0 to 2, so column 2 is its innermost one.
    EXPECT_EQ(kGreen, canvas.At(2, 5)) << "three pixels wide inside the frame";
}

TEST_F(Shape, EqualShapesShareOnePen)
{
    IFqShape *other = CreateDraw<IFqShape>(IID_IFqShape);
    ASSERT_NE(nullptr, other);
    // Pens are shared by their attributes, so equal colour, width and style lead both shapes to
    // one handle.
    shape->put_clrBorder(0xFF123456);
    other->put_clrBorder(0xFF123456);
    TestCanvas canvas(4, 4);
    RECT r = {0, 0, 4, 4};
    shape->Draw(canvas.Handle(), &r);
    other->Draw(canvas.Handle(), &r);
    EXPECT_EQ(ImplOf(shape).GetPen(), ImplOf(other).GetPen());
    other->Release();
}

TEST_F(Shape, ColorizeFlowsIntoTheFill)
{
    IFqBrush *fill = SolidBrush(kBlue);
    // Set before the fill is attached, which tests the hand-over in put_fill. The later setters
    // test forwarding to a fill that is already attached.
    shape->put_colorize(TRUE);
    shape->put_fill(fill);
    BOOL value = FALSE;
    fill->get_colorize(&value);
    EXPECT_EQ(TRUE, value) << "a new fill is brought into line";
    shape->put_colorize(FALSE);
    fill->get_colorize(&value);
    EXPECT_EQ(FALSE, value);
    shape->put_skinDraw(TRUE);
    fill->get_skinDraw(&value);
    EXPECT_EQ(TRUE, value);

    IFqDraw *got = nullptr;
    shape->get_fill(&got);
    EXPECT_EQ(static_cast<IFqDraw *>(fill), got);
    // get_fill hands out a reference of its own, which has to be given back.
    got->Release();
    shape->put_fill(nullptr);
    // The variable still holds the old pointer, so the null check proves that get_fill writes null
    // when there is no fill.
    shape->get_fill(&got);
    EXPECT_EQ(nullptr, got);
    fill->Release();
}

TEST_F(Shape, ColorizeChangeRealisesANewPenWithTheNewColour)
{
    shape->put_colorize(TRUE);
    shape->put_clrBorder(kRed);
    TestCanvas canvas(10, 10);
    RECT r = {0, 0, 10, 10};
    shape->Draw(canvas.Handle(), &r);
    HPEN before = ImplOf(shape).GetPen();
    EXPECT_EQ(kRed, canvas.At(0, 5)) << "zero triples change nothing";

    const double user[3] = {0.5, 0, 0};
    const double none[3] = {0, 0, 0};
    Util::Fq::SetColorizeInfo(user[0], user[1], user[2]); // tells the shape
    shape->Draw(canvas.Handle(), &r);
    EXPECT_NE(before, ImplOf(shape).GetPen());
    // The skin triple would be applied first, but it is zero here, so the user triple alone makes
    // the difference.
    DWORD expected = ExpectedColorized(kRed, false, user, none);
    // If the shift left red unchanged, the pixel check below would pass without proving anything.
    ASSERT_NE(kRed, expected);
    EXPECT_EQ(expected, canvas.At(0, 5));
}

TEST_F(Shape, AttributesFromMarkup)
{
    IFqBrush *fill = SolidBrush(kBlue);
    IJvData *node = NewNode();
    node->PutInt(L"shape", 1);
    node->PutDWORD(L"clrBorder", kGreen);
    node->PutInt(L"borderWidth", 2);
    node->PutInt(L"borderStyle", PS_INSIDEFRAME);
    node->PutInt(L"roundWidth", 8);
    node->PutInt(L"roundHeight", 6);
    node->PutInterface(L"fill", IID_IFqDraw, fill);
    ASSERT_EQ(S_OK, shape->ParseAttributes(node));
    int value = 0;
    shape->get_shape(&value);
    EXPECT_EQ(1, value);
    shape->get_borderWidth(&value);
    EXPECT_EQ(2, value);
    shape->get_roundWidth(&value);
    EXPECT_EQ(8, value);
    shape->get_roundHeight(&value);
    EXPECT_EQ(6, value);
    IFqDraw *got = nullptr;
    shape->get_fill(&got);
    EXPECT_EQ(static_cast<IFqDraw *>(fill), got);
    if (got)
        got->Release();

    TestCanvas canvas(20, 20);
    RECT r = {0, 0, 20, 20};
    shape->Draw(canvas.Handle(), &r);
    // At width 2 the top edge covers rows 0 and 1, so row 1 tells this outline from the default
    // one-pixel one.
    EXPECT_EQ(kGreen, canvas.At(10, 1)) << "two pixels of outline, inside the frame";
    EXPECT_EQ(kBlue, canvas.At(10, 10));

    // A fill value that is not a draw object leaves no fill.
    IJvData *notDraw = NewNode();
    node->PutInterface(L"fill", IID_IUnknown, notDraw);
    shape->ParseAttributes(node);
    shape->get_fill(&got);
    EXPECT_EQ(static_cast<IFqDraw *>(fill), got) << "kept: the attribute was not a draw object";
    if (got)
        got->Release();
    notDraw->Release();
    node->Release();
    fill->Release();
}

} // namespace
