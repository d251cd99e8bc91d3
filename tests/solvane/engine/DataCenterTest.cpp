/*
 * Exercises CUpdateDataCenter, the engine's central store, together with the settings file behind
 * its server address and keys. The plain tests cover values held in memory: typed settings, module
 * data, packages and cancellations. The fixture tests cover what touches the disk under a test
 * root: built paths, the flags in the ini file, and the cancelled packages, which reach sysinfo.db
 * only in certain start modes. The last test replaces the process-wide settings file and must set
 * it back at its end.
 */
#include "EngineSettings.h"
#include "FileUtil.h"
#include "QueryKeyToken.h"
#include "SysInfoIO.h"
#include "Tea.h"
#include "UpdateDataCenter.h"

#include "EngineRootsFixture.h"

#include <string.h>

namespace {

// Keeps the full length of the CString and gives gtest a type that it compares by content and can
// print.
std::wstring W(const CString& s)
{
    return std::wstring(s.GetString(), s.GetLength());
}

const wchar_t kMainGuid[] = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
const wchar_t kPkgGuid[] = L"{6A1C3B2E-0F4D-4E8A-9B7C-1D2E3F405162}";

// Fills just the three fields that the path functions and the package map need. The caller owns
// the heap record: the tests either delete it or hand it to AddPkgInfo and leave it there.
tagUPDATEPKGINFO* NewPkg(const wchar_t* guid, const wchar_t* file, BYTE type)
{
    tagUPDATEPKGINFO* pkg = new tagUPDATEPKGINFO;
    pkg->strPACKAGE_GUID = guid;
    pkg->strPACKAGE_FILENAME = file;
    pkg->cPACKAGE_TYPE = type;
    return pkg;
}

// Adds nothing to EngineRootsTest, from which m_root, Ini and IniValue come. It gives these tests
// a suite name of their own.
class DataCenterTest : public EngineRootsTest
{
};

}  // namespace

TEST(DataCenterSettings, FreshValuesAndTypedKeys)
{
    CUpdateDataCenter dc;
    EXPECT_EQ(1, dc.GetStartMode());
    EXPECT_TRUE(dc.IsVersionUpdate());
    EXPECT_EQ(L"unknown", W(dc.GetClientIdentity()));
    EXPECT_EQ(0, dc.GetUpdateFirst());
    EXPECT_EQ(0, dc.GetUpdateFlag());
    EXPECT_EQ(0, dc.GetAutoUpdateSetting());
    EXPECT_EQ(0, dc.GetServerUpdateStrategy());
    EXPECT_EQ(0u, dc.GetLanguageId());
    // Both start at 5, a value that is not expected back, so the checks show that the call really
    // writes 0 and -1.
    BOOL exit = 5;
    int parameter = 5;
    dc.GetExitStartUpdateModule(exit, parameter);
    EXPECT_EQ(0, exit);
    EXPECT_EQ(-1, parameter);
    EXPECT_FALSE(dc.IsNoQueryStart());

    // The start mode takes 1 to 4 only.
    for (int bad : {0, 5, -1})
    {
        dc.SetStartMode(bad);
        // A value outside the range is ignored, not clamped: 5 does not become 4, and the mode
        // stays at 1.
        EXPECT_EQ(1, dc.GetStartMode());
    }
    dc.SetStartMode(4);
    EXPECT_TRUE(dc.IsNoQueryStart());

    dc.SetUpdateFirst(2);
    EXPECT_EQ(2, dc.GetUpdateFirst());
    dc.SetLanguageId(2052);
    EXPECT_EQ(2052u, dc.GetLanguageId());
    dc.SetUpdateFlag(2);
    dc.SetExitStartUpdateModule(TRUE, 2);
    dc.GetExitStartUpdateModule(exit, parameter);
    EXPECT_EQ(1, exit);
    EXPECT_EQ(2, parameter);

    // Every key carries the type its prefix names.
    struct
    {
        const wchar_t* key;
        DWORD type;
    } const keys[] = {{L"nStartMode", 7},        {L"nAutoUpdateSetting", 7}, {L"nUpdateFirst", 7},
                      {L"bExitStartUpdateModule", 1}, {L"nStartParameter", 7}, {L"nServerUpdateStrategy", 7},
                      {L"bVersionUpdate", 1},    {L"cUpdateFlag", 2},        {L"strClientIdentity", 8},
                      {L"dwVormelLanId", 6}};
    // The key must exist as well as have the right type. The types follow the prefix: b is 1, c is
    // 2, dw is 6, n is 7 and str is 8.
    for (const auto& k : keys)
    {
        DWORD type = 0;
        EXPECT_EQ(S_OK, dc.GetSettings()->GetType(k.key, &type)) << k.key;
        EXPECT_EQ(k.type, type) << k.key;
    }

    // A key stored with another type reads as the default.
    dc.GetSettings()->PutString(L"nStartMode", L"3");
    // The fallback for a mistyped key is 0, not the 1 of a fresh object. Since SetStartMode
    // accepts only 1 to 4, code that reads the mode must also cope with this 0.
    EXPECT_EQ(0, dc.GetStartMode());
    dc.GetSettings()->PutInt(L"bVersionUpdate", 0);
    // The stored int is 0, yet the answer is TRUE: the mistyped value is not looked at and the
    // default for this key applies.
    EXPECT_TRUE(dc.IsVersionUpdate());
    dc.GetSettings()->PutInt(L"strClientIdentity", 1);
    EXPECT_EQ(L"unknown", W(dc.GetClientIdentity()));
}

