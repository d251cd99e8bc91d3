/*
 * Ties each class index to its COM creator, its registry entries and its place in the module's
 * object map. Creators arrive at run time through FqSetComCreator, while the map is built from
 * templates and reaches them by index through FqCreateComInstance. Separately,
 * FqRegisterClassCreator files object creators under the key and kind found in the registration
 * table.
 */
#include "FqComClass.h"

#include <array>
#include <utility>

#include "atl/ComClassFactory.h"
#include "atl/ComObjectCached.h"

namespace {

// Zeroed before any dynamic initialiser runs, so other files' static initialisers can store
// creators here in any order; null means none registered.
atl::CreatorFunc g_comCreators[FqClassCount];

HRESULT UpdateClassRegistry(FqClassId cls, BOOL bRegister)
{
    FqClassNames names;
    FqGetClassNames(cls, names);
    return atl::UpdateClassRegistry(g_fqClasses[cls].clsid, names.progId, names.versionIndependentProgId,
                                    names.friendlyName, L"apartment", bRegister);
}

// The object map holds plain function pointers, so each class gets its own pair of functions that
// know its index.
template <int I>
HRESULT WINAPI UpdateRegistryOf(BOOL bRegister)
{
    return UpdateClassRegistry(static_cast<FqClassId>(I), bRegister);
}

template <int I>
HRESULT WINAPI CreateInstanceOf(void *outer, REFIID riid, void **ppv)
{
    return FqCreateComInstance(static_cast<FqClassId>(I), outer, riid, ppv);
}

LPCWSTR WINAPI NoDescription() { return nullptr; }
const atl::CategoryMapEntry *WINAPI NoCategories() { return nullptr; }
void WINAPI NoObjectMain(bool) {}

typedef atl::CComCreator<atl::CComObjectCached<atl::CComClassFactory>> ClassFactoryCreator;

template <size_t... I>
constexpr std::array<atl::ObjectMapEntry, FqClassCount + 1> MakeObjectMap(std::index_sequence<I...>)
{
    return {{{&g_fqClasses[I].clsid, &UpdateRegistryOf<I>, &ClassFactoryCreator::CreateInstance,
              &CreateInstanceOf<I>, nullptr, &NoDescription, &NoCategories, &NoObjectMain}...,
             {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}};
}

std::array<atl::ObjectMapEntry, FqClassCount + 1> g_objectMap =
    MakeObjectMap(std::make_index_sequence<FqClassCount>());

} // namespace

void FqSetComCreator(FqClassId cls, atl::CreatorFunc creator)
{
    if (cls < FqClassCount)
        g_comCreators[cls] = creator;
}

bool FqHasComCreator(FqClassId cls) { return cls < FqClassCount && g_comCreators[cls] != nullptr; }

HRESULT FqCreateComInstance(FqClassId cls, void *outer, REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The output is already null here, so a class without a creator fails without leaving a stale
    // pointer.
    if (cls >= FqClassCount || !g_comCreators[cls])
        return E_FAIL;
    return g_comCreators[cls](outer, riid, ppv);
}

// The row's kind decides which of three registries receives the creator; a class without a row is
// silently ignored.
void FqRegisterClassCreator(FqClassId cls, FqObjectCreator creator)
{
    const FqRegistrationRow *row = FqFindRegistration(cls);
    if (!row)
        return;
    switch (row->kind) {
    case FqRegistryKind::Object:
        Util::Fq::RegisterObjectCreator(row->key, creator);
        break;
    case FqRegistryKind::Service:
        Util::Fq::RegisterService(row->key, creator);
        break;
    case FqRegistryKind::CoreService:
        Util::Fq::RegisterCoreService(row->key, creator);
        break;
    }
}

atl::ObjectMapEntry *FqObjectMap() { return g_objectMap.data(); }
