// The sort of one extension point: compares items by the extension ids their names carry.
#pragma once

#include "atl/ComPtr.h"
#include "JvDispatchObject.h"
#include "mirrane/JvCore.h"
#include "mirrane/JvExtensionFramework.h"

class CJvExtensionRegistry;

class CJvExtensionSort final : public JvDispatchObject<IJvExtensionSort> {
public:
    CJvExtensionSort(REFGUID point, IJvCore* core, CJvExtensionRegistry* registry);

    STDMETHOD(Compare)(LPCWSTR nameA, LPCWSTR nameB, int* pResult) override;

private:
    GUID m_point;
    atl::CComPtr<IJvCore> m_core;
    CJvExtensionRegistry* m_registry;  // the core's
};
