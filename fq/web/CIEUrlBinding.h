// One "jvfile:" binding: serves a registered data source, or a file of a package root of the virtual
// file system, with its MIME type (from the first bytes for image extensions and unknown ones, else
// from the extension table). Anything else (a plain or operating-system path, a drive letter, a share,
// a stream, a way out of the root) is refused with INET_E_RESOURCE_NOT_FOUND. Every binding ends with
// ReportResult: a refused one at once, a served one when Read reaches the end of its data (a next
// Start before that reports it aborted; after Terminate nothing more is reported).
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <memory>
#include <string>

#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "mirrane/image/CxFile.h"

#include "CIEUrlProtocol.h"
#include "IFqUrlSource.h"

class CIEUrlBinding : public atl::CComObjectRootEx<atl::CComSingleThreadModel>, public IInternetProtocol {
public:
    BEGIN_COM_MAP(CIEUrlBinding)
        COM_INTERFACE_ENTRY(IInternetProtocol)
        COM_INTERFACE_ENTRY(IInternetProtocolRoot)
    END_COM_MAP()

    // A new binding of the protocol object, queried for iid.
    static HRESULT Create(CIEUrlProtocol *protocol, REFIID iid, void **out);

    void FinalRelease();

    // The path a URL names (scheme taken off, blanks as "%20"); empty when it is not a file of a package
    // root. Package roots are mounted roots of the virtual file system over a folder of their own.
    static std::wstring PackagePath(const std::wstring &url);
    // The MIME type of an open file from its path's extension and first bytes; the file is left at its start.
    static std::wstring SniffMimeType(const std::wstring &path, CxFile &file);
    // The type a file's first bytes show, or empty.
    static std::wstring SignatureType(const BYTE *bytes, size_t count);

    // IInternetProtocolRoot
    STDMETHOD(Start)(LPCWSTR url, IInternetProtocolSink *sink, IInternetBindInfo *bindInfo, DWORD flags,
                     HANDLE_PTR reserved) override;
    STDMETHOD(Continue)(PROTOCOLDATA *) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(Abort)(HRESULT, DWORD) override { return S_OK; }
    STDMETHOD(Terminate)(DWORD) override
    {
        m_sink = nullptr;
        return S_OK;
    }
    STDMETHOD(Suspend)() override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(Resume)() override { return INET_E_DEFAULT_ACTION; }
    // IInternetProtocol
    STDMETHOD(Read)(void *buffer, ULONG wanted, ULONG *read) override;
    STDMETHOD(Seek)(LARGE_INTEGER, DWORD, ULARGE_INTEGER *) override { return S_OK; }
    STDMETHOD(LockRequest)(DWORD) override { return S_OK; }
    STDMETHOD(UnlockRequest)() override { return S_OK; }

private:
    void CloseSource();
    void CloseFile();
    HRESULT Refuse(IInternetProtocolSink *sink, LPCWSTR url);
    void Finish(HRESULT result);
    static void ReportServed(IInternetProtocolSink *sink, const std::wstring &mimeType, ULONG size);

    atl::CComPtr<IIEUrlProtocol> m_protocolRef;
    CIEUrlProtocol *m_protocol = nullptr; // the object m_protocolRef holds
    atl::CComPtr<IUnknown> m_source;
    std::unique_ptr<CxFile> m_file;
    atl::CComPtr<IInternetProtocolSink> m_sink; // until the served data ran out
};
