// The texture draw object: loading through the texture cache, the drawing modes read back from
// canvases, colour keys and palettes, alpha, the attributes, failures and skin replacements.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include "TextureTestSupport.h"
#include "draw/CFqTextureEntry.h"
#include "fq/FqSkinApi.h"
#include "draw/FqResourceCaches.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvFileSystem.h"

namespace {

const DWORD kUntouched = 0; // a cleared canvas pixel

struct Probe {
    int x, y;  // canvas pixel
    int px, py; // pattern pixel expected there; px < 0: left untouched
};

// The numbers l to b are applied only when setTexCoord is true. They are fractions of the image in
// coordMode 1 and pixels in coordMode 0. The target's right and bottom edges are exclusive.
struct ModeCase {
    const char *name;
    int drawMode;
    int coordMode;
    bool setTexCoord;
    double l, t, r, b;
    RECT target;
    std::vector<Probe> probes;
};

class TextureModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(TextureModes, PixelsReadBack)
{
    // Being static, the pattern is written for the first case and reused by the rest.
    static const std::wstring file = WritePattern(L"pattern.bmp");
    ASSERT_FALSE(file.empty());
    const ModeCase &c = GetParam();
    CComPtr<IFqTexture> texture = NewTexture(file);
    ASSERT_TRUE(texture);
    texture->put_drawMode(c.drawMode);
    texture->put_coordMode(c.coordMode);
    // The cases without coordinates rely on the default, the whole image. Passing their zeros
    // would set an empty source instead.
    if (c.setTexCoord)
        texture->put_texCoord(c.l, c.t, c.r, c.b);
    // Larger than the biggest target, 10x10, so that there are pixels beyond each target to probe.
    TestCanvas canvas(12, 12);
    ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), &c.target));
    for (const Probe &p : c.probes) {
        // The comparison is exact, so a blended pixel fails. Stretching 4 pixels to 8 makes canvas
        // x = 6 show pattern x = 6 / 2 = 3.
        DWORD expected = p.px < 0 ? kUntouched : PatternPixel(p.px, p.py);
        EXPECT_EQ(expected, canvas.At(p.x, p.y)) << c.name << " at (" << p.x << ", " << p.y << ")";
    }
}

// The pattern is 4x4. Tiling shows pattern pixel 5 mod 4 = 1 at x = 5; centring in 10 leaves (10 -
// 4) / 2 = 3 pixels before the image, which covers 3 to 6. Half the width is 2 columns stretched
// to 4, so x = 2 shows column 1. The clamped source (-5, -5)-(2, 9) becomes (0, 0)-(2, 4). Test
// names are built from the index, since googletest allows no spaces or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Modes, TextureModes,
    ::testing::Values(
        ModeCase{"stretch doubles every pixel", 0, 1, false, 0, 0, 0, 0, {0, 0, 8, 8},
                 {{0, 0, 0, 0}, {6, 0, 3, 0}, {0, 6, 0, 3}, {7, 7, 3, 3}, {2, 4, 1, 2}, {8, 8, -1, 0}}},
        ModeCase{"nine-grid keeps the corners unscaled", 1, 1, false, 0, 0, 0, 0, {0, 0, 10, 10},
                 {{0, 0, 0, 0}, {9, 0, 3, 0}, {0, 9, 0, 3}, {9, 9, 3, 3}, {10, 10, -1, 0}}},
        ModeCase{"nine-grid mode 2 draws like mode 1", 2, 1, false, 0, 0, 0, 0, {0, 0, 10, 10},
                 {{0, 0, 0, 0}, {9, 9, 3, 3}}},
        ModeCase{"tile repeats unscaled from the top-left", 3, 1, false, 0, 0, 0, 0, {0, 0, 10, 10},
                 {{0, 0, 0, 0}, {4, 0, 0, 0}, {5, 1, 1, 1}, {9, 9, 1, 1}, {3, 8, 3, 0}, {10, 0, -1, 0}}},
        ModeCase{"centre draws unscaled in the middle", 5, 1, false, 0, 0, 0, 0, {0, 0, 10, 10},
                 {{3, 3, 0, 0}, {6, 6, 3, 3}, {2, 2, -1, 0}, {7, 7, -1, 0}}},
        ModeCase{"mode 4 stretches", 4, 1, false, 0, 0, 0, 0, {0, 0, 8, 8}, {{0, 0, 0, 0}, {7, 7, 3, 3}}},
        ModeCase{"mode 7 stretches", 7, 1, false, 0, 0, 0, 0, {0, 0, 8, 8}, {{0, 0, 0, 0}, {7, 7, 3, 3}}},
        ModeCase{"fractions: the left half", 0, 1, true, 0, 0, 0.5, 1, {0, 0, 4, 4},
                 {{0, 0, 0, 0}, {2, 0, 1, 0}, {3, 3, 1, 3}}},
        ModeCase{"pixels: the top-right quarter", 0, 0, true, 2, 0, 4, 2, {0, 0, 2, 2},
                 {{0, 0, 2, 0}, {1, 1, 3, 1}, {2, 0, -1, 0}}},
        ModeCase{"pixels clamped to the image", 0, 0, true, -5, -5, 2, 9, {0, 0, 2, 4},
                 {{0, 0, 0, 0}, {1, 3, 1, 3}}},
        ModeCase{"a target away from the origin", 0, 1, false, 0, 0, 0, 0, {4, 4, 8, 8},
                 {{4, 4, 0, 0}, {7, 7, 3, 3}, {3, 3, -1, 0}}}),
    [](const ::testing::TestParamInfo<ModeCase> &info) { return "Case" + std::to_string(info.index); });

