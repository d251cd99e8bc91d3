// The toolbar kind: one button in the owner per extension, a plain button or, when the properties ask
// ("dropMenu"), a combo button; clicks and presses go back to the extension's agent as events 0, 1, 2.
#pragma once

#include <map>
#include <string>

#include "elements/base/CFqEventSink.h"
#include "CFqContainerExtLogic.h"

class CFqToolbarExtLogic : public CFqContainerExtLogic {
public:
    CFqToolbarExtLogic();
    ~CFqToolbarExtLogic();

    HRESULT CreateItem(IJvExtensionAgent *agent, IFqElement *owner, IJvData *properties, IFqElement **item) override;
    // kind "Button" or "ComboButton".
    HRESULT SetItemConfig(LPCWSTR kind, LPCWSTR config);

    HRESULT OnButtonEvent(int eventId, IFqEventSupporter *sender, IJvData *args);

private:
    std::map<std::wstring, std::wstring> m_itemConfigs;
    CComSinkPtr<CFqEventSink<CFqToolbarExtLogic>> m_listener;
};
