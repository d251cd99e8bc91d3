// The logic of one extension point: the agents it admitted, kept in step with the point's registry
// through its sink (see mirrane/JvExtensionFramework.h).
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "JvDispatchObject.h"
#include "mirrane/JvCore.h"
#include "mirrane/JvExtensionFramework.h"

class CJvExtensionRegistry;

class CJvExtensionLogic final : public JvDispatchObject<IJvExtensionLogic> {
public:
    // registry belongs to core, which the logic keeps alive.
    CJvExtensionLogic(REFGUID point, IJvCore* core, CJvExtensionRegistry* registry);

    STDMETHOD(GetPointId)(GUID* pPoint) override;
    STDMETHOD(SetLimit)(int limit) override;
    STDMETHOD(GetLimit)(int* pLimit) override;
    STDMETHOD(SetSink)(IJvExtensionLogicSink* sink) override;
    STDMETHOD(SetDescending)(int descending) override;
    STDMETHOD(SetNotifyListChanged)(int notify) override;
    STDMETHOD(GetCount)(int* pCount) override;
    STDMETHOD(Build)(LONG_PTR reserved) override;
    STDMETHOD(Clear)(LONG_PTR reserved) override;
    STDMETHOD(OnRegister)(IJvExtensionAgent* agent, LONG_PTR reserved) override;
    STDMETHOD(OnUnregister)(IJvExtensionAgent* agent, LONG_PTR reserved) override;
    STDMETHOD(Update)(IJvExtensionAgent* agent, LPCWSTR type, IJvData* info, LONG_PTR reserved) override;
    STDMETHOD(Call)(int command, int argument, LONG_PTR reserved) override;

private:
    struct Admitted {
        GUID extId;
        atl::CComPtr<IJvExtensionAgent> agent;
    };

    bool IsFull() const { return m_limit >= 0 && (int)m_admitted.size() >= m_limit; }
    int FindAdmitted(IJvExtensionAgent* agent, REFGUID extId) const;
    // Offers the registered agents that are not admitted yet (but skip), in order, while there is room;
    // true when one was admitted.
    bool Fill(IJvExtensionLogicSink* sink, IJvExtensionAgent* skip);
    bool TryAdd(IJvExtensionLogicSink* sink, IJvExtensionAgent* agent, REFGUID extId);
    void ListChanged(IJvExtensionLogicSink* sink);

    GUID m_point;
    atl::CComPtr<IJvCore> m_core;
    CJvExtensionRegistry* m_registry;  // the core's
    atl::CComPtr<IJvExtensionLogicSink> m_sink;
    std::vector<Admitted> m_admitted;  // in the order admitted
    int m_limit = -1;
    bool m_descending = false;
    bool m_notify = true;
    bool m_built = false;
};
