// The container kind: one child of the owner per extension, a control the extension makes (mode 1) or
// an item the kind builds from the extension's properties (mode 0; CreateItem, which the plain
// container leaves empty and the menu and toolbar kinds fill). Any other mode makes additions fail.
#pragma once

#include "CFqElementExtLogic.h"

enum FqContainerExtMode {
    FQ_CONTAINER_EXT_UNSET = -1,
    FQ_CONTAINER_EXT_ITEMS = 0,    // items from properties
    FQ_CONTAINER_EXT_CONTROLS = 1, // controls made by the extensions
};

class CFqContainerExtLogic : public CFqElementExtLogic {
public:
    HRESULT OnAddExtension(IJvExtensionAgent *agent, int *added) override;
    HRESULT OnRemoveExtension(IJvExtensionAgent *agent) override;
    HRESULT OnRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int value, int *done) override;

    HRESULT put_mode(int mode);
    virtual HRESULT CreateItem(IJvExtensionAgent *agent, IFqElement *owner, IJvData *properties, IFqElement **item);

protected:
    // The item made by the kind (through the own interface).
    atl::CComPtr<IFqElement> MakeItem(IJvExtensionAgent *agent, IJvData *properties);

    int m_mode = FQ_CONTAINER_EXT_UNSET;
};