TEST(Texture, NineGridMarginsDefaultToAQuarterOfTheSource)
{
    // An 8x8 image: quarter margins are 2 pixels, so the 2x2 corners stay unscaled in a 20x20 target.
    std::vector<DWORD> pixels(64);
    // Red fills the 2x2 block at the top left and blue the one at the bottom right; everything
    // else is green, so a corner of the wrong size shows at once.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[y * 8 + x] = (x < 2 && y < 2) ? 0xFF0000 : (x >= 6 && y >= 6) ? 0x0000FF : 0x00FF00;
    std::wstring file = WriteBmp(L"nine8.bmp", 8, 8, pixels);
    CComPtr<IFqTexture> texture = NewTexture(file);
    texture->put_drawMode(1);
    TestCanvas canvas(20, 20);
    ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 20, 20)));
    // A plain stretch from 8 to 20 would scale by 2.5 and make the red block 5 pixels wide,
    // covering (2, 2). Kept unscaled, red ends at 1 and blue begins at 20 - 2 = 18.
    EXPECT_EQ(0xFFFF0000u, canvas.At(1, 1));
    EXPECT_EQ(0xFF00FF00u, canvas.At(2, 2)) << "the corner is two pixels, not scaled up";
    EXPECT_EQ(0xFF0000FFu, canvas.At(18, 18));
    EXPECT_EQ(0xFF00FF00u, canvas.At(17, 17));

    FqDoubleRect inner = {};
    ASSERT_EQ(S_OK, texture->get_internalMargins(&inner));
    // The rectangle holds the edges of the inner part, not the widths of the borders: left is 2 /
    // 8, and bottom is 6 / 8 rather than another quarter.
    EXPECT_DOUBLE_EQ(0.25, inner.left);
    EXPECT_DOUBLE_EQ(0.75, inner.bottom);
}

