// A stand-in for Velkin that the browser element's tests start in its place (or beside it, as a
// stranger holding Velkin's names). It speaks the same named calls, writes down every call it gets, and
// answers a control object of its own through which the test reads that record and makes it send
// page keys, script errors and new-window requests back to Fq.
//
//   FakeVelkin.exe            Velkin's start: instance mutex, client 1000, ready mutex; ends within half a
//                             second once no client-alive mutex is left, as Velkin does within 2 s
//   FakeVelkin.exe --instance holds only the instance mutex, never becomes ready
#include <windows.h>

#include <string>

#include "jv/JvUtil.h"
#include "mirrane/JvOPCallObject.h"
#include "velkin/VelkinProtocol.h"
#include "FakeVelkinProtocol.h"

namespace {

// One line for each noted call or outcome. TakeRecord hands it over and empties it, so each take
// holds what came since the last.
std::wstring g_record;
// The window that receives the posted kSendEvents and the liveness timer.
HWND g_control = nullptr;
bool g_hangOnNavigate = false; // a host that stops answering: its thread never comes back
const UINT_PTR kLivenessTimer = 1;
const UINT kLivenessMs = 500;
const UINT kSendEvents = WM_APP + 1;

void Note(const std::wstring &line) { g_record += line + L"\n"; }

std::wstring Number(long long n) { return std::to_wstring(n); }

// The text of a by-value or by-reference argument, for the record.
std::wstring Text(const VARIANT &v)
{
    // A by-reference VARIANT is looked through once, so the switch below sees the inner value.
    // By-reference integers are read straight through their pointer instead.
    const VARIANT *value = v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
    if (v.vt == (VT_BYREF | VT_I4) || v.vt == (VT_BYREF | VT_INT))
        return Number(*v.plVal);
    switch (value->vt) {
    case VT_BSTR: {
        // One call a line: line feeds inside a text are written as "\n".
        std::wstring text = value->bstrVal ? value->bstrVal : L"";
        // Steps over the two characters just written: in a text with a line feed at index 1, the
        // search goes on at index 3.
        for (size_t at = 0; (at = text.find(L'\n', at)) != std::wstring::npos; at += 2)
            text.replace(at, 1, L"\\n");
        return text;
    }
    case VT_I4:
    case VT_INT:
        return Number(value->lVal);
    case VT_UI4:
    case VT_UINT:
        return Number(value->ulVal);
    // An empty argument is written as "-" and a type not listed here as "?", so the number of
    // arguments still shows in the line.
    case VT_EMPTY:
        return L"-";
    default:
        return L"?";
    }
}

// Gives "(5,abc,-)" for a number, a string and an empty argument, and "()" for none.
std::wstring Args(int count, VARIANT *a)
{
    std::wstring line = L"(";
    for (int i = 0; i < count; ++i)
        line += (i ? L"," : L"") + Text(a[i]);
    return line + L")";
}

// A proxy to one of Fq's callback objects.
class CCallback : public CJvOPCallObjectBase {
public:
    // True marks the calling side, a proxy that BindTo attaches to an object of the peer; the
    // served objects below pass false.
    CCallback() : CJvOPCallObjectBase(true) {}
};

// Null for id 0 and for a peer object that cannot be reached, so whoever uses the result has to
// test it before sending.
atl::CComPtr<CCallback> Bind(DWORD peer, DWORD id)
{
    atl::CComPtr<CCallback> proxy(new CCallback());
    if (!id || FAILED(proxy->BindTo(peer, id)))
        return nullptr;
    return proxy;
}

VARIANT Uint(UINT v)
{
    VARIANT a;
    a.vt = VT_UINT;
    a.uintVal = v;
    return a;
}

// Wraps the string without copying it. The one who allocated it still has to free it, unless the
// VARIANT is handed over as an answer, in which case the receiver does.
VARIANT Str(BSTR s)
{
    VARIANT a;
    a.vt = VT_BSTR;
    a.bstrVal = s;
    return a;
}

// A served object that writes every call into the record under its name.
class CRecorded : public CJvOPCallObjectBase {
public:
    explicit CRecorded(const wchar_t *name) : CJvOPCallObjectBase(false), m_name(name) {}
    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT *a) override
    {
        if (!name)
            return E_FAIL;
        // Fq's callback ids differ from run to run: the record says only whether one came.
        const bool callbackId = (wcscmp(name, L"SetWebBrowserEvents") == 0 || wcscmp(name, L"SetHost") == 0 ||
                                 wcscmp(name, L"SubClassIEWnd") == 0) && count == 1 && a && a[0].ulVal;
        // Noted before it is handled, so a call that is then refused is on record as well. An id
        // of 0 is not hidden: unsubscribing reads "browser.SetWebBrowserEvents(0)", subscribing
        // "browser.SetWebBrowserEvents(id)".
        Note(m_name + L"." + name + (callbackId ? std::wstring(L"(id)") : Args(count, a)));
        // Release is answered here for each recorded object, so Handle does not see it.
        if (wcscmp(name, L"Release") == 0) {
            DropChannel();
            return S_OK;
        }
        return Handle(name, count, a);
    }

protected:
    // Answers the calls of one kind of object; a name or argument list it does not know gives
    // E_FAIL.
    virtual HRESULT Handle(LPCWSTR name, int count, VARIANT *a) = 0;
    std::wstring m_name;
};

