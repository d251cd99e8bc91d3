// A small in-process COM server built on the COM layer, for the layer's tests: a dual scriptable
// class, a class whose ProgIDs are one text, and a class whose registration fails on request.
#include <windows.h>

#include "AtlTestServer.h"
#include "AtlTestServerApi.h"
#include "atl/ComLayer.h"

using namespace atl;

namespace {

// Set through AtlTestSetRegisterFailure and read in CFqAtlFlaky::UpdateRegistry. While it is true
// that class refuses to register, but unregistering still goes through.
bool g_failRegister = false;
// Thread locale seen by the latest CFqAtlFlaky::UpdateRegistry call, 0 until the first one;
// AtlTestLastRegistryLocale hands it to the tests.
LCID g_registryLocale = 0;

void AppendEvent(LPCWSTR event)
{
    // The read takes up to 256 characters with the terminator, which leaves the other half of the
    // buffer for the event that lstrcatW adds. An unset variable gives an empty text, so the first
    // event starts the list: "main+;" and then "term;" make "main+;term;".
    wchar_t text[512] = L"";
    ::GetEnvironmentVariableW(FQATL_EVENTS_VARIABLE, text, 256);
    ::lstrcatW(text, event);
    ::SetEnvironmentVariableW(FQATL_EVENTS_VARIABLE, text);
}

void CALLBACK OnModuleTerm(DWORD_PTR) { AppendEvent(L"term;"); }

}  // namespace

class CFqAtlCalc : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CFqAtlCalc, &CLSID_FqAtlCalc>,
                   public IDispatchImpl<IFqAtlCalc, &IID_IFqAtlCalc, &LIBID_FqAtlTestLib> {
public:
    DECLARE_REGISTRY(FQATL_CALC_PROGID, FQATL_CALC_VIPROGID, L"CFqAtlCalc Object")

    BEGIN_COM_MAP(CFqAtlCalc)
        COM_INTERFACE_ENTRY(IFqAtlCalc)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static void WINAPI ObjectMain(bool starting) { AppendEvent(starting ? L"main+;" : L"main-;"); }

    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) override
    {
        if (!sum)
            return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
    STDMETHOD(Join)(BSTR a, BSTR b, BSTR* joined) override
    {
        if (!joined)
            return E_POINTER;
        // A null BSTR means an empty string in COM: a null first text becomes L"", and for a null
        // second one SysStringLen gives 0. Detach passes ownership to the caller, who frees the
        // string; on failure the caller gets null along with the error.
        CComBSTR text(a ? a : L"");
        HRESULT hr = text.Append(b, ::SysStringLen(b));
        *joined = SUCCEEDED(hr) ? text.Detach() : nullptr;
        return hr;
    }
    STDMETHOD(get_Name)(BSTR* name) override { return m_name.CopyTo(name); }
    STDMETHOD(put_Name)(BSTR name) override
    {
        m_name = name;
        return S_OK;
    }
    STDMETHOD(Echo)(VARIANT value, VARIANT* copy) override
    {
        if (!copy)
            return E_POINTER;
        ::VariantInit(copy);
        // VariantCopy clears its target first, so the VariantInit above must come before it: an
        // out parameter may arrive holding garbage, which would otherwise be freed as if it were a
        // value.
        return ::VariantCopy(copy, &value);
    }
    STDMETHOD(Self)(IDispatch** self) override
    {
        return QueryInterface(IID_IDispatch, reinterpret_cast<void**>(self));
    }
    STDMETHOD(IsSame)(IUnknown* other, VARIANT_BOOL* same) override
    {
        if (!same)
            return E_POINTER;
        *same = VARIANT_FALSE;
        if (!other)
            return S_OK;
        // COM guarantees a stable pointer per object only for IUnknown, so both sides are asked
        // for that interface before comparing. Comparing the incoming pointers directly could call
        // two interfaces of one object different.
        CComPtr<IUnknown> mine, theirs;
        QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
        *same = mine == theirs ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // DATE is a typedef of double, so the product is plain floating point: 1.5 scaled by 2.0 gives
    // 3.0.
    STDMETHOD(Scale)(DOUBLE value, DATE factor, DOUBLE* scaled) override
    {
        if (!scaled)
            return E_POINTER;
        *scaled = value * factor;
        return S_OK;
    }
    // The number becomes the result of the call itself: 0 is S_OK, 1 is S_FALSE and still a
    // success, and a negative value is a failure.
    STDMETHOD(Fail)(LONG code) override { return static_cast<HRESULT>(code); }
    STDMETHOD(Length)(LPCWSTR text, LONG* length) override
    {
        if (!length)
            return E_POINTER;
        *length = text ? ::lstrlenW(text) : 0;
        return S_OK;
    }

private:
    CComBSTR m_name;
};

class CFqAtlSame : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CFqAtlSame, &CLSID_FqAtlSame>,
                   public IPersist {
public:
    DECLARE_REGISTRY(FQATL_SAME_PROGID, FQATL_SAME_PROGID, L"CFqAtlSame Object")
    DECLARE_NOT_AGGREGATABLE(CFqAtlSame)

    BEGIN_COM_MAP(CFqAtlSame)
        COM_INTERFACE_ENTRY(IPersist)
    END_COM_MAP()

    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_FqAtlSame;
        return S_OK;
    }
};

class CFqAtlFlaky : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CFqAtlFlaky, &CLSID_FqAtlFlaky>,
                    public IPersist {
public:
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        // Recorded ahead of the failure check, so a refused registration leaves its locale too.
        g_registryLocale = ::GetThreadLocale();
        if (bRegister && g_failRegister)
            return E_ACCESSDENIED;
        return UpdateClassRegistry(GetObjectCLSID(), FQATL_FLAKY_PROGID, FQATL_FLAKY_VIPROGID,
                                   L"CFqAtlFlaky Object", L"apartment", bRegister);
    }

    BEGIN_COM_MAP(CFqAtlFlaky)
        COM_INTERFACE_ENTRY(IPersist)
    END_COM_MAP()

    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_FqAtlFlaky;
        return S_OK;
    }
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_FqAtlCalc, CFqAtlCalc)
    OBJECT_ENTRY(CLSID_FqAtlSame, CFqAtlSame)
    OBJECT_ENTRY(CLSID_FqAtlFlaky, CFqAtlFlaky)
END_OBJECT_MAP()

CComModule _Module(ObjectMap, &LIBID_FqAtlTestLib);

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        _Module.AddTermFunc(&OnModuleTerm, 0);
        // FALSE on attach makes the loader fail the load, so a module whose initialisation failed
        // is never left mapped for callers.
        return CComModule::IsInitFailed() ? FALSE : TRUE;
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) { return _Module.DllGetClassObject(clsid, riid, ppv); }
STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }
STDAPI DllRegisterServer() { return _Module.DllRegisterServer(); }
STDAPI DllUnregisterServer() { return _Module.DllUnregisterServer(); }

// Any nonzero value turns the failure on, and it stays on until a call with FALSE.
extern "C" void WINAPI AtlTestSetRegisterFailure(BOOL fail) { g_failRegister = fail != FALSE; }
extern "C" LCID WINAPI AtlTestLastRegistryLocale() { return g_registryLocale; }
extern "C" LONG WINAPI AtlTestLockCount() { return _Module.GetLockCount(); }
extern "C" BOOL WINAPI AtlTestIsInitFailed() { return CComModule::IsInitFailed() ? TRUE : FALSE; }
