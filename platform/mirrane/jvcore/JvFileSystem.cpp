// The exported functions of the file system.
#include "mirrane/JvFileSystem.h"

#include "CJvFile.h"
#include "CJvFileSystemTable.h"
#include "CJvPathRules.h"
#include "atl/ComPtr.h"
#include "jv/JvXml.h"

namespace {

CJvStringW ToJv(const std::wstring& text) { return CJvStringW(text.c_str(), (int)text.size()); }

// ConvertXMLToJvData (jvbase) reads its files through the file system once this library is linked.
struct XmlLoaderInstaller {
    // Runs during static initialization, so the loader is registered without any call from the
    // program. The global object below exists only for this effect.
    XmlLoaderInstaller() { Util::FS::SetXmlFileLoader(&Util::FS::LoadXmlByName); }
};
XmlLoaderInstaller g_xmlLoaderInstaller;

} // namespace

namespace FS {

HRESULT AddFileSystem(FILESYSTEM_TYPE type, LPCWSTR folder, LPCWSTR root, int bReadOnly, int nReserved, int bReplace)
{
    (void)nReserved;
    return CJvFileSystemTable::Instance().Add(type, folder, root, bReadOnly != 0, bReplace != 0);
}

HRESULT RemoveFileSystem(LPCWSTR root) { return CJvFileSystemTable::Instance().Remove(root); }

BOOL IsFileSystemFile(LPCWSTR path) { return CJvFileSystemTable::Instance().IsRootPath(path) ? TRUE : FALSE; }

CJvStringW GetFileSystemDirectory(LPCWSTR root) { return ToJv(CJvFileSystemTable::Instance().Directory(root)); }

// On failure realPath is emptied, so no earlier value of the caller's string survives.
HRESULT ResolvePath(LPCWSTR path, CJvStringW& realPath)
{
    std::wstring real;
    HRESULT hr = CJvFileSystemTable::Instance().Resolve(path, real, nullptr);
    realPath = SUCCEEDED(hr) ? ToJv(real) : CJvStringW();
    return hr;
}

// A path whose root is not mounted, or that has none, comes back unchanged and unchecked. A
// mounted root's path is resolved, and an empty string means that this failed.
CJvStringW ConvertToPureFile(LPCWSTR path)
{
    if (!path || !*path) return CJvStringW();
    if (!CJvFileSystemTable::Instance().IsRootPath(path)) return CJvStringW(path);
    CJvStringW real;
    ResolvePath(path, real);
    return real;
}

HRESULT CreateFileW(LPCWSTR path, DWORD mode, IJvFile** ppFile)
{
    if (!ppFile) return E_POINTER;
    // Unknown mode bits are refused before the path is looked at.
    if (mode & ~(DWORD)JVFILE_MODE_MASK) return E_INVALIDARG;
    std::wstring real;
    bool readOnly = false;
    HRESULT hr = CJvFileSystemTable::Instance().Resolve(path, real, &readOnly);
    if (FAILED(hr)) return hr;
    // The mount's flag decides here, whatever the file's own attributes allow. Reading from a
    // read-only root goes on.
    if ((mode & JVFILE_WRITE) && readOnly) return E_ACCESSDENIED;
    return CJvFile::Open(real, mode, ppFile);
}

// A directory gives FALSE, and so does a path that cannot be resolved.
BOOL IsFileExist(LPCWSTR path)
{
    std::wstring real;
    if (FAILED(CJvFileSystemTable::Instance().Resolve(path, real, nullptr))) return FALSE;
    DWORD attr = GetFileAttributesW(real.c_str());
    return (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) ? TRUE : FALSE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    std::wstring real;
    bool readOnly = false;
    if (FAILED(CJvFileSystemTable::Instance().Resolve(path, real, &readOnly))) return FALSE;
    if (readOnly) {
        // No Windows call has failed at this point, so the error code is set by hand for callers
        // that use GetLastError.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The leading colons select the Windows function; without them this function would call
    // itself.
    return ::DeleteFileW(real.c_str());
}

} // namespace FS

namespace Util {
namespace FS {

// The colon counts as a separator, so "Root:file.xml" gives "file.xml". A path that ends in a
// separator gives an empty name.
CJvStringW GetFileName(LPCWSTR path)
{
    if (!path) return CJvStringW();
    LPCWSTR last = path;
    for (LPCWSTR p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') last = p + 1;
    return CJvStringW(last);
}

// Reads the whole file into a buffer through the mounted roots and parses it from memory. Open and
// read failures put their text in pError here; for the parsing step pError is handed on.
HRESULT LoadXmlByName(LPCWSTR path, IXMLDOMDocument** ppDoc, CJvStringW* pError)
{
    if (!ppDoc) return E_POINTER;
    if (!path || !*path) return E_INVALIDARG;
    atl::CComPtr<IJvFile> file;
    HRESULT hr = ::FS::CreateFileW(path, JVFILE_READ, &file);
    if (FAILED(hr)) {
        if (pError) pError->Format(L"cannot open %s (0x%08X)", path, (unsigned)hr);
        return hr;
    }
    atl::CComPtr<IJvBuffer> buffer;
    hr = Util::Data::CreateJvBuffer(&buffer);
    if (SUCCEEDED(hr)) hr = file->ReadAll(buffer);
    // Gives up this reference before parsing, and on a failed read too, so the file is not held
    // longer than the reading needs.
    file.Release();
    if (FAILED(hr)) {
        if (pError) pError->Format(L"cannot read %s (0x%08X)", path, (unsigned)hr);
        return hr;
    }
    return LoadXmlFromMemory(buffer->GetData(), buffer->GetSize(), ppDoc, pError);
}

} // namespace FS
} // namespace Util
