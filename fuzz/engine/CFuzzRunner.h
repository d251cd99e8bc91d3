// Runs one target: its seeds and saved corpus first, then mutated inputs for as long as asked, guided by
// edge coverage where the parser is instrumented; afterwards a committed-memory check over many repeats
// of single inputs. A crash (vectored exception handler), a hang (watchdog thread), a leak, a failed
// check or an escaping C++ exception saves the input that caused it and ends the process with its code.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "FuzzTarget.h"

enum FuzzExitCode {
    FUZZ_EXIT_OK = 0,
    FUZZ_EXIT_USAGE = 2,
    FUZZ_EXIT_CRASH = 70,
    FUZZ_EXIT_HANG = 71,
    FUZZ_EXIT_LEAK = 72,
    FUZZ_EXIT_CHECK = 73,
    FUZZ_EXIT_EXCEPTION = 74,
};

struct FuzzOptions {
    double seconds = 5;            // mutation phase; 0 with runs set: no time limit
    uint64_t runs = 0;             // 0: no limit but the time; else whichever limit comes first
    uint64_t seed = 1;
    unsigned timeoutSeconds = 20;  // one execution longer than this is a hang
    unsigned leakRepeats = 2000;   // per measured round of the leak check; 0 skips it
    size_t leakInputs = 4;         // seeds measured by the leak check
    std::wstring corpusDir;        // empty: the corpus lives in memory only
    std::wstring findingsDir;      // where inputs of findings go (made when needed)
};

class CFuzzRunner {
public:
    CFuzzRunner(const FuzzTargetInfo& target, const FuzzOptions& options);

    // The whole run; returns FUZZ_EXIT_OK or a finding's code (crashes and hangs never return).
    int Run();
    // Each file once, as a reproduction; FUZZ_EXIT_OK when none fails.
    int Replay(const std::vector<std::wstring>& files);

    // Installs the exception handler and starts the watchdog; once per process.
    static void InstallGuards();

private:
    int Execute(const std::string& input);
    int LeakCheck(const std::vector<std::string>& inputs);
    void LoadCorpus(std::vector<std::string>& corpus);
    void SaveToCorpus(const std::string& input);

    const FuzzTargetInfo& m_target;
    FuzzOptions m_options;
    uint64_t m_knownFaults;
    bool m_replaying;  // a replay shows known faults too
};

// Committed private memory of the process, in bytes.
size_t FuzzCommittedBytes();
// A folder of this process for the files targets need (made on first use, removed at exit).
const std::wstring& FuzzScratchDir();
bool FuzzWriteFile(const std::wstring& path, const void* data, size_t size);
bool FuzzReadFile(const std::wstring& path, std::string& data);
// Runs a program and waits for it; its exit code, or -1 when it cannot start. quiet: its output is dropped.
int FuzzRunChild(const std::wstring& commandLine, bool quiet);
