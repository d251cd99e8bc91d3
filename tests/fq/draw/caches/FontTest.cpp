// The font object: descriptions realised through the font cache (shared entries and HFONTs, a new
// entry after a change, entries kept after the last holder), the config name "font", attributes, and
// font-map sizes relative to the object's own size.
#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <string>

#include "CachesTestSupport.h"
#include "draw/CFqCacheEntry.h"
#include "draw/CFqCoFont.h"
#include "draw/FqResourceCaches.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvData.h"
#include "runtime/FqRegistry.h"
#include "FqMarkupServices.h"
#include "TestDispatchObject.h"

namespace {

// The lfHeight expected for a size in points. It is negative, which GDI reads as character height
// instead of cell height. The integer division drops the fraction: 9 points give 900 / 72 = 12,
// hence -12, and 14 points give -19.
int HeightOf(int points) { return -(points * 100 / 72); }

// The structure is zeroed first, so if GetObjectW fails the caller gets height 0 and an empty
// face, which match none of the expected values.
LOGFONTW FontOf(HFONT font)
{
    LOGFONTW lf = {};
    GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

// A new font object; with installedFace its face is one Wine has (the default "Tahoma" may be missing).
IFqFont *NewFont(bool installedFace = true)
{
    // The caller owns the returned reference. Tests that look at the config name or at the default
    // key pass false, so that no setter has run on the object before the step under test.
    IFqFont *font = nullptr;
    if (!CreateFontObject(&font))
        return nullptr;
    if (installedFace) {
        CJvBSTR face(InstalledFace());
        font->put_facename(face);
    }
    return font;
}

// An unchecked downcast that reaches BuildKey, which the tests call on the implementation and not
// through IFqFont. It holds only for objects whose class is CFqCoFont, as those from NewFont are.
CFqFont &Impl(IFqFont *font) { return static_cast<CFqCoFont *>(font)->GetImpl(); }

// Frees the BSTR after copying it. A null and an empty config name both come back as an empty
// string, so callers cannot tell the two apart.
std::wstring ConfigOf(IFqFont *font)
{
    BSTR config = nullptr;
    font->get_config(&config);
    std::wstring out = config ? config : L"";
    SysFreeString(config);
    return out;
}

// Builds one font-map entry, whose reference the caller must release after adding it to an array.
// A fontSize of 0 leaves the attribute out altogether instead of storing 0; the size test needs
// that for its code page without a size.
IJvData *MapItem(LPCWSTR face, int codePage, double fontSize, int lineSpace)
{
    IJvData *item = nullptr;
    Util::Data::CreateJvData(&item);
    Util::Metadata::Put(item, L"facename", face);
    Util::Metadata::Put(item, L"codePage", codePage);
    if (fontSize > 0)
        Util::Metadata::Put(item, L"fontSize", fontSize);
    Util::Metadata::Put(item, L"lineSpace", lineSpace);
    return item;
}

// The configuration named "font" as the config-agent manager applies it: the node's values go to
// every element whose config name is "font".
IJvData *g_fontConfig = nullptr;
// Counts how often an element named "font" reaches the manager, including while g_fontConfig is
// null and there are no values to apply. A test that checks it must therefore reset it first.
int g_fontConfigApplied = 0;

// Stands in for the config-agent manager. ApplyToElement is the one method with a real body; the
// others just report failure.
class FontConfigMgr final : public TestDispatchObject<IFqConfigAgentMgr, &IID_IFqConfigAgentMgr> {
public:
    STDMETHOD(LoadBaseConfig)(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(LoadSkinConfig)(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(ApplySkinConfig)(long) override { return E_NOTIMPL; }
    STDMETHOD(PrepareMetadata)(BSTR, IJvData *) override { return E_NOTIMPL; }
    STDMETHOD(ApplyToElement)(IFqElement *element) override
    {
        BSTR config = nullptr;
        element->get_config(&config);
        // The name must match exactly, case included. The comparison result is kept in a flag so
        // that the BSTR can be freed before ParseAttributes runs on the element.
        bool font = config && wcscmp(config, L"font") == 0;
        SysFreeString(config);
        if (font) {
            ++g_fontConfigApplied;
            if (g_fontConfig)
                element->ParseAttributes(g_fontConfig);
        }
        return S_OK;
    }
    STDMETHOD(NotifyAgent)(IFqElement *, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(RegisterAgent)(IFqConfigAgent *) override { return E_NOTIMPL; }
    STDMETHOD(RemoveAgent)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(FindAgent)(BSTR, IFqConfigAgent **) override { return E_FAIL; }
    STDMETHOD(GetAgent)(BSTR, IFqConfigAgent **) override { return E_FAIL; }
    STDMETHOD(IsModified)(DWORD, BOOL *) override { return E_NOTIMPL; }

private:
};

// The object is converted to the interface before it is stored through void **, because the
// receiver will use that raw pointer as an IFqConfigAgentMgr without another conversion.
HRESULT MakeFontConfigMgr(void **out)
{
    *out = static_cast<IFqConfigAgentMgr *>(new FontConfigMgr());
    return S_OK;
}

// Registered before any test runs: the first element that reaches the config-agent manager makes the
// service, and a registration after that would not replace it.
class FontConfigEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Util::Fq::RegisterService(IID_IFqConfigAgentMgr, &MakeFontConfigMgr); }
};
// The initialiser runs during static initialisation, ahead of RUN_ALL_TESTS, and GoogleTest then
// calls SetUp before the first test. GoogleTest takes ownership of the environment, so it must not
// be deleted here.
const ::testing::Environment *const g_fontConfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new FontConfigEnvironment);

class FontTest : public ::testing::Test {
protected:
    // Puts the test thread into a single-threaded COM apartment once, before the first test of the
    // suite.
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
};

// Two separate objects with the same face and height must end up with the same HFONT. Sharing goes
// by the key text, so equal keys, one entry and a count of one per object are checked together.
TEST_F(FontTest, EqualDescriptionsShareOneEntryAndFont)
{
    IFqFont *a = NewFont();
    IFqFont *b = NewFont();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (IFqFont *f : {a, b})
        f->put_height(9);
    HFONT fa = nullptr, fb = nullptr;
    ASSERT_EQ(a->GetHFont(&fa), S_OK);
    ASSERT_EQ(b->GetHFont(&fb), S_OK);
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa, fb);
    CJvStringW key = Impl(a).BuildKey();
    EXPECT_EQ(key.Compare(Impl(b).BuildKey()), 0);
    CFqCacheEntry *entry = FqFontCache().Find(key);
    ASSERT_NE(entry, nullptr);
    // Two font objects account for the whole count, so Find adds no reference of its own and its
    // result is not released here.
    EXPECT_EQ(entry->GetRefCount(), 2);

    LOGFONTW lf = FontOf(fa);
    EXPECT_STREQ(lf.lfFaceName, InstalledFace());
    EXPECT_EQ(lf.lfHeight, HeightOf(9));
    a->Release();
    b->Release();
}

// Follows one entry through its life: held by one object, given up after a change, waiting on the
// released list and taken back. The font starts at 11 points and the keeper at 13, so they begin
// with different entries.
TEST_F(FontTest, ChangedDescriptionTakesAnotherEntry)
{
    IFqFont *font = NewFont();
    IFqFont *keeper = NewFont();
    font->put_height(11);
    keeper->put_height(13);
    HFONT before = nullptr, kept = nullptr;
    font->GetHFont(&before);
    keeper->GetHFont(&kept);
    // The keys are saved now because BuildKey works from the current description; after
    // put_height(13) the 11-point entry could no longer be looked up through this object.
    CJvStringW oldKey = Impl(font).BuildKey();
    CJvStringW keeperKey = Impl(keeper).BuildKey();

    font->put_height(13); // now equal to the keeper's
    CFqCacheEntry *old = FqFontCache().Find(oldKey);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetRefCount(), 1) << "setters only mark the object dirty";
    HFONT after = nullptr;
    // This call does the actual switch. The object joins the keeper's entry, raising its count
    // from 1 to 2, and drops the 11-point entry, whose last holder it was.
    font->GetHFont(&after);
    EXPECT_EQ(after, kept);
    EXPECT_EQ(FqFontCache().Find(keeperKey)->GetRefCount(), 2);
    EXPECT_TRUE(FqFontCache().IsReleased(oldKey)) << "the old entry waits in the cache";

