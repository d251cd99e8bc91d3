// The font string draw object: defaults, private fonts, attributes, drawing with alpha, measuring.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "TestCanvas.h"
#include "draw/CFqCoFontString.h"
#include "jv/JvData.h"
#include "runtime/CFqDCStateKeeper.h"

namespace {

// The result is null when creation fails. A null text skips put_text, while an empty one is still
// set.
atl::CComPtr<IFqFontString> NewFontString(const wchar_t *text = nullptr)
{
    atl::CComPtr<IFqFontString> s;
    Util::Fq::CreateObject(IID_IFqFontString, s);
    if (s && text) {
        BSTR b = SysAllocString(text);
        s->put_text(b);
        // The BSTR belongs to this function and is freed as soon as the setter returns.
        SysFreeString(b);
    }
    return s;
}

// The cast is unchecked and holds only for objects implemented by CFqCoFontString.
CFqFontString &Impl(IFqFontString *s) { return static_cast<CFqCoFontString *>(s)->GetImpl(); }

SIZE Measure(IFqFontString *s, int hint = 0)
{
    atl::CComPtr<IFqCalcSizeSupporter> m;
    m.QueryFrom(s);
    // Starting at -1 keeps a CalcSize that writes nothing from passing as an empty size of 0.
    SIZE size = {-1, -1};
    m->CalcSize(hint, 0, &size);
    return size;
}

} // namespace

TEST(FontString, DefaultsAndTheSharedFont)
{
    atl::CComPtr<IFqFontString> s = NewFontString(L"hi");
    ASSERT_TRUE(s);
    UINT format = 0;
    s->get_format(&format);
    EXPECT_EQ(static_cast<UINT>(DT_SINGLELINE | DT_NOPREFIX), format);
    DWORD color = 0;
    s->get_color(&color);
    EXPECT_EQ(0xFF000000u, color);
    int value = 0;
    s->get_maxRow(&value);
    EXPECT_EQ(-1, value);
    s->get_lineSpace(&value);
    EXPECT_EQ(2, value);
    // FALSE beforehand, so the TRUE below must come from the object.
    BOOL flag = FALSE;
    s->get_colorize(&flag);
    EXPECT_TRUE(flag) << "a font string colorizes by default";
    BSTR face = nullptr;
    ASSERT_EQ(S_OK, s->get_facename(&face));
    EXPECT_STREQ(L"Tahoma", face);
    SysFreeString(face);
}

TEST(FontString, AFontChangeNeverReachesAnotherFontString)
{
    atl::CComPtr<IFqFontString> a = NewFontString(L"x"), b = NewFontString(L"x");
    double before = 0;
    // Neither string has a font of its own yet, so this is also the height of the shared font,
    // which is compared further down.
    b->get_height(&before);
    // The write has to go to a private font of a; on the shared one it would change b as well.
    EXPECT_EQ(S_OK, a->put_height(before + 20));
    double after = 0;
    b->get_height(&after);
    EXPECT_EQ(before, after);
    a->get_height(&after);
    EXPECT_EQ(before + 20, after);
    double shared = 0;
    CFqFontString::SharedFont()->get_height(&shared);
    EXPECT_EQ(before, shared) << "the shared font is never written";
    // Shows that measuring uses the private font too: the same text is taller in the string whose
    // font grew.
    EXPECT_GT(Measure(a).cy, Measure(b).cy);

    atl::CComPtr<IFqFont> mine;
    // The caller may change the font it receives, so b gets a private one before it is handed out.
    ASSERT_EQ(S_OK, b->get_font(&mine));
    EXPECT_FALSE(mine == CFqFontString::SharedFont()) << "get_font makes the font private first";
    // A null font is refused.
    EXPECT_EQ(E_FAIL, b->put_font(nullptr));
}

TEST(FontString, AttributesAndTheirOrder)
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    node->PutString(L"text", L"markup text");
    node->PutString(L"postFix", L"(3)");
    // DT_SINGLELINE is set here on purpose: singleLine FALSE replaces it with DT_WORDBREAK and
    // endEllipsis adds DT_END_ELLIPSIS, while DT_CENTER passes through untouched.
    node->PutDWORD(L"format", DT_SINGLELINE | DT_CENTER);
    node->PutBOOL(L"singleLine", FALSE);
    node->PutBOOL(L"endEllipsis", TRUE);
    node->PutInt(L"maxRow", 2);
    node->PutInt(L"lineSpace", 5);
    node->PutDouble(L"height", 14);
    atl::CComPtr<IFqFontString> s = NewFontString();
    EXPECT_EQ(0, Impl(s).ParseAttributes(node));
    // A null node is answered with 1 and changes nothing, as the values read below are still those
    // of the first parse.
    EXPECT_EQ(1, Impl(s).ParseAttributes(nullptr));
    UINT format = 0;
    s->get_format(&format);
    EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS), format)
        << "singleLine and endEllipsis come after format and win";
    BSTR text = nullptr;
    s->get_postFix(&text);
    EXPECT_STREQ(L"(3)", text);
    SysFreeString(text);
    int value = 0;
    s->get_maxRow(&value);
    EXPECT_EQ(2, value);
    double height = 0;
    s->get_height(&height);
    EXPECT_EQ(14.0, height);
}

