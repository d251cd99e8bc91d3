// The tab-control kind: one tab button per extension in the owner (a tab control), optionally with a
// close button, and the tab's page made by the extension's agent when the tab control asks for it.
// Pushing a tab sends event 0 to its agent, its close button event 1.
#pragma once

#include "elements/base/CFqEventSinkMap.h"
#include "jv/JvString.h"
#include "runtime/CFqRefSink.h"
#include "CFqElementExtLogic.h"
#include "FqTabCtrl.h"

template <class Owner>
class CFqTabPageCreatorSink : public CFqDispatchSink<IFqTabPageCreator, &IID_IFqTabPageCreator> {
public:
    void SetOwner(Owner *owner) { m_owner = owner; }
    void Unbind() { m_owner = nullptr; }
    STDMETHOD(CreatePage)(IFqControl *tab, IFqElement *parent, IFqControl **page) override
    {
        return m_owner ? m_owner->CreatePage(tab, parent, page) : S_OK;
    }
    STDMETHOD(Reserved8)() override { return S_OK; }
    STDMETHOD_(void, Reserved9)() override {}

private:
    Owner *m_owner = nullptr; // borrowed: unbound before the owner goes
};

class CFqTabCtrlExtLogic : public CFqElementExtLogic {
public:
    CFqTabCtrlExtLogic();
    ~CFqTabCtrlExtLogic();

    // E_INVALIDARG when the owner is no tab control.
    HRESULT AttachTo(IFqElement *owner, IJvData *creationData) override;
    HRESULT Uninit() override;
    HRESULT OnAddExtension(IJvExtensionAgent *agent, int *added) override;
    HRESULT OnRemoveExtension(IJvExtensionAgent *agent) override;
    HRESULT OnRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int value, int *done) override;

    HRESULT put_buttonConfig(LPCWSTR config);
    HRESULT CreatePage(IFqControl *tab, IFqElement *parent, IFqControl **page);
    HRESULT OnTabButtonEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    HRESULT OnCloseButtonCommand(int eventId, IFqEventSupporter *sender, IJvData *args);

private:
    atl::CComPtr<IJvData> PropertiesOf(IJvExtensionAgent *agent, int forceDynamic);
    atl::CComPtr<IFqElement> CreateTabButton(IJvExtensionAgent *agent, IJvData *properties);
    HRESULT RemoveTab(const CJvStringW &name);

    CJvStringW m_buttonConfig;
    int m_flashButtons = 0;
    CComSinkPtr<CFqTabPageCreatorSink<CFqTabCtrlExtLogic>> m_pageCreator;
    CFqEventSinkMap<CFqTabCtrlExtLogic> m_eventMap;
};
