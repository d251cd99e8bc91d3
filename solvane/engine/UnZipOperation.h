// Unpacks a list of (archive, target) pairs on a worker thread with the zip library "NqZip.dll"
// (loaded by its full path in the program folder, only while a list is unpacked) and reports the
// result on the UI thread through the UI proxy (message 0xAB03).
#pragma once

#include "ThreadModel.h"

#include "EngineMfc.h"

#include <deque>

// The UI message that carries the result of an unzip.
const UINT UIMSG_UNZIP_FINISHED = 0xAB03;

// Results of an unzip: 1 every pair unpacked; 0 or another value of the library: failed.
enum
{
    UNZIP_FAILED = 0,
    UNZIP_OK = 1,
};

class CZipOperationUIInterface
{
public:
    virtual ~CZipOperationUIInterface() {}
    virtual void OnUnZipFinished(int result) { (void)result; }
};

class CUnZipOperation : public CThreadModel
{
public:
    static constexpr DWORD kStopWaitMs = 5000;
    static const wchar_t kZipLibrary[];

    CUnZipOperation();
    ~CUnZipOperation() override;

    // Not owned.
    void SetUIInterface(CZipOperationUIInterface* callback) { m_callback = callback; }
    void SetNotifyWindow(HWND window) { m_window = window; }
    void ClearPairs();
    // maxUnpackedBytes: the most the archive's entries may declare together (0: no bound); an archive
    // that declares more is refused before anything is written.
    void AddPair(const CString& archive, const CString& target, ULONGLONG maxUnpackedBytes = 0);
    // 0 without a callback and a notify window, or when the UI proxy refuses the sender.
    BOOL Start();
    BOOL Stop();
    // The library's "Zip"; 0 while the library is not loaded.
    int ZipFile(const CString& source, const CString& target);

    int Run() override;

private:
    typedef int(WINAPI* PFNZIPCALL)(const char*, const char*);
    typedef int(WINAPI* PFNUNZIPBOUNDED)(const wchar_t*, const wchar_t*, ULONGLONG);

    CUnZipOperation(const CUnZipOperation&) = delete;
    CUnZipOperation& operator=(const CUnZipOperation&) = delete;

    static CStringA ToAnsi(const CString& text);

    HWND m_window;
    CZipOperationUIInterface* m_callback;  // not owned
    BOOL m_registered;                     // the UI proxy knows this sender
    CStringList m_archives;
    CStringList m_targets;
    std::deque<ULONGLONG> m_bounds;
    HMODULE m_library;
    PFNZIPCALL m_zip;
    PFNZIPCALL m_unzip;
};
