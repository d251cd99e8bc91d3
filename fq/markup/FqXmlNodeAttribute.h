// Reading one attribute of an XML DOM node.
#pragma once

#include <windows.h>
#include <msxml2.h>

// The attribute's text as a new BSTR (the caller frees it). 0 on success; E_FAIL, *out untouched, when
// the node has no attribute map or no such attribute.
HRESULT GetXmlNodeAttribute(IXMLDOMNode *node, LPCWSTR name, BSTR *out);
