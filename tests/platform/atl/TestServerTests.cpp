// The test COM server: registration through its entry points and regsvr32, creation, aggregation,
// the lock count, IDispatch by name, and its type library.
#include <gtest/gtest.h>

#include <vector>

#include "AtlTestServer.h"
#include "AtlTestServerApi.h"
#include "AtlTestSupport.h"
#include "atl/ComBSTR.h"
#include "atl/ComCoClass.h"
#include "atl/ComPtr.h"
#include "atl/ComVariant.h"
#include "atl/DispatchImpl.h"

using namespace atl;
using atltest::KeyExists;
using atltest::TextOr;

// FAILED tests the sign of the HRESULT, so S_FALSE counts as success here. It suits calls where
// the exact error code does not matter.
#define EXPECT_FAILED_HR(expr) EXPECT_TRUE(FAILED(expr)) << #expr

namespace {

const CLSID kUnknownClsid = {0x4af7e153, 0x633a, 0x4cf0, {0xa5, 0x7f, 0x26, 0x1c, 0xdf, 0xe8, 0xe4, 0x4a}};

// One row of expected registry text for a class. progId and viProgId may name the same key, so
// code that walks a row must cope with visiting that key twice.
struct ClassNames {
    const CLSID* clsid;
    const wchar_t* progId;
    const wchar_t* viProgId;
    const wchar_t* friendlyName;
};
// The order matters: the failing-registration test expects rows 0 and 1 to be registered and row 2
// not. A new row has to follow the order in which the server registers its classes.
const ClassNames kClasses[] = {
    {&CLSID_FqAtlCalc, FQATL_CALC_PROGID, FQATL_CALC_VIPROGID, L"CFqAtlCalc Object"},
    {&CLSID_FqAtlSame, FQATL_SAME_PROGID, FQATL_SAME_PROGID, L"CFqAtlSame Object"},
    {&CLSID_FqAtlFlaky, FQATL_FLAKY_PROGID, FQATL_FLAKY_VIPROGID, L"CFqAtlFlaky Object"},
};

// The calling convention is part of the type. In a 32-bit build a pointer type without it would
// leave the stack unbalanced after the call.
typedef HRESULT(STDAPICALLTYPE* EntryFn)();
typedef HRESULT(STDAPICALLTYPE* GetClassObjectFn)(REFCLSID, REFIID, void**);

// The calculator's interface implemented in this process, whose module embeds no type library: its
// IDispatch has to find the registered library.
class CLocalCalc : public CComObjectRootEx<CComSingleThreadModel>,
                   public IDispatchImpl<IFqAtlCalc, &IID_IFqAtlCalc, &LIBID_FqAtlTestLib> {
public:
    BEGIN_COM_MAP(CLocalCalc)
        COM_INTERFACE_ENTRY(IFqAtlCalc)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) override
    {
        *sum = a * 100 + b;
        return S_OK;
    }
    // Add is the one method the fallback test calls. The rest are here because a class with
    // unimplemented pure virtual methods cannot be instantiated.
    STDMETHOD(Join)(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(get_Name)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Name)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(Echo)(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    STDMETHOD(Self)(IDispatch**) override { return E_NOTIMPL; }
    STDMETHOD(IsSame)(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(Scale)(DOUBLE, DATE, DOUBLE*) override { return E_NOTIMPL; }
    STDMETHOD(Fail)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(Length)(LPCWSTR, LONG*) override { return E_NOTIMPL; }
};

// Both key helpers give paths relative to HKEY_CLASSES_ROOT.
std::wstring ClassKey(const CLSID& clsid) { return L"CLSID\\" + atltest::GuidText(clsid); }
std::wstring TypeLibKey() { return L"TypeLib\\" + atltest::GuidText(LIBID_FqAtlTestLib) + L"\\1.0"; }

}  // namespace

// The suite loads the server DLL once and keeps it loaded, while each test gets a new fixture
// object that opens a COM apartment, looks up the exports again and starts from an unregistered
// server. State inside the DLL, such as the lock count, therefore carries over from test to test,
// so a test has to give back what it takes. The tests write to the real registry, so two runs at
// once would disturb each other.
class TestServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The full path picks the DLL beside the test and no other on the search path. The same
        // string is later compared with the path the server writes to the registry.
        s_path = atltest::ExeFolder() + L"atl_testserver.dll";
        s_module = ::LoadLibraryW(s_path.c_str());
    }
    static void TearDownTestSuite()
    {
        if (s_module)
            ::FreeLibrary(s_module);
        s_module = nullptr;
    }

    // A fatal assertion here makes gtest skip the test body but still run TearDown, so the entry
    // points are not to be taken for granted there.
    void SetUp() override
    {
        ASSERT_TRUE(s_module) << "atl_testserver.dll not found beside the test";
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        registerServer = Proc<EntryFn>("DllRegisterServer");
        unregisterServer = Proc<EntryFn>("DllUnregisterServer");
        canUnloadNow = Proc<EntryFn>("DllCanUnloadNow");
        getClassObject = Proc<GetClassObjectFn>("DllGetClassObject");
        setRegisterFailure = Proc<AtlTestSetRegisterFailureFn>("AtlTestSetRegisterFailure");
        lastRegistryLocale = Proc<AtlTestLastRegistryLocaleFn>("AtlTestLastRegistryLocale");
        lockCount = Proc<AtlTestLockCountFn>("AtlTestLockCount");
        // Proc gives null for an export that is not found, so one check after the lookups covers
        // the seven pointers before the first call through them.
        ASSERT_TRUE(registerServer && unregisterServer && canUnloadNow && getClassObject && setRegisterFailure &&
                    lastRegistryLocale && lockCount);
        // A failed earlier run may have left registrations behind.
        setRegisterFailure(FALSE);
        ASSERT_EQ(S_OK, unregisterServer());
    }
    void TearDown() override
    {
        // Null when SetUp stopped before the lookups, for example because the DLL did not load.
        if (unregisterServer)
            unregisterServer();
    }

    // F has to match the export's real signature and calling convention; neither the compiler nor
    // the loader checks it.
    template <class F>
    static F Proc(const char* name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(s_module, name)));
    }

    // Every key of one class is there with the values of the template, or none is.
    void ExpectClassRegistered(const ClassNames& c, bool registered)
    {
        SCOPED_TRACE(testing::Message() << "class " << (c.progId ? "with ProgID" : ""));
        const std::wstring key = ClassKey(*c.clsid);
        const std::wstring clsidText = atltest::GuidText(*c.clsid);
        // Looks at the top keys alone: once they are gone, no subkey can exist below them.
        if (!registered) {
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key));
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, c.progId));
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, c.viProgId));
            return;
        }
        // A null value name stands for the key's default value, which is where COM keeps the
        // friendly name and the CLSID text.
        EXPECT_EQ(c.friendlyName, TextOr(HKEY_CLASSES_ROOT, c.progId, nullptr));
        EXPECT_EQ(clsidText, TextOr(HKEY_CLASSES_ROOT, std::wstring(c.progId) + L"\\CLSID", nullptr));
        EXPECT_EQ(c.friendlyName, TextOr(HKEY_CLASSES_ROOT, c.viProgId, nullptr));
        EXPECT_EQ(clsidText, TextOr(HKEY_CLASSES_ROOT, std::wstring(c.viProgId) + L"\\CLSID", nullptr));
        // CurVer leads from the version-independent ProgID to the versioned one. Where both are
        // the same string, the key names itself.
        EXPECT_EQ(c.progId, TextOr(HKEY_CLASSES_ROOT, std::wstring(c.viProgId) + L"\\CurVer", nullptr));
        EXPECT_EQ(c.friendlyName, TextOr(HKEY_CLASSES_ROOT, key, nullptr));
        EXPECT_EQ(L"", TextOr(HKEY_CLASSES_ROOT, key, L"AppID"));
        EXPECT_EQ(c.progId, TextOr(HKEY_CLASSES_ROOT, key + L"\\ProgID", nullptr));
        EXPECT_EQ(c.viProgId, TextOr(HKEY_CLASSES_ROOT, key + L"\\VersionIndependentProgID", nullptr));
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, key + L"\\Programmable"));
        // Windows paths ignore case, and the server may report its own path in another case than
        // the test built it, so both sides are lowered first.
        EXPECT_EQ(atltest::Lower(s_path), atltest::Lower(TextOr(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr)));
        EXPECT_EQ(L"apartment", TextOr(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel"));
        EXPECT_EQ(atltest::GuidText(LIBID_FqAtlTestLib), TextOr(HKEY_CLASSES_ROOT, key + L"\\TypeLib", nullptr));
    }
    void ExpectServerRegistered(bool registered)
    {
        for (const ClassNames& c : kClasses)
            ExpectClassRegistered(c, registered);
        EXPECT_EQ(registered, KeyExists(HKEY_CLASSES_ROOT, TypeLibKey()));
        // CLSID is shared by the COM classes of the whole machine. Removing the server's keys must
        // stop below it.
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    }

    static std::wstring s_path;
    static HMODULE s_module;
    // A member, so the apartment is open before SetUp runs and closes after TearDown. Interface
    // pointers local to a test body are released before that.
    atltest::ComApartment m_com;
    // The null defaults matter to TearDown, which tests unregisterServer to find out whether SetUp
    // got that far.
    EntryFn registerServer = nullptr;
    EntryFn unregisterServer = nullptr;
    EntryFn canUnloadNow = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    AtlTestSetRegisterFailureFn setRegisterFailure = nullptr;
    AtlTestLastRegistryLocaleFn lastRegistryLocale = nullptr;
    AtlTestLockCountFn lockCount = nullptr;
};