TEST(Texture, NotLoadedUntilFirstUseThenLoadedAndMeasured)
{
    CComPtr<IFqTexture> texture = NewTexture(WritePattern(L"lazy.bmp"));
    BOOL loaded = TRUE;
    ASSERT_EQ(S_OK, texture->IsLoaded(&loaded));
    EXPECT_FALSE(loaded) << "setting the file loads nothing yet";

    CComPtr<IFqCalcSizeSupporter> measure;
    ASSERT_EQ(S_OK, measure.QueryFrom(texture));
    SIZE size = {};
    // The incoming 100 and 1 have no influence on the result, which is the size of the image.
    ASSERT_EQ(S_OK, measure->CalcSize(100, 1, &size)) << "measuring realises the texture";
    EXPECT_EQ(4, size.cx);
    EXPECT_EQ(4, size.cy);
    EXPECT_EQ(E_FAIL, measure->CalcSize(0, 0, nullptr));
    ASSERT_EQ(S_OK, texture->IsLoaded(&loaded));
    EXPECT_TRUE(loaded);

    // A second object with its own file, so that its load can only be the work of Draw and not of
    // the measuring above.
    CComPtr<IFqTexture> other = NewTexture(WritePattern(L"lazy2.bmp"));
    TestCanvas canvas(4, 4);
    ASSERT_EQ(S_OK, other->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
    ASSERT_EQ(S_OK, other->IsLoaded(&loaded));
    EXPECT_TRUE(loaded) << "drawing realises it too";
}

TEST(Texture, MissingOrBrokenFileFailsCleanly)
{
    std::wstring broken = FixtureDir() + L"\\broken.png";
    HANDLE h = CreateFileW(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // Twelve characters without the closing null: a file that exists and opens but cannot be
    // decoded.
    WriteFile(h, "not an image", 12, &written, nullptr);
    CloseHandle(h);

    // Four ways to fail: an absent file, one that does not decode, no path at all, and a path
    // under a root that is not mounted.
    const std::wstring cases[] = {FixtureDir() + L"\\missing.bmp", broken, L"", L"nosuchroot:x.bmp"};
    for (const std::wstring &file : cases) {
        // Adds the path to the message of a failure anywhere in this round of the loop.
        SCOPED_TRACE(std::string(file.begin(), file.end()));
        CComPtr<IFqTexture> texture = NewTexture(file);
        TestCanvas canvas(4, 4);
        EXPECT_EQ(E_FAIL, texture->Draw(canvas.Handle(), RectArg(0, 0, 4, 4))) << "nothing drawn is no success";
        EXPECT_EQ(kUntouched, canvas.At(0, 0));
        // Set to TRUE first, so that the check below fails if the getter leaves its output alone.
        BOOL loaded = TRUE;
        texture->IsLoaded(&loaded);
        EXPECT_FALSE(loaded);
        SIZE size = {};
        CComPtr<IFqCalcSizeSupporter> measure;
        measure.QueryFrom(texture);
        EXPECT_EQ(E_FAIL, measure->CalcSize(-1, -1, &size));
        EXPECT_EQ(E_FAIL, texture->Reload());
        HRGN region = nullptr;
        // Without an image CreateRegion still succeeds and hands out a real but empty region. The
        // caller owns it and must delete it.
        EXPECT_EQ(S_OK, texture->CreateRegion(&region, nullptr));
        ASSERT_TRUE(region);
        RECT box = {};
        EXPECT_EQ(NULLREGION, GetRgnBox(region, &box)) << "no image, no opaque pixels";
        DeleteObject(region);
    }
}

TEST(Texture, ReloadPicksUpAFileThatAppearedLater)
{
    std::wstring file = FixtureDir() + L"\\late.bmp";
    // A file left by an earlier run would let the first draw succeed, and there would be no failed
    // entry to reload.
    DeleteFileW(file.c_str());
    CComPtr<IFqTexture> texture = NewTexture(file);
    TestCanvas canvas(4, 4);
    EXPECT_EQ(E_FAIL, texture->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
    // Made while the first texture holds the failed entry, so both descriptions lead to the same
    // one.
    CComPtr<IFqTexture> sharer = NewTexture(file);
    EXPECT_EQ(E_FAIL, sharer->Draw(canvas.Handle(), RectArg(0, 0, 4, 4))) << "the failed entry is shared, not retried";

    // The writer returns its path; comparing it makes sure that the image lands where both
    // textures look for it.
    ASSERT_EQ(file, WritePattern(L"late.bmp"));
    ASSERT_EQ(S_OK, texture->Reload());
    // Nothing was called on this texture since its failed draw, yet it paints, because the entry
    // it shares now has an image.
    ASSERT_EQ(S_OK, sharer->Draw(canvas.Handle(), RectArg(0, 0, 4, 4))) << "the reload went into the shared entry";
    EXPECT_EQ(PatternPixel(3, 3), canvas.At(3, 3));
}

TEST(Texture, EqualDescriptionsShareOneCacheEntry)
{
    std::wstring file = WritePattern(L"shared.bmp");
    CComPtr<IFqTexture> a = NewTexture(file);
    CComPtr<IFqTexture> b = NewTexture(file);
    TestCanvas canvas(4, 4);
    ASSERT_EQ(S_OK, a->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
    ASSERT_EQ(S_OK, b->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));

    CJvStringW key;
    // Must agree with the key the cache builds, including the closing colon. Unlike the GIF cache,
    // this one also puts the cache flag into the key: it is the last number, 1 in the next test.
    key.Format(L"Ig:%s:0:0:0:0:0:", file.c_str());
    CFqCacheEntry *entry = FqTextureCache().Find(key);
    ASSERT_TRUE(entry) << "key as the cache names it";
    EXPECT_EQ(2, entry->GetRefCount());

    b->put_gray(TRUE);
    // The setter alone does not prove the move. The draw realises the texture under its new
    // description, after which the old entry has one holder left.
    ASSERT_EQ(S_OK, b->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
    EXPECT_EQ(1, entry->GetRefCount()) << "a grey texture has its own entry";
    DWORD grey = canvas.At(0, 0);
    // Compares the red byte with the blue byte.
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF) << "grey pixels have equal channels";
    a.Release();
    // The entry pointer may no longer be used once the last holder is gone, so the check looks the
    // key up again.
    EXPECT_TRUE(FqTextureCache().Find(key) == nullptr) << "not cacheable by default: gone with its last holder";
}

TEST(Texture, CacheFlagKeepsAReleasedEntry)
{
    std::wstring file = WritePattern(L"cached.bmp");
    CJvStringW key;
    // The last number is 1 because the flag is set before the first draw.
    key.Format(L"Ig:%s:0:0:0:0:1:", file.c_str());
    {
        CComPtr<IFqTexture> texture = NewTexture(file);
        texture->put_cache(TRUE);
        TestCanvas canvas(4, 4);
        ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
    }
    // The scope above has destroyed the only holder, so the entry is referenced by no texture when
    // this is asked.
    EXPECT_TRUE(FqTextureCache().IsReleased(key)) << "waits on the released list for reuse";
}

TEST(Texture, ColourKeyAndDrawModeTwo)
{
    // Magenta (the default mask colour) in the top-left pixel.
    std::vector<DWORD> pixels(4, 0x00FF00);
    pixels[0] = 0xFF00FF;
    std::wstring file = WriteBmp(L"keyed.bmp", 2, 2, pixels);

    // Two results are kept apart: trans is what the getter returns and keyed is what drawing
    // shows. They differ in the fourth step, where mode 2 goes on using the key after the flag was
    // cleared.
    struct Step {
        const char *what;
        void (*apply)(IFqTexture *);
        BOOL trans;
        bool keyed;
    };
    // The steps act on one texture and build on each other, so their order matters. Moving or
    // removing one changes the state the next one starts from.
    const Step steps[] = {
        {"no key by default", [](IFqTexture *) {}, FALSE, false},
        {"trans keys out the mask colour", [](IFqTexture *t) { t->put_trans(TRUE); }, TRUE, true},
        {"entering mode 2 keeps the key", [](IFqTexture *t) { t->put_drawMode(2); }, TRUE, true},
        {"trans cleared in mode 2 is only remembered", [](IFqTexture *t) { t->put_trans(FALSE); }, FALSE, true},
        {"leaving mode 2 applies it", [](IFqTexture *t) { t->put_drawMode(1); }, FALSE, false},
    };
    CComPtr<IFqTexture> texture = NewTexture(file);
    for (const Step &step : steps) {
        step.apply(texture);
        // -1 is neither TRUE nor FALSE, so a getter that writes nothing cannot pass.
        BOOL trans = -1;
        ASSERT_EQ(S_OK, texture->get_trans(&trans));
        EXPECT_EQ(step.trans, trans) << step.what;
        // A fresh canvas for each step: on a reused one, a keyed-out pixel would still show the
        // magenta of an earlier draw.
        TestCanvas canvas(2, 2);
        ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 2, 2)));
        EXPECT_EQ(step.keyed ? kUntouched : 0xFFFF00FFu, canvas.At(0, 0)) << step.what;
        EXPECT_EQ(0xFF00FF00u, canvas.At(1, 1)) << step.what;
    }
}

