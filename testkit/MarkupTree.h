// An element tree built from markup text in memory: the text is converted by the type-definition
// service (typed like a markup file) and the tree made from the converted node, as a file's would be.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"
#include "jv/JvString.h"
#include "jv/JvXml.h"
#include "FqMarkupServices.h"

// The element of the markup's root node with its whole tree, or null when the text, its conversion or
// the building fails.
inline atl::CComPtr<IFqElement> BuildMarkupTree(IFqTypedefMgr *typedefs, const char *markup, DWORD length)
{
    atl::CComPtr<IXMLDOMDocument> document;
    atl::CComPtr<IXMLDOMElement> root;
    atl::CComPtr<IXMLDOMNode> rootNode;
    atl::CComPtr<IJvData> tree, node;
    atl::CComPtr<IFqElement> element;
    if (!typedefs || FAILED(Util::Data::CreateJvData(&tree)) || !tree ||
        FAILED(Util::FS::LoadXmlFromMemory(markup, length, &document)) || FAILED(document->get_documentElement(&root)) ||
        FAILED(rootNode.QueryFrom(root, IID_IXMLDOMNode)) ||
        FAILED(typedefs->ConvertXmlNode(CJvBSTR(L"x"), rootNode, CJvBSTR(L""), tree)) ||
        FAILED(tree->GetData(L"x", &node)) || !node ||
        Util::Fq::RawCreateFqElementByMetadata(node, &element, nullptr, L"") != S_OK)
        return nullptr;
    return element;
}