std::wstring TestServer::s_path;
HMODULE TestServer::s_module = nullptr;

TEST_F(TestServer, RegistersAndRemovesEveryClassAndItsTypeLibrary)
{
    // Shows that the later positive checks see the work of registerServer and not something left
    // over.
    ExpectServerRegistered(false);
    ASSERT_EQ(S_OK, registerServer());
    ExpectServerRegistered(true);
    DWORD subkeys = 0, values = 0;
    ASSERT_TRUE(atltest::CountEntries(HKEY_CLASSES_ROOT, FQATL_SAME_PROGID, &subkeys, &values));
    EXPECT_EQ(2u, subkeys);  // one key for both ProgIDs: CLSID and CurVer
    // Below the version come the locale, 0 for neutral, and the platform the library was
    // registered for.
    EXPECT_EQ(atltest::Lower(s_path), atltest::Lower(TextOr(HKEY_CLASSES_ROOT, TypeLibKey() + L"\\0\\win32", nullptr)));
    ITypeLib* registered = nullptr;
    // Loads through the registry, so it proves that the entries work together and not just that
    // the keys exist. The interface comes back with a reference that has to be released.
    ASSERT_EQ(S_OK, ::LoadRegTypeLib(LIBID_FqAtlTestLib, 1, 0, 0, &registered));
    registered->Release();

    ASSERT_EQ(S_OK, unregisterServer());
    ExpectServerRegistered(false);
    EXPECT_NE(S_OK, ::LoadRegTypeLib(LIBID_FqAtlTestLib, 1, 0, 0, &registered));
    // Unregistering what is not registered is no failure.
    EXPECT_EQ(S_OK, unregisterServer());
}

