#include "VelkinTestSupport.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "OPCallRawClient.h"
#include "mirrane/JvOPCall.h"
#include "velkin/VelkinProtocol.h"

std::wstring BinFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path);
    return s.substr(0, s.find_last_of(L'\\'));
}

std::wstring VelkinPath() { return BinFolder() + L"\\" VELKIN_PROGRAM_FILE; }

bool CStartedProcess::Start(const std::wstring& program, const std::wstring& args)
{
    Stop();
    std::wstring line = L"\"" + program + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    return CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
}

bool CStartedProcess::StartHelper(const std::wstring& args)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return Start(exe, L"--helper " + args);
}

long CStartedProcess::WaitExit(DWORD ms)
{
    if (!pi.hProcess || WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return long(code);
}

void CStartedProcess::Stop()
{
    if (!pi.hProcess) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    pi = {};
}

bool MutexExists(LPCWSTR name) { return VelkinMutexExists(name) == kVelkinMutexPresent; }

bool WaitForMutex(LPCWSTR name, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!MutexExists(name)) {
        if (GetTickCount() - start > ms) return false;
        Sleep(100);
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

CClientAlive::CClientAlive() { handle = CreateMutexW(nullptr, TRUE, VELKIN_CLIENT_ALIVE_MUTEX); }

void CClientAlive::Release()
{
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

HRESULT CallWithNumbers(CJvOPCallObjectBase* proxy, LPCWSTR name, std::initializer_list<LONG> numbers)
{
    std::vector<VARIANT> args;
    for (LONG n : numbers) {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = n;
        args.push_back(v);
    }
    return proxy->Send(name, int(args.size()), args.empty() ? nullptr : args.data());
}

HRESULT Navigate2(CJvOPCallObjectBase* browser, LPCWSTR url)
{
    VARIANT target[5];
    VARIANT args[5];
    for (int i = 0; i < 5; ++i) {
        VariantInit(&target[i]);
        args[i].vt = VT_BYREF | VT_VARIANT;
        args[i].pvarVal = &target[i];
    }
    target[0].vt = VT_BSTR;
    target[0].bstrVal = SysAllocString(url);
    HRESULT hr = browser->Send(L"Navigate2", 5, args);
    for (VARIANT& v : target) VariantClear(&v);
    return hr;
}

namespace {

const wchar_t kBrowserClassText[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// "CreateObj" of the browser control in the window, at its origin.
HRESULT CreateBrowserIn(CJvOPCallObjectBase* container, HWND window)
{
    VARIANT a[6];
    for (int i = 0; i < 5; ++i) {
        a[i].vt = VT_I4;
        a[i].lVal = 0;
    }
    a[0].lVal = LONG(reinterpret_cast<UINT_PTR>(window));
    a[5].vt = VT_BSTR;
    a[5].bstrVal = SysAllocString(kBrowserClassText);
    HRESULT hr = container->Send(L"CreateObj", 6, a);
    SysFreeString(a[5].bstrVal);
    return hr;
}

// A client that starts Velkin the way Fq does, makes a container with a browser in its own window and
// then ends without any teardown.
int AbruptClient()
{
    HANDLE alive = CreateMutexW(nullptr, TRUE, VELKIN_CLIENT_ALIVE_MUTEX);
    if (!alive) return 2;
    if (!MutexExists(VELKIN_HOST_INSTANCE_MUTEX)) {
        std::wstring folder = BinFolder();
        if (reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", VELKIN_PROGRAM_FILE, L"", folder.c_str(),
                                                    SW_HIDE)) <= 32)
            return 3;
    }
    if (!WaitForMutex(VELKIN_HOST_READY_MUTEX, 15000)) return 4;
    atl::CComPtr<CJvOPCallObjectBase> container(new CJvOPCallObjectBase(true));
    if (!UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, container)) return 5;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    if (FAILED(CreateBrowserIn(container, window))) return 6;
    ExitProcess(0);  // no teardown: handles and the connection go with the process
}

// Holds Velkin's channel name until its parent ends.
int SquatChannel(DWORD parentPid)
{
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parentPid);
    if (!parent || !UtilOPCall::Init(VELKIN_CLIENT_ID)) return 2;
    for (;;) {
        if (MsgWaitForMultipleObjects(1, &parent, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) return 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

// Answers of 1 MiB to calls Velkin never made, count of them, connecting again whenever Velkin cuts
// the connection.
int FloodUnaskedAnswers(DWORD count)
{
    std::vector<BYTE> answer;
    CRawOPClient client;
    bool connected = false;
    for (DWORD sent = 0, tries = 0; sent < count; ++tries) {
        if (tries > count * 50) return 2;
        if (!connected && !(connected = client.Connect(VELKIN_CLIENT_ID))) {
            Sleep(10);  // the connection Velkin cut may not have been seen to end yet
            continue;
        }
        answer = RawUnaskedAnswer(0x7000000u + sent, 1024 * 1024);
        if (client.Write(answer)) {
            ++sent;
        } else {
            connected = false;
        }
    }
    return 0;
}

// Answers for every call number Velkin may give its calls to other clients, each writing TRUE into
// argument 6 (the cancel flag of "BeforeNavigate2"); then a round trip, so they were all read.
int ForgeAnswers()
{
    CRawOPClient client;
    if (!client.Connect(VELKIN_CLIENT_ID)) return 2;
    for (DWORD seq = 1; seq <= 20000; ++seq)
        if (!client.Write(RawForgedAnswer(seq, 5, VT_BOOL, WORD(VARIANT_TRUE)))) return 0;
    std::vector<BYTE> body;
    client.Write(RawFrame(kRawCall).U32(20001).U32(0x13572468u).Text(L"Stop").U32(0).Done());
    client.Read(&body);
    return 0;
}

// Six calls whose answers are 2 MiB each, then it never reads again; the parent's event says they went.
int NeverRead(DWORD parentPid)
{
    CRawOPClient client;
    if (!client.Connect(VELKIN_CLIENT_ID)) return 2;
    for (DWORD seq = 1; seq <= 6; ++seq)
        if (!client.Write(RawBigCall(seq, 0x13572468u, L"Stop", 1024 * 1024))) break;  // cut off already
    HANDLE sent = OpenEventW(EVENT_MODIFY_STATE, FALSE, SentEventName(parentPid).c_str());
    if (sent) SetEvent(sent);
    Sleep(INFINITE);
    return 0;
}

// A raw client greeted by Velkin, retried while Velkin's pipe is busy or between instances.
bool ConnectRaw(CRawOPClient& client)
{
    for (int i = 0; i < 50; ++i) {
        if (client.Connect(VELKIN_CLIENT_ID)) return true;
        Sleep(20);
    }
    return false;
}

// Exit codes of the peers that send more than Velkin should take: 0 once Velkin cut them off, 3 when it
// still had not after kPeerLimitMs.
const DWORD kPeerLimitMs = 40000;

// Call frames of the largest size the channel takes, written without ever reading an answer.
int SendBigCalls()
{
    CRawOPClient client;
    if (!ConnectRaw(client)) return 2;
    // The call's name, count and argument types take 28 bytes besides the text.
    const DWORD chars = (JV_OPCALL_MAX_FRAME - 40) / 2;
    std::vector<BYTE> call = RawBigCall(1, 0x13572468u, L"Stop", chars);
    DWORD start = GetTickCount();
    for (DWORD seq = 1; GetTickCount() - start < kPeerLimitMs; ++seq) {
        memcpy(call.data() + 8, &seq, 4);
        if (!client.Write(call)) return 0;
    }
    return 3;
}

// A frame header that promises the largest frame, a few bytes of it, then nothing.
int SendHeaderAndGoSilent()
{
    CRawOPClient client;
    if (!ConnectRaw(client)) return 2;
    RawFrame f(kRawCall);
    f.U32(1).U32(0x13572468u);
    std::vector<BYTE> head = f.b;
    DWORD length = JV_OPCALL_MAX_FRAME;
    memcpy(head.data(), &length, 4);
    if (!client.Write(head)) return 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kPeerLimitMs; Sleep(100))
        if (!client.StillOpen()) return 0;
    return 3;
}

// A small call written one byte every 100 ms.
int DripACall()
{
    CRawOPClient client;
    if (!ConnectRaw(client)) return 2;
    RawFrame f(kRawCall);
    f.U32(1).U32(0x13572468u).Text(L"Stop").U32(0).Pad(4096);
    const std::vector<BYTE>& call = f.Done();
    DWORD start = GetTickCount();
    for (size_t i = 0; i < call.size() && GetTickCount() - start < kPeerLimitMs; ++i) {
        if (!client.Write(std::vector<BYTE>(1, call[i]))) return 0;
        Sleep(100);
    }
    return 3;
}

// Makes a container over a raw connection and keeps eight small calls to it in flight, reading each
// answer, until Velkin is gone (0) or 90 s passed (3).
int Chatter()
{
    CRawOPClient client;
    if (!ConnectRaw(client)) return 2;
    std::vector<BYTE> body;
    if (!client.Write(RawCreate(1, CLSID_VelkinContainer)) || !client.Read(&body) ||
        RawField(body, 0) != kRawCreated || FAILED(HRESULT(RawField(body, 2))))
        return 4;
    const DWORD container = RawField(body, 3);
    const int kInFlight = 8;
    DWORD seq = 2;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 90000;) {
        for (int i = 0; i < kInFlight; ++i)
            if (!client.Write(RawCallWithOneOut(seq++, container, L"GetControlWin"))) return 0;
        for (int i = 0; i < kInFlight; ++i)
            if (!client.Read(&body)) return 0;
    }
    return 3;
}

// One of many clients that start together: waits for the parent's event, then makes a container and
// closes it through the channel as Fq does.
int BurstClient(DWORD parentPid)
{
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, BurstEventName(parentPid).c_str());
    HANDLE ready = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, BurstReadyName(parentPid).c_str());
    if (!go || !ready || !ReleaseSemaphore(ready, 1, nullptr)) return 2;
    if (WaitForSingleObject(go, 60000) != WAIT_OBJECT_0) return 2;
    atl::CComPtr<CJvOPCallObjectBase> container(new CJvOPCallObjectBase(true));
    if (!UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, container)) return 5;
    return container->Send(L"Close", 0, nullptr) == S_FALSE ? 0 : 6;
}