TEST(Texture, MaskColourChoosesTheKeyAndReadsBackAsGiven)
{
    std::vector<DWORD> pixels = {0xFF0000, 0x0000FF, 0x00FF00, 0x00FF00};
    std::wstring file = WriteBmp(L"mask.bmp", 2, 2, pixels);
    CComPtr<IFqTexture> texture = NewTexture(file);
    DWORD mask = 0;
    ASSERT_EQ(S_OK, texture->get_mask(&mask));
    EXPECT_EQ(0xFFFF00FFu, mask) << "magenta by default";
    // The getter reports the colour with full alpha, so 0x80FF0000 comes back as 0xFFFF0000.
    texture->put_mask(0x80FF0000); // red; the alpha is not kept
    ASSERT_EQ(S_OK, texture->get_mask(&mask));
    EXPECT_EQ(0xFFFF0000u, mask);
    // The mask only names the colour; trans is what makes drawing leave it out.
    texture->put_trans(TRUE);
    TestCanvas canvas(2, 2);
    ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 2, 2)));
    EXPECT_EQ(kUntouched, canvas.At(0, 0)) << "red keyed out";
    EXPECT_EQ(0xFF0000FFu, canvas.At(1, 0)) << "blue stays";
}

TEST(Texture, PaletteTransparencyBecomesTheMaskColour)
{
    // Index 0 green (transparent), 1 magenta (opaque, equal to the mask), 2 blue.
    std::wstring file = WriteGif(L"pal.gif", 3, 1, {0x00FF00, 0xFF00FF, 0x0000FF}, {0, 1, 2}, 0);
    ASSERT_FALSE(file.empty());
    CComPtr<IFqTexture> texture = NewTexture(file);
    TestCanvas canvas(3, 1);
    ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 3, 1)));
    EXPECT_EQ(kUntouched, canvas.At(0, 0)) << "the transparent index is never drawn";
    // Left at 0xFF00FF, this entry would equal the mask and vanish along with the transparent one.
    // One step of blue, to 0xFE, keeps it visible.
    EXPECT_EQ(0xFFFF00FEu, canvas.At(1, 0)) << "an opaque mask-coloured entry shows with its blue moved by one";
    EXPECT_EQ(0xFF0000FFu, canvas.At(2, 0));
    BOOL alpha = TRUE;
    texture->HasAlpha(&alpha);
    // The transparency works through a colour key, so the image does not count as having alpha.
    EXPECT_FALSE(alpha);
}