TEST_F(TestServer, RegistrationStopsAtTheFailingClassAndRestoresTheLocale)
{
    // A fixed locale gives the checks below a known value to find again after registration has
    // switched the thread to another one.
    const LCID callerLocale = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    ::SetThreadLocale(callerLocale);
    setRegisterFailure(TRUE);
    EXPECT_EQ(E_ACCESSDENIED, registerServer());
    // The switch stays set inside the DLL until it is cleared, so it goes off right after the one
    // call that needs it.
    setRegisterFailure(FALSE);
    // The early return on failure has to restore the locale too; otherwise the calling thread
    // would go on formatting text and dates by another one.
    EXPECT_EQ(callerLocale, ::GetThreadLocale());
    LCID seen = lastRegistryLocale();
    // LOCALE_SYSTEM_DEFAULT is a placeholder value for the same locale, so either the placeholder
    // or the real identifier is accepted.
    EXPECT_TRUE(seen == ::GetSystemDefaultLCID() || seen == LOCALE_SYSTEM_DEFAULT) << std::hex << seen;
    // The classes before the failing one stay registered; the type library is not registered.
    ExpectClassRegistered(kClasses[0], true);
    ExpectClassRegistered(kClasses[1], true);
    // The failing class must leave no keys of its own, not even the first ones written.
    ExpectClassRegistered(kClasses[2], false);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, TypeLibKey()));

    // Unregistering has to cope with a half-registered server: two classes are present, while the
    // third and the type library are missing.
    EXPECT_EQ(S_OK, unregisterServer());
    EXPECT_EQ(callerLocale, ::GetThreadLocale());
    ExpectServerRegistered(false);
    ::SetThreadLocale(::GetUserDefaultLCID());
}

