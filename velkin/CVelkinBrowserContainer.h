// Velkin's browser container: hosts one windowed control in place in a window of the client, answers
// the control's site questions, reports script errors to its host and decides URL actions.
//
// URL actions: a page's request to run an ActiveX control is refused unless the host (Fq, which holds
// the permission lists) lets that control through; without a host or an answer it is refused. What the
// host lets through, and every other action, is left to the browser's own zone settings: the container
// never grants.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <docobj.h>
#include <urlmon.h>

#include "IVelkinContainer.h"
#include "atl/ComInterfaceMap.h"
#include "atl/ComObject.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/ComThreadModel.h"

class CVelkinBrowserContainer : public atl::CComObjectRootEx<atl::CComSingleThreadModel>,
                                public IVelkinContainer,
                                public IOleClientSite,
                                public IOleInPlaceSite,
                                public IOleInPlaceFrame,
                                public IOleCommandTarget,
                                public IServiceProvider,
                                public IInternetSecurityManager {
public:
    BEGIN_COM_MAP(CVelkinBrowserContainer)
        COM_INTERFACE_ENTRY(IVelkinContainer)
        COM_INTERFACE_ENTRY(IOleClientSite)
        COM_INTERFACE_ENTRY(IOleInPlaceSite)
        COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceSite)
        COM_INTERFACE_ENTRY(IOleInPlaceFrame)
        COM_INTERFACE_ENTRY(IOleInPlaceUIWindow)
        COM_INTERFACE_ENTRY(IOleCommandTarget)
        COM_INTERFACE_ENTRY(IServiceProvider)
        COM_INTERFACE_ENTRY(IInternetSecurityManager)
    END_COM_MAP()

    static HRESULT Create(IVelkinContainer** container);
    void FinalRelease();

    // IVelkinContainer
    STDMETHOD(CreateControl)(HWND parent, const RECT* position, REFCLSID clsid) override;
    STDMETHOD(Activate)() override;
    STDMETHOD(GetControl)(IUnknown** control) override;
    STDMETHOD(GetControlWindow)(HWND* window) override;
    STDMETHOD(Resize)(const RECT* position) override;
    STDMETHOD(Close)() override;
    STDMETHOD(SetHost)(IVelkinContainerHost* host) override;

    // IOleClientSite
    STDMETHOD(SaveObject)() override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** moniker) override;
    STDMETHOD(GetContainer)(IOleContainer** container) override;
    STDMETHOD(ShowObject)() override { return S_OK; }
    STDMETHOD(OnShowWindow)(BOOL) override { return S_OK; }
    STDMETHOD(RequestNewObjectLayout)() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHOD(GetWindow)(HWND* window) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHOD(CanInPlaceActivate)() override { return S_OK; }
    STDMETHOD(OnInPlaceActivate)() override { return S_OK; }
    STDMETHOD(OnUIActivate)() override { return S_OK; }
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHOD(Scroll)(SIZE) override { return E_NOTIMPL; }
    STDMETHOD(OnUIDeactivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnInPlaceDeactivate)() override { return S_OK; }
    STDMETHOD(DiscardUndoState)() override { return E_NOTIMPL; }
    STDMETHOD(DeactivateAndUndo)() override { return E_NOTIMPL; }
    STDMETHOD(OnPosRectChange)(LPCRECT position) override;

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no frame tools.
    STDMETHOD(GetBorder)(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHOD(InsertMenus)(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHOD(SetMenu)(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHOD(RemoveMenus)(HMENU) override { return S_OK; }
    STDMETHOD(SetStatusText)(LPCOLESTR) override { return S_OK; }
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }
    STDMETHOD(TranslateAccelerator)(LPMSG, WORD) override { return S_FALSE; }

    // IOleCommandTarget: script errors go to the host and are not shown.
    STDMETHOD(QueryStatus)(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    STDMETHOD(Exec)(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override;

    // IServiceProvider: the security manager is this container.
    STDMETHOD(QueryService)(REFGUID service, REFIID riid, void** ppv) override;

    // IInternetSecurityManager
    STDMETHOD(SetSecuritySite)(IInternetSecurityMgrSite*) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(GetSecuritySite)(IInternetSecurityMgrSite**) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(MapUrlToZone)(LPCWSTR, DWORD*, DWORD) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(GetSecurityId)(LPCWSTR, BYTE*, DWORD*, DWORD_PTR) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(ProcessUrlAction)(LPCWSTR url, DWORD action, BYTE* policy, DWORD cbPolicy, BYTE* context,
                                DWORD cbContext, DWORD flags, DWORD reserved) override;
    STDMETHOD(QueryCustomPolicy)(LPCWSTR, REFGUID, BYTE**, DWORD*, BYTE*, DWORD, DWORD) override
    {
        return INET_E_DEFAULT_ACTION;
    }
    STDMETHOD(SetZoneMapping)(DWORD, LPCWSTR, DWORD) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(GetZoneMappings)(DWORD, IEnumString**, DWORD) override { return INET_E_DEFAULT_ACTION; }

    // Whether the host's lists let that control class through (GUID_NULL: a request naming none).
    bool MayRunControl(REFCLSID clsid);

private:
    atl::CComPtr<IOleObject> m_control;
    atl::CComPtr<IVelkinContainerHost> m_host;
    HWND m_parent = nullptr;
    RECT m_position = {};
    bool m_active = false;
};
