/*
 * Reads enum and struct declarations from a typedef document and answers look-ups by name,
 * creation key, field and base. Loading merges the document into copies of both maps, checks that
 * every name used is defined, rewrites references to their declared spelling, rejects base cycles
 * and only then swaps the copies in. The look-ups rely on those checks: they follow base names
 * without guarding against loops. Both maps are keyed by lower-case name, and a name lives in only
 * one of them at a time.
 */
#include "CTypedefTable.h"

#include <wctype.h>

#include <set>

#include "atl/ComPtr.h"
#include "jv/JvXml.h"
#include "jv/JvXmlChildren.h"

namespace {

// Spelling here is the canonical one that Resolve returns, including the mixed case of names such
// as configProps.
const wchar_t *const kBuiltins[] = {L"int",    L"uint", L"bool", L"byte",   L"word",     L"double",
                                    L"color",  L"rect", L"size", L"point",  L"string",   L"node",
                                    L"list",   L"object", L"objects", L"configProps", L"rectf", L"stateList"};

// Type and field names are ASCII: they are lowered without the runtime's locale-aware call.
inline wchar_t LowerChar(wchar_t c)
{
    if (c < 0x80)
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return static_cast<wchar_t>(towlower(c));
}

bool EqualIgnoringCase(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return true;
}

// The loop stops at the shorter text, so both ends must be tested: "in" against "int" stops at 2
// with b[2] still 't', which is not equal.
bool EqualIgnoringCase(const std::wstring &a, const wchar_t *b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return i == a.size() && !b[i];
}

// Tests the length only, 36 characters bare or 38 with braces, as a cheap filter before keys are
// compared.
bool LooksLikeGuid(const std::wstring &text) { return text.size() == 36 || text.size() == 38; }

std::wstring StripBraces(const std::wstring &text)
{
    if (text.size() == 38 && text.front() == L'{' && text.back() == L'}')
        return text.substr(1, 36);
    return text;
}

// Base 0 lets the prefix choose the radix: "16" and "0x10" both give 16, and "010" gives 8. The
// whole text must be consumed, so "12px" is refused. The result is narrowed to int, which turns
// "0xFFFFFFFF" into -1.
bool ParseInt(const std::wstring &text, int &value)
{
    if (text.empty())
        return false;
    wchar_t *end = nullptr;
    long long v = wcstoll(text.c_str(), &end, 0);
    if (!end || *end)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

namespace FqTypedefXml {

std::wstring Lower(const std::wstring &text)
{
    std::wstring out = text;
    for (wchar_t &c : out)
        c = LowerChar(c);
    return out;
}

// Returns an empty string for a null node or a failed call, so callers can compare the result
// without a separate check. SysFreeString accepts null, so one call serves every path.
std::wstring NodeName(IXMLDOMNode *node)
{
    BSTR name = nullptr;
    std::wstring out;
    if (node && SUCCEEDED(node->get_nodeName(&name)) && name)
        out = name;
    SysFreeString(name);
    return out;
}

bool Attribute(IXMLDOMNode *node, LPCWSTR name, std::wstring &value)
{
    BSTR text = nullptr;
    if (Util::FS::GetXmlNodeAttribute(node, name, &text) != 0)
        return false;
    value = text;
    SysFreeString(text);
    return true;
}


std::vector<std::pair<std::wstring, std::wstring>> Attributes(IXMLDOMNode *node)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    atl::CComPtr<IXMLDOMNamedNodeMap> map;
    if (!node || FAILED(node->get_attributes(&map)) || !map)
        return out;
    // Stays 0 if the length can't be read, which leaves the list empty.
    long count = 0;
    map->get_length(&count);
    for (long i = 0; i < count; ++i) {
        atl::CComPtr<IXMLDOMNode> item;
        if (FAILED(map->get_item(i, &item)) || !item)
            continue;
        BSTR text = nullptr;
        item->get_text(&text);
        // A null BSTR stands for empty text, so an attribute without a value is still listed.
        out.emplace_back(NodeName(item), text ? text : L"");
        SysFreeString(text);
    }
    return out;
}

} // namespace FqTypedefXml

using namespace FqTypedefXml;

// Compares case-sensitively; callers that accept other spellings must lower the name or go through
// Resolve first.
bool CTypedefTable::IsBuiltin(const std::wstring &name)
{
    for (const wchar_t *builtin : kBuiltins)
        if (name == builtin)
            return true;
    return false;
}

HRESULT CTypedefTable::Load(IXMLDOMNode *root, std::wstring &why)
{
    if (!root || Lower(NodeName(root)) != L"typedefs") {
        why = L"the document element is not \"typedefs\"";
        return E_INVALIDARG;
    }
    // Work on copies, so that any return before the final swaps leaves the table as it was.
    // Starting from the current contents lets a document refer to types loaded earlier.
    std::map<std::wstring, FqTypedefStruct> structs = m_structs;
    std::map<std::wstring, FqTypedefEnum> enums = m_enums;
    std::vector<atl::CComPtr<IXMLDOMNode>> children = Util::FS::XmlChildElements(root);
    // A document that declares a name twice is refused: which declaration would win is an accident
    // of order, and the two may type the same attribute differently.
    std::set<std::wstring> declared;
    HRESULT hr = S_OK;
    for (IXMLDOMNode *child : children) { // borrowed from the list
        const std::wstring tag = NodeName(child);
        std::wstring name;
        if (!Attribute(child, L"name", name) || name.empty()) {
            why = L"a <" + tag + L"> without a name";
            hr = E_INVALIDARG;
            break;
        }
        // Both spellings are needed: lowering catches "INT", but turns "configProps" into a form
        // that isn't in the built-in list.
        if (IsBuiltin(Lower(name)) || IsBuiltin(name)) {
            why = L"\"" + name + L"\" is a built-in type";
            hr = E_INVALIDARG;
            break;
        }
        // The set covers this document alone, so redeclaring a name from an earlier document is
        // allowed and replaces it. Names that differ only in case count as the same.
        if (!declared.insert(Lower(name)).second) {
            why = L"\"" + name + L"\" is declared twice";
            hr = E_INVALIDARG;
            break;
        }
        std::vector<atl::CComPtr<IXMLDOMNode>> items = Util::FS::XmlChildElements(child);
        if (tag == L"enum") {
            FqTypedefEnum type;
            type.name = name;
            for (IXMLDOMNode *item : items) {
                std::wstring itemName, itemValue;
                int value = 0;
                if (!Attribute(item, L"name", itemName) || !Attribute(item, L"value", itemValue) ||
                    !ParseInt(itemValue, value)) {
                    why = L"enum " + name + L": an item needs a name and an integer value";
                    hr = E_INVALIDARG;
                    // Leaves only the item loop; the half-filled type is still stored below, but
                    // in the copy, which is dropped once hr is tested.
                    break;
                }
                // Item names keep their case, and a repeated item name takes the last value.
                type.items[itemName] = value;
            }
            // The new declaration may change the kind of an earlier name, so the other map must
            // give it up or Resolve would still find the structure first.
            structs.erase(Lower(name));
            enums[Lower(name)] = type;
        } else if (tag == L"struct") {
            FqTypedefStruct type;
            type.name = name;
            // The base is optional, and its spelling is kept as written until the whole document
            // is read, so a structure may come before its base.
            Attribute(child, L"base", type.base);
            std::wstring iid;
            if (Attribute(child, L"iid", iid))
                type.iid = StripBraces(iid);
            for (IXMLDOMNode *item : items) {
                std::wstring field, fieldType;
                if (!Attribute(item, L"name", field) || !Attribute(item, L"type", fieldType) || field.empty()) {
                    why = L"struct " + name + L": a field needs a name and a type";
                    hr = E_INVALIDARG;
                    break;
                }
                type.fields.emplace_back(field, fieldType);
            }
            enums.erase(Lower(name));
            structs[Lower(name)] = type;
        } else {
            why = L"unknown definition <" + tag + L">";
            hr = E_INVALIDARG;
        }
        if (FAILED(hr))
            break;
    }
    if (FAILED(hr))
        return hr;

    // Every name used must be defined once the document is in: a field of an unknown type would fail
    // only when markup first uses it.
    auto known = [&](const std::wstring &type) {
        return IsBuiltin(type) || structs.count(Lower(type)) || enums.count(Lower(type));
    };
    // Runs over the merged set, not just the new declarations: replacing a structure with an enum
    // makes the load fail if an earlier structure still uses it as its base.
    for (auto &entry : structs) {
        FqTypedefStruct &type = entry.second;
        if (!type.base.empty()) {
            auto base = structs.find(Lower(type.base));
            if (base == structs.end()) {
                why = L"struct " + type.name + L": unknown base " + type.base;
                return E_INVALIDARG;
            }
            // Stores the declared spelling, so base="element" becomes "Element" if the structure
            // was declared that way.
            type.base = base->second.name;
        }
        for (auto &field : type.fields) {
            if (!known(field.second)) {
                why = L"struct " + type.name + L": field " + field.first + L" has the unknown type " + field.second;
                return E_INVALIDARG;
            }
            // Built-in names matched exactly and are already canonical. For the others, the check
            // above guarantees an entry in one of the maps, so the enums index never inserts one.
            if (!IsBuiltin(field.second)) {
                auto s = structs.find(Lower(field.second));
                field.second = s != structs.end() ? s->second.name : enums[Lower(field.second)].name;
            }
        }
    }
    // A cycle of bases would loop every field look-up.
    for (auto &entry : structs) {
        std::wstring at = entry.second.base;
        size_t steps = 0;
        while (!at.empty()) {
            // A chain without a cycle has fewer steps than there are structures. With two
            // structures based on each other the third step exceeds 2 and the load is refused; a
            // structure that is its own base fails at its second step.
            if (++steps > structs.size()) {
                why = L"struct " + entry.second.name + L": its bases form a cycle";
                return E_INVALIDARG;
            }
            at = structs[Lower(at)].base;
        }
    }
    m_structs.swap(structs);
    m_enums.swap(enums);
    return S_OK;
}

// Tries built-ins first, then structures, enums and finally creation keys, so a declared name wins
// over a key of the same text. The result has the declared spelling: "FRAME" gives "Frame" if that
// is how it was declared.
std::wstring CTypedefTable::Resolve(const std::wstring &text) const
{
    if (IsBuiltin(text))
        return text;
    for (const wchar_t *builtin : kBuiltins)
        if (EqualIgnoringCase(text, builtin))
            return builtin;
    const std::wstring lower = Lower(text);
    auto s = m_structs.find(lower);
    if (s != m_structs.end())
        return s->second.name;
    auto e = m_enums.find(lower);
    if (e != m_enums.end())
        return e->second.name;
    if (LooksLikeGuid(text)) {
        const std::wstring iid = Lower(StripBraces(text));
        // The map is keyed by name, so a key needs a scan; structures without one are skipped, and
        // if two share a key the first in name order is returned.
        for (auto &entry : m_structs)
            if (!entry.second.iid.empty() && EqualIgnoringCase(entry.second.iid, iid))
                return entry.second.name;
    }
    return std::wstring();
}

FqTypedefKind CTypedefTable::KindOf(const std::wstring &canonical) const
{
    if (IsBuiltin(canonical))
        return FqTypedefKind_Builtin;
    if (m_structs.count(Lower(canonical)))
        return FqTypedefKind_Struct;
    if (m_enums.count(Lower(canonical)))
        return FqTypedefKind_Enum;
    return FqTypedefKind_None;
}

// The pointer refers into the map, so it is valid only as long as this table lives and isn't
// loaded again.
const FqTypedefStruct *CTypedefTable::FindStruct(const std::wstring &canonical) const
{
    auto it = m_structs.find(Lower(canonical));
    return it == m_structs.end() ? nullptr : &it->second;
}

const FqTypedefEnum *CTypedefTable::FindEnum(const std::wstring &canonical) const
{
    auto it = m_enums.find(Lower(canonical));
    return it == m_enums.end() ? nullptr : &it->second;
}

// Starts at the structure itself and walks up, so a field redeclared in a derived structure hides
// the one in its base. Field names are case-sensitive, and the first match within a structure
// wins. The walk ends because Load refuses cycles.
std::wstring CTypedefTable::FieldType(const std::wstring &structName, const std::wstring &field) const
{
    for (const FqTypedefStruct *type = FindStruct(structName); type;
         type = type->base.empty() ? nullptr : FindStruct(type->base)) {
        for (auto &entry : type->fields)
            if (entry.first == field)
                return entry.second;
    }
    return std::wstring();
}

// The first step compares the structure with itself, so a known type derives from itself, while an
// unknown derived name gives false. The base must be a name, as creation keys aren't resolved
// here.
bool CTypedefTable::DerivesFrom(const std::wstring &derived, const std::wstring &base) const
{
    for (const FqTypedefStruct *type = FindStruct(derived); type;
         type = type->base.empty() ? nullptr : FindStruct(type->base))
        if (EqualIgnoringCase(type->name, base))
            return true;
    return false;
}

// The pointers are borrowed from the map, as with FindStruct, and the order is that of the
// lower-case keys.
std::vector<const FqTypedefStruct *> CTypedefTable::ElementClasses() const
{
    std::vector<const FqTypedefStruct *> out;
    for (auto &entry : m_structs)
        if (!entry.second.iid.empty())
            out.push_back(&entry.second);
    return out;
}
