/*
 * Tests the package list parser by writing list texts to files in a test folder and reading them
 * back as records. Most cases start from the complete section of pkgtext, change one thing, and
 * state whether the section still parses and what the record then holds. The remaining tests look
 * at what lies around a section: the numbering, the begin and end tags, the block-wise reading of
 * the file, and the parser's state across Open, Rewind and Close. A parser must be opened before
 * ReadNext can succeed, and each ReadNext asks for the next section number.
 */
#include "PKGFileParser.h"

#include "PackageListText.h"
#include "TestFolder.h"

#include "EngineTestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using pkgtext::Section;

// ParseFirst uses a new parser for each text, so no section counter carries over from one case to
// the next. The result of the last parse stays in m_record, where the tests check the fields.
class PkgFileParserTest : public ::testing::Test
{
protected:
    // Parses the first section of text; the record stays for inspection.
    bool ParseFirst(const std::string& text)
    {
        const std::wstring path = m_dir / L"updatelist.db";
        EXPECT_TRUE(TestFolder::WriteFile(path, text));
        CPKGFileParser parser;
        EXPECT_TRUE(parser.Open(path.c_str()));
        // SectionCases parses many texts with one fixture. Without this reset, a field the parser
        // leaves alone would still show the value of the case before.
        m_record = tagUPDATEPKGINFO();
        return parser.ReadNext(&m_record) != FALSE;
    }
    bool ParseSection(const Section& s) { return ParseFirst(pkgtext::List({s})); }

    TestFolder m_dir;
    tagUPDATEPKGINFO m_record;
};