    // Releasing one of two holders leaves the entry in use at count 1. It moves to the released
    // list only when the second holder goes as well.
    keeper->Release();
    EXPECT_EQ(FqFontCache().Find(keeperKey)->GetRefCount(), 1);
    EXPECT_FALSE(FqFontCache().IsReleased(keeperKey));
    font->Release();
    EXPECT_TRUE(FqFontCache().IsReleased(keeperKey));

    // Made again soon: the same fonts, taken off the released list.
    IFqFont *again = NewFont();
    again->put_height(11);
    HFONT reused = nullptr;
    again->GetHFont(&reused);
    // The same handle as at the start shows that the 11-point font was not destroyed while it
    // waited without a holder.
    EXPECT_EQ(reused, before);
    EXPECT_FALSE(FqFontCache().IsReleased(oldKey));
    again->Release();
}

// With height 9 and width 0, or the reverse, the missing size is filled from the other one, so
// both objects write "9.000000" twice and get the same key. No HFONT is requested here, so the
// default face need not be installed.
TEST_F(FontTest, KeyCarriesTheSizeTwiceWhenOneIsZero)
{
    IFqFont *a = NewFont(false);
    IFqFont *b = NewFont(false);
    a->put_height(9);
    b->put_width(9);
    EXPECT_EQ(Impl(a).BuildKey().Compare(Impl(b).BuildKey()), 0);
    EXPECT_STREQ(Impl(a).BuildKey().GetString(), L"Font9.0000009.0000000190001Tahoma0");

    // Orientation and charSet only tell entries apart; a font map too, by its contents.
    IJvArray *map = nullptr;
    // Even an empty map changes the key compared with having no map.
    Util::Data::CreateJvArray(&map);
    b->put_fontMap(map);
    EXPECT_NE(Impl(a).BuildKey().Compare(Impl(b).BuildKey()), 0);
    // The map is taken off first, so that the orientation is what remains to explain the next
    // difference.
    b->put_fontMap(nullptr);
    b->put_orientation(900);
    EXPECT_NE(Impl(a).BuildKey().Compare(Impl(b).BuildKey()), 0);
    map->Release();
    a->Release();
    b->Release();
}

