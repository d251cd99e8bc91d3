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

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

} // namespace

CJvExtensionSort::CJvExtensionSort(REFGUID point, IJvCore* core, CJvExtensionRegistry* registry)
    : m_point(point), m_core(core), m_registry(registry)
{
}

STDMETHODIMP CJvExtensionSort::Compare(LPCWSTR nameA, LPCWSTR nameB, int* pResult)
{
    if (!pResult) return E_POINTER;
    std::vector<JvAgentEntry> agents = m_registry->Agents(m_point);
    const JvAgentEntry* a = EntryOf(agents, nameA);
    const JvAgentEntry* b = EntryOf(agents, nameB);
    if (a && b) *pResult = JvCompareAgentEntries(*a, *b);
    else if (a || b) *pResult = a ? -1 : 1;
    else *pResult = Sign(wcscmp(nameA ? nameA : L"", nameB ? nameB : L""));
    return S_OK;
}
