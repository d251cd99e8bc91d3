/*
 * Turns a markup path into a data tree, or into one named node of it, and data into elements.
 * GetMetadata splits the path, looks the file part up in m_cache and on a miss has LoadMarkupFile
 * fill a new tree, from the binary twin through LoadTwin or else from the XML. The core name has
 * to be set before XML is loaded or an element created, as both pass it on. ClearCache drops trees
 * by prefix, so that the next request reads the files again.
 */
#include "CFqCoMetadataMgr.h"

#include "fq/FqCacheApi.h"
#include "fq/FqDiagnostics.h"
#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqMarkupApi.h"
#include "mirrane/JvFileSystem.h"

#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"


FQ_COM_CLASS(CFqCoMetadataMgr, IFqMetadataMgr);

namespace {

const wchar_t kNodeSeparator = L'|';
const wchar_t kTwinSuffix[] = L".gmd";
const int kAssertLevel = 2;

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
    // Only a separator after at least one character splits the path: "a.xtml|main" gives file
    // "a.xtml" and node "main", while "|main" is taken whole as a file.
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

    // With the cache on, the caller gets the very tree the cache holds, so a change made through
    // it shows in later requests for the file.
    if (name.IsEmpty()) {
        *metadata = tree.Detach();
        return S_OK;
    }
    IJvData *node = nullptr;
    if (FAILED(tree->GetData(name, &node)) || !node) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"CFqCoMetadataMgr::GetMetadata| %s|%s: no such node",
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
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert",
                  L"CFqCoMetadataMgr::LoadMarkupFile| %s cannot be read, %s is loaded instead", twin.GetString(),
                  file.GetString());
    }
    return Util::Metadata::LoadMarkupXml(file, m_coreName, tree);
}

HRESULT CFqCoMetadataMgr::LoadTwin(const CJvStringW &twin, IJvData *tree)
{
    atl::CComPtr<IJvFile> stream;
    if (FAILED(FS::CreateFileW(twin, JVFILE_READ, &stream)) || !stream)
        return E_FAIL;
    DWORD size = 0;
    if (FAILED(stream->GetSize(&size)) || size == 0)
        return E_FAIL;
    // A read that yields another number of bytes than the file's size is a failure, which sends
    // LoadMarkupFile on to the XML.
    atl::CComPtr<IJvBuffer> bytes;
    if (FAILED(Util::Data::CreateJvBuffer(&bytes)) || FAILED(stream->ReadAll(bytes)) || bytes->GetSize() != size)
        return E_FAIL;
    stream->Close();
    // A damaged form leaves the node as it was (empty), which is no load.
    return tree->LoadBuffer(bytes);
}

STDMETHODIMP CFqCoMetadataMgr::CreateElement(IJvData *data, IFqElement **element)
{
    return Util::Metadata::TransMd2FqElement(data, element, nullptr, m_coreName);
}

STDMETHODIMP CFqCoMetadataMgr::ClearCache(BSTR prefix)
{
    // A null or empty prefix matches every key and empties the cache. The match is case-sensitive,
    // and a key shorter than the prefix is kept.
    const std::wstring start = prefix ? prefix : L"";
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->first.compare(0, start.size(), start) == 0)
            it = m_cache.erase(it);
        else
            ++it;
    }
    return S_OK;
}

float GetMetadataMemoryUsage() { return 0.0f; }
