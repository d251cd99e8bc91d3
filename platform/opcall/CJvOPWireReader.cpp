/*
 * Decodes little-endian fields one after another from a buffer it does not own, which must outlive
 * it. The reads advance through Take, so m_pos cannot pass m_size. After a failure Take refuses
 * everything, so a chain of reads can be judged by its last result.
 */
#include "CJvOPWireReader.h"

#include <string.h>

#include "JvOPWireTypes.h"

bool CJvOPWireReader::Take(size_t cb, const BYTE** at)
{
    // Compared with what is left, because m_pos + cb could wrap for a huge cb.
    if (m_failed || cb > m_size - m_pos) {
        m_failed = true;
        return false;
    }
    *at = m_data + m_pos;
    m_pos += cb;
    return true;
}

bool CJvOPWireReader::Bytes(void* out, size_t cb)
{
    const BYTE* at;
    if (!Take(cb, &at)) return false;
    memcpy(out, at, cb);
    return true;
}

bool CJvOPWireReader::U16(WORD* v)
{
    const BYTE* at;
    if (!Take(2, &at)) return false;
    *v = WORD(at[0] | (at[1] << 8));
    return true;
}

bool CJvOPWireReader::U32(DWORD* v)
{
    const BYTE* at;
    if (!Take(4, &at)) return false;
    *v = DWORD(at[0]) | (DWORD(at[1]) << 8) | (DWORD(at[2]) << 16) | (DWORD(at[3]) << 24);
    return true;
}

bool CJvOPWireReader::U64(ULONGLONG* v)
{
    // The low half comes first.
    DWORD lo, hi;
    if (!U32(&lo) || !U32(&hi)) return false;
    *v = (ULONGLONG(hi) << 32) | lo;
    return true;
}

bool CJvOPWireReader::Text(std::wstring* text, size_t maxChars)
{
    DWORD cch;
    if (!U32(&cch)) return false;
    const BYTE* at;
    // The count is checked against what is left before anything is allocated.
    if (cch > maxChars || cch > (m_size - m_pos) / 2 || !Take(size_t(cch) * 2, &at)) {
        m_failed = true;
        return false;
    }
    // Dividing the bytes left by two keeps the check free of overflow: with 10 left, a count of 5
    // passes and 6 fails.
    text->resize(cch);
    for (DWORD i = 0; i < cch; ++i) (*text)[i] = wchar_t(at[2 * i] | (at[2 * i + 1] << 8));
    return true;
}

bool CJvOPWireReader::Value(VARIANT* v)
{
    VariantInit(v);
    WORD vt;
    return U16(&vt) && ValueOf(vt, v);
}

bool CJvOPWireReader::ValueOf(VARTYPE vt, VARIANT* v)
{
    // Makes v empty first, so the caller can clear it after a failure too.
    VariantInit(v);
    if (!JvOPWire::IsCarriedValueType(vt)) {
        m_failed = true;
        return false;
    }
    if (vt == VT_BSTR) {
        DWORD cch;
        const BYTE* at;
        if (!U32(&cch)) return false;
        if (cch > (m_size - m_pos) / 2 || !Take(size_t(cch) * 2, &at)) {
            m_failed = true;
            return false;
        }
        // Allocates cch characters plus a terminator; the copy below fills them, embedded zeros
        // included.
        BSTR s = SysAllocStringLen(nullptr, cch);
        if (!s) {
            m_failed = true;
            return false;
        }
        memcpy(s, at, size_t(cch) * 2);
        v->vt = VT_BSTR;
        v->bstrVal = s;
        return true;
    }
    size_t cb = JvOPWire::ScalarSize(vt);
    if (cb && !Bytes(&v->bVal, cb)) return false;
    // Set last, so a failed read leaves v empty. A type of size 0 carries no bytes.
    v->vt = vt;
    return true;
}