TEST_F(TestServer, RegSvr32RegistersAndUnregistersInAChildProcess)
{
    // The quotes keep a folder name with spaces together as one argument of the command line.
    const std::wstring quoted = L"\"" + s_path + L"\"";
    // /s suppresses the message boxes, which would otherwise wait for a click. regsvr32 loads the
    // DLL in its own process and reports success with exit code 0.
    ASSERT_EQ(0u, atltest::RunChild(L"regsvr32.exe /s " + quoted));
    // The registry is shared between processes, so the child's work is visible here, including the
    // DLL path it wrote.
    ExpectServerRegistered(true);
    ASSERT_EQ(0u, atltest::RunChild(L"regsvr32.exe /u /s " + quoted));
    ExpectServerRegistered(false);
}

TEST_F(TestServer, CreatesByClsidAndByProgId)
{
    ASSERT_EQ(S_OK, registerServer());
    CComPtr<IFqAtlCalc> byClsid;
    // COM finds the DLL through InprocServer32, hence the registration first.
    ASSERT_EQ(S_OK, byClsid.CoCreateInstance(CLSID_FqAtlCalc, nullptr, CLSCTX_INPROC_SERVER));
    LONG sum = 0;
    EXPECT_EQ(S_OK, byClsid->Add(2, 3, &sum));
    EXPECT_EQ(5, sum);

    for (const ClassNames& c : kClasses) {
        for (const wchar_t* progId : {c.progId, c.viProgId}) {
            // Reset for each lookup, so that a failed one cannot pass on the CLSID found by the
            // one before.
            CLSID clsid = CLSID_NULL;
            EXPECT_EQ(S_OK, ::CLSIDFromProgID(progId, &clsid));
            EXPECT_TRUE(::IsEqualCLSID(*c.clsid, clsid));
        }
    }
    CComPtr<IFqAtlCalc> byProgId;
    ASSERT_EQ(S_OK, byProgId.CoCreateInstance(FQATL_CALC_VIPROGID, nullptr, CLSCTX_INPROC_SERVER));
    EXPECT_EQ(S_OK, byProgId->Add(40, 2, &sum));
    EXPECT_EQ(42, sum);
    CComPtr<IPersist> same;
    // IPersist reports the class of the object itself, which shows that the ProgID led to the
    // right class and not merely to some object.
    ASSERT_EQ(S_OK, same.CoCreateInstance(FQATL_SAME_PROGID, nullptr, CLSCTX_INPROC_SERVER));
    CLSID clsid;
    EXPECT_EQ(S_OK, same->GetClassID(&clsid));
    EXPECT_TRUE(::IsEqualCLSID(CLSID_FqAtlSame, clsid));
}

