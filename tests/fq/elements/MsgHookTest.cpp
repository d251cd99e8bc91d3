/*
 * Checks how a frame runs its chain of message hooks, and how two flags steer a single route step
 * and a whole route. Hooks and frames are test doubles that write entries such as "h.preview" or
 * "own.handle" to a log, so the tests compare the order of calls as well as the results. Clearing
 * pass on ends the work at this frame but lets the route go on; clearing continue lets the
 * remaining hooks run, then skips the frame's own handler and ends the route. The passes share the
 * fixture's record, flags and log, so these are reset where a test runs several.
 */
#include <gtest/gtest.h>

#include "ElementTestDoubles.h"
#include "fq/FqFrameMsg.h"

namespace {

class MsgHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame pointer owns the object; frameObject is a second, raw view of it for setting
        // answers and flags, and is good only as long as frame holds on.
        frame.Attach(MakeTestObject<TestHookFrame, IFqMsgHookSupporter>(&frameObject));
        frameObject->log = &log;
        FqInitFrameMsg(&record, FQMSG_MOUSEMOVE);
    }
    void TearDown() override
    {
        frame.Release();
        for (RecordingHook *hook : owned)
            hook->Release();
    }
    // The first reference stays in owned until TearDown, so a test's raw pointer remains valid
    // after the hook has left the chain.
    RecordingHook *Hook(const char *tag)
    {
        RecordingHook *hook = new RecordingHook(&log, tag);
        owned.push_back(hook);
        return hook;
    }
    // Runs the hook chain alone, without the frame's own handler. passOn is set to TRUE first
    // because the hooks under test only clear it; continueRoute is left as the caller has it.
    HRESULT PreviewPass(BOOL &passOn)
    {
        passOn = TRUE;
        return frame->PreviewMsgByHooks(nullptr, FqBaseArg(&record), &handled, &result, &continueRoute, &passOn);
    }
    // One route step on the frame, as the dispatch runs it.
    HRESULT Step(bool preview)
    {
        // An earlier step may have cleared the flag, and its value after this step is what the
        // tests look at.
        continueRoute = TRUE;
        return preview ? PreviewFrameMsgAt(frame, nullptr, FqBaseArg(&record), &handled, &result, &continueRoute)
                       : HandleFrameMsgAt(frame, nullptr, FqBaseArg(&record), &handled, &result, &continueRoute);
    }

    TestHookFrame *frameObject = nullptr;
    CComPtr<IFqMsgHookSupporter> frame;
    std::vector<std::string> log;
    std::vector<RecordingHook *> owned;
    tagMouseArg record;
    BOOL handled = FALSE;
    LRESULT result = 0;
    BOOL continueRoute = TRUE;
};

} // namespace

TEST_F(MsgHooks, RefusesNullAndDuplicateHooks)
{
    RecordingHook *hook = Hook("h");
    EXPECT_EQ(E_FAIL, frame->AddMsgHook(nullptr));
    EXPECT_EQ(E_FAIL, frame->DelMsgHook(nullptr));
    EXPECT_EQ(E_FAIL, frame->DelMsgHook(hook)) << "not in the chain";
    EXPECT_EQ(S_OK, frame->AddMsgHook(hook));
    EXPECT_EQ(E_FAIL, frame->AddMsgHook(hook));
    // One reference is the fixture's and one the chain's, so the refused second add took none.
    // After DelMsgHook just the fixture's is left.
    EXPECT_EQ(2, hook->refs());
    BOOL passOn;
    PreviewPass(passOn);
    EXPECT_EQ((std::vector<std::string>{"h.preview"}), log) << "called once per step";
    EXPECT_EQ(S_OK, frame->DelMsgHook(hook));
    EXPECT_EQ(1, hook->refs());
}

TEST_F(MsgHooks, EmptyChainAnswersSOkAndLeavesPassOn)
{
    BOOL passOn;
    EXPECT_EQ(S_OK, PreviewPass(passOn));
    EXPECT_EQ(TRUE, passOn);
    EXPECT_EQ(TRUE, continueRoute);
}

TEST_F(MsgHooks, ClearingPassOnStopsTheChainAndTellsTheCaller)
{
    RecordingHook *first = Hook("first");
    RecordingHook *stopper = Hook("stopper");
    RecordingHook *third = Hook("third");
    stopper->clearPassOn = true;
    stopper->answer = S_FALSE;
    // A failure code does not stop the chain. The stopper still runs after it, and its S_FALSE
    // replaces the E_FAIL as the result of the pass.
    first->answer = E_FAIL;
    for (RecordingHook *hook : {first, stopper, third})
        frame->AddMsgHook(hook);
    BOOL passOn;
    EXPECT_EQ(S_FALSE, PreviewPass(passOn)) << "the last called hook's result";
    EXPECT_EQ(FALSE, passOn);
    EXPECT_EQ((std::vector<std::string>{"first.preview", "stopper.preview"}), log);
}

TEST_F(MsgHooks, ClearingContinueLetsTheRestOfTheChainRun)
{
    RecordingHook *stopper = Hook("stopper");
    RecordingHook *second = Hook("second");
    stopper->clearContinue = true;
    second->answer = S_FALSE;
    frame->AddMsgHook(stopper);
    frame->AddMsgHook(second);
    BOOL passOn = TRUE;
    continueRoute = TRUE;
    // Called directly because PreviewPass covers the preview phase only, so both flags are set by
    // hand above. The answer comes from the second hook, which shows that the chain ran to its
    // end.
    EXPECT_EQ(S_FALSE, frame->HandleMsgByHooks(nullptr, FqBaseArg(&record), &handled, &result, &continueRoute, &passOn));
    EXPECT_EQ((std::vector<std::string>{"stopper.handle", "second.handle"}), log);
    EXPECT_EQ(FALSE, continueRoute);
    EXPECT_EQ(TRUE, passOn);
}

