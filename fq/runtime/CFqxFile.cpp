/*
 * Adapts an IJvFile to the CxFile stream interface, turning HRESULTs into the counts, flags and -1
 * values its callers test. Each operation checks m_file first, so a stream that failed to open
 * answers with failure and does not crash. CreatexFile is the factory: it hands out a stream only
 * when the open succeeded, and the caller then owns it.
 */
#include "CFqxFile.h"

#include <stdio.h>

#include "fq/FqFileApi.h"
#include "runtime/FqLog.h"

// A failed open is not reported here; ask IsOpen afterwards, as CreatexFile does.
CFqxFile::CFqxFile(const CJvStringW &path, DWORD mode)
{
    if (!path.IsEmpty())
        Open(path, mode);
}

CFqxFile::~CFqxFile() { Close(); }

bool CFqxFile::Open(const CJvStringW &path, DWORD mode)
{
    if (m_file)
        return false;
    m_path = path;
    CJvStringW full = path;
    // FS::CreateFileW is given a rooted path: one that the file system does not recognise as its
    // own gets the OSRoot: prefix.
    if (!::FS::IsFileSystemFile(path))
        full = CJvStringW(L"OSRoot:") + path;
    atl::CComPtr<IJvFile> file;
    if (FAILED(::FS::CreateFileW(full, mode, &file)) || !file) {
        LogPrintf(JV_LOG_HERE, 2, L"Assert", L"里个文件打不开： %s flag=%08X", path.GetString(),
                  static_cast<unsigned>(mode));
        return false;
    }
    m_file = file;
    return true;
}

bool CFqxFile::Close()
{
    if (m_file)
        m_file->Close();
    m_file = nullptr;
    m_path.Empty();
    return true;
}

// The buffer must hold Size() bytes. Size gives -1 when no file is open, so the size test also
// keeps a null m_file from being used.
size_t CFqxFile::ReadWhole(void *buffer)
{
    long size = Size();
    if (!buffer || size <= 0 || !Seek(0, SEEK_SET))
        return 0;
    DWORD read = 0;
    if (FAILED(m_file->Read(buffer, static_cast<DWORD>(size), &read)))
        return 0;
    return read;
}

bool CFqxFile::SetFlag(BYTE flag) { return m_file && SUCCEEDED(m_file->SetFlags(flag)); }

size_t CFqxFile::Read(void *buffer, size_t size, size_t count)
{
    // Dividing MAXDWORD by size tests the product without computing it, so size * count below fits
    // the DWORD that the file takes.
    if (!m_file || !buffer || size == 0 || count == 0 || count > MAXDWORD / size)
        return 0;
    atl::CComPtr<IJvBuffer> bytes;
    if (FAILED(Util::Data::CreateJvBuffer(&bytes)) || !bytes)
        return 0;
    if (FAILED(m_file->ReadBuffer(bytes, static_cast<DWORD>(size * count))))
        return 0;
    const DWORD got = bytes->GetSize();
    if (got)
        memcpy(buffer, bytes->GetData(), got);
    // With size 4 and 10 bytes read, all 10 are in the buffer and the result is 2.
    return got / size;
}

size_t CFqxFile::Write(const void *buffer, size_t size, size_t count)
{
    if (!m_file || !buffer || size == 0 || count == 0 || count > MAXDWORD / size)
        return 0;
    DWORD written = 0;
    if (FAILED(m_file->Write(buffer, static_cast<DWORD>(size * count), &written)))
        return 0;
    return written;
}

bool CFqxFile::Seek(long offset, int origin)
{
    return m_file && SUCCEEDED(m_file->Seek(offset, static_cast<DWORD>(origin), nullptr));
}

long CFqxFile::Tell()
{
    DWORD position = 0;
    if (!m_file || FAILED(m_file->Tell(&position)))
        return -1;
    return static_cast<long>(position);
}

long CFqxFile::Size()
{
    DWORD size = 0;
    if (!m_file || FAILED(m_file->GetSize(&size)))
        return -1;
    return static_cast<long>(size);
}

bool CFqxFile::Flush() { return false; }

bool CFqxFile::Eof() { return false; }

long CFqxFile::Error() { return 0; }

bool CFqxFile::PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }

long CFqxFile::GetC()
{
    unsigned char c = 0;
    return Read(&c, 1, 1) == 1 ? c : -1;
}

bool CFqxFile::IsOpen() { return m_file != nullptr; }

namespace Util {
namespace Fq {

void CreatexFile(CxFile **out, const CJvStringW &path, DWORD mode)
{
    if (!out)
        return;
    *out = nullptr;
    if (path.IsEmpty())
        return;
    CFqxFile *file = new CFqxFile(path, mode);
    if (!file->IsOpen()) {
        delete file;
        return;
    }
    *out = file;
}

} // namespace Fq
} // namespace Util
