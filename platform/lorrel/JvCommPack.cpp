/*
 * Builds a packet in a growing output block and reads values from a private copy of an input
 * block. The two sides have separate buffers and share only the flags, which choose the byte order
 * of words and double words at the moment of each call. Every Add method ends in AddBuf and every
 * Get method for data in GetBuf, so the bounds are checked there. A failed read leaves the read
 * position where it was.
 */
#include "lorrel/JvCommPack.h"

#include "atl/ComPtr.h"

#include <stdlib.h>
#include <string.h>

CJvCommPack::CJvCommPack(DWORD dwFlags)
    : m_dwFlags(dwFlags), m_pOut(nullptr), m_cbOut(0), m_cbOutCap(0), m_pRetired(nullptr), m_pIn(nullptr),
      m_cbIn(0), m_posIn(0)
{
}

CJvCommPack::~CJvCommPack()
{
    free(m_pOut);
    free(m_pRetired);
    free(m_pIn);
}

void CJvCommPack::SetFlags(DWORD dwFlags)
{
    m_dwFlags = dwFlags;
}
DWORD CJvCommPack::GetFlags() const
{
    return m_dwFlags;
}

BOOL CJvCommPack::Grow(DWORD cbMore)
{
    // m_cbOut never exceeds 0x7FFFFFFF, so neither this subtraction nor the sum below can wrap.
    if (cbMore > 0x7FFFFFFF - m_cbOut)
        return FALSE;
    DWORD need = m_cbOut + cbMore;
    if (need <= m_cbOutCap)
        return TRUE;
    DWORD cap = m_cbOutCap ? m_cbOutCap : 64;
    // Doubling keeps repeated small adds cheap: a need of 200 takes the capacity from 64 to 128 to
    // 256. Near the limit it takes the exact need, as doubling would overflow.
    while (cap < need)
        cap = cap > 0x3FFFFFFF ? need : cap * 2;
    // When realloc fails the old block stays valid, so the members change only after success.
    BYTE* p = static_cast<BYTE*>(realloc(m_pOut, cap));
    if (!p)
        return FALSE;
    m_pOut = p;
    m_cbOutCap = cap;
    return TRUE;
}

BOOL CJvCommPack::AddByte(BYTE value)
{
    return AddBuf(&value, 1);
}

BOOL CJvCommPack::AddWord(WORD value)
{
    BYTE b[2];
    if (m_dwFlags & JVCOMMPACK_BIGENDIAN)
    {
        b[0] = BYTE(value >> 8);
        b[1] = BYTE(value);
    }
    else
    {
        b[0] = BYTE(value);
        b[1] = BYTE(value >> 8);
    }
    return AddBuf(b, 2);
}

BOOL CJvCommPack::AddDWord(DWORD value)
{
    BYTE b[4];
    for (int i = 0; i < 4; ++i)
    {
        // For 0x11223344 the big-endian shifts 24, 16, 8, 0 give 11 22 33 44; the little-endian
        // ones give 44 33 22 11.
        int shift = (m_dwFlags & JVCOMMPACK_BIGENDIAN) ? 8 * (3 - i) : 8 * i;
        b[i] = BYTE(value >> shift);
    }
    return AddBuf(b, 4);
}

BOOL CJvCommPack::AddBuf(const void* pv, DWORD cb)
{
    if (cb == 0)
        return TRUE;
    if (!pv)
        return FALSE;
    // The source may lie in our own output block, which Grow can move.
    const BYTE* src = static_cast<const BYTE*>(pv);
    BYTE* copy = nullptr;
    if (m_pOut && src >= m_pOut && src < m_pOut + m_cbOutCap)
    {
        copy = static_cast<BYTE*>(malloc(cb));
        if (!copy)
            return FALSE;
        memcpy(copy, src, cb);
        src = copy;
    }
    BOOL ok = Grow(cb);
    if (ok)
    {
        memcpy(m_pOut + m_cbOut, src, cb);
        m_cbOut += cb;
    }
    free(copy);
    return ok;
}

BOOL CJvCommPack::AddBufLenWord(const void* pv, DWORD cb)
{
    if (cb > 0xFFFF || (!pv && cb))
        return FALSE;
    // If the data cannot be added, the length word already written is dropped again, so no length
    // without its data stays in the packet.
    DWORD mark = m_cbOut;
    if (!AddWord(WORD(cb)))
        return FALSE;
    if (!AddBuf(pv, cb))
    {
        m_cbOut = mark;
        return FALSE;
    }
    return TRUE;
}

