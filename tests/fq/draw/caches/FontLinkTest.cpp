// Font link sets: faces per code page, fonts made lazily at matching heights, the system-link and
// os filters, and the code pages MLang gives for text.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "CachesTestSupport.h"
#include "draw/CFqFontLink.h"

namespace {

// Checks the font link: Init sets the base face, AddLinkFont adds faces per code page,
// GetFontCount works out which faces of a set are usable, and GetFont then makes their fonts on
// demand. The count must therefore be asked before a font. The link keeps the fonts it made, so
// the tests read them back and do not delete them. Results depend on the machine's fonts, registry
// and MLang, so the tests use an installed face, allow for extra faces, and skip or take another
// path where something is unavailable.
LOGFONTW FontOf(HFONT font)
{
    LOGFONTW lf = {};
    GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

// lfHeight of a size in points at the fixed 100 pixels per inch, on the screen.
int HeightOf(int points) { return -(points * 100 / 72); }

class FontLinkTest : public ::testing::Test {
protected:
    // MLang is reached through COM, which has to be initialised on the thread before any test asks
    // for it.
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
};

TEST_F(FontLinkTest, SystemLinkStringsGiveTheFaceAfterTheLastComma)
{
    struct Case {
        std::wstring value; // strings separated by '|'
        std::vector<std::wstring> faces;
    } cases[] = {
        {L"MSGOTHIC.TTC,MS UI Gothic", {L"MS UI Gothic"}},
        {L"a.ttf,128,96,Face C", {L"Face C"}},
        {L"SimSun", {L"SimSun"}},
        {L"x.ttf,One|Two|y.ttc,Three", {L"One", L"Two", L"Three"}},
        {L"", {}},
    };
    for (const Case &c : cases) {
        std::vector<WCHAR> multi(c.value.begin(), c.value.end());
        // The bars become the zeros that separate strings in a REG_MULTI_SZ value, which a plain
        // wide literal could not carry into a std::wstring.
        for (WCHAR &ch : multi)
            if (ch == L'|')
                ch = 0;
        // One zero ends the last string and the second ends the list. For the empty case these two
        // are the whole value, and no face comes out.
        multi.push_back(0);
        multi.push_back(0);
        std::vector<std::wstring> faces;
        CFqFontLink::AppendSystemLinkFaces(multi.data(), multi.size(), faces);
        EXPECT_EQ(faces, c.faces) << std::string(c.value.begin(), c.value.end());
    }
}

TEST_F(FontLinkTest, SystemLinksAreReadFromTheRegistryOncePerFace)
{
    HKEY key = nullptr;
    LPCWSTR path = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
    // Writing under HKEY_LOCAL_MACHINE needs rights the test may not have, in which case it is
    // skipped.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        GTEST_SKIP() << "the font-link key cannot be written here";
    // The written zero at the end and the literal's own one make the double ending the type needs.
    // sizeof counts both, and in bytes, as RegSetValueExW expects.
    const WCHAR value[] = L"fq1.ttf,Fq Linked One\0Fq Linked Two\0";
    RegSetValueExW(key, L"Fq Test Face", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(value), sizeof(value));

    // Answers from what the process has already read, not from the registry: it is false although
    // the value exists, and true once GetSystemLinks has run.
    EXPECT_FALSE(CFqFontLink::HasSystemLinks(L"Fq Test Face"));
    std::vector<std::wstring> faces = CFqFontLink::GetSystemLinks(L"Fq Test Face");
    EXPECT_TRUE(CFqFontLink::HasSystemLinks(L"Fq Test Face"));
    // More faces may follow, so only the first two and their order are checked.
    ASSERT_GE(faces.size(), 2u);
    EXPECT_EQ(faces[0], L"Fq Linked One");
    EXPECT_EQ(faces[1], L"Fq Linked Two");

    // Not read again: a changed value is not seen by this process.
    const WCHAR changed[] = L"Other\0";
    RegSetValueExW(key, L"Fq Test Face", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(changed), sizeof(changed));
    EXPECT_EQ(CFqFontLink::GetSystemLinks(L"Fq Test Face"), faces);
    // Takes the test's value out again, so that the machine's font links stay as they were.
    RegDeleteValueW(key, L"Fq Test Face");
    RegCloseKey(key);
}

TEST_F(FontLinkTest, EmptyLinkHasNoSets)
{
    CFqFontLink link;
    int count = -1;
    HFONT font = reinterpret_cast<HFONT>(1);
    EXPECT_EQ(link.GetFontCount(0, &count), E_FAIL);
    EXPECT_EQ(link.GetFontCount(936, &count), E_FAIL);
    EXPECT_EQ(link.GetFont(nullptr, 0, 0, FALSE, &font, nullptr), E_FAIL);
    EXPECT_EQ(link.GetBaseFont(nullptr), nullptr);
    int height = 0, ascent = 0;
    EXPECT_EQ(link.GetMaxMetrics(&height, &ascent), S_OK);
    // The call succeeds without any font, so -1 is the sign that no font has been measured yet.
    EXPECT_EQ(height, -1);
    EXPECT_EQ(ascent, -1);
    EXPECT_EQ(link.GetMaxMetrics(nullptr, &ascent), E_INVALIDARG);
    EXPECT_EQ(link.GetMaxMetrics(&height, nullptr), E_INVALIDARG);
}

TEST_F(FontLinkTest, BaseFaceThatIsNotInstalledGivesNoFont)
{
    CFqFontLink link;
    // Init reports nothing about a face that is not installed; that shows only when the count or a
    // font is asked for.
    link.Init(9, 400, 0, 0, L"Fq No Such Face");
    int count = 0;
    EXPECT_EQ(link.GetFontCount(0, &count), E_FAIL);
    EXPECT_EQ(link.GetBaseFont(nullptr), nullptr);
}

TEST_F(FontLinkTest, BaseFaceSetServesEveryCodePageWithoutASet)
{
    CFqFontLink link;
    link.Init(9, 700, 1, 0, InstalledFace());
    HFONT font = nullptr;
    // The face is set and installed, yet GetFont fails until GetFontCount has worked out the set.
    EXPECT_EQ(link.GetFont(nullptr, 0, 0, FALSE, &font, nullptr), E_FAIL) << "count never asked";

    int base = 0, other = 0;
    ASSERT_EQ(link.GetFontCount(0, &base), S_OK);
    // At least one, not exactly one, since the faces linked to the base face can add to the set.
    ASSERT_GE(base, 1);
    // Nothing was added for 936, so the base set answers for it, with the same count and, below,
    // the same font.
    ASSERT_EQ(link.GetFontCount(936, &other), S_OK);
    EXPECT_EQ(other, base);

    HFONT first = nullptr, viaOther = nullptr, underlined = nullptr;
    int extra = -1;
    ASSERT_EQ(link.GetFont(nullptr, 0, 0, FALSE, &first, &extra), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(extra, 0);
    ASSERT_EQ(link.GetFont(nullptr, 936, 0, FALSE, &viaOther, nullptr), S_OK);
    EXPECT_EQ(viaOther, first) << "made once, kept by the link";
    EXPECT_EQ(link.GetBaseFont(nullptr), first);
    ASSERT_EQ(link.GetFont(nullptr, 0, 0, TRUE, &underlined, nullptr), S_OK);
    EXPECT_NE(underlined, first);

    LOGFONTW lf = FontOf(first);
    EXPECT_STREQ(lf.lfFaceName, InstalledFace());
    // 9 * 100 / 72 is 12 in whole numbers, so the height is -12. A negative lfHeight asks for
    // character height, not cell height.
    EXPECT_EQ(lf.lfHeight, HeightOf(9));
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(FontOf(underlined).lfUnderline, 1);
    // Valid indexes run from 0 to base - 1, so the count itself is the first one refused.
    EXPECT_EQ(link.GetFont(nullptr, 0, base, FALSE, &font, nullptr), E_FAIL) << "index out of range";

    // Clear drops the base set as well, so the count fails again as it does for a new link.
    link.Clear();
    EXPECT_EQ(link.GetFontCount(0, &base), E_FAIL);
}

TEST_F(FontLinkTest, FallbackFacesTakeTheFirstFaceHeightAndSpacing)
{
    CFqFontLink link;
    ASSERT_TRUE(link.AddLinkFont(936, InstalledFace(), 12, 3, L""));
    // Same face, but another size and spacing: had the fallback kept its own values, they would
    // show below as height -11 and spacing 7 instead of -16 and 3.
    ASSERT_TRUE(link.AddLinkFont(936, InstalledFace(), 8, 7, L""));
    int count = 0;
    ASSERT_EQ(link.GetFontCount(936, &count), S_OK);
    ASSERT_GE(count, 2);
    // The fallback first: its height comes from the first face even before that one was made.
    HFONT second = nullptr, first = nullptr;
    int extra = 0;
    ASSERT_EQ(link.GetFont(nullptr, 936, 1, FALSE, &second, &extra), S_OK);
    EXPECT_EQ(extra, 3);
    ASSERT_EQ(link.GetFont(nullptr, 936, 0, FALSE, &first, &extra), S_OK);
    EXPECT_EQ(extra, 3);
    EXPECT_EQ(FontOf(first).lfHeight, HeightOf(12));
    EXPECT_EQ(FontOf(second).lfHeight, HeightOf(12));

    int height = 0, ascent = 0;
    link.GetMaxMetrics(&height, &ascent);
    // The maxima are positive now that fonts have been made; a link without fonts leaves them at
    // -1.
    EXPECT_GT(height, 0);
    EXPECT_GT(ascent, 0);
    EXPECT_LE(ascent, height);
}

TEST_F(FontLinkTest, AddLinkFontFiltersAndPlacesFaces)
{
    LPCWSTR here = CFqFontLink::GetOSName();
    // Picks an os name that is certain to differ from this machine's, so the filter has something
    // to refuse.
    LPCWSTR elsewhere = wcscmp(here, L"vista") == 0 ? L"xp" : L"vista";
    struct Case {
        UINT codePage;
        LPCWSTR face;
        LPCWSTR os;
        BOOL accepted;
        UINT set; // where the face lands; 0: nowhere
    } cases[] = {
        {936, InstalledFace(), L"", TRUE, 936},
        {936, InstalledFace(), here, TRUE, 936},
        {936, InstalledFace(), elsewhere, FALSE, 0},
        {0, InstalledFace(), L"", TRUE, 0xFFFFFFFFu}, // no code page: the catch-all set
        {950, L"Fq No Such Face", L"", TRUE, 0},
    };
    for (const Case &c : cases) {
        CFqFontLink link;
        // Acceptance depends on the os name only. The face that is not installed is accepted too,
        // and is missing only when its set is counted.
        EXPECT_EQ(link.AddLinkFont(c.codePage, c.face, 9, 0, c.os), c.accepted) << c.codePage << " " << c.os;
        int count = 0;
        if (c.set) {
            EXPECT_EQ(link.GetFontCount(c.set, &count), S_OK) << c.codePage;
            EXPECT_EQ(link.GetFontCount(0, &count), E_FAIL) << "set 0 stays empty";
        } else {
            // Init was never called, so there is no base set to stand in and an empty code page
            // fails. Code page 0 would have to be looked up in the catch-all set.
            EXPECT_EQ(link.GetFontCount(c.codePage ? c.codePage : 0xFFFFFFFFu, &count), E_FAIL) << c.codePage;
        }
    }
}

TEST_F(FontLinkTest, OsNameIsOneOfThree)
{
    std::wstring name = CFqFontLink::GetOSName();
    EXPECT_TRUE(name == L"2000" || name == L"xp" || name == L"vista") << std::string(name.begin(), name.end());
    // Compares the pointers, not the text: each call returns the same stored string.
    EXPECT_EQ(CFqFontLink::GetOSName(), CFqFontLink::GetOSName());
}

TEST_F(FontLinkTest, CodePagesOfText)
{
    CFqFontLink link;
    IMultiLanguage *mlang = nullptr;
    if (FAILED(CFqFontLink::GetMultiLanguage(&mlang))) {
        // Without MLang: strings fail, characters answer 0.
        DWORD mask = 1;
        // Both outputs start at 1 so that the zeros checked below must have been written by the
        // call.
        UINT cp = 1;
        EXPECT_EQ(link.GetStrCodePages(nullptr, L"abc", 3, &mask, &cp), E_NOINTERFACE);
        EXPECT_EQ(link.GetCharCodePages(nullptr, L'a', &mask, &cp), S_OK);
        EXPECT_EQ(mask, 0u);
        EXPECT_EQ(cp, 0u);
        return;
    }
    mlang->Release();
    struct Case {
        std::wstring text;
        UINT codePage;
    } cases[] = {
        {L"abc", 1252},
        {L"\x4E2D\x6587", 936}, // Chinese: the Simplified Chinese page is preferred
    };
    for (const Case &c : cases) {
        DWORD mask = 0;
        UINT cp = 0;
        EXPECT_EQ(link.GetStrCodePages(nullptr, c.text.c_str(), static_cast<int>(c.text.size()), &mask, &cp), S_OK);
        EXPECT_NE(mask, 0u);
        EXPECT_EQ(cp, c.codePage) << std::string(c.text.begin(), c.text.end());
        mask = 0;
        cp = 0;
        // The first character alone has to lead to the same code page as the whole string.
        EXPECT_EQ(link.GetCharCodePages(nullptr, c.text[0], &mask, &cp), S_OK);
        EXPECT_EQ(cp, c.codePage);
    }
}

TEST_F(FontLinkTest, MLangMappedFontsAreKeptAndReused)
{
    CFqFontLink link;
    link.Init(9, 400, 0, 0, InstalledFace());
    IMultiLanguage *mlang = nullptr;
    if (FAILED(CFqFontLink::GetMultiLanguage(&mlang))) {
        HFONT font = nullptr;
        EXPECT_EQ(link.GetMLangMappedFont(nullptr, FALSE, 0, L'a', &font), E_NOINTERFACE);
        return;
    }
    mlang->Release();
    DWORD mask = 0;
    UINT cp = 0;
    // The mask found for U+4E2D is used for U+6587 as well, so the two requests below differ only
    // in the character.
    link.GetCharCodePages(nullptr, 0x4E2D, &mask, &cp);
    HFONT first = nullptr, again = nullptr, underlined = nullptr;
    ASSERT_EQ(link.GetMLangMappedFont(nullptr, FALSE, mask, 0x4E2D, &first), S_OK);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(link.GetMLangMappedFont(nullptr, FALSE, mask, 0x6587, &again), S_OK);
    EXPECT_EQ(again, first) << "same face and height: the same record";
    // Underlining is part of what tells records apart: face and height are the same, yet a second
    // font is made.
    ASSERT_EQ(link.GetMLangMappedFont(nullptr, TRUE, mask, 0x4E2D, &underlined), S_OK);
    EXPECT_NE(underlined, first);
    LOGFONTW lf = FontOf(underlined);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfHeight, FontOf(first).lfHeight);
}

} // namespace
