/*
 * Shows a web browser that runs in a separate host process, Velkin, inside an element of this
 * process. AttachTo starts the host and a timer; once the host is ready and the element has a
 * window, OnPollTimer connects and sends the address kept meanwhile. Calls to the browser go
 * through objects had from the container, while its events, host calls and page messages come back
 * through registered callbacks. m_loading joins both directions: NavigateTo sets it,
 * OnBeforeNavigate2 hides the browser window while it is set, and ShowPage shows the window again
 * and clears it.
 */
#include "CFqOPIE.h"

#include <exdisp.h>
#include <stdio.h>

#include <string>

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqControlAttributes.h"
#include "fq/FqEventIds.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameMsg.h"
#include "jv/JvData.h"
#include "mirrane/JvTimer.h"
#include "runtime/FqLog.h"
#include "web/opcall/CFqVelkinLauncher.h"
#include "web/opcall/CHTMLDocument2.h"
#include "web/opcall/COPActiveXContainer.h"
#include "web/opcall/COPIEHost.h"
#include "web/opcall/COPIEWndMsg.h"
#include "web/opcall/COPJvWebBrowserEvents.h"
#include "web/opcall/CWebBrowser2.h"
#include "FqBrowserRules.h"
#include "FqSharedUrlProtocol.h"