BOOL CALLBACK PressOkOfBox(HWND w, LPARAM)
{
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (wcscmp(cls, L"#32770") == 0) PostMessageW(w, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Closes the message box of this thread that the timer was set for.
VOID CALLBACK CloseBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    EnumThreadWindows(GetCurrentThreadId(), &PressOkOfBox, 0);
}

// A host's browser-event receiver whose first before-navigate listener shows a message box for busyMs;
// the parent's events say when it starts and ends.
class CBusyEvents : public CJvOPCallObjectBase {
public:
    CBusyEvents(DWORD busyMs, DWORD parentPid) : CJvOPCallObjectBase(false), m_busyMs(busyMs)
    {
        m_busy = OpenEventW(EVENT_MODIFY_STATE, FALSE, BusyEventName(parentPid, true).c_str());
        m_free = OpenEventW(EVENT_MODIFY_STATE, FALSE, BusyEventName(parentPid, false).c_str());
    }
    ~CBusyEvents() override
    {
        if (m_busy) CloseHandle(m_busy);
        if (m_free) CloseHandle(m_free);
    }
    STDMETHODIMP OnCall(LPCWSTR name, int count, VARIANT* args) override
    {
        std::wstring n(name ? name : L"");
        if (n == L"Release") {
            DropChannel();
            return S_OK;
        }
        if (n != L"BeforeNavigate2" || count != 6 || args[1].vt != VT_BSTR || !args[1].bstrVal) return S_OK;
        std::wstring url(args[1].bstrVal);
        if (url.find(L"busy") != std::wstring::npos && !m_wasBusy) {
            m_wasBusy = true;
            if (m_busy) SetEvent(m_busy);
            SetTimer(nullptr, 0, m_busyMs, &CloseBox);
            MessageBoxW(nullptr, L"busy", L"host", MB_OK);
            if (m_free) SetEvent(m_free);
        }
        arrived.push_back(url);
        return S_OK;
    }
    bool Arrived(const std::wstring& url) const
    {
        for (const std::wstring& u : arrived)
            if (u == url) return true;
        return false;
    }
    std::vector<std::wstring> arrived;

private:
    DWORD m_busyMs;
    HANDLE m_busy = nullptr;
    HANDLE m_free = nullptr;
    bool m_wasBusy = false;
};

// A host whose before-navigate listener is busy in a message box for busyMs, and which then checks that
// it still has its browser and its events: exit 0 when it does.
int BusyHost(DWORD busyMs, DWORD parentPid)
{
    CClientAlive alive;
    if (!WaitForMutex(VELKIN_HOST_READY_MUTEX, 15000)) return 2;
    atl::CComPtr<CJvOPCallObjectBase> container(new CJvOPCallObjectBase(true));
    if (!UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, container)) return 3;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HRESULT hr = CreateBrowserIn(container, window);
    LONG id = 0;
    VARIANT get[2] = {{}, {}};
    get[0].vt = VT_BSTR;
    get[0].bstrVal = SysAllocString(kBrowserClassText);
    get[1].vt = VT_BYREF | VT_I4;
    get[1].plVal = &id;
    if (SUCCEEDED(hr)) hr = container->Send(L"Active", 0, nullptr);
    if (SUCCEEDED(hr)) hr = container->Send(L"GetObject", 2, get);
    SysFreeString(get[0].bstrVal);
    if (FAILED(hr)) return 4;
    atl::CComPtr<CJvOPCallObjectBase> browser(new CJvOPCallObjectBase(true));
    atl::CComPtr<CBusyEvents> events(new CBusyEvents(busyMs, parentPid));
    if (FAILED(browser->BindTo(VELKIN_CLIENT_ID, DWORD(id))) || !UtilOPCall::JvRegisterObjcet(events) ||
        FAILED(CallWithNumbers(browser, L"SetWebBrowserEvents", {LONG(events->Id())})))
        return 5;
    const wchar_t kBusy[] = L"http://127.0.0.1:9/busy-host", kAfter[] = L"http://127.0.0.1:9/after-busy";
    if (FAILED(Navigate2(browser, kBusy))) return 6;
    if (!PumpUntil([&] { return events->Arrived(kBusy); }, busyMs + 30000)) return 7;
    // The browser is still there, its window in this host's window, and its events still come.
    LONG control = 0;
    VARIANT out;
    out.vt = VT_BYREF | VT_I4;
    out.plVal = &control;
    if (FAILED(container->Send(L"GetControlWin", 1, &out)) || !IsWindow(HWND(INT_PTR(control)))) return 8;
    if (FAILED(Navigate2(browser, kAfter))) return 9;
    if (!PumpUntil([&] { return events->Arrived(kAfter); }, 30000)) return 10;
    CallWithNumbers(browser, L"SetWebBrowserEvents", {0});
    container->Send(L"Close", 0, nullptr);
    DestroyWindow(window);
    return 0;
}

} // namespace

