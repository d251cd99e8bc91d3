/*
 * Serves a browser control to one client, which drives it by named calls. OnCreate or UseContainer
 * must supply the container first; CreateObj then puts the control into the client's window, and
 * GetObject hands out the id of a served browser object. SetHost and SubClassIEWnd work the other
 * way: they bind proxies to objects in the client, through which script errors, ActiveX questions
 * and page input are sent back.
 */
#include "COPWActiveXContainer.h"

#include <exdisp.h>

#include "CIEWndMsg.h"
#include "COPIEHost.h"
#include "COPWebBrowser2.h"
#include "CVelkinBrowserContainer.h"
#include "VelkinArgs.h"
#include "jv/JvUtil.h"
#include "mirrane/JvLog.h"
#include "velkin/VelkinProtocol.h"

namespace {

void Log(LPCWSTR text, DWORD value)
{
    JvLog_DoJvLogW(nullptr, L"Velkin", L"%s (%lu)", text, (unsigned long)value);
}

} // namespace

COPWActiveXContainer::COPWActiveXContainer() : CJvOPCallObjectBase(false) {}

COPWActiveXContainer::~COPWActiveXContainer()
{
    // The ways back to the client are cut before the container closes: the page gets its own
    // procedure back before its channel goes, and Close runs with no host set.
    if (m_host) m_host->DropChannel();
    if (m_page) {
        m_page->Unsubclass();
        m_page->DropChannel();
    }
    if (m_container) {
        m_container->SetHost(nullptr);
        m_container->Close();
    }
}

STDMETHODIMP COPWActiveXContainer::OnCreate()
{
    // A second call keeps the container already there, including one given through UseContainer.
    if (m_container) return S_OK;
    return CVelkinBrowserContainer::Create(&m_container);
}

HRESULT COPWActiveXContainer::UseContainer(IVelkinContainer* container)
{
    m_container = container;
    return container ? S_OK : E_POINTER;
}

STDMETHODIMP COPWActiveXContainer::OnCall(LPCWSTR name, int count, VARIANT* args)
{
    return VelkinServeCall(this, kCalls, name, count, args);
}

HRESULT COPWActiveXContainer::CreateObj(VARIANT* a)
{
    DWORD parent = 0, l = 0, t = 0, r = 0, b = 0;
    BSTR classText = nullptr;
    // Until there is a container each request fails here, before any argument is read.
    if (!m_container || !VelkinArgs::Number(a[0], &parent) || !VelkinArgs::Number(a[1], &l) ||
        !VelkinArgs::Number(a[2], &t) || !VelkinArgs::Number(a[3], &r) || !VelkinArgs::Number(a[4], &b) ||
        !VelkinArgs::Text(a[5], &classText))
        return E_FAIL;
    GUID clsid;
    if (FAILED(Util::Com::GuidFromString(classText, &clsid))) return E_INVALIDARG;
    // Velkin hosts the browser and nothing else a caller might name.
    if (!IsEqualCLSID(clsid, CLSID_WebBrowser)) {
        Log(L"refused to create a control that is not the web browser for client", PeerClientId());
        return E_ACCESSDENIED;
    }
    // The browser goes only into a window of the client that asks.
    HWND window = reinterpret_cast<HWND>(UINT_PTR(parent));
    // Stays 0 when the handle is not a window, and the log then shows 0. A client's id is its
    // process id plus a base, so a window of process 4120 passes only for the client with id
    // JV_OPCALL_CLIENT_ID_BASE + 4120.
    DWORD owner = 0;
    if (!IsWindow(window) || !GetWindowThreadProcessId(window, &owner) ||
        owner + JV_OPCALL_CLIENT_ID_BASE != PeerClientId()) {
        Log(L"refused a parent window that is not the calling client's, of process", owner);
        return E_ACCESSDENIED;
    }
    // Coordinates travel unsigned; the cast brings negative ones back, so 4294967286 becomes -10.
    RECT position = {LONG(l), LONG(t), LONG(r), LONG(b)};
    return m_container->CreateControl(window, &position, clsid);
}

HRESULT COPWActiveXContainer::Active(VARIANT*)
{
    return m_container ? m_container->Activate() : E_FAIL;
}

