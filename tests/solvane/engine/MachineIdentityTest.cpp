/*
 * Checks the code behind the machine's HASH_CODE against readings and digests made separately by
 * the test helpers. Tests that read the real machine compare two readings or check lengths,
 * because adapters, names and drives differ from one computer to the next. The parsing of adapter
 * addresses, the hashing of texts and the reading of file versions are checked with fixed input
 * instead.
 */
#include "ComputerIDGenerator.h"
#include "FileInfoReader.h"
#include "HashGenerator.h"
#include "MACReader.h"
#include "common/Md5.h"

#include "IdentityRecord.h"
#include "TestDigest.h"

#include "EngineTestPaths.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

TEST(ComputerID, DigestMatchesAnIndependentReading)
{
    BYTE address[8];
    // The record starts with these 8 bytes, so the address read here goes into the expected
    // digest. A machine without an adapter is no failure, but both readings have to report it with
    // the same flag.
    const int adapterFlag = CComputerIDGenerator::ReadAdapterAddress(address);
    CComputerIDGenerator generator;
    generator.AddExtraString(L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}");
    CString text;
    const int flags = generator.GenerateText(text);
    EXPECT_EQ(adapterFlag, flags & COMPUTERID_NO_ADAPTER);
    EXPECT_EQ(0, flags & (COMPUTERID_NO_PATH | COMPUTERID_NO_COMPUTER_NAME | COMPUTERID_NO_USER_NAME | COMPUTERID_NO_TEXT));
    const std::string expected =
        testdigest::Hex(testdigest::Md5(identity::IndependentRecord(address, L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}")));
    EXPECT_EQ(std::wstring(expected.begin(), expected.end()), W(text));
}

// Equal digests of the first two generations show that the second "one" was not appended to the
// first. The last generation, made without any extra string, has to differ from both kinds.
TEST(ComputerID, ExtraStringsDecideTheDigestAndAreUsedOnce)
{
    CComputerIDGenerator generator;
    BYTE a[16], b[16], c[16], none[16];
    generator.AddExtraString(L"one");
    generator.Generate(a);
    generator.AddExtraString(L"one");
    generator.Generate(b);
    generator.AddExtraString(L"two");
    generator.Generate(c);
    generator.Generate(none);  // the list was emptied by the last generation
    EXPECT_EQ(0, memcmp(a, b, 16));
    EXPECT_NE(0, memcmp(a, c, 16));
    EXPECT_NE(0, memcmp(a, none, 16));
    EXPECT_NE(0, memcmp(c, none, 16));
}

TEST(ComputerID, PartsHaveTheirFixedLengths)
{
    CString computer, user, path, drives;
    EXPECT_EQ(0, CComputerIDGenerator::ReadComputerName(computer));
    ASSERT_EQ(CComputerIDGenerator::kComputerNameChars, computer.GetLength());
    // The buffer has one character more than the size passed to Windows, so the name stays
    // zero-terminated when it is cut or cannot be read.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 2] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(name, &size);
    // A short name is followed by zero characters up to 15.
    EXPECT_EQ(identity::PaddedTo(name, 15), W(computer));
    EXPECT_EQ(0, CComputerIDGenerator::ReadUserName(user));
    EXPECT_EQ(CComputerIDGenerator::kUserNameChars, user.GetLength());
    EXPECT_EQ(0, CComputerIDGenerator::ReadProgramPath(path));
    EXPECT_EQ(CComputerIDGenerator::kPathChars, path.GetLength());
    EXPECT_EQ(0, CComputerIDGenerator::ReadDriveText(drives));
    EXPECT_EQ(CComputerIDGenerator::kDriveTextChars, drives.GetLength());
}

TEST(MACReader, PseudoAdapterKinds)
{
    struct
    {
        BYTE bytes[8];
        int kind;
    } cases[] = {
        {{'D', 'E', 'S', 'T', 0x12, 0x34, 0, 0}, MAC_DEST},
        {{0, 'S', 'E', 1, 2, 3, 0, 0}, MAC_SE},
        {{0x20, 0x41, 'R', 'A', 'S', 0, 0, 0}, MAC_DIALUP},
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0}, MAC_REAL},
        {{0, 0, 0, 0, 0, 0, 0, 0}, MAC_REAL},
    };
    // Eight zero bytes match none of the special patterns and count as a real address; a null
    // pointer is what counts as unreadable.
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, CMACReader::PseudoAdapterKind(c.bytes));
    EXPECT_EQ(MAC_UNREADABLE, CMACReader::PseudoAdapterKind(nullptr));
}

