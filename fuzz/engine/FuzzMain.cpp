// The fuzz program of one group of targets:
//   --list                         the targets
//   --smoke SECONDS                every target for SECONDS, fixed seed, a short leak check (the test run)
//   --target NAME [--seconds S] [--runs N] [--seed N] [--corpus DIR] [--timeout S] [--leak-repeats N]
//   --target NAME [--leak-repeats N] --replay FILE...   each file once (and its leak check when asked)
//   --target NAME --minimize FILE --out FILE   the shortest input found that ends the same way
// --findings DIR names where the inputs of findings go (default: the current folder).
#include <windows.h>
#include <ole2.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "CFuzzRunner.h"

namespace {

const double kSmokeSeconds = 2;
const unsigned kSmokeLeakRepeats = 100;
const size_t kSmokeLeakInputs = 1;

const FuzzTargetInfo* FindTarget(const std::wstring& name)
{
    for (const FuzzTargetInfo& t : FuzzTargets()) {
        std::wstring n;
        for (const char* p = t.name; *p; ++p)
            n += wchar_t(*p);
        if (n == name)
            return &t;
    }
    return nullptr;
}

int Usage()
{
    fprintf(stderr, "usage: --list | --smoke SECONDS | --target NAME [--seconds S] [--runs N] [--seed N] [--corpus DIR]\n"
                    "       [--timeout S] [--leak-repeats N] [--findings DIR] [--replay FILE... | --minimize FILE --out FILE]\n");
    return FUZZ_EXIT_USAGE;
}

// The exit code of this program replaying one file in a child process.
int ReplayInChild(const std::wstring& target, const std::wstring& file, const std::wstring& findings)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return FuzzRunChild(L"\"" + std::wstring(self) + L"\" --target " + target + L" --findings \"" + findings + L"\" --replay \"" + file + L"\"", true);
}

// Removes ever smaller blocks while the child still ends with the same code.
int Minimize(const std::wstring& target, const std::wstring& in, const std::wstring& out)
{
    std::string data;
    if (!FuzzReadFile(in, data))
        return Usage();
    std::wstring scratch = FuzzScratchDir();
    std::wstring candidateFile = scratch + L"\\candidate.bin";
    std::wstring findings = scratch + L"\\findings";
    int expected = ReplayInChild(target, in, findings);
    if (expected == FUZZ_EXIT_OK || expected == FUZZ_EXIT_USAGE || expected < 0) {
        fprintf(stderr, "the input does not fail (exit code %d)\n", expected);
        return FUZZ_EXIT_USAGE;
    }
    for (size_t chunk = data.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at < data.size();) {
            std::string candidate = data.substr(0, at) + data.substr(std::min(data.size(), at + chunk));
            FuzzWriteFile(candidateFile, candidate.data(), candidate.size());
            if (ReplayInChild(target, candidateFile, findings) == expected)
                data.swap(candidate);
            else
                at += chunk;
        }
    }
    FuzzWriteFile(out, data.data(), data.size());
    printf("minimized to %u bytes (exit code %d): %ls\n", unsigned(data.size()), expected, out.c_str());
    return FUZZ_EXIT_OK;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    OleInitialize(nullptr);
    std::wstring targetName, minimize, out;
    std::vector<std::wstring> replay;
    bool list = false, smoke = false, leakGiven = false;
    FuzzOptions options;
    double smokeSeconds = kSmokeSeconds;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool more = i + 1 < argc;
        if (a == L"--list")
            list = true;
        else if (a == L"--smoke" && more)
            smoke = true, smokeSeconds = _wtof(argv[++i]);
        else if (a == L"--target" && more)
            targetName = argv[++i];
        else if (a == L"--seconds" && more)
            options.seconds = _wtof(argv[++i]);
        else if (a == L"--runs" && more)
            options.runs = _wcstoui64(argv[++i], nullptr, 10);
        else if (a == L"--seed" && more)
            options.seed = _wcstoui64(argv[++i], nullptr, 10);
        else if (a == L"--timeout" && more)
            options.timeoutSeconds = unsigned(_wtoi(argv[++i]));
        else if (a == L"--leak-repeats" && more)
            options.leakRepeats = unsigned(_wtoi(argv[++i])), leakGiven = true;
        else if (a == L"--corpus" && more)
            options.corpusDir = argv[++i];
        else if (a == L"--findings" && more)
            options.findingsDir = argv[++i];
        else if (a == L"--minimize" && more)
            minimize = argv[++i];
        else if (a == L"--out" && more)
            out = argv[++i];
        else if (a == L"--replay") {
            while (i + 1 < argc)
                replay.push_back(argv[++i]);
        } else
            return Usage();
    }

    if (list) {
        for (const FuzzTargetInfo& t : FuzzTargets())
            printf("%s\n", t.name);
        return FUZZ_EXIT_OK;
    }
    if (smoke) {
        options.seconds = smokeSeconds;
        options.leakRepeats = kSmokeLeakRepeats;
        options.leakInputs = kSmokeLeakInputs;
        for (const FuzzTargetInfo& t : FuzzTargets()) {
            CFuzzRunner runner(t, options);
            if (int code = runner.Run())
                return code;
        }
        return FUZZ_EXIT_OK;
    }
    const FuzzTargetInfo* target = FindTarget(targetName);
    if (!target) {
        fprintf(stderr, "no target \"%ls\" here\n", targetName.c_str());
        return Usage();
    }
    if (!minimize.empty())
        return out.empty() ? Usage() : Minimize(targetName, minimize, out);
    CFuzzRunner runner(*target, options);
    if (!replay.empty()) {
        // A replay checks for leaks only when asked to.
        if (!leakGiven)
            options.leakRepeats = 0;
        CFuzzRunner replayer(*target, options);
        return replayer.Replay(replay);
    }
    return runner.Run();
}
