/*
 * Orders two items of an extension point by the agents the registry holds for the ids in their
 * names, reading the registry afresh at every comparison.
 */
#include "CJvExtensionSort.h"

#include <vector>

#include "CJvExtensionRegistry.h"
#include "jv/JvUtil.h"

namespace {

// The registered agent an item name stands for, or null.
const JvAgentEntry* EntryOf(const std::vector<JvAgentEntry>& agents, LPCWSTR name)
{
    GUID id = GUID_NULL;
    if (!name || FAILED(Util::Com::GuidFromString(name, &id)) || IsEqualGUID(id, GUID_NULL)) return nullptr;
    for (auto& entry : agents)
        if (IsEqualGUID(entry.extId, id)) return &entry;
    return nullptr;
}

} // namespace

CJvExtensionSort::CJvExtensionSort(REFGUID point, IJvCore* core, CJvExtensionRegistry* registry)
    : m_point(point), m_core(core), m_registry(registry)
{
}

STDMETHODIMP CJvExtensionSort::Compare(LPCWSTR nameA, LPCWSTR nameB, int* pResult)
{
    if (!pResult) return E_POINTER;
    // EntryOf returns pointers into this vector, so it must outlive a and b.
    std::vector<JvAgentEntry> agents = m_registry->Agents(m_point);
    const JvAgentEntry* a = EntryOf(agents, nameA);
    const JvAgentEntry* b = EntryOf(agents, nameB);
    int order = 0;
    // Registered items come before unregistered ones, and two unregistered names compare by
    // character code, null as empty. The result is 1 only when A sorts strictly first, so equal
    // items give 0.
    if (a && b) order = JvCompareAgentEntries(*a, *b);
    else if (a || b) order = a ? -1 : 1;
    else order = wcscmp(nameA ? nameA : L"", nameB ? nameB : L"");
    *pResult = order < 0 ? 1 : 0;
    return S_OK;
}