// Lends the live block, or null when it is empty. A later add may move the block, so fetch the
// pointer again after adding.
const BYTE* CJvCommPack::GetBufferOut(DWORD* pcb) const
{
    if (pcb)
        *pcb = m_cbOut;
    return m_cbOut ? m_pOut : nullptr;
}

DWORD CJvCommPack::GetOutSize() const
{
    return m_cbOut;
}

HRESULT CJvCommPack::GetBufferOut(IJvBuffer** ppBuffer) const
{
    if (!ppBuffer)
        return E_POINTER;
    *ppBuffer = nullptr;
    atl::CComPtr<IJvBuffer> b;
    HRESULT hr = Util::Data::CreateJvBuffer(&b);
    if (FAILED(hr))
        return hr;
    hr = b->SetData(m_pOut, m_cbOut);
    if (FAILED(hr))
        return hr;
    *ppBuffer = b.Detach();
    // The caller now owns the reference; on the failure paths above, b releases it and *ppBuffer
    // stays null.
    return S_OK;
}

void CJvCommPack::Reset()
{
    // The old output stays readable until the next Reset (see the header).
    free(m_pRetired);
    m_pRetired = m_pOut;
    m_pOut = nullptr;
    m_cbOut = m_cbOutCap = 0;
    free(m_pIn);
    m_pIn = nullptr;
    m_cbIn = m_posIn = 0;
}

BOOL CJvCommPack::SetBufferIn(const void* pv, DWORD cb)
{
    if (!pv && cb)
        return FALSE;
    BYTE* p = nullptr;
    if (cb)
    {
        // The new copy is made before the old input is freed, so a failure keeps the old input and
        // pv may point into it.
        p = static_cast<BYTE*>(malloc(cb));
        if (!p)
            return FALSE;
        memcpy(p, pv, cb);
    }
    free(m_pIn);
    m_pIn = p;
    m_cbIn = cb;
    m_posIn = 0;
    return TRUE;
}

BOOL CJvCommPack::GetBuf(void* pv, DWORD cb)
{
    // m_posIn never passes m_cbIn, so the difference is the unread rest; adding cb to the position
    // instead could wrap.
    if (cb > m_cbIn - m_posIn)
        return FALSE;
    if (cb == 0)
        return TRUE;
    if (!pv)
        return FALSE;
    memcpy(pv, m_pIn + m_posIn, cb);
    m_posIn += cb;
    return TRUE;
}

BOOL CJvCommPack::GetByte(BYTE* pValue)
{
    return pValue && GetBuf(pValue, 1);
}

BOOL CJvCommPack::GetWord(WORD* pValue)
{
    BYTE b[2];
    if (!pValue || !GetBuf(b, 2))
        return FALSE;
    *pValue = (m_dwFlags & JVCOMMPACK_BIGENDIAN) ? WORD((b[0] << 8) | b[1]) : WORD(b[0] | (b[1] << 8));
    return TRUE;
}

BOOL CJvCommPack::GetDWord(DWORD* pValue)
{
    BYTE b[4];
    if (!pValue || !GetBuf(b, 4))
        return FALSE;
    DWORD v = 0;
    for (int i = 0; i < 4; ++i)
    {
        int shift = (m_dwFlags & JVCOMMPACK_BIGENDIAN) ? 8 * (3 - i) : 8 * i;
        // Widened before the shift, because a byte of 0x80 or more moved up by 24 would reach the
        // sign bit of an int.
        v |= DWORD(b[i]) << shift;
    }
    *pValue = v;
    return TRUE;
}

BOOL CJvCommPack::GetBufLenWord(void* pv, DWORD cbMax, WORD* pcb)
{
    DWORD mark = m_posIn;
    WORD len = 0;
    if (!GetWord(&len))
        return FALSE;
    // A record that does not fit is left unread, length word included, so the caller can retry
    // with a larger buffer.
    if (len > cbMax || len > m_cbIn - m_posIn || (!pv && len))
    {
        m_posIn = mark;
        return FALSE;
    }
    GetBuf(pv, len);
    if (pcb)
        *pcb = len;
    return TRUE;
}

DWORD CJvCommPack::GetReadPos() const
{
    return m_posIn;
}
DWORD CJvCommPack::GetRemaining() const
{
    return m_cbIn - m_posIn;
}
