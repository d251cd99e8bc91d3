#include "CFqColorizeRegistry.h"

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
    m_listeners.clear();
    s_gone = true;
}

HRESULT CFqColorizeRegistry::AddListener(IFqColorizeListener *listener)
{
    if (!listener)
        return E_FAIL;
    listener->AddRef();
    m_listeners.push_back(listener);
    return S_OK;
}

HRESULT CFqColorizeRegistry::RemoveListener(IFqColorizeListener *listener)
{
    if (!listener)
        return E_FAIL;
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (*it == listener) {
            m_listeners.erase(it);
            listener->Release();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CFqColorizeRegistry::RemoveAll()
{
    std::vector<IFqColorizeListener *> listeners;
    listeners.swap(m_listeners);
    for (IFqColorizeListener *listener : listeners)
        listener->Release();
    return S_OK;
}

HRESULT CFqColorizeRegistry::NotifyAll()
{
    std::vector<IFqColorizeListener *> snapshot(m_listeners);
    for (IFqColorizeListener *listener : snapshot)
        listener->AddRef();
    for (IFqColorizeListener *listener : snapshot)
        listener->OnColorizeChanged();
    for (IFqColorizeListener *listener : snapshot)
        listener->Release();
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
