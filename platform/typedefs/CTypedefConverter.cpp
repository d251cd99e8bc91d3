/*
 * Converts XML markup into a tree of IJvData nodes, checked against the type table in m_table. A
 * typed element becomes a node with its fields under "properties": attributes pass through
 * ConvertValue to ConvertScalar, while child elements pass through ConvertFieldMarkup, which can
 * lead back into ConvertElement. A failure travels up as an HRESULT, with the reason in m_why, to
 * which callers add the place. ConvertElement and ConvertPlainNode share m_depth, which bounds
 * their recursion.
 */
#include "CTypedefConverter.h"

#include <stdlib.h>
#include <wctype.h>

#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvXml.h"
#include "jv/JvXmlChildren.h"

using namespace FqTypedefXml;

namespace {

// Markup deeper than this is refused rather than walked to the end of the stack.
const int kMaxDepth = 64;
// Sizes of the binary values ConvertScalar stores: 16 bytes for a rect, 8 for a size or point and
// 4 for an enum.
const DWORD kRectBytes = sizeof(RECT);
const DWORD kPairBytes = 2 * sizeof(int);
const DWORD kEnumBytes = sizeof(int);

// Text made only of white space gives an empty string.
std::wstring Trim(const std::wstring &text)
{
    size_t first = 0, last = text.size();
    while (first < last && iswspace(text[first]))
        ++first;
    while (last > first && iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The whole trimmed text has to be a number, so "12px" fails. Base 0 lets the prefix choose the
// base: "0x1F" is 31 and "010" is octal, 8.
bool ParseLong(const std::wstring &raw, long long &value)
{
    const std::wstring text = Trim(raw);
    if (text.empty())
        return false;
    wchar_t *end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    value = wcstoll(text.c_str(), &end, 0);
    return end && !*end && errno == 0;
}

// Reads exactly count integers separated by commas. On failure the first entries of values may
// already be written.
bool ParseInts(const std::wstring &text, int *values, int count)
{
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        size_t comma = text.find(L',', at);
        // A comma has to follow each number but the last. With count 4, "1,2,3" fails at the third
        // number for lack of a comma, and "1,2,3,4,5" fails at the fourth because one is found.
        if ((comma == std::wstring::npos) != (i == count - 1))
            return false;
        long long v = 0;
        if (!ParseLong(text.substr(at, comma == std::wstring::npos ? std::wstring::npos : comma - at), v) ||
            v < INT_MIN || v > INT_MAX)
            return false;
        values[i] = static_cast<int>(v);
        at = comma + 1;
    }
    return true;
}

// "#RRGGBB" (opaque), "#AARRGGBB" or "0xAARRGGBB".
bool ParseColor(const std::wstring &raw, DWORD &argb)
{
    const std::wstring text = Trim(raw);
    std::wstring digits;
    if (text.size() > 1 && text[0] == L'#')
        digits = text.substr(1);
    else if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        digits = text.substr(2);
    else
        return false;
    if (digits.size() != 6 && digits.size() != 8)
        return false;
    // wcstoul would accept a sign or stop early at a bad character, so each digit is checked
    // beforehand.
    for (wchar_t c : digits)
        if (!iswxdigit(c))
            return false;
    argb = static_cast<DWORD>(wcstoul(digits.c_str(), nullptr, 16));
    // The digit count decides, not the prefix: "0x102030" becomes 0xFF102030, while "#00102030"
    // keeps its alpha of 0.
    if (digits.size() == 6)
        argb |= 0xFF000000;
    return true;
}

// A field of this type takes an element of any known structure, and the element's own tag then
// decides which.
bool IsElementType(const std::wstring &type) { return type == L"object"; }

} // namespace

// Keeps the first reason given, so the innermost cause survives when callers fail in turn. The
// fixed return value lets a caller report and return in one statement.
HRESULT CTypedefConverter::Fail(const std::wstring &why)
{
    if (m_why.empty())
        m_why = why;
    return E_INVALIDARG;
}

// Names an element for an error message by its tag and, when it has one, its name attribute.
std::wstring CTypedefConverter::Where(IXMLDOMNode *xml) const
{
    std::wstring name;
    std::wstring text = L"<" + NodeName(xml);
    if (Attribute(xml, L"name", name))
        text += L" name=\"" + name + L"\"";
    return text + L">";
}

// Expects a type already resolved through m_table. E_INVALIDARG means the text does not fit the
// type, and ConvertValue turns it into a message; other results of the Put calls are passed on as
// they are.
HRESULT CTypedefConverter::ConvertScalar(const std::wstring &name, const std::wstring &text, const std::wstring &type,
                                         IJvData *node)
{
    const LPCWSTR key = name.c_str();
    long long n = 0;
    if (type == L"string")
        return node->PutString(key, text.c_str());
    if (type == L"int") {
        // The number is parsed as 64 bits, so the range can be checked before narrowing:
        // 4294967295 is refused here but accepted as a uint.
        if (!ParseLong(text, n) || n < INT_MIN || n > INT_MAX)
            return E_INVALIDARG;
        return node->PutInt(key, static_cast<int>(n));
    }
    if (type == L"uint") {
        if (!ParseLong(text, n) || n < 0 || n > 0xFFFFFFFFLL)
            return E_INVALIDARG;
        return node->PutDWORD(key, static_cast<DWORD>(n));
    }
    if (type == L"byte") {
        if (!ParseLong(text, n) || n < 0 || n > 0xFF)
            return E_INVALIDARG;
        return node->PutByte(key, static_cast<BYTE>(n));
    }
    if (type == L"word") {
        if (!ParseLong(text, n) || n < 0 || n > 0xFFFF)
            return E_INVALIDARG;
        return node->PutWORD(key, static_cast<WORD>(n));
    }
    if (type == L"bool") {
        const std::wstring t = Lower(Trim(text));
        if (t == L"true" || t == L"1")
            return node->PutBOOL(key, TRUE);
        if (t == L"false" || t == L"0")
            return node->PutBOOL(key, FALSE);
        return E_INVALIDARG;
    }
    if (type == L"double") {
        const std::wstring t = Trim(text);
        wchar_t *end = nullptr;
        double d = wcstod(t.c_str(), &end);
        if (t.empty() || !end || *end)
            return E_INVALIDARG;
        return node->PutDouble(key, d);
    }
    if (type == L"color") {
        DWORD argb = 0;
        if (!ParseColor(text, argb))
            return E_INVALIDARG;
        return node->PutDWORD(key, argb);
    }
    if (type == L"rect") {
        int v[4];
        if (!ParseInts(text, v, 4))
            return E_INVALIDARG;
        // The numbers are edges in RECT order, left, top, right, bottom, and not a position with a
        // size.
        RECT r = {v[0], v[1], v[2], v[3]};
        return node->PutBinary(key, &r, kRectBytes);
    }
    if (type == L"rectf") {
        double v[4];
        size_t at = 0;
        // Follows the comma rule of ParseInts, but with fractions allowed. The result is stored as
        // four doubles, 32 bytes.
        for (int i = 0; i < 4; ++i) {
            size_t comma = text.find(L',', at);
            if ((comma == std::wstring::npos) != (i == 3))
                return E_INVALIDARG;
            const std::wstring part = Trim(text.substr(at, comma == std::wstring::npos ? std::wstring::npos : comma - at));
            wchar_t *end = nullptr;
            v[i] = wcstod(part.c_str(), &end);
            if (part.empty() || !end || *end)
                return E_INVALIDARG;
            at = comma + 1;
        }
        return node->PutBinary(key, v, sizeof(v));
    }
    if (type == L"size" || type == L"point") {
        int v[2];
        if (!ParseInts(text, v, 2))
            return E_INVALIDARG;
        // Two 32-bit integers have the same layout as a SIZE or a POINT.
        return node->PutBinary(key, v, kPairBytes);
    }
    if (const FqTypedefEnum *e = m_table.FindEnum(type)) {
        int value = 0;
        // An item name is tried first and a plain number second. The number need not belong to any
        // item of the enum, it only has to fit an int.
        auto item = e->items.find(Trim(text));
        if (item != e->items.end()) {
            value = item->second;
        } else if (ParseLong(text, n) && n >= INT_MIN && n <= INT_MAX) {
            value = static_cast<int>(n);
        } else {
            return E_INVALIDARG;
        }
        return node->PutBinary(key, &value, kEnumBytes);
    }
    return E_INVALIDARG;
}

// Converts text, as found in an attribute, into one entry of node. Structure types accept either a
// reference or a complete piece of markup inside the text; the other types go to ConvertScalar.
HRESULT CTypedefConverter::ConvertValue(const std::wstring &name, const std::wstring &text, const std::wstring &rawType,
                                        IJvData *node)
{
    if (!node)
        return E_POINTER;
    const std::wstring type = m_table.Resolve(rawType);
    if (type.empty())
        return Fail(L"unknown type \"" + rawType + L"\"");
    const FqTypedefKind kind = m_table.KindOf(type);
    if (kind == FqTypedefKind_Struct || IsElementType(type)) {
        // "@title" is stored through PutName as the name "title". A lone "@" names nothing and is
        // treated as markup, which then fails to load.
        if (!text.empty() && text[0] == L'@' && text.size() > 1)
            return node->PutName(name.c_str(), text.c_str() + 1);
        atl::CComPtr<IXMLDOMDocument> document;
        CJvStringW error;
        // The loader reads bytes, so the text is turned into UTF-8. The first call only measures.
        // Empty text gives no bytes and is reported as missing markup.
        const std::string bytes = [&] {
            int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
            std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
            if (size > 0)
                WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr,
                                    nullptr);
            return out;
        }();
        if (bytes.empty() ||
            FAILED(Util::FS::LoadXmlFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()), &document, &error)) ||
            !document)
            return Fail(name + L": \"" + text + L"\" is no markup of a " + type);
        atl::CComPtr<IXMLDOMElement> root;
        if (FAILED(document->get_documentElement(&root)) || !root)
            return Fail(name + L": \"" + text + L"\" is no markup of a " + type);
        atl::CComPtr<IXMLDOMNode> rootNode;
        rootNode.QueryFrom(root, IID_IXMLDOMNode);
        // The inner element may be of a derived structure, because ConvertElement compares its tag
        // with the type passed here.
        return ConvertElement(name, rootNode, type, node);
    }
    HRESULT hr = ConvertScalar(name, text, type, node);
    // Only a text that does not fit gets a message. Any other error returns without changing
    // m_why.
    if (hr == E_INVALIDARG)
        return Fail(name + L": \"" + text + L"\" is not a " + type);
    return hr;
}

