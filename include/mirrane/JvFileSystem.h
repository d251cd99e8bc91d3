// Virtual file system of the platform library: named roots ("OSRoot:", "GlobalSysRoot:", a core's
// "<core>skin:", "RootUpdate:" ...) mounted over real folders, and files opened through them.
//
// Paths. A path "Name:rest" whose "Name:" is a mounted root (compared without regard to case) is a path
// of the file system; any other path is a plain operating-system path. Roots are at least two
// characters before the colon (letters, digits, '_', '-', '.'), so "C:\x" is never taken for a root.
//
// Safety. What follows a root never resolves outside that root's folder. The rest is split at '\' and
// '/'; empty and "." components are dropped; a path is refused (E_ACCESSDENIED, and every query answers
// "no such file") when a component is "..", holds ':' (drive letters, absolute paths, alternate data
// streams), holds a control character or one of < > " | ? *, ends in a dot or a blank (which Windows
// would strip), or is a device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, with or
// without an extension). Leading separators are dropped, so "RootUpdate:\drtmp.dat" and
// "RootUpdate:drtmp.dat" name the same file.
// A root mounted over an empty folder is an operating-system root ("OSRoot:" by default): what follows
// it is an operating-system path ("OSRoot:C:\x\y.png" is C:\x\y.png; a relative rest is taken from the
// current folder). It has no folder to stay inside, but device names, alternate streams, "C:x"
// drive-relative forms and the "\\?\" and "\\.\" device namespaces are refused the same way.
//
// Roots mounted by the library itself, before any call can see the table: "OSRoot:" (the operating
// system root) and "GlobalSysRoot:" (the folder of the module that holds the platform library).
// Either may be removed and mounted again.
//
// Threads: the root table is locked, so every function here may be called from any thread. One
// IJvFile object is used by one thread at a time.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include "jv/JvApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"

// Kind of a mount. Both mount a real folder today; FILESYSTEM_AUTO is the one that will also take a
// packed skin file in place of a folder (a path to a file answers E_NOTIMPL until then).
enum FILESYSTEM_TYPE {
    FILESYSTEM_AUTO = 0,
    FILESYSTEM_NATIVE = 1,
};

// Open modes of FS::CreateFileW. One table serves every caller:
//   0, 2, 0x20   read an existing file (without JVFILE_WRITE the low bits do not matter)
//   0x1002       write: create anew (an existing file is emptied)
//   0x1001       write: open or create, keep the content, start at the end (append)
//   0x9001       write: open or create, empty it (JVFILE_TRUNCATE), the form for fresh output files
//   0x1000       write: open or create, keep the content, start at the beginning
// Writing modes may also read. A file opened for reading shares reading and writing with others;
// JVFILE_SHARE_ALL also lets others delete or rename it meanwhile. Unknown bits answer E_INVALIDARG.
// 0x1001 is append for every caller: a caller that wants a fresh output file uses 0x1002 or 0x9001,
// so appending never corrupts a file that was meant to be replaced silently.
#define JVFILE_READ         0x0000
#define JVFILE_APPEND       0x0001
#define JVFILE_CREATE       0x0002
#define JVFILE_SHARE_ALL    0x0020
#define JVFILE_WRITE        0x1000
#define JVFILE_TRUNCATE     0x8000
#define JVFILE_MODE_MASK    (JVFILE_APPEND | JVFILE_CREATE | JVFILE_SHARE_ALL | JVFILE_WRITE | JVFILE_TRUNCATE)

// Flags of IJvFile::SetFlags.
#define JVFILE_FLAG_WRITETHROUGH 0x01   // every write is flushed to the disk before it returns

// Origins of IJvFile::Seek (the values of FILE_BEGIN, FILE_CURRENT, FILE_END and of SEEK_SET ...).
#define JVFILE_SEEK_BEGIN   0
#define JVFILE_SEEK_CURRENT 1
#define JVFILE_SEEK_END     2