TEST(FontString, DrawsWithTheColoursOwnAlphaOnAnAlphaCanvas)
{
    atl::CComPtr<IFqFontString> s = NewFontString(L"WWWW");
    // Half-transparent pure red, so the checks can tell the alpha limit and the colour channels
    // apart.
    s->put_color(0x80FF0000);
    TestCanvas canvas(80, 30);
    SetCanvasFilter(canvas.Handle(), PX_FILTER_ALPHA); // as a layered window's canvas is
    const RECT r = {5, 5, 75, 25};
    ASSERT_EQ(S_OK, s->Draw(canvas.Handle(), &r));
    int covered = 0, outside = 0;
    DWORD strongest = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            DWORD p = canvas.At(x, y);
            const bool inside = x >= 5 && x < 75 && y >= 5 && y < 25;
            // A pixel with alpha 0 counts as untouched, so any ink outside the rectangle shows up
            // in the second counter.
            if (p >> 24) {
                inside ? ++covered : ++outside;
                // The most opaque pixel is where a glyph covers the most, which makes it the
                // strictest test of the alpha limit.
                if ((p >> 24) > (strongest >> 24))
                    strongest = p;
            }
        }
    EXPECT_GT(covered, 20);
    EXPECT_EQ(0, outside);
    // Glyph coverage scales the colour's alpha, so even a fully covered pixel reaches 0x80 at
    // most.
    EXPECT_LE(strongest >> 24, 0x80u) << "never more opaque than the colour";
    EXPECT_EQ(0u, strongest & 0xFFFF) << "red only: premultiplied red, no green or blue";
    // In premultiplied form a channel cannot exceed its alpha: full red at alpha 0x80 is stored as
    // about 0x80, not 0xFF.
    EXPECT_LE((strongest >> 16) & 0xFF, strongest >> 24) << "premultiplied";
}

TEST(FontString, MeasuresAgainstTheHintOrTheVirtualScreen)
{
    atl::CComPtr<IFqFontString> s = NewFontString(L"one two three four");
    // The default format is a single line, so this is the full width of the text. Half of it then
    // serves as a hint that forces a break.
    SIZE wide = Measure(s);
    EXPECT_GT(wide.cx, 0);
    // The hint can break the text only once word wrapping has replaced the single-line format.
    s->put_singleLine(FALSE);
    SIZE narrow = Measure(s, wide.cx / 2);
    EXPECT_LE(narrow.cx, wide.cx / 2);
    EXPECT_GT(narrow.cy, wide.cy) << "broken onto more lines";
    atl::CComPtr<IFqFontString> empty = NewFontString(L"");
    BSTR post = SysAllocString(L"(1)");
    empty->put_postFix(post);
    SysFreeString(post);
    SIZE none = Measure(empty);
    EXPECT_EQ(0, none.cx);
    EXPECT_EQ(0, none.cy) << "a postfix alone is not measured";
}

// A text measured while a paint pass runs (a control arranging its parts) measures as outside one; on
// the pass's canvas the text's font stays selected for the draw that follows, a canvas that scales its
// units is left alone.
TEST(FontString, MeasuresTheSameDuringAPaintPass)
{
    struct Case {
        const char *name;
        int mapMode;
        bool keepsFont;
    } cases[] = {{"plain canvas", MM_TEXT, true}, {"scaled canvas", MM_ANISOTROPIC, false}};
    for (const Case &c : cases) {
        for (BOOL single : {TRUE, FALSE}) {
            atl::CComPtr<IFqFontString> s = NewFontString(L"&Ok, one two three");
            s->put_singleLine(single);
            const SIZE outside = Measure(s, 60);
            s->put_singleLine(single); // lays out anew
            TextSurface surface(200, 40);
            HGDIOBJ stock = GetStockObject(SYSTEM_FONT);
            // A known stock font marks the starting state, so a different current font at the end
            // means that measuring selected its own.
            SelectObject(surface.dc, stock);
            SetMapMode(surface.dc, c.mapMode);
            if (c.mapMode == MM_ANISOTROPIC) {
                // The extents count only after the map mode is set, since MM_TEXT ignores them.
                // One logical unit becomes two pixels, and a measurement taken in these units
                // would differ from the one outside.
                SetWindowExtEx(surface.dc, 1, 1, nullptr);
                SetViewportExtEx(surface.dc, 2, 2, nullptr);
            }
            SIZE during = {};
            {
                // The pass lasts as long as this object, so the inner block ends it before the
                // results are checked.
                CFqDCPassState pass(surface.dc);
                during = Measure(s, 60);
            }
            EXPECT_EQ(outside.cx, during.cx) << c.name << ", single line " << single;
            EXPECT_EQ(outside.cy, during.cy) << c.name << ", single line " << single;
            // Read after the pass has ended: on the plain canvas the font outlasts the pass
            // object, on the scaled one the stock font is still selected.
            EXPECT_EQ(c.keepsFont, GetCurrentObject(surface.dc, OBJ_FONT) != stock) << c.name;
        }
    }
}

TEST(FontString, PostfixStaysVisibleWhenTheTextIsCut)
{
    atl::CComPtr<IFqFontString> s = NewFontString(L"a rather long name for a contact");
    BSTR post = SysAllocString(L"(12)");
    s->put_postFix(post);
    SysFreeString(post);
    s->put_endEllipsis(TRUE);
    s->put_color(0xFFFFFFFF);
    TextSurface surface(300, 40);
    HPCANVAS canvas = CreateCanvasFromDC(surface.dc);
    ASSERT_TRUE(canvas);
    // Too narrow for the name and its postfix, while the surface is 300 wide and leaves room for
    // overflowing ink to be seen.
    const RECT r = {0, 0, 120, 30};
    ASSERT_EQ(S_OK, s->Draw(canvas, &r));
    DeleteCanvas(canvas);
    EXPECT_GT(surface.InkIn(0, 0, 120, 30), 0);
    EXPECT_EQ(0, surface.InkIn(120, 0, 300, 40)) << "nothing beyond the rectangle";
    // The right end of the rectangle holds ink: "...(12)" ends near it.
    EXPECT_GT(surface.InkIn(80, 0, 120, 30), 0);
}