// Converts an element to an entry of tree. An empty rawType leaves the choice of type to the
// element's tag, while a type that is given but unknown is an error.
HRESULT CTypedefConverter::ConvertXmlNode(const std::wstring &name, IXMLDOMNode *xml, const std::wstring &rawType,
                                          IJvData *tree)
{
    if (!xml || !tree)
        return E_POINTER;
    std::wstring type;
    if (!rawType.empty()) {
        type = m_table.Resolve(rawType);
        if (type.empty())
            return Fail(L"unknown type \"" + rawType + L"\"");
    }
    if (type == L"node" || type == L"list") {
        atl::CComPtr<IJvData> node;
        HRESULT hr = ConvertPlainNode(xml, &node);
        if (FAILED(hr))
            return hr;
        return tree->PutData(name.c_str(), node);
    }
    if (type.empty() || IsElementType(type) || m_table.KindOf(type) == FqTypedefKind_Struct)
        return ConvertElement(name, xml, type, tree);
    // A scalar written as an element: its text.
    BSTR text = nullptr;
    xml->get_text(&text);
    std::wstring value = text ? text : L"";
    SysFreeString(text);
    return ConvertValue(name, value, type, tree);
}

// Copies an element without consulting the type table: attributes become strings and child
// elements become nodes under their tags. Text content is not copied. The result is handed over
// through out only on success.
HRESULT CTypedefConverter::ConvertPlainNode(IXMLDOMNode *xml, IJvData **out)
{
    atl::CComPtr<IJvData> node;
    if (FAILED(Util::Data::CreateJvData(&node)) || !node)
        return E_OUTOFMEMORY;
    for (auto &attribute : Attributes(xml))
        node->PutString(attribute.first.c_str(), attribute.second.c_str());
    std::vector<atl::CComPtr<IXMLDOMNode>> children = Util::FS::XmlChildElements(xml);
    HRESULT hr = S_OK;
    // Raised even when the limit is exceeded and lowered again after the loop, so a refused
    // element does not leave the count too high.
    if (++m_depth > kMaxDepth)
        hr = Fail(Where(xml) + L": nested too deeply");
    for (size_t i = 0; SUCCEEDED(hr) && i < children.size(); ++i) {
        atl::CComPtr<IJvData> child;
        hr = ConvertPlainNode(children[i], &child);
        if (SUCCEEDED(hr))
            hr = node->PutData(NodeName(children[i]).c_str(), child);
    }
    --m_depth;
    if (FAILED(hr))
        return hr;
    *out = node.Detach();
    return S_OK;
}

