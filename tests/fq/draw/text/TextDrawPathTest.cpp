// How the text layout engine hands its characters to GDI: spaces left out of a drawing call where they
// leave no ink, clipping left out where the DC could not draw outside the rectangle anyway, and Latin
// character runs placed at the font's own advances. Each case is drawn both ways and compared pixel for
// pixel, or measured against GDI.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "TextTestSupport.h"

namespace {

const int kWidth = 300, kHeight = 80;

std::string Narrow(const wchar_t *text)
{
    std::string out;
    for (const wchar_t *p = text; *p; ++p)
        out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

atl::CComPtr<IFqFont> FaceFont(const wchar_t *face, bool underline)
{
    atl::CComPtr<IFqFont> font = NewTextFont(9);
    if (font && face) {
        BSTR name = SysAllocString(face);
        font->put_facename(name);
        SysFreeString(name);
    }
    if (font && underline)
        font->put_underline(TRUE);
    return font;
}

struct DrawCase {
    const wchar_t *text;
    UINT format;
    RECT rect;
    int maxRows;
    const wchar_t *postfix;
};

// Texts of one font: lines, breaking, tabs, spaces at either end or alone, ellipsis with a row limit
// and a postfix, centring, a rectangle larger than the surface and one cut by its edge.
const DrawCase kDrawCases[] = {
    {L"Hello, world and the rest of it", DT_SINGLELINE, {0, 0, kWidth, kHeight}, 0, L""},
    {L"   leading and trailing   ", DT_SINGLELINE, {10, 5, 200, 40}, 0, L""},
    {L"      ", DT_SINGLELINE, {0, 0, kWidth, kHeight}, 0, L""},
    {L"tab\there and\t\tthere", DT_SINGLELINE, {0, 0, kWidth, kHeight}, 0, L""},
    {L"one two three four five six seven eight nine ten eleven", 0, {0, 0, 90, kHeight}, 0, L""},
    {L"one two three four five six seven eight nine ten eleven", DT_END_ELLIPSIS, {0, 0, 90, kHeight}, 2, L" (42)"},
    {L"a single line cut with an ellipsis", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 120, 30}, 0, L""},
    {L"trailing spaces before the dots      ", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 150, 30}, 0, L"+"},
    {L"centred  text", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {0, 0, kWidth, kHeight}, 0, L""},
    {L"larger than the surface", DT_SINGLELINE, {-20, -10, kWidth + 40, kHeight + 20}, 0, L""},
    {L"runs on past the right edge of the surface and further", DT_SINGLELINE, {150, 0, kWidth, kHeight}, 0, L""},
};

const wchar_t *const kFaces[] = {nullptr, L"DejaVu Sans"}; // the default face (no kerning), one with kerning

} // namespace

// Spaces are left out only where they leave no ink: on a transparent background; drawn on an opaque
// background of the surface's own colour every character is handed to GDI, and the pixels must be
// the same. Also with an underlined font, whose spaces do leave ink. (Only texts of one font: on an
// opaque background a call of one font paints its background over the other font's characters.)
TEST(TextDrawPath, LeavingOutSpacesChangesNoPixel)
{
    for (const wchar_t *face : kFaces) {
        for (bool underline : {false, true}) {
            atl::CComPtr<IFqFont> font = FaceFont(face, underline);
            ASSERT_TRUE(font);
            for (const DrawCase &c : kDrawCases) {
                const std::string name = Narrow(c.text) + (face ? " in " + Narrow(face) : "") +
                                         (underline ? ", underlined" : "");
                TextSurface transparent{kWidth, kHeight}, opaque{kWidth, kHeight};
                SetBkMode(transparent.dc, TRANSPARENT);
                SetBkMode(opaque.dc, OPAQUE);
                SetBkColor(opaque.dc, RGB(0, 0, 0)); // the cleared surface's colour
                for (TextSurface *s : {&transparent, &opaque}) {
                    SetTextColor(s->dc, RGB(255, 255, 255));
                    CFqTextLayout layout;
                    layout.SetFont(font);
                    RECT r = c.rect;
                    layout.DrawText(s->dc, c.text, c.postfix, 0, r, c.format, c.maxRows, 0);
                }
                const bool blank = wcsspn(c.text, L" ") == wcslen(c.text);
                if (!blank || underline) {
                    EXPECT_GT(transparent.InkIn(0, 0, kWidth, kHeight), 0) << name;
                }
                EXPECT_EQ("", PixelDifference(opaque.Pixels(), transparent.Pixels(), kWidth)) << name;
            }
        }
    }
}

