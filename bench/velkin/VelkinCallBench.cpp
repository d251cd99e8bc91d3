// Named calls to Velkin against a plain COM out-of-process server doing the same on this machine, in
// one run: the time from starting the server to holding its first object; round trips per second of a
// small call with one by-reference result, alone and while another client floods the server; and a
// burst of clients started together, each reaching the server and making one call. Medians of several
// runs; the ratios are Velkin over COM.
//   velkin_call_bench.exe [runs] [calls per run] [clients per burst]
// Started with "--com-server" this program is the COM server (registered for the run only); with
// "--burst-client" one client of a burst, with "--flood" the flooding client.
#include <windows.h>
#include <ole2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "BenchTiming.h"
#include "OPCallRawClient.h"
#include "atl/ComPtr.h"
#include "mirrane/JvOPCall.h"
#include "mirrane/JvOPCallObject.h"
#include "velkin/VelkinProtocol.h"

namespace {

// {6E1C0B7A-3D52-4A8E-9F41-7B2C5D8E0A13}
const CLSID kBenchServer = {0x6E1C0B7A, 0x3D52, 0x4A8E, {0x9F, 0x41, 0x7B, 0x2C, 0x5D, 0x8E, 0x0A, 0x13}};
const wchar_t kBenchServerKey[] = L"CLSID\\{6E1C0B7A-3D52-4A8E-9F41-7B2C5D8E0A13}";

LONG g_objects = 0;

// The COM server's object: dispatch id 1 writes 42 into its by-reference argument.
class CBenchObject final : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) {
            delete this;
            if (InterlockedDecrement(&g_objects) == 0) PostQuitMessage(0);
        }
        return ULONG(left);
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id != 1 || !p || p->cArgs != 1 || p->rgvarg[0].vt != (VT_BYREF | VT_I4)) return E_INVALIDARG;
        *p->rgvarg[0].plVal = 42;
        return S_OK;
    }

private:
    LONG m_refs = 0;
};

class CBenchFactory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        InterlockedIncrement(&g_objects);
        atl::CComPtr<CBenchObject> object(new CBenchObject());
        return object->QueryInterface(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

int RunComServer()
{
    CoInitialize(nullptr);
    static CBenchFactory factory;
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(kBenchServer, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
        return 2;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    CoRevokeClassObject(cookie);
    CoUninitialize();
    return 0;
}

std::wstring OwnPath()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

bool RegisterComServer()
{
    HKEY key;
    std::wstring sub = std::wstring(kBenchServerKey) + L"\\LocalServer32";
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)) return false;
    std::wstring command = L"\"" + OwnPath() + L"\" --com-server";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   DWORD((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return true;
}

void UnregisterComServer() { RegDeleteTreeW(HKEY_CLASSES_ROOT, kBenchServerKey); }

struct Figures {
    double startMs = 0;
    double callsPerSecond = 0;
    double floodedPerSecond = 0;  // while another client floods the server
    double burstMs = 0;           // from the start signal until every client of the burst ended
    int burstFailed = 0;
};

std::wstring EventName(const wchar_t* what, DWORD pid)
{
    return std::wstring(L"Local\\VelkinBench.") + what + L"." + std::to_wstring(pid);
}

bool StartSelf(const std::wstring& args, PROCESS_INFORMATION* pi)
{
    std::wstring program = OwnPath();
    std::wstring line = L"\"" + program + L"\" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    return CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != 0;
}

void EndStarted(PROCESS_INFORMATION& pi)
{
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

// One call of the server's own kind: Velkin's control window (a failure without a control, after the
// whole round trip), the COM object's dispatch id 1.
bool OneVelkinCall(CJvOPCallObjectBase& container)
{
    LONG value = 0;
    VARIANT arg;
    arg.vt = VT_BYREF | VT_I4;
    arg.plVal = &value;
    return SendToVelkin<kCallGetControlWin>(container, arg) != JV_E_OPCALL_DISCONNECTED;
}

bool OneComCall(IDispatch* object)
{
    LONG value = 0;
    VARIANT arg;
    arg.vt = VT_BYREF | VT_I4;
    arg.plVal = &value;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    return SUCCEEDED(object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr)) && value == 42;
}

// A client of a burst: says it is ready, waits for the start, reaches the server and makes one call.
int RunBurstClient(bool velkin, DWORD parent)
{
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, EventName(L"go", parent).c_str());
    HANDLE ready = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, EventName(L"ready", parent).c_str());
    if (!go || !ready) return 2;
    if (!velkin) CoInitialize(nullptr);
    ReleaseSemaphore(ready, 1, nullptr);
    if (WaitForSingleObject(go, 60000) != WAIT_OBJECT_0) return 3;
    if (velkin) {
        atl::CComPtr<CJvOPCallObjectBase> container(new CJvOPCallObjectBase(true));
        if (!UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, container)) return 5;
        return OneVelkinCall(*container) ? 0 : 6;
    }
    atl::CComPtr<IDispatch> object;
    if (FAILED(CoCreateInstance(kBenchServer, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&object)))) return 5;
    return OneComCall(object) ? 0 : 6;
}