namespace {

// The document's command group, and the browser's (find).
const GUID kMshtmlCommands = {0xDE4BA900, 0x59CA, 0x11CF, {0x95, 0x92, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID kBrowserCommands = {0xED016940, 0xBD5B, 0x11CF, {0xBA, 0x4E, 0x00, 0xC0, 0x4F, 0xD7, 0x08, 0x16}};
// A command number has meaning only within its group: these four go with kMshtmlCommands, and find
// goes with kBrowserCommands. DocumentCommand must be given the matching pair.
const DWORD kCommandStop = 2138, kCommandRefresh = 2300, kCommandForward = 2283, kCommandBack = 2282;
const DWORD kCommandFind = 1;
const DWORD kDontPrompt = 2, kDoDefault = 0;

// Case is ignored, so "About:Blank" counts as blank; a null address does not.
bool IsAboutBlank(BSTR url) { return url && lstrcmpiW(url, L"about:blank") == 0; }

} // namespace

// The callback given to m_views replays the stored address and value, so a retry repeats whatever
// NavigateTo was last asked for.
CFqOPIE::CFqOPIE()
    : m_clientAlive(nullptr), m_polling(false), m_uninitialised(true), m_usesProtocol(false), m_storedValue(1),
      m_loading(false), m_scrollDisabled(false), m_navigationStart(),
      m_navigationStartTick(0), m_recordedFrame(nullptr), m_elementRect(),
      m_views([this] { NavigateTo(atl::CComBSTR(m_storedUrl), m_storedValue, nullptr, nullptr, nullptr, nullptr); })
{
    m_poll.Create(this, &CFqOPIE::OnPollTimer);
    // The sink is made once and lives until the destructor, apart from any connection; Connect
    // only hands it to the events callback. A new browser event needs its handler bound here.
    CJvWebBrowserEvents<CFqOPIE>::Bindings b;
    b.beforeNavigate2 = &CFqOPIE::OnBeforeNavigate2;
    b.navigateError = &CFqOPIE::OnNavigateError;
    b.documentComplete = &CFqOPIE::OnDocumentComplete2;
    b.navigateComplete2 = &CFqOPIE::OnNavigateComplete2;
    b.newWindow3 = &CFqOPIE::OnNewWindow3;
    b.downloadBegin = &CFqOPIE::OnDownloadBegin;
    m_sink.Attach(CJvWebBrowserEvents<CFqOPIE>::Create(this, b));
    InitializeCriticalSection(&m_scriptLock);
}

// The order matters. The timer goes first, so no poll can start a connection during teardown. The
// client-alive mutex is closed only after Disconnect, because Velkin ends when it finds the mutex
// gone. The sink is unbound last, as it was created with a pointer to this element.
CFqOPIE::~CFqOPIE()
{
    StopPolling();
    m_poll.Clear();
    Disconnect();
    if (m_clientAlive)
        CloseHandle(m_clientAlive);
    m_clientAlive = nullptr;
    if (m_usesProtocol)
        FqSharedUrlProtocol::GiveBack();
    if (m_sink)
        m_sink->Unbind();
    m_sink = nullptr;
    DeleteCriticalSection(&m_scriptLock);
}

HRESULT CFqOPIE::AttachTo(IFqElement *parent, IJvData *metadata)
{
    if (!m_clientAlive)
        m_clientAlive = CFqVelkinLauncher::HoldClientAlive();
    if (!metadata)
        return E_FAIL;
    m_uninitialised = false;
    HRESULT hr = CFqControl::AttachTo(parent, metadata);
    if (FAILED(hr))
        return hr;
    SetAuxFlag(TRUE);           // the native-child flag, as the in-process element sets it
    SetNotifyWindowRect(TRUE);  // moves in the window reach the browser (1109)
    put_ncHitTest(HTCLIENT);
    get_clientRect(&m_elementRect);
    m_views.Create(GetSelfFrame());
    // The flag pairs one TakeUse with one GiveBack in the destructor, however often the element is
    // attached.
    if (!m_usesProtocol)
        m_usesProtocol = FqSharedUrlProtocol::TakeUse();
    // Without the mutex Velkin would end at its first liveness check: nothing is started then. An
    // element attached again keeps the connection it has.
    if (m_container || !m_clientAlive || FAILED(CFqVelkinLauncher::EnsureHost()))
        return S_OK;
    // Erases a timer left by an earlier attach, so that a second attach before Velkin is ready
    // does not set a second one.
    StopPolling();
    m_polling = JvTimer::SetInterval(kPollMs, m_poll, kPollTimer) != 0;
    return S_OK;
}

// Stops the polling and drops the overlays but leaves the connection standing: Disconnect is
// called from the destructor, so an element attached again still has its browser.
HRESULT CFqOPIE::Uninit()
{
    m_uninitialised = true;
    StopPolling();
    // The overlay children hold the element as their parent.
    m_views.LetGo();
    m_warningBar.LetGo();
    return CFqControl::Uninit();
}

void CFqOPIE::StopPolling()
{
    if (m_polling)
        JvTimer::EraseTimerCallback(m_poll, kPollTimer);
    m_polling = false;
}

// Each tick has three outcomes: a mutex that cannot be tested ends the polling for good, an absent
// one waits for the next tick, and a present one goes on to the window check, which may also wait.
void CFqOPIE::OnPollTimer(UINT timerId)
{
    if (timerId != kPollTimer)
        return;
    const VelkinMutexState ready = CFqVelkinLauncher::HostReady();
    if (ready == kVelkinMutexUnknown) {
        LogPrintf(L"CFqOPIE.cpp", __LINE__, L"OnPollTimer", 2, L"OPIE", L"%s", L"the host-ready mutex cannot be tested");
        StopPolling();
        return;
    }
    if (ready == kVelkinMutexAbsent)
        return;
    // The browser is made as a child of the element's window: a tree built before its window waits.
    HWND window = nullptr;
    if (FAILED(GetWinHwnd(&window)) || !IsWindow(window))
        return;
    // Polling ends before the attempt, so Connect is tried once per attach and a failure is not
    // repeated by the timer. m_uninitialised is read after Connect, so an element uninitialised by
    // then is not navigated.
    StopPolling();
    if (SUCCEEDED(Connect()) && !m_uninitialised)
        NavigateTo(atl::CComBSTR(m_storedUrl), m_storedValue, nullptr, nullptr, nullptr, nullptr);
}

// Failure to make the container, connect it, create the control or get the browser ends the method
// with an error. The two callbacks are optional: without them the browser still works, but its
// events or host calls do not arrive.
HRESULT CFqOPIE::Connect()
{
    atl::CComPtr<COPActiveXContainer> container;
    HRESULT hr = COPActiveXContainer::Make(container);
    if (FAILED(hr))
        return hr;
    CFqVelkinLauncher::ExpectHost();
    if (!container->Connect()) {
        LogPrintf(L"CFqOPIE.cpp", __LINE__, L"Connect", 2, L"OPIE", L"%s", L"Velkin's container cannot be had");
        return E_FAIL;
    }
    // Set before the control exists, so a non-null m_container does not prove there is a browser.
    // Callers of Browser() must therefore test its result as well.
    m_container = container;
    HWND window = nullptr;
    GetWinHwnd(&window);
    // The control starts with an empty rectangle; OnNavigateComplete2 gives it the element's
    // rectangle before the page is shown.
    const RECT none = {};
    hr = m_container->CreateControl(window, none, CLSID_WebBrowser);
    if (FAILED(hr))
        return hr;
    m_container->Active();
    atl::CComPtr<CWebBrowser2> browser;
    hr = m_container->GetObject(CLSID_WebBrowser, browser);
    if (FAILED(hr))
        return hr;
    if (SUCCEEDED(COPJvWebBrowserEvents::Make(m_eventsCallback))) {
        m_eventsCallback->SetOwner(m_sink);
        // The browser is given the callback's id and not its pointer, so the callback has to be
        // registered before SetEvents can name it.
        if (UtilOPCall::JvRegisterObjcet(m_eventsCallback))
            browser->SetEvents(m_eventsCallback->Id());
    }
    if (SUCCEEDED(COPIEHost::Make(m_hostCallback))) {
        m_hostCallback->SetOwner(this);
        if (UtilOPCall::JvRegisterObjcet(m_hostCallback))
            m_container->SetHost(m_hostCallback);
    }
    return S_OK;
}

// Also works when nothing was connected. Owners are cleared before the browser is told to stop and
// quit, so that events raised by the shutdown itself do not reach the element. The browser is
// reached through m_container, so the container is closed and released after it.
void CFqOPIE::Disconnect()
{
    // Late calls from Velkin reach nobody.
    if (m_eventsCallback)
        m_eventsCallback->SetOwner(nullptr);
    if (m_hostCallback)
        m_hostCallback->SetOwner(nullptr);
    for (auto &page : m_pageCallbacks)
        page->SetOwner(nullptr);
    if (m_container) {
        m_container->UnsubclassPageWindow();
        atl::CComPtr<CWebBrowser2> browser = Browser();
        if (browser) {
            browser->SetEvents(0);
            browser->Stop();
            browser->Quit();
        }
        m_container->Close();
    }
    m_container = nullptr;
    m_eventsCallback = nullptr;
    m_hostCallback = nullptr;
    m_pageCallbacks.clear();
}

// Asks the container anew on each call and keeps no pointer of its own; null means no container or
// no browser in it.
atl::CComPtr<CWebBrowser2> CFqOPIE::Browser()
{
    atl::CComPtr<CWebBrowser2> browser;
    if (m_container && FAILED(m_container->GetObject(CLSID_WebBrowser, browser)))
        browser = nullptr;
    return browser;
}

// The window belongs to Velkin and can vanish at any time, which is why callers test the handle
// with IsWindow before they use it.
HWND CFqOPIE::ControlWindow()
{
    HWND window = nullptr;
    if (!m_container || FAILED(m_container->GetControlWindow(&window)))
        return nullptr;
    return window;
}

HRESULT CFqOPIE::GetHwnd2(HWND *hwnd)
{
    HWND control = ControlWindow();
    if (hwnd && control && IsWindow(control)) {
        *hwnd = control;
        return S_OK;
    }
    return CFqControl::GetHwnd2(hwnd);
}

void CFqOPIE::Resize(const RECT &rect)
{
    if (m_container)
        m_container->Resize(rect);
}

HRESULT CFqOPIE::Fire(int eventId, IJvData *args)
{
    // A listener may let go of the element: it stays until the event is through.
    atl::CComPtr<IFqFrame> self(GetSelfFrame());
    return FireEvent(eventId, args);
}

// The returned result is the base class's alone; the attributes are read even when it failed. The
// url attribute navigates through put_url, which merely stores the address while there is no
// container.
HRESULT CFqOPIE::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"url", [&](BSTR v) { put_url(v); });
    read.Text(L"loadingGif", [&](BSTR v) { put_loadingGif(v); });
    read.Text(L"loadingText", [&](BSTR v) { put_loadingText(v); });
    read.Text(L"errorText", [&](BSTR v) { put_errorText(v); });
    read.Bool(L"disablescroll", [&](BOOL v) { put_disablescroll(v); });
    read.Text(L"errorImage", [&](BSTR v) { put_errorImage(v); });
    read.Text(L"scriptWarningIcon", [&](BSTR v) { put_scriptWarningIcon(v); });
    read.Text(L"closebtnConfig", [&](BSTR v) { put_closebtnConfig(v); });
    read.Text(L"scriptWarningTips", [&](BSTR v) { put_scriptWarningTips(v); });
    read.Color(L"scriptWarningBkg", [&](DWORD v) { put_scriptWarningBkg(v); });
    return hr;
}

