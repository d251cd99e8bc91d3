/*
 * Checks the helpers for text encodings, folders and switches, names and paths, file copies and
 * hashes, deletion at reboot, and starting programs and loading libraries. Many tests walk a table
 * of inputs and expected results, and buffers are often prefilled with a marker so that a missing
 * or an unwanted write shows. Tests that write files use a TestFolder of their own. Others depend
 * on where the test program runs: they compare against its own path and expect NqZip.dll beside
 * it. The reboot test works on a machine-wide registry value, so it needs the rights to change it.
 */
#include "FileUtil.h"
#include "common/Md5.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// The length is passed along, so characters after an embedded null would be compared too.
std::wstring W(const CString& s)
{
    return std::wstring(s.GetString(), s.GetLength());
}

// The program path goes in front, as argument 0 of a real command line. The result points into the
// vector's own storage, so the vector must outlive it and stay unchanged. Each call inserts
// another path, so call it once per vector; this is also why the tables using it are not const.
tagRawArgs Args(std::vector<const wchar_t*>& v)
{
    v.insert(v.begin(), L"C:\\x\\Solvane.exe");
    tagRawArgs a = {int(v.size()), v.data()};
    return a;
}

}  // namespace

// Sixteen bytes always give 23 characters, since 22 base-48 digits cannot hold 128 bits and 23
// can. The bytes are read as one number with the first byte lowest: a first byte of 48 leaves
// remainder 0 and carries 1, so the text starts with 01.
TEST(TextEncoding, Base48OfDigests)
{
    struct
    {
        std::vector<BYTE> bytes;
        const wchar_t* text;
    } const cases[] = {
        {std::vector<BYTE>(16, 0), L"00000000000000000000000"},
        // The first character is the least significant digit.
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, L"10000000000000000000000"},
        {{48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, L"01000000000000000000000"},
        {std::vector<BYTE>(16, 0xFF), L"F5N9WVN]T51V`UH9QDDB$1Z"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, L"0W3Q6LI`~FW$1O6%I$EH{22"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, W(EncodeBase48(c.bytes.data(), 16)));

    BYTE digest[16];
    MD5Digest("abc", 3, digest);
    EXPECT_EQ(L"GO5%EENS%`KLT0VC~8B}9WF", W(EncodeBase48(digest, 16)));
    // Only a length of exactly 16 is encoded; one byte fewer or more gives an empty string.
    EXPECT_EQ(L"", W(EncodeBase48(digest, 15)));
    EXPECT_EQ(L"", W(EncodeBase48(digest, 17)));
}

TEST(TextEncoding, HexBothWays)
{
    const BYTE data[] = {0x00, 0x0A, 0xFF, 0x5C};
    wchar_t out[9] = {};
    // Only the eight digit positions are filled, so the ninth stays a terminator. The comparison
    // below takes exactly eight characters and so does not depend on whether BytesToHex writes a
    // terminator of its own.
    wmemset(out, L'#', 8);
    EXPECT_TRUE(BytesToHex(data, 4, out));
    EXPECT_EQ(std::wstring(L"000AFF5C"), std::wstring(out, 8));
    EXPECT_FALSE(BytesToHex(data, 0, out));
    EXPECT_FALSE(BytesToHex(nullptr, 4, out));
    EXPECT_FALSE(BytesToHex(data, 4, nullptr));

    CString text;
    EXPECT_TRUE(BytesToHexString(data, 4, text));
    EXPECT_EQ(L"000AFF5C", W(text));
    EXPECT_FALSE(BytesToHexString(data, 0, text));

    BYTE digest[16];
    MD5Digest("", 0, digest);
    // Room for 32 digits and a terminator; here the result is compared as a terminated string.
    wchar_t hex[33] = {};
    EXPECT_TRUE(Md5ToHex(digest, hex));
    EXPECT_EQ(std::wstring(L"D41D8CD98F00B204E9800998ECF8427E"), hex);

    BYTE back[4] = {};
    // The count is in characters, not bytes: 8 digits fill the 4 bytes of back. Upper and lower
    // case may be mixed.
    EXPECT_TRUE(HexToBytes(L"000aFF5c", 8, back));
    EXPECT_EQ(0, memcmp(data, back, 4));

    // Odd counts, a zero count and characters outside the hex digits fail without writing.
    for (const auto& bad : {std::make_pair(L"ABC", 3u), std::make_pair(L"", 0u), std::make_pair(L"0G", 2u),
                            std::make_pair(L"12 4", 4u), std::make_pair(L"-1", 2u)})
    {
        // In "12 4" the first pair is valid and only the second is not, so an untouched first byte
        // shows that the whole text is checked before anything is written.
        BYTE guard[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_FALSE(HexToBytes(bad.first, bad.second, guard)) << bad.second;
        EXPECT_EQ(0xEE, guard[0]);
        EXPECT_EQ(0xEE, guard[1]);
    }
}

TEST(TextEncoding, Base64Decode)
{
    // The length is listed separately because decoded bytes may contain zeros, which would end a C
    // string early. In the last row the unknown character counts as 0 and W, F and u as 22, 5 and
    // 46, which together make the 24 bits 01 61 6E.
    struct
    {
        const wchar_t* text;
        const char* bytes;
        int length;
    } const cases[] = {
        {L"TWFu", "Man", 3},
        {L"TWE=", "Ma", 2},
        {L"TQ==", "M", 1},
        {L"TWFuTWFu", "ManMan", 6},
        {L"TWFuTQ", "Man", 3},          // a last group of fewer than four characters is ignored
        {L"", "", 0},
        {L"AP8A", "\x00\xFF\x00", 3},
        {L"#WFu", "\x01\x61\x6E", 3},   // an unknown character counts as zero bits
    };
    for (const auto& c : cases)
    {
        BYTE out[16];
        // The marker shows that nothing is written past the decoded length: out[c.length] must
        // still be 0xEE.
        memset(out, 0xEE, sizeof(out));
        int n = Base64Decode(CString(c.text), out, sizeof(out));
        EXPECT_EQ(c.length, n) << W(CString(c.text));
        EXPECT_EQ(0, memcmp(out, c.bytes, c.length)) << W(CString(c.text));
        EXPECT_EQ(0xEE, out[c.length]);
    }
    // Size estimate, and no room for a group.
    EXPECT_EQ(9, Base64Decode(CString(L"TWFuTWFu"), nullptr, 0));
    // The group needs three bytes, so with room for two the result is 0 and not a partial count.
    // The estimate above is likewise no exact length: it gives 9 for a text that decodes to 6
    // bytes, so it serves to size a buffer.
    BYTE small[2];
    EXPECT_EQ(0, Base64Decode(CString(L"TWFu"), small, 2));
}

// Counts include the terminator, so "abc" gives 4. A null target asks for the needed size, while a
// real target with no room gives 0, as does one that is too small: 11 letters and the terminator
// do not fit in 4.
TEST(TextEncoding, AnsiToWide)
{
    wchar_t out[8] = {};
    EXPECT_EQ(4, ToWide(out, "abc", 8));
    EXPECT_EQ(std::wstring(L"abc"), out);
    EXPECT_EQ(0, ToWide(out, "abc", 0));
    EXPECT_EQ(4, ToWide(nullptr, "abc", 0));
    EXPECT_EQ(0, ToWide(out, "abcdefghijk", 4));  // too small
}

TEST(Folders, ParentAndModuleFolders)
{
    // Trailing backslashes are dropped before the last part is cut off, so a folder gives its
    // parent with or without them. "C:\" becomes "C:", which has no backslash left, and the result
    // is empty.
    struct
    {
        const wchar_t* path;
        const wchar_t* parent;
    } const cases[] = {
        {L"C:\\a\\b\\\\", L"C:\\a\\"},
        {L"C:\\a\\b", L"C:\\a\\"},
        {L"C:\\a\\b\\c.exe", L"C:\\a\\b\\"},
        {L"C:\\", L""},
        {L"abc", L""},
        {L"\\\\", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.parent, W(GetParentFolder(CString(c.path)))) << c.path;

    CString module = GetModulePath();
    ASSERT_FALSE(module.IsEmpty());
    // The file name is 24 characters long. Case is ignored because Windows may report the path in
    // another case than it was built with.
    EXPECT_EQ(0, module.Right(24).CompareNoCase(L"solvane_engine_tests.exe"));
    CString folder = GetModuleFolder();
    EXPECT_EQ(W(module.Left(folder.GetLength())), W(folder));
    EXPECT_EQ(L'\\', folder[folder.GetLength() - 1]);
    // The client folder is one level above the folder of the running program.
    EXPECT_EQ(W(GetParentFolder(folder)), W(GetClientFolder()));

    CString appData = GetAppDataFolder();
    EXPECT_EQ(L'\\', appData[appData.GetLength() - 1]);
    EXPECT_NE(L".\\", W(appData));

    CString temp = GetTempFolder();
    EXPECT_EQ(L'\\', temp[temp.GetLength() - 1]);
    EXPECT_NE(0, temp.CompareNoCase(folder));
}

TEST(Folders, CreateDirectoriesForPath)
{
    // Only the folders up to the last backslash are created; the last part is taken as a file name
    // and must not appear on disk.
    TestFolder dir;
    std::wstring file = dir / L"a\\b\\c\\file.txt";
    EXPECT_TRUE(CreateDirectoriesForPath(CString(file.c_str())));
    DWORD attributes = GetFileAttributesW((dir / L"a\\b\\c").c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it has to be ruled
    // out first.
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(TestFolder::Exists(file));
    // Existing folders are fine; a file in the way is a failure.
    EXPECT_TRUE(EnsureFolders(CString(file.c_str())));
    // A plain file named like a needed folder cannot be entered, so the call has to report
    // failure.
    ASSERT_TRUE(TestFolder::WriteFile(dir / L"blocker", "x"));
    EXPECT_FALSE(CreateDirectoriesForPath(CString((dir / L"blocker\\sub\\f").c_str())));
}

TEST(Folders, SwitchesOfTheRawArguments)
{
    // The first matching switch wins, whether it starts with a slash or a dash: "-PathFlag 0"
    // before "/PathFlag 1" gives "0", and "-Nq" before "/Gz" gives Nq. A /PathFlag with nothing
    // after it gives an empty value.
    struct
    {
        std::vector<const wchar_t*> args;
        const wchar_t* pathFlag;
        BOOL pathHash;
        const wchar_t* product;  // null: decided by the client folder
    } cases[] = {
        {{}, L"", FALSE, nullptr},
        {{L"/PathFlag", L"1"}, L"1", FALSE, nullptr},
        {{L"-PathFlag", L"0", L"/PathFlag", L"1"}, L"0", FALSE, nullptr},
        {{L"/pathflag", L"1", L"/PATHHASH", L"x"}, L"", FALSE, nullptr},  // exact case only
        {{L"/PathFlag"}, L"", FALSE, nullptr},
        {{L"/PathHash", L"/AU"}, L"", TRUE, nullptr},
        {{L"/AU", L"-PathHash"}, L"", TRUE, nullptr},  // also as the last argument
        {{L"/Gz"}, L"", FALSE, L"Gz"},
        {{L"-Nq", L"/Gz"}, L"", FALSE, L"Nq"},
        {{L"/nq"}, L"", FALSE, nullptr},
    };
    // Without a product switch the result depends on whether Bin\Nq.exe exists in the client
    // folder. The test looks for itself, so it holds in either layout.
    CString client = GetClientFolder() + L"Bin\\Nq.exe";
    const wchar_t* fallback = GetFileAttributesW(client) != INVALID_FILE_ATTRIBUTES ? L"Nq" : L"Gz";
    for (auto& c : cases)
    {
        tagRawArgs a = Args(c.args);
        EXPECT_EQ(c.pathFlag, W(GetPathFlag(a)));
        EXPECT_EQ(c.pathHash, HasPathHash(a));
        EXPECT_EQ(c.product ? c.product : fallback, W(DetectProductName(a)));
    }
}

// A product switch counts here only when PathFlag is "1": /Gz alone, or with the value 0, still
// leads to the Nq folders. PathHash adds a folder named by the hash below the update root only,
// and leaves the base and report folders as they are.
TEST(Folders, UpdateRootAndReportFolders)
{
    const std::wstring appData = W(GetAppDataFolder());
    CString moduleFolder = GetModuleFolder();
    BYTE digest[16];
    // The hash covers the UTF-16 bytes of the module folder, two per character, with its closing
    // backslash but without a terminator. Another program folder therefore gives another update
    // root.
    MD5Digest(moduleFolder.GetString(), unsigned(moduleFolder.GetLength() * 2), digest);
    const std::wstring hash = W(EncodeBase48(digest, 16));
    EXPECT_EQ(hash, W(GetPathHashText()));
    EXPECT_EQ(23u, hash.size());

    struct
    {
        // Each row with PathFlag "1" also names a product, so no expected folder depends on which
        // files exist in the client folder.
        std::vector<const wchar_t*> args;
        std::wstring root;
        std::wstring base;
        std::wstring report;
    } cases[] = {
        {{}, L"Oskarn\\Nq\\AUTemp\\", L"Oskarn\\Nq\\", L"Oskarn\\Nq\\DR\\"},
        {{L"/PathFlag", L"0", L"/Gz"}, L"Oskarn\\Nq\\AUTemp\\", L"Oskarn\\Nq\\", L"Oskarn\\Nq\\DR\\"},
        {{L"/PathFlag", L"1", L"/Gz"}, L"Oskarn\\Gz\\AUTemp\\", L"Oskarn\\Gz\\", L"Oskarn\\Gz\\DR\\"},
        {{L"/PathFlag", L"1", L"-Nq", L"/PathHash", L"/AU"}, L"Oskarn\\Nq\\AUTemp\\" + hash + L"\\", L"Oskarn\\Nq\\",
         L"Oskarn\\Nq\\DR\\"},
        {{L"/Gz", L"/PathHash"}, L"Oskarn\\Nq\\AUTemp\\" + hash + L"\\", L"Oskarn\\Nq\\", L"Oskarn\\Nq\\DR\\"},
        {{L"/PathFlag", L"1", L"/Gz", L"/PathHash"}, L"Oskarn\\Gz\\AUTemp\\" + hash + L"\\", L"Oskarn\\Gz\\",
         L"Oskarn\\Gz\\DR\\"},
    };
    for (auto& c : cases)
    {
        tagRawArgs a = Args(c.args);
        EXPECT_EQ(appData + c.root, W(GetUpdateRootDirectory(a)));
        EXPECT_EQ(appData + c.base, W(GetUpdateBaseDirectory(a)));
        EXPECT_EQ(appData + c.report, W(GetReportDirectory(a)));
    }
}

TEST(PathSafety, GuidsNamesAndContainment)
{
    // Braces, dashes in their places and hex digits of either case are all required. One row moves
    // a dash to the end and so keeps the right length, which shows that length alone is not
    // enough. Text made of "..\" fails even inside braces.
    struct
    {
        const wchar_t* text;
        BOOL guid;
    } const guids[] = {
        {L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}", TRUE},
        {L"{00000000-0000-0000-0000-000000000000}", TRUE},
        {L"D99AB25B-93A0-44fb-B89A-242D2FAB87B7", FALSE},
        {L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B}", FALSE},
        {L"{D99AB25B-93A0-44fb-B89A-242D2FAB87BG}", FALSE},
        {L"{D99AB25B93A0-44fb-B89A-242D2FAB87B7-}", FALSE},
        {L"{..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\.}", FALSE},
        {L"", FALSE},
    };
    for (const auto& g : guids)
        EXPECT_EQ(g.guid, IsBracedGuid(CString(g.text))) << g.text;

    // A bare name must not lead to another folder or drive, so separators, "..", and "C:x" are
    // refused. "x." is refused as well, because Windows drops a trailing dot and would open "x".
    // Characters outside ASCII are allowed.
    struct
    {
        const wchar_t* name;
        BOOL bare;
    } const names[] = {
        {L"core", TRUE},     {L"core.zip", TRUE}, {L"\x5347\x7ea7.exe", TRUE}, {L"", FALSE},
        {L".", FALSE},       {L"..", FALSE},      {L"..\\x", FALSE},           {L"a/b", FALSE},
        {L"C:x", FALSE},     {L"x\\", FALSE},     {L"x.", FALSE},              {L"a\tb", FALSE},
        {L"a?b", FALSE},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.bare, IsBareFileName(CString(n.name))) << n.name;

    // The closing backslash matters: without it "AUTempX" would pass as a match of the prefix.
    // Case is ignored as in Windows paths, ".." may not lead out, and the folder does not count as
    // lying inside itself.
    CString root(L"C:\\data\\AUTemp\\");
    EXPECT_TRUE(IsPathInsideFolder(CString(L"C:\\data\\AUTemp\\{x}\\a.zip"), root));
    EXPECT_TRUE(IsPathInsideFolder(CString(L"c:\\DATA\\autemp\\a"), root));
    EXPECT_FALSE(IsPathInsideFolder(CString(L"C:\\data\\AUTemp\\..\\a.zip"), root));
    EXPECT_FALSE(IsPathInsideFolder(CString(L"C:\\data\\AUTempX\\a"), root));
    EXPECT_FALSE(IsPathInsideFolder(root, root));
    EXPECT_FALSE(IsPathInsideFolder(CString(L"D:\\a"), root));
}

TEST(Files, ChecksCopiesAndHashes)
{
    TestFolder dir;
    const std::wstring file = dir / L"data.bin";
    std::string content;
    for (int i = 0; i < 10000; ++i)  // more than two read blocks
        content += char(i * 7);
    ASSERT_TRUE(TestFolder::WriteFile(file, content));
    const CString path(file.c_str());
    const CString missing((dir / L"missing.bin").c_str());

    EXPECT_TRUE(IsFileReadable(path));
    EXPECT_FALSE(IsFileReadable(missing));
    EXPECT_FALSE(IsFileReadable(CString(dir.Path().c_str())));

    // Starts at a value other than zero, so the check below proves that the high part is written.
    DWORD high = 7;
    EXPECT_EQ(10000u, GetFileSize32(path, &high));
    EXPECT_EQ(0u, high);
    // All bits set means that the size could not be read. The pointer for the high part may be
    // null.
    EXPECT_EQ(0xFFFFFFFFu, GetFileSize32(missing, nullptr));

    BYTE expected[16], actual[16];
    MD5Digest(content.data(), unsigned(content.size()), expected);
    EXPECT_TRUE(ComputeFileMD5(path, actual));
    EXPECT_EQ(0, memcmp(expected, actual, 16));
    EXPECT_TRUE(FileMatchesMD5(path, expected));
    // CheckFileHash tells three cases apart: 2 for a match, 1 for a readable file with another
    // hash, 0 for a file that cannot be read.
    EXPECT_EQ(2, CheckFileHash(path, expected));
    BYTE other[16];
    memcpy(other, expected, 16);
    // A single changed bit in the last byte must be noticed, so the comparison has to cover all 16
    // bytes.
    other[15] ^= 1;
    EXPECT_EQ(1, CheckFileHash(path, other));
    EXPECT_FALSE(FileMatchesMD5(path, other));
    EXPECT_EQ(0, CheckFileHash(missing, expected));
    memset(actual, 0xEE, 16);
    EXPECT_FALSE(ComputeFileMD5(missing, actual));
    EXPECT_EQ(0, actual[0]);  // zeroed first

    // A read-only, hidden target is overwritten.
    const std::wstring target = dir / L"copy.bin";
    ASSERT_TRUE(TestFolder::WriteFile(target, "old"));
    // CopyFileW refuses to overwrite a target with either of these attributes, so they have to be
    // dealt with before the copy.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(CopyFileForce(path, CString(target.c_str())));
    EXPECT_EQ(content, TestFolder::ReadFile(target));
    EXPECT_FALSE(CopyFileForce(missing, CString(target.c_str())));

    // Prefix and the upper-case MD5 of the lower-cased UTF-16 text.
    EXPECT_EQ(L"pkg_523B9071C43F9E29FE4742EBF803B115", W(MakeHashedName(CString(L"pkg_"), CString(L"CORE.zip"))));
}

TEST(Files, DeleteOnRebootIsScheduled)
{
    TestFolder dir;
    const std::wstring file = dir / L"pending.tmp";
    ASSERT_TRUE(TestFolder::WriteFile(file, "x"));
    EXPECT_TRUE(DeleteOnReboot(file.c_str()));
    EXPECT_FALSE(ReplaceOnReboot(nullptr, nullptr));

    // Take our entry out of the pending list again.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
    {
        DWORD type = 0, size = 0;
        // The first query only fetches the size in bytes; the buffer is then made in characters,
        // with one to spare.
        if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS)
        {
            std::wstring data(size / 2 + 1, L'\0');
            RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(&data[0]),
                             &size);
            // The value holds many strings separated by nulls. The search covers the full length
            // of the wstring, so it also finds a name behind the first null.
            EXPECT_NE(std::wstring::npos, data.find(L"pending.tmp"));
            RegDeleteValueW(key, L"PendingFileRenameOperations");
        }
        RegCloseKey(key);
    }
}

// Success is reported as 33, and every failure here as 0: a null line, a quote that is never
// closed, a program that does not exist. The lines are kept in writable buffers, so the test holds
// even if the function edits its argument in place.
TEST(Programs, RunCommandLine)
{
    EXPECT_EQ(0, RunCommandLine(nullptr, SW_HIDE));
    wchar_t unterminated[] = L"  \"C:\\no closing quote.exe /x";
    EXPECT_EQ(0, RunCommandLine(unterminated, SW_HIDE));
    wchar_t missing[] = L"\"C:\\does\\not\\exist.exe\" /x";
    EXPECT_EQ(0, RunCommandLine(missing, SW_HIDE));

    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c exit 0";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    // The range copied from the string leaves out its terminator, so it is added by hand.
    buffer.push_back(0);
    EXPECT_EQ(33, RunCommandLine(buffer.data(), SW_HIDE));
}

TEST(Programs, LibrariesByFullPathOnly)
{
    HMODULE zip = LoadProgramLibrary(L"NqZip.dll");
    // An ASSERT, since the calls that follow need a valid handle.
    ASSERT_TRUE(zip);
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(zip, loaded, MAX_PATH);
    // Comparing the full path shows which copy was loaded; a valid handle alone could also come
    // from a file of the same name elsewhere.
    EXPECT_EQ(0, _wcsicmp((GetModuleFolder() + L"NqZip.dll").GetString(), loaded));
    EXPECT_TRUE(GetProcAddress(zip, "Zip"));
    EXPECT_TRUE(GetProcAddress(zip, "Unzip"));
    FreeLibrary(zip);

    // A copy in the current folder is never found by a search.
    TestFolder cwd;
    // The decoy is a copy of a library that has just loaded, so a refusal below comes from where
    // it lies and not from a damaged file.
    ASSERT_TRUE(CopyFileW((GetModuleFolder() + L"NqZip.dll").GetString(), (cwd / L"decoy.dll").c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(cwd.Path().c_str());
    EXPECT_FALSE(LoadProgramLibrary(L"decoy.dll"));
    EXPECT_FALSE(LoadSystemLibrary(L"decoy.dll"));
    // Restored before the test ends, because Windows does not remove a folder while it is a
    // process's current folder, and cwd would then stay behind.
    SetCurrentDirectoryW(previous);
    // The name must be a plain file name; a relative path is refused even when it ends in the name
    // of a library that exists.
    EXPECT_FALSE(LoadProgramLibrary(L"..\\NqZip.dll"));
    EXPECT_FALSE(LoadProgramLibrary(nullptr));

    HMODULE ipHelper = LoadSystemLibrary(L"iphlpapi.dll");
    ASSERT_TRUE(ipHelper);
    GetModuleFileNameW(ipHelper, loaded, MAX_PATH);
    // The system variant is held to the same rule: the loaded file must be the one in the system
    // folder.
    EXPECT_EQ(0, _wcsicmp((GetSystemFolder() + L"iphlpapi.dll").GetString(), loaded));
    FreeLibrary(ipHelper);
}