TEST(Texture, AlphaImagesArePremultipliedAndReportAlpha)
{
    std::wstring png = WritePngAlpha(L"alpha.png", 2, 1, {0x80FF0000, 0xFF00FF00});
    ASSERT_FALSE(png.empty());
    struct Case {
        std::wstring file;
        BOOL alpha;
    } cases[] = {{png, TRUE}, {WritePattern(L"opaque.bmp"), FALSE}};
    for (const Case &c : cases) {
        CComPtr<IFqTexture> texture = NewTexture(c.file);
        BOOL alpha = FALSE;
        ASSERT_EQ(S_OK, texture->HasAlpha(&alpha));
        // Before the first draw even the opaque bitmap answers TRUE. Its real answer, FALSE, is
        // available once an entry is held.
        EXPECT_TRUE(alpha) << "no entry held yet: counted as alpha";
        TestCanvas canvas(2, 1);
        ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 2, 1)));
        ASSERT_EQ(S_OK, texture->HasAlpha(&alpha));
        EXPECT_EQ(c.alpha, alpha);
    }
    CComPtr<IFqTexture> texture = NewTexture(png);
    TestCanvas canvas(2, 1);
    ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 2, 1)));
    // Each colour channel is multiplied by the coverage: 0xFF * 0x80 / 0xFF = 0x80 for red. The
    // opaque green next to it is unchanged.
    EXPECT_EQ(0x80800000u, canvas.At(0, 0)) << "half-covered red, premultiplied";
    EXPECT_EQ(0xFF00FF00u, canvas.At(1, 0));
}