// An address is found by five dashes standing three characters apart, with two characters before
// the first and after the last. In "0-11-22-33-44-55-66" the dash at index 1 has a single
// character before it, so it is passed over and the address starts at 11.
TEST(MACReader, IpconfigOutputAddresses)
{
    struct
    {
        const char* name;
        const wchar_t* output;
        // Built with explicit lengths, since an address may contain a zero byte that would end a
        // plain C string early.
        std::string addresses;
    } cases[] = {
        {"line ending in an address", L"   Physical Address. . . . . . . . . : 00-1A-2B-3C-4D-5E",
         std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6)},
        {"two adapters", L"a: 00-11-22-33-44-55\r\nb: AA-bb-CC-dd-EE-ff\r\n",
         std::string("\x00\x11\x22\x33\x44\x55\xAA\xBB\xCC\xDD\xEE\xFF", 12)},
        {"dashes too far apart", L"00-11--22-33-44-55", std::string()},
        {"first dash too early", L"0-11-22-33-44-55-66", std::string("\x11\x22\x33\x44\x55\x66", 6)},
        {"no room after the last dash", L"00-11-22-33-44-5", std::string()},
        {"no dashes", L"Windows IP Configuration", std::string()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CByteArray found;
        CMACReader::ParseIpconfigOutput(c.output, found);
        EXPECT_EQ(c.addresses, std::string(reinterpret_cast<const char*>(found.GetData()), size_t(found.GetSize())));
    }
}

// What a method finds depends on the machine, so the test asks just for agreement: Collect, First
// and GetCount must tell the same story. A method number outside the known ones finds nothing.
TEST(MACReader, EveryMethodEndsAndGivesWholeBlocks)
{
    for (int method = MACREADER_ANY; method <= MACREADER_IPCONFIG; ++method)
    {
        SCOPED_TRACE(method);
        CMACReader reader;
        const BOOL found = reader.Collect(method);
        BYTE address[8];
        EXPECT_EQ(found != FALSE, reader.First(address) != FALSE);
        EXPECT_EQ(found != FALSE, reader.GetCount() > 0);
    }
    CMACReader reader;
    EXPECT_FALSE(reader.Collect(7));
}

TEST(HashGenerator, TextsHashAsTheirUtf16Bytes)
{
    CHashGenerator hash;
    hash.UpdateText(L"ab\x4e2d");
    hash.UpdateNarrow("xyz");
    hash.UpdateBytes("\x01\x02", 2);
    // The character 0x4e2d enters the hash as 2d 4e, low byte first. The length 6 is needed
    // because the text contains zero bytes; narrow text and raw bytes follow unchanged.
    const std::string expected = testdigest::Md5(std::string("a\0b\0\x2d\x4e", 6) + "xyz" + "\x01\x02");
    EXPECT_EQ(0, memcmp(expected.data(), hash.GetDigest(), 16));
    BYTE copy[16];
    hash.Final(copy);  // finishing twice keeps the digest
    EXPECT_EQ(0, memcmp(expected.data(), copy, 16));
    hash.Reset();
    EXPECT_EQ(0, memcmp(testdigest::Md5("").data(), hash.GetDigest(), 16));
}

TEST(FileInfoReader, VersionOfAProgramWithAndWithoutResource)
{
    CFileInfoReader reader;
    WORD major = 9, minor = 9, build = 9, revision = 9;
    EXPECT_FALSE(reader.GetVersion(major, minor, build, revision));
    ASSERT_TRUE(reader.Open(CString(BinFile(L"Solvane.exe").c_str())));
    ASSERT_TRUE(reader.GetVersion(major, minor, build, revision));
    EXPECT_EQ(1, major);
    EXPECT_EQ(0, minor);
    EXPECT_EQ(0, build);
    EXPECT_EQ(1, revision);
    // A failed Open also drops the version read from the file before, so the GetVersion after it
    // must fail and not repeat 1.0.0.1.
    EXPECT_FALSE(reader.Open(CString(BinFile(L"NqStub.exe").c_str())));
    EXPECT_FALSE(reader.GetVersion(major, minor, build, revision));
}

}  // namespace
