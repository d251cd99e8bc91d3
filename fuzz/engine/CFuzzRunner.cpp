/*
 * Fuzzes one target inside this process: seeds and saved inputs run first, then mutated ones until
 * a limit is reached, and inputs that reach new edges join the corpus. Execute publishes the
 * current input in the shared g, from which SaveFinding writes it out. A watchdog thread times the
 * executions and also reports the crashes that the exception handler records; failed checks,
 * aborts and escaped exceptions are saved by the thread they occur on. InstallGuards and a large
 * enough g_input.Reserve must come before Execute, as Run and Replay arrange.
 */
#include "CFuzzRunner.h"

#include <windows.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <exception>
#include <new>
#include <set>
#include <stdexcept>

#include "CFuzzMutator.h"
#include "CGuardedInput.h"
#include "FuzzCoverage.h"
#include "TestFiles.h"

namespace {

const DWORD kWatchdogPollMs = 100;
const DWORD kStatusEveryMs = 10000;
const unsigned kLeakWarmUps = 50;
const size_t kLeakSlackBytes = 256 * 1024;    // growth per round allowed (heap segments, caches)
const size_t kKnownFaultFilesKept = 8;        // inputs of known faults saved per run
const size_t kMaxCorpus = 20000;              // kept in memory; more only repeats what is covered

// What the exception handler and the watchdog need; written by the fuzzing thread.
struct Shared {
    const char* target = "";
    std::wstring findingsDir;
    // Points at the placed copy of the input, not the caller's string. It stays set after an
    // execution, so a later finding still saves the last input.
    const uint8_t* volatile data = nullptr;
    volatile size_t size = 0;
    volatile ULONGLONG execStart = 0;   // tick of the running execution's start, 0 between executions
    // 0 turns the hang check off, which also holds from the start of the watchdog until Run or
    // Replay sets it.
    DWORD timeoutMs = 0;
    HANDLE fuzzThread = nullptr;
    HANDLE reportEvent = nullptr;
    volatile LONG reporting = 0;        // the first finding wins; every other thread then waits
    // This and the next three are filled by the handler before it signals reportEvent; the
    // watchdog reads them only after that signal.
    DWORD code = 0;
    void* address = nullptr;
    DWORD accessKind = 0;
    void* accessAddress = nullptr;
};
Shared g;
CGuardedInput g_input;

uint64_t Fnv64(const void* data, size_t size)
{
    // FNV-1a: xor the byte first, then multiply. The value depends on the bytes alone, so an input
    // gets the same file name in each run, and empty input simply yields the start value.
    uint64_t h = 14695981039346656037ull;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::wstring Widen(const char* text)
{
    std::wstring out;
    // The step through uint8_t keeps bytes above 0x7F from being sign-extended into wrong wide
    // characters.
    for (; *text; ++text)
        out += wchar_t(uint8_t(*text));
    return out;
}

std::wstring HashName(const void* data, size_t size)
{
    wchar_t name[24];
    swprintf(name, 24, L"%016llx", (unsigned long long)Fnv64(data, size));
    return name;
}

// "module+0xoffset" for a code address.
std::string DescribeAddress(void* address)
{
    HMODULE module = nullptr;
    char path[MAX_PATH] = "?";
    // Finds the module that contains the address without raising its reference count, so there is
    // nothing to release.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(address), &module) &&
        module) {
        GetModuleFileNameA(module, path, MAX_PATH);
        const char* base = strrchr(path, '\\');
        char text[MAX_PATH + 32];
        // The offset from the module base stays comparable between runs that load the module
        // elsewhere. For a module at 0x10000000, address 0x10001234 is shown as +0x1234.
        snprintf(text, sizeof(text), "%s+0x%lx", base ? base + 1 : path,
                 (unsigned long)(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module)));
        return text;
    }
    char text[32];
    snprintf(text, sizeof(text), "0x%08lx (no module)", (unsigned long)reinterpret_cast<uintptr_t>(address));
    return text;
}

