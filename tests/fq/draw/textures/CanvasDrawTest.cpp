// The canvas draw object: background over the whole rectangle, attached draw objects placed by anchor,
// margin and size, measured children, attach and removal, measuring by the background.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "draw/CFqDraw.h"
#include "fq/FqObjectApi.h"

namespace {

// Both colours are opaque and differ from 0, the value of an untouched test canvas. Each pixel
// therefore tells exactly whether the child, the background or nothing was drawn there.
const DWORD kBack = 0xFF202020;
const DWORD kChild = 0xFF00C000;

// Creation failure shows up as an empty pointer, which the first test checks for.
CComPtr<IFqCanvas> NewCanvas()
{
    CComPtr<IFqCanvas> canvas;
    Util::Fq::CreateObject(IID_IFqCanvas, canvas);
    return canvas;
}

// Attaches draw to the canvas as markup does, with the attach parameters made by fill (none when null).
HRESULT Attach(IFqCanvas *canvas, IFqElement *child, void (*fill)(IJvData *))
{
    // The placement values are nested: they sit in a node of their own under "attachParam". With
    // no fill function the entry is left out altogether, which is how the defaults are tested.
    CComPtr<IJvData> metadata = NewNode();
    if (fill) {
        CComPtr<IJvData> param = NewNode();
        fill(param);
        metadata->PutData(L"attachParam", param);
    }
    // The call goes to the child, which then joins the canvas as its host; AddAttached on the
    // canvas is the direct way in.
    return child->AttachTo(canvas, metadata);
}

// Asks the object for its element interface, needed where a texture is to be attached. The result
// is empty if the object does not offer it; otherwise it holds its own reference.
CComPtr<IFqElement> AsElement(IUnknown *object)
{
    CComPtr<IFqElement> element;
    element.QueryFrom(object);
    return element;
}

// Having neither background nor children is a valid state: drawing succeeds without touching a
// pixel, and the getter returns S_OK with a null pointer.
TEST(Canvas, EmptyCanvasDrawsNothing)
{
    CComPtr<IFqCanvas> canvas = NewCanvas();
    ASSERT_TRUE(canvas);
    TestCanvas target(4, 4);
    EXPECT_EQ(S_OK, canvas->Draw(target.Handle(), RectArg(0, 0, 4, 4)));
    EXPECT_EQ(0u, target.At(1, 1));
    CComPtr<IFqDraw> background;
    EXPECT_EQ(S_OK, canvas->get_background(&background));
    EXPECT_FALSE(background);
}

// Both rectangles exclude their right and bottom edges. The placed rectangle is in the coordinates
// of the target, not relative to the drawn one, and its left edge must be at least 1 because the
// test reads the pixel beside it.
struct PlacementCase {
    const char *name;
    void (*fill)(IJvData *);
    RECT drawn;  // the rectangle the canvas is drawn into
    RECT placed; // where the child must land
};

class CanvasPlacement : public ::testing::TestWithParam<PlacementCase> {};

// Checks two opposite corners of the child and the pixels just beyond its left, right and bottom
// edges, so a child that is one pixel off or has the wrong size fails. The target is larger than
// the drawn rectangles, which leaves room to see drawing that spills over.
TEST_P(CanvasPlacement, ChildLandsWhereItsParametersSay)
{
    const PlacementCase &c = GetParam();
    CComPtr<IFqCanvas> canvas = NewCanvas();
    canvas->put_background(NewSolid(kBack));
    CComPtr<IFqDraw> child = NewSolid(kChild);
    ASSERT_EQ(S_OK, Attach(canvas, child, c.fill));
    TestCanvas target(32, 32);
    ASSERT_EQ(S_OK, canvas->Draw(target.Handle(), &c.drawn));
    const RECT &p = c.placed;
    EXPECT_EQ(kChild, target.At(p.left, p.top)) << c.name;
    EXPECT_EQ(kChild, target.At(p.right - 1, p.bottom - 1)) << c.name;
    // Just outside the child: the background, or nothing outside the drawn rectangle.
    auto outside = [&](int x, int y) {
        // A neighbour may fall outside the drawn rectangle: with the child at (1, 1) in a
        // rectangle that starts at (1, 1), the pixel at x = 0 must still be 0.
        bool inDrawn = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        return inDrawn ? kBack : 0u;
    };
    EXPECT_EQ(outside(p.left - 1, p.top), target.At(p.left - 1, p.top)) << c.name;
    EXPECT_EQ(outside(p.right, p.bottom - 1), target.At(p.right, p.bottom - 1)) << c.name;
    EXPECT_EQ(outside(p.left, p.bottom), target.At(p.left, p.bottom)) << c.name;
    // The background covers the drawn rectangle: its far corner (never inside these children).
    EXPECT_EQ(kBack, target.At(c.drawn.right - 1, c.drawn.top)) << c.name;
}

// Without parameters a child is 10 by 10 at the top-left corner, and a value that cannot be used
// falls back to that default. Anchor names are accepted in upper case as well as lower case.
INSTANTIATE_TEST_SUITE_P(
    Placements, CanvasPlacement,
    ::testing::Values(
        PlacementCase{"no parameters: top-left, 10 by 10", nullptr, {1, 1, 25, 25}, {1, 1, 11, 11}},
        PlacementCase{"margin moves it",
                      [](IJvData *p) { Util::Data::PutRect(p, L"margin", RECT{2, 3, 0, 0}); }, {0, 0, 25, 25},
                      {2, 3, 12, 13}},
        PlacementCase{"bottom-right with its own size",
                      [](IJvData *p) {
                          // Right and bottom margins push inwards from the anchored corner: left
                          // is 20 - 1 - 4 = 15 and top is 20 - 2 - 5 = 13, which puts the far
                          // edges at 19 and 18.
                          p->PutString(L"anchor", L"BOTTOMRIGHT");
                          Util::Data::PutSize(p, L"size", SIZE{4, 5});
                          Util::Data::PutRect(p, L"margin", RECT{0, 0, 1, 2});
                      },
                      {0, 0, 20, 20}, {15, 13, 19, 18}},
        PlacementCase{"centred",
                      [](IJvData *p) {
                          // Centring works within the drawn rectangle, which is 20 by 20 from (4,
                          // 4): left is 4 + (20 - 4) / 2 = 12 and top is 4 + (20 - 6) / 2 = 11.
                          p->PutString(L"anchor", L"center");
                          Util::Data::PutSize(p, L"size", SIZE{4, 6});
                      },
                      {4, 4, 24, 24}, {12, 11, 16, 17}},
        PlacementCase{"empty anchor text is top-left",
                      [](IJvData *p) {
                          p->PutString(L"anchor", L"");
                          Util::Data::PutSize(p, L"size", SIZE{3, 3});
                      },
                      {1, 1, 21, 21}, {1, 1, 4, 4}},
        PlacementCase{"a size that is not two integers is ignored",
                      [](IJvData *p) { p->PutInt(L"size", 3); }, {1, 1, 21, 21}, {1, 1, 11, 11}}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return "Case" + std::to_string(info.index); });

// Only the width comes from measuring; the height keeps the default 10, so the four pattern rows
// are stretched and y = 9 shows row 9 * 4 / 10 = 3. The second pass draws the same canvas again to
// show that the measured width still holds on later draws.
TEST(Canvas, AutoWidthTakesTheMeasuredWidthAndKeepsIt)
{
    CComPtr<IFqCanvas> canvas = NewCanvas();
    CComPtr<IFqTexture> texture = NewTexture(WritePattern(L"canvas-auto.bmp"));
    ASSERT_EQ(S_OK, Attach(canvas, AsElement(texture), [](IJvData *p) { p->PutBOOL(L"autoWidth", TRUE); }));
    for (int pass = 0; pass < 2; ++pass) {
        TestCanvas target(16, 16);
        ASSERT_EQ(S_OK, canvas->Draw(target.Handle(), RectArg(0, 0, 16, 16)));
        EXPECT_EQ(PatternPixel(3, 0), target.At(3, 0)) << "four wide, as measured; pass " << pass;
        EXPECT_EQ(0u, target.At(4, 0)) << "pass " << pass;
        EXPECT_EQ(PatternPixel(0, 3), target.At(0, 9)) << "the height stays 10; pass " << pass;
        EXPECT_EQ(0u, target.At(0, 10)) << "pass " << pass;
    }
}

// The canvas accepts elements it cannot draw: they count as attached and are passed over when
// drawing. Adding the same child twice gives S_FALSE and no second entry, which the count of 1
// after a single removal confirms.
TEST(Canvas, AttachAndRemove)
{
    CComPtr<IFqCanvas> canvas = NewCanvas();
    CComPtr<IFqDraw> child = NewSolid(kChild);
    ASSERT_EQ(S_OK, Attach(canvas, child, nullptr));
    CComPtr<IFqElement> plain;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqElement, plain));
    EXPECT_EQ(S_OK, Attach(canvas, plain, nullptr)) << "a non-draw element is attached all the same";
    int count = 0;
    canvas->GetAttachedCount(&count);
    EXPECT_EQ(2, count);

    TestCanvas target(12, 12);
    ASSERT_EQ(S_OK, canvas->Draw(target.Handle(), RectArg(0, 0, 12, 12)));
    EXPECT_EQ(kChild, target.At(5, 5));

    EXPECT_EQ(S_FALSE, canvas->AddAttached(AsElement(child), nullptr)) << "already attached";
    EXPECT_EQ(S_OK, canvas->RemoveAttached(child));
    canvas->GetAttachedCount(&count);
    EXPECT_EQ(1, count);
    // A fresh target is needed because the first one still holds the pixels of the child.
    TestCanvas again(12, 12);
    ASSERT_EQ(S_OK, canvas->Draw(again.Handle(), RectArg(0, 0, 12, 12)));
    EXPECT_EQ(0u, again.At(5, 5)) << "a removed child is no longer drawn";
    EXPECT_EQ(S_OK, canvas->RemoveAttached(plain));
}

