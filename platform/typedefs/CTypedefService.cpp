/*
 * Answers COM calls for converting markup and looking up types from one shared typedef table,
 * which starts empty, so only built-in types resolve until a document has been loaded. A
 * conversion call builds a short-lived converter over the current table and logs the converter's
 * reason if it fails. Loading fills a copy of the table and then replaces the pointer, so a
 * refused document changes nothing and later documents add to earlier ones. Type objects share
 * ownership of the table they were made from.
 */
#include "CTypedefService.h"

#include "atl/ComPtr.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvLog.h"

#include "CTypedefConverter.h"
#include "CTypedefType.h"

namespace {

const int kAssertLevel = 2;

// A null BSTR is a valid empty string in COM, while building a std::wstring from a null pointer is
// undefined, hence the test.
std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

} // namespace

CTypedefService::CTypedefService() : m_table(std::make_shared<CTypedefTable>()) {}

STDMETHODIMP CTypedefService::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // IUnknown and IDispatch are reachable through both bases, so both are answered through the
    // manager base; COM identity needs the same IUnknown pointer every time.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IFqTypedefMgr))
        *out = static_cast<IFqTypedefMgr *>(this);
    else if (IsEqualIID(iid, IID_IFqTypedefLoader))
        *out = static_cast<IFqTypedefLoader *>(this);
    if (!*out)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT CTypedefService::Logged(HRESULT hr, const std::wstring &why)
{
    if (FAILED(hr) && !why.empty()) {
        const JvLogFunctionLabel function(__func__);
        tagLogObj record = {};
        record.nLevel = kAssertLevel;
        record.nLine = __LINE__;
        record.dwThreadId = GetCurrentThreadId();
        record.dwTickCount = GetTickCount();
        record.pszFile = JV_LOG_FILE;
        record.pszFunc = function.Text();
        // The reason is an argument, not the format string, so a percent sign in markup text is
        // printed as it stands.
        JvLog_DoJvLogW(&record, L"Assert", L"typedefs: %s", why.c_str());
    }
    return hr;
}

STDMETHODIMP CTypedefService::ConvertValue(BSTR name, BSTR text, BSTR typeName, IJvData *node)
{
    if (!node)
        return E_POINTER;
    // A new converter per call keeps the failure reason of one conversion out of the next.
    CTypedefConverter converter(*m_table);
    HRESULT hr = converter.ConvertValue(Text(name), Text(text), Text(typeName), node);
    return Logged(hr, converter.Why());
}

STDMETHODIMP CTypedefService::ConvertXmlNode(BSTR name, IXMLDOMNode *xml, BSTR typeName, IJvData *tree)
{
    if (!xml || !tree)
        return E_POINTER;
    CTypedefConverter converter(*m_table);
    HRESULT hr = converter.ConvertXmlNode(Text(name), xml, Text(typeName), tree);
    return Logged(hr, converter.Why());
}

STDMETHODIMP CTypedefService::ResolveType(BSTR text, BSTR *typeName)
{
    if (!typeName)
        return E_POINTER;
    const std::wstring type = m_table->Resolve(Text(text));
    if (type.empty())
        return E_INVALIDARG;
    *typeName = SysAllocString(type.c_str());
    return *typeName ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CTypedefService::GetType(BSTR typeName, IUnknown **type)
{
    if (!type)
        return E_POINTER;
    *type = nullptr;
    const std::wstring name = m_table->Resolve(Text(typeName));
    const FqTypedefKind kind = m_table->KindOf(name);
    // An unknown name resolves to the empty string, which has no kind, so it ends here too.
    if (kind == FqTypedefKind_None)
        return E_INVALIDARG;
    CTypedefType *object = new CTypedefType(m_table, name, kind == FqTypedefKind_Struct);
    *type = static_cast<IFqStructType *>(object);
    return S_OK;
}

STDMETHODIMP CTypedefService::LoadTypedefs(BSTR path)
{
    atl::CComPtr<IXMLDOMDocument> document;
    CJvStringW error;
    const std::wstring file = Text(path);
    HRESULT hr = Util::FS::LoadXmlByName(file.c_str(), &document, &error);
    if (FAILED(hr) || !document)
        return Logged(FAILED(hr) ? hr : E_FAIL, file + L": " + std::wstring(error.GetString()));
    atl::CComPtr<IXMLDOMElement> root;
    atl::CComPtr<IXMLDOMNode> rootNode;
    if (FAILED(document->get_documentElement(&root)) || !root ||
        FAILED(rootNode.QueryFrom(root, IID_IXMLDOMNode)))
        return Logged(E_FAIL, file + L": no document element");
    // Type objects handed out keep the table they were made from.
    auto table = std::make_shared<CTypedefTable>(*m_table);
    std::wstring why;
    hr = table->Load(rootNode, why);
    if (FAILED(hr))
        return Logged(hr, file + L": " + why);
    // Reached only after a full load; objects holding the old table keep it alive through their
    // own shared pointer.
    m_table = table;
    return S_OK;
}