// The registered path is the path already loaded by the suite, so COM gets the same module
// instance, and lockCount, taken from that instance, also sees objects made by CoCreateInstance.
TEST_F(TestServer, LockCountFollowsObjectsFactoriesAndServerLocks)
{
    ASSERT_EQ(S_OK, registerServer());
    EXPECT_EQ(S_OK, canUnloadNow());
    std::vector<CComPtr<IFqAtlCalc>> objects(3);
    for (size_t i = 0; i < objects.size(); ++i) {
        ASSERT_EQ(S_OK, objects[i].CoCreateInstance(CLSID_FqAtlCalc, nullptr, CLSCTX_INPROC_SERVER));
        // Expects 1, 2, 3 in turn: one count per object. The factory used for creation is no
        // longer counted once CoCreateInstance has returned.
        EXPECT_EQ(static_cast<LONG>(i + 1), lockCount());
        EXPECT_EQ(S_FALSE, canUnloadNow());
    }
    // A second reference to the first object. Clearing the vector ends the other two, and the
    // count of 1 shows that objects are counted, not references.
    CComPtr<IDispatch> extraReference = objects[0].p;
    objects.clear();
    EXPECT_EQ(1, lockCount());
    extraReference.Release();
    EXPECT_EQ(0, lockCount());
    EXPECT_EQ(S_OK, canUnloadNow());

    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, getClassObject(CLSID_FqAtlCalc, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    EXPECT_EQ(S_FALSE, canUnloadNow());
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    // One for the living factory and one for the server lock.
    EXPECT_EQ(2, lockCount());
    CComPtr<IClassFactory> again;
    ASSERT_EQ(S_OK, getClassObject(CLSID_FqAtlCalc, IID_IClassFactory, reinterpret_cast<void**>(&again)));
    // Two requests for the same class give the same factory object while it is alive, so both
    // pointers must be released before it can go away.
    EXPECT_EQ(factory.p, again.p);
    again.Release();
    factory.Release();
    EXPECT_EQ(S_FALSE, canUnloadNow());  // the server lock holds
    // Unlocking goes through a factory, and both earlier pointers are gone, so another one is
    // fetched. The unlock removes one count and the release of the factory the other.
    ASSERT_EQ(S_OK, getClassObject(CLSID_FqAtlCalc, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    factory.Release();
    EXPECT_EQ(0, lockCount());
    EXPECT_EQ(S_OK, canUnloadNow());
}

TEST_F(TestServer, UnknownClassIsNotAvailable)
{
    // Starts non-null, so that finding null afterwards proves the callee cleared the output on
    // failure.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(kUnknownClsid, IID_IClassFactory, &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(S_OK, canUnloadNow());
}

TEST_F(TestServer, AggregatesTheCalculator)
{
    ASSERT_EQ(S_OK, registerServer());
    // Lives on the stack with a reference count that starts at 1, so balanced calls bring it back
    // to 1 and it must outlive the object it aggregates.
    atltest::OuterUnknown outer;
    IUnknown* inner = nullptr;
    // An aggregated object is created by asking for IUnknown. What comes back is its own private
    // IUnknown, whose count is separate from the outer object's.
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_FqAtlCalc, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                       reinterpret_cast<void**>(&inner)));
    outer.inner = inner;
    EXPECT_EQ(1, lockCount());

    IFqAtlCalc* calc = nullptr;
    ASSERT_EQ(S_OK, outer.QueryInterface(IID_IFqAtlCalc, reinterpret_cast<void**>(&calc)));
    // The calculator interface delegates its AddRef to the outer object, so the query raises the
    // outer count from 1 to 2 and leaves the inner one alone.
    EXPECT_EQ(2, outer.refs);
    IUnknown* identity = nullptr;
    calc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    // COM identity: an interface of an aggregated part must answer a query for IUnknown with the
    // outer object, or clients would see two objects.
    EXPECT_EQ(static_cast<IUnknown*>(&outer), identity);
    identity->Release();
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_EQ(S_OK, calc->IsSame(&outer, &same));
    EXPECT_EQ(VARIANT_TRUE, same);
    calc->Release();
    EXPECT_EQ(1, outer.refs);
    // The private reference is the last one, since the reference held through calc was counted on
    // the outer object. The inner object is destroyed here.
    EXPECT_EQ(0u, inner->Release());
    EXPECT_EQ(S_OK, canUnloadNow());

    // Aggregation asks for IUnknown, and only aggregatable classes accept an outer object.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              ::CoCreateInstance(CLSID_FqAtlCalc, &outer, CLSCTX_INPROC_SERVER, IID_IFqAtlCalc, &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              ::CoCreateInstance(CLSID_FqAtlSame, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object));
    EXPECT_EQ(S_OK, canUnloadNow());
    // The refused attempts must not leave a reference on the outer object.
    EXPECT_EQ(1, outer.refs);
}

TEST_F(TestServer, DispatchCallsMethodsByNameFromTheEmbeddedTypeLibrary)
{
    // Not registered: the type information comes from the module's own resource.
    CComPtr<IClassFactory> factory;
    // Called directly, because COM could not find the class while it is not registered.
    ASSERT_EQ(S_OK, getClassObject(CLSID_FqAtlCalc, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    factory.Release();

    UINT count = 0;
    EXPECT_EQ(S_OK, dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    CComPtr<ITypeInfo> info;
    // One type description means that 0 is the one valid index.
    EXPECT_EQ(DISP_E_BADINDEX, dispatch->GetTypeInfo(1, 0, &info));
    ASSERT_EQ(S_OK, dispatch->GetTypeInfo(0, 0, &info));

    // Gives back either the DISPID or the failure code in the same 32-bit type, so one comparison
    // serves both. They cannot be confused: failure codes are negative, and the ids expected here
    // are positive.
    auto idOf = [&](const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = -99;
        HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        return SUCCEEDED(hr) ? id : static_cast<DISPID>(hr);
    };
    EXPECT_EQ(1, idOf(L"Add"));
    EXPECT_EQ(1, idOf(L"add"));  // names are not case-sensitive
    // Reading and writing the property share this id; the flags passed to Invoke tell them apart.
    EXPECT_EQ(3, idOf(L"Name"));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, idOf(L"Subtract"));

    // Takes the arguments in their written order and turns them round. The reversed VARIANTs are
    // plain copies that share their strings with args, which owns them and lives until Invoke has
    // returned, so nothing must clear the copies.
    auto call = [&](DISPID id, WORD flags, std::vector<CComVariant> args, VARIANT* result) {
        // DISPPARAMS hold the arguments last first.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // A property put has to pass the new value as a named argument with this special id;
        // Invoke does not accept it as a plain positional one.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        EXCEPINFO excep = {};
        UINT argErr = 0;
        return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &excep, &argErr);
    };
    CComVariant result;
    ASSERT_EQ(S_OK, call(1, DISPATCH_METHOD, {CComVariant(2), CComVariant(3)}, &result));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(5, result.lVal);
    result.Clear();
    ASSERT_EQ(S_OK, call(2, DISPATCH_METHOD, {CComVariant(L"Fq"), CComVariant(L"基础")}, &result));
    ASSERT_EQ(VT_BSTR, result.vt);
    EXPECT_STREQ(L"Fq基础", result.bstrVal);
    // Invoke treats the result as output and does not free what it held, so a string has to be
    // cleared before the next call.
    result.Clear();
    ASSERT_EQ(S_OK, call(3, DISPATCH_PROPERTYPUT, {CComVariant(L"calc")}, nullptr));
    ASSERT_EQ(S_OK, call(3, DISPATCH_PROPERTYGET, {}, &result));
    ASSERT_EQ(VT_BSTR, result.vt);
    EXPECT_STREQ(L"calc", result.bstrVal);
    result.Clear();
    ASSERT_EQ(S_OK, call(7, DISPATCH_METHOD, {CComVariant(1.5), CComVariant(4.0)}, &result));
    // The second parameter is declared as a DATE, so the plain double 4.0 is converted on the way;
    // 1.5 and 4.0 give 6.0.
    EXPECT_EQ(VT_R8, result.vt);
    EXPECT_DOUBLE_EQ(6.0, result.dblVal);
    result.Clear();
    // Arguments are converted by the type information.
    ASSERT_EQ(S_OK, call(1, DISPATCH_METHOD, {CComVariant(L"20"), CComVariant(22.0)}, &result));
    // The string \"20\" becomes 20 and the double 22.0 becomes 22, as Add takes two LONGs: 20 + 22
    // = 42.
    EXPECT_EQ(42, result.lVal);
    result.Clear();
    // A method's failure comes back as an exception carrying its code.
    {
        // Calls Invoke without the helper because the EXCEPINFO is needed afterwards. Its strings
        // belong to the caller, who frees them; SysFreeString accepts null.
        CComVariant code(static_cast<int>(E_ACCESSDENIED));
        DISPPARAMS params = {&code, nullptr, 1, 0};
        EXCEPINFO excep = {};
        UINT argErr = 0;
        EXPECT_EQ(DISP_E_EXCEPTION,
                  dispatch->Invoke(8, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, &excep, &argErr));
        EXPECT_EQ(E_ACCESSDENIED, excep.scode);
        ::SysFreeString(excep.bstrSource);
        ::SysFreeString(excep.bstrDescription);
        ::SysFreeString(excep.bstrHelpFile);
    }
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, call(1, DISPATCH_METHOD, {CComVariant(1)}, &result));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, call(77, DISPATCH_METHOD, {}, &result));

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // The interface argument is reserved and must be IID_NULL. Add gets no arguments here, yet the
    // error is about the interface, so that check comes first.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, dispatch->Invoke(1, IID_IUnknown, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Add")};
    DISPID id;
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, dispatch->GetIDsOfNames(IID_IUnknown, names, 1, 0, &id));
}

