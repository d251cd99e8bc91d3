// IJvFile over a Windows file handle.
#pragma once

#include <windows.h>

#include <string>

#include "mirrane/JvFileSystem.h"

// A reference-counted file object that owns its handle from Open until Close or the last Release,
// whichever comes first.
class CJvFile final : public IJvFile {
public:
    // Opens realPath with an open mode of FS::CreateFileW (already checked). S_OK with one reference.
    static HRESULT Open(const std::wstring& realPath, DWORD mode, IJvFile** ppFile);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IJvFile
    HRESULT STDMETHODCALLTYPE Read(void* pv, DWORD cb, DWORD* pcbRead) override;
    // Reads at most cb bytes from the current position and sizes the buffer to the bytes read.
    HRESULT STDMETHODCALLTYPE ReadBuffer(IJvBuffer* pBuffer, DWORD cb) override;
    HRESULT STDMETHODCALLTYPE ReadAll(IJvBuffer* pBuffer) override;
    HRESULT STDMETHODCALLTYPE Write(const void* pv, DWORD cb, DWORD* pcbWritten) override;
    HRESULT STDMETHODCALLTYPE WriteBuffer(IJvBuffer* pBuffer) override;
    HRESULT STDMETHODCALLTYPE Seek(LONG offset, DWORD origin, DWORD* pNewPos) override;
    HRESULT STDMETHODCALLTYPE Tell(DWORD* pPos) override;
    HRESULT STDMETHODCALLTYPE GetSize(DWORD* pcbSize) override;
    HRESULT STDMETHODCALLTYPE Flush() override;
    HRESULT STDMETHODCALLTYPE SetFlags(BYTE flags) override;
    // May be called more than once; the object itself lives on until its references are released.
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE GetPath(BSTR* pPath) override;
    DWORD STDMETHODCALLTYPE GetMode() override;

private:
    CJvFile(HANDLE file, const std::wstring& path, DWORD mode);
    // Private, so that deletion goes through Release.
    ~CJvFile();
    HRESULT Remaining(DWORD* pcb);

    LONG m_ref;
    // INVALID_HANDLE_VALUE once closed; methods test for it before using the handle.
    HANDLE m_file;
    std::wstring m_path;
    // The mode bits given to Open, unchanged; Write and Flush consult JVFILE_WRITE in them.
    DWORD m_mode;
    BYTE m_flags;
};
