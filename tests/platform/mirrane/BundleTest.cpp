// String bundles and the locale helpers.
#include <gtest/gtest.h>

#include <string>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

// Checks text lookup by key, bundle and language against two small language files, and the date
// and time offset helpers against Windows itself. The fixture writes the files, mounts their
// folder as BundleRoot:, attaches the configuration to the platform bundle and selects Chinese;
// the tests then look keys up through Text, which turns a null result into a visible marker so
// that a missing key differs from an empty text. Bundle configuration and user language outlive a
// single test, so each test puts them back.
std::wstring Text(LPCWSTR key)
{
    LPCWSTR text = JvStringBundle::LoadStringW(key);
    return text ? text : L"<null>";
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lcid is written once in decimal and once in hexadecimal, 0x409 being 1033, so both
        // spellings have to parse. The default of 1033 is what lookups fall back to.
        m_dir.WriteUtf8(L"I18N\\config.xml",
                        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        L"<I18N default=\"1033\">\n"
                        L"  <Language lcid=\"2052\" file=\"2052\\strings.xml\"/>\n"
                        L"  <Language lcid=\"0x409\" file=\"1033\\strings.xml\"/>\n"
                        L"</I18N>\n");
        // Holds the odd entries: a text given as an attribute, a key that appears twice and an
        // empty text. The line break is written as a character reference because XML turns a raw
        // one inside an attribute into a space.
        m_dir.WriteUtf8(L"I18N\\2052\\strings.xml",
                        L"<StringBundle>\n"
                        L"  <String key=\"SYS_MESSAGEBOX_OK\">确定</String>\n"
                        L"  <String key=\"IDS_ERR_NETWORKBUSY\">网络繁忙，请稍后再试</String>\n"
                        L"  <String key=\"IDS_TWO_LINES\" value=\"第一行&#10;第二行\"/>\n"
                        L"  <String key=\"IDS_TWICE\">first</String>\n"
                        L"  <String key=\"IDS_TWICE\">second</String>\n"
                        L"  <String key=\"IDS_EMPTY\"></String>\n"
                        L"</StringBundle>\n");
        // IDS_ONLY_ENGLISH exists only here, to exercise the fallback from Chinese. Neither file
        // has SYS_MESSAGEBOX_CANCEL, which another test relies on.
        m_dir.WriteUtf8(L"I18N\\1033\\strings.xml",
                        L"<StringBundle>\n"
                        L"  <String key=\"SYS_MESSAGEBOX_OK\">OK</String>\n"
                        L"  <String key=\"IDS_ERR_NETWORKBUSY\">The network is busy</String>\n"
                        L"  <String key=\"IDS_ONLY_ENGLISH\">only in English</String>\n"
                        L"</StringBundle>\n");
        // Loaded through the file system, as the bundles of a core are.
        ASSERT_EQ(S_OK, FS::AddFileSystem(FILESYSTEM_NATIVE, m_dir.Path().c_str(), L"BundleRoot:", 1, 0, 1));
        // The path starts with the mounted root, so the mount above has to come first.
        ASSERT_EQ(S_OK, JvI18N::SetConfigFile(L"platform", L"BundleRoot:I18N\\config.xml"));
        JvI18N::SetUserLCID(2052);
    }
    void TearDown() override
    {
        // The configuration goes before the root that its path refers to.
        JvI18N::SetConfigFile(L"platform", nullptr);
        JvI18N::SetUserLCID(0);
        FS::RemoveFileSystem(L"BundleRoot:");
    }

    // Destroyed after TearDown has run, so the folder object outlasts the mount that points into
    // it.
    TestFolder m_dir;
};

TEST_F(BundleTest, KeysByBundleAndLanguage)
{
    EXPECT_EQ(L"确定", Text(L"platform:SYS_MESSAGEBOX_OK"));
    EXPECT_EQ(L"确定", Text(L"PLATFORM:SYS_MESSAGEBOX_OK"));       // bundle names ignore case
    EXPECT_EQ(L"网络繁忙，请稍后再试", Text(L":IDS_ERR_NETWORKBUSY")); // the default bundle
    EXPECT_EQ(L"网络繁忙，请稍后再试", Text(L"IDS_ERR_NETWORKBUSY"));  // no bundle named: the default too
    EXPECT_EQ(L"第一行\n第二行", Text(L"platform:IDS_TWO_LINES"));
    // The first entry of a repeated key wins; the later one does not overwrite it.
    EXPECT_EQ(L"first", Text(L"platform:IDS_TWICE"));
    // An entry with no text is found and gives an empty string, unlike the missing key below,
    // which gives null.
    EXPECT_EQ(L"", Text(L"platform:IDS_EMPTY"));
    EXPECT_EQ(L"only in English", Text(L"platform:IDS_ONLY_ENGLISH"));  // missing: the default language's
    EXPECT_EQ(L"<null>", Text(L"platform:IDS_MISSING"));
    EXPECT_EQ(L"<null>", Text(L"platform:sys_messagebox_ok"));           // keys are exact
    // Naming an unknown bundle does not fall back to the platform bundle, although the key exists
    // there.
    EXPECT_EQ(L"<null>", Text(L"other:SYS_MESSAGEBOX_OK"));
    // Called directly, since Text would hide the null behind its marker.
    EXPECT_EQ(nullptr, JvStringBundle::LoadStringW(nullptr));
    // The colon separates bundle from key in a lookup, so a bundle name may not contain one.
    EXPECT_EQ(E_INVALIDARG, JvI18N::SetConfigFile(L"bad:name", L"x.xml"));
}