// Runs one operation on a fresh font per case and compares the config name before and after.
// Reading the name through ConfigOf does not set it, otherwise the first check in the loop would
// fail. Setting or reading lineSpaceOffset leaves the name empty too, directly or through
// attributes.
TEST_F(FontTest, UseNamesTheConfigFontOnce)
{
    struct Case {
        const char *what;
        std::function<void(IFqFont *)> use;
        // True when the operation is expected to give the object the config name "font".
        bool names;
    } cases[] = {
        {"GetHFont", [](IFqFont *f) { HFONT h; f->GetHFont(&h); }, true},
        {"get_height", [](IFqFont *f) { double d; f->get_height(&d); }, true},
        {"put_weight", [](IFqFont *f) { f->put_weight(700); }, true},
        {"GetFontCount", [](IFqFont *f) { int n; f->GetFontCount(0, &n); }, true},
        {"put_fontMap", [](IFqFont *f) { f->put_fontMap(nullptr); }, true},
        {"lineSpaceOffset", [](IFqFont *f) { f->put_lineSpaceOffset(2); int v; f->get_lineSpaceOffset(&v); }, false},
        {"attributes without font values",
         [](IFqFont *f) {
             IJvData *node = nullptr;
             Util::Data::CreateJvData(&node);
             Util::Metadata::Put(node, L"lineSpaceOffset", 4);
             f->ParseAttributes(node);
             node->Release();
         },
         false},
    };
    for (const Case &c : cases) {
        IFqFont *font = NewFont(false);
        EXPECT_EQ(ConfigOf(font), L"") << c.what;
        c.use(font);
        EXPECT_EQ(ConfigOf(font), c.names ? L"font" : L"") << c.what;
        font->Release();
    }
}

// The configured values must arrive before the object's own value is stored. If they came later,
// put_height(10) would be overwritten by the configured 15. The weight, which the object does not
// set, keeps the configured 700.
TEST_F(FontTest, ConfigurationFontAppliesBeforeOwnValues)
{
    Util::Data::CreateJvData(&g_fontConfig);
    Util::Metadata::Put(g_fontConfig, L"height", 15.0);
    Util::Metadata::Put(g_fontConfig, L"weight", 700);
    Util::Metadata::Put(g_fontConfig, L"facename", InstalledFace());
    // Fonts used by earlier tests have raised the counter already, so it starts from zero here.
    g_fontConfigApplied = 0;

    // Markup without any font attribute: the configured values, on first use.
    IFqFont *plain = NewFont(false);
    IJvData *markup = nullptr;
    Util::Data::CreateJvData(&markup);
    // Parsing markup without font values does not count as use: the counter stays at 0 until
    // GetHFont needs the description.
    plain->ParseAttributes(markup);
    markup->Release();
    EXPECT_EQ(g_fontConfigApplied, 0);
    HFONT hfont = nullptr;
    plain->GetHFont(&hfont);
    EXPECT_EQ(g_fontConfigApplied, 1);
    LOGFONTW lf = FontOf(hfont);
    EXPECT_EQ(lf.lfHeight, HeightOf(15));
    EXPECT_EQ(lf.lfWeight, 700);
    plain->GetHFont(&hfont);
    EXPECT_EQ(g_fontConfigApplied, 1) << "named once";

    // A value set by the object itself lands over the configured one.
    IFqFont *own = NewFont(false);
    own->put_height(10);
    double height = 0;
    own->get_height(&height);
    EXPECT_EQ(height, 10.0);
    int weight = 0;
    own->get_weight(&weight);
    EXPECT_EQ(weight, 700);

    own->Release();
    plain->Release();
    g_fontConfig->Release();
    // Must go back to null after the release, since the manager would otherwise hand a dead object
    // to fonts in later tests.
    g_fontConfig = nullptr;
}