// Stores the request first, so it survives when there is no browser yet. Only the address and the
// value are kept: a later replay by the poll timer, the retry callback or Reload passes null for
// flags, target frame, post data and headers.
HRESULT CFqOPIE::NavigateTo(BSTR url, int value, VARIANT *flags, VARIANT *targetFrame, VARIANT *postData,
                            VARIANT *headers)
{
    m_views.ShowLoadingView();
    m_storedUrl = url ? url : L"";
    m_storedValue = value;
    // Emptied so that the next OnBeforeNavigate2 records the first address of this load, which
    // get_url and OnNavigateError then use.
    m_firstUrl = L"";
    if (!m_container)
        return S_OK; // sent once Velkin is ready
    atl::CComPtr<CWebBrowser2> browser = Browser();
    if (!browser)
        return S_OK;
    m_loading = true;
    CoFileTimeNow(&m_navigationStart);
    m_navigationStartTick = GetTickCount();
    // text owns the string and address only borrows it, so address must not be given to
    // VariantClear: the string would be freed twice.
    atl::CComBSTR text(m_storedUrl);
    VARIANT address;
    address.vt = VT_BSTR;
    address.bstrVal = text;
    const HRESULT hr = browser->Navigate2(&address, flags, targetFrame, postData, headers);
    if (FAILED(hr)) {
        // Velkin may have stopped answering: the channel gave up on it, and the host goes on.
        wchar_t why[64];
        // For E_FAIL this gives " (0x80004005)": always eight hex digits, well within the 64
        // characters.
        swprintf(why, ARRAYSIZE(why), L" (0x%08lX)", (unsigned long)hr);
        LogPrintf(L"CFqOPIE.cpp", __LINE__, L"NavigateTo", 2, L"OPIE", L"%s",
                  (std::wstring(L"Velkin did not take the navigation to ") + m_storedUrl.GetString() + why).c_str());
    }
    return hr;
}