// Saves the running input as <kind>-<target>-<hash>.bin with a .txt beside it, and prints both.
void SaveFinding(const char* kind, const std::string& detail)
{
    std::wstring dir = g.findingsDir.empty() ? std::wstring(L".") : g.findingsDir;
    // Fails when the directory already exists, which does no harm; missing parent directories are
    // not created.
    CreateDirectoryW(dir.c_str(), nullptr);
    const uint8_t* data = g.data;
    // Before the first execution data is null; the size is then taken as 0 and an empty .bin is
    // written.
    size_t size = data ? g.size : 0;
    std::wstring stem = dir + L"\\" + Widen(kind) + L"-" + Widen(g.target) + L"-" + HashName(data, size);
    FuzzWriteFile(stem + L".bin", data, size);
    std::string text = std::string(kind) + " in target " + g.target + " (" + std::to_string(size) + " bytes)\n" + detail + "\n";
    FuzzWriteFile(stem + L".txt", text.data(), text.size());
    fprintf(stderr, "==fuzz== %sinput saved as %ls.bin\n", text.c_str(), stem.c_str());
    fflush(stderr);
}

// The handler sees exceptions before any catch block does, so only codes listed here may stop the
// process. C++ throws and other codes must pass, or a target that catches its own exceptions would
// be parked as a crash.
bool IsFatal(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case STATUS_HEAP_CORRUPTION:
    case STATUS_STACK_BUFFER_OVERRUN:
        return true;
    default:
        return false;
    }
}

// Runs on the faulting thread, which may have little stack left: it only records and hands over to the
// watchdog thread, which writes the files.
LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (!IsFatal(record->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    // Only the thread that moves reporting from 0 to 1 fills in the record, so a second fault
    // cannot overwrite the first.
    if (InterlockedCompareExchange(&g.reporting, 1, 0) == 0) {
        g.code = record->ExceptionCode;
        g.address = record->ExceptionAddress;
        if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
            g.accessKind = DWORD(record->ExceptionInformation[0]);
            g.accessAddress = reinterpret_cast<void*>(record->ExceptionInformation[1]);
        }
        // Signalled last, when the record is complete.
        SetEvent(g.reportEvent);
    }
    // The faulting thread never goes on: returning would let the process run on or die before the
    // report is written. The watchdog ends it.
    for (;;)
        Sleep(INFINITE);
}

void ReportCrash()
{
    char detail[512];
    // Only an access violation carries a kind and a target address; kind 1 is a write, 8 an
    // execution, and the rest is shown as a read.
    if (g.code == EXCEPTION_ACCESS_VIOLATION)
        snprintf(detail, sizeof(detail), "exception 0x%08lx (%s of 0x%08lx) at %s", (unsigned long)g.code,
                 g.accessKind == 1 ? "write" : g.accessKind == 8 ? "execution" : "read",
                 (unsigned long)reinterpret_cast<uintptr_t>(g.accessAddress), DescribeAddress(g.address).c_str());
    else
        snprintf(detail, sizeof(detail), "exception 0x%08lx at %s", (unsigned long)g.code, DescribeAddress(g.address).c_str());
    SaveFinding("crash", detail);
    // Ends the process at once, without exit handlers or destructors running over damaged state;
    // the exit code tells the caller what was found.
    TerminateProcess(GetCurrentProcess(), FUZZ_EXIT_CRASH);
}

void ReportHang(ULONGLONG elapsed)
{
    std::string where = "unknown place";
    // The context of a running thread cannot be read reliably, so it is suspended first. It is not
    // resumed, because the process ends below.
    if (SuspendThread(g.fuzzThread) != DWORD(-1)) {
        CONTEXT context;
        memset(&context, 0, sizeof(context));
        context.ContextFlags = CONTEXT_CONTROL;
        // The control registers are enough for the instruction pointer. Eip exists only on 32-bit
        // x86.
        if (GetThreadContext(g.fuzzThread, &context))
            where = DescribeAddress(reinterpret_cast<void*>(uintptr_t(context.Eip)));
    }
    SaveFinding("hang", "no return after " + std::to_string(elapsed) + " ms; the thread was at " + where);
    TerminateProcess(GetCurrentProcess(), FUZZ_EXIT_HANG);
}

