// The web browser control's container: client site, in-place site and frame, document host (UI flags,
// context menu, message boxes, drop target, window.external, ambient properties), security manager and
// command target. What reaches the outside world goes to the host given with SetHost: its first two
// methods answer the ambient and external dispatch; when it also answers IIEHost it hears context
// menus, message boxes, drop targets and script errors.
//
// Use: CreateObj (the browser is created in the parent window, not yet active), Active, SetHost; then
// Resize at will, Close at the end. The browser element of this module and the out-of-process host
// both drive it through IActiveXContainer only.
//
// Security: a page's request to run an ActiveX control is judged by the process's permission lists
// (Util::IEActiveX); the container never grants more than the browser's own zone policy.
#pragma once

#include <windows.h>
#include <mshtmhst.h>
#include <servprov.h>
#include <urlmon.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "FqWeb.h"
#include "draw/CActiveXTemplate.h"
#include "elements/base/FqCoElementT.h"

// {F38BC242-B950-11D1-8918-00C04FC2C836}
extern const GUID kCgidDocHostCommandHandler;

class CIEActiveXContainer : public atl::CComObjectRootEx<atl::CComSingleThreadModel>,
                            public atl::CComCoClass<CIEActiveXContainer>,
                            public CActiveXContainerImpl<CIEActiveXContainer>,
                            public IDocHostUIHandler,
                            public IDocHostShowUI,
                            public IDropTarget,
                            public IOleControlSite,
                            public IInternetSecurityManager,
                            public IServiceProvider,
                            public CFqProvideClassInfoImpl<FqClass_CIEActiveXContainer> {
public:
    static const DWORD kHostInfoSize = 20;
    static const DWORD kHostUiFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME;

    BEGIN_COM_MAP(CIEActiveXContainer)
        COM_INTERFACE_ENTRY(IOleClientSite)
        COM_INTERFACE_ENTRY(IOleContainer)
        COM_INTERFACE_ENTRY(IParseDisplayName)
        COM_INTERFACE_ENTRY(IOleInPlaceFrame)
        COM_INTERFACE_ENTRY(IOleInPlaceUIWindow)
        COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceFrame)
        COM_INTERFACE_ENTRY(IOleCommandTarget)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IOleInPlaceSiteWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceSiteEx)
        COM_INTERFACE_ENTRY(IOleInPlaceSite)
        COM_INTERFACE_ENTRY(IActiveXContainer)
        COM_INTERFACE_ENTRY(IDocHostUIHandler)
        COM_INTERFACE_ENTRY(IDocHostShowUI)
        COM_INTERFACE_ENTRY(IDropTarget)
        COM_INTERFACE_ENTRY(IOleControlSite)
        COM_INTERFACE_ENTRY(IInternetSecurityManager)
        COM_INTERFACE_ENTRY(IServiceProvider)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    void FinalRelease();

    // IOleCommandTarget: script errors never bring up the browser's dialog.
    STDMETHOD(Exec)(const GUID *group, DWORD command, DWORD option, VARIANT *input, VARIANT *output) override;

    // IOleControlSite
    STDMETHOD(OnControlInfoChanged)() override { return E_NOTIMPL; }
    STDMETHOD(LockInPlaceActive)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetExtendedControl)(IDispatch **) override { return E_NOTIMPL; }
    STDMETHOD(TransformCoords)(POINTL *, POINTF *, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(TranslateAccelerator)(MSG *message, DWORD modifiers) override;
    STDMETHOD(OnFocus)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(ShowPropertyFrame)() override { return E_NOTIMPL; }
    using CActiveXTemplate<CIEActiveXContainer>::TranslateAccelerator;

    // IDocHostUIHandler
    STDMETHOD(ShowContextMenu)(DWORD id, POINT *point, IUnknown *commandTarget, IDispatch *element) override;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO *info) override;
    STDMETHOD(ShowUI)(DWORD, IOleInPlaceActiveObject *, IOleCommandTarget *, IOleInPlaceFrame *,
                      IOleInPlaceUIWindow *) override { return E_NOTIMPL; }
    STDMETHOD(HideUI)() override { return E_NOTIMPL; }
    STDMETHOD(UpdateUI)() override { return E_NOTIMPL; }
    // Also the in-place frame's.
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }
    STDMETHOD(OnDocWindowActivate)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(OnFrameWindowActivate)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow *, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(TranslateAccelerator)(LPMSG, const GUID *, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetOptionKeyPath)(LPOLESTR *key, DWORD) override
    {
        if (key)
            *key = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetDropTarget)(IDropTarget *browserTarget, IDropTarget **target) override;
    STDMETHOD(GetExternal)(IDispatch **external) override;
    STDMETHOD(TranslateUrl)(DWORD, LPWSTR, LPWSTR *translated) override
    {
        if (translated)
            *translated = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(FilterDataObject)(IDataObject *, IDataObject **filtered) override
    {
        if (filtered)
            *filtered = nullptr;
        return S_FALSE;
    }

    // IDocHostShowUI
    STDMETHOD(ShowMessage)(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD, LRESULT *) override;
    STDMETHOD(ShowHelp)(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch *) override { return S_OK; }

    // IDropTarget: no target behind it; nothing is dropped into the page.
    STDMETHOD(DragEnter)(IDataObject *, DWORD, POINTL, DWORD *effect) override { return NoDrop(effect); }
    STDMETHOD(DragOver)(DWORD, POINTL, DWORD *effect) override { return NoDrop(effect); }
    STDMETHOD(DragLeave)() override { return S_OK; }
    STDMETHOD(Drop)(IDataObject *, DWORD, POINTL, DWORD *effect) override { return NoDrop(effect); }

    // IServiceProvider: only the security manager.
    STDMETHOD(QueryService)(REFGUID service, REFIID iid, void **out) override;

    // IInternetSecurityManager: every decision but the ActiveX one is the browser's default.
    STDMETHOD(SetSecuritySite)(IInternetSecurityMgrSite *) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(GetSecuritySite)(IInternetSecurityMgrSite **site) override
    {
        if (site)
            *site = nullptr;
        return INET_E_DEFAULT_ACTION;
    }
    STDMETHOD(MapUrlToZone)(LPCWSTR, DWORD *, DWORD) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(GetSecurityId)(LPCWSTR, BYTE *, DWORD *, DWORD_PTR) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(ProcessUrlAction)(LPCWSTR url, DWORD action, BYTE *policy, DWORD policySize, BYTE *context,
                                DWORD contextSize, DWORD flags, DWORD reserved) override;
    STDMETHOD(QueryCustomPolicy)(LPCWSTR, REFGUID, BYTE **policy, DWORD *, BYTE *, DWORD, DWORD) override
    {
        if (policy)
            *policy = nullptr;
        return INET_E_DEFAULT_ACTION;
    }
    STDMETHOD(SetZoneMapping)(DWORD, LPCWSTR, DWORD) override { return INET_E_DEFAULT_ACTION; }
    STDMETHOD(GetZoneMappings)(DWORD, IEnumString **mappings, DWORD) override
    {
        if (mappings)
            *mappings = nullptr;
        return INET_E_DEFAULT_ACTION;
    }

private:
    static HRESULT NoDrop(DWORD *effect)
    {
        if (effect)
            *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    // The host's IIEHost, or null.
    atl::CComPtr<IIEHost> HostCalls() const;
};