// Runs one script call at a time; another thread waits at the lock until the call returns. A
// missing browser or document and a failed script all answer E_NOINTERFACE, so the caller cannot
// tell them apart.
HRESULT CFqOPIE::CallJavaScript(BSTR function, UINT count, BSTR *arguments, VARIANT *result)
{
    if (count && !arguments)
        return E_INVALIDARG;
    EnterCriticalSection(&m_scriptLock);
    HRESULT hr = E_NOINTERFACE;
    atl::CComPtr<CWebBrowser2> browser = Browser();
    atl::CComPtr<CHTMLDocument2> document;
    if (browser && SUCCEEDED(browser->GetDocument(document)) && document) {
        std::vector<std::wstring> args;
        // The length comes from SysStringLen, so text after an embedded null character is kept. A
        // null argument is passed as an empty string, which keeps the later arguments in their
        // places.
        for (UINT i = 0; i < count; ++i)
            args.emplace_back(arguments[i] ? arguments[i] : L"", arguments[i] ? SysStringLen(arguments[i]) : 0);
        // Takes the script's answer when the caller wants none, and is cleared here. An answer
        // written to result is the caller's to clear.
        VARIANT spare;
        VariantInit(&spare);
        hr = SUCCEEDED(document->CallScript(function, args, result ? result : &spare)) ? S_OK : E_NOINTERFACE;
        VariantClear(&spare);
    }
    LeaveCriticalSection(&m_scriptLock);
    return hr;
}

HRESULT CFqOPIE::GetIEWnd(HWND *window)
{
    if (!window)
        return E_POINTER;
    *window = nullptr;
    return S_OK;
}

HRESULT CFqOPIE::SetLoadingFlag(BOOL loading)
{
    m_loading = loading != FALSE;
    return S_OK;
}

