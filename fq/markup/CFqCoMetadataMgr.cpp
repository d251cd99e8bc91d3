#include "CFqCoMetadataMgr.h"

#include <msxml2.h>

#include "fq/FqCacheApi.h"
#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqXmlApi.h"
#include "mirrane/JvFileSystem.h"

#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"

#include "FqXmlNodeAttribute.h"

FQ_COM_CLASS(CFqCoMetadataMgr, IFqMetadataMgr);

namespace {

const wchar_t kNodeSeparator = L'|';
const wchar_t kTwinSuffix[] = L".gmd";
const int kAssertLevel = 2;

bool IsMarkupRoot(const CJvStringW &name)
{
    return name == L"config" || name == L"xtml" || name == L"ui";
}

} // namespace

STDMETHODIMP CFqCoMetadataMgr::SetCoreName(LPCWSTR coreName)
{
    m_coreName = coreName;
    return S_OK;
}

STDMETHODIMP CFqCoMetadataMgr::GetMetadata(BSTR path, IJvData **metadata)
{
    if (!metadata)
        return E_FAIL;
    CJvStringW text(path ? path : L"");
    CJvStringW file = text, name;
    const int separator = text.Find(kNodeSeparator);
    if (separator > 0) {
        file = text.Left(separator);
        name = text.Mid(separator + 1);
    }

    atl::CComPtr<IJvData> tree;
    auto cached = m_cache.find(file.GetString());
    if (cached != m_cache.end()) {
        tree = cached->second;
    } else {
        if (FAILED(Util::Data::CreateJvData(&tree)) || !tree)
            return E_FAIL;
        if (FAILED(LoadMarkupFile(file, tree)))
            return E_FAIL;
        int cache = 0;
        Util::Fq::GetCacheMetaData(&cache);
        if (cache)
            m_cache[file.GetString()] = tree;
    }

    if (name.IsEmpty()) {
        *metadata = tree.Detach();
        return S_OK;
    }
    IJvData *node = nullptr;
    if (FAILED(tree->GetData(name, &node)) || !node) {
        LogPrintf(L"file", __LINE__, L"func", kAssertLevel, L"Assert", L"CFqCoMetadataMgr::GetMetadata| %s|%s: no such node",
                  file.GetString(), name.GetString());
        return E_FAIL;
    }
    *metadata = node;
    return S_OK;
}

HRESULT CFqCoMetadataMgr::LoadMarkupFile(const CJvStringW &file, IJvData *tree)
{
    const CJvStringW twin = file + kTwinSuffix;
    if (FS::IsFileExist(twin)) {
        if (SUCCEEDED(LoadTwin(twin, tree)))
            return S_OK;
        // An unreadable twin must not stand for the document as an empty tree: the XML is the truth.
        LogPrintf(L"file", __LINE__, L"func", kAssertLevel, L"Assert",
                  L"CFqCoMetadataMgr::LoadMarkupFile| %s cannot be read, %s is loaded instead", twin.GetString(),
                  file.GetString());
    }
    atl::CComPtr<IXMLDOMNode> root;
    if (FAILED(Util::Fq::LoadXml(file, m_coreName, &root)) || !root) {
        LogPrintf(L"file", __LINE__, L"func", kAssertLevel, L"Assert", L"CFqCoMetadataMgr::LoadMarkupFile| %s cannot be loaded",
                  file.GetString());
        return E_FAIL;
    }
    return ConvertMarkupXml(file, root, tree);
}

HRESULT CFqCoMetadataMgr::LoadTwin(const CJvStringW &twin, IJvData *tree)
{
    atl::CComPtr<IJvFile> stream;
    if (FAILED(FS::CreateFileW(twin, JVFILE_READ, &stream)) || !stream)
        return E_FAIL;
    DWORD size = 0;
    if (FAILED(stream->GetSize(&size)) || size == 0)
        return E_FAIL;
    atl::CComPtr<IJvBuffer> bytes;
    if (FAILED(Util::Data::CreateJvBuffer(&bytes)) || FAILED(stream->ReadAll(bytes)) || bytes->GetSize() != size)
        return E_FAIL;
    stream->Close();
    // A damaged form leaves the node as it was (empty), which is no load.
    return tree->LoadBuffer(bytes);
}

HRESULT CFqCoMetadataMgr::ConvertMarkupXml(const CJvStringW &file, IXMLDOMNode *root, IJvData *tree)
{
    BSTR rootName = nullptr;
    root->get_nodeName(&rootName);
    CJvStringW name(rootName ? rootName : L"");
    SysFreeString(rootName);
    name.MakeLower();
    if (!IsMarkupRoot(name)) {
        LogPrintf(L"file", __LINE__, L"func", kAssertLevel, L"Assert",
                  L"CFqCoMetadataMgr::ConvertMarkupXml| %s: the root <%s> is no markup root", file.GetString(),
                  name.GetString());
        return E_FAIL;
    }

    atl::CComPtr<IFqTypedefMgr> typedefs;
    if (!Util::Fq::GetTypedefMgr(&typedefs))
        typedefs = nullptr;
    atl::CComPtr<IXMLDOMNodeList> children;
    if (FAILED(root->get_childNodes(&children)) || !children)
        return S_OK;
    long count = 0;
    children->get_length(&count);
    for (long i = 0; i < count; ++i) {
        atl::CComPtr<IXMLDOMNode> child;
        if (FAILED(children->get_item(i, &child)) || !child)
            continue;
        BSTR nodeName = nullptr;
        if (GetXmlNodeAttribute(child, L"name", &nodeName) != 0)
            continue;
        CJvBSTR key;
        key.Attach(nodeName);
        // Without the service a named node cannot become a tree; a half-converted document would build
        // half a window, so the load fails.
        if (!typedefs) {
            LogPrintf(L"file", __LINE__, L"func", kAssertLevel, L"Assert",
                      L"CFqCoMetadataMgr::ConvertMarkupXml| %s|%s: no type-definition service", file.GetString(),
                      key.GetString());
            return E_FAIL;
        }
        HRESULT hr = typedefs->ConvertXmlNode(key, child, CJvBSTR(L""), tree);
        if (FAILED(hr)) {
            LogPrintf(L"file", __LINE__, L"func", kAssertLevel, L"Assert",
                      L"CFqCoMetadataMgr::ConvertMarkupXml| %s|%s: the markup cannot be converted (0x%08X)",
                      file.GetString(), key.GetString(), static_cast<unsigned>(hr));
            return hr;
        }
    }
    return S_OK;
}

STDMETHODIMP CFqCoMetadataMgr::CreateElement(IJvData *data, IFqElement **element)
{
    return Util::Metadata::TransMd2FqElement(data, element, nullptr, m_coreName);
}

STDMETHODIMP CFqCoMetadataMgr::ClearCache(BSTR prefix)
{
    const std::wstring start = prefix ? prefix : L"";
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->first.compare(0, start.size(), start) == 0)
            it = m_cache.erase(it);
        else
            ++it;
    }
    return S_OK;
}

extern "C" FQ_API float GetMetadataMemoryUsage() { return 0.0f; }