TEST_F(BundleTest, LanguageChoiceAndTextsOutliveAChange)
{
    // The raw pointer is kept on purpose and read again after the language switch and after the
    // bundle's removal: callers may hold on to a text without copying it.
    LPCWSTR chinese = JvStringBundle::LoadStringW(L"platform:SYS_MESSAGEBOX_OK");
    ASSERT_NE(nullptr, chinese);
    JvI18N::SetUserLCID(1033);
    EXPECT_EQ(1033u, JvI18N::GetUserLCID());
    EXPECT_EQ(1033u, NLS::GetLCID());
    EXPECT_EQ(L"OK", Text(L"platform:SYS_MESSAGEBOX_OK"));
    EXPECT_EQ(std::wstring(L"确定"), std::wstring(chinese));   // still valid after the switch
    // The primary language is the low ten bits of an LCID: 2057 is 0x809 and 1033 is 0x409, and
    // both give 0x009.
    JvI18N::SetUserLCID(2057);                                  // English (UK): same primary language
    EXPECT_EQ(L"OK", Text(L"platform:SYS_MESSAGEBOX_OK"));
    // 1036 is 0x40C with primary language 0x00C, which matches neither configured language, so the
    // default 1033 answers.
    JvI18N::SetUserLCID(1036);                                  // French: not configured, the default
    EXPECT_EQ(L"The network is busy", Text(L":IDS_ERR_NETWORKBUSY"));
    // Zero drops the explicit choice and goes back to the Windows user's locale.
    JvI18N::SetUserLCID(0);
    EXPECT_EQ(GetUserDefaultLCID(), JvI18N::GetUserLCID());

    // A bundle removed or pointing at nothing has no texts; the old ones stay readable.
    JvI18N::SetConfigFile(L"platform", L"BundleRoot:I18N\\missing.xml");
    // Uses a key without a built-in text; SYS_MESSAGEBOX_OK would still be answered by the
    // platform itself.
    EXPECT_EQ(L"<null>", Text(L"platform:IDS_ERR_NETWORKBUSY"));
    JvI18N::SetConfigFile(L"platform", nullptr);
    EXPECT_EQ(L"<null>", Text(L"platform:IDS_ERR_NETWORKBUSY"));
    EXPECT_EQ(std::wstring(L"确定"), std::wstring(chinese));
}

TEST_F(BundleTest, PlatformBundleHasItsOwnMessageBoxCaptions)
{
    // A configured text wins; a key the files lack falls back to the platform's own text.
    EXPECT_EQ(L"确定", Text(L"platform:SYS_MESSAGEBOX_OK"));
    EXPECT_EQ(L"Cancel", Text(L"platform:SYS_MESSAGEBOX_CANCEL"));
    EXPECT_EQ(L"Cancel", Text(L"SYS_MESSAGEBOX_CANCEL"));
    // Without any configuration, and only in the platform bundle.
    JvI18N::SetConfigFile(L"platform", nullptr);
    struct Case {
        LPCWSTR key;
        LPCWSTR text;
    } cases[] = {{L"platform:SYS_MESSAGEBOX_OK", L"OK"},         {L"platform:SYS_MESSAGEBOX_YES", L"Yes"},
                 {L"platform:SYS_MESSAGEBOX_NO", L"No"},         {L"platform:SYS_MESSAGEBOX_RETRY", L"Retry"},
                 {L"platform:SYS_MESSAGEBOX_CONTINUE", L"Continue"}, {L"other:SYS_MESSAGEBOX_OK", L"<null>"},
                 {L"platform:SYS_MESSAGEBOX_MISSING", L"<null>"}};
    for (const Case &c : cases)
        EXPECT_EQ(c.text, Text(c.key)) << c.key;
}

TEST(NlsTest, DateAndTimeOffset)
{
    JvI18N::SetUserLCID(1033);
    SYSTEMTIME date = {};
    date.wYear = 2024;
    date.wMonth = 5;
    date.wDay = 1;
    CJvStringW text;
    // With no flags or format given, the result must equal what GetDateFormatW makes of the same
    // date for locale 1033.
    ASSERT_EQ(S_OK, NLS::GetDate(text, date));
    wchar_t expected[64];
    GetDateFormatW(1033, 0, &date, nullptr, expected, 64);
    EXPECT_EQ(std::wstring(expected), std::wstring(text.GetString()));
    ASSERT_EQ(S_OK, NLS::GetDate(text, date, 0, L"yyyy'-'MM'-'dd"));
    EXPECT_EQ(std::wstring(L"2024-05-01"), std::wstring(text.GetString()));
    // An impossible month must also clear the text, so the date from the previous call cannot be
    // taken for a result.
    date.wMonth = 13;
    EXPECT_EQ(E_INVALIDARG, NLS::GetDate(text, date));
    EXPECT_TRUE(text.IsEmpty());
    JvI18N::SetUserLCID(0);

    // The offset agrees with the clocks: local minus UTC, in minutes.
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    FILETIME fl, fu;
    SystemTimeToFileTime(&local, &fl);
    SystemTimeToFileTime(&utc, &fu);
    LONGLONG diff = (LONGLONG)((ULARGE_INTEGER{{fl.dwLowDateTime, fl.dwHighDateTime}}).QuadPart) -
                    (LONGLONG)((ULARGE_INTEGER{{fu.dwLowDateTime, fu.dwHighDateTime}}).QuadPart);
    // File times count 100 ns units, 600,000,000 to a minute. The clocks are read one after the
    // other, so the difference is slightly off, and half a minute is added away from zero before
    // the truncating division. Eight hours less 1 ms is 287,999,990,000 units, which would
    // truncate to 479 minutes; with 300,000,000 added it gives 480.
    int minutes = (int)((diff + (diff >= 0 ? 300000000LL : -300000000LL)) / 600000000LL);
    EXPECT_EQ(minutes, NLS::GetTimeOffsetUTC());
}

} // namespace
