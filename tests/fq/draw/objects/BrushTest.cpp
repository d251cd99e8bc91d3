/*
 * Draws brushes onto small test canvases and compares single pixels with the colours expected
 * there. The cases run from a solid fill through premultiplied alpha to gradients and split
 * gradients along either axis. Canvases larger than the target rectangle show whether painting
 * stays inside it. The rule that places the split is also checked directly through
 * CFqBrush::SplitAtFraction, without drawing.
 */
#include <gtest/gtest.h>

#include "draw/CFqBrush.h"

#include "DrawTestSupport.h"

namespace {

const DWORD kFrom = 0xFF102030;
const DWORD kMiddle = 0xFF405060;
const DWORD kTo = 0xFF708090;

// Three distinct opaque colours let a pixel be traced to one end or to the middle of a gradient;
// being opaque, they are not altered by premultiplication. The caller releases the brush.
IFqBrush *NewBrush(int drawType, double percent = 0.5)
{
    IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
    if (!brush)
        return nullptr;
    brush->put_clrFrom(kFrom);
    brush->put_clrMiddle(kMiddle);
    brush->put_clrTo(kTo);
    brush->put_drawType(drawType);
    brush->put_percentMiddle(percent);
    return brush;
}

TEST(Brush, DefaultIsSolidOpaqueBlack)
{
    IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
    ASSERT_NE(nullptr, brush);
    IJvData *node = NewNode();
    EXPECT_EQ(S_OK, brush->ParseAttributes(node));
    EXPECT_EQ(S_FALSE, brush->ParseAttributes(nullptr));
    TestCanvas canvas(6, 6);
    // The right and bottom edges are exclusive: the fill covers 1 to 4 in both directions, so (4,
    // 4) is painted while (5, 5) keeps the canvas's initial 0.
    RECT r = {1, 1, 5, 5};
    EXPECT_EQ(S_OK, brush->Draw(canvas.Handle(), &r));
    EXPECT_EQ(0xFF000000u, canvas.At(1, 1));
    EXPECT_EQ(0xFF000000u, canvas.At(4, 4));
    EXPECT_EQ(0u, canvas.At(0, 0)) << "nothing outside the rectangle";
    EXPECT_EQ(0u, canvas.At(5, 5));
    node->Release();
    brush->Release();
}

TEST(Brush, AttributesAreReadAndColoursKeepTheirByteOrder)
{
    IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
    ASSERT_NE(nullptr, brush);
    IJvData *node = NewNode();
    node->PutDWORD(L"clrFrom", 0xFF112233);
    node->PutDWORD(L"clrTo", 0xFF445566);
    node->PutInt(L"drawType", 5);
    node->PutDouble(L"percentMiddle", 0.75);
    ASSERT_EQ(S_OK, brush->ParseAttributes(node));
    DWORD color = 0;
    brush->get_clrFrom(&color);
    EXPECT_EQ(0xFF112233u, color);
    int type = 0;
    brush->get_drawType(&type);
    EXPECT_EQ(5, type);
    double percent = 0;
    brush->get_percentMiddle(&percent);
    EXPECT_EQ(0.75, percent);

    TestCanvas canvas(10, 2);
    RECT r = {0, 0, 10, 2};
    brush->Draw(canvas.Handle(), &r);
    EXPECT_EQ(0xFF112233u, canvas.At(0, 1)) << "red stays red: no byte swap without colorize";
    EXPECT_EQ(0xFF445566u, canvas.At(9, 0));
    node->Release();
    brush->Release();
}

// Each colour channel is scaled by the alpha: 0xFF * 0x80 / 0xFF = 0x80, so all four bytes of the
// stored pixel become 0x80.
TEST(Brush, ColourWithAlphaIsPremultiplied)
{
    IFqBrush *brush = CreateDraw<IFqBrush>(IID_IFqBrush);
    ASSERT_NE(nullptr, brush);
    brush->put_clrFrom(0x80FFFFFF);
    TestCanvas canvas(2, 2);
    RECT r = {0, 0, 2, 2};
    brush->Draw(canvas.Handle(), &r);
    EXPECT_EQ(0x80808080u, canvas.At(0, 0));
    brush->Release();
}

// Pixels along the gradient axis: what the row (or column) at a position must hold.
struct AxisPixel {
    // A negative position marks an unused slot, which the loop skips.
    int at;
    DWORD color;
};

struct GradientCase {
    const char *name;
    int drawType;
    // The draw type decides how this is read: types 6 and 7 take a value below 1 as a fraction and
    // a larger one as a pixel offset, while types 8 and 9 take pixels.
    double percent;
    int length; // of the rectangle along the axis
    AxisPixel pixels[4];
};

// Both parts of a split reach their end colours exactly, so the last pixel of the first part and
// the first pixel of the second are both kMiddle. An offset of 30 in 10 rows is held at 9, which
// makes row 8 the last of the first part.
TEST(Brush, GradientsAndSplitsByDrawType)
{
    const GradientCase cases[] = {
        {"vertical", 1, 0.5, 20, {{0, kFrom}, {19, kTo}, {-1, 0}, {-1, 0}}},
        {"horizontal", 5, 0.5, 20, {{0, kFrom}, {19, kTo}, {-1, 0}, {-1, 0}}},
        // 100 pixels at 0.25: rows 0-24 from -> middle, rows 25-99 middle -> to.
        {"vertical split at a fraction", 6, 0.25, 100, {{0, kFrom}, {24, kMiddle}, {25, kMiddle}, {99, kTo}}},
        {"horizontal split at a fraction", 7, 0.25, 100, {{0, kFrom}, {24, kMiddle}, {25, kMiddle}, {99, kTo}}},
        // A fraction of 1 or more is a pixel offset, kept inside the rectangle.
        {"vertical split by offset", 6, 3, 10, {{0, kFrom}, {2, kMiddle}, {3, kMiddle}, {9, kTo}}},
        {"split past the end stops at the last row", 6, 30, 10, {{0, kFrom}, {8, kMiddle}, {-1, 0}, {-1, 0}}},
        {"vertical split at pixels", 8, 4, 10, {{0, kFrom}, {3, kMiddle}, {4, kMiddle}, {9, kTo}}},
        {"horizontal split at pixels", 9, 4, 10, {{0, kFrom}, {3, kMiddle}, {4, kMiddle}, {9, kTo}}},
        {"any other type is solid", 3, 0.5, 10, {{0, kFrom}, {9, kFrom}, {-1, 0}, {-1, 0}}},
    };
    for (const GradientCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Type 3 is solid and has no axis; it is listed here just to choose a canvas shape. The
        // canvas is 3 pixels across the axis and is sampled in the middle one.
        bool vertical = c.drawType == 1 || c.drawType == 6 || c.drawType == 8 || c.drawType == 3;
        IFqBrush *brush = NewBrush(c.drawType, c.percent);
        ASSERT_NE(nullptr, brush);
        int w = vertical ? 3 : c.length;
        int h = vertical ? c.length : 3;
        TestCanvas canvas(w, h);
        RECT r = {0, 0, w, h};
        ASSERT_EQ(S_OK, brush->Draw(canvas.Handle(), &r));
        for (const AxisPixel &p : c.pixels) {
            if (p.at < 0)
                continue;
            DWORD got = vertical ? canvas.At(1, p.at) : canvas.At(p.at, 1);
            EXPECT_EQ(p.color, got) << "at " << p.at;
        }
        brush->Release();
    }
}

TEST(Brush, SplitOutsideTheRectangleNeverPaintsAroundIt)
{
    // Offset split far below the rectangle's bottom.
    IFqBrush *brush = NewBrush(8, 30);
    ASSERT_NE(nullptr, brush);
    // The canvas is twice as tall as the rectangle, so paint that ran past row 9 would show up in
    // rows 10 to 19.
    TestCanvas canvas(4, 20);
    RECT r = {0, 0, 4, 10};
    brush->Draw(canvas.Handle(), &r);
    EXPECT_EQ(kFrom, canvas.At(1, 0));
    EXPECT_NE(0u, canvas.At(1, 9));
    for (int y = 10; y < 20; ++y)
        EXPECT_EQ(0u, canvas.At(1, y)) << "row " << y;
    brush->Release();

    // A fraction of 0 splits at the absolute coordinate 0, above a rectangle that starts at 10.
    brush = NewBrush(6, 0);
    ASSERT_NE(nullptr, brush);
    TestCanvas lower(4, 20);
    RECT below = {0, 10, 4, 20};
    brush->Draw(lower.Handle(), &below);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(0u, lower.At(1, y)) << "row " << y;
    EXPECT_EQ(kTo, lower.At(1, 19));
    EXPECT_NE(0u, lower.At(1, 10));
    brush->Release();
}

TEST(Brush, SplitCoordinateRule)
{
    struct Case {
        int from, to;
        double percent;
        int split;
    } cases[] = {
        {0, 100, 0.25, 25}, {10, 20, 0.5, 15}, {10, 20, 0.99, 19}, {0, 2, 3, 1},
        {5, 20, 1, 6},      {0, 10, 0, 0},     {10, 20, -1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.split, CFqBrush::SplitAtFraction(c.from, c.to, c.percent))
            << c.from << ".." << c.to << " at " << c.percent;
}

} // namespace
