/*
 * Looks an attribute up in the node's attribute map and returns its text, with an empty string for
 * a null one.
 */
#include "FqXmlNodeAttribute.h"

#include "atl/ComPtr.h"

HRESULT GetXmlNodeAttribute(IXMLDOMNode *node, LPCWSTR name, BSTR *out)
{
    if (!node || !name || !out)
        return E_FAIL;
    atl::CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(node->get_attributes(&attributes)) || !attributes)
        return E_FAIL;
    BSTR key = SysAllocString(name);
    atl::CComPtr<IXMLDOMNode> attribute;
    HRESULT hr = attributes->getNamedItem(key, &attribute);
    SysFreeString(key);
    // A missing attribute is reported as S_FALSE, which FAILED would let through.
    if (hr != S_OK || !attribute)
        return E_FAIL;
    BSTR text = nullptr;
    if (FAILED(attribute->get_text(&text)))
        return E_FAIL;
    *out = text ? text : SysAllocString(L"");
    return 0;
}