// Sends values through ParseAttributes, then checks them twice: through the getters and in the
// realised LOGFONTW. Null attributes give 1 (S_FALSE), a readable node gives 0 (S_OK).
TEST_F(FontTest, AttributesAreReadAndRealised)
{
    IFqFont *font = NewFont(false);
    EXPECT_EQ(font->ParseAttributes(nullptr), 1);
    IJvData *node = nullptr;
    Util::Data::CreateJvData(&node);
    Util::Metadata::Put(node, L"height", 14.0);
    Util::Metadata::Put(node, L"weight", 700);
    Util::Metadata::PutBOOL(node, L"italic", TRUE);
    Util::Metadata::PutBOOL(node, L"underline", TRUE);
    Util::Metadata::Put(node, L"facename", InstalledFace());
    Util::Metadata::Put(node, L"lineSpaceOffset", 3);
    EXPECT_EQ(font->ParseAttributes(node), 0);
    node->Release();
    EXPECT_EQ(ConfigOf(font), L"font");

    double height = 0;
    int weight = 0, offset = 0;
    BOOL italic = FALSE;
    BSTR face = nullptr;
    font->get_height(&height);
    font->get_weight(&weight);
    font->get_italic(&italic);
    font->get_lineSpaceOffset(&offset);
    font->get_facename(&face);
    EXPECT_EQ(height, 14.0);
    EXPECT_EQ(weight, 700);
    EXPECT_TRUE(italic);
    EXPECT_EQ(offset, 3);
    EXPECT_STREQ(face, InstalledFace());
    SysFreeString(face);

    HFONT hfont = nullptr;
    ASSERT_EQ(font->GetHFont(&hfont), S_OK);
    LOGFONTW lf = FontOf(hfont);
    EXPECT_EQ(lf.lfHeight, HeightOf(14));
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);

    // An invalid non-null pointer is enough because only the return code is checked and the
    // pointer is not used afterwards.
    IJvArray *map = reinterpret_cast<IJvArray *>(1);
    EXPECT_EQ(font->get_fontMap(&map), E_NOTIMPL);
    int h = 0;
    EXPECT_EQ(font->GetMaxMetrics(nullptr, &h), E_INVALIDARG);
    font->Release();
}

TEST_F(FontTest, FontMapsAreKeyedByTheirContentsNotTheirAddress)
{
    // The array keeps the item after the local reference is released. The lineSpace value serves
    // as a marker: GetFont hands it back as the extra value, which tells which map the font came
    // from.
    auto makeMap = [](int lineSpace) {
        IJvArray *map = nullptr;
        Util::Data::CreateJvArray(&map);
        IJvData *item = MapItem(InstalledFace(), 936, 0, lineSpace);
        map->AddData(item);
        item->Release();
        return map;
    };
    auto extraOf = [](IFqFont *font) {
        // The extra value starts at -1, so a GetFont call that writes nothing cannot pass for one
        // of the markers.
        int count = 0, extra = -1;
        HFONT hfont = nullptr;
        font->GetFontCount(936, &count);
        font->GetFont(nullptr, 936, 0, FALSE, &hfont, &extra);
        return extra;
    };
    // A map freed while its entry waits on the released list, and a new map made in its place: the
    // heap hands the same address back often enough that a few rounds meet it.
    for (int round = 0; round < 8; ++round) {
        IJvArray *first = makeMap(2);
        IFqFont *a = NewFont();
        a->put_height(13);
        a->put_fontMap(first);
        EXPECT_EQ(2, extraOf(a));
        a->Release();
        first->Release();

        // Face, height and code page equal those of the first font, so just the map contents
        // differ. A key built from the address could match the waiting entry and return 2 here
        // instead of 7.
        IJvArray *second = makeMap(7);
        IFqFont *b = NewFont();
        b->put_height(13);
        b->put_fontMap(second);
        EXPECT_EQ(7, extraOf(b)) << "round " << round << ": the new map's own fonts";
        b->Release();
        second->Release();
    }
    // Equal contents share one entry.
    IJvArray *x = makeMap(3), *y = makeMap(3);
    IFqFont *p = NewFont(), *q = NewFont();
    p->put_fontMap(x);
    q->put_fontMap(y);
    EXPECT_EQ(0, Impl(p).BuildKey().Compare(Impl(q).BuildKey()));
    p->Release();
    q->Release();
    x->Release();
    y->Release();
}

