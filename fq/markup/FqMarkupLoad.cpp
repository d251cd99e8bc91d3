/*
 * Turns a markup XML document into entries of a data tree. LoadMarkupXml loads the document and
 * hands its root to ConvertMarkupXml, which checks the root's name and has the type-definition
 * service convert the named children into the caller's tree. Failures are logged with the file
 * name.
 */
#include "fq/FqMarkupApi.h"

#include <msxml2.h>

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqXmlApi.h"
#include "jv/JvString.h"
#include "jv/JvXml.h"
#include "jv/JvXmlChildren.h"

#include "runtime/FqLog.h"


namespace {

const int kAssertLevel = 2;

bool IsMarkupRoot(const CJvStringW &name)
{
    return name == L"config" || name == L"xtml" || name == L"ui";
}

HRESULT ConvertMarkupXml(const CJvStringW &file, IXMLDOMNode *root, IJvData *tree)
{
    BSTR rootName = nullptr;
    root->get_nodeName(&rootName);
    CJvStringW name(rootName ? rootName : L"");
    SysFreeString(rootName);
    // Lower-cased before the comparison, so <Config> is accepted as well as <config>.
    name.MakeLower();
    if (!IsMarkupRoot(name)) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert",
                  L"Util::Metadata::LoadMarkupXml| %s: the root <%s> is no markup root", file.GetString(),
                  name.GetString());
        return E_FAIL;
    }

    atl::CComPtr<IFqTypedefMgr> typedefs;
    if (!Util::Fq::GetTypedefMgr(&typedefs))
        typedefs = nullptr;
    // Stays S_OK when no child has a name: such a document loads and adds nothing.
    HRESULT result = S_OK;
    Util::FS::ForEachXmlChild(root, [&](IXMLDOMNode *child) {
        BSTR nodeName = nullptr;
        // A child without a name attribute has no key to be stored under; it is passed over
        // without an error.
        if (Util::FS::GetXmlNodeAttribute(child, L"name", &nodeName) != 0)
            return true;
        CJvBSTR key;
        key.Attach(nodeName);
        // Without the service a named node cannot become a tree; a half-converted document would build
        // half a window, so the load fails.
        if (!typedefs) {
            LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert",
                      L"Util::Metadata::LoadMarkupXml| %s|%s: no type-definition service", file.GetString(),
                      key.GetString());
            result = E_FAIL;
            return false;
        }
        HRESULT hr = typedefs->ConvertXmlNode(key, child, CJvBSTR(L""), tree);
        if (FAILED(hr)) {
            LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert",
                      L"Util::Metadata::LoadMarkupXml| %s|%s: the markup cannot be converted (0x%08X)",
                      file.GetString(), key.GetString(), static_cast<unsigned>(hr));
            // Children converted before this one are not taken back, so after a failure the caller
            // may hold a partly filled tree.
            result = hr;
            return false;
        }
        return true;
    });
    return result;
}

} // namespace

namespace Util {
namespace Metadata {

HRESULT LoadMarkupXml(LPCWSTR file, LPCWSTR coreName, IJvData *tree)
{
    if (!file || !tree)
        return E_FAIL;
    atl::CComPtr<IXMLDOMNode> root;
    // Success without a root counts as a failure too, since ConvertMarkupXml uses the root
    // unchecked.
    if (FAILED(Util::Fq::LoadXml(file, coreName, &root)) || !root) {
        LogPrintf(JV_LOG_HERE, kAssertLevel, L"Assert", L"Util::Metadata::LoadMarkupXml| %s cannot be loaded",
                  file);
        return E_FAIL;
    }
    return ConvertMarkupXml(file, root, tree);
}

} // namespace Metadata
} // namespace Util
