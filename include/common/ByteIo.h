// Little-endian readers of byte buffers, and a write of a whole buffer to a file handle.
#pragma once

#include <windows.h>

#include <stdint.h>

inline uint16_t Le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Writes all n bytes, looping over short writes; false when a write fails or writes nothing.
inline bool WriteAll(HANDLE h, const uint8_t *p, DWORD n)
{
    while (n) {
        DWORD done = 0;
        if (!WriteFile(h, p, n, &done, nullptr) || done == 0)
            return false;
        p += done;
        n -= done;
    }
    return true;
}
