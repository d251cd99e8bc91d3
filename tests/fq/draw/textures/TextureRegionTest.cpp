// Window regions of textures: opaque pixels in source coordinates, nine-grid regions whose corners keep
// their pixel shape and whose edges stretch, whole rectangles for the other modes, and the exported
// region helper.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "runtime/FqTextureRegion.h"

namespace {

// 4x4, opaque green except magenta (keyed out) at (0, 0) and (1, 0) of the top row.
std::wstring KeyedCornerImage()
{
    std::vector<DWORD> pixels(16, 0x00FF00);
    pixels[0] = 0xFF00FF;
    pixels[1] = 0xFF00FF;
    return WriteBmp(L"region.bmp", 4, 4, pixels);
}

CComPtr<IFqTexture> KeyedTexture(int drawMode)
{
    CComPtr<IFqTexture> texture = NewTexture(KeyedCornerImage());
    texture->put_trans(TRUE);
    texture->put_drawMode(drawMode);
    return texture;
}

struct RegionProbe {
    int x, y;
    bool inside;
};

void ExpectPoints(HRGN region, const std::vector<RegionProbe> &probes, const char *what)
{
    ASSERT_TRUE(region) << what;
    for (const RegionProbe &p : probes)
        EXPECT_EQ(p.inside, PtInRegion(region, p.x, p.y) != FALSE) << what << " at (" << p.x << ", " << p.y << ")";
}

TEST(TextureRegion, OpaquePixelsInSourceCoordinates)
{
    CComPtr<IFqTexture> texture = KeyedTexture(1);
    HRGN region = nullptr;
    ASSERT_EQ(S_OK, texture->CreateRegion(&region, nullptr));
    ExpectPoints(region, {{0, 0, false}, {1, 0, false}, {2, 0, true}, {3, 3, true}, {4, 0, false}}, "source");
    DeleteObject(region);

    // Each call hands out a new region: deleting one leaves the texture's own intact.
    HRGN again = nullptr;
    ASSERT_EQ(S_OK, texture->CreateRegion(&again, nullptr));
    ExpectPoints(again, {{0, 0, false}, {2, 0, true}}, "second copy");
    DeleteObject(again);
}

TEST(TextureRegion, NineGridKeepsCornersAndStretchesEdges)
{
    CComPtr<IFqTexture> texture = KeyedTexture(1); // margins of one pixel: a quarter of 4
    struct Case {
        RECT target;
        std::vector<RegionProbe> probes;
    } cases[] = {
        // The top edge band (source x 1..3) is half keyed: x 1..2 out, 2..3 in, stretched over 1..19.
        {{0, 0, 20, 20},
         {{0, 0, false}, {19, 0, true}, {5, 0, false}, {15, 0, true}, {10, 1, true}, {0, 10, true}, {19, 19, true},
          {20, 20, false}}},
        {{0, 0, 8, 8}, {{0, 0, false}, {7, 0, true}, {2, 0, false}, {5, 0, true}, {4, 4, true}}},
        {{10, 20, 30, 40}, {{10, 20, false}, {29, 20, true}, {20, 30, true}, {9, 20, false}}},
    };
    for (const Case &c : cases) {
        HRGN region = nullptr;
        ASSERT_EQ(S_OK, texture->CreateRegion(&region, &c.target));
        ExpectPoints(region, c.probes, "nine-grid");
        DeleteObject(region);
    }
}

TEST(TextureRegion, OtherModesAndEmptyRectangles)
{
    for (int mode : {0, 3, 5}) {
        CComPtr<IFqTexture> texture = KeyedTexture(mode);
        RECT target = {2, 3, 10, 12};
        HRGN region = nullptr;
        ASSERT_EQ(S_OK, texture->CreateRegion(&region, &target));
        HRGN whole = CreateRectRgnIndirect(&target);
        EXPECT_TRUE(EqualRgn(region, whole)) << "mode " << mode << " gives exactly the rectangle";
        DeleteObject(whole);
        DeleteObject(region);

        RECT empty = {5, 5, 5, 9};
        ASSERT_EQ(S_OK, texture->CreateRegion(&region, &empty));
        RECT box = {};
        EXPECT_EQ(NULLREGION, GetRgnBox(region, &box));
        DeleteObject(region);
    }
}

TEST(TextureRegion, AlphaDecidesOpacity)
{
    std::wstring png = WritePngAlpha(L"region-alpha.png", 3, 1, {0x00000000, 0x40FFFFFF, 0xC0FFFFFF});
    CComPtr<IFqTexture> texture = NewTexture(png);
    HRGN region = nullptr;
    ASSERT_EQ(S_OK, texture->CreateRegion(&region, nullptr));
    ExpectPoints(region, {{0, 0, false}, {1, 0, false}, {2, 0, true}}, "alpha of at least half");
    DeleteObject(region);
}

TEST(TextureRegion, RegionFollowsTheSourcePart)
{
    CComPtr<IFqTexture> texture = KeyedTexture(1);
    HRGN region = nullptr;
    ASSERT_EQ(S_OK, texture->CreateRegion(&region, nullptr));
    DeleteObject(region);
    // The right half only: every pixel of it is opaque, now at source x 0..1.
    texture->put_texCoord(0.5, 0, 1, 1);
    ASSERT_EQ(S_OK, texture->CreateRegion(&region, nullptr));
    ExpectPoints(region, {{0, 0, true}, {1, 0, true}, {2, 0, false}}, "right half");
    DeleteObject(region);
}

TEST(TextureRegion, CreateTextureRegionHelper)
{
    EXPECT_TRUE(Util::Fq::CreateTextureRegion(nullptr, 10, 10) == nullptr);
    CComPtr<IFqTexture> plain = KeyedTexture(0);
    HRGN region = Util::Fq::CreateTextureRegion(plain, 5, 6);
    ASSERT_TRUE(region);
    RECT box = {};
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(region, &box));
    EXPECT_EQ(5, box.right);
    EXPECT_EQ(6, box.bottom);
    DeleteObject(region);

    CComPtr<IFqTexture> grid = KeyedTexture(1);
    region = Util::Fq::CreateTextureRegion(grid, 12, 12);
    ExpectPoints(region, {{0, 0, false}, {11, 0, true}, {6, 6, true}}, "window region");
    DeleteObject(region);
}

} // namespace
