// An MD5 accumulator: bytes, wide texts (their UTF-16LE bytes) and narrow texts in, one digest out.
#pragma once

#include "common/Md5.h"

#include "EngineMfc.h"

class CHashGenerator
{
public:
    CHashGenerator();
    virtual ~CHashGenerator();

    void Reset();
    void UpdateBytes(const void* data, unsigned int length);
    void UpdateText(const CString& text);
    // The characters without the terminator.
    void UpdateNarrow(const char* text);
    // Finishes (once) and copies the digest when out is given.
    void Final(BYTE* out = nullptr);
    // The digest, finishing first when needed.
    const BYTE* GetDigest();

private:
    tagMD5Context m_context;
    BOOL m_finished;
    BYTE m_digest[16];
};
