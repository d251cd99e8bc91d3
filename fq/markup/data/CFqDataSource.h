// The data-source element: markup names a source type (and a parameter node); the element connects to
// the provider that the data-source agents make for them and stands for it (its IFqDataProvider
// operations go to the provider). Placed as a child of a data setter, which registers it by name.
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "jv/JvString.h"
#include "FqData.h"

class CFqDataSource : public CFqElement {
public:
    // Reads the attributes of the config's "properties" first (name and provider before the host
    // registers the element), then the base's attach; S_OK.
    HRESULT AttachTo(IFqElement *host, IJvData *config) override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT put_source(BSTR type);
    HRESULT put_param(IJvData *param);
    // Both are written only.
    HRESULT get_source(BSTR *) { return E_NOTIMPL; }
    HRESULT get_param(IJvData **) { return E_NOTIMPL; }

    // The connected provider, or null.
    atl::CComPtr<IFqDataProvider> Provider();

private:
    HRESULT Connect();

    atl::CComPtr<IUnknown> m_provider;
    CJvStringW m_sourceType;
    atl::CComPtr<IJvData> m_param;
};
