// An ordered list of listener references as the colorize supporter and the skin manager keep them:
// duplicates allowed, removal of the first equal entry, and notification over a copy so that a
// listener may add or remove listeners (itself included) while it is told. Every draw object of a
// window registers, so adding and removing cost O(log n): a window's teardown stays linear.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "atl/ComPtr.h"

template <class Listener>
class FqListenerList {
public:
    FqListenerList() = default;
    FqListenerList(const FqListenerList &) = delete;
    FqListenerList &operator=(const FqListenerList &) = delete;

    // Listeners still registered at process exit belong to objects that may live in an unloaded
    // module: their references are dropped without calling into them.
    ~FqListenerList()
    {
        for (auto &entry : m_listeners)
            entry.second.Detach();
    }

    HRESULT Add(Listener *listener)
    {
        if (!listener)
            return E_FAIL;
        const unsigned long long order = ++m_lastOrder;
        m_listeners.emplace(order, listener);
        m_index.emplace(listener, order);
        return S_OK;
    }

    HRESULT Remove(Listener *listener)
    {
        if (!listener)
            return E_FAIL;
        // The first equal entry: the lowest order registered for this pointer.
        auto found = m_index.lower_bound(Key(listener, 0));
        if (found == m_index.end() || found->first != listener)
            return E_FAIL;
        auto entry = m_listeners.find(found->second);
        m_index.erase(found);
        // Released once the list no longer holds it.
        atl::CComPtr<Listener> removed = std::move(entry->second);
        m_listeners.erase(entry);
        return S_OK;
    }

    void RemoveAll()
    {
        std::map<unsigned long long, atl::CComPtr<Listener>> listeners;
        listeners.swap(m_listeners);
        m_index.clear();
    }

    // Calls (listener->*notify)() on each entry of a copy, in order; results are ignored.
    void NotifyAll(HRESULT (STDMETHODCALLTYPE Listener::*notify)())
    {
        std::vector<atl::CComPtr<Listener>> copy;
        copy.reserve(m_listeners.size());
        for (const auto &entry : m_listeners)
            copy.push_back(entry.second);
        for (Listener *listener : copy) // borrowed from the copy
            (listener->*notify)();
    }

    size_t GetCount() const { return m_listeners.size(); }

private:
    using Key = std::pair<Listener *, unsigned long long>;

    std::map<unsigned long long, atl::CComPtr<Listener>> m_listeners; // by order of adding
    std::set<Key> m_index;                                          // pointer, order
    unsigned long long m_lastOrder = 0;
};