// Builds the node for one typed element. A tag that names a structure sets the type, which must
// then derive from a given structure type. Any other tag is accepted only with a given structure
// type to fall back on.
HRESULT CTypedefConverter::ConvertElement(const std::wstring &name, IXMLDOMNode *xml, const std::wstring &given,
                                          IJvData *tree)
{
    const std::wstring tag = NodeName(xml);
    std::wstring type = m_table.Resolve(tag);
    if (m_table.KindOf(type) != FqTypedefKind_Struct) {
        if (given.empty() || IsElementType(given))
            return Fail(Where(xml) + L": unknown element class \"" + tag + L"\"");
        type = given; // the tag only names the field
    } else if (!given.empty() && !IsElementType(given) && !m_table.DerivesFrom(type, given)) {
        return Fail(Where(xml) + L": a " + type + L" is not a " + given);
    }
    const FqTypedefStruct *def = m_table.FindStruct(type);
    if (!def)
        return Fail(Where(xml) + L": unknown element class \"" + tag + L"\"");

    // The outer node holds what describes the element, such as its iid and children, while props
    // holds the fields typed by the table.
    atl::CComPtr<IJvData> node, props;
    if (FAILED(Util::Data::CreateJvData(&node)) || FAILED(Util::Data::CreateJvData(&props)))
        return E_OUTOFMEMORY;
    // The creation key of the nearest structure that has one.
    for (const FqTypedefStruct *at = def; at; at = at->base.empty() ? nullptr : m_table.FindStruct(at->base))
        if (!at->iid.empty()) {
            // If no structure along the base chain has a key, the node gets no iid entry.
            node->PutString(L"iid", at->iid.c_str());
            break;
        }
    if (++m_depth > kMaxDepth) {
        --m_depth;
        return Fail(Where(xml) + L": nested too deeply");
    }
    HRESULT hr = ConvertFields(*def, xml, props, node);
    --m_depth;
    if (FAILED(hr))
        return hr;
    node->PutData(L"properties", props);
    // Attached last, so an element that fails adds nothing to tree.
    return tree->PutData(name.c_str(), node);
}