TEST(DataCenterSettings, MainModuleAndMaps)
{
    CUpdateDataCenter dc;
    dc.SetMainModuleGUID(kMainGuid);
    dc.SetMainModuleVersion(1234, 5, 678);
    dc.SetMainModuleProduct(L"C:\\P\\Bin\\Nq.exe", L"Nq", 1);
    const tagMAINMODULEINFO& info = dc.GetMainModuleInfo();
    EXPECT_EQ(kMainGuid, W(info.strGUID));
    EXPECT_EQ(1234u, info.dwVersion);
    EXPECT_EQ(5, info.wSPNum);
    EXPECT_EQ(678u, info.dwKBNum);
    EXPECT_EQ(1, info.nResolved);
    EXPECT_EQ(L"Nq", W(dc.GetProductName()));

    // A null record is ignored and leaves no entry, as the count of 2 below confirms.
    dc.AddPkgInfo(nullptr);
    dc.AddPkgInfo(NewPkg(L"{A}", L"a", 0));
    dc.AddPkgInfo(NewPkg(L"{B}", L"b", 0));
    EXPECT_TRUE(dc.HasPkgInfo(L"{A}"));
    EXPECT_FALSE(dc.HasPkgInfo(L"{a}"));  // keys are case-sensitive
    EXPECT_EQ(L"b", W(dc.GetPkgInfo(L"{B}")->strPACKAGE_FILENAME));
    int count = 0;
    for (POSITION pos = dc.GetFirstPkgPosition(); pos;)
        if (dc.GetNextPkg(pos))
            ++count;
    EXPECT_EQ(2, count);
    // GetNextPkg changes the position it is given, so a null one has to be passed as a variable.
    // It must return null and not walk from nowhere.
    POSITION none = nullptr;
    EXPECT_EQ(nullptr, dc.GetNextPkg(none));
    dc.ClearPkgInfos();
    EXPECT_EQ(nullptr, dc.GetFirstPkgPosition());

    dc.AddPluginModule(L"048B5675-88E0-4B5B-A8C4-D26EC5B9EFF0", 7, 100, L"first");
    // The GUID is already present, so this second call changes nothing and the values 7, 100 and
    // "first" stay. This is the reverse of the package file, where a later record replaces an
    // earlier one.
    dc.AddPluginModule(L"048B5675-88E0-4B5B-A8C4-D26EC5B9EFF0", 8, 200, L"second");
    tagUPDATESUBMODULEINFO* module = dc.GetModuleInfo(L"048B5675-88E0-4B5B-A8C4-D26EC5B9EFF0");
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(7, module->nBitID);
    EXPECT_EQ(100u, module->dwVersion);
    EXPECT_EQ(L"first", W(module->strPluginName));
    POSITION pos = dc.GetFirstModulePosition();
    EXPECT_EQ(module, dc.GetNextModule(pos));
    // One module is stored, so a single step uses up the position. A second entry for the repeated
    // GUID would leave it non-null.
    EXPECT_EQ(nullptr, pos);

    // A cancellation is taken once; an empty GUID never.
    dc.AddCancelledPkg(L"{C}");
    dc.AddCancelledPkg(L"{C}");
    dc.AddCancelledPkg(L"");
    // Two calls with the same GUID count once, so it would be written to the file once.
    EXPECT_EQ(1, dc.GetNewCancellations().GetCount());
    EXPECT_TRUE(dc.IsCancelledPkg(L"{C}"));
    EXPECT_FALSE(dc.IsCancelledPkg(L""));
    EXPECT_FALSE(dc.IsCancelledPkg(nullptr));

    EXPECT_TRUE(IsSameText(L"Nq", L"Nq"));
    EXPECT_FALSE(IsSameText(L"Nq", L"nq"));
}

