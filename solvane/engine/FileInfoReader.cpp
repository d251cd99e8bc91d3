/*
 * Loads a file's version block into a buffer the object owns and reads four numbers from it. Open
 * drops the earlier file first and sets the members only after its checks pass, so after a failure
 * GetVersion returns FALSE.
 */
#include "FileInfoReader.h"

CFileInfoReader::CFileInfoReader() : m_block(nullptr), m_fixed(nullptr), m_loaded(FALSE) {}

CFileInfoReader::~CFileInfoReader() { Clear(); }

void CFileInfoReader::Clear()
{
    delete[] m_block;
    m_block = nullptr;
    m_fixed = nullptr;
    m_loaded = FALSE;
    m_path.Empty();
}

BOOL CFileInfoReader::Open(const CString& path)
{
    Clear();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return FALSE;
    BYTE* block = new (std::nothrow) BYTE[size];
    if (!block)
        return FALSE;
    void* fixed = nullptr;
    UINT fixedLength = 0;
    // The query for the root block returns a pointer into block, not a copy, so the buffer has to
    // live as long as m_fixed is used.
    if (!GetFileVersionInfoW(path, 0, size, block) || !VerQueryValueW(block, L"\\", &fixed, &fixedLength) ||
        !fixed || fixedLength < sizeof(VS_FIXEDFILEINFO))
    {
        delete[] block;
        return FALSE;
    }
    m_block = block;
    m_fixed = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    m_path = path;
    m_loaded = TRUE;
    return TRUE;
}

BOOL CFileInfoReader::GetVersion(WORD& major, WORD& minor, WORD& build, WORD& revision) const
{
    if (!m_loaded || !m_fixed)
        return FALSE;
    // Each DWORD packs two numbers, high word first: 0x00050002 gives major 5 and minor 2.
    major = HIWORD(m_fixed->dwFileVersionMS);
    minor = LOWORD(m_fixed->dwFileVersionMS);
    build = HIWORD(m_fixed->dwFileVersionLS);
    revision = LOWORD(m_fixed->dwFileVersionLS);
    return TRUE;
}
