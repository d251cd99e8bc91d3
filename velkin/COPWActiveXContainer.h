// The served container: the browser container of one out-of-process browser element, driven by
// named calls from the client that created it.
#pragma once

#include <windows.h>

#include "IVelkinContainer.h"
#include "atl/ComPtr.h"
#include "mirrane/JvOPCallObject.h"
#include "velkin/VelkinProtocol.h"

// A declaration is enough for the CComPtr members below. The constructor and destructor are
// defined out of line, where these types can be complete for the smart pointers to release them.
class COPWebBrowser2;
class COPIEHost;
class CIEWndMsg;

class COPWActiveXContainer : public CJvOPCallObjectBase {
public:
    COPWActiveXContainer();
    ~COPWActiveXContainer() override;

    // Makes the browser container (a given one, for tests).
    STDMETHODIMP OnCreate() override;
    HRESULT UseContainer(IVelkinContainer* container);
    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override;

private:
    HRESULT CreateObj(VARIANT* a);
    HRESULT Active(VARIANT* a);
    HRESULT GetObject(VARIANT* a);
    HRESULT SetHost(VARIANT* a);
    HRESULT GetControlWin(VARIANT* a);
    HRESULT Resize(VARIANT* a);
    HRESULT Close(VARIANT* a);
    HRESULT SubClassIEWnd(VARIANT* a);
    HRESULT UnsubclassWindow(VARIANT* a);
    HRESULT Dropped(VARIANT* a);

    // A handler gets the argument array without its count, so it must index no further than the
    // number of arguments its call is declared with.
    static constexpr VelkinCallRow<COPWActiveXContainer> kCalls[] = {
        {kCallCreateObj, &COPWActiveXContainer::CreateObj},
        {kCallActive, &COPWActiveXContainer::Active},
        {kCallGetObject, &COPWActiveXContainer::GetObject},
        {kCallSetHost, &COPWActiveXContainer::SetHost},
        {kCallGetControlWin, &COPWActiveXContainer::GetControlWin},
        {kCallResize, &COPWActiveXContainer::Resize},
        {kCallClose, &COPWActiveXContainer::Close},
        {kCallSubClassIEWnd, &COPWActiveXContainer::SubClassIEWnd},
        {kCallUnsubclassWindow, &COPWActiveXContainer::UnsubclassWindow},
        {kCallRelease, &COPWActiveXContainer::Dropped},
    };
    static_assert(VelkinRowsReceivedBy(kCalls, VelkinSide::Velkin), "Velkin receives these");

public:
    // Computed from the table, so a row added there is counted here without a second edit.
    static constexpr unsigned long long kServedCalls = VelkinRowsMask(kCalls);

private:

    // Members are destroyed in reverse order of declaration, so whatever is still held at that
    // point is released page first and container last.
    atl::CComPtr<IVelkinContainer> m_container;
    atl::CComPtr<COPWebBrowser2> m_browser;
    atl::CComPtr<COPIEHost> m_host;
    atl::CComPtr<CIEWndMsg> m_page;
};