TEST_F(TestServer, DispatchFallsBackToTheRegisteredTypeLibrary)
{
    CComObject<CLocalCalc>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CLocalCalc>::CreateInstance(&object));
    // The cast names the base through which IDispatch is reached. The pointer's reference keeps
    // the object alive to the end of the test.
    CComPtr<IDispatch> dispatch(static_cast<IFqAtlCalc*>(object));
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Add")};
    DISPID id = 0;
    // Not registered and not embedded here: no type information, and nothing is kept of the attempt.
    EXPECT_FAILED_HR(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));

    ASSERT_EQ(S_OK, registerServer());
    // The same object and the same call that failed above, so an earlier failure must not be
    // remembered.
    ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    EXPECT_EQ(1, id);
    CComVariant args[] = {CComVariant(2), CComVariant(1)};  // last argument first
    DISPPARAMS params = {args, nullptr, 2, 0};
    CComVariant result;
    ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
    // Add computes a * 100 + b here so that the order shows: a = 1 and b = 2 give 102, while
    // swapped arguments would give 201.
    EXPECT_EQ(102, result.lVal);
}

TEST_F(TestServer, TypeLibraryIsEmbeddedAsTypelibOneInChinese)
{
    // The language is given explicitly, so a resource under another language would not satisfy the
    // search.
    HRSRC resource = ::FindResourceExW(s_module, L"TYPELIB", MAKEINTRESOURCEW(1),
                                       MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
    EXPECT_NE(nullptr, resource);
    // The primary language 0x04 plus the sublanguage 0x02 shifted left by 10 bits: 4 + 2048 =
    // 2052.
    EXPECT_EQ(2052, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));

    CComPtr<ITypeLib> typeLib;
    // REGKIND_NONE loads the library without registering it, so the registry stays as SetUp left
    // it.
    ASSERT_EQ(S_OK, ::LoadTypeLibEx(s_path.c_str(), REGKIND_NONE, &typeLib));
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, typeLib->GetLibAttr(&attr));
    EXPECT_TRUE(::IsEqualGUID(LIBID_FqAtlTestLib, attr->guid));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    typeLib->ReleaseTLibAttr(attr);
}

