/*
 * Exercises ClientInfo against real files, processes and windows: reading an enciphered version
 * file under three key types, starting a setup package and passing a plugin path by WM_COPYDATA.
 * The fixture gives each of its tests a folder with a copy of a stub executable but no version
 * file. Version tests build the file from plain fields and a key, write it, and mostly call
 * SetProgramFolder so that the next getter reads the disk again. The message tests need a window:
 * one records into a global that the test resets first, the other belongs to a thread that never
 * answers.
 */
#include "ClientInfo.h"
#include "EngineSettings.h"
#include "FileUtil.h"

#include "TestFolder.h"
#include "VersionFileFixture.h"

#include "EngineTestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Seventeen bytes with the terminator, so KeyFor passes the length 16 explicitly.
const char kStoredKey[] = "0123456789abcdef";

class ClientInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_info.reset(new ClientInfo(CString(m_dir.Path().c_str())));
        m_exe = W(m_info->GetExePath());
        // The copy has to exist before KeyFor is called for types 2 and 3, which take their key
        // from this file. A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(CopyFileW(BinFile(L"NqStub.exe").c_str(), m_exe.c_str(), FALSE)) << "stub client missing";
        m_viDat = W(m_info->GetVersionFilePath());
    }

    void WriteVersionFile(const std::string& bytes) { ASSERT_TRUE(TestFolder::WriteFile(m_viDat, bytes)); }

    // Types 2 and 3 depend on the executable's content at the moment of the call, so a key taken
    // before the file changes differs from one taken after.
    std::string KeyFor(int keyType) const
    {
        return keyType == 1 ? std::string(kStoredKey, 16) : versionfile::KeyFromExecutable(m_exe, keyType);
    }

    // Declared before m_info, so the folder object is destroyed after the ClientInfo that works in
    // it.
    TestFolder m_dir;
    std::unique_ptr<ClientInfo> m_info;
    std::wstring m_exe;
    std::wstring m_viDat;
};

TEST_F(ClientInfoTest, EachKeyTypeReadsTheVersion)
{
    for (int keyType = 1; keyType <= 3; ++keyType)
    {
        SCOPED_TRACE(keyType);
        const std::string key = KeyFor(keyType);
        ASSERT_EQ(16u, key.size());
        WriteVersionFile(versionfile::File(keyType, key, versionfile::Plain(2, 5, 3, 4000123u, L"t1", L"t2")));
        // A record that was read successfully is kept, so without this call the later rounds would
        // be answered from the first round's file.
        m_info->SetProgramFolder(CString(m_dir.Path().c_str()));
        int version = 0;
        WORD sp = 0;
        DWORD kb = 0;
        ASSERT_TRUE(m_info->GetVersion(version));
        // The version is major * 100 + minor: 2 and 5 give 205.
        EXPECT_EQ(205, version);
        ASSERT_TRUE(m_info->GetSpNumber(sp));
        EXPECT_EQ(3, sp);
        ASSERT_TRUE(m_info->GetKbNumber(kb));
        EXPECT_EQ(4000123u, kb);
        EXPECT_EQ(L"t1", W(m_info->GetVersionInfo().strText1));
        EXPECT_EQ(L"t2", W(m_info->GetVersionInfo().strText2));
    }
}

TEST_F(ClientInfoTest, ChangedClientExecutableBreaksTheBoundKeys)
{
    for (int keyType = 1; keyType <= 3; ++keyType)
    {
        SCOPED_TRACE(keyType);
        // The previous round left the executable one byte longer; every round starts again from
        // the plain stub.
        ASSERT_TRUE(CopyFileW(BinFile(L"NqStub.exe").c_str(), m_exe.c_str(), FALSE));
        // The file must be written before the executable is altered. A key taken afterwards would
        // match the altered executable, and types 2 and 3 would read again.
        WriteVersionFile(versionfile::File(keyType, KeyFor(keyType), versionfile::Plain(2, 5, 0, 0)));
        std::string changed = TestFolder::ReadFile(m_exe);
        changed += '\0';
        ASSERT_TRUE(TestFolder::WriteFile(m_exe, changed));
        m_info->SetProgramFolder(CString(m_dir.Path().c_str()));
        int version = -7;
        EXPECT_EQ(keyType == 1, m_info->GetVersion(version) != FALSE);
        EXPECT_EQ(keyType == 1 ? 205 : -7, version);  // a failed read leaves the output alone
    }
}

