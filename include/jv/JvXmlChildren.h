// The children of a DOM node, read from sibling to sibling. A node list read by index (item(i)) walks
// the children from the first to the i-th where the DOM keeps them in a linked list (Wine's), so every
// reader that went by index took time by the square of the children; this is the one walk they share.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <vector>

#include "atl/ComPtr.h"

namespace Util {
namespace FS {

// Calls visit(child) for every child node of parent (elements, text, comments...) in document order;
// visit answers false to stop. The child is borrowed for the call. Answers false when visit stopped the
// walk, true when it reached the last child (or parent was null or had none).
template <class Visit>
bool ForEachXmlChild(IXMLDOMNode *parent, Visit visit)
{
    atl::CComPtr<IXMLDOMNode> child;
    if (!parent || FAILED(parent->get_firstChild(&child)))
        return true;
    while (child) {
        if (!visit(static_cast<IXMLDOMNode *>(child)))
            return false;
        atl::CComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(&next)))
            break;
        child = next;
    }
    return true;
}

// The element children of parent, in document order.
inline std::vector<atl::CComPtr<IXMLDOMNode>> XmlChildElements(IXMLDOMNode *parent)
{
    std::vector<atl::CComPtr<IXMLDOMNode>> out;
    ForEachXmlChild(parent, [&out](IXMLDOMNode *child) {
        DOMNodeType type = NODE_INVALID;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT)
            out.emplace_back(child);
        return true;
    });
    return out;
}

} // namespace FS
} // namespace Util