// The setter asks the object whether it can draw and does not rely on the pointer type. An object
// that cannot is treated as no background, and the call still returns S_OK.
TEST(Canvas, BackgroundOnlyTakesDrawObjects)
{
    CComPtr<IFqCanvas> canvas = NewCanvas();
    CComPtr<IFqElement> plain;
    Util::Fq::CreateObject(IID_IFqElement, plain);
    // Passes a plain element under the wrong interface type on purpose. This works only while the
    // setter does no more with the pointer than query it; calling a draw method on it would go
    // through the wrong method table.
    ASSERT_EQ(S_OK, canvas->put_background(reinterpret_cast<IFqDraw *>(static_cast<IFqElement *>(plain))));
    CComPtr<IFqDraw> background;
    canvas->get_background(&background);
    EXPECT_FALSE(background) << "not a draw object: no background";

    CComPtr<IJvData> node = NewNode();
    CComPtr<IFqDraw> solid = NewSolid(kBack);
    node->PutInterface(L"background", IID_IFqDraw, solid);
    ASSERT_EQ(S_OK, canvas->ParseAttributes(node));
    canvas->get_background(&background);
    EXPECT_TRUE(background == solid);
    TestCanvas target(3, 3);
    ASSERT_EQ(S_OK, canvas->Draw(target.Handle(), RectArg(0, 0, 3, 3)));
    EXPECT_EQ(kBack, target.At(2, 2));
}

