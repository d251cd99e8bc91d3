// Fq's proxies and callbacks of the named calls to Velkin: in process for the callbacks, against the
// real Velkin.exe for the proxies.
#include <gtest/gtest.h>

#include <windows.h>
#include <exdisp.h>

#include <functional>
#include <string>
#include <vector>

#include "fq/FqWebApi.h"
#include "mirrane/JvOPCall.h"
#include "velkin/VelkinProtocol.h"
#include "web/opcall/CHTMLDocument2.h"
#include "web/opcall/COPActiveXContainer.h"
#include "web/opcall/COPIEHost.h"
#include "web/opcall/COPIEWndMsg.h"
#include "web/opcall/COPJvWebBrowserEvents.h"
#include "web/opcall/CWebBrowser2.h"

namespace {

// The element's event sink, recording what reached it.
class CRecordingSink : public IJvWebBrowserEvents {
public:
    // Each recorded call adds one entry here and one to frames, so an index means the same call in
    // both. The text is the method name, a space and the URL; the space stays when there is no
    // URL.
    std::vector<std::wstring> events;
    // Stored without AddRef, so an entry can be used only while its giver keeps the object alive.
    std::vector<IDispatch *> frames;
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        *ppv = IsEqualIID(riid, IID_IUnknown) ? static_cast<IUnknown *>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts: the tests keep the sink on the stack, so no Release may ever destroy it. That
    // is also why QueryInterface hands out the pointer without counting.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // Records the call before deciding on it, so a cancelled navigation still shows up in events.
    // Only a URL containing "cancel-me" is refused; for others the caller's flag stays as it came.
    STDMETHODIMP BeforeNavigate2(IDispatch *frame, BSTR url, BSTR, VARIANT *, BSTR, VARIANT_BOOL *cancel) override
    {
        Note(L"BeforeNavigate2", frame, url);
        if (url && wcsstr(url, L"cancel-me") && cancel)
            *cancel = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP NavigateError(IDispatch *frame, BSTR url, BSTR, long, VARIANT_BOOL *) override
    {
        return Note(L"NavigateError", frame, url);
    }
    STDMETHODIMP DocumentComplete(IDispatch *frame, BSTR url) override { return Note(L"DocumentComplete", frame, url); }
    STDMETHODIMP NavigateComplete2(IDispatch *frame, BSTR url) override
    {
        return Note(L"NavigateComplete2", frame, url);
    }
    STDMETHODIMP NewWindow2(IDispatch **, VARIANT_BOOL *) override { return Note(L"NewWindow2", nullptr, nullptr); }
    STDMETHODIMP NewWindow3(IDispatch **, VARIANT_BOOL *cancel, DWORD, BSTR, BSTR url) override
    {
        if (cancel)
            *cancel = VARIANT_TRUE;
        return Note(L"NewWindow3", nullptr, url);
    }
    STDMETHODIMP DownloadBegin() override { return Note(L"DownloadBegin", nullptr, nullptr); }
    STDMETHODIMP DownloadComplete() override { return Note(L"DownloadComplete", nullptr, nullptr); }
    // Returns without Note, as the Reserved methods do, so these calls never shift the indices the
    // tests read from events.
    STDMETHODIMP ProgressChange(long, long) override { return S_OK; }
    STDMETHODIMP Reserved10() override { return S_OK; }
    STDMETHODIMP Reserved11() override { return S_OK; }
    STDMETHODIMP Reserved12() override { return S_OK; }
    STDMETHODIMP Reserved13() override { return S_OK; }
    STDMETHODIMP Reserved14() override { return S_OK; }
    STDMETHODIMP Reserved15() override { return S_OK; }
    STDMETHODIMP Reserved16() override { return S_OK; }
    // Matches by prefix: "DownloadComplete" finds the entry "DownloadComplete " despite its
    // trailing space. An entry shorter than the text sought does not match.
    bool Has(const std::wstring &what) const
    {
        for (const std::wstring &e : events)
            if (e.compare(0, what.size(), what) == 0)
                return true;
        return false;
    }

private:
    // Returns S_OK so that a handler can record and answer in one statement. A null URL is stored
    // as empty text, because std::wstring cannot be built from a null pointer.
    HRESULT Note(const wchar_t *name, IDispatch *frame, BSTR url)
    {
        events.push_back(std::wstring(name) + L" " + (url ? url : L""));
        frames.push_back(frame);
        return S_OK;
    }
};

struct CPageOwner : IFqOPPageWindowOwner {
    std::vector<UINT> messages;
    // Writes the flag only for wParam 'X' and otherwise leaves it alone, so a test can tell the
    // owner's answer from its own starting value.
    void OnPageWindowMessage(UINT msg, WPARAM wParam, LPARAM, INT *handled) override
    {
        messages.push_back(msg);
        if (wParam == 'X')
            *handled = TRUE;
    }
};

// A VT_UINT variant owns nothing, so callers need no VariantClear.
VARIANT Uint(UINT v)
{
    VARIANT a;
    a.vt = VT_UINT;
    a.uintVal = v;
    return a;
}

TEST(OPCallbacks, PageWindowMessagesReachTheOwnerOnlyWithTheirNumbers)
{
    atl::CComPtr<COPIEWndMsg> callback;
    ASSERT_EQ(S_OK, COPIEWndMsg::Make(callback));
    CPageOwner owner;
    INT handled = FALSE;
    // The order is message, wParam, lParam, then the handled flag. The last one goes by reference,
    // so what the owner writes lands in the local variable.
    VARIANT a[4] = {Uint(WM_KEYDOWN), Uint('X'), Uint(1), {}};
    a[3].vt = VT_BYREF | VT_INT;
    a[3].pintVal = &handled;
    EXPECT_EQ(S_OK, callback->OnCall(L"OnWndMsg", 4, a));  // no owner: nothing
    callback->SetOwner(&owner);
    EXPECT_EQ(S_OK, callback->OnCall(L"OnWndMsg", 4, a));
    EXPECT_EQ(std::vector<UINT>{WM_KEYDOWN}, owner.messages);
    EXPECT_TRUE(handled);
    // A missing argument and a name in the wrong case both give E_FAIL: the count must be exactly
    // four and the name is compared case-sensitively.
    EXPECT_EQ(E_FAIL, callback->OnCall(L"OnWndMsg", 3, a));
    EXPECT_EQ(E_FAIL, callback->OnCall(L"onwndmsg", 4, a));
    a[0].vt = VT_BYREF | VT_UINT;  // a pointer where a number belongs is not followed
    // The union still holds WM_KEYDOWN, 0x100, so following it as a pointer would read memory at
    // that address. The type has to be checked before the value is used.
    EXPECT_EQ(E_INVALIDARG, callback->OnCall(L"OnWndMsg", 4, a));
    // Still the single message from the accepted call; none of the three refused calls got through
    // to the owner.
    EXPECT_EQ(1u, owner.messages.size());
    // The owner is declared after the callback and so is destroyed first; detaching it keeps the
    // callback from holding a dangling pointer.
    callback->SetOwner(nullptr);
}

TEST(OPCallbacks, BrowserEventsReachTheSinkWithOneStandInPerFrame)
{
    atl::CComPtr<COPJvWebBrowserEvents> callback;
    ASSERT_EQ(S_OK, COPJvWebBrowserEvents::Make(callback));
    CRecordingSink sink;
    callback->SetOwner(&sink);
    DWORD frame = 77;
    VARIANT a[2];
    a[0].vt = VT_BYREF | VT_UI4;
    // The variant holds the address of frame, not its value, so assigning frame = 0 further down
    // changes the argument without touching the array.
    a[0].pulVal = &frame;
    a[1].vt = VT_BSTR;
    a[1].bstrVal = SysAllocString(L"http://a.test/");
    EXPECT_EQ(S_OK, callback->OnCall(L"NavigateComplete2", 2, a));
    EXPECT_EQ(S_OK, callback->OnCall(L"DocumentComplete", 2, a));
    // Unlike the window message callback, which answers E_FAIL to a wrong count, this one swallows
    // the call and reports S_OK.
    EXPECT_EQ(S_OK, callback->OnCall(L"DocumentComplete", 1, a));  // wrong count: nothing
    EXPECT_EQ(S_OK, callback->OnCall(L"DownloadComplete", 0, nullptr));  // Velkin never sends it
    EXPECT_EQ(E_FAIL, callback->OnCall(L"ProgressChange", 0, nullptr));
    frame = 0;
    EXPECT_EQ(S_OK, callback->OnCall(L"NavigateComplete2", 2, a));
    SysFreeString(a[1].bstrVal);
    // The entries are NavigateComplete2, DocumentComplete, DownloadComplete and the
    // NavigateComplete2 for frame 0. The DocumentComplete with one argument added none.
    ASSERT_EQ(4u, sink.events.size());
    EXPECT_EQ(L"NavigateComplete2 http://a.test/", sink.events[0]);
    EXPECT_EQ(L"DocumentComplete http://a.test/", sink.events[1]);
    EXPECT_EQ(L"DownloadComplete ", sink.events[2]);
    ASSERT_TRUE(sink.frames[0]);
    EXPECT_EQ(sink.frames[0], sink.frames[1]);  // the same frame compares equal
    EXPECT_EQ(nullptr, sink.frames[3]);
    // The stand-in answers nothing.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, sink.frames[0]->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                                                            nullptr, nullptr));
    EXPECT_EQ(S_OK, callback->OnCall(L"Release", 0, nullptr));
    EXPECT_FALSE(callback->HasChannel());
    callback->SetOwner(nullptr);
}

// Every call the table sends to Fq has a receiver here, and nothing else.
TEST(OPCallbacks, FqReceivesEveryCallTheTableSendsToIt)
{
    // One bit per call, joined over the three receiving classes. A new call to Fq must be added to
    // one of these masks as well as to the table, or the loop below fails.
    const unsigned long long served =
        COPJvWebBrowserEvents::kServedCalls | COPIEWndMsg::kServedCalls | COPIEHost::kServedCalls;
    for (const VelkinCallSpec &c : kVelkinCalls) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const bool toFq = c.receiver != VelkinSide::Velkin;
        // Comparing both truth values checks two directions: a call meant for Fq that no mask
        // serves fails, and so does a call meant for Velkin that a mask claims.
        EXPECT_EQ(toFq, (served & VelkinCallBit(c.call)) != 0);
    }
}

TEST(OPCallbacks, TheHostAnswersTheActiveXQuestionFromThePermissionLists)
{
    atl::CComPtr<COPIEHost> host;
    ASSERT_EQ(S_OK, COPIEHost::Make(host));
    struct Case {
        const char *what;
        int enable;
        const wchar_t *control;
        VARIANT_BOOL answer;
    };
    const wchar_t named[] = L"{12345678-1234-1234-1234-123456789ABC}";
    // Velkin asks about a request that names no control as GUID_NULL.
    const wchar_t none[] = L"{00000000-0000-0000-0000-000000000000}";
    const Case cases[] = {
        {"lists off: every control", 0, named, VARIANT_TRUE},
        {"lists on and empty: none", 1, named, VARIANT_FALSE},
        {"lists off: a request naming no control", 0, none, VARIANT_TRUE},
        {"lists on: a request naming no control", 1, none, VARIANT_FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The switch is static state outliving the host object, so every case sets it anew and it
        // is put back to 0 after the loop for later tests.
        Util::IEActiveX::SetPermitEnable(c.enable);
        VARIANT a[2];
        a[0].vt = VT_BSTR;
        a[0].bstrVal = SysAllocString(c.control);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a host that never writes its
        // answer fails every case.
        VARIANT_BOOL answer = 7;
        a[1].vt = VT_BYREF | VT_BOOL;
        a[1].pboolVal = &answer;
        EXPECT_EQ(S_OK, host->OnCall(L"CheckPermitActiveX", 2, a));
        EXPECT_EQ(c.answer, answer);
        SysFreeString(a[0].bstrVal);
    }
    Util::IEActiveX::SetPermitEnable(0);
    EXPECT_EQ(E_FAIL, host->OnCall(L"CheckPermitActiveX", 0, nullptr));
    EXPECT_EQ(S_OK, host->OnCall(L"OnScriptError", 0, nullptr));  // no owner: logged only
}

// The proxies against the real Velkin, started and stopped by this test.
class OPProxies : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t exe[MAX_PATH];
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring path(exe);
        // Keeps everything up to and including the last backslash: "C:\bin\Test.exe" becomes
        // "C:\bin\" followed by the program name.
        path = path.substr(0, path.find_last_of(L'\\') + 1) + VELKIN_PROGRAM_FILE;
        // Created before the process starts, because Velkin ends by itself when it finds no
        // client.
        m_alive = CreateMutexW(nullptr, TRUE, VELKIN_CLIENT_ALIVE_MUTEX);
        // The quotes keep a path with spaces in one piece. The line is a writable string because
        // CreateProcessW may modify its command line buffer.
        std::wstring line = L"\"" + path + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        ASSERT_TRUE(CreateProcessW(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_velkin));
        // Polls up to 150 times at 100 ms, about 15 s; the assertion that follows tells readiness
        // from a timeout.
        for (int i = 0; i < 150 && VelkinMutexExists(VELKIN_HOST_READY_MUTEX) != kVelkinMutexPresent; ++i)
            Sleep(100);
        ASSERT_EQ(kVelkinMutexPresent, VelkinMutexExists(VELKIN_HOST_READY_MUTEX));
        // Names the program file and process id the channel is to accept, so it has to come before
        // Connect.
        UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, path.c_str(), m_velkin.dwProcessId);
        m_window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(S_OK, COPActiveXContainer::Make(m_container));
        ASSERT_TRUE(m_container->Connect());
    }
    void TearDown() override
    {
        // The order matters: the proxy goes while Velkin still runs, and the mutex handle is
        // closed before the wait, since Velkin ends only once its client is gone. The handle
        // checks cover a SetUp that stopped halfway, as TearDown runs then too.
        m_container.Release();
        if (m_window)
            DestroyWindow(m_window);
        if (m_alive)
            CloseHandle(m_alive);
        if (m_velkin.hProcess) {
            // Without a client it ends by itself within about 2 s.
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_velkin.hProcess, 10000));
            // Takes effect only if the wait timed out; on a process that has already ended the
            // call merely fails.
            TerminateProcess(m_velkin.hProcess, 1);
            CloseHandle(m_velkin.hProcess);
            CloseHandle(m_velkin.hThread);
        }
        UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, nullptr, 0);
    }
    // Dispatches this thread's messages while waiting, at most 20 ms per idle round. The unsigned
    // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms. The
    // condition is evaluated once more at the end, so success in the last round still counts.
    static bool PumpUntil(const std::function<bool()> &done, DWORD ms)
    {
        DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < ms) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        return done();
    }

    HANDLE m_alive = nullptr;
    PROCESS_INFORMATION m_velkin = {};
    HWND m_window = nullptr;
    atl::CComPtr<COPActiveXContainer> m_container;
};

