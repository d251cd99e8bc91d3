/*
 * Tests how a plug-in list file becomes entries of the update data centre's module map, and how
 * the named lock used around that read behaves between processes. The list tests write an
 * enciphered file, read it with CModuleHelper and then let AddPluginModules pass the accepted
 * entries on to a CUpdateDataCenter. The lock tests start a stub program as the second process,
 * steer it through named events and its command line, and judge by its exit code.
 */
#include "AUMutex.h"
#include "ModuleHelper.h"
#include "UpdateDataCenter.h"

#include "PluginListFixture.h"
#include "TestFolder.h"

#include "EngineTestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t kGuidA[] = L"{5B0F4A6E-2C3D-4E5F-8A9B-0C1D2E3F4A5B}";
const wchar_t kGuidB[] = L"{6C1E5B7F-3D4E-4F60-9BAC-1D2E3F4A5B6C}";

TEST(PluginList, EntriesReachTheModuleMapByTheirRules)
{
    TestFolder dir;
    const std::wstring path = dir / L"pluginlist.db";
    // The entries probe one rule each. Bits 2, 9 and 2047 are taken, while 2048, 0, -3 and a text
    // that is no number are refused, which puts the accepted range at 1 to 2047. An entry without
    // a version or a name is dropped too. Valid kGuidB comes last to show that refused entries
    // don't stop the walk.
    ASSERT_TRUE(TestFolder::WriteFile(path, pluginlist::File({
        {kGuidA, L"1203", L"2", L"Chess"},
        {kGuidA, L"9999", L"3", L"Chess again"},  // the first entry of a GUID stays
        {L"{00000000-0000-0000-0000-000000002047}", L"5", L"2047", L"Highest"},
        {L"{00000000-0000-0000-0000-000000002048}", L"5", L"2048", L"Beyond"},
        {L"{00000000-0000-0000-0000-000000000000}", L"5", L"0", L"Bit zero"},
        {L"{00000000-0000-0000-0000-00000000000F}", L"5", L"-3", L"Negative"},
        {L"{00000000-0000-0000-0000-0000000000AB}", L"5", L"abc", L"Not a number"},
        {L"{00000000-0000-0000-0000-0000000000EE}", L"", L"4", L"No version"},
        {L"{00000000-0000-0000-0000-0000000000FF}", L"6", L"5", L""},
        {kGuidB, L"77", L"9", L"Music"},
    })));
    CModuleHelper helper;
    ASSERT_TRUE(helper.ReadPluginList(CString(path.c_str())));
    ASSERT_TRUE(helper.GetPluginList());
    CUpdateDataCenter centre;
    helper.AddPluginModules(&centre);

    struct
    {
        const wchar_t* guid;
        bool present;
        int bitId;
        DWORD version;
        const wchar_t* name;
    } expected[] = {
        {kGuidA, true, 2, 1203, L"Chess"},
        {L"{00000000-0000-0000-0000-000000002047}", true, 2047, 5, L"Highest"},
        {L"{00000000-0000-0000-0000-000000002048}", false, 0, 0, nullptr},
        {L"{00000000-0000-0000-0000-000000000000}", false, 0, 0, nullptr},
        {L"{00000000-0000-0000-0000-00000000000F}", false, 0, 0, nullptr},
        {L"{00000000-0000-0000-0000-0000000000AB}", false, 0, 0, nullptr},
        {L"{00000000-0000-0000-0000-0000000000EE}", false, 0, 0, nullptr},
        {L"{00000000-0000-0000-0000-0000000000FF}", false, 0, 0, nullptr},
        {kGuidB, true, 9, 77, L"Music"},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.guid);
        const tagUPDATESUBMODULEINFO* module = centre.GetModuleInfo(e.guid);
        // Stops at the first wrong presence, because the checks below need the pointer. For an
        // entry that is rightly absent there is nothing more to compare.
        ASSERT_EQ(e.present, module != nullptr);
        if (!module)
            continue;
        EXPECT_EQ(e.bitId, module->nBitID);
        EXPECT_EQ(e.version, module->dwVersion);
        EXPECT_EQ(e.name, W(module->strPluginName));
    }
}

