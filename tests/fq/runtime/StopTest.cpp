// The platform's stop is final for the process, so these cases run in a child process: the parent test
// starts this executable again with the disabled child cases selected.
#include <gtest/gtest.h>

#include <string>

#include "mirrane/JvCore.h"
#include "runtime/FqRegistry.h"
#include "TestObjects.h"

namespace {

const GUID kKey = {0x2e6b0001, 0x1f2d, 0x4c3e, {0xa0, 0x01, 0x61, 0x00, 0x00, 0x00, 0x00, 0x01}};
const GUID kService = {0x2e6b0002, 0x1f2d, 0x4c3e, {0xa0, 0x01, 0x61, 0x00, 0x00, 0x00, 0x00, 0x02}};
const GUID kCoreService = {0x2e6b0003, 0x1f2d, 0x4c3e, {0xa0, 0x01, 0x61, 0x00, 0x00, 0x00, 0x00, 0x03}};
// Stays out of the set-up and is registered only after the stop, so it covers a creator that
// arrives too late.
const GUID kUnknownKey = {0x2e6b0004, 0x1f2d, 0x4c3e, {0xa0, 0x01, 0x61, 0x00, 0x00, 0x00, 0x00, 0x04}};

// Borrowed pointers that hold no reference of their own. They stay readable through both queue
// callbacks and the final checks because the child test keeps the references it got from
// GetService until its last lines.
CountedObject *g_service = nullptr;
BoundService *g_coreService = nullptr;
int g_factoryCalls = 0;

// The new object starts at one reference, and that one passes to the caller through out. Nothing
// is kept here, so the test's single Release destroys the object.
HRESULT CreateObjectForKey(void **out)
{
    *out = new CountedObject;
    return S_OK;
}

HRESULT CreateService(void **out)
{
    g_service = new CountedObject;
    *out = g_service;
    return S_OK;
}

HRESULT CreateCoreService(void **out)
{
    // The pointer is stored as the interface the receiver will read it as, because a void pointer
    // carries no type that could adjust it later.
    g_coreService = new BoundService;
    *out = static_cast<IFqCoreBoundService *>(g_coreService);
    return S_OK;
}

// Turns down each request and leaves the out pointer alone, so CreateObject for kKey still
// succeeds through its registered creator. Only the count matters: it shows whether the custom
// factory is still being asked.
BOOL CountingFactory(REFGUID, REFIID, void **)
{
    ++g_factoryCalls;
    return FALSE;
}

// Everything that must answer E_FAIL once the platform reports stopped.
void ExpectEverythingFails(const char *when)
{
    // One pointer is shared by the calls below and checked after the last of them, so an object
    // left in it shows up even if the call answered E_FAIL.
    void *out = nullptr;
    EXPECT_EQ(E_FAIL, Util::Fq::CreateRegisteredObject(kKey, IID_IUnknown, &out)) << when;
    EXPECT_EQ(E_FAIL, Util::Fq::CreateObject(kKey, IID_IUnknown, &out)) << when;
    // The test registers no creator for this key, so the line covers something the runtime
    // provides by itself.
    EXPECT_EQ(E_FAIL, Util::Fq::CreateObject(IID_IFqEnvironment, IID_IFqEnvironment, &out)) << when;
    EXPECT_EQ(E_FAIL, Util::Fq::GetService(kService, nullptr, &out)) << when << ": cached instance";
    EXPECT_EQ(E_FAIL, Util::Fq::FindServiceInstance(kService, nullptr, &out)) << when;
    EXPECT_EQ(E_FAIL, Util::Fq::GetService(kCoreService, L"platform", &out)) << when;
    EXPECT_EQ(E_FAIL, Util::Fq::GetService(IID_IFqEnvironmentMgr, nullptr, &out)) << when;
    // This look-up answers with a truth value instead of an HRESULT, hence the different check.
    IFqEnvironmentMgr *manager = nullptr;
    EXPECT_FALSE(Util::Fq::GetEnvironmentMgr(&manager)) << when;
    EXPECT_EQ(nullptr, out) << when;
}

// Runs from the platform's dead queue before the stop step (order 104).
int g_earlyRuns = 0;
// Queued at order 50, ahead of the stop step at 104. The platform already reports stopped here,
// but the cache still holds its reference: 2 is the cache's plus the test's own.
void BeforeTheStopStep()
{
    ++g_earlyRuns;
    EXPECT_TRUE(Util::CoreCenter::IsStopped());
    ExpectEverythingFails("stopped, stop step not run yet");
    EXPECT_EQ(2, g_service->refs()) << "not released before the stop step";
    EXPECT_GT(g_factoryCalls, 0) << "the custom factory is still asked until the stop step empties it";
}

int g_lateRuns = 0;
// Queued at order 105, just behind the stop step. The cache's reference is gone by then, which
// leaves the 1 that the test holds.
void AfterTheStopStep()
{
    ++g_lateRuns;
    EXPECT_EQ(1, g_service->refs()) << "the stop step ran at order 104";
}

std::wstring ThisProgram()
{
    wchar_t path[MAX_PATH];
    // A null module handle asks for the path of the running executable, which is the one that also
    // contains the child cases.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

} // namespace

TEST(PlatformStopped, ChildProcessChecksEverything)
{
    // The quotes keep a path with spaces together as one argument. The string is a local,
    // non-const one because CreateProcessW may write into the command line buffer it is given.
    std::wstring command = L"\"" + ThisProgram() +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=PlatformStoppedChild.* --gtest_color=no";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
    // Starts as a failure, so a GetExitCodeProcess call that does not deliver a code cannot read
    // as success.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(0u, code) << "see the child's output above";
}

// The DISABLED_ prefix keeps this case out of an ordinary run, where the stop would spoil the
// tests that follow in the same process. It runs only when the parent passes the flag and the
// filter.
TEST(PlatformStoppedChild, DISABLED_EveryCreationAndLookUpFailsAndTheStopStepRunsOnce)
{
    Util::Fq::RegisterObjectCreator(kKey, &CreateObjectForKey);
    Util::Fq::RegisterService(kService, &CreateService);
    Util::Fq::RegisterCoreService(kCoreService, &CreateCoreService);
    Util::Fq::SetCustomObjectFactory(&CountingFactory);

    IUnknown *service = nullptr, *object = nullptr;
    IFqCoreBoundService *coreService = nullptr;
    IFqEnvironmentMgr *manager = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(kService, nullptr, (void **)&service));
    ASSERT_EQ(S_OK, Util::Fq::GetService(kCoreService, L"platform", (void **)&coreService));
    ASSERT_TRUE(Util::Fq::GetEnvironmentMgr(&manager));
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(kKey, IID_IUnknown, (void **)&object));
    object->Release();
    EXPECT_EQ(2, g_service->refs());
    EXPECT_EQ(2, g_coreService->refs());

    // Before the stop the step changes nothing.
    Util::Fq::SetStopCreateCompoent();
    EXPECT_EQ(2, g_service->refs());

    // The two callbacks bracket the stop step at 104, so the state is seen on both sides of it.
    // Both must be queued before Stop, which has run them by the time it returns.
    ASSERT_TRUE(Util::Misc::AddToDeadQueue(50, &BeforeTheStopStep));
    ASSERT_TRUE(Util::Misc::AddToDeadQueue(105, &AfterTheStopStep));
    Util::CoreCenter::Stop();
    EXPECT_EQ(1, g_earlyRuns);
    EXPECT_EQ(1, g_lateRuns);

    // The stop step ran from the dead queue: each cached instance released once, the factory slot empty.
    EXPECT_EQ(1, g_service->refs());
    EXPECT_EQ(1, g_coreService->refs());
    // Taken after the stop step, so the failing calls that follow must leave the number as it is.
    int factoryCalls = g_factoryCalls;
    ExpectEverythingFails("after the stop step");
    EXPECT_EQ(factoryCalls, g_factoryCalls) << "the custom factory slot was emptied";

    // Running the step again releases nothing twice.
    Util::Fq::SetStopCreateCompoent();
    Util::Fq::SetStopCreateCompoent();
    EXPECT_EQ(1, g_service->refs());
    EXPECT_EQ(1, g_coreService->refs());

    // Nothing registered afterwards is served either.
    Util::Fq::RegisterService(kUnknownKey, &CreateService);
    void *out = nullptr;
    EXPECT_EQ(E_FAIL, Util::Fq::GetService(kUnknownKey, nullptr, &out));

    // These give back the test's own references. Both services stand at 1 here, so they delete
    // themselves and the global pointers must not be used afterwards.
    manager->Release();
    coreService->Release();
    service->Release();
}