// The table stores the 936 size minus the size of the other code page, and a font is drawn at the
// object's size minus that difference. With 936 at 9 and 1252 at 8 the difference is 1, so a
// 12-point object draws 1252 at 11 points. For 950 it is 9 - 11 = -2, which gives 14.
TEST_F(FontTest, FontMapSizesFollowTheObjectSize)
{
    // The first font map realised in the process fixes the differences.
    CFqFont::CodePageSizeTable().clear();
    IJvArray *map = nullptr;
    Util::Data::CreateJvArray(&map);
    IJvData *items[] = {MapItem(InstalledFace(), 936, 9, 2), MapItem(InstalledFace(), 1252, 8, 0), MapItem(InstalledFace(), 950, 0, 0)};
    for (IJvData *item : items) {
        map->AddData(item);
        item->Release();
    }

    IFqFont *font = NewFont();
    // The height is set before the map, because the size assumed for 950 is derived from the
    // object's size of 12.
    font->put_height(12);
    font->put_fontMap(map);
    auto &table = CFqFont::CodePageSizeTable();
    // The count is asserted before the subscript is used, because operator[] would insert a
    // missing code page with 0. No font has been requested yet, so setting the map was enough to
    // fill the table.
    ASSERT_EQ(table.count(1252), 1u);
    EXPECT_EQ(table[1252], 1.0);
    // 950 has no size of its own: it was taken as S - 1 = 11 when the difference was stored.
    ASSERT_EQ(table.count(950), 1u);
    EXPECT_EQ(table[950], -2.0);

    struct Case {
        UINT codePage;
        int points;
        int extra;
    } cases[] = {
        {936, 12, 2},  // the Simplified Chinese face at the object's size
        {1252, 11, 0}, // 1 point smaller, from the table
        {950, 14, 0},  // 12 - (-2)
    };
    for (const Case &c : cases) {
        int count = 0;
        ASSERT_EQ(font->GetFontCount(c.codePage, &count), S_OK) << c.codePage;
        HFONT hfont = nullptr;
        int extra = -1;
        ASSERT_EQ(font->GetFont(nullptr, c.codePage, 0, FALSE, &hfont, &extra), S_OK) << c.codePage;
        EXPECT_EQ(FontOf(hfont).lfHeight, HeightOf(c.points)) << c.codePage;
        EXPECT_EQ(extra, c.extra) << c.codePage;
    }
    // The base font is the code page 1252 face.
    HFONT base = nullptr, cp1252 = nullptr;
    font->GetHFont(&base);
    font->GetFont(nullptr, 1252, 0, FALSE, &cp1252, nullptr);
    EXPECT_EQ(base, cp1252);

    // A code page the table does not know is drawn 1 point smaller.
    IJvArray *other = nullptr;
    Util::Data::CreateJvArray(&other);
    // The item's own size of 20 must have no effect: 932 is missing from the table, so it is drawn
    // at 12 - 1 = 11 points, height -15. Using 20 would give -27.
    IJvData *item = MapItem(InstalledFace(), 932, 20, 0);
    other->AddData(item);
    item->Release();
    IFqFont *second = NewFont();
    second->put_height(12);
    second->put_fontMap(other);
    EXPECT_EQ(table.count(932), 0u) << "only the first map fills the table";
    int count = 0;
    second->GetFontCount(932, &count);
    HFONT hfont = nullptr;
    ASSERT_EQ(second->GetFont(nullptr, 932, 0, FALSE, &hfont, nullptr), S_OK);
    EXPECT_EQ(FontOf(hfont).lfHeight, HeightOf(11));

    second->Release();
    other->Release();
    font->Release();
    map->Release();
}

} // namespace
