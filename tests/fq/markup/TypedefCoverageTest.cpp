// Every attribute that a built element class reads from its markup is declared in the typedef
// documents shipped with Fq, so markup can set it and the documents cannot drift from the classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "FqMarkupServices.h"
#include "runtime/FqClassTable.h"

#include "MarkupTestSupport.h"
#include "RecordingNode.h"

namespace {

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
        if (FAILED(object->QueryInterface(IID_IFqElement, reinterpret_cast<void **>(&element))) || !element)
            continue;
        ++classes;
        RecordingNode attributes;
        element->ParseAttributes(&attributes);
        element->Uninit();

        const std::wstring key = GuidText(row.key);
        const std::wstring className = g_fqClasses[row.cls].name;
        CJvBSTR type;
        atl::CComPtr<IUnknown> typeObject;
        atl::CComPtr<IFqStructType> structure;
        if (FAILED(typedefs->ResolveType(CJvBSTR(key.c_str()), &type)) ||
            FAILED(typedefs->GetType(type, &typeObject)) ||
            FAILED(typeObject->QueryInterface(IID_IFqStructType, reinterpret_cast<void **>(&structure)))) {
            std::wstring names;
            for (const std::wstring &name : attributes.asked)
                names += L" " + name + L"(" + attributes.how[name] + L")";
            missing.push_back(className + L" (" + key + L"): no structure;" + names);
            continue;
        }
        for (const std::wstring &name : attributes.asked) {
            CJvBSTR fieldType;
            if (FAILED(structure->GetFieldType(CJvBSTR(name.c_str()), &fieldType)))
                missing.push_back(className + L" " + std::wstring(type.GetString()) + L": " + name + L" (read with " +
                                  attributes.how[name] + L")");
        }
    }
    EXPECT_GT(classes, 0);
    std::wstring list;
    for (const std::wstring &entry : missing)
        list += entry + L"\n";
    EXPECT_TRUE(missing.empty()) << "not declared:\n" << std::string(list.begin(), list.end());
}

} // namespace