// Both command groups go through the document, the browser's find included, so before a document
// exists each of these commands answers E_NOINTERFACE and does nothing.
HRESULT CFqOPIE::DocumentCommand(REFGUID group, DWORD id, DWORD option)
{
    atl::CComPtr<CWebBrowser2> browser = Browser();
    atl::CComPtr<CHTMLDocument2> document;
    if (!browser || FAILED(browser->GetDocument(document)) || !document)
        return E_NOINTERFACE;
    return document->ExecCommand(group, id, option, nullptr, nullptr);
}

HRESULT CFqOPIE::Stop() { return DocumentCommand(kMshtmlCommands, kCommandStop, kDontPrompt); }
HRESULT CFqOPIE::Refresh() { return DocumentCommand(kMshtmlCommands, kCommandRefresh, kDontPrompt); }
HRESULT CFqOPIE::GoForward() { return DocumentCommand(kMshtmlCommands, kCommandForward, kDontPrompt); }
HRESULT CFqOPIE::GoBack() { return DocumentCommand(kMshtmlCommands, kCommandBack, kDontPrompt); }
HRESULT CFqOPIE::Find() { return DocumentCommand(kBrowserCommands, kCommandFind, kDoDefault); }

// Gives the address the browser announced first for the load, not the one asked for: after put_url
// it answers E_FAIL until OnBeforeNavigate2 has come. The caller frees the string.
HRESULT CFqOPIE::get_url(BSTR *url)
{
    if (!url)
        return E_POINTER;
    *url = nullptr;
    if (m_firstUrl.IsEmpty())
        return E_FAIL;
    *url = SysAllocString(m_firstUrl);
    return *url ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqOPIE::put_url(BSTR url)
{
    LogString(L"CFqOPIE.cpp", __LINE__, L"put_url", 3, L"Url", L"put_url = %s", CJvStringW(url ? url : L""));
    return NavigateTo(url, 1, nullptr, nullptr, nullptr, nullptr);
}

HRESULT CFqOPIE::put_disablescroll(BOOL)
{
    m_scrollDisabled = true;
    return S_OK;
}

HRESULT CFqOPIE::SetIEHost(IUnknown *host)
{
    m_outerHost.Set(host);
    return S_OK;
}

// Reloads by navigating to the stored address again, not by the refresh command, so the loading
// view appears as for a new load. The result is the outer host's; that of the navigation is
// dropped.
HRESULT CFqOPIE::Reload()
{
    NavigateTo(atl::CComBSTR(m_storedUrl), m_storedValue, nullptr, nullptr, nullptr, nullptr);
    return m_outerHost.OnRefresh();
}

HRESULT CFqOPIE::OnBeforeNavigate2(IDispatch *, BSTR url, BSTR, VARIANT *, BSTR, VARIANT_BOOL *)
{
    // Frames in the page raise this event too; only the first address after NavigateTo is kept.
    // The window is hidden only during a load asked for through NavigateTo, so a navigation begun
    // later by the shown page leaves it visible.
    if (m_firstUrl.IsEmpty())
        m_firstUrl = url ? url : L"";
    Fire(FQEVT_IE_BEFORENAVIGATE);
    if (m_loading) {
        HWND control = ControlWindow();
        if (control && IsWindow(control))
            ShowWindow(control, SW_HIDE);
    }
    return S_OK;
}

HRESULT CFqOPIE::OnNavigateError(IDispatch *, BSTR url, BSTR, long, VARIANT_BOOL *)
{
    // The comparison is exact, case included. An error for another address, such as a frame's,
    // still fires the event but does not mark the whole load as failed.
    if (m_container && url && wcscmp(m_firstUrl, url) == 0)
        m_views.MarkNavigationFailed();
    Fire(FQEVT_IE_NAVIGATEERROR);
    return S_OK;
}

HRESULT CFqOPIE::OnNavigateComplete2(IDispatch *frame, BSTR)
{
    Resize(m_elementRect);
    Fire(FQEVT_IE_NAVIGATECOMPLETE);
    // The first frame to complete marks the load and is kept for comparison in
    // OnDocumentComplete2, which clears it. Until then, completions of further frames do not write
    // the navigation cookie again.
    if (!m_recordedFrame) {
        m_recordedFrame = frame;
        atl::CComPtr<CWebBrowser2> browser = Browser();
        atl::CComPtr<CHTMLDocument2> document;
        if (browser && SUCCEEDED(browser->GetDocument(document)) && document)
            document->PutCookie(FqBrowserRules::NavigationCookie(m_navigationStart));
    }
    // The error view keeps the browser window hidden until the next navigation.
    if (m_loading && m_views.FinishLoad())
        ShowPage();
    return S_OK;
}

// Each shown page gets its own callback, kept in m_pageCallbacks so that Disconnect can clear its
// owner.
void CFqOPIE::ShowPage()
{
    atl::CComPtr<COPIEWndMsg> page;
    if (m_container && SUCCEEDED(COPIEWndMsg::Make(page))) {
        page->SetOwner(this);
        if (UtilOPCall::JvRegisterObjcet(page)) {
            m_pageCallbacks.push_back(page);
            m_container->SubclassPageWindow(page);
        }
    }
    HWND control = ControlWindow();
    BOOL visible = FALSE;
    if (control && IsWindow(control) && SUCCEEDED(IsVisible(&visible)) && visible) {
        ShowWindow(control, SW_SHOW);
        // GetFocus sees only this thread's windows. Focus is taken when none of them has it, so
        // input under way in another control is not interrupted.
        if (!::GetFocus())
            SetFocus();
    }
    // Cleared even when the element is hidden and the window was not shown; a later visibility
    // message then finds the load finished in ApplyVisibility.
    m_loading = false;
}

HRESULT CFqOPIE::OnDocumentComplete2(IDispatch *frame, BSTR url)
{
    Fire(FQEVT_IE_DOCUMENTCOMPLETE);
    // Documents of other frames complete with a different pointer and are not timed. The unsigned
    // subtraction survives a wrap of the tick count: a start of 0xFFFFFF00 and an end of 0x100
    // give 512 milliseconds.
    if (frame && frame == m_recordedFrame) {
        LogPrintf(L"CFqOPIE.cpp", __LINE__, L"DocumentComplete", 3, L"IE_LoadComplete",
                  L"IE uses %d milliseconds to load this page!", int(GetTickCount() - m_navigationStartTick));
        m_recordedFrame = nullptr;
    }
    // m_loading is still set when the error view took the page's place, so the outer host is not
    // told that a failed load completed.
    if (!IsAboutBlank(url) && !m_loading)
        m_outerHost.OnDocumentComplete();
    return S_OK;
}

HRESULT CFqOPIE::OnNewWindow3(IDispatch **, VARIANT_BOOL *cancel, DWORD, BSTR, BSTR url)
{
    // The decision about the window is made before the event fires. If the bag cannot be created,
    // the event still fires, without the address.
    FqBrowserRules::DecideNewWindow(m_outerHost.DefaultBrowser(), url, cancel);
    atl::CComPtr<IJvData> bag;
    if (CreateCoreObject(CLSID_JvData, bag) && bag)
        bag->PutString(L"URL", url ? url : L"");
    Fire(FQEVT_IE_NEWWINDOW, bag);
    return S_OK;
}

HRESULT CFqOPIE::OnDownloadBegin() { return Fire(FQEVT_IE_DOWNLOADBEGIN); }

// Refresh is taken before the browser sees it, so its own refresh does not run beside Reload. The
// browser gets other keys first; copy and escape then fire their events whether or not it used the
// key.
LRESULT CFqOPIE::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    if (handled)
        *handled = FALSE;
    const FqBrowserRules::PageKey key = FqBrowserRules::ClassifyKey(message, wParam, FqBrowserRules::ControlDown());
    if (key == FqBrowserRules::PageKey::Refresh) {
        Reload();
        if (handled)
            *handled = TRUE;
        return 1;
    }
    atl::CComPtr<CWebBrowser2> browser = Browser();
    HRESULT hr = browser ? browser->TranslateAccelerator(message, wParam, lParam) : E_FAIL;
    if (key == FqBrowserRules::PageKey::Copy)
        Fire(FQEVT_IE_COPY);
    if (key == FqBrowserRules::PageKey::Escape)
        Fire(FQEVT_IE_ESCAPE);
    // Only S_OK means the browser consumed the key; S_FALSE is a success code too, so SUCCEEDED
    // would be the wrong test here.
    if (hr != S_OK)
        return 0;
    if (handled)
        *handled = TRUE;
    return 1;
}