TEST_F(DataCenterTest, FilesLieUnderTheUpdateRoot)
{
    CUpdateDataCenter dc;
    // The root ends in a backslash, so file names are appended directly. These paths are static
    // and need no main module.
    EXPECT_EQ(m_root, W(CUpdateDataCenter::GetUpdateRoot()));
    EXPECT_EQ(m_root + L"AUStat.ini", W(CUpdateDataCenter::GetStatFilePath()));
    EXPECT_EQ(m_root + L"updatelist.db", W(CUpdateDataCenter::GetUpdateListDbPath()));

    // No main module yet: no module files.
    EXPECT_EQ(L"", W(dc.GetSysInfoDbPath()));
    dc.SetMainModuleGUID(kMainGuid);
    const std::wstring module = m_root + kMainGuid + L"\\";
    EXPECT_EQ(module + L"sysinfo.db", W(dc.GetSysInfoDbPath()));
    EXPECT_EQ(module + L"pkginfo.db", W(dc.GetPkgInfoDbPath()));
    EXPECT_EQ(module + L"updatetask.db", W(dc.GetUpdateTaskDbPath()));

    tagUPDATEPKGINFO* core = NewPkg(kPkgGuid, L"core", 0);
    const std::wstring folder = m_root + kPkgGuid + L"\\";
    EXPECT_EQ(folder, W(dc.GetPackageFolder(core)));
    // A package of type 0 is named without an extension: it is downloaded as .zip and installed
    // from an .exe of the same name.
    EXPECT_EQ(folder + L"core.zip", W(dc.GetPkgDownloadPath(core)));
    EXPECT_EQ(folder + L"core.exe", W(dc.GetPkgInstallPath(core)));
    EXPECT_EQ(folder + L"Eula.txt", W(dc.GetPkgEulaPath(core)));
    // For types 3 and 4 the name already has its extension, and the downloaded file is also the
    // one that is installed, so both paths are equal.
    for (BYTE type : {3, 4})
    {
        tagUPDATEPKGINFO* plain = NewPkg(kPkgGuid, L"setup.msi", type);
        EXPECT_EQ(folder + L"setup.msi", W(dc.GetPkgDownloadPath(plain)));
        EXPECT_EQ(folder + L"setup.msi", W(dc.GetPkgInstallPath(plain)));
        delete plain;
    }
    // Without a package the result is an empty path, which callers must check before they use it.
    EXPECT_EQ(L"", W(dc.GetPackageFolder(nullptr)));
    EXPECT_EQ(L"", W(dc.GetPkgEulaPath(nullptr)));
    EXPECT_EQ(L"", W(dc.GetPkgDownloadPath(nullptr)));
    delete core;
}

TEST_F(DataCenterTest, NamesFromOutsideCannotLeaveTheUpdateRoot)
{
    CUpdateDataCenter dc;
    // Covers a relative path, a valid GUID with more text behind it, an absolute path and a GUID
    // without braces. A check that looked only at the start of the text would accept the second
    // one.
    const wchar_t* badGuids[] = {
        L"..\\..\\Windows",
        L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}\\..\\..",
        L"C:\\Windows\\System32",
        L"D99AB25B-93A0-44fb-B89A-242D2FAB87B7",
        L"",
    };
    for (const wchar_t* guid : badGuids)
    {
        dc.SetMainModuleGUID(guid);
        EXPECT_EQ(L"", W(dc.GetSysInfoDbPath())) << guid;
        EXPECT_EQ(L"", W(dc.GetUpdateTaskDbPath())) << guid;
        tagUPDATEPKGINFO* pkg = NewPkg(guid, L"core", 0);
        // An unusable GUID gives an empty path and not a shortened or corrected one, for the
        // package folder and for everything built on it.
        EXPECT_EQ(L"", W(dc.GetPackageFolder(pkg))) << guid;
        EXPECT_EQ(L"", W(dc.GetPkgDownloadPath(pkg))) << guid;
        EXPECT_EQ(L"", W(dc.GetPkgEulaPath(pkg))) << guid;
        delete pkg;
    }
    // Besides folders and drives the list has a colon, which names an alternate stream on NTFS,
    // and a trailing dot, which Windows drops, so the file opened would not be the file named.
    const wchar_t* badNames[] = {L"..\\..\\evil", L"C:\\evil", L"sub/evil", L"..", L"", L"a:stream", L"name."};
    for (const wchar_t* name : badNames)
        for (BYTE type : {0, 3})
        {
            tagUPDATEPKGINFO* pkg = NewPkg(kPkgGuid, name, type);
            EXPECT_EQ(L"", W(dc.GetPkgDownloadPath(pkg))) << name;
            EXPECT_EQ(L"", W(dc.GetPkgInstallPath(pkg))) << name;
            delete pkg;
        }
}

