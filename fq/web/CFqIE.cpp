/*
 * Hosts the Internet Explorer browser control inside an element and keeps its window, overlay
 * views and events in step. The control is made in AttachTo, or by EnsureBrowser once a window
 * exists, and a navigation requested meanwhile is sent then. Navigate2 stores the address and
 * NavigateNow shows the loading view; browser events then record the load, tell listeners and end
 * in FinishNavigation, which reveals the page and hooks its window. m_loadDispatch links the start
 * and end of one load. Sizes come from frame messages, unless the script-warning bar places the
 * browser. ReleaseBrowser undoes it all in a fixed order.
 */
#include "CFqIE.h"

#include <new>
#include <vector>

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqControlAttributes.h"
#include "fq/FqEventIds.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqWebApi.h"
#include "runtime/FqLog.h"
#include "FqBrowserRules.h"
#include "FqSharedUrlProtocol.h"

namespace {

// {DE4BA900-59CA-11CF-9592-444553540000}
const GUID kCgidMshtml = {0xDE4BA900, 0x59CA, 0x11CF, {0x95, 0x92, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {ED016940-BD5B-11CF-BA4E-00C04FD70816}
const GUID kCgidWebBrowser = {0xED016940, 0xBD5B, 0x11CF, {0xBA, 0x4E, 0x00, 0xC0, 0x4F, 0xD7, 0x08, 0x16}};
// FindPageWindow walks from the control's window through a child of this class to one of the next
// class, which is the window that shows the page and receives its input.
const wchar_t kDocViewClass[] = L"Shell DocObject View";
const wchar_t kPageClass[] = L"Internet Explorer_Server";
const wchar_t kBlankPage[] = L"about:blank";

// Holds the critical section for the length of a scope, so every early return of the script calls
// releases it. The same thread may enter again, so a script that calls back into the element does
// not block itself.
class ScriptLock {
public:
    explicit ScriptLock(CRITICAL_SECTION &section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~ScriptLock() { LeaveCriticalSection(&m_section); }

private:
    // Only a reference is held: the section must outlive the lock.
    CRITICAL_SECTION &m_section;
};

// The COM identity of an object (its IUnknown), compared as a value and never called.
IUnknown *IdentityOf(IUnknown *object)
{
    // COM guarantees one IUnknown pointer per object whichever interface is queried, so pointers
    // received by different events can be compared. The reference is dropped on return, leaving a
    // bare value.
    atl::CComPtr<IUnknown> identity;
    if (object)
        identity.QueryFrom(object);
    return identity;
}

atl::CComPtr<IHTMLDocument2> DocumentOf(IWebBrowser2 *browser)
{
    atl::CComPtr<IHTMLDocument2> document;
    atl::CComPtr<IDispatch> dispatch;
    // A document that is not HTML has no such interface, so the result is null for it just as for
    // a browser without a document.
    if (browser && SUCCEEDED(browser->get_Document(&dispatch.p)) && dispatch)
        document.QueryFrom(dispatch);
    return document;
}

// Calls a function of the document's script with count texts (the last first in the parameters, as
// IDispatch takes them). The result is handed over uncopied when the call succeeds.
HRESULT CallScriptIn(IHTMLDocument2 *document, BSTR function, UINT count, BSTR *arguments, VARIANT *result)
{
    atl::CComPtr<IDispatch> script;
    if (!document || FAILED(document->get_Script(&script.p)) || !script)
        return E_NOINTERFACE;
    if (count > 0 && !arguments)
        return E_INVALIDARG;
    DISPID id = DISPID_UNKNOWN;
    if (!function || FAILED(script->GetIDsOfNames(IID_NULL, &function, 1, LOCALE_SYSTEM_DEFAULT, &id)))
        return E_FAIL;
    std::vector<VARIANT> params;
    try {
        // Caught here so that no C++ exception leaves through a method that reports by HRESULT.
        params.resize(count);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    }
    // Frees the first built arguments, which sit at the back of the array. With three arguments
    // and a failure at i = 1, clear(1) frees params[2] alone and leaves the slots that were never
    // filled.
    auto clear = [&](UINT built) {
        for (UINT i = 0; i < built; ++i)
            VariantClear(&params[count - 1 - i]);
    };
    for (UINT i = 0; i < count; ++i) {
        VARIANT &param = params[count - 1 - i];
        VariantInit(&param);
        V_VT(&param) = VT_BSTR;
        // A null argument stays a null BSTR, which scripts see as an empty string; it is not an
        // error.
        V_BSTR(&param) = nullptr;
        if (arguments[i]) {
            // Copies by stored length, so text with embedded null characters arrives whole.
            V_BSTR(&param) = SysAllocStringLen(arguments[i], SysStringLen(arguments[i]));
            if (!V_BSTR(&param)) {
                clear(i);
                return E_OUTOFMEMORY;
            }
        }
    }
    DISPPARAMS dispParams = {count ? params.data() : nullptr, nullptr, count, 0};
    VARIANT answer;
    VariantInit(&answer);
    EXCEPINFO exception = {};
    UINT argumentError = 0;
    const HRESULT hr =
        script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dispParams, &answer, &exception, &argumentError);
    clear(count);
    // The called side allocates these strings and the caller must free them; null ones are
    // ignored.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    // Every failure of the call is reported as plain E_FAIL, and the browser's own code is lost.
    if (FAILED(hr)) {
        VariantClear(&answer);
        return E_FAIL;
    }
    // The caller's VARIANT is overwritten without being cleared, so it should hold nothing that
    // needs freeing.
    if (result)
        *result = answer;
    else
        VariantClear(&answer);
    return S_OK;
}

} // namespace

// The views get OnRetry as a callback bound to this object, so they must not call it after the
// element is gone.
CFqIE::CFqIE() : m_views([this] { OnRetry(); })
{
    InitializeCriticalSection(&m_scriptLock);
    // The browser and the container hold separate sink objects rather than the element itself.
    // Each sink forwards to the members bound here until the destructor unbinds it, so a sink that
    // lives longer does no harm to the element's lifetime.
    EventSink::Bindings events;
    events.beforeNavigate2 = &CFqIE::OnBeforeNavigate2;
    events.navigateError = &CFqIE::OnNavigateError;
    events.documentComplete = &CFqIE::OnDocumentComplete2;
    events.navigateComplete2 = &CFqIE::OnNavigateComplete2;
    events.newWindow3 = &CFqIE::OnNewWindow3;
    events.downloadBegin = &CFqIE::OnDownloadBegin;
    events.downloadComplete = &CFqIE::OnDownloadComplete;
    m_events.Attach(EventSink::Create(this, events));
    HostSink::Bindings host;
    host.invoke = &CFqIE::OnHostInvoke;
    host.getIDsOfNames = &CFqIE::OnHostGetIDsOfNames;
    host.onDocumentComplete = &CFqIE::OnDocumentComplete;
    host.showContextMenu = &CFqIE::ShowContextMenu;
    host.onBrowserMouseDown = &CFqIE::OnBrowserMouseDown;
    host.showMessage = &CFqIE::ShowMessage;
    host.onRefresh = &CFqIE::OnRefresh;
    host.getDropTarget = &CFqIE::GetDropTarget;
    host.onScriptError = &CFqIE::OnScriptError;
    m_hostSink.Attach(HostSink::Create(this, host));
}

CFqIE::~CFqIE()
{
    // Repeats the work of Uninit for an element that was never uninitialised. After Uninit it
    // finds no container and no hook and has little left to do.
    ReleaseBrowser();
    if (m_registeredScheme)
        FqSharedUrlProtocol::GiveBack();
    // Late calls of the browser or the container find nobody.
    m_events->Unbind();
    m_hostSink->Unbind();
    m_events = nullptr;
    m_hostSink = nullptr;
    DeleteCriticalSection(&m_scriptLock);
}

HRESULT CFqIE::AttachTo(IFqElement *host, IJvData *metadata)
{
    if (!host)
        return E_FAIL;
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    SetNotifyWindowRect(TRUE); // moves of the element in its window move the browser
    if (!m_container)
        Util::IEEvent::GetIEAcxContainer(&m_container.p);
    if (m_container) {
        HWND window = nullptr;
        atl::CComPtr<IFqFrame> parent;
        if (SUCCEEDED(parent.QueryFrom(host)) && parent)
            parent->GetWinHwnd(&window);
        if (window && IsWindow(window))
            CreateBrowser(window);
        else
            m_awaitsWindow = true; // built with its tree: the browser comes with the window
    }
    put_ncHitTest(HTCLIENT);
    m_views.Create(GetSelfFrame());
    // The flag ties one TakeUse to one GiveBack in the destructor, even when the element is
    // attached more than once.
    if (!m_registeredScheme)
        m_registeredScheme = FqSharedUrlProtocol::TakeUse();
    m_forwarder.Attach(GetSelfControl());
    return S_OK;
}

HRESULT CFqIE::CreateBrowser(HWND window)
{
    // Cleared before the control is created, so a paint arriving during the creation finds nothing
    // awaited in EnsureBrowser and does not create a second browser.
    m_awaitsWindow = false;
    atl::CComPtr<IUnknown> control;
    HRESULT hr = m_container->CreateObj(window, ClientRectInWindow(), CLSID_WebBrowser, &control.p);
    if (FAILED(hr) || !control) {
        LogPrintf(JV_LOG_HERE, 2, L"Web", L"CFqIE::CreateBrowser| no browser (0x%08X)",
                  static_cast<unsigned>(hr));
        // Without a control the element stays empty: its calls answer E_NOINTERFACE.
        m_container->Close();
        m_container = nullptr;
        // A success code without a control still counts as a failure.
        return FAILED(hr) ? hr : E_FAIL;
    }
    m_container->Active();
    m_container->SetHost(static_cast<IIEHost *>(m_hostSink.p));
    atl::CComPtr<IWebBrowser2> browser;
    browser.QueryFrom(control);
    // The old pointer is released first, because the raw address passed below is overwritten
    // without a release.
    m_advise = nullptr;
    Util::IEEvent::AdviseWebBrowser(browser, m_events, &m_advise.p, m_adviseCookie);
    return S_OK;
}

// True means that a browser was made or that none is awaited. False has two causes, which callers
// tell apart by m_container: still set when the window is missing, null when creation failed.
bool CFqIE::EnsureBrowser()
{
    if (!m_container)
        return false;
    if (!m_awaitsWindow)
        return true;
    HWND window = nullptr;
    GetHwnd(&window);
    if (!window || !IsWindow(window) || FAILED(CreateBrowser(window)))
        return false;
    // The address comes from m_retryUrl, which each Navigate2 call replaces, so only the last one
    // requested while waiting is sent.
    if (m_navigationKept) {
        m_navigationKept = false;
        NavigateNow(atl::CComBSTR(m_retryUrl), nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

void CFqIE::ReleaseBrowser()
{
    bool restored = true;
    // The hook comes out first, while the page window still exists; closing the container destroys
    // that window.
    if (m_pageSubclassed && IsWindow(m_pageWindow))
        restored = m_pageHook->UnsubclassWindow(TRUE) != nullptr;
    m_pageSubclassed = false;
    atl::CComPtr<IWebBrowser2> browser = Browser();
    if (browser) {
        // Events are disconnected before Stop and Quit, so that what those calls raise does not
        // reach an element being taken down.
        Util::IEEvent::UnadviseWebBrowser(browser, m_adviseCookie);
        browser->Stop();
        browser->Quit();
    }
    m_adviseCookie = 0;
    if (m_container) {
        m_container->Close();
        m_container = nullptr;
    }
    m_advise = nullptr;
    // A window whose hook could not be removed would go on calling it, so if it outlived the
    // container it is destroyed here.
    if (!restored && IsWindow(m_pageWindow))
        DestroyWindow(m_pageWindow);
    m_pageWindow = nullptr;
    m_forwarder.Detach();
    m_awaitsWindow = false;
}

HRESULT CFqIE::Uninit()
{
    ReleaseBrowser();
    // The overlay children hold the element as their parent.
    m_views.LetGo();
    m_bar.LetGo();
    return CFqControl::Uninit();
}

HRESULT CFqIE::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"url", this, &CFqIE::put_url);
    read.Text(L"loadingGif", this, &CFqIE::put_loadingGif);
    read.Text(L"loadingText", this, &CFqIE::put_loadingText);
    read.Text(L"errorText", this, &CFqIE::put_errorText);
    read.Bool(L"disablescroll", this, &CFqIE::put_disablescroll);
    read.Text(L"errorImage", this, &CFqIE::put_errorImage);
    read.Text(L"scriptWarningIcon", this, &CFqIE::put_scriptWarningIcon);
    read.Text(L"closebtnConfig", this, &CFqIE::put_closebtnConfig);
    read.Text(L"scriptWarningTips", this, &CFqIE::put_scriptWarningTips);
    read.Color(L"scriptWarningBkg", this, &CFqIE::put_scriptWarningBkg);
    return hr;
}

HRESULT CFqIE::GetHwnd2(HWND *hwnd)
{
    if (!hwnd)
        return E_POINTER;
    // Answers with the innermost window known: the page, then the control, then the base class's.
    // The page window is known only after FindPageWindow has run, so the answer changes during the
    // first load.
    if (m_pageWindow && IsWindow(m_pageWindow)) {
        *hwnd = m_pageWindow;
        return S_OK;
    }
    HWND control = ControlWindow();
    if (control && IsWindow(control)) {
        *hwnd = control;
        return S_OK;
    }
    return CFqControl::GetHwnd2(hwnd);
}

HWND CFqIE::ControlWindow() const
{
    HWND window = nullptr;
    if (m_container && SUCCEEDED(m_container->GetControlWin(&window)))
        return window;
    return nullptr;
}

// Null while the browser is awaited, after a failed creation and after ReleaseBrowser, so callers
// check it each time instead of keeping it.
atl::CComPtr<IWebBrowser2> CFqIE::Browser() const
{
    atl::CComPtr<IWebBrowser2> browser;
    atl::CComPtr<IUnknown> control;
    if (m_container && SUCCEEDED(m_container->GetObject(&control.p)) && control)
        browser.QueryFrom(control);
    return browser;
}

atl::CComPtr<IHTMLDocument2> CFqIE::TopDocument() const { return DocumentOf(Browser()); }

// Asks the container which host it currently has rather than using m_hostSink directly; a host
// without the IIEHost interface gives null.
atl::CComPtr<IIEHost> CFqIE::ContainerHost() const
{
    atl::CComPtr<IIEHost> host;
    atl::CComPtr<IActiveXHost> site;
    if (m_container && SUCCEEDED(m_container->GetHost(&site.p)) && site)
        host.QueryFrom(site);
    return host;
}

RECT CFqIE::ClientRectInWindow()
{
    const RECT window = GetWindowRectInternal();
    const RECT padding = GetPaddingRect();
    // With a window rectangle of (0, 0, 400, 300) and a left padding of 8 and a top padding of 4,
    // the browser starts at (8, 4).
    return {window.left + padding.left, window.top + padding.top, window.right - padding.right,
            window.bottom - padding.bottom};
}

void CFqIE::ResizeBrowser(const RECT &rect)
{
    if (m_container)
        m_container->Resize(rect);
}

// IFqIE

HRESULT CFqIE::GetWebBrowser(IWebBrowser2 **browser)
{
    if (!browser)
        return E_INVALIDARG;
    *browser = nullptr;
    if (!m_container)
        return E_NOINTERFACE;
    EnsureBrowser();
    // Detach below hands this reference to the caller, who has to release it.
    atl::CComPtr<IWebBrowser2> found = Browser();
    if (!found)
        return E_FAIL;
    *browser = found.Detach();
    return S_OK;
}

HRESULT CFqIE::SetIEHost(IUnknown *host)
{
    m_host.Set(host);
    return S_OK;
}

HRESULT CFqIE::RegisterUrlSource(BSTR url, IUnknown *source)
{
    IIEUrlProtocol *protocol = FqSharedUrlProtocol::Get(); // borrowed
    return protocol ? protocol->RegisterUrlSource(url, source) : E_NOINTERFACE;
}

HRESULT CFqIE::UnregisterUrlSource(BSTR url, IUnknown *source)
{
    IIEUrlProtocol *protocol = FqSharedUrlProtocol::Get(); // borrowed
    return protocol ? protocol->UnregisterUrlSource(url, source) : E_NOINTERFACE;
}

HRESULT CFqIE::Navigate(BSTR url, int flag) { return Navigate2(url, flag, nullptr, nullptr, nullptr, nullptr); }

HRESULT CFqIE::Navigate2(BSTR url, int flag, VARIANT *flags, VARIANT *targetFrame, VARIANT *postData,
                         VARIANT *headers)
{
    // Nothing is stored in this case, so the address is not remembered for a later attach.
    if (!m_container)
        return E_NOINTERFACE;
    // Kept for OnRetry and for a navigation that must wait for the window.
    m_retryUrl = url ? url : L"";
    m_retryFlag = flag;
    // Emptied so that the next OnBeforeNavigate2 records its address; until then get_url fails.
    m_currentUrl.Empty();
    m_navigationKept = false;
    if (!EnsureBrowser()) {
        // The container disappears when EnsureBrowser tried to create the browser and failed.
        // Nothing can be sent later, so no navigation is kept.
        if (!m_container)
            return S_OK;
        // Sent once the window and the browser exist.
        m_navigationKept = true;
        ShowLoadingView();
        return S_OK;
    }
    return NavigateNow(url, flags, targetFrame, postData, headers);
}

HRESULT CFqIE::NavigateNow(BSTR url, VARIANT *flags, VARIANT *targetFrame, VARIANT *postData, VARIANT *headers)
{
    atl::CComPtr<IWebBrowser2> browser = Browser();
    if (!browser)
        return S_OK;
    // Shown before the browser is told to navigate, because OnBeforeNavigate2 hides the control
    // only when an overlay is up.
    ShowLoadingView();
    // Two clocks for two uses: the file time goes into the navigation cookie, the tick count
    // measures the load for the log.
    CoFileTimeNow(&m_loadStart);
    m_loadStartTick = GetTickCount();
    VARIANT address;
    VariantInit(&address);
    V_VT(&address) = VT_BSTR;
    // The caller's string is lent for the call, so address must not be cleared here.
    V_BSTR(&address) = url;
    // Empty variants stand for the optional parameters that were not given.
    VARIANT none[4];
    for (VARIANT &v : none)
        VariantInit(&v);
    return browser->Navigate2(&address, flags ? flags : &none[0], targetFrame ? targetFrame : &none[1],
                              postData ? postData : &none[2], headers ? headers : &none[3]);
}

HRESULT CFqIE::CallJavaScript(BSTR function, UINT count, BSTR *arguments, VARIANT *result)
{
    // Taken before the document is fetched, so script calls from several threads run one after
    // another.
    ScriptLock lock(m_scriptLock);
    atl::CComPtr<IHTMLDocument2> document = TopDocument();
    if (!document)
        return E_NOINTERFACE;
    return CallScriptIn(document, function, count, arguments, result);
}

HRESULT CFqIE::CallFrameJavaScript(BSTR frameTitle, BSTR function, UINT count, BSTR *arguments, VARIANT *result)
{
    ScriptLock lock(m_scriptLock);
    atl::CComPtr<IHTMLDocument2> document = TopDocument();
    atl::CComPtr<IOleContainer> frames;
    if (!document || FAILED(frames.QueryFrom(document)) || !frames)
        return E_NOINTERFACE;
    atl::CComPtr<IEnumUnknown> objects;
    if (FAILED(frames->EnumObjects(OLECONTF_EMBEDDINGS, &objects.p)) || !objects)
        return E_FAIL;
    // With a title, the first frame that bears it is called and its result returned. Without one,
    // the function is called in each frame that has a document, and failures are passed over. The
    // method answers S_OK even when no frame matched or no call succeeded.
    for (;;) {
        atl::CComPtr<IUnknown> object;
        ULONG fetched = 0;
        if (objects->Next(1, &object.p, &fetched) != S_OK || fetched != 1)
            break;
        atl::CComPtr<IWebBrowser2> frame;
        if (!object || FAILED(frame.QueryFrom(object)) || !frame)
            continue;
        atl::CComPtr<IHTMLDocument2> frameDocument = DocumentOf(frame);
        if (!frameDocument)
            continue;
        if (frameTitle) {
            atl::CComBSTR title;
            if (FAILED(frameDocument->get_title(&title.m_str)))
                continue;
            // Lengths are compared first, so "News" does not match "News 2", and the text must
            // match in case too. An empty title may be a null BSTR, hence the substitute pointer.
            if (SysStringLen(title) == SysStringLen(frameTitle) &&
                wmemcmp(title.m_str ? title.m_str : L"", frameTitle, SysStringLen(frameTitle)) == 0)
                return CallScriptIn(frameDocument, function, count, arguments, result);
            continue;
        }
        VARIANT answer;
        VariantInit(&answer);
        if (SUCCEEDED(CallScriptIn(frameDocument, function, count, arguments, &answer))) {
            // Each success replaces the one before, so the caller ends up with the last frame's
            // answer. VariantClear reads the old content, so result must be initialised by the
            // caller.
            if (result) {
                VariantClear(result);
                *result = answer;
            } else {
                VariantClear(&answer);
            }
        }
    }
    return S_OK;
}

HRESULT CFqIE::GetNavigateFailed(BOOL *failed)
{
    if (!failed)
        return E_POINTER;
    *failed = m_views.NavigationFailed() ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqIE::put_EnableDefaultExplorer(BOOL on)
{
    m_host.SetDefaultBrowser(on != FALSE);
    return S_OK;
}

HRESULT CFqIE::ExecDocumentCommand(const GUID &group, DWORD command, DWORD option)
{
    if (!m_container)
        return E_NOINTERFACE;
    atl::CComPtr<IHTMLDocument2> document = TopDocument();
    if (!document)
        return E_NOINTERFACE;
    atl::CComPtr<IOleCommandTarget> target;
    if (FAILED(target.QueryFrom(document)) || !target)
        return E_FAIL;
    // The group decides how the command number is read, so a number is valid only with the group
    // it belongs to.
    return target->Exec(&group, command, option, nullptr, nullptr);
}

HRESULT CFqIE::Stop() { return ExecDocumentCommand(kCgidMshtml, kStopCommand, OLECMDEXECOPT_DONTPROMPTUSER); }
HRESULT CFqIE::Refresh() { return ExecDocumentCommand(kCgidMshtml, kRefreshCommand, OLECMDEXECOPT_DONTPROMPTUSER); }
HRESULT CFqIE::GoForward() { return ExecDocumentCommand(kCgidMshtml, kForwardCommand, OLECMDEXECOPT_DONTPROMPTUSER); }
HRESULT CFqIE::GoBack() { return ExecDocumentCommand(kCgidMshtml, kBackCommand, OLECMDEXECOPT_DONTPROMPTUSER); }
// Unlike its neighbours, this uses the browser's own command group and the default option, which
// lets the command show its user interface.
HRESULT CFqIE::Find() { return ExecDocumentCommand(kCgidWebBrowser, kFindCommand, OLECMDEXECOPT_DODEFAULT); }

HRESULT CFqIE::get_url(BSTR *url)
{
    if (!url)
        return E_POINTER;
    *url = nullptr;
    // The address is known from the first OnBeforeNavigate2 of a load, so a call right after
    // Navigate2 fails.
    if (m_currentUrl.IsEmpty())
        return E_FAIL;
    *url = SysAllocStringLen(m_currentUrl, m_currentUrl.GetLength());
    return *url ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqIE::put_url(BSTR url)
{
    LogString(JV_LOG_HERE, 3, L"Url", L"put_url = %s", CJvStringW(url ? url : L""));
    return Navigate(url, kDefaultRetryFlag);
}

HRESULT CFqIE::put_disablescroll(BOOL disable)
{
    m_scrollMark = true;
    if (!m_views.NavigationFailed())
        SetScrollDisabled(disable != FALSE);
    return S_OK;
}

void CFqIE::SetScrollDisabled(bool disabled)
{
    // The style belongs to the body of the current document and is lost with it. Without a
    // document or a body the call does nothing.
    atl::CComPtr<IHTMLDocument2> document = TopDocument();
    atl::CComPtr<IHTMLElement> body;
    atl::CComPtr<IHTMLStyle> style;
    if (document && SUCCEEDED(document->get_body(&body.p)) && body && SUCCEEDED(body->get_style(&style.p)) && style)
        style->put_overflow(atl::CComBSTR(disabled ? L"hidden" : L"visible"));
}

// Browser events

void CFqIE::Fire(int eventId, IJvData *args)
{
    atl::CComPtr<IFqControl> self(GetSelfControl()); // the element stays while its listeners run
    FireEvent(eventId, args);
}

void CFqIE::FireUrlEvent(int eventId, BSTR url)
{
    atl::CComPtr<IJvData> args;
    Util::Data::CreateJvData(&args.p);
    if (args)
        args->PutString(L"NavigateUrl", url);
    Fire(eventId, args);
}

HRESULT CFqIE::OnBeforeNavigate2(IDispatch *, BSTR url, BSTR, VARIANT *, BSTR, VARIANT_BOOL *cancel)
{
    // A real navigation takes the place of a pending refresh and is finished by
    // OnNavigateComplete2, not by OnDownloadComplete.
    m_refreshPending = false;
    // Frames raise this event as well. Only the first address after a new request or a finished
    // load is taken, so the frames of a page do not replace the page's own address.
    if (m_currentUrl.IsEmpty() || m_currentUrlReset) {
        m_currentUrl = url ? url : L"";
        m_currentUrlReset = false;
    }
    atl::CComPtr<IJvData> args;
    Util::Data::CreateJvData(&args.p);
    if (args) {
        args->PutString(L"NavigateUrl", url);
        // Listeners veto by changing this value in the same data object, which is read back after
        // the event.
        args->PutInt(L"cancel", 0);
    }
    Fire(FQEVT_IE_BEFORENAVIGATE, args);
    int cancelled = 0;
    if (args && SUCCEEDED(args->GetInt(L"cancel", &cancelled)) && cancelled) {
        if (cancel)
            *cancel = VARIANT_TRUE;
        return S_OK;
    }
    if (m_views.OverlayShown())
        if (HWND control = ControlWindow())
            ShowWindow(control, SW_HIDE); // the overlay shows through
    return S_OK;
}

HRESULT CFqIE::OnNavigateError(IDispatch *, BSTR url, BSTR, long, VARIANT_BOOL *)
{
    // While m_loadDispatch is null the page itself has not arrived, so the error is the page's.
    // Later errors come from frames inside it: listeners hear of them, but the load does not count
    // as failed.
    if (m_container && !m_loadDispatch)
        m_views.MarkNavigationFailed();
    FireUrlEvent(FQEVT_IE_NAVIGATEERROR, url);
    return S_OK;
}

HRESULT CFqIE::OnNavigateComplete2(IDispatch *disp, BSTR url)
{
    // The first completion of a load belongs to the outermost page; its identity is held until
    // OnDocumentComplete2 sees the same object again. Completions of frames in between do not
    // raise the event again.
    if (!m_loadDispatch) {
        m_loadDispatch = IdentityOf(disp);
        if (m_container) {
            FireUrlEvent(FQEVT_IE_NAVIGATECOMPLETE, url);
            PutNavigationCookie();
        }
    }
    if (m_views.OverlayShown())
        FinishNavigation();
    return S_OK;
}

void CFqIE::PutNavigationCookie()
{
    if (atl::CComPtr<IHTMLDocument2> document = TopDocument())
        document->put_cookie(atl::CComBSTR(FqBrowserRules::NavigationCookie(m_loadStart)));
}

HRESULT CFqIE::OnDocumentComplete2(IDispatch *disp, BSTR url)
{
    FireUrlEvent(FQEVT_IE_DOCUMENTCOMPLETE, url);
    // Each frame completes on its own, and the page's object completes last. Matching it makes the
    // load-complete event fire once per load.
    if (m_loadDispatch && IdentityOf(disp) == m_loadDispatch) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512 milliseconds.
        LogPrintf(JV_LOG_HERE, 3, L"IE_LoadComplete", L"IE uses %d milliseconds to load this page!",
                  static_cast<int>(GetTickCount() - m_loadStartTick));
        // Reset before the event fires, so a listener that starts another navigation finds the
        // state ready for it.
        m_loadDispatch = nullptr;
        m_currentUrlReset = true;
        atl::CComPtr<IJvData> args;
        Util::Data::CreateJvData(&args.p);
        if (args)
            args->PutBOOL(L"bNavigateFailed", m_views.NavigationFailed() ? TRUE : FALSE);
        Fire(FQEVT_IE_LOADCOMPLETE, args);
    }
    if (!url || lstrcmpiW(url, kBlankPage) == 0 || m_views.OverlayShown())
        return S_OK;
    if (m_scrollMark)
        SetScrollDisabled(true);
    // Checked again here because a listener of the events above may have released the browser.
    if (!m_container)
        return E_FAIL;
    if (atl::CComPtr<IIEHost> host = ContainerHost())
        host->OnDocumentComplete();
    return S_OK;
}

HRESULT CFqIE::OnNewWindow3(IDispatch **, VARIANT_BOOL *cancel, DWORD, BSTR, BSTR url)
{
    atl::CComPtr<IJvData> args;
    if (!CreateCoreObject(CLSID_JvData, args) || !args)
        Util::Data::CreateJvData(&args.p);
    if (args)
        args->PutString(L"URL", url);
    Fire(FQEVT_IE_NEWWINDOW, args);
    atl::CComBSTR target;
    // Reads the address back after the event, so a listener can redirect the new window by
    // changing "URL". The decision is then made on that address.
    if (args)
        args->GetString(L"URL", &target.m_str);
    FqBrowserRules::DecideNewWindow(m_host.DefaultBrowser(), target, cancel);
    return S_OK;
}

HRESULT CFqIE::OnDownloadBegin()
{
    Fire(FQEVT_IE_DOWNLOADBEGIN, nullptr);
    return S_OK;
}

HRESULT CFqIE::OnDownloadComplete()
{
    // A refresh started in OnKeyMessage ends with the download, so the overlay is taken down here.
    // Other downloads leave the flag unset and change nothing.
    if (m_refreshPending) {
        m_refreshPending = false;
        FinishNavigation();
    }
    return S_OK;
}

void CFqIE::FinishNavigation()
{
    if (!m_container)
        return;
    if (m_views.NavigationFailed()) {
        m_views.FinishLoad(); // the error view; the browser window stays hidden
        return;
    }
    // Done at the end of a navigation because the page window is a child the control makes for a
    // document.
    FindPageWindow();
    HWND control = ControlWindow();
    BOOL visible = FALSE;
    IsVisible(&visible);
    // An element that is hidden keeps its browser window hidden; ApplyVisibility shows it when the
    // element appears.
    if (control && visible)
        ShowWindow(control, SW_SHOW);
    m_views.FinishLoad();
    // When the page window took the keyboard focus by itself, the element takes focus too, so the
    // frame tree agrees with Windows.
    if (m_pageWindow && GetFocus() == m_pageWindow)
        SetFocus();
}

void CFqIE::FindPageWindow()
{
    // Once hooked, the page window is not searched for again until ReleaseBrowser clears the flag.
    if (m_pageSubclassed || !m_container)
        return;
    HWND control = ControlWindow();
    HWND view = control ? FindWindowExW(control, nullptr, kDocViewClass, nullptr) : nullptr;
    m_pageWindow = view ? FindWindowExW(view, nullptr, kPageClass, nullptr) : nullptr;
    if (!m_pageWindow)
        return;
    if (!m_pageHook)
        m_pageHook.reset(new CFqIEPageHook(this, &m_forwarder));
    // ReleaseBrowser removes the hook only when this is true.
    m_pageSubclassed = m_pageHook->SubclassWindow(m_pageWindow) != FALSE;
}

void CFqIE::ApplyVisibility()
{
    HWND control = ControlWindow();
    if (!control || !IsWindow(control))
        return;
    BOOL visible = FALSE;
    IsVisible(&visible);
    // Combines the element's visibility with the overlay state, since a browser window left
    // showing would cover the overlay. kLeaveWindow means no change is needed.
    const int command = FqBrowserRules::BrowserWindowShowCommand(visible != FALSE, m_views.OverlayShown());
    if (command != FqBrowserRules::kLeaveWindow)
        ShowWindow(control, command);
}

// Gives the browser its accelerator keys, which the page window's own message handling would not
// translate. Returns 1 when the key is used up and 0 when it should go on as usual.
LRESULT CFqIE::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const FqBrowserRules::PageKey key = FqBrowserRules::ClassifyKey(message, wParam, FqBrowserRules::ControlDown());
    if (key == FqBrowserRules::PageKey::Refresh) {
        if (!m_container)
            return 0;
        if (atl::CComPtr<IIEHost> host = ContainerHost()) {
            ShowLoadingView();
            m_refreshPending = true;
            if (FAILED(host->OnRefresh()))
                return 1; // the host keeps the page as it is
        }
    }
    MSG msg = {nullptr, message, wParam, lParam, 0, {0, 0}};
    // Starts as a failure so that without a browser the key counts as not translated. S_FALSE from
    // the browser means the same, hence the exact comparison with S_OK below.
    HRESULT translated = E_FAIL;
    atl::CComPtr<IOleInPlaceActiveObject> active;
    if (atl::CComPtr<IWebBrowser2> browser = Browser())
        if (SUCCEEDED(active.QueryFrom(browser)) && active)
            translated = active->TranslateAccelerator(&msg);
    // Raised after the translation, so the browser has already been given the key when listeners
    // run.
    if (key == FqBrowserRules::PageKey::Copy)
        Fire(FQEVT_IE_COPY, nullptr);
    if (key == FqBrowserRules::PageKey::Escape)
        Fire(FQEVT_IE_ESCAPE, nullptr);
    return translated == S_OK ? 1 : 0;
}

void CFqIE::OnPageMouseDown()
{
    SetFocus();
    if (atl::CComPtr<IIEHost> host = ContainerHost())
        host->OnBrowserMouseDown();
}

HRESULT CFqIE::OnScriptError()
{
    // A failed navigation shows the error view instead, so no bar is added. The callback lets the
    // bar resize the browser to the room it leaves.
    if (m_container && !m_views.NavigationFailed())
        m_bar.Show(GetSelfFrame(), [this](const RECT &rect) { ResizeBrowser(rect); });
    return S_OK;
}

// Passes a copy of the address, because Navigate2 assigns its argument to m_retryUrl and must not
// read from the string it is replacing.
void CFqIE::OnRetry() { Navigate(atl::CComBSTR(m_retryUrl), m_retryFlag); }

// Frame messages

HRESULT CFqIE::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *continueRoute)
{
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_PAINT:
        // A browser that waited for its window is made on the first paint at the latest.
        EnsureBrowser();
        break;
    case FQMSG_FOCUSCHANGE: {
        atl::CComPtr<IOleObject> control;
        atl::CComPtr<IUnknown> object;
        // Only gaining focus activates the control; on losing it the record goes straight to the
        // base class. Activation needs the control's own client site and the window of the parent
        // frame.
        if (reinterpret_cast<const tagControlArg *>(record)->dwValue && m_container &&
            SUCCEEDED(m_container->GetObject(&object.p)) && object && SUCCEEDED(control.QueryFrom(object)) &&
            control) {
            atl::CComPtr<IOleClientSite> site;
            control->GetClientSite(&site.p);
            HWND window = nullptr;
            atl::CComPtr<IFqFrame> parent;
            if (SUCCEEDED(GetParent(&parent.p)) && parent)
                parent->GetHwnd(&window);
            control->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, window, nullptr);
        }
        break;
    }
    case FQMSG_SIZECHANGE: {
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (m_container) {
            auto size = reinterpret_cast<const tagSizeChangeArg *>(record);
            const SIZE newSize = {size->nNewWidth, size->nNewHeight};
            // True means the bar has placed the browser itself. Otherwise the rectangle is built
            // from the new size and the element's position in the window: (30, 40) with 200 by 100
            // gives (30, 40, 230, 140).
            if (!m_bar.Place(&newSize)) {
                POINT at = {};
                get_location(&at);
                Util::Fq::FramePoint2WindowPoint(GetSelfFrame(), at);
                ResizeBrowser({at.x, at.y, at.x + newSize.cx, at.y + newSize.cy});
            }
        }
        // Done even without a container, since the error view belongs to the element and not to
        // the browser.
        m_views.LayoutErrorView();
        return hr;
    }
    case FQMSG_LOCATIONCHANGE: {
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        // While the script-warning bar is up it places the browser, leaving room for itself.
        if (m_container && !m_bar.Place()) {
            // The reverse of the size case: the position comes from the record and the size from
            // the element.
            auto location = reinterpret_cast<const tagLocationChangeArg *>(record);
            POINT at = {location->nNewX, location->nNewY};
            Util::Fq::FramePoint2WindowPoint(GetSelfFrame(), at);
            SIZE size = {};
            get_size(&size);
            ResizeBrowser({at.x, at.y, at.x + size.cx, at.y + size.cy});
        }
        return hr;
    }
    case FQMSG_HIDDENCHANGE:
        ApplyVisibility();
        break;
    case FQMSG_WINDOWRECTCHANGE: {
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        // Runs after the base class and before the resize, so a browser created here receives the
        // new rectangle at once.
        EnsureBrowser();
        if (m_container && !m_bar.Place())
            ResizeBrowser(reinterpret_cast<const tagRectChangeArg *>(record)->rcNew);
        return hr;
    }
    case FQMSG_INHERITEDSHOWCHANGE:
        if (m_container)
            ApplyVisibility();
        break;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE:
        return S_OK; // the browser window keeps its own enabled state
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