// Clipping to the rectangle is left out where the DC's own bounds lie inside it. The same text drawn
// into a wider surface, where the rectangle must clip, shows the same pixels inside the rectangle and
// none outside; a clip region inside the rectangle clips as before.
TEST(TextDrawPath, LeavingOutClippingChangesNoPixel)
{
    atl::CComPtr<IFqFont> font = FaceFont(nullptr, false);
    ASSERT_TRUE(font);
    const wchar_t *texts[] = {L"runs on past the right edge of the surface and further still",
                              L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", L"fits"};
    for (const wchar_t *text : texts) {
        const std::string name = Narrow(text);
        TextSurface exact{kWidth, kHeight}, wider{kWidth + 60, kHeight + 20}, region{kWidth, kHeight},
            reference{kWidth, kHeight};
        HRGN inner = CreateRectRgn(20, 0, 120, 12);
        SelectClipRgn(region.dc, inner);
        DeleteObject(inner);
        for (TextSurface *s : {&exact, &wider, &region, &reference}) {
            SetBkMode(s->dc, TRANSPARENT);
            SetTextColor(s->dc, RGB(255, 255, 255));
            CFqTextLayout layout;
            layout.SetFont(font);
            RECT r = {0, 0, kWidth, kHeight};
            layout.DrawText(s->dc, text, L"", 0, r, DT_SINGLELINE, 0, 0);
        }
        EXPECT_GT(exact.InkIn(0, 0, kWidth, kHeight), 0) << name;
        EXPECT_EQ(0, wider.InkIn(kWidth, 0, kWidth + 60, kHeight + 20)) << name;
        EXPECT_EQ(0, wider.InkIn(0, kHeight, kWidth + 60, kHeight + 20)) << name;
        EXPECT_EQ("", PixelDifference(exact.Pixels(), wider.Pixels(0, 0, kWidth, kHeight), kWidth)) << name;
        // The region lets through what the plain draw has inside it, nothing else.
        std::vector<DWORD> masked = reference.Pixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (x < 20 || x >= 120 || y >= 12)
                    masked[y * kWidth + x] = 0;
        EXPECT_EQ("", PixelDifference(masked, region.Pixels(), kWidth)) << name;
    }
}

// Latin characters are placed at the font's own advances, as GDI measures them, in fonts without and
// with kerning pairs (a kerning font's pairs are not applied to characters drawn as characters): so
// the caret and hit-test positions a control takes from measuring a prefix are where each character
// is drawn, also at trailing spaces.
TEST(TextDrawPath, LatinCharactersSitAtTheFontsOwnAdvances)
{
    const wchar_t *texts[] = {L"AVATAR Type WAVE To. Yo, LT", L"Hello, world", L"  spaced   out  ", L"iiiWWW fly"};
    TextSurface surface{kWidth, kHeight};
    for (const wchar_t *face : {static_cast<const wchar_t *>(nullptr), L"DejaVu Sans", L"Liberation Sans"}) {
        atl::CComPtr<IFqFont> font = FaceFont(face, false);
        ASSERT_TRUE(font);
        for (const wchar_t *text : texts) {
            const std::string name = Narrow(text) + (face ? " in " + Narrow(face) : "");
            CFqTextLayout layout;
            layout.SetFont(font);
            RECT whole = {0, 0, 1000, 100};
            layout.DrawText(surface.dc, text, L"", 0, whole, DT_SINGLELINE | DT_CALCRECT, 0, 0);
            std::vector<int> ours;
            HFONT used = nullptr;
            for (const CFqTextRun &run : layout.GetRuns()) {
                ASSERT_TRUE(run.analysis.fNoGlyphIndex) << name;
                ASSERT_FALSE(run.segments.empty()) << name;
                used = run.segments.begin()->second;
                int pen = ours.empty() ? 0 : ours.back();
                for (int advance : run.advances)
                    ours.push_back(pen += advance);
            }
            const int n = static_cast<int>(wcslen(text));
            ASSERT_EQ(static_cast<size_t>(n), ours.size()) << name;
            HGDIOBJ old = SelectObject(surface.dc, used);
            std::vector<int> gdi(n);
            SIZE size = {};
            GetTextExtentExPointW(surface.dc, text, n, 0, nullptr, gdi.data(), &size);
            SelectObject(surface.dc, old);
            EXPECT_EQ(gdi, ours) << name;
            EXPECT_EQ(size.cx, whole.right) << name;
            // Measuring a prefix gives the position where the next character is drawn.
            for (int k : {1, n / 2, n - 1}) {
                CFqTextLayout prefix;
                prefix.SetFont(font);
                RECT r = {0, 0, 1000, 100};
                prefix.DrawText(surface.dc, std::wstring(text, k).c_str(), L"", 0, r, DT_SINGLELINE | DT_CALCRECT, 0,
                                0);
                EXPECT_EQ(ours[k - 1], r.right) << name << ", first " << k;
            }
        }
    }
}

// A line of several fonts (underlined mnemonics, Chinese between Latin words) draws every character at
// its placed advance, each in the font of its segment, on one baseline: the same pixels as handing
// every character of each segment to GDI at those advances. Two mnemonics of one line keep their
// underlines under their own characters (drawn in one call, the underline ran on under the text
// between them).
TEST(TextDrawPath, ALineOfSeveralFontsDrawsEachCharacterAtItsAdvance)
{
    const wchar_t *texts[] = {L"&File and &Edit menus", L"ab \x4E2D\x6587 cd ef \x6587", L"  \x4E2D  x  \x6587  "};
    for (const wchar_t *face : kFaces) {
        atl::CComPtr<IFqFont> font = FaceFont(face, false);
        ASSERT_TRUE(font);
        for (const wchar_t *text : texts) {
            const std::string name = Narrow(text) + (face ? " in " + Narrow(face) : "");
            TextSurface ours{kWidth, kHeight}, reference{kWidth, kHeight};
            for (TextSurface *s : {&ours, &reference}) {
                SetBkMode(s->dc, TRANSPARENT);
                SetTextColor(s->dc, RGB(255, 255, 255));
            }
            CFqTextLayout layout;
            layout.SetFont(font);
            const RECT rect = {5, 3, kWidth, kHeight};
            RECT r = rect;
            layout.DrawText(ours.dc, text, L"", 0, r, DT_SINGLELINE, 0, 0);
            int lineAscent = 0;
            for (const CFqTextRun &run : layout.GetRuns())
                lineAscent = std::max(lineAscent, run.ascent);
            int x = rect.left;
            int segments = 0;
            for (const CFqTextRun &run : layout.GetRuns()) {
                for (auto seg = run.segments.begin(); seg != run.segments.end(); ++seg) {
                    const int g0 = seg->first;
                    const int g1 = std::next(seg) == run.segments.end() ? run.GlyphCount() : std::next(seg)->first;
                    int start = x;
                    for (int g = 0; g < g0; ++g)
                        start += run.advances[g];
                    HGDIOBJ old = SelectObject(reference.dc, seg->second);
                    TEXTMETRICW tm = {};
                    GetTextMetricsW(reference.dc, &tm);
                    const UINT options = ETO_CLIPPED | (run.analysis.fNoGlyphIndex ? 0 : ETO_GLYPH_INDEX);
                    ExtTextOutW(reference.dc, start, rect.top + lineAscent - (tm.tmHeight - tm.tmDescent), options,
                                &rect, reinterpret_cast<LPCWSTR>(run.glyphs.data() + g0), g1 - g0,
                                run.advances.data() + g0);
                    SelectObject(reference.dc, old);
                    ++segments;
                }
                for (int advance : run.advances)
                    x += advance;
            }
            EXPECT_GE(segments, 3) << name << ": more than one font";
            EXPECT_GT(ours.InkIn(0, 0, kWidth, kHeight), 0) << name;
            EXPECT_EQ("", PixelDifference(reference.Pixels(), ours.Pixels(), kWidth)) << name;
        }
    }
}
