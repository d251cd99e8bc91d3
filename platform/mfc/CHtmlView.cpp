#include "mfc/CHtmlView.h"

#include <exdispid.h>
#include <mshtmdid.h>
#include <ole2.h>

IMPLEMENT_DYNCREATE(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
ON_WM_DESTROY()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Download-control bits of the browser's ambient property (mshtmdid.h names them too).
const DWORD HTML_DLCTL_NO_SCRIPTS = 0x00000080;
const DWORD HTML_DLCTL_NO_JAVA = 0x00000100;
const DWORD HTML_DLCTL_NO_RUNACTIVEXCTLS = 0x00000200;
const DWORD HTML_DLCTL_NO_DLACTIVEXCTLS = 0x00000400;
const DWORD HTML_DLCTL_DLIMAGES = 0x00000010;
const DWORD HTML_DLCTL_BGSOUNDS = 0x00000040;
const DWORD HTML_DLCTL_VIDEOS = 0x00000020;

// Event arguments come by value or by reference to a variant; this gives the value either way.
const VARIANT* Deref(const VARIANT& v)
{
    if (V_VT(&v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&v))
        return V_VARIANTREF(&v);
    return &v;
}

LPCWSTR ArgText(const DISPPARAMS* params, UINT fromEnd)
{
    if (!params || fromEnd >= params->cArgs)
        return L"";
    const VARIANT* v = Deref(params->rgvarg[fromEnd]);
    if (V_VT(v) == VT_BSTR && V_BSTR(v))
        return V_BSTR(v);
    return L"";
}

LONG ArgLong(const DISPPARAMS* params, UINT fromEnd)
{
    if (!params || fromEnd >= params->cArgs)
        return 0;
    VARIANT copy;
    ::VariantInit(&copy);
    LONG value = 0;
    if (SUCCEEDED(::VariantChangeType(&copy, const_cast<VARIANT*>(Deref(params->rgvarg[fromEnd])), 0, VT_I4)))
        value = V_I4(&copy);
    ::VariantClear(&copy);
    return value;
}

// Borrowed: the VARIANT_BOOL a cancel argument points at, or null.
VARIANT_BOOL* ArgCancel(const DISPPARAMS* params, UINT fromEnd)
{
    if (!params || fromEnd >= params->cArgs)
        return nullptr;
    const VARIANT& v = params->rgvarg[fromEnd];
    if (V_VT(&v) == (VT_BYREF | VT_BOOL))
        return V_BOOLREF(&v);
    return nullptr;
}

} // namespace

// The container side of the browser: one counted object per view, with a borrowed pointer back to
// its view that the view clears before it lets go, so late calls from the browser reach nothing.
class CHtmlViewSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch
{
public:
    explicit CHtmlViewSite(CHtmlView* view) : m_refs(1), m_view(view) {}
    void Disconnect() { m_view = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
            *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
            *ppv = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
            *ppv = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(::InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG refs = ::InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return ULONG(refs);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** ppContainer) override
    {
        if (ppContainer)
            *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and frame)
    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_view ? m_view->GetSafeHwnd() : nullptr;
        return *phwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return m_view ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT prcPos,
                                  LPRECT prcClip, LPOLEINPLACEFRAMEINFO info) override
    {
        if (!ppFrame || !ppDoc || !prcPos || !prcClip)
            return E_POINTER;
        *ppFrame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        *ppDoc = nullptr;
        ::SetRectEmpty(prcPos);
        if (m_view && m_view->GetSafeHwnd())
            ::GetClientRect(m_view->GetSafeHwnd(), prcPos);
        *prcClip = *prcPos;
        if (info)
        {
            info->fMDIApp = FALSE;
            info->hwndFrame = m_view ? ::GetAncestor(m_view->GetSafeHwnd(), GA_ROOT) : nullptr;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, tool space or status line of our own.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the ambient properties of the site and the browser's events.
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        if (!m_view)
            return DISP_E_MEMBERNOTFOUND;
        if (id == DISPID_AMBIENT_DLCONTROL && (flags & DISPATCH_PROPERTYGET))
        {
            if (!result)
                return E_POINTER;
            ::VariantInit(result);
            V_VT(result) = VT_I4;
            V_I4(result) = LONG(m_view->GetDownloadControlFlags());
            return S_OK;
        }
        return m_view->DispatchBrowserEvent(id, params);
    }

private:
    ~CHtmlViewSite() = default;
    LONG m_refs;
    CHtmlView* m_view; // borrowed, cleared by the view
};

CHtmlView::CHtmlView() : m_eventCookie(0), m_scriptingEnabled(true) {}

CHtmlView::~CHtmlView()
{
    ReleaseBrowser();
}

DWORD CHtmlView::GetDownloadControlFlags() const
{
    DWORD flags = HTML_DLCTL_DLIMAGES | HTML_DLCTL_VIDEOS | HTML_DLCTL_BGSOUNDS;
    if (!m_scriptingEnabled)
        flags |= HTML_DLCTL_NO_SCRIPTS | HTML_DLCTL_NO_JAVA | HTML_DLCTL_NO_RUNACTIVEXCTLS | HTML_DLCTL_NO_DLACTIVEXCTLS;
    return flags;
}

BOOL CHtmlView::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    if (!lpszClassName)
        lpszClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID, pContext))
        return FALSE;

    atl::CComPtr<IOleObject> object;
    if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&object))))
    {
        DestroyWindow();
        return FALSE;
    }
    m_site.p = new CHtmlViewSite(this); // the site starts with its one reference
    if (FAILED(object->SetClientSite(static_cast<IOleClientSite*>(m_site.p))))
    {
        ReleaseBrowser();
        DestroyWindow();
        return FALSE;
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_site.p), 0, m_hWnd, &client);
    if (FAILED(m_browser.QueryFrom(object)))
    {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        ReleaseBrowser();
        DestroyWindow();
        return FALSE;
    }
    atl::CComPtr<IConnectionPointContainer> container;
    if (SUCCEEDED(container.QueryFrom(m_browser)))
    {
        atl::CComPtr<IConnectionPoint> point;
        if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)))
            point->Advise(static_cast<IDispatch*>(m_site.p), &m_eventCookie);
    }
    return TRUE;
}

