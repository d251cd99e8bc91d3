// Reference-count arithmetic of COM objects: plain for objects used by one thread only, interlocked
// for objects that may be released on any thread.
#pragma once
#include <windows.h>

namespace atl {

class CComSingleThreadModel {
public:
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(++*p); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
};

class CComMultiThreadModel {
public:
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(::InterlockedIncrement(p)); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(::InterlockedDecrement(p)); }
};

// Apartment objects can still be released from another thread by a careless client; the interlocked
// count costs next to nothing, so it is the default.
typedef CComMultiThreadModel CComObjectThreadModel;

}  // namespace atl