// Calls the server as fast as it can until the parent's stop event: Velkin with eight calls in flight
// over a raw connection (the most a peer can push), COM with one call after the other (all a COM
// client can). Says so once it floods.
int RunFlood(bool velkin, DWORD parent)
{
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, EventName(L"stop", parent).c_str());
    HANDLE flooding = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(L"flooding", parent).c_str());
    if (!stop || !flooding) return 2;
    const DWORD kLimitMs = 120000;
    const DWORD start = GetTickCount();
    if (!velkin) {
        CoInitialize(nullptr);
        atl::CComPtr<IDispatch> object;
        if (FAILED(CoCreateInstance(kBenchServer, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&object)))) return 5;
        for (int n = 0; WaitForSingleObject(stop, 0) == WAIT_TIMEOUT && GetTickCount() - start < kLimitMs; ++n) {
            if (!OneComCall(object)) return 6;
            if (n == 100) SetEvent(flooding);
        }
        return 0;
    }
    CRawOPClient client;
    if (!client.Connect(VELKIN_CLIENT_ID)) return 4;
    std::vector<BYTE> body;
    if (!client.Write(RawCreate(1, CLSID_VelkinContainer)) || !client.Read(&body) || RawField(body, 0) != kRawCreated)
        return 5;
    const DWORD container = RawField(body, 3);
    DWORD seq = 2;
    for (int n = 0; WaitForSingleObject(stop, 0) == WAIT_TIMEOUT && GetTickCount() - start < kLimitMs; ++n) {
        const int kInFlight = 8;
        for (int i = 0; i < kInFlight; ++i)
            if (!client.Write(RawCallWithOneOut(seq++, container, L"GetControlWin"))) return 6;
        for (int i = 0; i < kInFlight; ++i)
            if (!client.Read(&body)) return 6;
        if (n == 100) SetEvent(flooding);
    }
    return 0;
}

// Round trips per second of the call while a flooding client of this kind runs.
template <class OneCall>
bool Flooded(bool velkin, int calls, OneCall one, double* perSecond)
{
    const DWORD me = GetCurrentProcessId();
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, EventName(L"stop", me).c_str());
    HANDLE flooding = CreateEventW(nullptr, TRUE, FALSE, EventName(L"flooding", me).c_str());
    PROCESS_INFORMATION pi = {};
    bool ok = StartSelf(std::wstring(velkin ? L"--flood velkin " : L"--flood com ") + std::to_wstring(me), &pi);
    if (ok) {
        HANDLE both[2] = {flooding, pi.hProcess};
        ok = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
    }
    if (ok) {
        double t = BenchNow();
        for (int i = 0; i < calls && ok; ++i) ok = one();
        *perSecond = calls / (BenchNow() - t);
        ok = ok && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;  // it flooded throughout
    }
    SetEvent(stop);
    if (pi.hProcess) EndStarted(pi);
    CloseHandle(stop);
    CloseHandle(flooding);
    return ok;
}

