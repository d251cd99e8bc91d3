/*
 * Turns one message into a flat byte vector. Numbers are pushed lowest byte first, and strings,
 * scalars and VARIANTs are all reduced to such pushes. The constructor claims the first four
 * bytes, so fields are added in wire order and Finish comes last, since it patches those bytes and
 * swaps the vector out to the caller.
 */
#include "CJvOPWireWriter.h"

#include <string.h>

#include "JvOPWireTypes.h"
#include "mirrane/JvOPCall.h"

CJvOPWireWriter::CJvOPWireWriter(DWORD kind)
{
    m_bytes.reserve(64);
    U32(0);  // the length, filled in by Finish
    U32(kind);
}

void CJvOPWireWriter::U16(WORD v)
{
    m_bytes.push_back(BYTE(v));
    m_bytes.push_back(BYTE(v >> 8));
}

void CJvOPWireWriter::U32(DWORD v)
{
    for (int i = 0; i < 4; ++i) m_bytes.push_back(BYTE(v >> (8 * i)));
}

void CJvOPWireWriter::U64(ULONGLONG v)
{
    for (int i = 0; i < 8; ++i) m_bytes.push_back(BYTE(v >> (8 * i)));
}

void CJvOPWireWriter::Bytes(const void* data, size_t cb)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    m_bytes.insert(m_bytes.end(), p, p + cb);
}

void CJvOPWireWriter::Text(LPCWSTR text, size_t cch)
{
    U32(DWORD(cch));
    for (size_t i = 0; i < cch; ++i) U16(WORD(text[i]));
}

void CJvOPWireWriter::Text(LPCWSTR text)
{
    Text(text ? text : L"", text ? wcslen(text) : 0);
}

static void PutScalar(CJvOPWireWriter& w, VARTYPE vt, const void* p)
{
    size_t cb = JvOPWire::ScalarSize(vt);
    BYTE bytes[8] = {};
    memcpy(bytes, p, cb);
    w.Bytes(bytes, cb);  // x86 is little-endian: the value's own bytes are its wire form
}

// The type is checked before the first push, so a refused VARIANT leaves the frame as it was.
bool CJvOPWireWriter::Value(const VARIANT& v)
{
    VARTYPE vt = v.vt;
    if (!JvOPWire::IsCarriedValueType(vt)) return false;
    U16(vt);
    if (vt == VT_BSTR) {
        Text(v.bstrVal, v.bstrVal ? SysStringLen(v.bstrVal) : 0);
    } else if (vt != VT_EMPTY && vt != VT_NULL) {
        // The scalar members of a VARIANT share one address, so bVal's address serves for each of
        // them.
        PutScalar(*this, vt, &v.bVal);
    }
    return true;
}

bool CJvOPWireWriter::Argument(const VARIANT& v)
{
    if (!(v.vt & VT_BYREF)) return Value(v);
    if (!JvOPWire::IsCarriedRefType(v.vt) || !v.byref) return false;
    VARTYPE base = v.vt & ~VT_BYREF;
    U16(v.vt);
    if (base == VT_VARIANT) return Value(*v.pvarVal);
    PutScalar(*this, base, v.byref);
    return true;
}

bool CJvOPWireWriter::Finish(std::vector<BYTE>* frame)
{
    // The length leaves out its own four bytes: a frame holding just the kind has 8 bytes and
    // length 4.
    size_t body = m_bytes.size() - 4;
    if (body > JV_OPCALL_MAX_FRAME) return false;
    for (int i = 0; i < 4; ++i) m_bytes[i] = BYTE(DWORD(body) >> (8 * i));
    frame->swap(m_bytes);
    return true;
}