class CDocument : public CRecorded {
public:
    CDocument() : CRecorded(L"document") {}
    HRESULT Handle(LPCWSTR name, int count, VARIANT *a) override
    {
        if (wcscmp(name, L"CallJavaScript") == 0 && count == 4 && a[3].vt == (VT_BYREF | VT_VARIANT)) {
            // Frees what the caller's VARIANT held before it is overwritten; the new string then
            // belongs to the caller.
            VariantClear(a[3].pvarVal);
            *a[3].pvarVal = Str(SysAllocString(L"script answer"));
            return S_OK;
        }
        return (wcscmp(name, L"put_cookie") == 0 || wcscmp(name, L"ExecCommondTarget") == 0) ? S_OK : E_FAIL;
    }
};

class CBrowser;
CBrowser *g_browser = nullptr;

class CBrowser : public CRecorded {
public:
    CBrowser() : CRecorded(L"browser") {}
    atl::CComPtr<CCallback> events;
    atl::CComPtr<CDocument> document;
    std::wstring pending; // the URL whose events go out once the navigation call returned

    HRESULT Handle(LPCWSTR name, int count, VARIANT *a) override
    {
        if (wcscmp(name, L"SetWebBrowserEvents") == 0 && count == 1) {
            // Id 0 ends the subscription; SendEvents then has nobody to call.
            events = a[0].ulVal ? Bind(PeerClientId(), a[0].ulVal) : nullptr;
            return S_OK;
        }
        if (wcscmp(name, L"Navigate2") == 0 && count == 5) {
            if (g_hangOnNavigate)
                Sleep(INFINITE);
            // The events are posted, not sent from here, so Navigate2 can return first. If a
            // second navigation comes before the message is handled, it replaces the URL: the
            // first message sends the events of the later one, and the second finds pending empty.
            pending = Text(a[0]);
            PostMessageW(g_control, kSendEvents, 0, 0);
            return S_OK;
        }
        if (wcscmp(name, L"get_Document") == 0 && count == 1 && a[0].vt == (VT_BYREF | VT_I4)) {
            // Made and registered on the first request; later requests get the id of the same
            // object.
            if (!document) {
                document = new CDocument();
                UtilOPCall::JvRegisterObjcet(document);
            }
            *a[0].plVal = LONG(document->Id());
            return S_OK;
        }
        // Only the key 'A' counts as consumed, which gives a test one key for each of the two
        // answers.
        if (wcscmp(name, L"TranslateAccelerator") == 0)
            return a[1].uintVal == 'A' ? S_OK : S_FALSE;
        return (wcscmp(name, L"Stop") == 0 || wcscmp(name, L"Quit") == 0) ? S_OK : E_FAIL;
    }

    // BeforeNavigate2, NavigateError for a URL that holds "fail", NavigateComplete2, DocumentComplete;
    // the top frame is identity 7.
    void SendEvents()
    {
        if (!events || pending.empty())
            return;
        // Taken first: a navigation asked for while these calls wait is the next one's.
        const std::wstring address = pending;
        pending.clear();
        const atl::CComPtr<CCallback> sink = events; // Fq may end the subscription meanwhile
        // These two strings are shared by the argument lists below and freed once, after the last
        // call.
        BSTR url = SysAllocString(address.c_str());
        BSTR none = SysAllocString(L"");
        DWORD frame = 7;
        // Fq can write here through cancelRef, but the sequence does not look at it: the later
        // events go out either way.
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT post;
        VariantInit(&post);
        VARIANT frameRef;
        frameRef.vt = VT_BYREF | VT_UI4;
        frameRef.pulVal = &frame;
        VARIANT cancelRef;
        cancelRef.vt = VT_BYREF | VT_BOOL;
        cancelRef.pboolVal = &cancel;
        VARIANT postRef;
        postRef.vt = VT_BYREF | VT_VARIANT;
        postRef.pvarVal = &post;
        VARIANT before[6] = {frameRef, Str(url), Str(none), postRef, Str(none), cancelRef};
        sink->Send(L"BeforeNavigate2", 6, before);
        // The error, with status 404, comes between the start and the completion, and the two
        // completion events still follow.
        if (address.find(L"fail") != std::wstring::npos) {
            VARIANT error[5] = {frameRef, Str(url), Str(none), Uint(404), cancelRef};
            sink->Send(L"NavigateError", 5, error);
        }
        VARIANT done[2] = {frameRef, Str(url)};
        sink->Send(L"NavigateComplete2", 2, done);
        sink->Send(L"DocumentComplete", 2, done);
        SysFreeString(url);
        SysFreeString(none);
    }
};