LRESULT CFqOPIE::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL *)
{
    m_outerHost.OnBrowserMouseDown();
    return 0;
}

LRESULT CFqOPIE::OnRButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL *handled)
{
    return OnLButtonDown(message, wParam, lParam, handled);
}

// For a key, handled tells the page's side whether it was consumed. A press is only reported and
// stays unhandled, and for other messages handled is left as it was.
void CFqOPIE::OnPageWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT *handled)
{
    BOOL taken = FALSE;
    if (FqBrowserRules::IsKeyMessage(msg)) {
        OnKeyMessage(msg, wParam, lParam, &taken);
        if (handled)
            *handled = taken;
    } else if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        if (handled)
            *handled = FALSE;
        if (msg == WM_LBUTTONDOWN)
            OnLButtonDown(msg, wParam, lParam, &taken);
        else
            OnRButtonDown(msg, wParam, lParam, &taken);
    }
}

void CFqOPIE::OnPageScriptError()
{
    // A failed load shows the error view, so no script warning is put over it.
    if (!m_container || m_views.NavigationFailed())
        return;
    // The bar is a member: it never outlives the element.
    m_warningBar.Show(GetSelfFrame(), [this](const RECT &r) { Resize(r); });
}

void CFqOPIE::ApplyVisibility()
{
    HWND control = ControlWindow();
    if (!control || !IsWindow(control))
        return;
    // Preset to FALSE, so the element counts as hidden if IsVisible fails.
    BOOL visible = FALSE;
    IsVisible(&visible);
    // m_loading is part of the choice so that an element made visible in mid-load does not uncover
    // the browser window too early.
    const int show = FqBrowserRules::BrowserWindowShowCommand(visible != FALSE, m_loading);
    if (show != FqBrowserRules::kLeaveWindow)
        ShowWindow(control, show);
}

