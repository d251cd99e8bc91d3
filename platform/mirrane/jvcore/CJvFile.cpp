/*
 * Carries out the IJvFile calls on a Windows file handle. Open turns the mode bits into
 * CreateFileW arguments and returns an object with one reference, which the last Release deletes.
 * Reads, writes and seeks share the position kept in the handle; ReadAll goes through ReadBuffer,
 * and ReadBuffer through Remaining and Read. After Close the handle is invalid and calls that need
 * it return E_HANDLE, while the path and mode can still be read.
 */
#include "CJvFile.h"

#include <new>

HRESULT CJvFile::Open(const std::wstring& realPath, DWORD mode, IJvFile** ppFile)
{
    const bool write = (mode & JVFILE_WRITE) != 0;
    DWORD access = GENERIC_READ;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if (write) {
        access |= GENERIC_WRITE;
        // A writer lets others read but not write, unless JVFILE_SHARE_ALL widens this below.
        share = FILE_SHARE_READ;
        // CREATE_ALWAYS empties an existing file; OPEN_ALWAYS keeps its content and creates the
        // file when it is missing. Without JVFILE_WRITE the create and truncate bits have no
        // effect.
        disposition = (mode & (JVFILE_CREATE | JVFILE_TRUNCATE)) ? CREATE_ALWAYS : OPEN_ALWAYS;
    }
    if (mode & JVFILE_SHARE_ALL) share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

    HANDLE h = CreateFileW(realPath.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    // Append only sets the starting position; a later Seek can move writes elsewhere. A file just
    // created or emptied is already at its end.
    if (write && (mode & JVFILE_APPEND) && !(mode & (JVFILE_CREATE | JVFILE_TRUNCATE))) {
        LARGE_INTEGER zero = {};
        SetFilePointerEx(h, zero, nullptr, FILE_END);
    }
    CJvFile* file = new (std::nothrow) CJvFile(h, realPath, mode);
    if (!file) {
        // No object took over the handle, so it is closed here.
        CloseHandle(h);
        return E_OUTOFMEMORY;
    }
    *ppFile = file;
    return S_OK;
}

CJvFile::CJvFile(HANDLE file, const std::wstring& path, DWORD mode)
    : m_ref(1), m_file(file), m_path(path), m_mode(mode), m_flags(0)
{
}

CJvFile::~CJvFile() { Close(); }

HRESULT STDMETHODCALLTYPE CJvFile::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvFile)) {
        *ppv = static_cast<IJvFile*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CJvFile::AddRef() { return (ULONG)InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CJvFile::Release()
{
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0) delete this;
    // The local count is returned because the object may be gone by now.
    return (ULONG)n;
}

HRESULT STDMETHODCALLTYPE CJvFile::Read(void* pv, DWORD cb, DWORD* pcbRead)
{
    if (pcbRead) *pcbRead = 0;
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    if (!pv && cb) return E_POINTER;
    DWORD done = 0;
    // ReadFile may deliver less than asked, so the loop runs until cb bytes or the end of the
    // file. S_OK with a count below cb therefore means the end was reached; on an error the count
    // tells what arrived before it.
    while (done < cb) {
        DWORD n = 0;
        if (!ReadFile(m_file, static_cast<BYTE*>(pv) + done, cb - done, &n, nullptr)) {
            if (pcbRead) *pcbRead = done;
            return HRESULT_FROM_WIN32(GetLastError());
        }
        if (n == 0) break;
        done += n;
    }
    if (pcbRead) *pcbRead = done;
    return S_OK;
}

// Bytes from the current position to the end, held within a DWORD: 0 when the position is past the
// end, 0xFFFFFFFF when more is left than fits.
HRESULT CJvFile::Remaining(DWORD* pcb)
{
    LARGE_INTEGER size, pos, zero = {};
    if (!GetFileSizeEx(m_file, &size) || !SetFilePointerEx(m_file, zero, &pos, FILE_CURRENT))
        return HRESULT_FROM_WIN32(GetLastError());
    LONGLONG left = size.QuadPart - pos.QuadPart;
    if (left < 0) left = 0;
    *pcb = left > 0xFFFFFFFFLL ? 0xFFFFFFFFu : (DWORD)left;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvFile::ReadBuffer(IJvBuffer* pBuffer, DWORD cb)
{
    if (!pBuffer) return E_POINTER;
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    // Never allocate more than the file still holds, whatever the caller asks for.
    DWORD left = 0;
    HRESULT hr = Remaining(&left);
    if (FAILED(hr)) return hr;
    if (cb > left) cb = left;
    hr = pBuffer->SetSize(cb);
    if (FAILED(hr)) return hr;
    DWORD read = 0;
    // With nothing to read a null pointer is passed, which Read accepts for a zero count.
    hr = Read(cb ? pBuffer->GetData() : nullptr, cb, &read);
    // Trims the buffer to what arrived, also after a failed read, so it never shows bytes that
    // were not read.
    pBuffer->SetSize(read);
    return hr;
}

HRESULT STDMETHODCALLTYPE CJvFile::ReadAll(IJvBuffer* pBuffer)
{
    if (!pBuffer) return E_POINTER;
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    LARGE_INTEGER zero = {};
    // Starts from the beginning wherever the position was, and does not restore it afterwards.
    if (!SetFilePointerEx(m_file, zero, nullptr, FILE_BEGIN)) return HRESULT_FROM_WIN32(GetLastError());
    // The largest count stands for everything; ReadBuffer cuts it down to what the file holds.
    return ReadBuffer(pBuffer, 0xFFFFFFFFu);
}

HRESULT STDMETHODCALLTYPE CJvFile::Write(const void* pv, DWORD cb, DWORD* pcbWritten)
{
    if (pcbWritten) *pcbWritten = 0;
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    if (!(m_mode & JVFILE_WRITE)) return E_ACCESSDENIED;
    if (!pv && cb) return E_POINTER;
    DWORD done = 0;
    while (done < cb) {
        DWORD n = 0;
        // A successful call that writes nothing counts as a failure, otherwise the loop would not
        // end.
        if (!WriteFile(m_file, static_cast<const BYTE*>(pv) + done, cb - done, &n, nullptr) || n == 0) {
            if (pcbWritten) *pcbWritten = done;
            DWORD err = GetLastError();
            // HRESULT_FROM_WIN32(0) is S_OK, so a stop without an error code needs E_FAIL.
            return err ? HRESULT_FROM_WIN32(err) : E_FAIL;
        }
        done += n;
    }
    if (pcbWritten) *pcbWritten = done;
    if (m_flags & JVFILE_FLAG_WRITETHROUGH) FlushFileBuffers(m_file);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvFile::WriteBuffer(IJvBuffer* pBuffer)
{
    if (!pBuffer) return E_POINTER;
    // Write makes the handle and mode checks. The number of bytes written is not passed on, so
    // after a failure the caller knows only the error.
    return Write(pBuffer->GetData(), pBuffer->GetSize(), nullptr);
}

HRESULT STDMETHODCALLTYPE CJvFile::Seek(LONG offset, DWORD origin, DWORD* pNewPos)
{
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    if (origin > JVFILE_SEEK_END) return E_INVALIDARG;
    // base stays zero for a seek from the start; the other two origins fill it in.
    LARGE_INTEGER base = {}, size, zero = {};
    if (origin == JVFILE_SEEK_CURRENT) {
        if (!SetFilePointerEx(m_file, zero, &base, FILE_CURRENT)) return HRESULT_FROM_WIN32(GetLastError());
    } else if (origin == JVFILE_SEEK_END) {
        if (!GetFileSizeEx(m_file, &size)) return HRESULT_FROM_WIN32(GetLastError());
        base = size;
    }
    // Worked out in 64 bits and then set from the start: in a 100-byte file, offset -10 from the
    // end gives 90. A target before the start is refused with the position unchanged, while one
    // past the end is accepted.
    LONGLONG target = base.QuadPart + offset;
    if (target < 0) return E_INVALIDARG;
    LARGE_INTEGER to;
    to.QuadPart = target;
    if (!SetFilePointerEx(m_file, to, nullptr, FILE_BEGIN)) return HRESULT_FROM_WIN32(GetLastError());
    if (pNewPos) *pNewPos = (DWORD)target;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvFile::Tell(DWORD* pPos)
{
    if (!pPos) return E_POINTER;
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    LARGE_INTEGER zero = {}, pos;
    // A move by zero changes nothing and reports the position.
    if (!SetFilePointerEx(m_file, zero, &pos, FILE_CURRENT)) return HRESULT_FROM_WIN32(GetLastError());
    *pPos = (DWORD)pos.QuadPart;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvFile::GetSize(DWORD* pcbSize)
{
    if (!pcbSize) return E_POINTER;
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_file, &size)) return HRESULT_FROM_WIN32(GetLastError());
    *pcbSize = (DWORD)size.QuadPart;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvFile::Flush()
{
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    // FlushFileBuffers needs write access, and a file opened for reading has nothing to flush.
    if (!(m_mode & JVFILE_WRITE)) return S_OK;
    return FlushFileBuffers(m_file) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

HRESULT STDMETHODCALLTYPE CJvFile::SetFlags(BYTE flags)
{
    if (m_file == INVALID_HANDLE_VALUE) return E_HANDLE;
    if (flags & ~JVFILE_FLAG_WRITETHROUGH) return E_INVALIDARG;
    // Replaces the whole set, so 0 turns write-through off; the next Write follows it.
    m_flags = flags;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvFile::Close()
{
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_file);
        // Makes a second Close, or the one in the destructor, do nothing.
        m_file = INVALID_HANDLE_VALUE;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CJvFile::GetPath(BSTR* pPath)
{
    if (!pPath) return E_POINTER;
    *pPath = SysAllocStringLen(m_path.c_str(), (UINT)m_path.size());
    return *pPath ? S_OK : E_OUTOFMEMORY;
}

DWORD STDMETHODCALLTYPE CJvFile::GetMode() { return m_mode; }