TEST(Texture, AttributesFromMetadata)
{
    std::wstring file = WritePattern(L"attrs.bmp");
    CComPtr<IJvData> node = NewNode();
    node->PutString(L"file", file.c_str());
    node->PutInt(L"drawMode", 3);
    node->PutInt(L"coordMode", 0);
    PutRectPair(node, L"texCoord", 1, 1, 3, 3);
    // Five bytes where four doubles need 32. The margins stay unset, which the two
    // get_internalMargins checks below depend on.
    node->PutBinary(L"internalMargins", "short", 5); // not four doubles: ignored
    node->PutBOOL(L"trans", TRUE);
    node->PutBOOL(L"smooth", TRUE);
    node->PutDWORD(L"mask", 0xFF123456);

    CComPtr<IFqTexture> texture = NewTexture();
    // A null node is not an error, and the object can still be filled from a real one afterwards.
    EXPECT_EQ(S_FALSE, texture->ParseAttributes(nullptr));
    ASSERT_EQ(S_OK, texture->ParseAttributes(node));
    BSTR path = nullptr;
    ASSERT_EQ(S_OK, texture->get_file(&path));
    EXPECT_EQ(file, std::wstring(path));
    SysFreeString(path);
    int mode = -1;
    texture->get_drawMode(&mode);
    EXPECT_EQ(3, mode);
    texture->get_coordMode(&mode);
    EXPECT_EQ(0, mode);
    BOOL flag = FALSE;
    texture->get_trans(&flag);
    EXPECT_TRUE(flag);
    texture->get_smooth(&flag);
    EXPECT_TRUE(flag);
    DWORD mask = 0;
    texture->get_mask(&mask);
    EXPECT_EQ(0xFF123456u, mask);
    FqDoubleRect rect = {};
    ASSERT_EQ(S_OK, texture->get_texCoord(&rect));
    EXPECT_DOUBLE_EQ(1, rect.left);
    EXPECT_DOUBLE_EQ(3, rect.bottom);
    // In pixel mode the default is worked out from the image size, and nothing has been loaded
    // yet. The same call succeeds after the draw below.
    EXPECT_EQ(E_FAIL, texture->get_internalMargins(&rect)) << "pixel mode without an image has no default";

    TestCanvas canvas(4, 4);
    ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
    // The source is (1, 1)-(3, 3), so tiles repeat every 2 pixels: canvas (2, 2) falls on the
    // tile's first pixel again, and (3, 3) on its second, pattern pixel (2, 2).
    EXPECT_EQ(PatternPixel(1, 1), canvas.At(0, 0)) << "tiles of the inner 2x2 part";
    EXPECT_EQ(PatternPixel(1, 1), canvas.At(2, 2));
    EXPECT_EQ(PatternPixel(2, 2), canvas.At(3, 3));
    ASSERT_EQ(S_OK, texture->get_internalMargins(&rect));
    // The quarter is taken from the full 4x4 image, 4 / 4 = 1 and 4 - 1 = 3. A quarter of the 2x2
    // part chosen by texCoord would have been half a pixel.
    EXPECT_DOUBLE_EQ(1, rect.left) << "a quarter of the image once it is loaded";
    EXPECT_DOUBLE_EQ(3, rect.right);
}

TEST(Texture, ImageFromMemoryTakesPrecedence)
{
    std::wstring file = WritePattern(L"memory.bmp");
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The buffer takes the size of the file, so one read brings in the whole image.
    std::vector<BYTE> bytes(GetFileSize(h, nullptr));
    DWORD read = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    CComPtr<IJvBuffer> buffer;
    ASSERT_EQ(S_OK, Util::Data::CreateJvBuffer(bytes.data(), static_cast<DWORD>(bytes.size()), &buffer));

    // The path leads nowhere, so the pixels drawn below can only come from the buffer.
    CComPtr<IFqTexture> texture = NewTexture(FixtureDir() + L"\\nothing-here.bmp");
    ASSERT_EQ(S_OK, texture->SetImageData(buffer));
    BOOL loaded = FALSE;
    texture->IsLoaded(&loaded);
    // Unlike a file path, which waits for first use, the buffer is decoded within SetImageData.
    EXPECT_TRUE(loaded);
    TestCanvas canvas(4, 4);
    ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
    EXPECT_EQ(PatternPixel(2, 1), canvas.At(2, 1));

    CComPtr<IJvBuffer> junk;
    Util::Data::CreateJvBuffer("junk", 4, &junk);
    EXPECT_EQ(E_FAIL, texture->SetImageData(junk)) << "undecodable bytes are an error";
    CComPtr<IJvData> notABuffer = NewNode();
    // An object of the wrong kind has its own error code, distinct from a buffer whose bytes do
    // not decode.
    EXPECT_EQ(E_INVALIDARG, texture->SetImageData(notABuffer));
    // Null is accepted and takes the memory image away. What remains is the path to an absent
    // file, so the texture no longer counts as loaded.
    EXPECT_EQ(S_OK, texture->SetImageData(nullptr));
    texture->IsLoaded(&loaded);
    EXPECT_FALSE(loaded);
}