// Clients started together (each waits for the start signal), then the time until all ended.
bool Burst(bool velkin, int clients, Figures* out)
{
    const DWORD me = GetCurrentProcessId();
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, EventName(L"go", me).c_str());
    HANDLE ready = CreateSemaphoreW(nullptr, 0, clients, EventName(L"ready", me).c_str());
    std::vector<PROCESS_INFORMATION> started;
    bool ok = go && ready;
    for (int i = 0; i < clients && ok; ++i) {
        PROCESS_INFORMATION pi = {};
        ok = StartSelf(std::wstring(L"--burst-client ") + (velkin ? L"velkin " : L"com ") + std::to_wstring(me), &pi);
        if (ok) started.push_back(pi);
    }
    for (int i = 0; i < clients && ok; ++i) ok = WaitForSingleObject(ready, 60000) == WAIT_OBJECT_0;
    double t = BenchNow();
    SetEvent(go);
    out->burstFailed = 0;
    for (PROCESS_INFORMATION& pi : started) {
        DWORD code = 1;
        if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0 || !GetExitCodeProcess(pi.hProcess, &code) || code)
            ++out->burstFailed;
    }
    out->burstMs = (BenchNow() - t) * 1000;
    for (PROCESS_INFORMATION& pi : started) EndStarted(pi);
    if (go) CloseHandle(go);
    if (ready) CloseHandle(ready);
    return ok;
}

bool ComRun(int calls, int clients, Figures* out)
{
    double t0 = BenchNow();
    atl::CComPtr<IDispatch> object;
    HRESULT hr = CoCreateInstance(kBenchServer, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&object));
    if (FAILED(hr) || !object) {
        printf("the COM server's object: 0x%08lx\n", (unsigned long)hr);
        return false;
    }
    out->startMs = (BenchNow() - t0) * 1000;
    LONG value = 0;
    VARIANT arg;
    arg.vt = VT_BYREF | VT_I4;
    arg.plVal = &value;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    double t1 = BenchNow();
    for (int i = 0; i < calls; ++i) {
        value = 0;
        if (FAILED(object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr)) || value != 42)
            return false;
    }
    out->callsPerSecond = calls / (BenchNow() - t1);
    // The object held keeps the server up for the flood and the burst, as Velkin's client keeps Velkin.
    IDispatch* held = object;  // borrowed from object
    if (!Flooded(false, calls, [&] { return OneComCall(held); }, &out->floodedPerSecond)) return false;
    if (!Burst(false, clients, out)) return false;
    object.Release();
    Sleep(300);  // the server ends with its last object
    return true;
}