TEST_F(OPProxies, TheContainerAndBrowserProxiesDriveTheBrowserInVelkin)
{
    RECT position = {0, 0, 320, 200};
    ASSERT_EQ(S_OK, m_container->CreateControl(m_window, position, CLSID_WebBrowser));
    EXPECT_EQ(S_OK, m_container->Active());
    HWND control = nullptr;
    EXPECT_EQ(S_OK, m_container->GetControlWindow(&control));
    // The control's window belongs to another process, yet its topmost ancestor must be the window
    // created here.
    EXPECT_EQ(m_window, GetAncestor(control, GA_ROOT));

    atl::CComPtr<CWebBrowser2> browser, again;
    EXPECT_EQ(E_NOTIMPL, m_container->GetObject(CLSID_InternetExplorer, browser));
    ASSERT_EQ(S_OK, m_container->GetObject(CLSID_WebBrowser, browser));
    ASSERT_EQ(S_OK, m_container->GetObject(CLSID_WebBrowser, again));
    // The container hands out the same browser proxy each time instead of making a second one.
    EXPECT_EQ(browser.p, again.p);

    EXPECT_EQ(S_OK, browser->PutFlag(L"Silent", VARIANT_TRUE));
    VARIANT_BOOL silent = VARIANT_FALSE;
    EXPECT_EQ(S_OK, browser->GetFlag(L"Silent", &silent));
    EXPECT_EQ(VARIANT_TRUE, silent);
    EXPECT_EQ(E_INVALIDARG, browser->GetFlag(L"Visible", &silent));
    DWORD state = 99;
    EXPECT_EQ(S_OK, browser->GetReadyState(&state));
    // No page, no document; nothing is kept, so a later page's document can still be had.
    atl::CComPtr<CHTMLDocument2> document;
    EXPECT_TRUE(FAILED(browser->GetDocument(document)));
    EXPECT_FALSE(document);

    atl::CComPtr<COPJvWebBrowserEvents> events;
    ASSERT_EQ(S_OK, COPJvWebBrowserEvents::Make(events));
    CRecordingSink sink;
    events->SetOwner(&sink);
    // Registered before SetEvents, which passes only the id: Velkin needs a registered object
    // behind that number to call back.
    ASSERT_TRUE(UtilOPCall::JvRegisterObjcet(events));
    EXPECT_EQ(S_OK, browser->SetEvents(events->Id()));
    atl::CComPtr<COPIEHost> host;
    ASSERT_EQ(S_OK, COPIEHost::Make(host));
    ASSERT_TRUE(UtilOPCall::JvRegisterObjcet(host));
    EXPECT_EQ(S_OK, m_container->SetHost(host));

    VARIANT url;
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(L"http://127.0.0.1:9/cancel-me");
    EXPECT_EQ(S_OK, browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(PumpUntil([&] { return sink.Has(L"BeforeNavigate2 http://127.0.0.1:9/cancel-me"); }, 15000));
    SysFreeString(url.bstrVal);
    url.bstrVal = SysAllocString(L"http://127.0.0.1:9/nothing");
    EXPECT_EQ(S_OK, browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(PumpUntil([&] { return sink.Has(L"NavigateError http://127.0.0.1:9/nothing"); }, 15000));
    SysFreeString(url.bstrVal);
    // Checked only after the second navigation has failed, which gives a late error from the first
    // time to arrive. Its absence shows that the sink's cancel flag travelled back to the browser
    // in Velkin.
    EXPECT_FALSE(sink.Has(L"NavigateError http://127.0.0.1:9/cancel-me"));

    // The stop sequence.
    EXPECT_EQ(S_OK, m_container->UnsubclassPageWindow());
    // Id 0 detaches the events. No messages are pumped before the next check, so "Release" must
    // have arrived by the time this call returns.
    EXPECT_EQ(S_OK, browser->SetEvents(0));
    EXPECT_FALSE(events->HasChannel());  // Velkin let go of its proxy: "Release" arrived
    EXPECT_EQ(S_OK, browser->Stop());
    browser->Quit();
    EXPECT_EQ(S_OK, m_container->Close());
    EXPECT_EQ(E_FAIL, m_container->Close());  // no channel any more
    EXPECT_EQ(E_FAIL, m_container->Active());
    events->SetOwner(nullptr);
}

} // namespace
