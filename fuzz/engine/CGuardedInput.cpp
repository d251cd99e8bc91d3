/*
 * Keeps each input right-aligned in writable pages that are followed by one no-access page.
 * Reserve must succeed before the first Place, which then reuses the same pages for input after
 * input.
 */
#include "CGuardedInput.h"

#include <string.h>

CGuardedInput::CGuardedInput() : m_base(nullptr), m_dataBytes(0) {}

CGuardedInput::~CGuardedInput()
{
    if (m_base)
        VirtualFree(m_base, 0, MEM_RELEASE);
}

bool CGuardedInput::Reserve(size_t maxLen)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192.
    size_t dataBytes = (maxLen + page - 1) / page * page;
    if (!dataBytes)
        dataBytes = page;
    uint8_t* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, dataBytes + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base)
        return false;
    DWORD old = 0;
    if (!VirtualProtect(base + dataBytes, page, PAGE_NOACCESS, &old)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return false;
    }
    // The old block goes only once the new one is complete, so a failed Reserve leaves it usable.
    if (m_base)
        VirtualFree(m_base, 0, MEM_RELEASE);
    m_base = base;
    m_dataBytes = dataBytes;
    return true;
}

const uint8_t* CGuardedInput::Place(const void* data, size_t size)
{
    if (size > m_dataBytes)
        size = m_dataBytes;
    uint8_t* start = m_base + m_dataBytes - size;
    if (size)
        memcpy(start, data, size);
    return start;
}
