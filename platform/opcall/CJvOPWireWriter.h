// Builds one frame of the call channel: a 32-bit length, then the fields in little-endian order.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

class CJvOPWireWriter {
public:
    explicit CJvOPWireWriter(DWORD kind);

    void U16(WORD v);
    void U32(DWORD v);
    void U64(ULONGLONG v);
    void Bytes(const void* data, size_t cb);
    // A count of UTF-16 units, then the units.
    void Text(LPCWSTR text, size_t cch);
    void Text(LPCWSTR text);
    // A VARIANT of a by-value type: its type, then its value. false for a type the channel does not carry.
    bool Value(const VARIANT& v);
    // An argument: by value as Value; by reference its type, then the value it points to.
    bool Argument(const VARIANT& v);

    // The frame with its length filled in; false when it would pass the frame limit.
    bool Finish(std::vector<BYTE>* frame);

private:
    std::vector<BYTE> m_bytes;
};
