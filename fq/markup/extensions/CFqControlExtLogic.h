// The control kind: one extension restyles the owner. The owner's attributes come from the last
// extension added and fall back to the default properties when that extension leaves.
#pragma once

#include "CFqElementExtLogic.h"

class CFqControlExtLogic : public CFqElementExtLogic {
public:
    // E_FAIL while no default properties are set.
    HRESULT AttachTo(IFqElement *owner, IJvData *creationData) override;
    HRESULT OnAddExtension(IJvExtensionAgent *agent, int *added) override;
    HRESULT OnRemoveExtension(IJvExtensionAgent *agent) override;
    HRESULT OnRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int value, int *done) override;

    HRESULT put_defaultProperties(IJvData *properties);

private:
    void ApplyToOwner(IJvData *properties);

    atl::CComPtr<IJvData> m_defaultProperties;
    GUID m_currentExtId = GUID_NULL;
};
