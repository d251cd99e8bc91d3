// Edge coverage of the code built with -fsanitize-coverage=trace-pc: every instrumented block calls
// __sanitizer_cov_trace_pc, which marks the (previous block, this block) pair in a hashed map.
#pragma once

#include <stddef.h>

namespace FuzzCoverage {
// Clears the map before one execution.
void Reset();
// After an execution: whether it reached a pair, or a new hit-count class of a pair, never seen
// before; what it reached is merged into what was seen.
bool MergeNew();
// Forgets what was seen (a new target starts afresh).
void ForgetSeen();
// Pairs seen so far (zero when the program holds no instrumented code).
size_t SeenEdges();
}
