// The process-wide list of colorize listeners and the two colorize triples (the user's and the skin's).
// Every draw object registers one listener for its whole life; changing a triple tells them all.
//
// No lock: used on the thread that owns the framework's windows only.
#pragma once

#include <windows.h>

#include <vector>

#include "atl/ComPtr.h"

#include "FqDraw.h"

class CFqColorizeRegistry {
public:
    static CFqColorizeRegistry &Instance();
    // True once the registry was destroyed at process exit; late callers must not use Instance().
    static bool IsGone() { return s_gone; }

    // Appends a reference; duplicates are allowed. E_FAIL for NULL.
    HRESULT AddListener(IFqColorizeListener *listener);
    // Removes the first entry equal to the pointer and releases it. E_FAIL for NULL or an absent one.
    HRESULT RemoveListener(IFqColorizeListener *listener);
    HRESULT RemoveAll();
    // Calls every listener of a snapshot, in order: a listener may add or remove listeners meanwhile.
    HRESULT NotifyAll();
    size_t GetCount() const { return m_listeners.size(); }

    struct Triple {
        double hue;
        double saturation;
        double lightness;
    };
    // Each value clamped to [-1, 1].
    void SetUser(double hue, double saturation, double lightness);
    void SetSkin(double hue, double saturation, double lightness);
    Triple GetUser() const { return m_user; }
    Triple GetSkin() const { return m_skin; }

private:
    CFqColorizeRegistry();
    ~CFqColorizeRegistry();
    CFqColorizeRegistry(const CFqColorizeRegistry &) = delete;
    CFqColorizeRegistry &operator=(const CFqColorizeRegistry &) = delete;

    std::vector<atl::CComPtr<IFqColorizeListener>> m_listeners;
    Triple m_user;
    Triple m_skin;
    static bool s_gone;
};
