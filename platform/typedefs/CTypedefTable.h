// The types a typedef document declares: enumerations (item names -> integers) and structures (element
// classes: a creation key, a base structure and typed fields), beside the built-in value types.
//
// Document (root "typedefs"):
//   <enum name="clipChild"> <item name="none" value="0"/> ... </enum>
//   <struct name="Frame" base="Element" iid="..."> <field name="rect" type="rect"/> ... </struct>
// Built-in types: int, uint, bool, byte, word, double, color, rect, rectf (four doubles), size, point,
// string, node (nested
// node of text values), list (array of such nodes), object (any structure: the tag decides), objects
// (array of element nodes), configProps (a nested node typed by the "configType" of the same element).
#pragma once

#include "atl/ComPtr.h"

#include <windows.h>
#include <msxml2.h>

#include <map>
#include <string>
#include <vector>

#include "jv/JvString.h"

struct FqTypedefStruct {
    std::wstring name;
    std::wstring base; // canonical name; empty at the root
    std::wstring iid;  // GUID text without braces; empty for a structure that is no element class
    std::vector<std::pair<std::wstring, std::wstring>> fields; // field -> type name, in document order
};

struct FqTypedefEnum {
    std::wstring name;
    std::map<std::wstring, int> items;
};

enum FqTypedefKind {
    FqTypedefKind_None,
    FqTypedefKind_Builtin,
    FqTypedefKind_Enum,
    FqTypedefKind_Struct,
};

class CTypedefTable {
public:
    // Takes in one document element (root "typedefs"); all or nothing. why gets the reason of a failure.
    HRESULT Load(IXMLDOMNode *root, std::wstring &why);

    // Canonical name of a type name (any letter case) or of a structure's creation key; empty when
    // unknown.
    std::wstring Resolve(const std::wstring &text) const;
    FqTypedefKind KindOf(const std::wstring &canonical) const;
    const FqTypedefStruct *FindStruct(const std::wstring &canonical) const;
    const FqTypedefEnum *FindEnum(const std::wstring &canonical) const;
    // The field's type name, searched through the base structures; empty when there is no such field.
    std::wstring FieldType(const std::wstring &structName, const std::wstring &field) const;
    // TRUE when derived is base or derives from it.
    bool DerivesFrom(const std::wstring &derived, const std::wstring &base) const;
    // Every structure with a creation key, in name order.
    std::vector<const FqTypedefStruct *> ElementClasses() const;

    static bool IsBuiltin(const std::wstring &name);

private:
    std::map<std::wstring, FqTypedefStruct> m_structs; // keyed by lower-case name
    std::map<std::wstring, FqTypedefEnum> m_enums;     // keyed by lower-case name
};

// Small helpers over the DOM shared by the table and the converter.
namespace FqTypedefXml {

std::wstring Lower(const std::wstring &text);
std::wstring NodeName(IXMLDOMNode *node);
// false when the node has no such attribute.
bool Attribute(IXMLDOMNode *node, LPCWSTR name, std::wstring &value);
// (name, value) of every attribute in document order.
std::vector<std::pair<std::wstring, std::wstring>> Attributes(IXMLDOMNode *node);

} // namespace FqTypedefXml