void CHtmlView::ReleaseBrowser()
{
    if (m_browser)
    {
        if (m_eventCookie)
        {
            atl::CComPtr<IConnectionPointContainer> container;
            if (SUCCEEDED(container.QueryFrom(m_browser)))
            {
                atl::CComPtr<IConnectionPoint> point;
                if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)))
                    point->Unadvise(m_eventCookie);
            }
            m_eventCookie = 0;
        }
        atl::CComPtr<IOleObject> object;
        if (SUCCEEDED(object.QueryFrom(m_browser)))
        {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        m_browser = nullptr;
    }
    if (m_site)
    {
        m_site->Disconnect();
        m_site = nullptr;
    }
}

void CHtmlView::OnDestroy()
{
    ReleaseBrowser();
    CWnd::OnDestroy();
}

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (!m_browser)
        return;
    atl::CComPtr<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(inPlace.QueryFrom(m_browser)))
    {
        RECT rc = {0, 0, cx, cy};
        inPlace->SetObjectRects(&rc, &rc);
    }
}

HRESULT CHtmlView::GetHtmlDocument(IDispatch** ppDisp) const
{
    if (!ppDisp)
        return E_POINTER;
    *ppDisp = nullptr;
    if (!m_browser)
        return E_FAIL;
    HRESULT hr = m_browser->get_Document(ppDisp);
    if (SUCCEEDED(hr) && !*ppDisp)
        hr = E_FAIL;
    return hr;
}

HRESULT CHtmlView::Navigate2(LPCWSTR url, DWORD flags)
{
    if (!m_browser || !url)
        return E_FAIL;
    VARIANT target;
    ::VariantInit(&target);
    V_VT(&target) = VT_BSTR;
    V_BSTR(&target) = ::SysAllocString(url);
    VARIANT flagsVar;
    ::VariantInit(&flagsVar);
    V_VT(&flagsVar) = VT_I4;
    V_I4(&flagsVar) = LONG(flags);
    VARIANT empty;
    ::VariantInit(&empty);
    HRESULT hr = m_browser->Navigate2(&target, &flagsVar, &empty, &empty, &empty);
    ::VariantClear(&target);
    return hr;
}

HRESULT CHtmlView::NavigateWithVariants(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                                        VARIANT* headers)
{
    if (!m_browser)
        return E_FAIL;
    return m_browser->Navigate(url, flags, targetFrame, postData, headers);
}

HRESULT CHtmlView::DispatchBrowserEvent(DISPID id, DISPPARAMS* params)
{
    switch (id)
    {
    case DISPID_BEFORENAVIGATE2: {
        // (browser, url, flags, target, post data, headers, cancel), last argument first.
        BOOL cancel = FALSE;
        OnBeforeNavigate2(ArgText(params, 5), DWORD(ArgLong(params, 4)), ArgText(params, 3), &cancel);
        if (VARIANT_BOOL* out = ArgCancel(params, 0))
            *out = cancel ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case DISPID_DOWNLOADBEGIN:
        OnDownloadBegin();
        return S_OK;
    case DISPID_DOWNLOADCOMPLETE:
        OnDownloadComplete();
        return S_OK;
    case DISPID_DOCUMENTCOMPLETE:
        OnDocumentComplete(ArgText(params, 0));
        return S_OK;
    case DISPID_NAVIGATEERROR: {
        // (browser, url, frame, status, cancel), last argument first.
        BOOL cancel = FALSE;
        OnNavigateError(ArgText(params, 3), ArgLong(params, 1), &cancel);
        if (VARIANT_BOOL* out = ArgCancel(params, 0))
            *out = cancel ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void CHtmlView::OnBeforeNavigate2(LPCWSTR, DWORD, LPCWSTR, BOOL*) {}
void CHtmlView::OnDownloadBegin() {}
void CHtmlView::OnDownloadComplete() {}
void CHtmlView::OnDocumentComplete(LPCWSTR) {}
void CHtmlView::OnNavigateError(LPCWSTR, LONG, BOOL*) {}
