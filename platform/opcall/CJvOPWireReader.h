// Reads the fields of one received frame. Every read checks what is left: a field that would pass the
// end fails and marks the reader failed, so a short or forged frame is refused whole.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

class CJvOPWireReader {
public:
    CJvOPWireReader(const BYTE* data, size_t cb) : m_data(data), m_size(cb) {}

    bool U16(WORD* v);
    bool U32(DWORD* v);
    bool U64(ULONGLONG* v);
    bool Bytes(void* out, size_t cb);
    bool Text(std::wstring* text, size_t maxChars);
    // A by-value VARIANT as the writer's Value wrote it; BSTRs are allocated (the caller clears v).
    bool Value(VARIANT* v);
    // The same after the type was read.
    bool ValueOf(VARTYPE vt, VARIANT* v);
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_pos == m_size; }

private:
    bool Take(size_t cb, const BYTE** at);

    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};
