// One typed value of a node or an array (internal). Owns what it points at: strings and binaries by
// copy, nodes, arrays and interfaces by one reference.
#pragma once

#include "jv/JvData.h"

class CJvDataNode;
class CJvDataArray;

// Bytes of a string, name or binary value; strings keep a zero terminator after the bytes. Never
// changed once made, so values may share them: refs counts the holders.
struct JvBytes {
    LONG refs;
    DWORD cb;
    BYTE data[1];
};

// One more holder of b; lets one go (the last frees the bytes). Null does nothing.
void JvBytesHold(JvBytes* b);
void JvBytesRelease(JvBytes* b);

struct JvItf {
    IID iid;
    IUnknown* unk;
};

// Packed to four bytes (12 in all): a node's entry is its key and its value, 16 bytes.
#pragma pack(push, 4)
struct JvValue {
    BYTE type;
    union {
        DWORD u;          // BOOL, char, BYTE, WORD, DWORD, int (kept at the getter's width, sign-extended for char)
        double d;
        GUID* guid;
        JvBytes* bytes;   // string, name (UTF-16), binary
        JvItf* itf;
        CJvDataNode* node;
        CJvDataArray* array;
    };

    JvValue() : type(JVDT_NONE), d(0) {}
    JvValue(JvValue&& o) noexcept : type(o.type), d(o.d) { o.type = JVDT_NONE; o.d = 0; }
    JvValue& operator=(JvValue&& o) noexcept;
    JvValue(const JvValue&) = delete;
    JvValue& operator=(const JvValue&) = delete;
    ~JvValue() { Clear(); }

    void Clear();

    // Setters: false when out of memory (the value is then empty).
    void SetScalar(BYTE t, DWORD v) { Clear(); type = t; u = v; }
    void SetDouble(double v) { Clear(); type = JVDT_DOUBLE; d = v; }
    bool SetGuid(const GUID& g);
    bool SetText(BYTE t, const void* p, DWORD chars);      // JVDT_STRING or JVDT_NAME; p need not be aligned
    bool SetBinary(const void* p, DWORD cb);
    // Holds b (not null) with the values already holding it: t is JVDT_STRING or JVDT_NAME for bytes
    // made as text (they end with the terminator), JVDT_BINARY for any.
    void ShareBytes(BYTE t, JvBytes* b);
    bool SetInterface(REFIID iid, IUnknown* unk);
    void SetNode(CJvDataNode* n);     // takes a new reference
    void SetArray(CJvDataArray* a);   // takes a new reference

    // Text of a string or name value.
    const wchar_t* Text() const { return bytes ? (const wchar_t*)bytes->data : L""; }
    DWORD TextLength() const { return bytes ? bytes->cb / 2 : 0; }

    // Conversions for the getters (no change to the value).
    bool ToInt64(long long* out) const;
    bool ToDouble(double* out) const;
    bool ToGuid(GUID* out) const;
    bool ToBool(BOOL* out) const;

    // Copy: deep for nodes and arrays (false past the depth limit or when out of memory), shared interface.
    bool CopyFrom(const JvValue& src, int depth);
};
#pragma pack(pop)

// Reads a text that is one number as the getters accept it.
namespace JvValueUtil {
bool ParseNumber(const wchar_t* p, DWORD n, long long* outInt, double* outDouble, bool* isInt);
}