// An open file. Reference counted; the last Release closes it. After Close every operation but
// Close, GetPath and GetMode answers E_HANDLE.
struct IJvFile : public IUnknown {
    // Reads up to cb bytes at the position; *pcbRead (may be null) gets the count, 0 at the end.
    virtual HRESULT STDMETHODCALLTYPE Read(void* pv, DWORD cb, DWORD* pcbRead) = 0;
    // Reads up to cb bytes into the buffer, which then holds exactly the bytes read.
    virtual HRESULT STDMETHODCALLTYPE ReadBuffer(IJvBuffer* pBuffer, DWORD cb) = 0;
    // Reads the whole file from its start into the buffer; the position is left at the end.
    virtual HRESULT STDMETHODCALLTYPE ReadAll(IJvBuffer* pBuffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void* pv, DWORD cb, DWORD* pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBuffer(IJvBuffer* pBuffer) = 0;
    // Moves the position; a position before the start answers E_INVALIDARG and does not move.
    virtual HRESULT STDMETHODCALLTYPE Seek(LONG offset, DWORD origin, DWORD* pNewPos) = 0;
    virtual HRESULT STDMETHODCALLTYPE Tell(DWORD* pPos) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSize(DWORD* pcbSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFlags(BYTE flags) = 0;   // JVFILE_FLAG_*; other bits E_INVALIDARG
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPath(BSTR* pPath) = 0;   // the real path; caller frees
    virtual DWORD STDMETHODCALLTYPE GetMode() = 0;                // the open mode
};

// {116EE5A7-94A9-44E1-AF8D-3D38B07B03A8}
__CRT_UUID_DECL(IJvFile, 0x116EE5A7, 0x94A9, 0x44E1, 0xAF, 0x8D, 0x3D, 0x38, 0xB0, 0x7B, 0x03, 0xA8)
#define IID_IJvFile __uuidof(IJvFile)

namespace FS {

// Mounts folder under root ("RootUpdate:" or "RootUpdate"; the colon is added when missing). folder may
// be a plain path or a path of another root; it need not exist yet; an empty folder makes an
// operating-system root. bReadOnly refuses writes and deletes under the root (E_ACCESSDENIED).
// nReserved is not used. With bReplace a mounted root of that name is replaced, without it the call
// answers HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS). E_INVALIDARG for a bad root name.
JV_API HRESULT AddFileSystem(FILESYSTEM_TYPE type, LPCWSTR folder, LPCWSTR root, int bReadOnly, int nReserved,
                             int bReplace);
// S_OK, or S_FALSE when no such root was mounted.
JV_API HRESULT RemoveFileSystem(LPCWSTR root);
// Nonzero when the path begins with a mounted root.
JV_API BOOL IsFileSystemFile(LPCWSTR path);
// The real folder of a root, ending in a backslash ("" for an operating-system root or an unknown one).
JV_API CJvStringW GetFileSystemDirectory(LPCWSTR root);

// The real path of a path: a root path resolved (empty when refused or the root is unknown), a plain
// path unchanged.
JV_API CJvStringW ConvertToPureFile(LPCWSTR path);
// The same with the reason: S_OK; E_ACCESSDENIED for a refused path; HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)
// for an unknown root; E_INVALIDARG for a null or empty path.
JV_API HRESULT ResolvePath(LPCWSTR path, CJvStringW& realPath);

// Opens a file (modes above). S_OK with a new file; E_POINTER, E_INVALIDARG (mode), E_ACCESSDENIED
// (refused path, read-only root), HRESULT_FROM_WIN32 of the system error (a missing file for reading:
// ERROR_FILE_NOT_FOUND). Missing folders are not created.
JV_API HRESULT CreateFileW(LPCWSTR path, DWORD mode, IJvFile** ppFile);
// Nonzero when the path names an existing file (a folder answers FALSE).
JV_API BOOL IsFileExist(LPCWSTR path);
// Nonzero when the file was deleted.
JV_API BOOL DeleteFileW(LPCWSTR path);

} // namespace FS

namespace Util {
namespace FS {

// The last component of a path (after the last '\', '/' or root colon).
JV_API CJvStringW GetFileName(LPCWSTR path);

// Reads an XML file through the file system (a plain path counts as under "OSRoot:") and parses it
// (jv/JvXml.h, Util::FS::LoadXmlFromMemory: encoding from the file itself, no external entities).
// S_OK with a new document; the errors of FS::CreateFileW, or E_FAIL for a parse error (pError, when
// given, says why). This is also the loader of Util::Convert::ConvertXMLToJvData, so that function takes
// paths of the file system too.
JV_API HRESULT LoadXmlByName(LPCWSTR path, IXMLDOMDocument** ppDoc, CJvStringW* pError = nullptr);

} // namespace FS
} // namespace Util
