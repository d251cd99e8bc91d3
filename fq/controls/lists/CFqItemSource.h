// The items a tree or a list takes from a data provider of the extensions: the control's "dataSource"
// is a reference source.path to an array of nodes in the provider's data; the provider is found
// through the data-source manager (a registered provider of that name, else the agents'). The owner is
// told when the provider reports a change. A provider cannot be asked to forget a listener, so each
// binding hands it a sink of its own, unbound when the binding ends: a provider keeps no control alive
// and a late change reaches nothing.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "jv/JvString.h"
#include "markup/data/CFqDataSetter.h"
#include "runtime/CComSinkPtr.h"
#include "FqData.h"

class FqItemSourceOwner {
public:
    // The provider's data changed: the owner takes its items again.
    virtual void ItemSourceChanged() = 0;

protected:
    ~FqItemSourceOwner() = default;
};

class CFqItemSource {
public:
    explicit CFqItemSource(FqItemSourceOwner *owner) : m_owner(owner) {}
    ~CFqItemSource() { Unbind(); }
    CFqItemSource(const CFqItemSource &) = delete;
    CFqItemSource &operator=(const CFqItemSource &) = delete;

    // Binds to the reference; an empty one only unbinds (S_FALSE). E_INVALIDARG for a reference that
    // is not source.path with a path, E_FAIL when no provider answers to the source: nothing is bound.
    HRESULT Bind(LPCWSTR reference);
    void Unbind();
    bool Bound() const { return m_provider != nullptr; }
    // The provider's array at the path as it is now (a copy), or null when there is none.
    atl::CComPtr<IJvArray> Items() const;

    // The listener's call.
    HRESULT OnDataChanged();

private:
    FqItemSourceOwner *m_owner; // borrowed: it owns this
    CJvStringW m_path;
    atl::CComPtr<IFqDataProvider> m_provider;
    CComSinkPtr<CFqDataChangeSink<CFqItemSource>> m_listener;
};