// abort() and std::terminate (an exception thrown where none may pass, a failed runtime check) end
// the process without an exception the handler sees.
void OnAbort(int)
{
    // Same gate as in the exception handler: if another finding is being written, this thread
    // waits until the process is ended.
    if (InterlockedCompareExchange(&g.reporting, 1, 0) != 0) {
        for (;;)
            Sleep(INFINITE);
    }
    SaveFinding("crash", "abort() (std::terminate or a runtime check)");
    // Returning from the handler would let abort() end the process with its own exit code.
    TerminateProcess(GetCurrentProcess(), FUZZ_EXIT_CRASH);
}

void OnTerminate()
{
    OnAbort(SIGABRT);
}

DWORD WINAPI Watchdog(void*)
{
    for (;;) {
        // One wait does two jobs: it wakes at once for a recorded crash and otherwise paces the
        // hang check at 100 ms.
        if (WaitForSingleObject(g.reportEvent, kWatchdogPollMs) == WAIT_OBJECT_0) {
            ReportCrash();
            return 0;
        }
        // Read once into a local, because the fuzzing thread may set it to 0 between the test and
        // the subtraction, which would make elapsed enormous.
        ULONGLONG start = g.execStart;
        if (!start || !g.timeoutMs)
            continue;
        ULONGLONG elapsed = GetTickCount64() - start;
        // With a timeout of 5000 ms a hang is noticed at the first poll after that, so about 100
        // ms late at worst on an idle machine. If another thread holds the gate, the loop goes on
        // and waits for its event.
        if (elapsed > g.timeoutMs && InterlockedCompareExchange(&g.reporting, 1, 0) == 0) {
            ReportHang(elapsed);
            return 0;
        }
    }
}

std::wstring g_scratch;

void RemoveScratch()
{
    if (!g_scratch.empty())
        fqtest::RemoveTree(g_scratch);
}

}  // namespace

void FuzzFail(const char* file, int line, const char* what)
{
    // A failed check reports from the calling thread and never returns, so code after it may rely
    // on the condition.
    if (InterlockedCompareExchange(&g.reporting, 1, 0) != 0) {
        for (;;)
            Sleep(INFINITE);
    }
    // Only the file name after the last slash is shown; a path without one is printed whole.
    const char* base = strrchr(file, '/');
    SaveFinding("check", std::string("failed: ") + what + " at " + (base ? base + 1 : file) + ":" + std::to_string(line));
    TerminateProcess(GetCurrentProcess(), FUZZ_EXIT_CHECK);
    for (;;)
        Sleep(INFINITE);
}

size_t FuzzCommittedBytes()
{
    size_t total = 0;
    MEMORY_BASIC_INFORMATION mbi;
    const uint8_t* p = nullptr;
    // Walks the address space region by region until VirtualQuery fails beyond the user range.
    while (VirtualQuery(p, &mbi, sizeof(mbi)) == sizeof(mbi)) {
        // Private committed pages cover heaps and stacks; mapped files and loaded modules are left
        // out, since they are not what a leaking parser grows.
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE)
            total += mbi.RegionSize;
        const uint8_t* next = static_cast<const uint8_t*>(mbi.BaseAddress) + mbi.RegionSize;
        // A region end that wraps at the top of the address space would otherwise start the walk
        // again.
        if (next <= p)
            break;
        p = next;
    }
    return total;
}

const std::wstring& FuzzScratchDir()
{
    // Created at first use, which also registers the removal, so the exit handler is added once
    // and only if there is something to remove.
    if (g_scratch.empty()) {
        wchar_t temp[MAX_PATH];
        DWORD n = GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its result with a backslash, so the name can follow directly. The
        // process id keeps processes running side by side apart.
        g_scratch = std::wstring(temp, n) + L"fqfuzz-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(g_scratch.c_str(), nullptr);
        atexit(RemoveScratch);
    }
    return g_scratch;
}

bool FuzzWriteFile(const std::wstring& path, const void* data, size_t size)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Empty content needs no write, so data may be null when size is 0. A short write counts as a
    // failure.
    bool ok = size == 0 || (WriteFile(h, data, DWORD(size), &written, nullptr) && written == size);
    CloseHandle(h);
    return ok;
}

