// The data setter: a non-visual element that feeds values of data providers into the attributes of
// its host. Its table ("configData") names, per attribute, a reference (source.path, copied with its
// type) or a text template of $source.path$ references. Values are computed into a node and pushed
// through the host's ParseAttributes when the setter attaches, is unlocked, gets a new table or a
// provider reports a change.
//
// Each provider it reads is handed the setter's change listener once. The listener is a sink of its
// own, unbound when the setter is uninitialised: a provider keeps no setter alive and a late change
// reaches nothing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqElement.h"
#include "jv/JvString.h"
#include "runtime/CFqRefSink.h"
#include "FqData.h"

enum FqDataSetterFormat {
    FQ_DATASET_REFERENCE = 0, // source.path, copied with its type
    FQ_DATASET_TEMPLATE = 1,  // text with $source.path$ references, a string
};

template <class Owner>
class CFqDataChangeSink : public CFqDispatchSink<IFqDataChangeListener, &IID_IFqDataChangeListener> {
public:
    void SetOwner(Owner *owner) { m_owner = owner; }
    void Unbind() { m_owner = nullptr; }
    STDMETHOD(OnDataChanged)(LONG_PTR) override { return m_owner ? m_owner->OnDataChanged() : S_OK; }

private:
    Owner *m_owner = nullptr; // borrowed: unbound before the owner goes
};

class CFqDataSetter : public CFqElement {
public:
    CFqDataSetter();
    ~CFqDataSetter();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    // Only providers with a name are attached; they are registered as sources under it.
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT RemoveAttached(IFqElement *element) override;

    HRESULT put_configData(IJvArray *entries);
    HRESULT get_configData(IJvArray **) { return E_NOTIMPL; } // written only
    HRESULT SetSource(BSTR name, IFqDataProvider *provider);
    HRESULT SetConfigData(BSTR field, BSTR value, long format);
    // A provider's data changed: computes without handing out the listener, then pushes.
    HRESULT OnDataChanged();
    HRESULT OnDataChanged(LONG_PTR) { return OnDataChanged(); } // the listener's form

    // The values last computed (shared).
    IJvData *Values() { return m_values; }

private:
    struct FieldEntry {
        CJvStringW value;
        int format;
    };

    void Refresh(bool registerListener);
    void Push();
    HRESULT CopyReference(LPCWSTR reference, LPCWSTR field, IJvData *destination, bool registerListener);
    HRESULT ReferenceText(LPCWSTR reference, bool registerListener, CJvStringW &text);
    CJvStringW Expand(LPCWSTR text, bool registerListener);
    atl::CComPtr<IFqDataProvider> Resolve(const CJvStringW &source);
    void HandListenerTo(IFqDataProvider *provider);

    std::map<std::wstring, atl::CComPtr<IFqDataProvider>> m_sources;
    std::map<std::wstring, FieldEntry> m_fields;
    atl::CComPtr<IJvData> m_values;
    std::vector<atl::CComPtr<IUnknown>> m_listenedTo; // identities of the providers given the listener
    CComSinkPtr<CFqDataChangeSink<CFqDataSetter>> m_listener;
};
