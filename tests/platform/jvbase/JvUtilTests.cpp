/*
 * Checks three groups of utilities: GUIDs to text and back, UTF-8 to wide text and back, and
 * templates whose named placeholders are filled from stored parameters. The conversions are plain
 * calls without shared state. The formatter keeps its parameters between calls, so in its test
 * each step depends on the values set before it.
 */
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "jv/JvFmtString.h"
#include "jv/JvUtil.h"

TEST(JvGuid, TextRoundTripAndAcceptedForms)
{
    const GUID g = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
    EXPECT_STREQ(L"{8856F961-340A-11D0-A96B-00C04FD705A2}", Util::Com::GuidToString(g));
    EXPECT_STREQ(L"8856F961-340A-11D0-A96B-00C04FD705A2", Util::Com::GuidToString(g, JV_GUID_NOBRACES));
    EXPECT_STREQ(L"{8856f961-340a-11d0-a96b-00c04fd705a2}", Util::Com::GuidToString(g, JV_GUID_LOWERCASE));

    // Braces are optional, either letter case will do, and blanks or line ends around the text are
    // ignored, however many.
    for (LPCWSTR text : {L"{8856F961-340A-11D0-A96B-00C04FD705A2}", L"8856f961-340a-11d0-a96b-00c04fd705a2",
                         L"  {8856F961-340A-11D0-A96B-00C04FD705A2}\r\n",
                         L"8856F961-340A-11D0-A96B-00C04FD705A2                                          "}) {
        GUID out = GUID_NULL;
        EXPECT_EQ(S_OK, Util::Com::GuidFromString(text, &out)) << text;
        EXPECT_TRUE(IsEqualGUID(g, out)) << text;
    }
    // Each text breaks one rule. The last two end in characters that are no ASCII digits: a
    // fullwidth one, and U+0132, whose low byte 0x32 is '2' and would pass if it were cut to eight
    // bits.
    for (LPCWSTR bad : {L"", L"{8856F961-340A-11D0-A96B-00C04FD705A2", L"8856F961-340A-11D0-A96B00C04FD705A2",
                        L"{8856F961-340A-11D0-A96B-00C04FD705AG}", L"{8856F961_340A-11D0-A96B-00C04FD705A2}",
                        L"8856F961-340A-11D0-A96B-00C04FD705A2 trailing text",
                        L"8856F961-340A-11D0-A96B-00C04FD705A\xFF11", L"8856F961-340A-11D0-A96B-00C04FD705A\x0132"}) {
        // Starts as a valid GUID, so the check below proves that a failure clears it.
        GUID out = g;
        EXPECT_EQ(E_INVALIDARG, Util::Com::GuidFromString(bad, &out)) << bad;
        EXPECT_TRUE(IsEqualGUID(GUID_NULL, out)) << bad;
    }
}

TEST(JvUtf8, BomIsDroppedAndInvalidBytesReplaced)
{
    const char text[] = "\xEF\xBB\xBF" "var s = '中文';";
    CJvStringW w = Util::Convert::Utf8ToWS(text, (int)sizeof(text) - 1);
    EXPECT_STREQ(L"var s = '中文';", w);
    // One invalid byte becomes one U+FFFD and its neighbours stay, so three bytes give three
    // characters.
    CJvStringW bad = Util::Convert::Utf8ToWS("a\xFF" "b", 3);
    EXPECT_EQ(3, bad.GetLength());
    EXPECT_EQ(0xFFFD, bad[1]);
    EXPECT_STREQ(L"中", Util::Convert::Utf8ToWS(Util::Convert::WSToUtf8(L"中").GetString()));
}

TEST(JvFmtString, NamedPlaceholders)
{
    CFmtString f;
    EXPECT_TRUE(f.SetParamNumber(L"NUM", 3));
    EXPECT_TRUE(f.SetParam(L"CON", L"更新包"));
    // A null value is stored as empty text and counts as a parameter; a null or empty name is
    // refused, which leaves three.
    EXPECT_TRUE(f.SetParam(L"EMPTY", nullptr));
    EXPECT_FALSE(f.SetParam(nullptr, L"x"));
    EXPECT_FALSE(f.SetParam(L"", L"x"));
    EXPECT_EQ(3, f.GetParamCount());

    struct Case {
        const wchar_t* templ;
        const wchar_t* expected;
    } cases[] = {
        {L"共%NUM%个%CON%", L"共3个更新包"},
        {L"%NUM%%CON%", L"3更新包"},
        {L"100%% done", L"100% done"},
        {L"50%off %NUM%", L"50%off 3"},
        {L"%UNKNOWN% [%EMPTY%]", L"%UNKNOWN% []"},
        {L"trailing %", L"trailing %"},
        {L"%num%", L"%num%"},
    };
    // Text between percent signs that is no known name stays as it is. In "50%off %NUM%" the
    // second percent sign must still be able to open NUM after "off " was rejected.
    for (const Case& c : cases) EXPECT_STREQ(c.expected, f.DoFormat(c.templ)) << c.templ;

    // Setting a known name again replaces its value; %05d turns 42 into 00042.
    f.SetParamNumber(L"NUM", 42, L"%05d");
    DWORD dw = 7;
    f.SetParamNumber(L"NUM1", dw);
    EXPECT_STREQ(L"7", f.DoFormat(L"%NUM1%"));
    EXPECT_STREQ(L"00042", f.DoFormat(L"%NUM%"));
    f.SetParam(L"CON", L"%NUM%");  // replaced text is not scanned again
    EXPECT_STREQ(L"%NUM%", f.DoFormat(L"%CON%"));
    f.Reset();
    EXPECT_EQ(0, f.GetParamCount());
    EXPECT_STREQ(L"", f.GetText());
    // With no parameters left, the placeholder is an unknown name again and stays.
    EXPECT_STREQ(L"%NUM%", f.DoFormat(L"%NUM%"));
}
