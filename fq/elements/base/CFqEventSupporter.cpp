/*
 * Keeps two listener lists, one keyed by event id and one for listeners of every event, and fires
 * events to copies of both. The two share no duplicate check, so a listener in both is called
 * twice for one event. Removal takes an entry out of its list before the reference is dropped,
 * because releasing a listener can run code that calls back into the registry. The element variant
 * only supplies the object that listeners see as the sender.
 */
#include "CFqEventSupporter.h"

#include "CFqElementBase.h"

#include <utility>

CFqEventSupporter::~CFqEventSupporter() { ClearEventListeners(); }

bool CFqEventSupporter::IsRegistered(int eventId, IFqEventListener *listener) const
{
    // Listeners are compared by interface pointer, within this id only; the same listener may
    // stand under other ids.
    auto range = m_listeners.equal_range(eventId);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == listener)
            return true;
    return false;
}

HRESULT CFqEventSupporter::AddEventListener(int eventId, IFqEventListener *listener)
{
    if (!listener || IsRegistered(eventId, listener))
        return E_FAIL;
    m_listeners.emplace(eventId, listener);
    return S_OK;
}

HRESULT CFqEventSupporter::AddEventListenerRange(int first, int last, IFqEventListener *listener)
{
    // The range is half open: first 3 and last 6 register ids 3, 4 and 5. Equal bounds add nothing
    // and still answer S_OK.
    if (!listener || first > last)
        return E_FAIL;
    // The whole range is examined before anything is added.
    for (int id = first; id < last; ++id)
        if (IsRegistered(id, listener))
            return E_FAIL;
    for (int id = first; id < last; ++id)
        m_listeners.emplace(id, listener);
    return S_OK;
}

HRESULT CFqEventSupporter::AddAllEventListener(IFqEventListener *listener)
{
    if (!listener)
        return E_FAIL;
    for (IFqEventListener *existing : m_allListeners)
        if (existing == listener)
            return E_FAIL;
    m_allListeners.push_back(listener);
    return S_OK;
}

HRESULT CFqEventSupporter::DelEventListener(int eventId, IFqEventListener *listener)
{
    if (!listener)
        return E_FAIL;
    auto range = m_listeners.equal_range(eventId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == listener) {
            // Moving the reference out keeps the listener alive across the erase; it is released
            // on return, when the iterator is no longer in use.
            atl::CComPtr<IFqEventListener> removed = std::move(it->second);
            m_listeners.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CFqEventSupporter::DelEventListenerAnyId(IFqEventListener *listener)
{
    if (!listener)
        return E_FAIL;
    // Removes one registration per call, the lowest id first. A listener under ids 2 and 5 needs
    // two calls, and the third answers S_FALSE, which is how CFqEventSinkMap ends its removal
    // loop.
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->second == listener) {
            atl::CComPtr<IFqEventListener> removed = std::move(it->second);
            m_listeners.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CFqEventSupporter::DelEventListenersOfId(int eventId)
{
    auto range = m_listeners.equal_range(eventId);
    std::vector<atl::CComPtr<IFqEventListener>> removed;
    for (auto it = range.first; it != range.second; ++it)
        removed.push_back(std::move(it->second));
    m_listeners.erase(range.first, range.second);
    removed.clear(); // once the map no longer holds them
    return S_OK;
}

HRESULT CFqEventSupporter::DelAllEventListener(IFqEventListener *listener)
{
    // Null is never stored, so a null listener simply falls through to S_FALSE.
    for (auto it = m_allListeners.begin(); it != m_allListeners.end(); ++it) {
        if (*it == listener) {
            atl::CComPtr<IFqEventListener> removed = std::move(*it);
            m_allListeners.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CFqEventSupporter::ClearEventListeners()
{
    // Emptied before releasing: a listener's destruction may reach the registry again.
    std::vector<atl::CComPtr<IFqEventListener>> all;
    all.swap(m_allListeners);
    std::multimap<int, atl::CComPtr<IFqEventListener>> perId;
    perId.swap(m_listeners);
    all.clear();
    for (auto &entry : perId)
        entry.second = nullptr; // in id order
    return S_OK;
}

HRESULT CFqEventSupporter::FireEvent(int eventId, IJvData *args)
{
    // The whole map is copied: what listeners add or remove meanwhile does not change this firing.
    const std::multimap<int, atl::CComPtr<IFqEventListener>> perId(m_listeners);

    // Stays null when there is no owner; listeners are then still called, with a null sender.
    atl::CComPtr<IFqEventSupporter> sender;
    if (IUnknown *owner = GetEventOwner()) { // borrowed
        sender.QueryFrom(owner);
    }

    auto range = perId.equal_range(eventId);
    for (auto it = range.first; it != range.second; ++it)
        it->second->OnEvent(eventId, sender, args);

    // Copied after the per-id pass, so an all-event listener added by a per-id handler already
    // receives this event.
    const std::vector<atl::CComPtr<IFqEventListener>> all(m_allListeners);
    for (IFqEventListener *listener : all)
        listener->OnEvent(eventId, sender, args);
    return S_OK;
}

IUnknown *CFqElementEventSupporter::GetEventOwner() { return m_element ? m_element->GetOuter() : nullptr; }
