// Holds an input so that it ends exactly where a no-access page begins: a read one byte past the end
// faults at once instead of going unnoticed in memory that happens to be readable.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

class CGuardedInput {
public:
    CGuardedInput();
    ~CGuardedInput();
    CGuardedInput(const CGuardedInput&) = delete;
    CGuardedInput& operator=(const CGuardedInput&) = delete;

    // Room for inputs up to maxLen bytes; false when the pages cannot be reserved.
    bool Reserve(size_t maxLen);
    // Copies the input against the guard page and returns where it starts (never null, also for an
    // empty input). size must not exceed the reserved length.
    const uint8_t* Place(const void* data, size_t size);

private:
    uint8_t* m_base;   // the data pages, then one no-access page
    size_t m_dataBytes;
};
