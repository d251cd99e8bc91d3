/*
 * Feeds made-up argument lists through the sectional command line parser and checks which section
 * claims each flag and value. CArgWalker stands in for the process's command line, and Sections
 * wires the real and double sections to one parser in a fixed order. Parse then reports whether
 * the line as a whole is complete. The tests read the results back from the sections, the shared
 * data center and the rebuilt switch strings.
 */
#include "CmdLineSection.h"
#include "MutexInstanceLock.h"
#include "SectionDoubles.h"
#include "UpdateCenterWorkFlow.h"
#include "UpdateDataCenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CArgWalker : public CCmdLineParserVodidodov
{
public:
    // Puts a program name in front, as in a real argv, where the first entry is not a parameter.
    // Only pointers are kept, so the strings must outlive the walker; the literals used here do.
    explicit CArgWalker(std::vector<const wchar_t*> args) : m_args(std::move(args)) { m_args.insert(m_args.begin(), L"Solvane.exe"); }
    void ParseCommandLine(CCommandLineInfo& info) override { WalkCommandLine(int(m_args.size()), m_args.data(), info); }

private:
    std::vector<const wchar_t*> m_args;
};

// The sections in the program's registration order.
struct Sections
{
    CUpdateDataCenter data;
    CNetworkDouble network;
    CSelfUpdateDouble self;
    CModuleDouble module;
    CMutexInstanceLock lock;
    // Takes the addresses of members declared above it, which are therefore constructed before it
    // and destroyed after it. Keep it below them.
    CUpdateCenterWorkFlow center{&data, nullptr, &network, &self, &module};
    CSectionalCmdLineParser parser;
    Sections()
    {
        // The order decides who gets a value when several sections wait for one: center comes
        // before module, as AValueGoesToTheFirstWaitingSection shows.
        parser.AddSection(&center);
        parser.AddSection(&module);
        parser.AddSection(&self);
        parser.AddSection(&network);
        parser.AddSection(&lock);
    }
    BOOL Parse(std::vector<const wchar_t*> args)
    {
        CArgWalker walker(std::move(args));
        return parser.Parse(walker);
    }
};

struct CompletenessCase
{
    const char* name;
    std::vector<const wchar_t*> args;
    bool complete;
};

class CmdLineCompleteness : public ::testing::TestWithParam<CompletenessCase>
{
};

