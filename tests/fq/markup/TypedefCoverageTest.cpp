// Every attribute that a built element class reads from its markup is declared in the typedef
// documents shipped with Fq, so markup can set it and the documents cannot drift from the classes; and
// each type is declared once, so no declaration silently replaces another.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "jv/JvXml.h"
#include "FqMarkupServices.h"
#include "runtime/FqClassTable.h"

#include "MarkupTestSupport.h"
#include "RecordingNode.h"

namespace {

// Returns an empty string when the attribute is missing, unreadable or empty. The string is freed
// on every path, which also works for null.
std::wstring Attribute(IXMLDOMNode *node, LPCWSTR name)
{
    BSTR text = nullptr;
    std::wstring value;
    if (Util::FS::GetXmlNodeAttribute(node, name, &text) == 0 && text)
        value = text;
    SysFreeString(text);
    return value;
}

// Reads the shipped document as plain XML instead of through the loader, so that a repeated type
// can be reported by name.
TEST(TypedefDocuments, DeclareEachTypeOnce)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path = program;
    // The document lies in the folder "typedefs" beside the test program. The + 1 keeps the
    // separator: Z:\out\tests.exe gives Z:\out\typedefs\Fq.typedefs.xml.
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"typedefs\\Fq.typedefs.xml";
    atl::CComPtr<IXMLDOMDocument> document;
    ASSERT_HRESULT_SUCCEEDED(Util::FS::LoadXmlFromOSPath(path.c_str(), &document));
    atl::CComPtr<IXMLDOMElement> root;
    ASSERT_HRESULT_SUCCEEDED(document->get_documentElement(&root));
    atl::CComPtr<IXMLDOMNodeList> children;
    ASSERT_HRESULT_SUCCEEDED(root->get_childNodes(&children));
    long count = 0;
    children->get_length(&count);
    std::map<std::wstring, int> declared; // lower-case name -> declarations
    for (long i = 0; i < count; ++i) {
        atl::CComPtr<IXMLDOMNode> child;
        DOMNodeType type = NODE_INVALID;
        // The child list also holds comments and text between the elements; they declare no type
        // and are passed over.
        if (FAILED(children->get_item(i, &child)) || !child || FAILED(child->get_nodeType(&type)) ||
            type != NODE_ELEMENT)
            continue;
        std::wstring name = Attribute(child, L"name");
        // Type names resolve in any letter case, so "Frame" and "frame" would be the same
        // declaration and must be counted as one name.
        for (wchar_t &c : name)
            c = towlower(c);
        ++declared[name];
    }
    // Without this check an empty or wrongly read document would pass, since it contains no
    // duplicates either.
    EXPECT_EQ(1, declared[L"frame"]) << "the document was read";
    std::wstring twice;
    for (const auto &entry : declared)
        if (entry.second > 1)
            twice += L" " + entry.first;
    EXPECT_TRUE(twice.empty()) << "declared more than once:" << std::string(twice.begin(), twice.end());
    // The loader refuses such a document whole.
    EXPECT_TRUE(LoadShippedTypedefs());
}

// Builds each registered class, lets it read its attributes from a recording node and looks up
// every name it asked for in the shipped type definitions. All gaps are gathered first, so one run
// lists them together.
TEST(TypedefDocuments, DeclareEveryAttributeABuiltClassReads)
{
    atl::CComPtr<IFqTypedefMgr> typedefs = LoadShippedTypedefs();
    ASSERT_TRUE(typedefs);

    std::vector<std::wstring> missing;
    int classes = 0;
    for (const FqRegistrationRow &row : g_fqRegistrations) {
        if (row.kind != FqRegistryKind::Object)
            continue;
        atl::CComPtr<IUnknown> object;
        if (FAILED(Util::Fq::CreateObject(row.key, row.key, reinterpret_cast<void **>(&object))) || !object)
            continue; // a class not built yet
        atl::CComPtr<IFqElement> element;
        // An object without this interface reads no markup attributes, so there is nothing to
        // compare.
        if (FAILED(element.QueryFrom(object)) || !element)
            continue;
        ++classes;
        // Stands in for the markup node and notes each name the class asks for, and with which
        // reader. It goes out of scope before the element does, so it serves this one reading.
        RecordingNode attributes;
        element->ParseAttributes(&attributes);
        element->Uninit();

        const std::wstring key = GuidText(row.key);
        const std::wstring className = g_fqClasses[row.cls].name;
        CJvBSTR type;
        atl::CComPtr<IUnknown> typeObject;
        atl::CComPtr<IFqStructType> structure;
        // Goes from creation key to type name, from there to the type object and on to its
        // structure, stopping at the first failure. Without a structure no single name can be
        // looked up, so one entry lists all names the class asked for.
        if (FAILED(typedefs->ResolveType(CJvBSTR(key.c_str()), &type)) ||
            FAILED(typedefs->GetType(type, &typeObject)) ||
            FAILED(structure.QueryFrom(typeObject))) {
            std::wstring names;
            for (const std::wstring &name : attributes.asked)
                names += L" " + name + L"(" + attributes.how[name] + L")";
            missing.push_back(className + L" (" + key + L"): no structure;" + names);
            continue;
        }
        for (const std::wstring &name : attributes.asked) {
            CJvBSTR fieldType;
            // The lookup also finds fields inherited from a base structure, so a derived type need
            // not repeat them.
            if (FAILED(structure->GetFieldType(CJvBSTR(name.c_str()), &fieldType)))
                missing.push_back(className + L" " + std::wstring(type.GetString()) + L": " + name + L" (read with " +
                                  attributes.how[name] + L")");
        }
    }
    // If no class could be built, the list of gaps would be empty and the test would pass without
    // having checked anything.
    EXPECT_GT(classes, 0);
    std::wstring list;
    for (const std::wstring &entry : missing)
        list += entry + L"\n";
    EXPECT_TRUE(missing.empty()) << "not declared:\n" << std::string(list.begin(), list.end());
}

} // namespace
