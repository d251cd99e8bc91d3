// A node's filter of its keys: 64 bits, two of them set for every key it holds, so that a reader asking
// for many names, most of them absent, learns that a name is absent without hashing it or calling the
// node. A name whose two bits are not both set is certainly absent; otherwise ask the node.
//
// The bits of a key depend only on its first six code units (fewer when it is shorter or holds a zero
// earlier), so they cost no pass over a long name; names that share those six differ in the node.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "jv/JvApi.h"
#include "jv/JvData.h"

typedef unsigned long long JvKeyFilter;

inline JvKeyFilter JvKeyFilterBits(const wchar_t *name, size_t length = static_cast<size_t>(-1))
{
    const size_t kFilterChars = 6;
    unsigned h = 0x2A;
    for (size_t i = 0; i < kFilterChars && i < length && name[i]; ++i)
        h = h * 31u + static_cast<unsigned>(name[i]);
    return (1ull << ((h * 0x9E3779B1u) >> 26)) | (1ull << ((h * 0x85EBCA6Bu) >> 26));
}

inline bool JvKeyFilterMayHold(JvKeyFilter filter, JvKeyFilter bits) { return (filter & bits) == bits; }

namespace Util {
namespace Data {

// The filter of a node made by this library (null for any other implementation, or a node of
// another module's copy). The filter stays valid for the node's life and follows every change of its
// keys; like the node's content it is used from one thread at a time.
JV_API const JvKeyFilter *GetKeyFilter(IJvDataRead *node);

} // namespace Data
} // namespace Util