TEST_F(DataCenterTest, StatFlagsAndTheirDefaults)
{
    CUpdateDataCenter dc;
    // The file does not exist yet; the first flag that is read creates it.
    EXPECT_FALSE(TestFolder::Exists(Ini()));
    // Absent Flag1 to Flag3 read as 0 and are written as 0 at once.
    EXPECT_EQ(0, dc.GetStatFlag1());
    EXPECT_EQ(L"0", IniValue(L"STAT", L"Flag1"));
    EXPECT_EQ(0, dc.GetStatFlag2());
    EXPECT_EQ(L"0", IniValue(L"STAT", L"Flag2"));
    EXPECT_EQ(0u, dc.GetStatFlag3());
    EXPECT_EQ(L"0", IniValue(L"STAT", L"Flag3"));
    // Flag4 absent reads as 0 and is not written.
    EXPECT_FALSE(dc.GetStatFlag4());
    EXPECT_EQ(L"<absent>", IniValue(L"STAT", L"Flag4"));

    dc.SetStatFlag1(2);
    EXPECT_EQ(L"2", IniValue(L"STAT", L"Flag1"));
    EXPECT_EQ(2, dc.GetStatFlag1());
    // Flag2 is signed and must keep its minus sign in the text.
    dc.SetStatFlag2(-7);
    EXPECT_EQ(L"-7", IniValue(L"STAT", L"Flag2"));
    EXPECT_EQ(-7, dc.GetStatFlag2());
    // The value is above 2147483647. Read as a signed int it would become -294967296, so Flag3 has
    // to be written and parsed as unsigned.
    dc.SetStatFlag3(4000000000u);
    EXPECT_EQ(L"4000000000", IniValue(L"STAT", L"Flag3"));
    EXPECT_EQ(4000000000u, dc.GetStatFlag3());
    dc.SetStatFlag4(TRUE);
    EXPECT_EQ(L"1", IniValue(L"STAT", L"Flag4"));
    EXPECT_TRUE(dc.GetStatFlag4());
    dc.SetStatFlag4(FALSE);
    EXPECT_EQ(L"0", IniValue(L"STAT", L"Flag4"));

    // NewItemAdd is written by another program.
    EXPECT_FALSE(dc.CheckNewItemAdd(TRUE));
    WritePrivateProfileStringW(L"STAT", L"NewItemAdd", L"1", Ini().c_str());
    // The argument says whether to use up the mark. With FALSE the key stays; with TRUE it is
    // removed after being seen, so the next call returns FALSE.
    EXPECT_TRUE(dc.CheckNewItemAdd(FALSE));
    EXPECT_EQ(L"1", IniValue(L"STAT", L"NewItemAdd"));
    EXPECT_TRUE(dc.CheckNewItemAdd(TRUE));
    EXPECT_EQ(L"<absent>", IniValue(L"STAT", L"NewItemAdd"));
    EXPECT_FALSE(dc.CheckNewItemAdd(TRUE));
    WritePrivateProfileStringW(L"STAT", L"NewItemAdd", L"2", Ini().c_str());
    // Only 1 counts as a mark. Any other value gives FALSE and is left in the file even when the
    // argument is TRUE.
    EXPECT_FALSE(dc.CheckNewItemAdd(TRUE));
    EXPECT_EQ(L"2", IniValue(L"STAT", L"NewItemAdd"));
}