bool FuzzReadFile(const std::wstring& path, std::string& data)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    // Files of 1 GiB or more are refused, which also keeps the casts to size_t and DWORD below
    // lossless.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (1 << 30);
    if (ok) {
        data.resize(size_t(size.QuadPart));
        DWORD read = 0;
        // On failure data may already be resized or partly filled, so it is to be used only when
        // the result is true.
        ok = data.empty() || (ReadFile(h, &data[0], DWORD(data.size()), &read, nullptr) && read == data.size());
    }
    CloseHandle(h);
    return ok;
}

int FuzzRunChild(const std::wstring& commandLine, bool quiet)
{
    STARTUPINFOW si = {sizeof(si)};
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (quiet) {
        nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = nul;
        si.hStdError = nul;
    }
    PROCESS_INFORMATION pi;
    // CreateProcessW may write into the command line, so it gets a modifiable, null-terminated
    // copy.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    BOOL started = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, quiet, 0, nullptr, nullptr, &si, &pi);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    // -1 means the child never started; otherwise the result is its exit code, after a wait
    // without time limit.
    if (!started)
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}

void CFuzzRunner::InstallGuards()
{
    // The event doubles as the mark that the guards are in place, so later calls do nothing. The
    // first call must come from the thread that will run the executions, because that is the one
    // the watchdog inspects.
    if (g.reportEvent)
        return;
    g.reportEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it; the watchdog
    // would suspend itself. The duplicate names the fuzzing thread from anywhere.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g.fuzzThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    // 1 puts the handler at the front, ahead of any __except block in the target that could
    // swallow the fault.
    AddVectoredExceptionHandler(1, OnException);
    signal(SIGABRT, OnAbort);
    std::set_terminate(OnTerminate);
    // Started last, once the event and the thread handle it uses exist. Closing its handle does
    // not stop the thread.
    HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    if (watchdog)
        CloseHandle(watchdog);
}

CFuzzRunner::CFuzzRunner(const FuzzTargetInfo& target, const FuzzOptions& options)
    : m_target(target), m_options(options), m_knownFaults(0), m_replaying(false)
{
}

int CFuzzRunner::Execute(const std::string& input)
{
    const uint8_t* data = g_input.Place(input.data(), input.size());
    // Input and size are published before execStart, so when the watchdog sees a running clock the
    // matching input is already there.
    g.data = data;
    g.size = input.size();
    // Cleared per execution, so the coverage merged afterwards belongs to this input.
    FuzzCoverage::Reset();
    g.execStart = GetTickCount64();
    int code = FUZZ_EXIT_OK;
    std::string escaped;
    try {
        m_target.run(data, input.size());
    } catch (const std::bad_alloc&) {
        // While fuzzing, the target's declared fault counts as a normal result, so it does not end
        // every run; a replay reports it like any other escaped exception.
        if (m_target.knownFault == FUZZ_KNOWN_BAD_ALLOC && !m_replaying) {
            // This path returns early and must stop the clock itself, or the watchdog would time
            // the file write and whatever follows.
            g.execStart = 0;
            // The old count is compared: faults 1 to 8 are saved, the ninth and later ones are
            // only counted.
            if (m_knownFaults++ < kKnownFaultFilesKept)
                SaveFinding("known", "std::bad_alloc escaped (a known open fault of this parser)");
            return FUZZ_EXIT_OK;
        }
        escaped = "std::bad_alloc";
    } catch (const std::exception& e) {
        escaped = std::string("std::exception: ") + e.what();
    } catch (...) {
        escaped = "an exception of unknown type";
    }
    // Stopped before the finding is written, so slow file output is not taken for a hang.
    g.execStart = 0;
    if (!escaped.empty()) {
        SaveFinding("exception", escaped + " escaped the parser");
        code = FUZZ_EXIT_EXCEPTION;
    }
    return code;
}