TEST_F(TestServer, TypeLibraryGivesAutomationTypesTheirVariantCodes)
{
    CComPtr<ITypeLib> typeLib;
    ASSERT_EQ(S_OK, ::LoadTypeLibEx(s_path.c_str(), REGKIND_NONE, &typeLib));
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, typeLib->GetTypeInfoOfGuid(IID_IFqAtlCalc, &info));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    // A dual interface is described by its dispatch side here, which is why results and parameters
    // below have their Automation form and not that of the vtable.
    EXPECT_EQ(TKIND_DISPATCH, attr->typekind);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    // The dispatch side lists IUnknown's and IDispatch's methods first: imported from stdole2, not copied.
    const WORD funcs = attr->cFuncs;
    // The attributes belong to the type information and are invalid after the release, so the
    // method count is copied first.
    info->ReleaseTypeAttr(attr);
    // IUnknown contributes 3 methods and IDispatch 4; the other 10 are the interface's own.
    EXPECT_EQ(7 + 10, funcs);
    EXPECT_EQ(2u, typeLib->GetTypeInfoCount());  // the interface and the coclass

    // On the dispatch side the final output parameter of a method becomes its result, so params
    // leaves it out. Name has two rows, one for reading and one for writing, and kind tells them
    // apart.
    struct Expected {
        const wchar_t* name;
        INVOKEKIND kind;
        VARTYPE result;
        std::vector<VARTYPE> params;
    } expected[] = {
        {L"Add", INVOKE_FUNC, VT_I4, {VT_I4, VT_I4}},
        {L"Join", INVOKE_FUNC, VT_BSTR, {VT_BSTR, VT_BSTR}},
        {L"Name", INVOKE_PROPERTYGET, VT_BSTR, {}},
        {L"Name", INVOKE_PROPERTYPUT, VT_VOID, {VT_BSTR}},
        {L"Echo", INVOKE_FUNC, VT_VARIANT, {VT_VARIANT}},
        {L"Self", INVOKE_FUNC, VT_DISPATCH, {}},
        {L"IsSame", INVOKE_FUNC, VT_BOOL, {VT_UNKNOWN}},
        {L"Scale", INVOKE_FUNC, VT_R8, {VT_R8, VT_DATE}},
        {L"Fail", INVOKE_FUNC, VT_VOID, {VT_I4}},
        {L"Length", INVOKE_FUNC, VT_I4, {VT_LPWSTR}},
    };
    int matched = 0;
    for (UINT i = 0; i < funcs; ++i) {
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(S_OK, info->GetFuncDesc(i, &desc));
        CComBSTR name;
        info->GetDocumentation(desc->memid, &name, nullptr, nullptr, nullptr);
        for (const Expected& e : expected) {
            // The seven inherited methods match no row and are passed over.
            if (::lstrcmpW(e.name, name) != 0 || e.kind != desc->invkind)
                continue;
            SCOPED_TRACE(testing::Message() << "method " << i);
            ++matched;
            EXPECT_EQ(e.result, desc->elemdescFunc.tdesc.vt);
            // Fatal, because the loop below indexes the parameter array by the expected size and
            // would read past its end if the counts differed.
            ASSERT_EQ(e.params.size(), static_cast<size_t>(desc->cParams));
            for (size_t p = 0; p < e.params.size(); ++p)
                EXPECT_EQ(e.params[p], desc->lprgelemdescParam[p].tdesc.vt) << "parameter " << p;
        }
        info->ReleaseFuncDesc(desc);
    }
    // Guards against rows that found no method; without the count, a missing method would go
    // unnoticed.
    EXPECT_EQ(10, matched);
}