TEST_F(DataCenterTest, CancelledPackagesGoToSysinfo)
{
    const wchar_t* g1 = L"{00000000-0000-0000-0000-0000000000D1}";
    const wchar_t* g2 = L"{00000000-0000-0000-0000-0000000000D2}";
    const std::wstring sysinfo = m_root + kMainGuid + L"\\sysinfo.db";
    {
        CUpdateDataCenter dc;
        dc.SetMainModuleGUID(kMainGuid);
        dc.AddCancelledPkg(g1);
        dc.SaveCancelledPkgs();  // start mode 1: nothing written, the list kept
        EXPECT_FALSE(TestFolder::Exists(sysinfo));
        EXPECT_EQ(1, dc.GetNewCancellations().GetCount());

        // Mode 2 does write. A successful save empties the list of new cancellations, so the next
        // save hands over g2 alone.
        dc.SetStartMode(2);
        dc.SaveCancelledPkgs();
        EXPECT_TRUE(TestFolder::Exists(sysinfo));
        EXPECT_EQ(0, dc.GetNewCancellations().GetCount());
        dc.AddCancelledPkg(g2);
        dc.SaveCancelledPkgs();
    }
    {
        CSysInfoIO io;
        ASSERT_TRUE(io.Open(CString(sysinfo.c_str())));
        CStringList list;
        ASSERT_TRUE(io.GetCancelledPkgs(list));
        ASSERT_EQ(2, list.GetCount());
        // Both GUIDs are there although they came from separate saves: the second save added to
        // the stored list and did not replace it.
        EXPECT_EQ(g1, W(list.GetHead()));
        EXPECT_EQ(g2, W(list.GetTail()));
    }
    for (int mode : {1, 2, 3, 4})
    {
        CUpdateDataCenter dc;
        dc.SetMainModuleGUID(kMainGuid);
        dc.SetStartMode(mode);
        dc.LoadCancelledPkgs();
        // Only modes 2 and 4 take the stored cancellations into account; in modes 1 and 3 the same
        // file has no effect.
        const bool loads = mode == 2 || mode == 4;
        EXPECT_EQ(loads, bool(dc.IsCancelledPkg(g1))) << mode;
        // Loaded cancellations count as known, not as new. Otherwise the next save would write
        // them to the file a second time.
        EXPECT_EQ(0, dc.GetNewCancellations().GetCount());
    }
    {
        // Clearing empties the file's list; the set in memory stays.
        CUpdateDataCenter dc;
        dc.SetMainModuleGUID(kMainGuid);
        dc.SetStartMode(2);
        dc.LoadCancelledPkgs();
        dc.ClearCancelledPkgs();
        EXPECT_TRUE(dc.IsCancelledPkg(g1));
        CSysInfoIO io;
        ASSERT_TRUE(io.Open(CString(sysinfo.c_str())));
        CStringList list;
        // The file still opens; only its list is gone, which reads as FALSE.
        EXPECT_FALSE(io.GetCancelledPkgs(list));
    }
    {
        // A damaged but readable sysinfo.db is left alone and the new cancellations kept.
        ASSERT_TRUE(TestFolder::WriteFile(sysinfo, "damaged"));
        CUpdateDataCenter dc;
        dc.SetMainModuleGUID(kMainGuid);
        dc.SetStartMode(2);
        dc.AddCancelledPkg(g2);
        dc.SaveCancelledPkgs();
        // The save must not overwrite a file that it could not understand. The pending entry stays
        // in memory, so it is not lost with the failed save.
        EXPECT_EQ("damaged", TestFolder::ReadFile(sysinfo));
        EXPECT_EQ(1, dc.GetNewCancellations().GetCount());

        dc.DeleteSysInfoFile();
        EXPECT_FALSE(TestFolder::Exists(sysinfo));
        // The content does not matter, since deleting does not open the file as a tree.
        ASSERT_TRUE(TestFolder::WriteFile(m_root + kMainGuid + L"\\updatetask.db", "x"));
        dc.DeleteUpdateTaskFile();
        EXPECT_FALSE(TestFolder::Exists(m_root + kMainGuid + L"\\updatetask.db"));
    }
}

