// CJvCommPack: builds and reads binary packets. Fields follow one another in call order without padding;
// with JVCOMMPACK_BIGENDIAN (flag 1) words and double words are big-endian, else little-endian.
//
// Writing: Add* append to the output; AddBufLenWord writes a 16-bit length and then the bytes.
// GetBufferOut gives the output. Reset starts a new output (and forgets the input), but the bytes of the
// previous output stay where GetBufferOut showed them until the next Reset or the end of the object, so
// a packet taken out before Reset may be added to the new one.
// Reading: SetBufferIn copies a packet; Get* read from the front. A read that finds too few bytes
// answers 0 and leaves the read position where it was.
#pragma once

#include <windows.h>

#include "jv/JvData.h"
#include "lorrel/LorrelApi.h"

#define JVCOMMPACK_BIGENDIAN 0x01

class LORREL_API CJvCommPack
{
public:
    explicit CJvCommPack(DWORD dwFlags = 0);
    ~CJvCommPack();

    void SetFlags(DWORD dwFlags);
    DWORD GetFlags() const;

    BOOL AddByte(BYTE value);
    BOOL AddWord(WORD value);
    BOOL AddDWord(DWORD value);
    BOOL AddBuf(const void* pv, DWORD cb);
    BOOL AddBufLenWord(const void* pv, DWORD cb); // FALSE when cb > 65535
    // The output: its bytes (null while empty) and size.
    const BYTE* GetBufferOut(DWORD* pcb) const;
    DWORD GetOutSize() const;
    // The output as a new buffer (a copy).
    HRESULT GetBufferOut(IJvBuffer** ppBuffer) const;
    void Reset();

    BOOL SetBufferIn(const void* pv, DWORD cb);
    BOOL GetByte(BYTE* pValue);
    BOOL GetWord(WORD* pValue);
    BOOL GetDWord(DWORD* pValue);
    BOOL GetBuf(void* pv, DWORD cb); // exactly cb bytes
    // A 16-bit length and that many bytes; FALSE when they are not all there or do not fit cbMax.
    BOOL GetBufLenWord(void* pv, DWORD cbMax, WORD* pcb);
    DWORD GetReadPos() const;
    DWORD GetRemaining() const;

private:
    CJvCommPack(const CJvCommPack&) = delete;
    CJvCommPack& operator=(const CJvCommPack&) = delete;
    BOOL Grow(DWORD cbMore);

    DWORD m_dwFlags;
    BYTE* m_pOut;
    DWORD m_cbOut;
    DWORD m_cbOutCap;
    BYTE* m_pRetired;
    BYTE* m_pIn;
    DWORD m_cbIn;
    DWORD m_posIn;
};
