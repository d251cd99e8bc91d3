// How a class of the module becomes creatable. One line in the class's source file,
//     FQ_COM_CLASS(CFqCoButton, IFqButton);
// supplies both creators of the class:
// - COM: the object map's instance creator for the class's CLSID (plain or aggregated form);
// - the framework: the class's row of the start-up registration table (object registry under its
//   primary interface, or one of the service registries) gets a creator that makes the plain form and
//   hands out the primary interface with one reference.
// The class derives atl::CComObjectRootEx and atl::CComCoClass and has a COM map; its CLSID and
// ProgIDs come from the class table (FqClassTable.h), not from the class itself.
#pragma once

#include "atl/ComCoClass.h"

#include "FqClassTable.h"
#include "FqRegistry.h"

// Sets the COM instance creator of a class; a class without one answers E_FAIL when COM asks for it.
void FqSetComCreator(FqClassId cls, atl::CreatorFunc creator);

bool FqHasComCreator(FqClassId cls);

// Creates through the COM instance creator of a class; E_FAIL when the class has none yet.
HRESULT FqCreateComInstance(FqClassId cls, void *outer, REFIID riid, void **ppv);
// The same without an outer object, asking for T: out holds the object on success, is empty on failure.
template <class T>
HRESULT FqCreateComInstance(FqClassId cls, atl::CComPtr<T> &out)
{
    T *made = nullptr;
    HRESULT hr = FqCreateComInstance(cls, nullptr, __uuidof(T), reinterpret_cast<void **>(&made));
    out.Attach(SUCCEEDED(hr) ? made : nullptr);
    return hr;
}

// Enters the creator into the registry that the class's row of the registration table names; classes
// without a row (created through COM or by their owners only) are left out.
void FqRegisterClassCreator(FqClassId cls, FqObjectCreator creator);

// The framework's creator of class T: the plain form, as its primary interface I.
template <class T, class I>
HRESULT FqCreateAs(void **out)
{
    I *object = nullptr;
    HRESULT hr = T::_CreatorClass::CreateInstance(nullptr, __uuidof(I), reinterpret_cast<void **>(&object));
    if (FAILED(hr) || !object)
        return E_FAIL;
    *out = object;
    return S_OK;
}

template <class T, class I>
struct FqComClassRegistration {
    explicit FqComClassRegistration(FqClassId cls)
    {
        FqSetComCreator(cls, &T::_CreatorClass::CreateInstance);
        FqRegisterClassCreator(cls, &FqCreateAs<T, I>);
    }
};

#define FQ_COM_CLASS(cls, primaryInterface) \
    static const FqComClassRegistration<cls, primaryInterface> s_fqComClass_##cls(FqClass_##cls)

// The object map handed to the module object: one entry per class, in table order.
atl::ObjectMapEntry *FqObjectMap();