TEST(Texture, SkinReplacementLoadsTheSkinImage)
{
    std::vector<DWORD> red(4, 0xFF0000), blue(4, 0x0000FF);
    std::wstring own = WriteBmp(L"button.bmp", 2, 2, red);
    std::wstring folder = MakeSkinFolder(L"blue_skin");
    // The replacement is found by file name, so it must be called button.bmp like the original.
    // Its different colour tells the two apart.
    WriteBmp(L"blue_skin\\ReplaceTexture\\button.bmp", 2, 2, blue);
    // Other objects may be listening already, so the checks compare with the count from before
    // this texture existed.
    int listeners = SkinListenerCount();
    {
        CComPtr<IFqTexture> texture = NewTexture(own);
        EXPECT_EQ(listeners + 1, SkinListenerCount()) << "every texture listens to skin changes";
        TestCanvas canvas(2, 2);
        ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 2, 2)));
        EXPECT_EQ(0xFFFF0000u, canvas.At(0, 0));

        ASSERT_TRUE(Util::Fq::ChangeSkin(folder.c_str()));
        // No setter was called on the texture since the last draw; the change of skin alone makes
        // it pick another image.
        ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 2, 2)));
        EXPECT_EQ(0xFF0000FFu, canvas.At(0, 0)) << "the skin's image of the same file name";

        ASSERT_TRUE(Util::Fq::ChangeSkin(L""));
        ASSERT_EQ(S_OK, texture->Draw(canvas.Handle(), RectArg(0, 0, 2, 2)));
        EXPECT_EQ(0xFFFF0000u, canvas.At(0, 0)) << "back to its own image";
    }
    EXPECT_EQ(listeners, SkinListenerCount()) << "the listener leaves with the texture";
}

TEST(Texture, ColorizeShiftsPixelsAndKeyAndFollowsChanges)
{
    // The second pixel has the default mask colour. With trans set it has to stay hidden even when
    // colorize moves its colour.
    std::wstring file = WriteBmp(L"colorize.bmp", 2, 1, {0xFF0000, 0xFF00FF});
    CComPtr<IFqTexture> tinted = NewTexture(file);
    tinted->put_colorize(TRUE);
    tinted->put_trans(TRUE);
    CComPtr<IFqTexture> plain = NewTexture(file);

    struct Triple {
        double h, s, l;
    } triples[] = {{0.5, 0, 0}, {-0.3, 0.2, 0.1}};
    for (const Triple &t : triples) {
        Util::Fq::SetColorizeInfo(t.h, t.s, t.l); // tells every draw object
        // The plain texture draws the same file under the same global values, which shows that the
        // shift depends on the flag of each texture.
        TestCanvas canvas(2, 1), reference(2, 1);
        ASSERT_EQ(S_OK, tinted->Draw(canvas.Handle(), RectArg(0, 0, 2, 1)));
        ASSERT_EQ(S_OK, plain->Draw(reference.Handle(), RectArg(0, 0, 2, 1)));
        // The expected value is the same shift applied directly to opaque red. A difference of one
        // per channel is allowed for rounding, and the loop compares blue, green and red but not
        // alpha.
        DWORD expected = xARGBColorize(0xFFFF0000, t.h, t.s, t.l);
        DWORD got = canvas.At(0, 0);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((expected >> shift) & 0xFF), static_cast<int>((got >> shift) & 0xFF), 1)
                << std::hex << "got 0x" << got << " expected 0x" << expected;
        EXPECT_EQ(0u, canvas.At(1, 0)) << "the colour key is shifted with the pixels";
        EXPECT_EQ(0xFFFF0000u, reference.At(0, 0)) << "a texture without colorize keeps its colours";
    }
    Util::Fq::SetColorizeInfo(0, 0, 0);
}