bool VelkinRun(int calls, int clients, Figures* out)
{
    std::wstring folder = OwnPath();
    folder = folder.substr(0, folder.find_last_of(L'\\'));
    std::wstring program = folder + L"\\" VELKIN_PROGRAM_FILE;
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    double t0 = BenchNow();
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    bool ok = false;
    {
        while (VelkinMutexExists(VELKIN_HOST_READY_MUTEX) != kVelkinMutexPresent &&
               WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT) {
        }
        UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, program.c_str(), pi.dwProcessId);
        atl::CComPtr<CJvOPCallObjectBase> container(new CJvOPCallObjectBase(true));
        if (UtilOPCall::JvCreateObject(VELKIN_CLIENT_ID, VELKIN_CONTAINER_CLASS_TEXT, container)) {
            out->startMs = (BenchNow() - t0) * 1000;
            LONG value = 0;
            VARIANT arg;
            double t1 = BenchNow();
            ok = true;
            for (int i = 0; i < calls && ok; ++i) {
                arg.vt = VT_BYREF | VT_I4;
                arg.plVal = &value;
                // Without a control the answer is a failure, after the whole round trip.
                ok = SendToVelkin<kCallGetControlWin>(*container, arg) != JV_E_OPCALL_DISCONNECTED;
            }
            out->callsPerSecond = calls / (BenchNow() - t1);
            CJvOPCallObjectBase* held = container;  // borrowed from container
            ok = ok && Flooded(true, calls, [&] { return OneVelkinCall(*held); }, &out->floodedPerSecond) &&
                 Burst(true, clients, out);
        }
    }
    TerminateProcess(pi.hProcess, 0);  // the Velkin this run started
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    UtilOPCall::ExpectPeer(VELKIN_CLIENT_ID, nullptr, 0);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "--com-server") == 0) return RunComServer();
    if (argc >= 4 && strcmp(argv[1], "--burst-client") == 0)
        return RunBurstClient(strcmp(argv[2], "velkin") == 0, DWORD(strtoul(argv[3], nullptr, 10)));
    if (argc >= 4 && strcmp(argv[1], "--flood") == 0)
        return RunFlood(strcmp(argv[2], "velkin") == 0, DWORD(strtoul(argv[3], nullptr, 10)));
    int runs = argc >= 2 ? atoi(argv[1]) : 5;
    int calls = argc >= 3 ? atoi(argv[2]) : 2000;
    int clients = argc >= 4 ? atoi(argv[3]) : 100;
    if (runs < 1 || calls < 1 || clients < 1) return 1;
    CoInitialize(nullptr);
    if (!RegisterComServer()) {
        printf("cannot register the COM server\n");
        return 1;
    }
    HANDLE alive = CreateMutexW(nullptr, TRUE, VELKIN_CLIENT_ALIVE_MUTEX);
    std::vector<double> vStart, vRate, cStart, cRate, vFlood, cFlood, vBurst, cBurst;
    int vFailed = 0, cFailed = 0;
    for (int r = 0; r < runs; ++r) {
        Figures v, c;
        // Alternated, so both see the same machine.
        bool velkin = VelkinRun(calls, clients, &v);
        bool com = velkin && ComRun(calls, clients, &c);
        if (!velkin || !com) {
            printf("run %d failed: %s\n", r + 1, velkin ? "the COM server" : "Velkin");
            UnregisterComServer();
            return 1;
        }
        printf("run %d: velkin start %.1f ms, %.0f calls/s, %.0f flooded, burst %.0f ms (%d failed); "
               "com start %.1f ms, %.0f calls/s, %.0f flooded, burst %.0f ms (%d failed)\n",
               r + 1, v.startMs, v.callsPerSecond, v.floodedPerSecond, v.burstMs, v.burstFailed, c.startMs,
               c.callsPerSecond, c.floodedPerSecond, c.burstMs, c.burstFailed);
        vStart.push_back(v.startMs);
        vRate.push_back(v.callsPerSecond);
        cStart.push_back(c.startMs);
        cRate.push_back(c.callsPerSecond);
        vFlood.push_back(v.floodedPerSecond);
        cFlood.push_back(c.floodedPerSecond);
        vBurst.push_back(v.burstMs);
        cBurst.push_back(c.burstMs);
        vFailed += v.burstFailed;
        cFailed += c.burstFailed;
    }
    UnregisterComServer();
    CloseHandle(alive);
    double vs = BenchMedian(vStart), cs = BenchMedian(cStart), vr = BenchMedian(vRate), cr = BenchMedian(cRate);
    printf("| measure (median of %d) | Velkin | COM server | Velkin / COM |\n|---|---|---|---|\n", runs);
    printf("| start to first object, ms | %.1f | %.1f | %.2f |\n", vs, cs, cs > 0 ? vs / cs : 0);
    printf("| round trips per second | %.0f | %.0f | %.2f |\n", vr, cr, cr > 0 ? vr / cr : 0);
    double vf = BenchMedian(vFlood), cf = BenchMedian(cFlood), vb = BenchMedian(vBurst), cb = BenchMedian(cBurst);
    printf("| round trips per second, one client flooding | %.0f | %.0f | %.2f |\n", vf, cf, cf > 0 ? vf / cf : 0);
    printf("| burst of %d clients, ms until all served | %.0f | %.0f | %.2f |\n", clients, vb, cb, cb > 0 ? vb / cb : 0);
    printf("| clients of the bursts refused or failed | %d | %d | |\n", vFailed, cFailed);
    CoUninitialize();
    return 0;
}