// Sorts attributes and child elements into typed fields, which go to props, and entries about the
// element itself, which go to node. Callers that want only properties pass a null node; then names
// such as "children" or "commands" have no special meaning and must be fields of the type.
HRESULT CTypedefConverter::ConvertFields(const FqTypedefStruct &type, IXMLDOMNode *xml, IJvData *props, IJvData *node)
{
    for (auto &attribute : Attributes(xml)) {
        const std::wstring &key = attribute.first;
        const std::wstring &value = attribute.second;
        // These two are stored as plain strings on the node and skip the type table.
        if (node && (key == L"cmd.group" || key == L"cmd.createGroup")) {
            node->PutString(key.c_str(), value.c_str());
            continue;
        }
        // There is no continue here: the name is kept on the node and also converted as a
        // property, so the type must have a field for it.
        if (node && key == L"name")
            node->PutString(L"name", value.c_str());
        const std::wstring fieldType = m_table.FieldType(type.name, key);
        if (fieldType.empty())
            return Fail(Where(xml) + L": a " + type.name + L" has no attribute \"" + key + L"\"");
        // Values of these types are built from child elements, so an attribute cannot express
        // them.
        if (fieldType == L"configProps" || fieldType == L"node" || fieldType == L"list" ||
            fieldType == L"objects" || fieldType == L"stateList")
            return Fail(Where(xml) + L": \"" + key + L"\" is written as a child element");
        HRESULT hr = ConvertValue(key, value, fieldType, props);
        if (FAILED(hr)) {
            // Assigned directly, because Fail would keep the existing reason and lose the place.
            // For nested markup each level puts its own element in front.
            m_why = Where(xml) + L": attribute " + m_why;
            return hr;
        }
    }

    std::vector<atl::CComPtr<IXMLDOMNode>> children = Util::FS::XmlChildElements(xml);
    HRESULT hr = S_OK;
    for (IXMLDOMNode *child : children) {
        const std::wstring tag = NodeName(child);
        if (node && tag == L"children") {
            atl::CComPtr<IJvData> list;
            Util::Data::CreateJvData(&list);
            hr = ConvertChildren(child, list);
            if (SUCCEEDED(hr))
                node->PutData(L"children", list);
        } else if (node && tag == L"commands") {
            atl::CComPtr<IJvData> commands, declare;
            Util::Data::CreateJvData(&commands);
            Util::Data::CreateJvData(&declare);
            std::vector<atl::CComPtr<IXMLDOMNode>> sections = Util::FS::XmlChildElements(child);
            // All declare sections are collected in one node, and sections with other tags are
            // skipped. Once one section fails, the rest are not converted.
            for (IXMLDOMNode *section : sections)
                if (SUCCEEDED(hr) && NodeName(section) == L"declare")
                    hr = ConvertChildren(section, declare);
            commands->PutData(L"declare", declare);
            node->PutData(L"commands", commands);
        } else if (node && tag == L"attachParam") {
            atl::CComPtr<IJvData> param;
            hr = ConvertPlainNode(child, &param);
            if (SUCCEEDED(hr))
                node->PutData(L"attachParam", param);
        } else {
            // Any other tag must be a field of the type, written as an element instead of an
            // attribute.
            const std::wstring fieldType = m_table.FieldType(type.name, tag);
            if (fieldType.empty())
                hr = Fail(Where(xml) + L": a " + type.name + L" has no field <" + tag + L">");
            else
                hr = ConvertFieldMarkup(tag, fieldType, child, xml, props);
        }
        if (FAILED(hr))
            break;
    }
    return hr;
}

