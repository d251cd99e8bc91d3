// Not itself instrumented: the callback must not call itself.
#include "FuzzCoverage.h"

#include <stdint.h>
#include <string.h>

namespace {

const size_t kMapSize = 1u << 16;
uint8_t g_map[kMapSize];
uint8_t g_seen[kMapSize];  // per pair: the hit-count classes seen (one bit each)
uintptr_t g_prev;
size_t g_seenEdges;

// Hit counts fall into classes 1, 2, 3, 4-7, 8-15, 16-31, 32-127, 128+; a new class is new behaviour
// (a loop that runs longer) without every count being new.
uint8_t CountClass(uint8_t count)
{
    if (count >= 128) return 0x80;
    if (count >= 32) return 0x40;
    if (count >= 16) return 0x20;
    if (count >= 8) return 0x10;
    if (count >= 4) return 0x08;
    if (count == 3) return 0x04;
    if (count == 2) return 0x02;
    return count ? 0x01 : 0;
}

}  // namespace

extern "C" void __sanitizer_cov_trace_pc(void)
{
    uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    uintptr_t cur = (pc ^ (pc >> 13)) * 2654435761u;
    cur >>= 16;
    size_t slot = (cur ^ g_prev) & (kMapSize - 1);
    if (g_map[slot] != 0xFF)
        g_map[slot]++;
    g_prev = cur >> 1;
}

namespace FuzzCoverage {

void Reset()
{
    memset(g_map, 0, sizeof(g_map));
    g_prev = 0;
}

bool MergeNew()
{
    bool fresh = false;
    const uint32_t* words = reinterpret_cast<const uint32_t*>(g_map);
    for (size_t w = 0; w < kMapSize / 4; ++w) {
        if (!words[w])
            continue;
        for (size_t i = w * 4; i < w * 4 + 4; ++i) {
            uint8_t cls = CountClass(g_map[i]);
            if (cls & ~g_seen[i]) {
                if (!g_seen[i])
                    g_seenEdges++;
                g_seen[i] |= cls;
                fresh = true;
            }
        }
    }
    return fresh;
}

void ForgetSeen()
{
    memset(g_seen, 0, sizeof(g_seen));
    g_seenEdges = 0;
}

size_t SeenEdges()
{
    return g_seenEdges;
}

}  // namespace FuzzCoverage