TEST(EngineSettingsTest, BuiltInKeysAreSettingsWithTheirDefaults)
{
    TestFolder dir;
    const std::wstring ini = dir / L"Solvane.ini";
    // This path is shared by the whole process and outlives the test, so the last lines set it
    // back. The file itself does not exist yet, which makes the first checks pure defaults.
    CEngineSettings::SetSettingsFile(CString(ini.c_str()));

    // Defaults when the file or a value is missing or malformed.
    EXPECT_EQ(L"http://update.oskarn.example:443/QueryModuleUpdate", W(CUpdateDataCenter::GetQueryUrl()));
    BYTE key[16];
    CEngineSettings::GetQueryKey(key);
    EXPECT_EQ(0, memcmp(key, "Nq!AU@Query#Key9", 16));
    CEngineSettings::GetPluginListKey(key);
    const BYTE plugin[16] = {0x5c, 0x0e, 0x93, 0xa1, 0xd7, 0xb2, 0x4f, 0x68,
                             0xe9, 0x1a, 0x03, 0xc7, 0xb5, 0xd2, 0x8f, 0x46};
    EXPECT_EQ(0, memcmp(key, plugin, 16));

    // A query key has to be 16 characters and this one has 9. The next value has the right 32
    // characters but ends in G, which is not a hex digit. Each falls back to its default as a
    // whole.
    WritePrivateProfileStringW(L"Update", L"QueryKey", L"too short", ini.c_str());
    WritePrivateProfileStringW(L"Update", L"PluginListKey", L"00112233445566778899AABBCCDDEEFG", ini.c_str());
    // The setting takes a host with an optional port. A scheme or a path makes it malformed, and
    // the default address is used.
    WritePrivateProfileStringW(L"Update", L"QueryServer", L"http://evil/x", ini.c_str());
    CEngineSettings::GetQueryKey(key);
    EXPECT_EQ(0, memcmp(key, "Nq!AU@Query#Key9", 16));
    CEngineSettings::GetPluginListKey(key);
    EXPECT_EQ(0, memcmp(key, plugin, 16));
    EXPECT_EQ(L"http://update.oskarn.example:443/QueryModuleUpdate", W(CUpdateDataCenter::GetQueryUrl()));

    // Values of the settings file.
    WritePrivateProfileStringW(L"Update", L"QueryKey", L"0123456789abcdef", ini.c_str());
    WritePrivateProfileStringW(L"Update", L"PluginListKey", L"00112233445566778899aabbccddeeff", ini.c_str());
    WritePrivateProfileStringW(L"Update", L"QueryServer", L"127.0.0.1:8080", ini.c_str());
    CEngineSettings::GetQueryKey(key);
    EXPECT_EQ(0, memcmp(key, "0123456789abcdef", 16));
    CEngineSettings::GetPluginListKey(key);
    EXPECT_EQ(0x00, key[0]);
    EXPECT_EQ(0xFF, key[15]);
    EXPECT_EQ(L"http://127.0.0.1:8080/QueryModuleUpdate", W(CUpdateDataCenter::GetQueryUrl()));
    WritePrivateProfileStringW(L"Update", L"QueryServer", L"au.example.org", ini.c_str());
    // Without a port in the setting, 443 is added.
    EXPECT_EQ(L"http://au.example.org:443/QueryModuleUpdate", W(CUpdateDataCenter::GetQueryUrl()));

    // The query token is the version and the time, enciphered under the query key.
    CString token;
    ASSERT_TRUE(MakeQueryKeyToken(token, 0x01020304));
    EXPECT_EQ(48, token.GetLength());  // 8 bytes give 24 bytes of cipher text
    BYTE cipher[24];
    // The token is hex text with two digits for each byte, so its 48 characters give the 24 bytes
    // that are decrypted next.
    ASSERT_TRUE(HexToBytes(token.GetString(), 48, cipher));
    BYTE plain[24];
    // Goes in as the room in plain and comes back as the decrypted length, here 8: 4 bytes of
    // version and 4 of time.
    int length = 24;
    ASSERT_TRUE(TeaStreamDecrypt(cipher, 24, reinterpret_cast<const BYTE*>("0123456789abcdef"), plain, &length));
    ASSERT_EQ(8, length);
    DWORD version = 0;
    // Only the first 4 bytes are compared, because the time after them changes from run to run.
    memcpy(&version, plain, 4);
    EXPECT_EQ(0x01020304u, version);

    // Without a path the settings go back to Solvane.ini in the module's folder, so tests that run
    // later do not read from the temporary folder.
    CEngineSettings::SetSettingsFile(CString());
    EXPECT_EQ(W(GetModuleFolder() + L"Solvane.ini"), W(CEngineSettings::GetSettingsFile()));
}
