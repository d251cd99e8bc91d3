// What a browser element (in process or out of process) passes on to the host program's object: the
// IIEHost calls of its container, and the dispatch calls of the page's window.external and of the
// element's own IDispatch. One member, "EnableDefaultExplorer", is the element's own: its name has a
// DISPID of its own, and a call that sets it with a VT_BOOL switches whether new windows open in the
// system's default browser. Every dispatch call, that one included, then goes on to the host.
//
// Without a host the calls answer S_OK, except ShowMessage (S_FALSE: the browser shows its own box)
// and an unknown name (DISP_E_UNKNOWNNAME).
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqWeb.h"

class CFqBrowserOuterHost {
public:
    static const DISPID kEnableDefaultExplorerId = -44344;
    static const wchar_t kEnableDefaultExplorerName[]; // "EnableDefaultExplorer"

    CFqBrowserOuterHost() = default;
    CFqBrowserOuterHost(const CFqBrowserOuterHost &) = delete;
    CFqBrowserOuterHost &operator=(const CFqBrowserOuterHost &) = delete;

    // Replaces the host; an object without IIEHost (or null) leaves none.
    void Set(IUnknown *host);
    IIEHost *Get() const { return m_host; } // borrowed

    // New windows open in the default browser (TRUE at first).
    bool DefaultBrowser() const { return m_defaultBrowser; }
    void SetDefaultBrowser(bool on) { m_defaultBrowser = on; }

    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids);
    HRESULT Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *exception, UINT *argumentError);
    HRESULT OnDocumentComplete();
    HRESULT ShowContextMenu(DWORD id, POINT *point, IUnknown *commandTarget, IDispatch *element);
    HRESULT OnBrowserMouseDown();
    HRESULT ShowMessage();
    HRESULT OnRefresh();
    HRESULT GetDropTarget(IDropTarget *browserTarget, IDropTarget **target);

private:
    atl::CComPtr<IIEHost> m_host;
    bool m_defaultBrowser = true;
};
