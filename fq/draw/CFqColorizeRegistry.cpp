#include "CFqColorizeRegistry.h"

#include <utility>

namespace {

double Clamp(double value)
{
    if (value > 1.0)
        return 1.0;
    if (value < -1.0)
        return -1.0;
    return value;
}

} // namespace

bool CFqColorizeRegistry::s_gone = false;

CFqColorizeRegistry &CFqColorizeRegistry::Instance()
{
    static CFqColorizeRegistry registry;
    return registry;
}

CFqColorizeRegistry::CFqColorizeRegistry() : m_user{0, 0, 0}, m_skin{0, 0, 0}
{
    // Every draw object of a window registers; room for a busy window up front.
    m_listeners.reserve(500);
}

CFqColorizeRegistry::~CFqColorizeRegistry()
{
    // Listeners still registered at process exit belong to objects destroyed later (or leaked): their
    // references are dropped without calling into them, which may live in an unloaded module.
    for (atl::CComPtr<IFqColorizeListener> &listener : m_listeners)
        listener.Detach();
    m_listeners.clear();
    s_gone = true;
}

HRESULT CFqColorizeRegistry::AddListener(IFqColorizeListener *listener)
{
    if (!listener)
        return E_FAIL;
    m_listeners.push_back(listener);
    return S_OK;
}

HRESULT CFqColorizeRegistry::RemoveListener(IFqColorizeListener *listener)
{
    if (!listener)
        return E_FAIL;
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (*it == listener) {
            // Released once the list no longer holds it.
            atl::CComPtr<IFqColorizeListener> removed = std::move(*it);
            m_listeners.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqColorizeRegistry::RemoveAll()
{
    std::vector<atl::CComPtr<IFqColorizeListener>> listeners;
    listeners.swap(m_listeners);
    listeners.clear();
    return S_OK;
}

HRESULT CFqColorizeRegistry::NotifyAll()
{
    const std::vector<atl::CComPtr<IFqColorizeListener>> snapshot(m_listeners);
    for (IFqColorizeListener *listener : snapshot) // borrowed from the snapshot
        listener->OnColorizeChanged();
    return S_OK;
}

void CFqColorizeRegistry::SetUser(double hue, double saturation, double lightness)
{
    m_user = Triple{Clamp(hue), Clamp(saturation), Clamp(lightness)};
}

void CFqColorizeRegistry::SetSkin(double hue, double saturation, double lightness)
{
    m_skin = Triple{Clamp(hue), Clamp(saturation), Clamp(lightness)};
}
