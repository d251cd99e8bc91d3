/*
 * Each kind of input reaches one MD5 context through UpdateBytes; the first Final closes it and
 * keeps the digest, so later updates are dropped until Reset.
 */
#include "HashGenerator.h"

#include <string.h>

CHashGenerator::CHashGenerator() { Reset(); }

CHashGenerator::~CHashGenerator() { SecureZeroMemory(&m_context, sizeof(m_context)); }

void CHashGenerator::Reset()
{
    MD5Init(&m_context);
    m_finished = FALSE;
    memset(m_digest, 0, sizeof(m_digest));
}

void CHashGenerator::UpdateBytes(const void* data, unsigned int length)
{
    if (data && length && !m_finished)
        MD5Update(&m_context, data, length);
}

void CHashGenerator::UpdateText(const CString& text)
{
    // Counts bytes, not characters: "ab" adds 4 bytes here but 2 through UpdateNarrow, so the
    // digests differ.
    UpdateBytes(text.GetString(), unsigned(text.GetLength()) * sizeof(wchar_t));
}

void CHashGenerator::UpdateNarrow(const char* text)
{
    if (text)
        UpdateBytes(text, unsigned(strlen(text)));
}

void CHashGenerator::Final(BYTE* out)
{
    if (!m_finished)
    {
        MD5Final(m_digest, &m_context);
        m_finished = TRUE;
    }
    if (out)
        memcpy(out, m_digest, sizeof(m_digest));
}

const BYTE* CHashGenerator::GetDigest()
{
    Final();
    return m_digest;
}
