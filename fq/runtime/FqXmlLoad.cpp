#include "fq/FqXmlApi.h"

#include <oleauto.h>
#include <string.h>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "jv/JvXml.h"
#include "mirrane/JvFileSystem.h"
#include "runtime/FqLog.h"

namespace {

void LogParseError(LPCWSTR path, IXMLDOMDocument *doc)
{
    long code = 0, line = 0, pos = 0;
    atl::CComBSTR reason;
    atl::CComPtr<IXMLDOMParseError> error;
    if (SUCCEEDED(doc->get_parseError(&error)) && error) {
        error->get_errorCode(&code);
        error->get_line(&line);
        error->get_linepos(&pos);
        error->get_reason(&reason);
    }
    LogPrintf(JV_LOG_HERE, 2, L"Assert",
              L"Util::Fq::LoadXml Fail: %s, Error 0x%.8X on line %d, position %d\r\nReason: %s", path,
              (unsigned)code, (int)line, (int)pos, reason.m_str ? reason.m_str : L"");
}

// Whether the text of a document may hold a core label once parsed: a '%' of its own, or one that a
// character reference makes. Neither byte in any of the encodings the parser reads (a UTF-16 or
// double-byte character may hold it without being either, which only costs the expansion pass).
bool MayHoldLabels(const BYTE *bytes, DWORD size)
{
    return memchr(bytes, '%', size) || memchr(bytes, '&', size);
}

HRESULT LoadXmlUnguarded(LPCWSTR path, LPCWSTR coreName, IXMLDOMNode **out)
{
    atl::CComBSTR ownCore;
    if (!coreName || !*coreName) {
        Util::Fq::GetPlatformCoreName(&ownCore);
        coreName = ownCore.m_str ? ownCore.m_str : L"";
    }

    atl::CComPtr<IJvFile> file;
    atl::CComPtr<IJvBuffer> bytes;
    if (FAILED(::FS::CreateFileW(path, JVFILE_READ, &file)) || !file || FAILED(Util::Data::CreateJvBuffer(&bytes)) ||
        FAILED(file->ReadAll(bytes)))
        return E_FAIL;
    file.Release();
    atl::CComPtr<IXMLDOMDocument> doc;
    if (FAILED(Util::FS::LoadXmlFromMemory(bytes->GetData(), bytes->GetSize(), &doc)) || !doc)
        return E_FAIL;
    // The first parse must not have met a DTD either (the platform loader refuses one, but say so here
    // too: the converted text below is parsed without one).
    atl::CComPtr<IXMLDOMDocumentType> doctype;
    if (SUCCEEDED(doc->get_doctype(&doctype)) && doctype)
        return E_FAIL;

    atl::CComPtr<IXMLDOMElement> root;
    if (FAILED(doc->get_documentElement(&root)) || !root)
        return E_FAIL;
    if (!MayHoldLabels(bytes->GetData(), bytes->GetSize())) {
        // Expanding would give the same text: the document is parsed once, not written out and parsed again.
        atl::CComPtr<IXMLDOMNode> node;
        const HRESULT queried = node.QueryFrom(root, IID_IXMLDOMNode);
        *out = node.Detach();
        return queried;
    }
    bytes.Release();
    atl::CComBSTR text;
    if (FAILED(root->get_xml(&text)) || !text.m_str)
        return E_FAIL;

    atl::CComBSTR converted;
    if (FAILED(Util::Convert::ConvertXMLSpecialLabel(text, coreName, &converted)))
        return E_FAIL;

    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = doc->loadXML(converted.m_str ? converted.m_str : const_cast<BSTR>(L""), &ok);
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        LogParseError(path, doc);
        return E_FAIL;
    }
    atl::CComPtr<IXMLDOMElement> newRoot;
    if (FAILED(doc->get_documentElement(&newRoot)) || !newRoot)
        return E_FAIL;
    atl::CComPtr<IXMLDOMNode> node;
    const HRESULT queried = node.QueryFrom(newRoot, IID_IXMLDOMNode);
    *out = node.Detach();
    return queried;
}

} // namespace

namespace Util {
namespace Fq {

HRESULT LoadXml(LPCWSTR path, LPCWSTR coreName, IXMLDOMNode **out)
{
    if (!path || !out)
        return E_FAIL;
    try {
        IXMLDOMNode *node = nullptr; // filled with the caller's reference
        if (FAILED(LoadXmlUnguarded(path, coreName, &node)) || !node)
            return E_FAIL;
        *out = node;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace Fq
} // namespace Util