// The canvas has no size of its own and passes the question to its background. It fails when there
// is none or when the background cannot be measured; attached children play no part in these
// cases.
TEST(Canvas, MeasuresByItsBackground)
{
    CComPtr<IFqCanvas> canvas = NewCanvas();
    CComPtr<IFqCalcSizeSupporter> measure;
    ASSERT_EQ(S_OK, measure.QueryFrom(canvas));
    SIZE size = {};
    EXPECT_EQ(E_FAIL, measure->CalcSize(-1, -1, &size)) << "no background";
    canvas->put_background(NewSolid(kBack));
    EXPECT_EQ(E_FAIL, measure->CalcSize(-1, -1, &size)) << "a brush does not measure itself";
    CComPtr<IFqTexture> texture = NewTexture(WritePattern(L"canvas-measure.bmp"));
    CComPtr<IFqDraw> draw;
    draw.QueryFrom(texture);
    canvas->put_background(draw);
    ASSERT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    EXPECT_EQ(4, size.cx);
    EXPECT_EQ(4, size.cy);
}

// The canvas keeps its children alive, since the local pointer to each one ends with its loop
// round. The child must not hold the host in return, or the two would keep each other alive and
// the final count would stay too high.
TEST(Canvas, ReleasesItsChildrenAndHoldsNoHost)
{
    const unsigned before = GetFqDrawCount();
    {
        CComPtr<IFqCanvas> canvas = NewCanvas();
        canvas->put_background(NewSolid(kBack));
        for (int i = 0; i < 3; ++i) {
            CComPtr<IFqDraw> child = NewSolid(kChild);
            ASSERT_EQ(S_OK, Attach(canvas, child, nullptr));
        }
        // Five objects: the canvas, its background and three children. The outer canvas is created
        // after this check.
        EXPECT_EQ(before + 5, GetFqDrawCount());
        CComPtr<IFqCanvas> outer = NewCanvas();
        outer->AddRef();
        // Release returns the number of references left, so an AddRef and Release pair reads the
        // count without changing it. Reading it before and after attaching shows whether the child
        // took a reference.
        ULONG refs = outer->Release();
        ASSERT_EQ(S_OK, Attach(outer, canvas, nullptr));
        outer->AddRef();
        EXPECT_EQ(refs, outer->Release()) << "a draw object holds no reference to its host";
    }
    EXPECT_EQ(before, GetFqDrawCount()) << "every draw object went with its canvas";
}

} // namespace
