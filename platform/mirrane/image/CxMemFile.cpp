/*
 * Keeps a file image in memory with one position for reading and writing, over either the caller's
 * fixed buffer or a heap block it grows itself. A non-null buffer given to the constructor opens
 * the object at once; otherwise Open starts an empty owned block. Write and Seek go through Grow,
 * which refuses to enlarge a fixed buffer. m_pos stays within m_size, and m_size within
 * m_capacity.
 */
#include "mirrane/image/CxMemFile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

CxMemFile::CxMemFile(BYTE* buffer, DWORD size)
    : m_buffer(buffer), m_size(buffer ? size : 0), m_capacity(buffer ? size : 0), m_pos(0), m_owned(false),
      m_open(buffer != NULL) {}

CxMemFile::~CxMemFile() { Close(); }

bool CxMemFile::Open() {
    if (m_open) return false;
    m_buffer = NULL;
    m_size = m_capacity = m_pos = 0;
    m_owned = true;
    m_open = true;
    return true;
}

BYTE* CxMemFile::GetBuffer(bool detach) {
    BYTE* b = m_buffer;
    // Detaching hands the block to the caller, who frees it with FreeBuffer, and closes this
    // object. Read Size first, since it gives -1 afterwards. A fixed buffer stays attached.
    if (detach && m_owned) {
        m_buffer = NULL;
        m_size = m_capacity = m_pos = 0;
        m_open = false;
        m_owned = false;
    }
    return b;
}

void CxMemFile::FreeBuffer(BYTE* buffer) { free(buffer); }

bool CxMemFile::Close() {
    if (!m_open) return false;
    if (m_owned) free(m_buffer);
    m_buffer = NULL;
    m_size = m_capacity = m_pos = 0;
    m_owned = false;
    m_open = false;
    return true;
}

size_t CxMemFile::Read(void* buffer, size_t size, size_t count) {
    if (!m_open || !buffer || size == 0 || m_pos >= m_size) return 0;
    size_t avail = m_size - m_pos;
    // Dividing avoids an overflowing product, and a partial element is left unread: 10 bytes left
    // with size 4 gives 2 elements.
    size_t n = count < avail / size ? count : avail / size;
    memcpy(buffer, m_buffer + m_pos, n * size);
    m_pos += n * size;
    return n;
}

bool CxMemFile::Grow(size_t size) {
    if (size <= m_capacity) return true;
    if (!m_owned) return false;
    size_t cap = m_capacity ? m_capacity : 4096;
    // Doubles until the request fits: from nothing, 5000 bytes takes 4096, then 8192.
    while (cap < size) {
        if (cap > ((size_t)-1) / 2) return false;
        cap *= 2;
    }
    // A failed realloc leaves the old block allocated, so m_buffer is replaced only after the
    // check.
    BYTE* p = (BYTE*)realloc(m_buffer, cap);
    if (!p) return false;
    m_buffer = p;
    m_capacity = cap;
    return true;
}

size_t CxMemFile::Write(const void* buffer, size_t size, size_t count) {
    if (!m_open || !buffer || size == 0) return 0;
    if (count > ((size_t)-1) / size) return 0;
    size_t bytes = size * count;
    if (m_pos + bytes < m_pos || !Grow(m_pos + bytes)) {
        if (m_owned) return 0;
        // A fixed buffer takes what fits, in whole elements.
        size_t room = m_capacity > m_pos ? m_capacity - m_pos : 0;
        bytes = (room / size) * size;
        if (bytes == 0) return 0;
    }
    memcpy(m_buffer + m_pos, buffer, bytes);
    m_pos += bytes;
    if (m_pos > m_size) m_size = m_pos;
    return bytes;
}

bool CxMemFile::Seek(long offset, int origin) {
    if (!m_open) return false;
    long long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? (long long)m_pos : (long long)m_size;
    long long p = base + offset;
    if (p < 0) return false;
    if ((size_t)p > m_size) {
        // Seeking past the end of a growing buffer extends it with zeros.
        if (!Grow((size_t)p)) return false;
        memset(m_buffer + m_size, 0, (size_t)p - m_size);
        m_size = (size_t)p;
    }
    m_pos = (size_t)p;
    return true;
}

long CxMemFile::Tell() { return m_open ? (long)m_pos : -1; }

long CxMemFile::Size() { return m_open ? (long)m_size : -1; }

bool CxMemFile::Flush() { return m_open; }

bool CxMemFile::Eof() { return !m_open || m_pos >= m_size; }

long CxMemFile::Error() { return m_open ? 0 : -1; }

bool CxMemFile::IsOpen() { return m_open; }
