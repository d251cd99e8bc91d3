// The object map: one entry per creatable class of a module, declared with
//     BEGIN_OBJECT_MAP(ObjectMap)
//         OBJECT_ENTRY(CLSID_Foo, CFoo)
//     END_OBJECT_MAP()
// and handed to the module object (CComModule). CFoo derives CComCoClass and declares its registry
// entries with DECLARE_REGISTRY (or DECLARE_NO_REGISTRY).
#pragma once
#include <windows.h>
#include <ole2.h>

namespace atl {

// Creates an object: pv is the outer unknown for instance creators and the instance creator itself
// for class-factory getters.
typedef HRESULT(WINAPI* CreatorFunc)(void* pv, REFIID riid, void** ppv);
typedef HRESULT(WINAPI* UpdateRegistryFunc)(BOOL bRegister);
typedef LPCWSTR(WINAPI* DescriptionFunc)();

struct CategoryMapEntry {
    int kind;  // 1 implemented, 2 required; 0 ends the map
    const GUID* catid;
};
typedef const CategoryMapEntry*(WINAPI* CategoryMapFunc)();

// Called with true while the module object is built and with false when it terminates.
typedef void(WINAPI* ObjectMainFunc)(bool starting);

struct ObjectMapEntry {
    const CLSID* pclsid;
    UpdateRegistryFunc pfnUpdateRegistry;
    CreatorFunc pfnGetClassObject;
    CreatorFunc pfnCreateInstance;
    IUnknown* pCF;  // the class factory, made on first request, released when the module terminates
    DescriptionFunc pfnGetObjectDescription;
    CategoryMapFunc pfnGetCategoryMap;
    ObjectMainFunc pfnObjectMain;
};

}  // namespace atl

#define BEGIN_OBJECT_MAP(name) ::atl::ObjectMapEntry name[] = {
#define OBJECT_ENTRY(clsid, cls)                                                                      \
    {&(clsid), &cls::UpdateRegistry, &cls::_ClassFactoryCreatorClass::CreateInstance,                 \
     &cls::_CreatorClass::CreateInstance, nullptr, &cls::GetObjectDescription, &cls::GetCategoryMap, \
     &cls::ObjectMain},
// A class that is registered but cannot be created through DllGetClassObject.
#define OBJECT_ENTRY_NON_CREATEABLE(clsid, cls)                                                        \
    {&(clsid), &cls::UpdateRegistry, nullptr, nullptr, nullptr, &cls::GetObjectDescription, &cls::GetCategoryMap, \
     &cls::ObjectMain},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