TEST_F(ClientInfoTest, DamagedAndForeignVersionFiles)
{
    const std::string key = KeyFor(1);
    const std::string good = versionfile::File(1, key, versionfile::Plain(1, 2, 0, 0));
    std::string marker = good;
    marker[1] = 1;
    std::string keyType4 = good;
    keyType4[2] = 4;
    std::string damaged = good;
    damaged[damaged.size() - 3] ^= 0x5A;
    // The length is spoiled in the plain text, before enciphering, so the file deciphers properly
    // and only the check of text 1 against the body can refuse it. Offset 12 gets 0x40, which is
    // 64.
    std::string text1Overrun = versionfile::Plain(1, 2, 0, 0);
    text1Overrun[12] = char(0x40);
    // In the two size cases the filler replaces five bytes already counted in good.size(), hence
    // the + 5. If good had 60 bytes, the filler would be 4040 and the file 55 + 4040 = 4095. That
    // is the largest size accepted; one byte more is refused.
    struct
    {
        const char* name;
        std::string file;
        bool reads;
    } cases[] = {
        {"valid", good, true},
        {"marker not 0", marker, false},
        {"key type 4", keyType4, false},
        {"cut inside the cipher block", good.substr(0, good.size() - 4), false},
        {"damaged cipher text", damaged, false},
        {"plain text of 15 bytes", versionfile::File(1, key, versionfile::Plain(1, 2, 0, 0).substr(0, 15)), false},
        {"plain text of 16 bytes, empty texts", versionfile::File(1, key, versionfile::Plain(1, 2, 0, 0, L"", L"")),
         true},
        {"text 1 longer than the body", versionfile::File(1, key, text1Overrun), false},
        {"file of 4095 bytes", versionfile::File(1, key, versionfile::Plain(1, 2, 0, 0), std::string(4095 - good.size() + 5, 'f')), true},
        {"file of 4096 bytes", versionfile::File(1, key, versionfile::Plain(1, 2, 0, 0), std::string(4096 - good.size() + 5, 'f')), false},
        {"empty file", std::string(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteVersionFile(c.file);
        m_info->SetProgramFolder(CString(m_dir.Path().c_str()));
        int version = 0;
        EXPECT_EQ(c.reads, m_info->GetVersion(version) != FALSE);
    }
}

TEST_F(ClientInfoTest, DecipherFailureIsReportedAsFailure)
{
    const std::string key = KeyFor(1);
    std::string damaged = versionfile::File(1, key, versionfile::Plain(1, 2, 0, 0));
    // One flipped bit in the last byte is enough. The output array must stay empty, so a caller
    // never sees partly deciphered text.
    damaged[damaged.size() - 1] ^= 0x01;
    CByteArray plain;
    EXPECT_FALSE(m_info->DecodeVersionFile(reinterpret_cast<const BYTE*>(damaged.data()), DWORD(damaged.size()), plain));
    EXPECT_EQ(0, plain.GetSize());
}

// A failed read is not remembered: the second GetVersion finds the new file without a
// SetProgramFolder in between.
TEST_F(ClientInfoTest, MissingFileIsRetriedByTheNextCall)
{
    int version = 0;
    EXPECT_FALSE(m_info->GetVersion(version));
    EXPECT_FALSE(m_info->IsLoaded());
    WriteVersionFile(versionfile::File(1, KeyFor(1), versionfile::Plain(3, 1, 0, 0)));
    EXPECT_TRUE(m_info->GetVersion(version));
    EXPECT_EQ(301, version);
    // Once read, the record stays for the run.
    DeleteFileW(m_viDat.c_str());
    EXPECT_TRUE(m_info->GetVersion(version));
}

TEST_F(ClientInfoTest, SetupPathArgumentByPackageDigest)
{
    TestFolder settings;
    const std::wstring ini = settings / L"Solvane.ini";
    // The digest looked up below stands after an entry that is not a digest, so parsing has to
    // skip that entry and go on.
    WritePrivateProfileStringW(L"Update", L"SetupInPlaceDigests",
                               L"00112233445566778899aabbccddeeff, nonsense ,FFEEDDCCBBAA99887766554433221100",
                               ini.c_str());
    CEngineSettings::SetSettingsFile(CString(ini.c_str()));
    const BYTE listed[16] = {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88,
                             0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
    // The remaining fifteen bytes are zero; no entry of the list matches.
    const BYTE other[16] = {1};
    const std::wstring exeFolder = m_exe.substr(0, m_exe.rfind(L'\\'));
    // For an executable C:\a\b\x.exe, exeFolder is C:\a\b and parent is C:\a. A listed digest
    // selects the first, an unlisted or null one the second.
    const std::wstring parent = exeFolder.substr(0, exeFolder.rfind(L'\\'));
    struct
    {
        const BYTE* digest;
        std::wstring path;
    } cases[] = {{listed, exeFolder}, {other, parent}, {nullptr, parent}};
    for (const auto& c : cases)
    {
        m_info->SetPackageHash(c.digest);
        const std::wstring line = W(m_info->BuildSetupCommandLine(L"C:\\pkg\\setup.exe", 7));
        // The argument names touch their opening quotes, with no space or equals sign, and the
        // order is fixed.
        EXPECT_EQ(L"\"C:\\pkg\\setup.exe\" /S path\"" + c.path + L"\" path2\"" + W(GetModulePath()) +
                      L"\" notify\"7\"",
                  line);
    }
    // The path was set through a static call and would otherwise outlast this test.
    CEngineSettings::SetSettingsFile(CString());
}

TEST_F(ClientInfoTest, RunSetupPackageStartsTheProgramOrReportsFailure)
{
    const std::wstring setup = m_dir / L"setup.exe";
    ASSERT_TRUE(CopyFileW(BinFile(L"solvane_stub.exe").c_str(), setup.c_str(), FALSE));
    m_info->SetPackageHash(nullptr);
    EXPECT_TRUE(m_info->RunSetupPackage(CString(setup.c_str()), 42));
    // The stub records its command line beside itself.
    const std::wstring log = setup + L".log";
    // The process handle is not signalled while the test runs, so each wait is a 10 ms pause,
    // about 5 seconds at most. Waiting for notify, the last argument, avoids judging a
    // half-written log.
    for (int i = 0; i < 500 && TestFolder::ReadFile(log).find("notify") == std::string::npos; ++i)
        WaitForSingleObject(GetCurrentProcess(), 10);
    const std::string recorded = TestFolder::ReadFile(log);
    EXPECT_NE(std::string::npos, recorded.find("/S path\"")) << recorded;
    EXPECT_NE(std::string::npos, recorded.find("notify\"42\"")) << recorded;
    EXPECT_FALSE(m_info->RunSetupPackage(CString((m_dir / L"absent.exe").c_str()), 1));
}

// A window that records the WM_COPYDATA it gets.
struct CopyDataRecord
{
    ULONG_PTR dwData = 0;
    WPARAM wParam = 0;
    std::wstring text;
    DWORD bytes = 0;
    int count = 0;
};
// Global because the window procedure receives no pointer to the test.
CopyDataRecord g_copyData;

LRESULT CALLBACK CopyDataProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA)
    {
        const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_copyData.dwData = copy->dwData;
        g_copyData.wParam = wParam;
        g_copyData.bytes = copy->cbData;
        // The data is valid only during the message, so it is copied. It is read up to a
        // terminator, which the sender must therefore include.
        g_copyData.text = static_cast<const wchar_t*>(copy->lpData);
        ++g_copyData.count;
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeCopyDataWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CopyDataProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ClientInfoTestCopyData";
    RegisterClassW(&wc);
    // A message-only window is never shown and is reached only through its handle.
    return CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

TEST_F(ClientInfoTest, PluginInstallPathReachesTheInstallerWindow)
{
    g_copyData = CopyDataRecord();
    HWND window = MakeCopyDataWindow();
    ASSERT_TRUE(window);
    // The window belongs to this thread, so the send calls CopyDataProc directly and the record is
    // filled on return without pumping messages.
    EXPECT_TRUE(m_info->SendPluginInstallPath(L"C:\\plugins\\chess", 9, window));
    const std::wstring exeFolder = m_exe.substr(0, m_exe.rfind(L'\\'));
    const std::wstring install = exeFolder.substr(0, exeFolder.rfind(L'\\'));
    EXPECT_EQ(PLUGIN_INSTALL_PATH_COPYDATA, g_copyData.dwData);
    EXPECT_EQ(9u, g_copyData.wParam);
    EXPECT_EQ(L"-installpath|" + install + L"|-pluginpath|C:\\plugins\\chess", g_copyData.text);
    // cbData counts bytes including the terminator: a text of 10 characters gives 22.
    EXPECT_EQ((g_copyData.text.size() + 1) * sizeof(wchar_t), g_copyData.bytes);

    DestroyWindow(window);
    EXPECT_FALSE(m_info->SendPluginInstallPath(L"C:\\plugins\\chess", 9, window));
    EXPECT_EQ(1, g_copyData.count);
}

// Takes three slots: the ready event, the release event and, cast to a handle, the address of an
// HWND to fill. The window is stored before the ready event is set, so the waiting test reads a
// finished value.
DWORD WINAPI BlockedWindowThread(void* param)
{
    HANDLE* events = static_cast<HANDLE*>(param);
    HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    *reinterpret_cast<HWND*>(events[2]) = window;
    SetEvent(events[0]);
    WaitForSingleObject(events[1], INFINITE);  // never pumps while the test sends
    // A window can be destroyed only by the thread that created it.
    DestroyWindow(window);
    return 0;
}

TEST_F(ClientInfoTest, InstallerWindowThatDoesNotAnswerIsAFailure)
{
    HWND window = nullptr;
    HANDLE events[3] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                        reinterpret_cast<HANDLE>(&window)};
    HANDLE thread = CreateThread(nullptr, 0, BlockedWindowThread, events, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(events[0], 10000));
    ASSERT_TRUE(IsWindow(window));
    // The 50 ms limit ends the send; the owning thread stays blocked until events[1] is set below.
    EXPECT_FALSE(m_info->SendPluginInstallPath(L"C:\\plugins\\chess", 0, window, 50));
    SetEvent(events[1]);
    // The thread uses the events and the array on this stack, so it has to end before they go.
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

TEST(ClientExePath, ProgramFolderProductAndExe)
{
    const std::wstring path = W(GetClientExePath());
    // No separator is added here, so the module folder must bring its own trailing backslash.
    EXPECT_EQ(W(GetModuleFolder()) + W(DetectProductName()) + L".exe", path);
    CString guid;
    ClientInfo().GetGuid(guid);
    EXPECT_EQ(L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}", W(guid));
}

}  // namespace