// Fq's host and page-window callbacks, as the container was given them.
atl::CComPtr<CCallback> g_hostCallback, g_pageCallback;

class CContainer : public CRecorded {
public:
    CContainer() : CRecorded(L"container") {}
    // Covers a container that goes away without a Close; after a Close the handle is null.
    ~CContainer() override
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    HRESULT Handle(LPCWSTR name, int count, VARIANT *a) override
    {
        if (wcscmp(name, L"CreateObj") == 0 && count == 6) {
            // The handle travels as a 32-bit integer, which is enough for a window handle even
            // between 64-bit processes.
            HWND parent = reinterpret_cast<HWND>(INT_PTR(a[0].lVal));
            if (!IsWindow(parent))
                return E_INVALIDARG;
            // The call gives edges, the window wants a size: 10, 20, 110, 220 becomes a window at
            // 10, 20 that is 100 wide and 200 high.
            m_window = CreateWindowExW(0, L"STATIC", L"page", WS_CHILD, a[1].lVal, a[2].lVal, a[3].lVal - a[1].lVal,
                                       a[4].lVal - a[2].lVal, parent, nullptr, nullptr, nullptr);
            return m_window ? S_OK : E_FAIL;
        }
        if (wcscmp(name, L"GetObject") == 0 && count == 2 && a[1].vt == (VT_BYREF | VT_I4)) {
            // One browser for each container, made on the first request. g_browser lets the
            // control window and SendNewWindow find it.
            if (!m_browser) {
                m_browser = new CBrowser();
                UtilOPCall::JvRegisterObjcet(m_browser);
                g_browser = m_browser;
            }
            *a[1].plVal = LONG(m_browser->Id());
            return S_OK;
        }
        if (wcscmp(name, L"GetControlWin") == 0 && count == 1 && a[0].vt == (VT_BYREF | VT_I4)) {
            *a[0].plVal = LONG(reinterpret_cast<INT_PTR>(m_window));
            return S_OK;
        }
        if (wcscmp(name, L"Resize") == 0 && count == 4) {
            if (m_window)
                MoveWindow(m_window, a[0].lVal, a[1].lVal, a[2].lVal - a[0].lVal, a[3].lVal - a[1].lVal, FALSE);
            return S_OK;
        }
        if (wcscmp(name, L"SetHost") == 0 && count == 1) {
            // A new host replaces the earlier one, and id 0 leaves none, because Bind then returns
            // null.
            g_hostCallback = Bind(PeerClientId(), a[0].ulVal);
            return S_OK;
        }
        if (wcscmp(name, L"SubClassIEWnd") == 0 && count == 1) {
            g_pageCallback = Bind(PeerClientId(), a[0].ulVal);
            return S_OK;
        }
        if (wcscmp(name, L"UnsubclassWindow") == 0) {
            g_pageCallback = nullptr;
            return S_OK;
        }
        if (wcscmp(name, L"Close") == 0) {
            if (m_window)
                DestroyWindow(m_window);
            // Cleared so that neither the destructor nor a later Resize uses the destroyed window.
            // The page callback is left alone; UnsubclassWindow drops that one.
            m_window = nullptr;
            g_hostCallback = nullptr;
            return S_OK;
        }
        return wcscmp(name, L"Active") == 0 ? S_OK : E_FAIL;
    }

private:
    HWND m_window = nullptr;
    atl::CComPtr<CBrowser> m_browser;
};