std::wstring BurstEventName(DWORD pid) { return L"Local\\VelkinTest.burst." + std::to_wstring(pid); }
std::wstring BurstReadyName(DWORD pid) { return L"Local\\VelkinTest.burstready." + std::to_wstring(pid); }

std::wstring BusyEventName(DWORD pid, bool busy)
{
    return (busy ? L"Local\\VelkinTest.busy." : L"Local\\VelkinTest.free.") + std::to_wstring(pid);
}

std::wstring SentEventName(DWORD pid) { return L"Local\\VelkinTest.sent." + std::to_wstring(pid); }

int RunHelper(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[2], "abrupt") == 0) return AbruptClient();
    if (argc >= 5 && strcmp(argv[2], "busy") == 0)
        return BusyHost(DWORD(strtoul(argv[3], nullptr, 10)), DWORD(strtoul(argv[4], nullptr, 10)));
    if (argc >= 4 && strcmp(argv[2], "flood") == 0) return FloodUnaskedAnswers(DWORD(strtoul(argv[3], nullptr, 10)));
    if (argc >= 3 && strcmp(argv[2], "forge") == 0) return ForgeAnswers();
    if (argc >= 4 && strcmp(argv[2], "noread") == 0) return NeverRead(DWORD(strtoul(argv[3], nullptr, 10)));
    if (argc >= 4 && strcmp(argv[2], "squat") == 0) return SquatChannel(DWORD(strtoul(argv[3], nullptr, 10)));
    if (argc >= 3 && strcmp(argv[2], "bigcalls") == 0) return SendBigCalls();
    if (argc >= 3 && strcmp(argv[2], "silent") == 0) return SendHeaderAndGoSilent();
    if (argc >= 3 && strcmp(argv[2], "drip") == 0) return DripACall();
    if (argc >= 3 && strcmp(argv[2], "chatter") == 0) return Chatter();
    if (argc >= 4 && strcmp(argv[2], "burst") == 0) return BurstClient(DWORD(strtoul(argv[3], nullptr, 10)));
    return 1;
}
