/*
 * Drives the central update workflow through whole runs with doubles for the wizard and the three
 * child workflows. A run starts by a posted message; children that are started post their scripted
 * exit codes back, and the centre chooses the next child or ends with a code for the wizard. The
 * tests read that code, the recorded child calls and the values left in the data centre. Start
 * mode, command-line switches and a saved task file vary the path. Messages move only while the
 * test pumps the queue.
 */
#include "../engine/EngineRootsFixture.h"
#include "AppTestSupport.h"
#include "SectionDoubles.h"
#include "UpdateCenterWorkFlow.h"
#include "UpdateDataCenter.h"
#include "UpdateTaskIO.h"
#include "FileUtil.h"

namespace {

// Keeps the UI modes in the order they were announced, as plain ints for comparison. The alive
// guard is what lets it be hooked to an event.
class CModeRecorder
{
    DECLARE_ALIVE_GUARD()
public:
    std::vector<int> modes;
    void OnMode(enumUIModePreset m) { modes.push_back(int(m)); }
};

class UpdateCenter : public EngineRootsTest
{
protected:
    void SetUp() override
    {
        EngineRootsTest::SetUp();
        data.SetMainModuleGUID(L"{11111111-2222-3333-4444-555555555555}");
        center = new CUpdateCenterWorkFlow(&data, &wizard, &network, &self, &module);
        // The doubles post their exit to this parent, so without these calls a run would stop at
        // the first child.
        network.SetParentFlow(center);
        self.SetParentFlow(center);
        module.SetParentFlow(center);
        CWorkFlowEngine* engine = CWorkFlowEngine::GetInstance();
        ASSERT_NE(nullptr, engine);
        // All four flows must be registered with the engine for posted messages to reach them. The
        // casts give the list a single element type.
        for (IWorkFlowBase* f : {static_cast<IWorkFlowBase*>(center), static_cast<IWorkFlowBase*>(&network),
                                 static_cast<IWorkFlowBase*>(&self), static_cast<IWorkFlowBase*>(&module)})
            ASSERT_TRUE(engine->RegisterWorkFlow(RUNTIME_CLASS(CWorkFlowCommonDriver), f));
        ASSERT_TRUE(center->HookEvtSetUIModePreset(&modes, &CModeRecorder::OnMode));
    }
    void TearDown() override
    {
        // The centre holds pointers to the data, wizard and child members, which outlive it
        // because they belong to the fixture.
        delete center;
        EngineRootsTest::TearDown();
    }
    // Starts the centre as the wizard does and runs the queue until it exits.
    int Run(int startMode)
    {
        data.SetStartMode(startMode);
        EXPECT_TRUE(PostWorkFlowMessage(center, WFM_START, nullptr, 0));
        EXPECT_TRUE(PumpUntil([&] { return !wizard.exits.empty(); }));
        // Pumps a little longer after the first exit, so that a second one would be caught by the
        // check below.
        PumpUntil([] { return false; }, 50);
        EXPECT_EQ(1u, wizard.exits.size());
        // -1 stands for a run that did not report, so the caller's comparison fails without
        // reading an empty list.
        return wizard.exits.empty() ? -1 : wizard.exits[0];
    }

