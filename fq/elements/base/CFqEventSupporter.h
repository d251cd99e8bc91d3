// The event-listener registry that every event source embeds (controls, native menu items, extension
// logic elements). Listeners are held strongly; firing works on snapshots, so listeners may register,
// remove and fire from inside OnEvent.
#pragma once

#include <map>
#include <vector>

#include "atl/ComPtr.h"

#include "FqElement.h"

class CFqElementBase;

class CFqEventSupporter {
public:
    CFqEventSupporter() {}
    ~CFqEventSupporter();

    // The COM object that owns the registry, borrowed (or null); listeners receive its
    // IFqEventSupporter as the sender.
    virtual IUnknown *GetEventOwner() = 0;

    HRESULT AddEventListener(int eventId, IFqEventListener *listener);
    HRESULT AddEventListenerRange(int first, int last, IFqEventListener *listener);
    HRESULT AddAllEventListener(IFqEventListener *listener);
    HRESULT DelEventListener(int eventId, IFqEventListener *listener);
    HRESULT DelEventListenerAnyId(IFqEventListener *listener);
    HRESULT DelEventListenersOfId(int eventId);
    HRESULT DelAllEventListener(IFqEventListener *listener);
    HRESULT ClearEventListeners();
    // Per-id listeners of the id first (a snapshot of the whole registry taken at the start), then the
    // all-event listeners (a snapshot taken only then). S_OK whatever the listeners answer.
    HRESULT FireEvent(int eventId, IJvData *args);

private:
    CFqEventSupporter(const CFqEventSupporter &) = delete;
    CFqEventSupporter &operator=(const CFqEventSupporter &) = delete;

    bool IsRegistered(int eventId, IFqEventListener *listener) const;

    // Ascending ids; within one id in registration order.
    std::multimap<int, atl::CComPtr<IFqEventListener>> m_listeners;
    std::vector<atl::CComPtr<IFqEventListener>> m_allListeners;
};

// The registry of an element implementation: the element's owner is the event owner.
class CFqElementEventSupporter : public CFqEventSupporter {
public:
    explicit CFqElementEventSupporter(CFqElementBase *element) : m_element(element) {}
    IUnknown *GetEventOwner() override;

private:
    CFqElementBase *m_element; // borrowed: the element embeds this registry
};