TEST_F(TestServer, ModuleRunsClassHooksThenTermFunctionsWhenUnloaded)
{
    // A copy is a module of its own, so it unloads fully here.
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring copy = std::wstring(folder) + L"atl_testserver_copy.dll";
    // FALSE lets the copy replace one left by an interrupted run.
    ASSERT_TRUE(::CopyFileW(s_path.c_str(), copy.c_str(), FALSE));
    ::SetEnvironmentVariableW(FQATL_EVENTS_VARIABLE, L"");
    HMODULE module = ::LoadLibraryW(copy.c_str());
    ASSERT_TRUE(module);
    wchar_t events[256] = L"";
    ::GetEnvironmentVariableW(FQATL_EVENTS_VARIABLE, events, 256);
    // The events are kept in an environment variable because it belongs to the process and can
    // still be read after the module is gone.
    EXPECT_STREQ(L"main+;", events);
    // The fixture's Proc looks in the suite's module, so the copy's export is fetched by hand. The
    // pointer must not be used after the copy is freed.
    auto initFailed = reinterpret_cast<AtlTestIsInitFailedFn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "AtlTestIsInitFailed")));
    ASSERT_TRUE(initFailed);
    EXPECT_FALSE(initFailed());
    ::FreeLibrary(module);
    ::GetEnvironmentVariableW(FQATL_EVENTS_VARIABLE, events, 256);
    // The order is part of the check: the class hooks see the unload before the termination
    // functions run.
    EXPECT_STREQ(L"main+;main-;term;", events);
    ::DeleteFileW(copy.c_str());
}
