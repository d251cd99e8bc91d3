/*
 * Serves one "jvfile:" request at a time. Start looks for a registered source first and only then
 * for a package file, opens what it finds, and reports type and size to the sink. The browser then
 * pulls the bytes through Read, which closes the source or file at its end and reports the result
 * through Finish. m_sink is set only while a served request still owes its ReportResult, and this
 * keeps that report to one per request.
 */
#include "CIEUrlBinding.h"

#include <cwctype>

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "atl/ComPtr.h"
#include "fq/FqFileApi.h"
#include "mirrane/JvFileSystem.h"
#include "runtime/FqLog.h"
#include "runtime/FqMimeTable.h"

namespace {

const wchar_t kSchemePrefix[] = L"jvfile:";
const wchar_t kProgressText[] = L"jvmsgfile";
const DWORD kOpenShared = 0x20;
// The longest signature tested is 8 bytes, so 11 bytes cover them all.
const size_t kSignatureBytes = 11;
const wchar_t *const kImageExtensions[] = {L"ico", L"bmp", L"png", L"jpg", L"gif"};

struct Signature {
    BYTE bytes[8];
    size_t count;
    const wchar_t *mimeType;
};
const Signature kSignatures[] = {
    {{0x42, 0x4D}, 2, L"image/bmp"},
    {{0xFF, 0xD8, 0xFF}, 3, L"image/jpeg"},
    {{0x00, 0x00, 0x01, 0x00}, 4, L"image/x-icon"},
    {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 8, L"image/png"},
};

std::wstring Lower(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::wstring &text, const wchar_t *prefix)
{
    const size_t n = wcslen(prefix);
    return text.size() >= n && Lower(text.substr(0, n)) == prefix;
}

} // namespace

HRESULT CIEUrlBinding::Create(CIEUrlProtocol *protocol, REFIID iid, void **out)
{
    atl::CComObject<CIEUrlBinding> *binding = nullptr;
    HRESULT hr = atl::CComObject<CIEUrlBinding>::CreateInstance(&binding);
    if (FAILED(hr) || !binding)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    atl::CComPtr<atl::CComObject<CIEUrlBinding>> held(binding); // the new object's first reference
    // The binding holds a reference on the protocol object, so the raw m_protocol stays valid for
    // Start however long the binding lives.
    binding->m_protocolRef = protocol;
    binding->m_protocol = protocol;
    // The caller gets a reference of its own here; if iid is not supported, the release of held
    // destroys the binding.
    return binding->QueryInterface(iid, out);
}

void CIEUrlBinding::FinalRelease()
{
    // The sink is dropped without a report.
    m_sink = nullptr;
    CloseSource();
    CloseFile();
}

void CIEUrlBinding::CloseSource()
{
    if (m_source) {
        // The pointer is cast, not queried, so whoever registers a source must pass its
        // IFqUrlSource pointer.
        static_cast<IFqUrlSource *>(m_source.p)->Close();
        m_source = nullptr;
    }
}

void CIEUrlBinding::CloseFile()
{
    if (m_file) {
        m_file->Close();
        m_file.reset();
    }
}

std::wstring CIEUrlBinding::PackagePath(const std::wstring &url)
{
    if (!StartsWithNoCase(url, kSchemePrefix))
        return std::wstring();
    std::wstring path = url.substr(wcslen(kSchemePrefix));
    // The search resumes after the three characters just put in. For example, "jvfile:Pkg:a b.htm"
    // becomes "Pkg:a%20b.htm".
    for (size_t at = path.find(L' '); at != std::wstring::npos; at = path.find(L' ', at + 3))
        path.replace(at, 1, L"%20");
    // Only a mounted root over a folder of its own: plain paths would be read as under "OSRoot:".
    const size_t colon = path.find(L':');
    if (colon == std::wstring::npos || !FS::IsFileSystemFile(path.c_str()))
        return std::wstring();
    // The root keeps its colon: "Pkg:a%20b.htm" gives "Pkg:".
    const std::wstring root = path.substr(0, colon + 1);
    if (FS::GetFileSystemDirectory(root.c_str()).GetLength() == 0)
        return std::wstring();
    // The file system refuses "..", drive letters, streams, device names and the like under a root.
    CJvStringW real;
    // The resolved path serves only as a test; the caller gets the virtual path and opens the file
    // by that.
    if (FS::ResolvePath(path.c_str(), real) != S_OK || real.GetLength() == 0)
        return std::wstring();
    return path;
}

std::wstring CIEUrlBinding::SignatureType(const BYTE *bytes, size_t count)
{
    for (const Signature &s : kSignatures)
        if (count >= s.count && memcmp(bytes, s.bytes, s.count) == 0)
            return s.mimeType;
    // GIF has two valid headers, "GIF87a" and "GIF89a", so it is tested here and not in the table.
    if (count >= 6 && memcmp(bytes, "GIF8", 4) == 0 && (bytes[4] == '7' || bytes[4] == '9') && bytes[5] == 'a')
        return L"image/gif";
    return std::wstring();
}

std::wstring CIEUrlBinding::SniffMimeType(const std::wstring &path, CxFile &file)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/:");
    // A dot before the last separator belongs to a folder: "Pkg:v1.2/readme" has no extension.
    const std::wstring extension =
        (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) ? L"" : Lower(path.substr(dot + 1));
    auto firstBytes = [&file]() {
        BYTE head[kSignatureBytes] = {};
        file.Seek(0, SEEK_SET);
        const size_t n = file.Read(head, 1, kSignatureBytes);
        // A file shorter than 11 bytes yields no type here, even if its first bytes would match.
        return n == kSignatureBytes ? SignatureType(head, n) : std::wstring();
    };
    std::wstring type;
    // For image extensions the content outranks the name: a JPEG stored as "a.png" is reported as
    // image/jpeg. If no signature matches, the extension table below decides.
    for (const wchar_t *image : kImageExtensions)
        if (type.empty() && extension == image)
            type = firstBytes();
    if (type.empty() && !extension.empty())
        if (LPCWSTR listed = FqFindMimeType(extension.c_str()))
            type = listed;
    if (type.empty())
        type = firstBytes();
    // The probe moved the file position; without this Read would start past the first bytes.
    file.Seek(0, SEEK_SET);
    return type;
}

