// The extension points of one core: the agents registered at each point, in the sort order, and the
// listeners subscribed to it. Locked; listeners and agents are called without the lock held.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "../jvcore/CJvLock.h"
#include "atl/ComPtr.h"
#include "mirrane/JvExtensionFramework.h"

struct JvGuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// The sort key of one registered agent.
struct JvAgentEntry {
    GUID extId;
    atl::CComPtr<IJvExtensionAgent> agent;
    bool hasOrder;
    int order;
    unsigned seq;  // registration order
};

// Negative, zero or positive as a comes before, with or after b by the sort rules.
int JvCompareAgentEntries(const JvAgentEntry& a, const JvAgentEntry& b);

class CJvExtensionRegistry {
public:
    HRESULT Register(REFGUID point, IJvExtensionAgent* agent);
    HRESULT Unregister(REFGUID point, REFGUID extId);
    HRESULT Update(REFGUID point, REFGUID extId, LPCWSTR type, IJvData* info);

    HRESULT Subscribe(REFGUID point, IUnknown* listener);
    HRESULT Unsubscribe(REFGUID point, IUnknown* listener);

    // The point's agents in the sort order.
    std::vector<JvAgentEntry> Agents(REFGUID point);
    // The object of IJvCore::GetExtensionPoint: the point's agents as they are now.
    HRESULT GetPointObject(REFGUID point, IUnknown** ppPoint);

    // Drops every point (the core shuts down); released outside the lock.
    void Clear();

private:
    struct Point {
        std::vector<JvAgentEntry> agents;
        std::vector<atl::CComPtr<IJvExtensionPointListener>> listeners;
    };
    std::vector<atl::CComPtr<IJvExtensionPointListener>> Listeners(REFGUID point);

    CJvLock m_lock;
    std::map<GUID, Point, JvGuidLess> m_points;
    unsigned m_seq = 0;
};
