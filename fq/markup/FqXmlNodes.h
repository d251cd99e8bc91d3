// Reading XML documents of the markup layer (themes, skin configurations) node by node.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"

// The node's name; empty when it has none.
std::wstring NodeName(IXMLDOMNode *node);
// true with the text when the element carries the attribute.
bool GetAttribute(IXMLDOMNode *node, LPCWSTR name, std::wstring *text);
