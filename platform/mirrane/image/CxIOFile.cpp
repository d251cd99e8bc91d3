/*
 * Implements the stream over a C FILE, either lent by the caller or opened here; m_owned records
 * which, and decides whether the destructor closes it.
 */
#include "mirrane/image/CxIOFile.h"

CxIOFile::CxIOFile(FILE* fp) : m_fp(fp), m_owned(false) {}

CxIOFile::~CxIOFile() {
    // A lent FILE stays open for its owner; an explicit Close, however, closes either kind.
    if (m_owned) Close();
}

bool CxIOFile::Open(const wchar_t* path, const wchar_t* mode) {
    // Refuses while a file is attached, so an open handle is never overwritten and lost.
    if (m_fp || !path || !mode) return false;
    m_fp = _wfopen(path, mode);
    m_owned = m_fp != NULL;
    return m_fp != NULL;
}

bool CxIOFile::Close() {
    if (!m_fp) return false;
    int r = fclose(m_fp);
    m_fp = NULL;
    m_owned = false;
    return r == 0;
}

size_t CxIOFile::Read(void* buffer, size_t size, size_t count) {
    if (!m_fp || !buffer || size == 0) return 0;
    return fread(buffer, size, count, m_fp);
}

size_t CxIOFile::Write(const void* buffer, size_t size, size_t count) {
    if (!m_fp || !buffer || size == 0) return 0;
    return fwrite(buffer, size, count, m_fp) * size;
}

bool CxIOFile::Seek(long offset, int origin) { return m_fp && fseek(m_fp, offset, origin) == 0; }

long CxIOFile::Tell() { return m_fp ? ftell(m_fp) : -1; }

// Measures by seeking to the end and then back, so the caller's position is kept; -1 means no file
// or a failed seek.
long CxIOFile::Size() {
    if (!m_fp) return -1;
    long pos = ftell(m_fp);
    if (pos < 0 || fseek(m_fp, 0, SEEK_END) != 0) return -1;
    long size = ftell(m_fp);
    fseek(m_fp, pos, SEEK_SET);
    return size;
}

bool CxIOFile::Flush() { return m_fp && fflush(m_fp) == 0; }

// Turns true only after a read has run past the end, not on reaching it.
bool CxIOFile::Eof() { return !m_fp || feof(m_fp) != 0; }

long CxIOFile::Error() { return m_fp ? ferror(m_fp) : -1; }

bool CxIOFile::PutC(unsigned char c) { return m_fp && fputc(c, m_fp) != EOF; }

long CxIOFile::GetC() {
    if (!m_fp) return -1;
    int c = fgetc(m_fp);
    return c == EOF ? -1 : c;
}

bool CxIOFile::IsOpen() { return m_fp != NULL; }