HRESULT CFqOPIE::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                BOOL *continueRoute)
{
    if (!record || target != GetSelfFrame())
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_SIZECHANGE: {
        // The base class handles the change first, so the location read below belongs to the
        // element's new state.
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        const tagSizeChangeArg *size = reinterpret_cast<const tagSizeChangeArg *>(record);
        if (m_container) {
            SIZE newSize = {size->nNewWidth, size->nNewHeight};
            // Place answers false when the bar does not lay out the browser, which then gets the
            // whole element. With the location at (10, 20) in the window and a new size of 300 by
            // 200, the rectangle is {10, 20, 310, 220}.
            if (!m_warningBar.Place(&newSize)) {
                POINT at = {};
                get_location(&at);
                Util::Fq::FramePoint2WindowPoint(GetSelfFrame(), at);
                Resize({at.x, at.y, at.x + size->nNewWidth, at.y + size->nNewHeight});
            }
        }
        LayoutErrorView();
        if (result)
            *result = 0;
        return hr;
    }
    case FQMSG_LOCATIONCHANGE: {
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        const tagLocationChangeArg *moved = reinterpret_cast<const tagLocationChangeArg *>(record);
        if (m_container) {
            // The message carries only a position in frame coordinates; it is converted to the
            // window's, and the size is read from the element.
            POINT at = {moved->nNewX, moved->nNewY};
            Util::Fq::FramePoint2WindowPoint(GetSelfFrame(), at);
            SIZE size = {};
            get_size(&size);
            Resize({at.x, at.y, at.x + size.cx, at.y + size.cy});
        }
        if (result)
            *result = 0;
        return hr;
    }
    case FQMSG_HIDDENCHANGE:
        ApplyVisibility();
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_INHERITEDSHOWCHANGE:
        if (m_container)
            ApplyVisibility();
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_WINDOWRECTCHANGE: {
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        // Kept even without a container, when Resize does nothing, because OnNavigateComplete2
        // applies this rectangle once there is a browser.
        m_elementRect = reinterpret_cast<const tagRectChangeArg *>(record)->rcNew;
        Resize(m_elementRect);
        return hr;
    }
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE:
        // The browser's window keeps its enabled state.
        return S_OK;
    default:
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
}