void CFuzzRunner::LoadCorpus(std::vector<std::string>& corpus)
{
    if (m_options.corpusDir.empty())
        return;
    CreateDirectoryW(m_options.corpusDir.c_str(), nullptr);
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((m_options.corpusDir + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return;
    do {
        // In a do-while loop continue jumps to the condition, so FindNextFileW still moves on to
        // the next entry.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::string data;
        // Unreadable or overlong files are skipped, not cut as seeds are, so everything loaded
        // fits the reserved buffer.
        if (FuzzReadFile(m_options.corpusDir + L"\\" + fd.cFileName, data) && data.size() <= m_target.maxLen)
            corpus.push_back(data);
    } while (FindNextFileW(f, &fd));
    FindClose(f);
}

void CFuzzRunner::SaveToCorpus(const std::string& input)
{
    // The name is the hash of the content, so saving the same input again rewrites one file
    // instead of adding another.
    if (!m_options.corpusDir.empty())
        FuzzWriteFile(m_options.corpusDir + L"\\" + HashName(input.data(), input.size()), input.data(), input.size());
}

// One input run many times must not make the committed memory grow round after round.
int CFuzzRunner::LeakCheck(const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        // The warm-up lets one-time allocations and growing caches settle before the first
        // measurement.
        for (unsigned i = 0; i < kLeakWarmUps; ++i)
            if (int code = Execute(input))
                return code;
        size_t rounds[3];
        rounds[0] = FuzzCommittedBytes();
        for (int round = 1; round < 3; ++round) {
            for (unsigned i = 0; i < m_options.leakRepeats; ++i)
                if (int code = Execute(input))
                    return code;
            rounds[round] = FuzzCommittedBytes();
        }
        // The sizes are unsigned, so a shrinking total is taken as no growth instead of wrapping
        // to a huge number.
        size_t first = rounds[1] > rounds[0] ? rounds[1] - rounds[0] : 0;
        size_t second = rounds[2] > rounds[1] ? rounds[2] - rounds[1] : 0;
        // Both rounds must exceed 256 KiB. Growth of 400 KiB and then 0 passes as a late cache;
        // 300 KiB and again 300 KiB is reported.
        if (first > kLeakSlackBytes && second > kLeakSlackBytes) {
            // SaveFinding writes what g points at, so the measured input is put there first.
            g.data = g_input.Place(input.data(), input.size());
            g.size = input.size();
            SaveFinding("leak", "committed memory grew by " + std::to_string(first) + " and then " + std::to_string(second) +
                                    " bytes over two rounds of " + std::to_string(m_options.leakRepeats) + " runs");
            return FUZZ_EXIT_LEAK;
        }
    }
    return FUZZ_EXIT_OK;
}

int CFuzzRunner::Run()
{
    InstallGuards();
    g.target = m_target.name;
    g.findingsDir = m_options.findingsDir;
    g.timeoutMs = m_options.timeoutSeconds * 1000;
    // Reserved once for the whole run. This holds because seeds are cut to maxLen, longer files
    // are skipped and the mutator trims its results.
    if (!g_input.Reserve(m_target.maxLen)) {
        fprintf(stderr, "cannot reserve %u bytes for inputs\n", unsigned(m_target.maxLen));
        return FUZZ_EXIT_USAGE;
    }

    // Edges remembered from an earlier run in this process would otherwise hide what is new for
    // this target.
    FuzzCoverage::ForgetSeen();
    std::vector<std::string> seeds;
    if (m_target.seeds)
        m_target.seeds(seeds);
    std::vector<std::string> corpus;
    std::set<uint64_t> known;
    auto add = [&](const std::string& input) {
        // insert fails for content already known, so duplicates among seeds and saved files are
        // taken once.
        if (known.insert(Fnv64(input.data(), input.size())).second && corpus.size() < kMaxCorpus)
            corpus.push_back(input);
    };
    for (std::string& seed : seeds) {
        if (seed.size() > m_target.maxLen)
            seed.resize(m_target.maxLen);
        add(seed);
    }
    std::vector<std::string> saved;
    LoadCorpus(saved);
    for (const std::string& input : saved)
        add(input);
    // The loop below picks entries by index and needs at least one. An empty input will do, since
    // the mutator grows it by inserting bytes.
    if (corpus.empty())
        add(std::string());
    // Everything known runs unmutated first, so its edges count as seen and only real gains are
    // kept later. A finding here ends the run at once.
    for (const std::string& input : corpus) {
        if (int code = Execute(input))
            return code;
        FuzzCoverage::MergeNew();
    }
    // Reached only after the whole starting corpus ran without a finding.
    for (const std::string& seed : seeds)
        SaveToCorpus(seed);

    CFuzzRandom random(m_options.seed);
    CFuzzMutator mutator(random, m_target.words, m_target.maxLen);
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG budgetMs = ULONGLONG(m_options.seconds * 1000);
    ULONGLONG lastStatus = start;
    uint64_t runs = 0;
    std::string input;
    for (;;) {
        // With runs 1000 and no seconds only the count matters; with runs 0 the time decides; with
        // both set the earlier one does. With both 0 the loop ends before its first execution.
        ULONGLONG now = GetTickCount64();
        // Whichever limit comes first ends the run.
        if ((m_options.runs && runs >= m_options.runs) || ((budgetMs || !m_options.runs) && now - start >= budgetMs))
            break;
        if (now - lastStatus >= kStatusEveryMs) {
            lastStatus = now;
            printf("  %s: %llu runs, corpus %u, edges %u\n", m_target.name, (unsigned long long)runs, unsigned(corpus.size()),
                   unsigned(FuzzCoverage::SeenEdges()));
            fflush(stdout);
        }
        // A copy, because the mutation works in place and the corpus entry must stay as it is. The
        // splice partner may be the same entry for that reason.
        input = corpus[random.Below(corpus.size())];
        mutator.Mutate(input, &corpus[random.Below(corpus.size())]);
        if (int code = Execute(input))
            return code;
        ++runs;
        // MergeNew stands first so that it is called for every execution, even when the corpus is
        // full. Only new edges from content not seen before earn a place in memory and on disk.
        if (FuzzCoverage::MergeNew() && known.insert(Fnv64(input.data(), input.size())).second && corpus.size() < kMaxCorpus) {
            corpus.push_back(input);
            SaveToCorpus(input);
        }
    }
    double seconds = double(GetTickCount64() - start) / 1000.0;

    int code = FUZZ_EXIT_OK;
    if (m_options.leakRepeats) {
        // The smaller of the two counts keeps the end iterator within seeds.
        std::vector<std::string> measured(seeds.begin(), seeds.begin() + std::min(seeds.size(), m_options.leakInputs));
        // Without seeds, or with leakInputs 0, the first corpus entry is measured; the corpus is
        // never empty here.
        if (measured.empty())
            measured.push_back(corpus.front());
        code = LeakCheck(measured);
    }
    printf("%s: %llu runs in %.1f s (%.0f/s), corpus %u, edges %u, known faults %llu%s\n", m_target.name,
           (unsigned long long)runs, seconds, seconds > 0 ? double(runs) / seconds : 0.0, unsigned(corpus.size()),
           unsigned(FuzzCoverage::SeenEdges()), (unsigned long long)m_knownFaults, code ? "" : ", no leak");
    fflush(stdout);
    return code;
}

int CFuzzRunner::Replay(const std::vector<std::wstring>& files)
{
    // Makes Execute report the target's known fault too, so replaying a saved "known" input shows
    // it.
    m_replaying = true;
    InstallGuards();
    g.target = m_target.name;
    g.findingsDir = m_options.findingsDir;
    g.timeoutMs = m_options.timeoutSeconds * 1000;
    for (const std::wstring& file : files) {
        std::string data;
        if (!FuzzReadFile(file, data)) {
            fprintf(stderr, "cannot read %ls\n", file.c_str());
            return FUZZ_EXIT_USAGE;
        }
        // Sized per file, as a replayed input may be longer than the target's maxLen. An empty
        // file still asks for one byte.
        if (!g_input.Reserve(std::max<size_t>(data.size(), 1)))
            return FUZZ_EXIT_USAGE;
        // The first finding ends the replay with its exit code, and the files after it are not
        // run.
        if (int code = Execute(data))
            return code;
        if (m_options.leakRepeats)
            if (int code = LeakCheck({data}))
                return code;
        printf("%ls: ok\n", file.c_str());
    }
    return FUZZ_EXIT_OK;
}
