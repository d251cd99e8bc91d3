/*
 * Tests a fuzz engine from outside and from inside. The outside tests start fuzz_faulty.exe as a
 * child process and judge it by its exit code and by the files it leaves in a findings folder.
 * Such a test gets an empty folder from TempFolder, names it on the command line, reads it with
 * Findings and deletes it as its last step. The stem of a finding ties the .bin input, which can
 * be replayed, to the .txt report beside it. The inside tests call the guarded input buffer and
 * the mutator directly, without a child.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFuzzMutator.h"
#include "CFuzzRunner.h"
#include "CGuardedInput.h"
#include "TestFiles.h"

namespace {

// The hang target loops for ever once its input starts with 'H', so its case waits out this limit
// twice, in the run and in the replay.
const unsigned kHangTimeoutSeconds = 1;

// The name keeps the tests apart and the process id keeps test programs running side by side
// apart.
std::wstring TempFolder(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so none is added here.
    std::wstring path = std::wstring(temp) + L"fuzz-engine-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    // Files left under the same name would be counted as findings of this run, so the folder is
    // emptied by deleting and recreating it.
    fqtest::RemoveTree(path);
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

// Runs the program of planted faults; its exit code.
int RunFaulty(const std::wstring& args)
{
    return FuzzRunChild(L"fuzz_faulty.exe " + args, false);
}

struct Finding {
    // Full path without the extension; adding .bin gives the input, .txt the report.
    std::wstring stem;
    std::string input, report;
};

// The findings of one kind in a folder.
std::vector<Finding> Findings(const std::wstring& folder, const std::wstring& prefix)
{
    std::vector<Finding> found;
    WIN32_FIND_DATAW fd;
    // An empty prefix matches the .bin files of every kind.
    HANDLE f = FindFirstFileW((folder + L"\\" + prefix + L"*.bin").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return found;
    // FindFirstFileW has already filled fd with the first match, so the body runs before the next
    // one is fetched.
    do {
        Finding x;
        std::wstring name = fd.cFileName;
        // Cuts the four characters of ".bin": "crash-1.bin" becomes "crash-1".
        x.stem = folder + L"\\" + name.substr(0, name.size() - 4);
        FuzzReadFile(x.stem + L".bin", x.input);
        FuzzReadFile(x.stem + L".txt", x.report);
        found.push_back(x);
    } while (FindNextFileW(f, &fd));
    FindClose(f);
    return found;
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores; the target's own name goes on the command line.
struct PlantedCase {
    const char* name;
    const wchar_t* target;
    int exitCode;
    const wchar_t* prefix;     // of the saved finding
    const char* reportHolds;   // in its report
};

class PlantedFault : public ::testing::TestWithParam<PlantedCase> {};

// Each planted fault ends the run with its code and leaves the input that showed it, with where.
TEST_P(PlantedFault, IsFoundAndItsInputSaved)
{
    const PlantedCase& c = GetParam();
    std::wstring folder = TempFolder(c.target);
    // The leak target loses 4096 bytes a call, so 500 calls add about 2 MB, which is what the leak
    // case has to notice.
    int code = RunFaulty(std::wstring(L"--target ") + c.target + L" --runs 20000 --seconds 60 --leak-repeats 500 --timeout " +
                         std::to_wstring(kHangTimeoutSeconds) + L" --findings \"" + folder + L"\"");
    EXPECT_EQ(c.exitCode, code);
    std::vector<Finding> found = Findings(folder, c.prefix);
    // Stops here on any other count, since the lines below read found[0].
    ASSERT_EQ(1u, found.size());
    EXPECT_NE(std::string::npos, found[0].report.find(c.reportHolds)) << found[0].report;
    // The saved input shows the fault again.
    EXPECT_EQ(c.exitCode, RunFaulty(std::wstring(L"--target ") + c.target + L" --timeout " + std::to_wstring(kHangTimeoutSeconds) +
                                    L" --leak-repeats 500 --findings \"" + folder + L"\\again\" --replay \"" + found[0].stem + L".bin\""));
    fqtest::RemoveTree(folder);
}

// Most seeds show their fault at once, such as "abcd" with 4 bytes against the check size < 3. The
// null write does not: its seed "ab" starts with 'a', so a mutation has to put 0xFF there and keep
// at least two bytes.
INSTANTIATE_TEST_SUITE_P(
    Engine, PlantedFault,
    ::testing::Values(PlantedCase{"read_past_the_end", L"overread", FUZZ_EXIT_CRASH, L"crash-", "read of"},
                      PlantedCase{"null_write_found_by_mutation", L"nullwrite", FUZZ_EXIT_CRASH, L"crash-", "fuzz_faulty.exe+0x"},
                      PlantedCase{"hang", L"hang", FUZZ_EXIT_HANG, L"hang-", "fuzz_faulty.exe+0x"},
                      PlantedCase{"leak", L"leak", FUZZ_EXIT_LEAK, L"leak-", "committed memory grew"},
                      PlantedCase{"failed_check", L"check", FUZZ_EXIT_CHECK, L"check-", "size < 3"},
                      PlantedCase{"abort", L"aborts", FUZZ_EXIT_CRASH, L"crash-", "abort()"},
                      PlantedCase{"escaping_exception", L"throws", FUZZ_EXIT_EXCEPTION, L"exception-", "planted"}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return info.param.name; });

TEST(FuzzEngine, CleanTargetRunsToTheEndWithoutFindings)
{
    std::wstring folder = TempFolder(L"clean");
    // The clean target builds and frees a string on each call, so this also shows that ordinary
    // heap use is not reported as a leak.
    EXPECT_EQ(FUZZ_EXIT_OK, RunFaulty(L"--target clean --runs 20000 --seconds 60 --leak-repeats 2000 --findings \"" + folder + L"\""));
    // The empty prefix covers findings of every kind, those set aside as known included.
    EXPECT_TRUE(Findings(folder, L"").empty());
    fqtest::RemoveTree(folder);
}

// A known open fault is kept aside during a run, and still shown by a replay of its input.
TEST(FuzzEngine, KnownFaultIsKeptAsideButReplays)
{
    std::wstring folder = TempFolder(L"known");
    // The target throws on every call, so the run can end with FUZZ_EXIT_OK only if the known
    // fault does not count as a failure.
    EXPECT_EQ(FUZZ_EXIT_OK, RunFaulty(L"--target known-bad-alloc --runs 100 --leak-repeats 0 --findings \"" + folder + L"\""));
    std::vector<Finding> known = Findings(folder, L"known-");
    ASSERT_FALSE(known.empty());
    // The replay gets a subfolder of its own, so what it saves does not mix with the findings of
    // the run.
    EXPECT_EQ(FUZZ_EXIT_EXCEPTION, RunFaulty(L"--target known-bad-alloc --findings \"" + folder + L"\\again\" --replay \"" +
                                             known[0].stem + L".bin\""));
    fqtest::RemoveTree(folder);
}

TEST(FuzzEngine, MinimizeKeepsOnlyWhatTheFaultNeeds)
{
    std::wstring folder = TempFolder(L"minimize");
    // The target reads too far whenever a 'Q' is anywhere in the input, so the other 26 letters
    // can go and the 'Q' cannot.
    const std::string input = "abcdefghijQklmnopqrstuvwxyz";
    ASSERT_TRUE(FuzzWriteFile(folder + L"\\in.bin", input.data(), input.size()));
    EXPECT_EQ(FUZZ_EXIT_OK, RunFaulty(L"--target overread --minimize \"" + folder + L"\\in.bin\" --out \"" + folder + L"\\min.bin\""));
    std::string minimal;
    ASSERT_TRUE(FuzzReadFile(folder + L"\\min.bin", minimal));
    EXPECT_EQ("Q", minimal);
    fqtest::RemoveTree(folder);
}

// The input ends where the no-access page starts, whatever its size, the empty input included.
TEST(FuzzEngine, GuardedInputEndsAtANoAccessPage)
{
    CGuardedInput guarded;
    ASSERT_TRUE(guarded.Reserve(10000));
    const std::string bytes(10000, 'x');
    // The sizes lie around a page boundary, one byte below 4096, on it and one above, with the
    // empty input and the full reserve as the extremes.
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(10000)}) {
        const uint8_t* p = guarded.Place(bytes.data(), size);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0, memcmp(p, bytes.data(), size));
        MEMORY_BASIC_INFORMATION after;
        // Looks at the first byte after the input; for size 0 that is p itself.
        ASSERT_EQ(sizeof(after), VirtualQuery(p + size, &after, sizeof(after)));
        EXPECT_EQ(DWORD(PAGE_NOACCESS), after.Protect) << size;
        // An empty input has no last byte to look at.
        if (size) {
            MEMORY_BASIC_INFORMATION last;
            ASSERT_EQ(sizeof(last), VirtualQuery(p + size - 1, &last, sizeof(last)));
            EXPECT_EQ(DWORD(PAGE_READWRITE), last.Protect) << size;
        }
    }
}

// Mutations stay within the target's longest input and bring in the target's words.
TEST(FuzzEngine, MutatorKeepsTheLengthLimitAndUsesTheWordList)
{
    const size_t maxLen = 64;
    const std::vector<std::string> words = {"WORD"};
    // A fixed seed gives the same sequence of mutations in every run.
    CFuzzRandom random(7);
    CFuzzMutator mutator(random, words, maxLen);
    const std::string other(maxLen, 'o');
    bool sawWord = false, sawChange = false;
    for (int i = 0; i < 5000; ++i) {
        // Every third input is empty and the others are already at the limit, where any insertion
        // has to be paid for by a cut.
        std::string data = i % 3 ? std::string(maxLen, 'a') : std::string();
        std::string before = data;
        mutator.Mutate(data, &other);
        ASSERT_LE(data.size(), maxLen);
        // Neither the 'a' input nor the 'o' input holds "WORD", so finding it points to the word
        // list.
        sawWord = sawWord || data.find("WORD") != std::string::npos;
        // One call may leave the data as it was; the test asks for a change only once in the 5000
        // rounds.
        sawChange = sawChange || data != before;
    }
    EXPECT_TRUE(sawWord);
    EXPECT_TRUE(sawChange);
}

}  // namespace