// The test's handle on the stand-in: the record, and requests to call Fq.
class CControl : public CJvOPCallObjectBase {
public:
    // Derived from the plain base and not from CRecorded, so the test's own requests do not show
    // up in the record it reads.
    CControl() : CJvOPCallObjectBase(false) {}
    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT *a) override
    {
        if (!name)
            return E_FAIL;
        if (wcscmp(name, L"Release") == 0) {
            DropChannel();
            return S_OK;
        }
        if (wcscmp(name, L"TakeRecord") == 0 && count == 1 && a[0].vt == (VT_BYREF | VT_VARIANT)) {
            // The receiver's old value is freed first, then it gets a copy of the record that it
            // owns.
            VariantClear(a[0].pvarVal);
            *a[0].pvarVal = Str(SysAllocStringLen(g_record.data(), UINT(g_record.size())));
            g_record.clear();
            return S_OK;
        }
        if (wcscmp(name, L"SendPageMessage") == 0 && count == 3) {
            // Stays -1 when Fq does not write an answer, so "handled -1" in the record differs
            // from an answer of 0 or 1.
            INT handled = -1;
            VARIANT m[4] = {Uint(a[0].uintVal), Uint(a[1].uintVal), Uint(a[2].uintVal), {}};
            m[3].vt = VT_BYREF | VT_INT;
            m[3].pintVal = &handled;
            // Without a subclassed page window there is nobody to send to: the call fails, and the
            // line "handled -1" is still noted.
            HRESULT hr = g_pageCallback ? g_pageCallback->Send(L"OnWndMsg", 4, m) : E_FAIL;
            Note(L"handled " + Number(handled));
            return hr;
        }
        if (wcscmp(name, L"HangOnNavigate") == 0) {
            // Only sets the flag, so this call returns normally; the next Navigate2 is the one
            // that blocks.
            g_hangOnNavigate = true;
            return S_OK;
        }
        if (wcscmp(name, L"SendScriptError") == 0)
            return g_hostCallback ? g_hostCallback->Send(L"OnScriptError", 0, nullptr) : E_FAIL;
        if (wcscmp(name, L"SendNewWindow") == 0 && count == 1 && a[0].vt == VT_BSTR) {
            if (!g_browser || !g_browser->events)
                return E_FAIL;
            DWORD window = 0;
            VARIANT_BOOL cancel = VARIANT_FALSE;
            BSTR context = SysAllocString(L"");
            VARIANT n[5] = {{}, {}, Uint(0), Str(context), Str(a[0].bstrVal)};
            n[0].vt = VT_BYREF | VT_UI4;
            n[0].pulVal = &window;
            n[1].vt = VT_BYREF | VT_BOOL;
            n[1].pboolVal = &cancel;
            HRESULT hr = g_browser->events->Send(L"NewWindow3", 5, n);
            // Only the context string was made here; the URL in the last argument still belongs to
            // the caller.
            SysFreeString(context);
            // The answer goes into the record, as "cancel 1" when Fq refused the window, because
            // the return value carries only the result of the call.
            Note(std::wstring(L"cancel ") + (cancel == VARIANT_TRUE ? L"1" : L"0"));
            return hr;
        }
        return E_FAIL;
    }
};

class CFactory : public IJvOPObjectFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IJvOPObjectFactory))
                   ? static_cast<IJvOPObjectFactory *>(this)
                   : nullptr;
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The factory lives on the stack of WinMain, so the counts are constants and nothing is
    // deleted.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateObject(GUID clsid, IJvOPCallObject **made) override
    {
        if (!made)
            return E_POINTER;
        *made = nullptr;
        atl::CComPtr<IJvOPCallObject> object;
        if (IsEqualGUID(clsid, CLSID_VelkinContainer)) {
            // Only the container's creation is recorded; the control object is the test's own
            // tool.
            Note(L"factory.CreateObject(container)");
            object = new CContainer();
        } else if (IsEqualGUID(clsid, CLSID_FakeVelkinControl)) {
            object = new CControl();
        } else {
            return E_FAIL;
        }
        *made = object.Detach();
        return S_OK;
    }
};

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kSendEvents && g_browser) {
        g_browser->SendEvents();
        return 0;
    }
    // Only a mutex known to be absent ends the process; with another result it waits for the next
    // tick.
    if (msg == WM_TIMER && wParam == kLivenessTimer && VelkinMutexExists(VELKIN_CLIENT_ALIVE_MUTEX) == kVelkinMutexAbsent)
        ExitProcess(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // The handle is kept open until the process ends, which is what holds the name. A second start
    // finds it taken and leaves with 2.
    HANDLE running = CreateMutexW(nullptr, TRUE, VELKIN_HOST_INSTANCE_MUTEX);
    if (!running || GetLastError() == ERROR_ALREADY_EXISTS)
        return 2;
    if (strstr(commandLine, "--instance")) {
        Sleep(INFINITE);
        return 0;
    }
    OleInitialize(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ControlProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"FakeVelkin";
    RegisterClassW(&wc);
    // Not visible and without size, it exists only for its messages. It is made before Init, since
    // a Navigate2 call posts to it.
    g_control = CreateWindowExW(0, L"FakeVelkin", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    CFactory factory;
    if (!UtilOPCall::Init(VELKIN_CLIENT_ID) || !UtilOPCall::AddObjectFactory(&factory))
        return 3;
    // Taken only after the channel and the factory are in place, so that whoever waits for this
    // name can call at once.
    HANDLE ready = CreateMutexW(nullptr, TRUE, VELKIN_HOST_READY_MUTEX);
    if (!ready || GetLastError() == ERROR_ALREADY_EXISTS)
        return 4;
    SetTimer(g_control, kLivenessTimer, kLivenessMs, nullptr);
    MSG msg;
    // The comparison with 0 ends the loop on WM_QUIT and also on the -1 that GetMessageW returns
    // for an error.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