// Converts a field written as a child element, choosing the form by the field's type. xml is the
// field's element and owner the one that contains it; owner is needed for messages, for the
// configType attribute and for finding the host of a stateList.
HRESULT CTypedefConverter::ConvertFieldMarkup(const std::wstring &field, const std::wstring &fieldType,
                                              IXMLDOMNode *xml, IXMLDOMNode *owner, IJvData *props)
{
    if (fieldType == L"node") {
        atl::CComPtr<IJvData> node;
        HRESULT hr = ConvertPlainNode(xml, &node);
        return SUCCEEDED(hr) ? props->PutData(field.c_str(), node) : hr;
    }
    if (fieldType == L"list" || fieldType == L"objects") {
        atl::CComPtr<IJvArray> array;
        if (FAILED(Util::Data::CreateJvArray(&array)))
            return E_OUTOFMEMORY;
        std::vector<atl::CComPtr<IXMLDOMNode>> items = Util::FS::XmlChildElements(xml);
        HRESULT hr = S_OK;
        for (size_t i = 0; SUCCEEDED(hr) && i < items.size(); ++i) {
            atl::CComPtr<IJvData> item;
            // Items of a list are copied untyped. Items of objects are typed elements, and as no
            // type is given, each tag must name a structure.
            if (fieldType == L"list") {
                hr = ConvertPlainNode(items[i], &item);
            } else {
                // ConvertElement can only store its result under a key, so a temporary holder
                // receives the item and it is read back for the array.
                atl::CComPtr<IJvData> holder;
                Util::Data::CreateJvData(&holder);
                hr = ConvertElement(L"item", items[i], L"", holder);
                if (SUCCEEDED(hr))
                    hr = holder->GetData(L"item", &item);
            }
            if (SUCCEEDED(hr))
                hr = array->AddData(item);
        }
        return SUCCEEDED(hr) ? props->PutArray(field.c_str(), array) : hr;
    }
    if (fieldType == L"stateList") {
        // Items {"state", "config": {"properties"}}: the properties are typed as attributes of the element
        // the owner sits in (a trigger's frame), because they are applied to it as its own markup.
        const FqTypedefStruct *host = nullptr;
        atl::CComPtr<IXMLDOMNode> parent, grandparent;
        // The owner has to sit directly in a "children" element, and the parent of that element is
        // the host. For a trigger in the children of a frame, the host is the frame's structure.
        if (SUCCEEDED(owner->get_parentNode(&parent)) && parent && NodeName(parent) == L"children" &&
            SUCCEEDED(parent->get_parentNode(&grandparent)) && grandparent)
            host = m_table.FindStruct(m_table.Resolve(NodeName(grandparent)));
        if (!host)
            return Fail(Where(owner) + L": <" + field + L"> needs the element it is attached to");
        atl::CComPtr<IJvArray> array;
        if (FAILED(Util::Data::CreateJvArray(&array)))
            return E_OUTOFMEMORY;
        HRESULT hr = S_OK;
        for (IXMLDOMNode *itemXml : Util::FS::XmlChildElements(xml)) {
            atl::CComPtr<IJvData> item;
            Util::Data::CreateJvData(&item);
            // Attributes of an item, such as its state, are kept as strings without a check
            // against the type table.
            for (auto &attribute : Attributes(itemXml))
                item->PutString(attribute.first.c_str(), attribute.second.c_str());
            for (IXMLDOMNode *part : Util::FS::XmlChildElements(itemXml)) {
                atl::CComPtr<IJvData> converted;
                // Only "properties" inside "config" is typed. Other parts of the item, and other
                // sections of the config, are copied as plain nodes.
                if (NodeName(part) != L"config") {
                    hr = ConvertPlainNode(part, &converted);
                } else {
                    Util::Data::CreateJvData(&converted);
                    for (IXMLDOMNode *section : Util::FS::XmlChildElements(part)) {
                        atl::CComPtr<IJvData> sectionNode;
                        if (NodeName(section) == L"properties") {
                            Util::Data::CreateJvData(&sectionNode);
                            // The null node restricts this section to fields of the host's
                            // structure.
                            hr = ConvertFields(*host, section, sectionNode, nullptr);
                        } else {
                            hr = ConvertPlainNode(section, &sectionNode);
                        }
                        // This leaves only the loop over sections; the check after it ends the
                        // whole conversion.
                        if (FAILED(hr))
                            break;
                        converted->PutData(NodeName(section).c_str(), sectionNode);
                    }
                }
                if (FAILED(hr))
                    return hr;
                item->PutData(NodeName(part).c_str(), converted);
            }
            array->AddData(item);
        }
        return props->PutArray(field.c_str(), array);
    }
    if (fieldType == L"configProps") {
        // Typed by the structure its own element names in "configType".
        std::wstring configType;
        // Read from the element itself and not from the converted props, so the place of
        // configType among the attributes does not matter.
        const std::wstring typeName = Attribute(owner, L"configType", configType) ? m_table.Resolve(configType) : L"";
        const FqTypedefStruct *def = m_table.FindStruct(typeName);
        if (!def)
            return Fail(Where(owner) + L": <" + field + L"> needs a known configType");
        atl::CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node);
        HRESULT hr = ConvertFields(*def, xml, node, nullptr);
        return SUCCEEDED(hr) ? props->PutData(field.c_str(), node) : hr;
    }
    if (IsElementType(fieldType) || m_table.KindOf(fieldType) == FqTypedefKind_Struct) {
        // The outer element only names the field and the single element inside it supplies the
        // value. An empty field or one with two elements is refused, and the message gives the
        // number found.
        std::vector<atl::CComPtr<IXMLDOMNode>> items = Util::FS::XmlChildElements(xml);
        HRESULT hr = items.size() == 1
                         ? ConvertElement(field, items[0], fieldType, props)
                         : Fail(Where(owner) + L": <" + field + L"> holds one element, not " + std::to_wstring(items.size()));
        return hr;
    }
    // What remains is a scalar or an enum, whose value is the text of the element.
    BSTR text = nullptr;
    xml->get_text(&text);
    std::wstring value = text ? text : L"";
    SysFreeString(text);
    HRESULT hr = ConvertValue(field, value, fieldType, props);
    if (FAILED(hr))
        m_why = Where(owner) + L": " + m_why;
    return hr;
}

// Converts each child element into an entry of the given node and stops at the first failure. With
// no type given, each child's tag must name a structure.
HRESULT CTypedefConverter::ConvertChildren(IXMLDOMNode *xml, IJvData *into)
{
    std::vector<atl::CComPtr<IXMLDOMNode>> children = Util::FS::XmlChildElements(xml);
    HRESULT hr = S_OK;
    for (size_t i = 0; SUCCEEDED(hr) && i < children.size(); ++i) {
        // Keyed by the child's name while it is unique; the explain walks them in this order.
        std::wstring key;
        // Children named "ok", nothing and "ok" get the keys "ok", "#1" and "#2". The number is
        // the position among all the children, so it does not count only the unnamed ones.
        if (!Attribute(children[i], L"name", key) || key.empty() || into->HasKey(key.c_str()))
            key = L"#" + std::to_wstring(i);
        hr = ConvertElement(key, children[i], L"", into);
    }
    return hr;
}