TEST_P(CmdLineCompleteness, JudgedAfterTheLastArgument)
{
    Sections s;
    EXPECT_EQ(GetParam().complete, s.Parse(GetParam().args) != FALSE) << GetParam().name;
    // Flags and values both count, also on an incomplete line; the program name does not. "/MU /G
    // x" gives 3.
    EXPECT_EQ(int(GetParam().args.size()), s.parser.GetParamCount());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CmdLineCompleteness,
    ::testing::Values(
        CompletenessCase{"manual with module", {L"/MU", L"/G", L"x"}, true},
        CompletenessCase{"manual without module", {L"/MU"}, false},
        CompletenessCase{"auto without user", {L"/AU", L"1", L"/G", L"x"}, false},
        CompletenessCase{"auto with user", {L"/AU", L"1", L"/UID", L"7", L"/G", L"x"}, true},
        CompletenessCase{"dash prefix", {L"-MU", L"-G", L"x"}, true},
        CompletenessCase{"names are case-sensitive", {L"-mu", L"/G", L"x"}, false},
        CompletenessCase{"copy path pending", {L"/MU", L"/G", L"x", L"/copy"}, false},
        CompletenessCase{"copy path given", {L"/MU", L"/G", L"x", L"/copy", L"c:\\a.exe"}, true},
        CompletenessCase{"network value pending", {L"/MU", L"/G", L"x", L"/network"}, false},
        CompletenessCase{"lock key pending", {L"/MU", L"/G", L"x", L"/MutexKey"}, false},
        CompletenessCase{"no update type", {L"/G", L"x"}, false}),
    [](const ::testing::TestParamInfo<CompletenessCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
        // after the replacement. "dash prefix" becomes "dash_prefix". The cast matters because
        // isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(CmdLine, NumberOfAutoTakesTheUserIdWhileItIsPending)
{
    Sections s;
    // /AU still waits for its number when /UID arrives, so 7 becomes the auto setting. The user id
    // then never gets a value, which leaves the line incomplete.
    EXPECT_FALSE(s.Parse({L"/AU", L"/UID", L"7", L"/G", L"x"}));
    EXPECT_EQ(7, s.data.GetAutoUpdateSetting());
    EXPECT_FALSE(s.center.HasUserId());
}

TEST(CmdLine, AValueGoesToTheFirstWaitingSection)
{
    Sections s;
    // After /AU and /G both center and module wait. 5 goes to center, which was registered first,
    // and x then goes to module, the only one still waiting.
    EXPECT_TRUE(s.Parse({L"/AU", L"/G", L"5", L"x", L"/UID", L"7"}));
    EXPECT_EQ(5, s.data.GetAutoUpdateSetting());
    EXPECT_EQ(L"x", s.module.guid);
    EXPECT_EQ(7u, s.center.GetUserId());
    EXPECT_EQ(2, s.data.GetStartMode());
}

TEST(CmdLine, FirstUpdateTypeWinsAndASecondIsLeftUnclaimed)
{
    Sections s;
    EXPECT_TRUE(s.Parse({L"/MU", L"/VU", L"/G", L"x"}));
    EXPECT_EQ(1, s.data.GetStartMode());
    // Each switch is written with a space on both sides, hence two spaces between neighbours. The
    // unclaimed /VU does not appear, yet the line still counts as complete.
    EXPECT_EQ(CString(L" /MU  /G \"x\" "), CString(s.center.GetSwitches() + s.module.switches));
}

TEST(CmdLine, ModuleGuidIsClaimedOnce)
{
    Sections s;
    EXPECT_TRUE(s.Parse({L"/MU", L"/G", L"x", L"/G", L"y"}));
    EXPECT_EQ(L"x", s.module.guid);
    // The second value is nobody's and becomes the standard file name.
    EXPECT_EQ(CString(L"y"), s.parser.m_strFileName);
}

TEST(CmdLine, SwitchesAreRebuiltForTheRelaunch)
{
    Sections s;
    EXPECT_TRUE(s.Parse({L"/AU", L"3", L"-UID", L"7", L"/I", L"abc", L"/LCID", L"1033", L"/Nq", L"/PathFlag", L"p q",
                         L"/PathHash", L"/G", L"{X}", L"/newest", L"/network", L"QUJD", L"/MutexKey", L"42",
                         L"/hideui"}));
    // "-UID" comes back with a slash, and values are quoted so that "p q" stays one argument when
    // parsed again. Flags claimed by the other sections are absent here; /G is in the module's own
    // string.
    EXPECT_EQ(CString(L" /AU \"3\"  /UID \"7\"  /I \"abc\"  /LCID \"1033\"  /Nq  /PathFlag \"p q\"  /PathHash "),
              s.center.GetSwitches());
    EXPECT_EQ(CString(L" /G \"{X}\" "), s.module.switches);
    EXPECT_EQ(3, s.data.GetAutoUpdateSetting());
    EXPECT_EQ(CString(L"abc"), s.data.GetClientIdentity());
    EXPECT_EQ(1033u, s.data.GetLanguageId());
    EXPECT_EQ(CString(L"Nq"), s.data.GetCmdLineProduct());
    EXPECT_EQ(CString(L"p q"), s.data.GetPathFlag());
    EXPECT_EQ(SELFUPDATE_NEWEST, s.self.mode);
    EXPECT_EQ(L"QUJD", s.network.value);
    EXPECT_EQ(CString(L"42"), s.lock.GetCommandLineKey());
    EXPECT_TRUE(s.lock.IsKeyGiven());
}

TEST(CmdLine, RepeatedSwitchesAreStoredAndRebuiltAgain)
{
    Sections s;
    EXPECT_TRUE(s.Parse({L"/MU", L"/LCID", L"1033", L"/LCID", L"2052", L"/Gz", L"/G", L"x"}));
    EXPECT_EQ(2052u, s.data.GetLanguageId());
    EXPECT_EQ(CString(L"Gz"), s.data.GetCmdLineProduct());
    // The stored language is the last one given, but both switches are rebuilt in their order, so
    // parsing the result again ends at 2052 as well.
    EXPECT_EQ(CString(L" /MU  /LCID \"1033\"  /LCID \"2052\"  /Gz "), s.center.GetSwitches());
}

TEST(CmdLine, UnclaimedFlagsGoToTheStandardHandling)
{
    Sections s;
    EXPECT_TRUE(s.Parse({L"/MU", L"/G", L"x", L"/Embedding"}));
    EXPECT_TRUE(s.parser.m_bRunEmbedded);
}

TEST(CmdLine, EmptyListIsCompleteWithoutSections)
{
    CSectionalCmdLineParser parser;
    CArgWalker walker({L"/anything"});
    // With no section registered nothing can be pending, so even an unknown flag leaves the line
    // complete.
    EXPECT_TRUE(parser.Parse(walker));
    CArgWalker none({});
    EXPECT_TRUE(parser.Parse(none));
    EXPECT_EQ(0, parser.GetParamCount());
}

}  // namespace