    CUpdateDataCenter data;
    CWizardDouble wizard;
    CNetworkDouble network;
    CSelfUpdateDouble self;
    CModuleDouble module;
    CModeRecorder modes;
    CUpdateCenterWorkFlow* center = nullptr;
};

// A child code of -1 means the double stays silent; the table uses it for children that the case
// does not expect to start.
struct ExitCase
{
    int startMode, networkCode, selfCode, moduleCode;
    int exitCode, networkSetupType;
    bool selfRuns, moduleRuns;
};

TEST_F(UpdateCenter, ExitCodesFromTheChildren)
{
    // The first row traced: network 0 starts the self update, its 2 leads on to the module update,
    // and the module's 0 ends the run with 0. With self-update code 0 the run ends at once with 1
    // and the module is not started.
    const ExitCase cases[] = {
        {1, 0, 2, 0, 0, 0, true, true},    // all done
        {1, 0, 2, 1, 3, 0, true, true},    // module cancelled
        {1, 0, 2, 2, 2, 0, true, true},    // module failed
        {1, 1, -1, -1, 3, 0, false, false},  // network page cancelled
        {1, 5, -1, -1, 2, 0, false, false},  // network failed
        {3, 0, 0, -1, 1, 1, true, false},  // new update client ready: relaunch
        {3, 0, 3, -1, 2, 1, true, false},  // self update failed
        {1, 0, 1, -1, 3, 0, true, false},  // self update cancelled
        {2, 0, 9, -1, 2, 1, true, false},  // unknown self-update code
    };
    for (const ExitCase& c : cases)
    {
        // The framework prepares the fixture once per test, so each case rebuilds it by hand. The
        // first TearDown matches the framework's SetUp, and its final TearDown matches the last
        // SetUp here.
        TearDown();
        wizard = CWizardDouble();
        // Fresh recorders have no parent, so they must be replaced before SetUp, which sets the
        // parent again.
        network.rec = CChildFlowDouble();
        self.rec = CChildFlowDouble();
        module.rec = CChildFlowDouble();
        SetUp();
        network.rec.exitCode = c.networkCode;
        self.rec.exitCode = c.selfCode;
        module.rec.exitCode = c.moduleCode;
        SCOPED_TRACE(testing::Message() << "mode " << c.startMode << " codes " << c.networkCode << "/" << c.selfCode
                                        << "/" << c.moduleCode);
        EXPECT_EQ(c.exitCode, Run(c.startMode));
        EXPECT_EQ(4, center->GetState());
        ASSERT_EQ(1, network.rec.Starts());
        // The first recorded call is the start, and its first argument carries the setup type: 0
        // for start mode 1, 1 for modes 2 and 3 in this table.
        EXPECT_EQ(c.networkSetupType, network.rec.calls[0].a);
        EXPECT_EQ(c.selfRuns ? 1 : 0, self.rec.Starts());
        EXPECT_EQ(c.moduleRuns ? 1 : 0, module.rec.Starts());
        EXPECT_FALSE(data.GetStatFlag4());
    }
}

TEST_F(UpdateCenter, StartModesSelectUiModeAndStrategy)
{
    // A network code of 1 ends the run early with 3, which is enough to see what the start itself
    // has set.
    network.rec.exitCode = 1;
    EXPECT_EQ(3, Run(1));
    EXPECT_EQ(std::vector<int>{0}, modes.modes);
    EXPECT_EQ(0, data.GetServerUpdateStrategy());
    EXPECT_EQ(3, data.GetStateReport().GetReportType());
}

TEST_F(UpdateCenter, VersionUpdateAndNewestClientUseSetupType2)
{
    network.rec.exitCode = 1;
    // Mode 3 alone gives setup type 1, as in the table above; the newest client raises it to 2.
    self.mode = SELFUPDATE_NEWEST;
    EXPECT_EQ(3, Run(3));
    EXPECT_EQ(std::vector<int>{6}, modes.modes);
    EXPECT_EQ(6, data.GetServerUpdateStrategy());
    EXPECT_EQ(2, network.rec.calls[0].a);
}

TEST_F(UpdateCenter, AutomaticUpdateRecordsANewUser)
{
    const wchar_t* args[] = {L"AU"};
    // Feeds switch and value in pairs, as a parser would for /AU 1 /UID 4242.
    center->ParseParamFlag(args[0]);
    center->ParseParamNotFlag(L"1");
    center->ParseParamFlag(L"UID");
    center->ParseParamNotFlag(L"4242");
    // The stored 7 differs from the 4242 given, so the run replaces it and sets flag 2 to 2.
    data.SetStatFlag3(7);
    network.rec.exitCode = 2;
    EXPECT_EQ(2, Run(2));
    EXPECT_EQ(std::vector<int>{7}, modes.modes);
    EXPECT_EQ(4242u, data.GetStatFlag3());
    EXPECT_EQ(2, data.GetStatFlag2());
    EXPECT_EQ(1, network.rec.calls[0].a);
}

TEST_F(UpdateCenter, RestartModeWithoutTaskFileEndsAtOnce)
{
    // Mode 4 needs a saved task. Without one the run ends with 2 before a child is started, and
    // the state stays 0.
    EXPECT_EQ(2, Run(4));
    EXPECT_EQ(0, network.rec.Starts());
    EXPECT_EQ(0, center->GetState());
}

TEST_F(UpdateCenter, RestartModeResumesTheTaskAndSkipsTheSelfUpdate)
{
    const CString path = data.GetUpdateTaskDbPath();
    ASSERT_FALSE(path.IsEmpty());
    CreateDirectoriesForPath(path);
    {
        // The inner scope ends the task object before the run reads the saved file.
        CUpdateTaskIO task;
        task.Open(path);
        ASSERT_TRUE(task.SetUpdateSwitch(3));
        ASSERT_TRUE(task.SetVersionUpdate(FALSE));
        ASSERT_TRUE(task.SetUpdateStrategy(5));
        ASSERT_TRUE(task.Save(path));
    }
    network.rec.exitCode = 0;
    module.rec.exitCode = 0;
    EXPECT_EQ(0, Run(4));
    // Resuming uses setup type 2, goes from the network straight to the module, and takes strategy
    // 5 and switch 3 from the file.
    EXPECT_EQ(2, network.rec.calls[0].a);
    EXPECT_EQ(0, self.rec.Starts());
    EXPECT_EQ(1, module.rec.Starts());
    EXPECT_EQ(5, data.GetServerUpdateStrategy());
    EXPECT_EQ(3, data.GetAutoUpdateSetting());
    EXPECT_FALSE(data.IsVersionUpdate());
}

TEST_F(UpdateCenter, RunInProgressFlagAndResultsOutsideTheRun)
{
    // Results before the start and after the exit are ignored.
    center->OnChildExit(0, 0);
    EXPECT_TRUE(wizard.exits.empty());
    data.SetStartMode(1);
    // Called directly, not posted, so the state between start and exit can be examined. The
    // network double has no scripted code and stays silent.
    center->Start(0, 0);
    EXPECT_TRUE(data.GetStatFlag4());
    EXPECT_EQ(1, center->GetState());
    data.SetUpdateFlag(2);
    // Plays the network child's answer by hand: code 1 ends the run with 3, clears flag 4 and
    // copies the update flag 2 into flag 1.
    center->OnChildExit(1, 0);
    ASSERT_EQ(1u, wizard.exits.size());
    EXPECT_EQ(3, wizard.exits[0]);
    EXPECT_FALSE(data.GetStatFlag4());
    EXPECT_EQ(2, data.GetStatFlag1());
    center->OnChildExit(0, 0);
    EXPECT_EQ(1u, wizard.exits.size());
    // Works off messages that the direct start has queued while the flows they are meant for still
    // exist.
    PumpUntil([] { return false; }, 50);
}

TEST(UpdateCenterDuration, ZeroIsOneAndLargeIsCapped)
{
    EXPECT_EQ(1u, CUpdateCenterWorkFlow::ClampDuration(0));
    EXPECT_EQ(5u, CUpdateCenterWorkFlow::ClampDuration(5));
    // 70000 lies above 65535, the largest value of 16 bits, and is cut to that limit instead of
    // wrapping to 4464.
    EXPECT_EQ(0xFFFFu, CUpdateCenterWorkFlow::ClampDuration(70000));
}

}  // namespace
