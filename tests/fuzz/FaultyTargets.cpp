// Targets with one planted fault each, for the engine's tests: the fuzz program built from them must
// find each fault and end with its code, leaving the input behind.
#include <windows.h>

#include <stdexcept>
#include <stdlib.h>
#include <string.h>

#include "FuzzTarget.h"

namespace {

const size_t kMaxLen = 256;
const size_t kLeakBytes = 4096;

volatile uint8_t g_sink;
void* volatile g_null;

void Seed(std::vector<std::string>& seeds, const char* text)
{
    seeds.push_back(text);
}

// Reads the byte after the input when it holds a 'Q'.
int OverRead(const uint8_t* data, size_t size)
{
    if (memchr(data, 'Q', size))
        g_sink = data[size];
    return 0;
}

// Writes through a null pointer only when the mutator has made the first byte 0xFF.
int NullWrite(const uint8_t* data, size_t size)
{
    if (size >= 2 && data[0] == 0xFF)
        *static_cast<volatile int*>(g_null) = 1;
    return 0;
}

int Hang(const uint8_t* data, size_t size)
{
    if (size && data[0] == 'H')
        for (;;)
            g_sink = g_sink + 1;
    return 0;
}

int Leak(const uint8_t*, size_t)
{
    g_null = new char[kLeakBytes];
    return 0;
}

int Check(const uint8_t*, size_t size)
{
    FUZZ_CHECK(size < 3);
    return 0;
}

int Throws(const uint8_t*, size_t size)
{
    if (size > 2)
        throw std::runtime_error("planted");
    return 0;
}

int BadAlloc(const uint8_t*, size_t)
{
    throw std::bad_alloc();
}

int Aborts(const uint8_t*, size_t size)
{
    if (size > 2)
        abort();
    return 0;
}

int Clean(const uint8_t* data, size_t size)
{
    std::string copy(reinterpret_cast<const char*>(data), size);
    g_sink = copy.empty() ? 0 : uint8_t(copy[0]);
    return 0;
}

void QSeed(std::vector<std::string>& s) { Seed(s, "abcdefghijQklmnopqrstuvwxyz0123456789"); }
void PlainSeed(std::vector<std::string>& s) { Seed(s, "ab"); }
void HangSeed(std::vector<std::string>& s) { Seed(s, "Hello"); }
void LongSeed(std::vector<std::string>& s) { Seed(s, "abcd"); }

FUZZ_TARGET("overread", OverRead, QSeed, {}, kMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("nullwrite", NullWrite, PlainSeed, {}, kMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("hang", Hang, HangSeed, {}, kMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("leak", Leak, PlainSeed, {}, kMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("check", Check, LongSeed, {}, kMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("throws", Throws, LongSeed, {}, kMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("aborts", Aborts, LongSeed, {}, kMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("known-bad-alloc", BadAlloc, PlainSeed, {}, kMaxLen, FUZZ_KNOWN_BAD_ALLOC);
FUZZ_TARGET("clean", Clean, LongSeed, {"word"}, kMaxLen, FUZZ_KNOWN_NONE);

}  // namespace
