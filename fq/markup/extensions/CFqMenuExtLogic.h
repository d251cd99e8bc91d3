// The menu kind: each extension becomes an entry, with an optional tree of submenus, in a native menu,
// a popup menu or a stack panel of popup-menu entries; choosing an entry sends event 0 to its agent.
// It does not listen to the point: new or departed extensions show when the list is built again.
#pragma once

#include "elements/base/CFqEventSink.h"
#include "jv/JvString.h"
#include "CFqContainerExtLogic.h"

class CFqMenuExtLogic : public CFqContainerExtLogic {
public:
    CFqMenuExtLogic();
    ~CFqMenuExtLogic();

    HRESULT AttachTo(IFqElement *owner, IJvData *creationData) override;
    HRESULT CreateItem(IJvExtensionAgent *agent, IFqElement *owner, IJvData *properties, IFqElement **item) override;
    HRESULT put_itemConfig(LPCWSTR config);

    HRESULT OnItemChosen(int eventId, IFqEventSupporter *sender, IJvData *args);

private:
    // A new popup entry: from the popup menu when given, else a free one. Named, with the item data.
    atl::CComPtr<IFqElement> NewPopupEntry(IFqElement *menu, LPCWSTR extIdText);
    void Listen(IFqElement *item, int eventId);
    void BuildNativeSubmenu(IFqElement *entry, IJvData *subMenu);
    void BuildPopupSubmenu(IFqElement *entry, IJvData *subMenu);
    // "subMenu" read out of the properties and removed from them (null without one).
    static atl::CComPtr<IJvData> TakeSubMenu(IJvData *properties);

    int m_notNativeMenu = 0;
    CJvStringW m_itemConfig;
    CComSinkPtr<CFqEventSink<CFqMenuExtLogic>> m_listener;
};
