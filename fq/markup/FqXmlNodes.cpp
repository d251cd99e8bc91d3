/*
 * Reads names and attributes of DOM nodes into std::wstring, taking the length from the BSTR.
 */
#include "FqXmlNodes.h"

#include <oleauto.h>

#include "atl/ComBSTR.h"

std::wstring NodeName(IXMLDOMNode *node)
{
    atl::CComBSTR name;
    if (FAILED(node->get_nodeName(&name)) || !name.m_str)
        return std::wstring();
    return std::wstring(name.m_str, SysStringLen(name.m_str));
}

bool GetAttribute(IXMLDOMNode *node, LPCWSTR name, std::wstring *text)
{
    atl::CComPtr<IXMLDOMElement> element;
    if (FAILED(element.QueryFrom(node, IID_IXMLDOMElement)) || !element)
        return false;
    VARIANT value;
    VariantInit(&value);
    bool present = false;
    // A missing attribute gives S_FALSE and a VT_NULL value, so both are checked; one with empty
    // text still counts as present.
    if (element->getAttribute(atl::CComBSTR(name), &value) == S_OK && value.vt == VT_BSTR) {
        *text = value.bstrVal ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal)) : std::wstring();
        present = true;
    }
    VariantClear(&value);
    return present;
}