// ReadPluginList and GetPluginList answer different questions. Reading succeeds once the file has
// the zero header and at least one byte after it, so three bytes pass and two don't; whether a
// list comes out depends on deciphering and loading the array.
TEST(PluginList, FileChecks)
{
    TestFolder dir;
    const std::string good = pluginlist::File({{kGuidA, L"1", L"2", L"Chess"}});
    std::string wrongHeader = good;
    wrongHeader[0] = 1;
    // Enciphered with the right key, so the fault lies only in the content, which is no serialised
    // array.
    std::string garbage = pluginlist::Encipher(std::string(40, '\x5A'), pluginlist::Key());
    std::string otherKey = pluginlist::File({{kGuidA, L"1", L"2", L"Chess"}}, std::string(16, 'k'));
    struct
    {
        const char* name;
        std::string bytes;  // "absent" for no file
        bool read;
        bool list;
    } cases[] = {
        {"valid", good, true, true},
        {"absent", "absent", false, false},
        {"two bytes", std::string(2, '\0'), false, false},
        {"three bytes", std::string(3, '\0'), true, false},
        {"header 01 00", wrongHeader, false, false},
        {"other key", otherKey, true, false},
        {"deciphers to no array", garbage, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring path = dir / L"pluginlist.db";
        // The cases share one path. Without this, "absent" would find the file of the case before
        // it.
        DeleteFileW(path.c_str());
        if (c.bytes != "absent") {
            ASSERT_TRUE(TestFolder::WriteFile(path, c.bytes));
        }
        CModuleHelper helper;
        EXPECT_EQ(c.read, helper.ReadPluginList(CString(path.c_str())) != FALSE);
        EXPECT_EQ(c.list, helper.GetPluginList() != nullptr && helper.GetPluginList()->GetCount() > 0);
        CUpdateDataCenter centre;
        // Called without a usable list as well: it must then add nothing and leave the map empty.
        helper.AddPluginModules(&centre);
        EXPECT_EQ(c.list, centre.GetFirstModulePosition() != nullptr);
    }
}

// Starts the stub client with arguments; the process handle, or null.
HANDLE StartStub(const std::wstring& arguments)
{
    // The quotes keep a program path with spaces in one piece.
    std::wstring commandLine = L"\"" + BinFile(L"NqStub.exe") + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    // Only the process handle goes to the caller, who must close it; ExitCodeOf does so.
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD ExitCodeOf(HANDLE process)
{
    // Stays in place if the process hasn't ended within 20 seconds. The tests expect 0 or 1, so a
    // timeout shows as a failure.
    DWORD code = 0xFFFF;
    if (WaitForSingleObject(process, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

// Named objects are visible to other processes, so the process id and tick count keep parallel or
// repeated runs from meeting on one name.
std::wstring UniqueName(const wchar_t* base)
{
    return std::wstring(base) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
}

TEST(ModuleLock, ListIsReadOnlyWhileTheLockIsHeld)
{
    const std::wstring name = UniqueName(L"{19F85C3C-19D4-4dfc-B23C-9224331B1245}test");
    const std::wstring readyName = name + L"-ready", releaseName = name + L"-release";
    // Both events are manual-reset and exist before the stub starts, so a signal set before the
    // other side waits isn't lost.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
    HANDLE holder = StartStub(L"/holdmutex " + name + L" " + readyName + L" " + releaseName);
    ASSERT_TRUE(holder);
    // The stub must hold the mutex before Acquire is tried; otherwise this process could get it
    // first.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 20000));

    TestFolder dir;
    const std::wstring path = dir / L"pluginlist.db";
    ASSERT_TRUE(TestFolder::WriteFile(path, pluginlist::File({{kGuidA, L"1", L"2", L"Chess"}})));
    CAUMutex lock;
    // Another process holds it: every bounded wait times out.
    EXPECT_FALSE(lock.Acquire(name.c_str(), 20, 2));
    EXPECT_FALSE(lock.IsHeld());

    SetEvent(release);
    // Waits for the stub to end, so the mutex is free before the next Acquire.
    EXPECT_EQ(1u, ExitCodeOf(holder));
    ASSERT_TRUE(lock.Acquire(name.c_str(), 200, 20));
    CModuleHelper helper;
    EXPECT_TRUE(helper.ReadPluginList(CString(path.c_str())));
    lock.Release();
    // The lock is needed only for the read. The helper keeps the list in memory, so the map can be
    // filled after the release.
    CUpdateDataCenter centre;
    helper.AddPluginModules(&centre);
    EXPECT_TRUE(centre.GetModuleInfo(kGuidA));
    CloseHandle(ready);
    CloseHandle(release);
}

TEST(ModuleLock, ReleaseFreesTheMutexForAnotherProcessAtOnce)
{
    const std::wstring name = UniqueName(L"solvane-module-lock-");
    CAUMutex lock;
    // A null or empty name is refused.
    EXPECT_FALSE(lock.Acquire(nullptr, 10, 0));
    EXPECT_FALSE(lock.Acquire(L"", 10, 0));
    ASSERT_TRUE(lock.Acquire(name.c_str(), 10, 0));
    // The thread that owns a Windows mutex can take it again, so only another process can show
    // that it is held. The stub exits with 0 while it is held and with 1 once it is free.
    EXPECT_EQ(0u, ExitCodeOf(StartStub(L"/trymutex " + name)));
    lock.Release();
    // This process is still running, so it is Release that freed the mutex and not the end of its
    // owner.
    EXPECT_EQ(1u, ExitCodeOf(StartStub(L"/trymutex " + name)));
    lock.Release();  // nothing held: nothing happens
}

}  // namespace
