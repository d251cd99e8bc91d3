// One node of the theme tree: an entry's text and type, and its child nodes by name. A node does not
// know its own name: that is its key in the parent. The root's children are the namespaces, theirs the
// groups, theirs the values.
#pragma once

#include <map>
#include <memory>
#include <string>

class CFqThemeNode {
public:
    typedef std::map<std::wstring, std::unique_ptr<CFqThemeNode>> Children; // compared exactly

    CFqThemeNode() = default;
    CFqThemeNode(std::wstring value, std::wstring type);

    const std::wstring &GetValue() const { return m_value; }
    const std::wstring &GetType() const { return m_type; }
    // A reference holds the dotted path of another node as its value; its type is "ref" in any case.
    bool IsReference() const;
    void SetValue(const std::wstring &value) { m_value = value; }
    // The document the entry was last read from (for messages); empty for nodes made otherwise.
    const std::wstring &GetSource() const { return m_source; }
    void SetSource(const std::wstring &file) { m_source = file; }

    // Sets the child's value and type, creating the child when absent; an existing child keeps its own
    // children. Never null.
    CFqThemeNode *SetChild(const std::wstring &name, const std::wstring &value, const std::wstring &type);
    // Null when there is no child of that name.
    CFqThemeNode *FindChild(const std::wstring &name) const;
    const Children &GetChildren() const { return m_children; }

private:
    CFqThemeNode(const CFqThemeNode &) = delete;
    CFqThemeNode &operator=(const CFqThemeNode &) = delete;

    std::wstring m_value;
    std::wstring m_type;
    std::wstring m_source;
    Children m_children;
};