void CIEUrlBinding::ReportServed(IInternetProtocolSink *sink, const std::wstring &mimeType, ULONG size)
{
    sink->ReportProgress(BINDSTATUS_FINDINGRESOURCE, kProgressText);
    sink->ReportProgress(BINDSTATUS_CONNECTING, kProgressText);
    sink->ReportProgress(BINDSTATUS_SENDINGREQUEST, kProgressText);
    sink->ReportProgress(BINDSTATUS_VERIFIEDMIMETYPEAVAILABLE, mimeType.c_str());
    // All data is announced at once: for 500 bytes the sink hears 0 of 500, then 500 of 500 with
    // the final flags.
    sink->ReportData(BSCF_FIRSTDATANOTIFICATION, 0, size);
    sink->ReportData(BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE, size, size);
}

void CIEUrlBinding::Finish(HRESULT result)
{
    // Once per served binding: the end of its data.
    if (atl::CComPtr<IInternetProtocolSink> sink = m_sink) {
        // Cleared before the report, so that a call coming back in from ReportResult finds no sink
        // and cannot report a second time.
        m_sink = nullptr;
        sink->ReportResult(result, 0, nullptr);
    }
}

HRESULT CIEUrlBinding::Refuse(IInternetProtocolSink *sink, LPCWSTR url)
{
    LogPrintf(JV_LOG_HERE, 2, L"Web", L"CIEUrlBinding::Start| not served: %s", url ? url : L"");
    // Reports to the sink passed in and leaves m_sink alone, which is null at this point, so a
    // later Read has nothing to report.
    if (sink)
        sink->ReportResult(INET_E_RESOURCE_NOT_FOUND, 0, nullptr);
    return INET_E_RESOURCE_NOT_FOUND;
}

STDMETHODIMP CIEUrlBinding::Start(LPCWSTR url, IInternetProtocolSink *sink, IInternetBindInfo *, DWORD, HANDLE_PTR)
{
    // An earlier request still being served is ended first, on its own sink, before its source or
    // file is closed and the new one takes over.
    Finish(E_ABORT);
    CloseSource();
    CloseFile();
    if (!url || !sink)
        return Refuse(sink, url);
    const std::wstring whole(url);
    // The whole URL, scheme included, is the key and must match exactly, case too. A registered
    // source thus wins over a package file of the same URL.
    if (atl::CComPtr<IUnknown> source = m_protocol->FindSource(whole)) {
        atl::CComBSTR bstrUrl(url), mimeType;
        ULONG size = 0;
        IFqUrlSource *calls = static_cast<IFqUrlSource *>(source.p); // by position, held by source
        if (FAILED(calls->Open(bstrUrl, &mimeType.m_str, &size)))
            return Refuse(sink, url);
        m_source = source;
        // Set before ReportServed, because the sink may call Read from within those notifications
        // and reach the end of the data there.
        m_sink = sink;
        ReportServed(sink, mimeType.m_str ? std::wstring(mimeType.m_str, mimeType.Length()) : std::wstring(), size);
        return S_OK;
    }
    const std::wstring path = PackagePath(whole);
    if (path.empty())
        return Refuse(sink, url);
    CxFile *opened = nullptr;
    Util::Fq::CreatexFile(&opened, CJvStringW(path.c_str()), kOpenShared);
    m_file.reset(opened);
    if (!m_file)
        return Refuse(sink, url);
    const std::wstring mimeType = SniffMimeType(path, *m_file);
    // Taken before ReportServed, since a Read during the notifications may close the file.
    const long size = m_file->Size();
    m_sink = sink;
    ReportServed(sink, mimeType, size > 0 ? static_cast<ULONG>(size) : 0);
    return S_OK;
}

STDMETHODIMP CIEUrlBinding::Read(void *buffer, ULONG wanted, ULONG *read)
{
    ULONG got = 0;
    HRESULT hr = S_FALSE, outcome = S_OK;
    if (buffer && m_source) {
        const HRESULT read = static_cast<IFqUrlSource *>(m_source.p)->Read(buffer, wanted, &got);
        if (FAILED(read)) {
            got = 0;
            outcome = INET_E_DOWNLOAD_FAILURE; // a source that fails midway ends the binding as failed
        }
        // A source that claims more than was asked for is cut to the buffer's size.
        if (got > wanted)
            got = wanted;
        hr = got < wanted ? S_FALSE : S_OK;
        if (hr == S_FALSE)
            CloseSource();
    } else if (buffer && m_file) {
        got = static_cast<ULONG>(m_file->Read(buffer, 1, wanted));
        // Fewer bytes than wanted means the end. With 250 bytes and a buffer of 100, the reads
        // give 100, 100 and 50, the last with S_FALSE. With exactly 200, a third read gives 0 and
        // S_FALSE.
        hr = got < wanted ? S_FALSE : S_OK;
        if (hr == S_FALSE)
            CloseFile();
    }
    if (read)
        *read = got;
    // Comes after the close, when the binding no longer needs its data. Further reads return
    // S_FALSE with 0 bytes, and Finish does nothing as the sink is gone.
    if (hr == S_FALSE)
        Finish(outcome);
    return hr;
}