HRESULT COPWActiveXContainer::GetObject(VARIANT* a)
{
    BSTR classText = nullptr;
    if (!VelkinArgs::Text(a[0], &classText) || !VelkinArgs::NumberOut(a[1])) return E_FAIL;
    CJvStringW browserText = Util::Com::GuidToString(CLSID_WebBrowser, 0);
    // An exact text comparison: the class id must have the same letter case and punctuation that
    // GuidToString produces.
    if (!classText || wcscmp(classText, browserText.GetString()) != 0) return E_FAIL;
    // The served browser is made on the first request and kept, so later requests get the same id.
    if (!m_browser) {
        if (!m_container) return E_FAIL;
        atl::CComPtr<IUnknown> control;
        atl::CComPtr<IWebBrowser2> browser;
        if (FAILED(m_container->GetControl(&control)) || FAILED(browser.QueryFrom(control)) || !browser)
            return E_FAIL;
        atl::CComPtr<COPWebBrowser2> served(new COPWebBrowser2(browser));
        DWORD peer = PeerClientId();
        atl::CComPtr<IOPCallChannel> channel;
        // The object must be connected to this client and registered before its id is given out.
        // m_browser is set only after all of that worked, so a failed attempt leaves it empty and
        // the next request starts again.
        if (!peer || FAILED(served->GetChannel(&channel)) || FAILED(channel->Connect(VELKIN_CLIENT_ID, peer)) ||
            !UtilOPCall::JvRegisterObjcet(served))
            return E_FAIL;
        m_browser = served;
    }
    VelkinArgs::WriteNumber(a[1], m_browser->Id());
    return S_OK;
}

HRESULT COPWActiveXContainer::SetHost(VARIANT* a)
{
    DWORD id = 0;
    if (!m_container || !VelkinArgs::Number(a[0], &id)) return E_FAIL;
    atl::CComPtr<COPIEHost> host(new COPIEHost());
    // The new proxy is bound before the old one is dropped, so a failed bind leaves the earlier
    // host in use.
    HRESULT hr = host->BindTo(PeerClientId(), id);
    if (FAILED(hr)) return hr;
    if (m_host) m_host->DropChannel();
    m_host = host;
    return m_container->SetHost(host);
}

HRESULT COPWActiveXContainer::GetControlWin(VARIANT* a)
{
    if (!m_container || !VelkinArgs::NumberOut(a[0])) return E_FAIL;
    HWND window = nullptr;
    HRESULT hr = m_container->GetControlWindow(&window);
    // Window handles have 32 significant bits even in 64-bit processes, so the cast loses nothing.
    // The output is written on failure too, as 0 if no window was set.
    VelkinArgs::WriteNumber(a[0], DWORD(UINT_PTR(window)));
    return hr;
}

HRESULT COPWActiveXContainer::Resize(VARIANT* a)
{
    DWORD l = 0, t = 0, r = 0, b = 0;
    if (!m_container || !VelkinArgs::Number(a[0], &l) || !VelkinArgs::Number(a[1], &t) ||
        !VelkinArgs::Number(a[2], &r) || !VelkinArgs::Number(a[3], &b))
        return E_FAIL;
    RECT position = {LONG(l), LONG(t), LONG(r), LONG(b)};
    return m_container->Resize(&position);
}

HRESULT COPWActiveXContainer::Close(VARIANT*)
{
    // The container stays in m_container after closing, so the destructor calls Close on it again.
    return m_container ? m_container->Close() : E_FAIL;
}

HRESULT COPWActiveXContainer::SubClassIEWnd(VARIANT* a)
{
    DWORD id = 0;
    if (!m_container || !VelkinArgs::Number(a[0], &id)) return E_FAIL;
    // S_FALSE means nothing was changed, either because the page is already subclassed or because
    // its window was not found below. A caller must compare with S_OK, since SUCCEEDED accepts
    // both.
    if (m_page && m_page->IsSubclassed()) return S_FALSE;
    HWND control = nullptr;
    m_container->GetControlWindow(&control);
    // The page window sits two levels down, and FindWindowExW searches direct children only, so
    // each level is looked up in turn.
    HWND view = control ? FindWindowExW(control, nullptr, L"Shell DocObject View", nullptr) : nullptr;
    HWND page = view ? FindWindowExW(view, nullptr, L"Internet Explorer_Server", nullptr) : nullptr;
    if (!page) return S_FALSE;
    atl::CComPtr<CIEWndMsg> proxy(new CIEWndMsg());
    HRESULT hr = proxy->BindTo(PeerClientId(), id);
    if (FAILED(hr)) return hr;
    // The new proxy takes over the window before the old one, no longer subclassing anything,
    // loses its channel. If this fails, m_page is unchanged.
    if (!proxy->Subclass(page)) return E_FAIL;
    if (m_page) m_page->DropChannel();
    m_page = proxy;
    return S_OK;
}

HRESULT COPWActiveXContainer::UnsubclassWindow(VARIANT*)
{
    // The proxy stays in m_page with its channel; the next successful SubClassIEWnd replaces it.
    if (m_page) m_page->Unsubclass();
    return S_OK;
}

HRESULT COPWActiveXContainer::Dropped(VARIANT*)
{
    // The served browser is let go together with the client's connection; the container, host and
    // page proxies stay until the destructor.
    m_browser = nullptr;
    DropChannel();
    return S_OK;
}
