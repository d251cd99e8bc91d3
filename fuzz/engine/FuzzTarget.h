// A fuzz target: one parser of outside input driven with arbitrary bytes, its seeds and its word list.
// Targets register themselves with FUZZ_TARGET; the engine (CFuzzRunner) finds them by name.
//
// A new parser gets its target in the program of its layer (fuzz/targets/*Targets.cpp, one program per
// CMake entry in fuzz/CMakeLists.txt): the function feeds the bytes to the parser as its callers do;
// where the parser has a writer it checks the round trip with FUZZ_CHECK; seeds come from the system's
// own writers; the words are the format's magic numbers, tags and type codes. The test run then runs it
// for a few seconds, and scripts/fuzz NAME SECONDS as long as asked.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

typedef int (*PFN_FUZZ_TARGET)(const uint8_t* data, size_t size);
typedef void (*PFN_FUZZ_SEEDS)(std::vector<std::string>& seeds);

// A fault the engine knows about and another change is mending: the target's input that shows it is
// kept, and the run goes on, instead of ending as a finding.
enum FuzzKnownFault {
    FUZZ_KNOWN_NONE = 0,
    FUZZ_KNOWN_BAD_ALLOC = 1,  // std::bad_alloc escapes the parser on a huge declared size
};

struct FuzzTargetInfo {
    const char* name;
    PFN_FUZZ_TARGET run;
    PFN_FUZZ_SEEDS seeds;           // made by the system's own writers where it has them
    std::vector<std::string> words; // tokens of the format, inserted and overwritten by the mutator
    size_t maxLen;                  // longest input the mutator makes
    int knownFault;                 // FuzzKnownFault
};

// The registry of the program's targets, in registration order.
std::vector<FuzzTargetInfo>& FuzzTargets();

struct FuzzTargetRegistrar {
    explicit FuzzTargetRegistrar(const FuzzTargetInfo& info) { FuzzTargets().push_back(info); }
};

#define FUZZ_CONCAT2(a, b) a##b
#define FUZZ_CONCAT(a, b) FUZZ_CONCAT2(a, b)
#define FUZZ_TARGET(...) static FuzzTargetRegistrar FUZZ_CONCAT(s_fuzzTarget, __LINE__)(FuzzTargetInfo{__VA_ARGS__})

// A wrong result (a failed round trip, a broken promise of the parser): the input is saved like a
// crash's and the run ends with its own exit code.
[[noreturn]] void FuzzFail(const char* file, int line, const char* what);
#define FUZZ_CHECK(cond)                                   \
    do {                                                   \
        if (!(cond))                                       \
            FuzzFail(__FILE__, __LINE__, #cond);           \
    } while (0)

// The input read as UTF-8 text (invalid sequences become U+FFFD; NUL bytes stay).
std::wstring FuzzText(const uint8_t* data, size_t size);

// The input as UTF-8 text cut into lines at '\n' (one line at least; a line ends at its first NUL).
std::vector<std::wstring> FuzzLines(const uint8_t* data, size_t size);

// A word list entry from a string literal that may hold NUL bytes.
template <size_t N>
std::string FuzzWord(const char (&text)[N])
{
    return std::string(text, N - 1);
}