TEST_F(MsgHooks, ChainChangesDuringAPassTakeEffectNextTime)
{
    RecordingHook *first = Hook("first");
    RecordingHook *second = Hook("second");
    RecordingHook *newcomer = Hook("newcomer");
    frame->AddMsgHook(first);
    frame->AddMsgHook(second);
    // Runs inside the first hook's own call, in the middle of the pass. The second hook is still
    // called though it was just removed, and the newcomer is not, so a pass works on the chain as
    // it stood when the pass began.
    first->during = [&] {
        frame->DelMsgHook(first);
        frame->DelMsgHook(second);
        frame->AddMsgHook(newcomer);
    };
    BOOL passOn;
    PreviewPass(passOn);
    EXPECT_EQ((std::vector<std::string>{"first.preview", "second.preview"}), log);
    log.clear();
    first->during = nullptr;
    PreviewPass(passOn);
    EXPECT_EQ((std::vector<std::string>{"newcomer.preview"}), log);
}

TEST_F(MsgHooks, StepOffersHooksFirstThenTheFramesOwnHandler)
{
    struct Case {
        const char *name;
        bool hookClearsPassOn;
        bool hookClearsContinue;
        bool ownClearsContinue;
        std::vector<std::string> calls;
        BOOL continueAfter;
        HRESULT expected;
    };
    // The hook answers S_FALSE and the handler E_ABORT, so the step's result shows who ended it.
    const Case cases[] = {
        {"both run", false, false, false, {"h.handle", "own.handle"}, TRUE, S_OK},
        {"pass on cleared", true, false, false, {"h.handle"}, TRUE, S_FALSE},
        {"continue cleared by the hook", false, true, false, {"h.handle"}, FALSE, S_FALSE},
        {"continue cleared by the handler", false, false, true, {"h.handle", "own.handle"}, FALSE, E_ABORT},
    };
    for (const Case &c : cases) {
        // Takes out the hook of the previous case, which would otherwise be called ahead of the
        // new one and add to the log.
        frame->ClearMsgHooks();
        log.clear();
        RecordingHook *hook = Hook("h");
        hook->answer = S_FALSE;
        hook->clearPassOn = c.hookClearsPassOn;
        hook->clearContinue = c.hookClearsContinue;
        frameObject->answer = E_ABORT;
        frameObject->clearContinue = c.ownClearsContinue;
        frame->AddMsgHook(hook);
        // When neither flag is cleared the step answers S_OK and drops both the hook's S_FALSE and
        // the handler's E_ABORT. An answer gets out only from the one that ended the step.
        EXPECT_EQ(c.expected, Step(false)) << c.name;
        EXPECT_EQ(c.calls, log) << c.name;
        EXPECT_EQ(c.continueAfter, continueRoute) << c.name;
    }

    // An object with neither interface takes no part.
    CComPtr<IFqElement> plain;
    plain.Attach(NewPlainElement());
    continueRoute = TRUE;
    EXPECT_EQ(S_OK, HandleFrameMsgAt(plain, nullptr, FqBaseArg(&record), &handled, &result, &continueRoute));
    EXPECT_EQ(TRUE, continueRoute);
}

TEST_F(MsgHooks, PassOnKeepsOneFrameOutWhileContinueEndsTheRoute)
{
    // A preview route over an ancestor and the target: ancestor first.
    TestHookFrame *targetObject = nullptr;
    CComPtr<IFqMsgHookSupporter> target;
    target.Attach(MakeTestObject<TestHookFrame, IFqMsgHookSupporter>(&targetObject));
    // A log of its own keeps the target's calls apart from the ancestor's, so a test can tell
    // which frame was reached.
    std::vector<std::string> targetLog;
    targetObject->log = &targetLog;
    RecordingHook *hook = Hook("h");
    frame->AddMsgHook(hook);

    auto route = [&] {
        log.clear();
        targetLog.clear();
        // Stands in for the dispatch loop: each frame starts with continue set to TRUE, and the
        // loop ends as soon as a step leaves it FALSE.
        for (IUnknown *step : {static_cast<IUnknown *>(frame.p), static_cast<IUnknown *>(target.p)}) {
            continueRoute = TRUE;
            PreviewFrameMsgAt(step, nullptr, FqBaseArg(&record), &handled, &result, &continueRoute);
            if (!continueRoute)
                break;
        }
    };

    hook->clearPassOn = true;
    route();
    EXPECT_EQ((std::vector<std::string>{"h.preview"}), log) << "the ancestor's own handler is skipped";
    EXPECT_EQ((std::vector<std::string>{"own.preview"}), targetLog) << "the route goes on";

    // The same hook serves both runs, so the first flag is put back before the second is tried;
    // otherwise the effects could not be told apart.
    hook->clearPassOn = false;
    hook->clearContinue = true;
    route();
    EXPECT_EQ((std::vector<std::string>{"h.preview"}), log);
    EXPECT_TRUE(targetLog.empty()) << "no further frame sees the message";
}