// Colours and images go through one colour routine: a brush and a texture of the same colour, shifted
// by the same skin and user triples, paint the same pixels.
TEST(Texture, BrushAndTextureOfOneColourShiftAlike)
{
    const DWORD colours[] = {0x2B5797, 0xC83232, 0x7FBF3F, 0x808080};
    struct Triple {
        double h, s, l;
    } const triples[] = {{0.5, 0, 0}, {-0.3, 0.2, 0.1}, {1.0, -1.0, 0.25}};
    for (DWORD rgb : colours) {
        wchar_t name[32];
        // One file name per colour. With a shared name the textures would have equal paths, and an
        // earlier image could be met in the cache.
        swprintf(name, 32, L"solid_%06x.bmp", static_cast<unsigned>(rgb));
        CComPtr<IFqTexture> texture = NewTexture(WriteBmp(name, 2, 2, std::vector<DWORD>(4, rgb)));
        texture->put_colorize(TRUE);
        CComPtr<IFqBrush> brush;
        Util::Fq::CreateObject(IID_IFqBrush, brush);
        ASSERT_TRUE(brush);
        // The brush takes its alpha from the colour, so full alpha is added to match the opaque
        // bitmap.
        brush->put_clrFrom(0xFF000000u | rgb);
        brush->put_colorize(TRUE);
        // Nine pairs of skin and user values for each of four colours. The same brush and texture
        // serve all nine, so both must follow each change as well as agree on the result.
        for (const Triple &skin : triples) {
            for (const Triple &user : triples) {
                Util::Fq::SetSkinColorizeInfo(skin.h, skin.s, skin.l);
                Util::Fq::SetColorizeInfo(user.h, user.s, user.l);
                TestCanvas fromTexture(2, 2), fromBrush(2, 2);
                ASSERT_EQ(S_OK, texture->Draw(fromTexture.Handle(), RectArg(0, 0, 2, 2)));
                ASSERT_EQ(S_OK, brush->Draw(fromBrush.Handle(), RectArg(0, 0, 2, 2)));
                // Compared without tolerance, unlike the test above: even a rounding difference of
                // one would show a seam where a brush meets an image.
                EXPECT_EQ(fromBrush.At(1, 1), fromTexture.At(1, 1))
                    << std::hex << "colour 0x" << rgb << std::dec << ", skin " << skin.h << "/" << skin.s << "/"
                    << skin.l << ", user " << user.h << "/" << user.s << "/" << user.l;
            }
        }
    }
    // Both sets of values are global, so both are cleared for the tests that follow.
    Util::Fq::SetColorizeInfo(0, 0, 0);
    Util::Fq::SetSkinColorizeInfo(0, 0, 0);
}

TEST(Texture, SkinImagesTakeOnlyTheUserShift)
{
    WritePattern(L"skinned.bmp");
    // The fixture folder is mounted under a root name, so one file can be reached by two paths and
    // only the way of reaching it differs.
    ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, FixtureDir().c_str(), L"testskin:", TRUE, 0, TRUE));
    CComPtr<IFqTexture> fromSkin = NewTexture(L"testskin:skinned.bmp");
    CComPtr<IFqTexture> own = NewTexture(FixtureDir() + L"\\skinned.bmp");
    BOOL skinDraw = TRUE;
    own->get_skinDraw(&skinDraw);
    // A texture given an ordinary path does not report itself as drawing from the skin.
    EXPECT_FALSE(skinDraw);
    // The raw pointers give the list one element type and add no references; the two CComPtr
    // objects outlive the loop.
    for (IFqTexture *t : {fromSkin.p, own.p})
        t->put_colorize(TRUE);

    Util::Fq::SetSkinColorizeInfo(0.5, 0, 0);
    TestCanvas a(4, 4), b(4, 4);
    ASSERT_EQ(S_OK, fromSkin->Draw(a.Handle(), RectArg(0, 0, 4, 4))) << "loaded through the file system root";
    // Both draws come before the values are reset and the root is removed, since drawing is what
    // loads the images and applies the shift.
    ASSERT_EQ(S_OK, own->Draw(b.Handle(), RectArg(0, 0, 4, 4)));
    Util::Fq::SetSkinColorizeInfo(0, 0, 0);
    FS::RemoveFileSystem(L"testskin:");

    EXPECT_EQ(PatternPixel(1, 2), a.At(1, 2)) << "a skin image is not shifted by the skin triple";
    // The two textures share the file and the colorize flag, so the different pixel can only come
    // from the path used.
    EXPECT_NE(PatternPixel(1, 2), b.At(1, 2)) << "any other image is";
}

TEST(Texture, NullOutputsAreErrors)
{
    CComPtr<IFqTexture> texture = NewTexture(WritePattern(L"nulls.bmp"));
    // CreateRegion answers a null output with E_FAIL, with or without a rectangle, while the plain
    // getters below answer E_POINTER.
    EXPECT_EQ(E_FAIL, texture->CreateRegion(nullptr, nullptr));
    EXPECT_EQ(E_FAIL, texture->CreateRegion(nullptr, RectArg(0, 0, 4, 4)));
    EXPECT_EQ(E_POINTER, texture->IsLoaded(nullptr));
    EXPECT_EQ(E_POINTER, texture->HasAlpha(nullptr));
    EXPECT_EQ(E_POINTER, texture->get_file(nullptr));
    // The texture's file is valid, so the error comes from the arguments: a zero canvas handle
    // here, a null target rectangle below.
    EXPECT_EQ(E_INVALIDARG, texture->Draw(0, RectArg(0, 0, 1, 1)));
    TestCanvas canvas(1, 1);
    EXPECT_EQ(E_INVALIDARG, texture->Draw(canvas.Handle(), nullptr));
}

} // namespace
