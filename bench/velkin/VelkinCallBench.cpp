// Named calls to Velkin against a plain COM out-of-process server doing the same on this machine, in
// one run: the time from starting the server to holding its first object, and round trips per second
// of a small call with one by-reference result. Medians of several runs; the ratios are Velkin over COM.
//   velkin_call_bench.exe [runs] [calls per run]
// Started with "--com-server" this program is the COM server (registered for the run only).
#include <windows.h>
#include <ole2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "BenchTiming.h"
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
};

bool ComRun(int calls, Figures* out)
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
    object.Release();
    Sleep(300);  // the server ends with its last object
    return true;
}

bool VelkinRun(int calls, Figures* out)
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
    int runs = argc >= 2 ? atoi(argv[1]) : 5;
    int calls = argc >= 3 ? atoi(argv[2]) : 2000;
    if (runs < 1 || calls < 1) return 1;
    CoInitialize(nullptr);
    if (!RegisterComServer()) {
        printf("cannot register the COM server\n");
        return 1;
    }
    HANDLE alive = CreateMutexW(nullptr, TRUE, VELKIN_CLIENT_ALIVE_MUTEX);
    std::vector<double> vStart, vRate, cStart, cRate;
    for (int r = 0; r < runs; ++r) {
        Figures v, c;
        // Alternated, so both see the same machine.
        bool velkin = VelkinRun(calls, &v);
        bool com = velkin && ComRun(calls, &c);
        if (!velkin || !com) {
            printf("run %d failed: %s\n", r + 1, velkin ? "the COM server" : "Velkin");
            UnregisterComServer();
            return 1;
        }
        printf("run %d: velkin start %.1f ms, %.0f calls/s; com start %.1f ms, %.0f calls/s\n", r + 1, v.startMs,
               v.callsPerSecond, c.startMs, c.callsPerSecond);
        vStart.push_back(v.startMs);
        vRate.push_back(v.callsPerSecond);
        cStart.push_back(c.startMs);
        cRate.push_back(c.callsPerSecond);
    }
    UnregisterComServer();
    CloseHandle(alive);
    double vs = BenchMedian(vStart), cs = BenchMedian(cStart), vr = BenchMedian(vRate), cr = BenchMedian(cRate);
    printf("| measure (median of %d) | Velkin | COM server | Velkin / COM |\n|---|---|---|---|\n", runs);
    printf("| start to first object, ms | %.1f | %.1f | %.2f |\n", vs, cs, cs > 0 ? vs / cs : 0);
    printf("| round trips per second | %.0f | %.0f | %.2f |\n", vr, cr, cr > 0 ? vr / cr : 0);
    CoUninitialize();
    return 0;
}