// Fixes the mapping from text to typed fields, including keys whose field has another name:
// PACKAGE_QBNUM ends up in dwPACKAGE_KBNUM and PACKAGE_EURA in strPACKAGE_EURAURL.
TEST_F(PkgFileParserTest, CompleteSectionFillsEveryField)
{
    ASSERT_TRUE(ParseSection(pkgtext::CompleteSection()));
    const tagUPDATEPKGINFO& r = m_record;
    EXPECT_EQ(0, r.cPACKAGE_ASSISTFLAG);
    EXPECT_EQ(L"{11111111-2222-3333-4444-555555555555}", W(r.strPACKAGE_GUID));
    EXPECT_EQ(L"Client update", W(r.strPACKAGE_NAME));
    EXPECT_EQ(205u, r.dwPACKAGE_VERSION);
    EXPECT_EQ(3, r.wPACKAGE_WPATCHNUM);
    EXPECT_EQ(1200u, r.dwPACKAGE_KBNUM);
    EXPECT_EQ(123456u, r.dwPACKAGE_FILESIZE);
    EXPECT_EQ(L"client205.zip", W(r.strPACKAGE_FILENAME));
    // Two hex digits make one byte, in reading order: the text 00112233... gives 0x00, 0x11, 0x22,
    // 0x33 and so on.
    const BYTE fileHash[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(0, memcmp(fileHash, r.bufPACKAGE_FILEHASH, 16));
    // The licence hash is written in lower case in the section, so its first pair, ff, also shows
    // that lower-case digits are accepted.
    EXPECT_EQ(0xFF, r.bufPACKAGE_EURAHASH[0]);
    EXPECT_EQ(L"http://files.example/eula.txt", W(r.strPACKAGE_EURAURL));
    EXPECT_EQ(L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}", W(r.strPACKAGE_MODULETYPEGUID));
    EXPECT_EQ(2, r.cPACKAGE_UPDATESTRATEGY);
    EXPECT_EQ(L"http://files.example/client205.zip", W(r.strPACKAGE_URL));
    EXPECT_EQ(8000, r.wPACKAGE_PEERUDPPORT);
    EXPECT_EQ(3478, r.wPACKAGE_STUNPORT);
    EXPECT_EQ(15000u, r.dwPACKAGE_TARGETSHARERATE);
}

// One change to a complete section and whether the section still parses.
struct ParserCase
{
    // Shown by SCOPED_TRACE when a check fails, which is how a failing row of the table is found.
    const char* name;
    // Edits a fresh copy of the complete section, so it need not undo anything.
    std::function<void(Section&)> change;
    bool parses;
    // Called only for rows whose parses is true. It must hold a callable even then, because
    // calling an empty std::function throws.
    std::function<void(const tagUPDATEPKGINFO&)> check;
};

// Fills the check column of the rows that must fail, and of the unknown-key row, where parsing at
// all is the whole expectation.
void NoCheck(const tagUPDATEPKGINFO&) {}

// The lines that may be absent when PACKAGE_MECHANISM is 1 but not when it is 0.
const char* const kP2PKeys[] = {"PACKAGE_PEERUDPIP:", "PACKAGE_PEERUDPPORT:", "PACKAGE_PEERTCPIP:",
                                "PACKAGE_PEERTCPPORT:", "PACKAGE_STUNIP:", "PACKAGE_STUNPORT:",
                                "PACKAGE_TORRENTURL:", "PACKAGE_HTTPSPEEDLIMIT:", "PACKAGE_HTTPCONNECTIONLIMIT:",
                                "PACKAGE_TARGETSHARERATE:"};

void RemoveP2P(Section& s)
{
    for (const char* key : kP2PKeys)
        pkgtext::Remove(s, key);
}

// Each row is name, change, expected result and check. Three outcomes are told apart: the section
// fails, it parses with the field filled, or it parses with the field left empty or zero. Several
// rows come in pairs that differ in one respect, such as the mechanism, so a change in the
// parser's rules usually touches both.
const ParserCase kParserCases[] = {
    {"with a signature", [](Section& s) { s.push_back({"PACKAGE_SIGNATURE:", "QUJD"}); }, true,
     [](const tagUPDATEPKGINFO& r) { EXPECT_EQ(CString(L"QUJD"), r.strPACKAGE_SIGNATURE); }},
    {"without a signature", [](Section&) {}, true,
     [](const tagUPDATEPKGINFO& r) { EXPECT_TRUE(r.strPACKAGE_SIGNATURE.IsEmpty()); }},
    {"mechanism 1 without P2P lines", [](Section& s) { pkgtext::Set(s, "PACKAGE_MECHANISM:", "1"); RemoveP2P(s); },
     true,
     [](const tagUPDATEPKGINFO& r) {
         // Lines that are absent under mechanism 1 leave their strings empty and their numbers 0;
         // they don't fail the section.
         EXPECT_TRUE(r.strPACKAGE_PEERUDPIP.IsEmpty());
         EXPECT_TRUE(r.strPACKAGE_TORRENTURL.IsEmpty());
         EXPECT_EQ(0, r.wPACKAGE_PEERTCPPORT);
         EXPECT_EQ(0u, r.dwPACKAGE_HTTPSPEEDLIMIT);
     }},
    {"mechanism 0 without P2P lines", [](Section& s) { RemoveP2P(s); }, false, NoCheck},
    {"mechanism 1, P2P port all ones", [](Section& s) {
         // 65535 is the largest 16-bit value. Under mechanism 1 it is accepted and the port reads
         // as 0; the next row sets the same port under mechanism 0 and the section fails.
         pkgtext::Set(s, "PACKAGE_MECHANISM:", "1");
         pkgtext::Set(s, "PACKAGE_STUNPORT:", "65535");
     }, true, [](const tagUPDATEPKGINFO& r) { EXPECT_EQ(0, r.wPACKAGE_STUNPORT); }},
    {"mechanism 0, P2P port all ones", [](Section& s) { pkgtext::Set(s, "PACKAGE_STUNPORT:", "65535"); }, false,
     NoCheck},
    {"type all ones", [](Section& s) { pkgtext::Set(s, "PACKAGE_TYPE:", "255"); }, false, NoCheck},
    {"version all ones", [](Section& s) { pkgtext::Set(s, "PACKAGE_VERSION:", "4294967295"); }, false, NoCheck},
    {"version with blanks", [](Section& s) { pkgtext::Set(s, "PACKAGE_VERSION:", "  12  "); }, true,
     [](const tagUPDATEPKGINFO& r) { EXPECT_EQ(12u, r.dwPACKAGE_VERSION); }},
    {"version without digits", [](Section& s) { pkgtext::Set(s, "PACKAGE_VERSION:", "abc"); }, false, NoCheck},
    {"type beyond 8 bits", [](Section& s) { pkgtext::Set(s, "PACKAGE_TYPE:", "256"); }, false, NoCheck},
    {"patch number beyond 16 bits", [](Section& s) { pkgtext::Set(s, "PACKAGE_PATCHNUM:", "70000"); }, false, NoCheck},
    {"file size beyond 32 bits", [](Section& s) { pkgtext::Set(s, "PACKAGE_FILESIZE:", "99999999999999999999"); },
     false, NoCheck},
    {"hash of 31 digits", [](Section& s) { pkgtext::Set(s, "PACKAGE_FILEHASH:", "00112233445566778899AABBCCDDEEF"); },
     true, [](const tagUPDATEPKGINFO& r) {
         // A hash of the wrong length leaves the section valid with an all-zero hash, unlike a
         // missing hash line, which fails the section.
         const BYTE zero[16] = {};
         EXPECT_EQ(0, memcmp(zero, r.bufPACKAGE_FILEHASH, 16));
     }},
    {"hash of 34 digits", [](Section& s) {
         // 34 digits would be 17 bytes, one more than the field holds. The expected result is
         // zeros, not the first 16 bytes.
         pkgtext::Set(s, "PACKAGE_FILEHASH:", "00112233445566778899AABBCCDDEEFF11");
     }, true, [](const tagUPDATEPKGINFO& r) {
         const BYTE zero[16] = {};
         EXPECT_EQ(0, memcmp(zero, r.bufPACKAGE_FILEHASH, 16));
     }},
    {"hash with a non-hex digit", [](Section& s) {
         // Only the last pair, FG, is bad; the fifteen pairs before it are valid hex. The OR of
         // the two end bytes is 0 only if both are 0, so a partly converted hash with a value in
         // byte 15 would show.
         pkgtext::Set(s, "PACKAGE_FILEHASH:", "00112233445566778899AABBCCDDEEFG");
     }, true, [](const tagUPDATEPKGINFO& r) { EXPECT_EQ(0, r.bufPACKAGE_FILEHASH[0] | r.bufPACKAGE_FILEHASH[15]); }},
    {"hash line missing", [](Section& s) { pkgtext::Remove(s, "PACKAGE_FILEHASH:"); }, false, NoCheck},
    {"licence hash missing drops the licence URL", [](Section& s) { pkgtext::Remove(s, "PACKAGE_EURAHASH:"); }, true,
     [](const tagUPDATEPKGINFO& r) { EXPECT_TRUE(r.strPACKAGE_EURAURL.IsEmpty()); }},
    {"licence URL missing", [](Section& s) { pkgtext::Remove(s, "PACKAGE_EURA:"); }, true,
     [](const tagUPDATEPKGINFO& r) { EXPECT_TRUE(r.strPACKAGE_EURAURL.IsEmpty()); }},
    {"dependency lists missing", [](Section& s) {
         // Unlike the keys that must be present, both dependency lines may be left out.
         pkgtext::Remove(s, "PACKAGE_DEPENDENCYLIST:");
         pkgtext::Remove(s, "PACKAGE_REAL_DEPENDENCYLIST:");
     }, true, [](const tagUPDATEPKGINFO& r) { EXPECT_TRUE(r.strPACKAGE_DEPENDENCYLIST.IsEmpty()); }},
    {"real dependencies of an assist package are not read", [](Section& s) {
         // The list given here is well formed, so an empty result comes from the assist flag and
         // not from a rejected value.
         pkgtext::Set(s, "PACKAGE_ASSISTFLAG:", "1");
         pkgtext::Set(s, "PACKAGE_REAL_DEPENDENCYLIST:", "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE};");
     }, true, [](const tagUPDATEPKGINFO& r) { EXPECT_TRUE(r.strPACKAGE_REAL_DEPENDENCYLIST.IsEmpty()); }},
    {"dependency list of braced GUIDs", [](Section& s) {
         // A braced GUID has 38 characters and each is followed by a semicolon: 2 * (38 + 1) = 78.
         // The closing semicolon is therefore kept in the record.
         pkgtext::Set(s, "PACKAGE_REAL_DEPENDENCYLIST:",
                      "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE};{AAAAAAAA-BBBB-CCCC-DDDD-FFFFFFFFFFFF};");
     }, true, [](const tagUPDATEPKGINFO& r) { EXPECT_EQ(78, r.strPACKAGE_REAL_DEPENDENCYLIST.GetLength()); }},
    {"required key missing", [](Section& s) { pkgtext::Remove(s, "PACKAGE_UPDATESTRATEGY:"); }, false, NoCheck},
    {"URL missing", [](Section& s) { pkgtext::Remove(s, "PACKAGE_URL:"); }, false, NoCheck},
    {"key given twice", [](Section& s) { s.push_back({"PACKAGE_URL:", "http://other.example/x.zip"}); }, false,
     NoCheck},
    {"key inside a description is no field", [](Section& s) {
         // The key text stands in the middle of a line. Only a key at the start of a line counts,
         // so the URL stays that of the complete section and the description keeps its full text.
         pkgtext::Set(s, "PACKAGE_DESCRIPTION:", "see PACKAGE_URL:http://evil.example/x.exe for more");
     }, true, [](const tagUPDATEPKGINFO& r) {
         EXPECT_EQ(L"http://files.example/client205.zip", W(r.strPACKAGE_URL));
         EXPECT_EQ(L"see PACKAGE_URL:http://evil.example/x.exe for more", W(r.strPACKAGE_DESCRIPTION));
     }},
    {"description line break hiding a second key", [](Section& s) {
         // Body writes the CRLF as it is, so the rest of the value becomes a real PACKAGE_URL
         // line. With the section's own URL line the key is there twice, and that fails the
         // section just as in the row "key given twice".
         pkgtext::Set(s, "PACKAGE_DESCRIPTION:", "text\r\nPACKAGE_URL:http://evil.example/x.exe");
     }, false, NoCheck},
    {"real dependency key not mistaken for the dependency key", [](Section& s) {
         // Both keys end in DEPENDENCYLIST:, so a loose search could take one for the other. The
         // list here also has no closing semicolon and is still accepted.
         pkgtext::Remove(s, "PACKAGE_DEPENDENCYLIST:");
         pkgtext::Set(s, "PACKAGE_REAL_DEPENDENCYLIST:", "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
     }, true, [](const tagUPDATEPKGINFO& r) {
         EXPECT_TRUE(r.strPACKAGE_DEPENDENCYLIST.IsEmpty());
         EXPECT_FALSE(r.strPACKAGE_REAL_DEPENDENCYLIST.IsEmpty());
     }},
    {"file name with a path", [](Section& s) { pkgtext::Set(s, "PACKAGE_FILENAME:", "..\\..\\evil.exe"); }, false,
     NoCheck},
    {"file name with a slash", [](Section& s) { pkgtext::Set(s, "PACKAGE_FILENAME:", "sub/evil.zip"); }, false,
     NoCheck},
    {"GUID without braces", [](Section& s) {
         // The same digits as the default GUID, so the missing braces are the only difference.
         pkgtext::Set(s, "PACKAGE_GUID:", "11111111-2222-3333-4444-555555555555");
     }, false, NoCheck},
    {"GUID with a path", [](Section& s) { pkgtext::Set(s, "PACKAGE_GUID:", "..\\..\\Windows"); }, false, NoCheck},
    {"module GUID not braced", [](Section& s) { pkgtext::Set(s, "PACKAGE_MODULETYPEGUID:", "{D99AB25B}"); }, false,
     NoCheck},
    {"dependency that is no GUID", [](Section& s) {
         // The first element is a valid GUID and the second is not; one bad element is enough to
         // fail the whole section.
         pkgtext::Set(s, "PACKAGE_DEPENDENCYLIST:", "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE};..\\x");
     }, false, NoCheck},
    {"huge description", [](Section& s) {
         // One character above the limit. The text is plain ASCII, so bytes and characters count
         // the same, and the description has a limit of its own, apart from the one for names in
         // the next row.
         pkgtext::Set(s, "PACKAGE_DESCRIPTION:", std::string(CPKGFileParser::kMaxDescriptionChars + 1, 'd'));
     }, false, NoCheck},
    {"huge name", [](Section& s) {
         pkgtext::Set(s, "PACKAGE_NAME:", std::string(CPKGFileParser::kMaxValueChars + 1, 'n'));
     }, false, NoCheck},
    {"empty name is present", [](Section& s) { pkgtext::Set(s, "PACKAGE_NAME:", ""); }, true,
     [](const tagUPDATEPKGINFO& r) { EXPECT_TRUE(r.strPACKAGE_NAME.IsEmpty()); }},
    {"unknown key is ignored", [](Section& s) { s.push_back({"PACKAGE_FUTURE:", "1"}); }, true, NoCheck},
};

// Every row gets a new complete section, so changes don't add up from row to row. EXPECT rather
// than ASSERT lets the loop go on after a failing row, and the trace names that row.
TEST_F(PkgFileParserTest, SectionCases)
{
    for (const ParserCase& c : kParserCases)
    {
        SCOPED_TRACE(c.name);
        Section s = pkgtext::CompleteSection();
        c.change(s);
        EXPECT_EQ(c.parses, ParseSection(s));
        if (c.parses)
            c.check(m_record);
    }
}

TEST_F(PkgFileParserTest, SectionsAreNumberedFromZeroWithoutGaps)
{
    // Different GUIDs show which of the two sections a read has returned.
    const Section a = pkgtext::CompleteSection("{11111111-2222-3333-4444-000000000001}");
    const Section b = pkgtext::CompleteSection("{11111111-2222-3333-4444-000000000002}");
    // The first section numbered 1 yields nothing.
    EXPECT_FALSE(ParseFirst(pkgtext::List({a, b}, 1)));

    // Sections 0 and 2: 0 reads, 1 is missing, and the counter has moved on, so 2 reads next.
    const std::wstring path = m_dir / L"gaps.db";
    // Built with Framed because List numbers its sections without gaps.
    ASSERT_TRUE(TestFolder::WriteFile(path, pkgtext::Framed(0, pkgtext::Body(a)) + pkgtext::Framed(2, pkgtext::Body(b))));
    CPKGFileParser parser;
    ASSERT_TRUE(parser.Open(path.c_str()));
    tagUPDATEPKGINFO r;
    EXPECT_TRUE(parser.ReadNext(&r));
    EXPECT_EQ(L"{11111111-2222-3333-4444-000000000001}", W(r.strPACKAGE_GUID));
    // A failed read still uses up its number: this call looks for section 1 and finds none, so the
    // next one looks for 2. The caller can't take the first FALSE as proof that nothing follows.
    EXPECT_FALSE(parser.ReadNext(&r));
    EXPECT_TRUE(parser.ReadNext(&r));
    EXPECT_EQ(L"{11111111-2222-3333-4444-000000000002}", W(r.strPACKAGE_GUID));
    EXPECT_FALSE(parser.ReadNext(&r));
}

TEST_F(PkgFileParserTest, FramingFaults)
{
    // The body is complete and valid, so only the framing can make these cases fail.
    const std::string body = pkgtext::Body(pkgtext::CompleteSection());
    struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"no end tag", "[INSTALL_PACKAGE0_BEGIN]\r\n" + body},
        {"end tag before begin tag", "[INSTALL_PACKAGE0_END]\r\n[INSTALL_PACKAGE0_BEGIN]\r\n" + body},
        {"empty file", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // ParseFirst also expects Open to succeed, so even an empty file opens and it is ReadNext
        // that reports the fault.
        EXPECT_FALSE(ParseFirst(c.text));
    }
}

TEST_F(PkgFileParserTest, TagsAndCharactersCutByTheBlockEnd)
{
    // A Chinese name whose UTF-8 bytes straddle byte 512, and a second section whose begin tag
    // straddles a later block end.
    Section first = pkgtext::CompleteSection("{11111111-2222-3333-4444-000000000001}");
    const std::string prefix = "[INSTALL_PACKAGE0_BEGIN]\r\nPACKAGE_NAME:";
    const std::string name = "\xE5\x8D\x87\xE7\xBA\xA7\xE5\x8C\x85";  // three characters, nine bytes
    // Makes the name start four bytes before the block end. Its first character takes three of
    // them, and the second is cut after its first byte.
    std::string padding(CPKGFileParser::kBlockBytes - prefix.size() - 4, 'x');
    // The text already has a name line before the body. Keeping this one too would give the key
    // twice and fail the section.
    pkgtext::Remove(first, "PACKAGE_NAME:");
    std::string text = prefix + padding + name + "\r\n" + pkgtext::Body(first) +
                       "[INSTALL_PACKAGE0_END]\r\n";
    // These three checks guard the set-up: the name must start inside the first block and end
    // beyond it, or the test would pass without a character being cut.
    ASSERT_GT(text.size(), CPKGFileParser::kBlockBytes);
    ASSERT_LT(text.find(name), CPKGFileParser::kBlockBytes);
    ASSERT_GT(text.find(name) + name.size(), CPKGFileParser::kBlockBytes);
    // Pad so that the next begin tag is cut by the end of the second block.
    const size_t tagAt = 2 * CPKGFileParser::kBlockBytes - 10;
    if (text.size() < tagAt)
        text += std::string(tagAt - text.size(), ' ');
    text += pkgtext::Framed(1, pkgtext::Body(pkgtext::CompleteSection("{11111111-2222-3333-4444-000000000002}")));

    const std::wstring path = m_dir / L"blocks.db";
    ASSERT_TRUE(TestFolder::WriteFile(path, text));
    CPKGFileParser parser;
    ASSERT_TRUE(parser.Open(path.c_str()));
    tagUPDATEPKGINFO r;
    ASSERT_TRUE(parser.ReadNext(&r));
    const std::wstring parsed = W(r.strPACKAGE_NAME);
    // The parsed name is the run of x followed by the three characters, so only its end is
    // compared.
    EXPECT_EQ(std::wstring(L"\x5347\x7ea7\x5305"), parsed.substr(parsed.size() - 3));
    // U+FFFD is what a UTF-8 decoder puts in place of broken bytes. Its absence shows that the two
    // halves of the cut character were joined before decoding.
    EXPECT_EQ(std::wstring::npos, parsed.find(L'\xFFFD'));
    ASSERT_TRUE(parser.ReadNext(&r));
    EXPECT_EQ(L"{11111111-2222-3333-4444-000000000002}", W(r.strPACKAGE_GUID));
}

// Walks one parser through its states: unopened, after a failed Open, opened, exhausted, rewound
// and closed. ReadNext returns FALSE in the states without a file as well as at the end of the
// list.
TEST_F(PkgFileParserTest, CloseAndReopenStartAgain)
{
    const std::wstring path = m_dir / L"list.db";
    ASSERT_TRUE(TestFolder::WriteFile(path, pkgtext::List({pkgtext::CompleteSection()})));
    CPKGFileParser parser;
    tagUPDATEPKGINFO r;
    EXPECT_FALSE(parser.ReadNext(&r));  // no file
    // A failed Open must leave the parser usable, since the same object opens the real file next.
    EXPECT_FALSE(parser.Open((m_dir / L"absent.db").c_str()));
    ASSERT_TRUE(parser.Open(path.c_str()));
    EXPECT_TRUE(parser.ReadNext(&r));
    EXPECT_FALSE(parser.ReadNext(&r));
    // Sets the count back to section 0 without opening the file again, so the only section reads a
    // second time.
    parser.Rewind();
    EXPECT_TRUE(parser.ReadNext(&r));
    parser.Close();
    EXPECT_FALSE(parser.ReadNext(&r));
}

}  // namespace
