// An ordered list of listener references as the colorize supporter and the skin manager keep them:
// duplicates allowed, removal of the first equal entry, and notification over a copy so that a
// listener may add or remove listeners (itself included) while it is told.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "atl/ComPtr.h"

template <class Listener>
class FqListenerList {
public:
    explicit FqListenerList(size_t reserved) { m_listeners.reserve(reserved); }

    // Listeners still registered at process exit belong to objects that may live in an unloaded
    // module: their references are dropped without calling into them.
    ~FqListenerList()
    {
        for (atl::CComPtr<Listener> &listener : m_listeners)
            listener.Detach();
    }

    HRESULT Add(Listener *listener)
    {
        if (!listener)
            return E_FAIL;
        m_listeners.push_back(listener);
        return S_OK;
    }

    HRESULT Remove(Listener *listener)
    {
        if (!listener)
            return E_FAIL;
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (*it == listener) {
                // Released once the list no longer holds it.
                atl::CComPtr<Listener> removed = std::move(*it);
                m_listeners.erase(it);
                return S_OK;
            }
        }
        return E_FAIL;
    }

    void RemoveAll()
    {
        std::vector<atl::CComPtr<Listener>> listeners;
        listeners.swap(m_listeners);
    }

    // Calls (listener->*notify)() on each entry of a copy, in order; results are ignored.
    void NotifyAll(HRESULT (STDMETHODCALLTYPE Listener::*notify)())
    {
        const std::vector<atl::CComPtr<Listener>> copy(m_listeners);
        for (Listener *listener : copy) // borrowed from the copy
            (listener->*notify)();
    }

    size_t GetCount() const { return m_listeners.size(); }

private:
    std::vector<atl::CComPtr<Listener>> m_listeners;
};
