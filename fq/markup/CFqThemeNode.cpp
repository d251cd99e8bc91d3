/*
 * One node of a theme tree: a value, its type text and the named children it owns.
 */
#include "CFqThemeNode.h"

#include <cwchar>

namespace {
const wchar_t kReferenceType[] = L"ref";
}

CFqThemeNode::CFqThemeNode(std::wstring value, std::wstring type) : m_value(std::move(value)), m_type(std::move(type))
{
}

// Case is ignored, so "REF" counts too.
bool CFqThemeNode::IsReference() const { return _wcsicmp(m_type.c_str(), kReferenceType) == 0; }

CFqThemeNode *CFqThemeNode::SetChild(const std::wstring &name, const std::wstring &value, const std::wstring &type)
{
    std::unique_ptr<CFqThemeNode> &child = m_children[name];
    if (!child)
        child.reset(new CFqThemeNode(value, type));
    else {
        // Updated in place, so pointers to this child and its own children stay valid.
        child->m_value = value;
        child->m_type = type;
    }
    return child.get();
}

CFqThemeNode *CFqThemeNode::FindChild(const std::wstring &name) const
{
    auto found = m_children.find(name);
    return found == m_children.end() ? nullptr : found->second.get();
}
