// The COM server through the real Fq.dll: registration keys, unregistration, class objects and the lock
// count; and the module entry's hand-over to the platform core centre (through this executable's own
// copy of the module code, so that the attach path can be driven with a failed module object).
#include <gtest/gtest.h>

#include <string>

#include "mirrane/JvCore.h"
#include "runtime/FqClassTable.h"
#include "runtime/FqComClass.h"
#include "runtime/FqModule.h"
#include "runtime/FqRegistry.h"

namespace {

// The first class of the table whose code is not in the module yet (its COM creator is missing), or -1.
// The objects linked into this program are the DLL's, so the two agree.
int UnbuiltClass()
{
    for (int cls = 0; cls < FqClassCount; ++cls)
        if (!FqHasComCreator(static_cast<FqClassId>(cls)))
            return cls;
    return -1;
}

typedef HRESULT(WINAPI *PFN_GetClassObject)(REFCLSID, REFIID, void **);
typedef HRESULT(WINAPI *PFN_Plain)();
typedef unsigned int (*PFN_Counter)();

const wchar_t kLibId[] = L"{47EAC20F-C10B-485D-8807-F06FD35912B8}";

// Fq.dll stays loaded until the process ends: it queues its stop step in the platform at load, and
// the platform may only call it while the module is there.
class FqDll {
public:
    // The first call loads the DLL and later calls share it. There is no destructor that frees the
    // library, which is what keeps the module loaded to the end.
    static FqDll &Get()
    {
        static FqDll dll;
        return dll;
    }
    HMODULE module = nullptr;
    PFN_GetClassObject getClassObject = nullptr;
    PFN_Plain canUnloadNow = nullptr, registerServer = nullptr, unregisterServer = nullptr;
    std::wstring path;

private:
    FqDll()
    {
        // When the load fails, the function pointers stay null and the path stays empty. The
        // constructor reports nothing itself; the Server fixture asserts on the module before a
        // test body runs.
        module = LoadLibraryW(L"Fq.dll");
        if (!module)
            return;
        getClassObject = (PFN_GetClassObject)GetProcAddress(module, "DllGetClassObject");
        canUnloadNow = (PFN_Plain)GetProcAddress(module, "DllCanUnloadNow");
        registerServer = (PFN_Plain)GetProcAddress(module, "DllRegisterServer");
        unregisterServer = (PFN_Plain)GetProcAddress(module, "DllUnregisterServer");
        // The full path is kept because registration is expected to write this same path under
        // InprocServer32.
        wchar_t buffer[MAX_PATH];
        GetModuleFileNameW(module, buffer, MAX_PATH);
        path = buffer;
    }
};

std::wstring GuidText(REFGUID guid)
{
    // A GUID in braces takes 38 characters, 39 with the terminator, so 40 is enough.
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// Looks under HKEY_CLASSES_ROOT. A key that cannot be opened for reading counts as absent,
// whatever the reason.
bool KeyExists(const std::wstring &key)
{
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hkey);
    return true;
}

// The text of a value; "<missing>" when the key or the value is not there.
std::wstring Value(const std::wstring &key, const wchar_t *name = nullptr)
{
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return L"<missing>";
    wchar_t data[1024] = {};
    // One character less than the buffer is offered. The registry may hold a string without its
    // terminator, and the last zero of the buffer then ends the text. A value longer than 2046
    // bytes makes the query fail and comes back as "<missing>".
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    LONG rc = RegQueryValueExW(hkey, name, nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(hkey);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return L"<missing>";
    return data;
}

// Adds subkeys and values, so 0 means a key with nothing in it, not even a default value. A key
// that cannot be opened gives -1 and so cannot pass for an empty one.
int SubkeyCount(const std::wstring &key)
{
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return -1;
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyW(hkey, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(hkey);
    return (int)(subkeys + values);
}

// The expected names are written out in full instead of being derived from the class name, so a
// wrong ProgID rule in the module cannot repeat itself in the expectation. The cls text is also
// the key for InfoOf.
struct Sample {
    const wchar_t *cls;
    const wchar_t *progId;
    const wchar_t *viProgId;
};

// One class of each ProgID rule and of each kind of exception.
const Sample kSamples[] = {
    {L"CFqCoButton", L"JvFq.CFqCoButton.1", L"JvFq.CFqCoButton"},
    {L"CFqCoElement", L"JvFq.CFqCoElement.1", L"JvFq.CFqCoElement"},
    {L"CFqCoCanvas", L"CFqCoCanvas.1", L"CFqCoCanvas"},
    {L"CCoMetadataExplain", L"CCoMetadataExplain.1", L"CCoMetadataExplain"},
    {L"CIEActiveXContainer", L"CIEActiveXContainer.CIEActiveXContain.1", L"CIEActiveXContainer.CIEActiveXContain"},
    {L"CJvWinSBService", L"CJvWinSBService.CJvWinSBService.1", L"CJvWinSBService.CJvWinSBService"},
    {L"CFqCoComboBoxList2", L"CFqCoComboBoxList2.CFqCoComboBoxLis.1.0", L"CFqCoComboBoxList2.CFqCoComboBoxLis"},
    {L"CCoFqEnvironment", L"JvFq.IEnvironment", L"JvFq.IEnvironment"},
    {L"CCoFqDrawCacheMgr", L"JvFq.IFqDrawCacheMgr", L"JvFq.IFqDrawCacheMgr"},
    {L"CFqCoMenuItem", L"JvFq.IFqMenuItem.1", L"JvFq.CFqMenuItem"},
    {L"CFqCoPaddingEffect", L"JvFq.CFqFrameBorder.1", L"JvFq.CFqFrameBorder"},
    {L"CFqCoRSLinkItem", L"JvFq.CFqCoRSLinkItem.1", L"JvFq.CFqCoRSLinkItem"},
};

// Finds the table row by its exact, case-sensitive name; nullptr when no row has it.
const FqClassInfo *InfoOf(const wchar_t *name)
{
    for (const FqClassInfo &info : g_fqClasses)
        if (wcscmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

// Follows the registration both ways: from either ProgID to the CLSID, and from the CLSID key back
// to both ProgIDs. The ASSERT leaves this helper only, so the caller's loop goes on to the next
// sample.
void ExpectRegistered(const Sample &s, const std::wstring &modulePath)
{
    // Narrows the name one character at a time, which is enough for the plain ASCII class names,
    // so that a failure says which sample it belongs to.
    SCOPED_TRACE(std::string(s.cls, s.cls + wcslen(s.cls)));
    const FqClassInfo *info = InfoOf(s.cls);
    ASSERT_NE(nullptr, info);
    const std::wstring clsid = GuidText(info->clsid);
    const std::wstring friendly = std::wstring(s.cls) + L" Object";

    EXPECT_EQ(friendly, Value(s.progId));
    EXPECT_EQ(clsid, Value(std::wstring(s.progId) + L"\\CLSID"));
    EXPECT_EQ(friendly, Value(s.viProgId));
    EXPECT_EQ(clsid, Value(std::wstring(s.viProgId) + L"\\CLSID"));
    EXPECT_EQ(s.progId, Value(std::wstring(s.viProgId) + L"\\CurVer"));

    const std::wstring key = L"CLSID\\" + clsid;
    EXPECT_EQ(friendly, Value(key));
    // The AppID value has to be there with empty text; a missing value would read as "<missing>"
    // and fail.
    EXPECT_EQ(L"", Value(key, L"AppID"));
    EXPECT_EQ(s.progId, Value(key + L"\\ProgID"));
    EXPECT_EQ(s.viProgId, Value(key + L"\\VersionIndependentProgID"));
    EXPECT_TRUE(KeyExists(key + L"\\Programmable"));
    EXPECT_EQ(0, SubkeyCount(key + L"\\Programmable")) << "empty";
    // Windows paths ignore case, so a different spelling of the same path is accepted.
    EXPECT_EQ(0, _wcsicmp(modulePath.c_str(), Value(key + L"\\InprocServer32").c_str()))
        << std::string(modulePath.begin(), modulePath.end());
    EXPECT_EQ(L"apartment", Value(key + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(kLibId, Value(key + L"\\TypeLib"));
}

// Checks the top keys only: a registry key cannot exist without its parent, so CLSID, CurVer and
// the other subkeys are gone with them.
void ExpectUnregistered(const Sample &s)
{
    SCOPED_TRACE(std::string(s.cls, s.cls + wcslen(s.cls)));
    EXPECT_FALSE(KeyExists(s.progId));
    EXPECT_FALSE(KeyExists(s.viProgId));
    EXPECT_FALSE(KeyExists(L"CLSID\\" + GuidText(InfoOf(s.cls)->clsid)));
}

// Gives each test an initialised COM apartment and the shared DLL. GoogleTest skips the test body
// after a fatal failure in SetUp, so the bodies use the module and registerServer without checking
// them again. The DLL and its lock count carry over from one test to the next, so a test must
// release what it takes.
class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, FqDll::Get().module) << "Fq.dll beside the test";
        ASSERT_NE(nullptr, FqDll::Get().registerServer);
        CoInitialize(nullptr);
    }
    void TearDown() override { CoUninitialize(); }
    // Initialised while the fixture is constructed, so the DLL is already loaded, or has failed to
    // load, when SetUp looks at it.
    FqDll &dll = FqDll::Get();
};

} // namespace

TEST_F(Server, RegisterWritesEveryClassAndTheTypeLibraryThenUnregisterRemovesThem)
{
    const LCID locale = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    const LCID before = GetThreadLocale();
    // Gives the thread a chosen locale, so that the checks after registering and unregistering
    // have a definite value to compare with. The original one goes back only after both calls have
    // been checked.
    SetThreadLocale(locale);
    ASSERT_EQ(S_OK, dll.registerServer());
    EXPECT_EQ(locale, GetThreadLocale()) << "the caller's locale is restored";

    for (const Sample &s : kSamples)
        ExpectRegistered(s, dll.path);
    // Same text for both ProgIDs: one key whose CurVer names itself.
    EXPECT_EQ(L"JvFq.IEnvironment", Value(L"JvFq.IEnvironment\\CurVer"));
    int classKeys = 0;
    // Counts the whole table, not just the samples. KeyExists adds 0 or 1 per row, so the sum
    // equals FqClassCount only when no class lacks its InprocServer32 key.
    for (const FqClassInfo &info : g_fqClasses)
        classKeys += KeyExists(L"CLSID\\" + GuidText(info.clsid) + L"\\InprocServer32");
    EXPECT_EQ(FqClassCount, classKeys);
    EXPECT_EQ(L"Trelvin 1.0 Type Library", Value(std::wstring(L"TypeLib\\") + kLibId + L"\\1.0"));
    ITypeLib *typeLib = nullptr;
    GUID libid;
    CLSIDFromString(kLibId, &libid);
    // Goes through the registry to the library itself, so it proves more than the key check above:
    // the registered entry must lead to a type library that loads.
    ASSERT_EQ(S_OK, LoadRegTypeLib(libid, 1, 0, 0, &typeLib));
    BSTR name = nullptr;
    typeLib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(L"FqProxyLib", name);
    SysFreeString(name);
    typeLib->Release();

    // Registered classes can be created by ProgID through COM; a class whose code is not in the module
    // yet (while there is one) is registered all the same and answers E_FAIL.
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(L"JvFq.IEnvironment", &clsid));
    IFqEnvironment *environment = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFqEnvironment, (void **)&environment));
    environment->Release();
    const int unbuilt = UnbuiltClass();
    if (unbuilt >= 0) {
        // 0x1 is neither null nor an object. Finding nullptr afterwards proves that the failed
        // call cleared the pointer, which a null start value could not show.
        IUnknown *later = reinterpret_cast<IUnknown *>(0x1);
        EXPECT_EQ(E_FAIL, CoCreateInstance(g_fqClasses[unbuilt].clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                           (void **)&later));
        EXPECT_EQ(nullptr, later);
    }

    ASSERT_EQ(S_OK, dll.unregisterServer());
    EXPECT_EQ(locale, GetThreadLocale());
    SetThreadLocale(before);
    for (const Sample &s : kSamples)
        ExpectUnregistered(s);
    // Covers the classes outside the samples as well; a single CLSID key left behind fails here
    // with its GUID.
    for (const FqClassInfo &info : g_fqClasses)
        EXPECT_FALSE(KeyExists(L"CLSID\\" + GuidText(info.clsid))) << GuidText(info.clsid).c_str();
    EXPECT_TRUE(KeyExists(L"CLSID")) << "the parent key stays";
    EXPECT_FALSE(KeyExists(std::wstring(L"TypeLib\\") + kLibId));
}

TEST_F(Server, TypeLibraryResourceIsChineseTypelibOne)
{
    // Asks for this resource under Simplified Chinese, so the same type library stored under
    // another language does not satisfy the test.
    HRSRC resource = FindResourceExW(dll.module, L"TYPELIB", MAKEINTRESOURCEW(1),
                                     MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
    EXPECT_NE(nullptr, resource);
}

TEST_F(Server, ClassObjectsAndTheLockCount)
{
    // S_OK means the module may be unloaded. The test starts from a count of zero, so an object
    // leaked by an earlier user of the shared DLL already fails here.
    EXPECT_EQ(S_OK, dll.canUnloadNow());
    IClassFactory *factory = reinterpret_cast<IClassFactory *>(0x1);
    // Must stay a CLSID that is not in the class table, or the refusal below no longer happens.
    GUID unknown = {0x3f7c0001, 0x2a2b, 0x4c4d, {0x8e, 0x8f, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95}};
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, dll.getClassObject(unknown, IID_IClassFactory, (void **)&factory));

    const CLSID &environmentClsid = g_fqClasses[FqClass_CCoFqEnvironment].clsid;
    ASSERT_EQ(S_OK, dll.getClassObject(environmentClsid, IID_IClassFactory, (void **)&factory));
    EXPECT_EQ(S_FALSE, dll.canUnloadNow()) << "a client holds a class factory";

    IFqEnvironment *environment = nullptr;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IFqEnvironment, (void **)&environment));
    // The factory goes before the next check, so the S_FALSE there can only come from the living
    // object.
    factory->Release();
    EXPECT_EQ(S_FALSE, dll.canUnloadNow()) << "an object is alive";
    environment->Release();
    EXPECT_EQ(S_OK, dll.canUnloadNow());

    ASSERT_EQ(S_OK, dll.getClassObject(environmentClsid, IID_IClassFactory, (void **)&factory));
    // The server lock is independent of the factory that set it: the factory is released at once
    // and the module must still refuse to unload.
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(S_FALSE, dll.canUnloadNow()) << "server lock";
    // A second request for the class object is enough to undo the lock, since the count belongs to
    // the module and not to one factory.
    ASSERT_EQ(S_OK, dll.getClassObject(environmentClsid, IID_IClassFactory, (void **)&factory));
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(S_OK, dll.canUnloadNow());

    // A class of a later part of the module (while there is one): the class object exists, creation
    // fails cleanly.
    const int unbuilt = UnbuiltClass();
    if (unbuilt < 0)
        return;
    ASSERT_EQ(S_OK, dll.getClassObject(g_fqClasses[unbuilt].clsid, IID_IClassFactory, (void **)&factory));
    IUnknown *object = reinterpret_cast<IUnknown *>(0x1);
    // The factory itself is handed out for such a class, so a client sees the failure at creation
    // and not at DllGetClassObject.
    EXPECT_EQ(E_FAIL, factory->CreateInstance(nullptr, IID_IUnknown, (void **)&object));
    EXPECT_EQ(nullptr, object);
    factory->Release();
    EXPECT_EQ(S_OK, dll.canUnloadNow());
}

TEST_F(Server, AggregatedEnvironment)
{
    // The aggregated form answers IUnknown for its outer object and holds a module lock.
    class Outer : public IUnknown {
    public:
        // The outer object lives on the stack, so Release only counts down and must not delete. It
        // starts at 1 and therefore does not reach zero while the references are balanced.
        ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
        ULONG STDMETHODCALLTYPE Release() override { return --refs; }
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG refs = 1;
    } outer;
    IClassFactory *factory = nullptr;
    ASSERT_EQ(S_OK, dll.getClassObject(g_fqClasses[FqClass_CCoFqEnvironment].clsid, IID_IClassFactory, (void **)&factory));
    IUnknown *inner = nullptr;
    // COM lets an aggregated object be requested only as IUnknown, because the outer object needs
    // the inner one's own, non-delegating IUnknown. Asking for another interface must be refused.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_IFqEnvironment, (void **)&inner));
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, (void **)&inner));
    factory->Release();
    atl::CComPtr<IFqEnvironment> environment;
    // The interface is obtained through the inner IUnknown, but its reference is counted on the
    // outer object, as aggregation demands. It must be given back before inner, whose last release
    // ends the aggregated object.
    ASSERT_EQ(S_OK, environment.QueryFrom(inner));
    EXPECT_EQ(S_OK, environment->SetString(L"a", L"b"));
    environment.Release(); // goes to the outer object
    EXPECT_EQ(S_FALSE, dll.canUnloadNow());
    // This is the reference that keeps the aggregated object alive; the module lock goes with it.
    inner->Release();
    EXPECT_EQ(S_OK, dll.canUnloadNow());
}

TEST_F(Server, CustomMemoryCountersAreZero)
{
    // The exports are looked up by this exact text, so a renamed or decorated export gives null
    // and fails the asserts before it is called.
    PFN_Counter alloc = (PFN_Counter)GetProcAddress(dll.module, "__GetFqCustMemAlloc");
    PFN_Counter newed = (PFN_Counter)GetProcAddress(dll.module, "__GetFqCustMemNewed");
    ASSERT_NE(nullptr, alloc);
    ASSERT_NE(nullptr, newed);
    EXPECT_EQ(0u, alloc());
    EXPECT_EQ(0u, newed());
}

TEST(ModuleEntry, AttachHandsBothFactoriesToThePlatform)
{
    // The flag says whether the module object failed; false is the normal load. The call runs the
    // code linked into this program, so the addresses compared below are this program's own
    // functions.
    ASSERT_TRUE(FqProcessAttach(false));
    EXPECT_EQ(&Util::Fq::CreateRegisteredObject, Util::CoreCenter::GetCreateObjectFactory());
    EXPECT_EQ(static_cast<PFN_JvGetServiceFactory>(&Util::Fq::GetService), Util::CoreCenter::GetGetServiceFactory());

    // Through the platform core: objects come from the registry, services from the service look-up.
    IJvCore *core = nullptr;
    ASSERT_EQ(S_OK, Util::Core::GetPlatformCore(&core));
    IFqEnvironment *environment = nullptr;
    // The same id is given as key and as interface, so the core has to pass the request on to the
    // factory installed by the attach.
    EXPECT_EQ(S_OK, core->CreateObject(IID_IFqEnvironment, IID_IFqEnvironment, (void **)&environment));
    if (environment)
        environment->Release();
    IUnknown *manager = nullptr;
    EXPECT_EQ(S_OK, core->GetService(IID_IFqEnvironmentMgr, &manager));
    if (manager)
        manager->Release();
    core->Release();
}

TEST(ModuleEntry, FailedModuleObjectRefusesTheLoadAndLeavesNoFactoryBehind)
{
    // The test before this one attaches and does not detach, so in file order the factories are
    // still installed here. The nulls then show that a refused load also clears what was set
    // earlier.
    EXPECT_FALSE(FqProcessAttach(true));
    EXPECT_EQ(nullptr, Util::CoreCenter::GetCreateObjectFactory());
    EXPECT_EQ(nullptr, Util::CoreCenter::GetGetServiceFactory());
}

TEST(ModuleEntry, DetachBeforeThePlatformStoppedWithdrawsTheFactoriesAndKeepsTheRegistries)
{
    ASSERT_TRUE(FqProcessAttach(false));
    IFqEnvironmentMgr *manager = nullptr;
    // Fetched before the detach, so that the later look-up can be compared with an instance that
    // is known to have been cached.
    ASSERT_TRUE(Util::Fq::GetEnvironmentMgr(&manager));
    FqProcessDetach();
    EXPECT_EQ(nullptr, Util::CoreCenter::GetCreateObjectFactory());
    EXPECT_EQ(nullptr, Util::CoreCenter::GetGetServiceFactory());
    // The removal reports whether it found the entry. False means that the detach had already
    // taken it out.
    EXPECT_FALSE(Util::Misc::RemoveFromDeadQueue(104, &Util::Fq::SetStopCreateCompoent))
        << "detach withdraws the stop step from the platform's dead queue";
    // Puts the step back with the same number and function, so that the rest of the process runs
    // with it queued again.
    Util::Misc::AddToDeadQueue(104, &Util::Fq::SetStopCreateCompoent);

    IFqEnvironment *environment = nullptr;
    // Calls Util::Fq directly, because the platform's way to it has just been withdrawn. Success
    // shows that the creators are still registered.
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqEnvironment, IID_IFqEnvironment, (void **)&environment));
    if (environment)
        environment->Release();
    IFqEnvironmentMgr *again = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::GetService(IID_IFqEnvironmentMgr, nullptr, (void **)&again));
    EXPECT_EQ(manager, again) << "the cached service survives";
    manager->Release();
    if (again)
        again->Release();
}

// Every class answers both ways alike: a class whose code is in the module is creatable through COM and
// through its registry row; a class whose code comes later fails cleanly on both paths.
TEST(ModuleClasses, ComAndRegistryAgreeForEveryClass)
{
    // ERROR_NOT_FOUND is 1168, or 0x490, which makes this 0x80070490.
    const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    int creatable = 0;
    for (int i = 0; i < FqClassCount; ++i) {
        const FqClassId cls = static_cast<FqClassId>(i);
        SCOPED_TRACE(std::string(g_fqClasses[i].name, g_fqClasses[i].name + wcslen(g_fqClasses[i].name)));
        // The presence of a COM creator is the one expectation for both paths; each result below
        // is compared with it.
        const bool present = FqHasComCreator(cls);
        creatable += present;

        IUnknown *object = reinterpret_cast<IUnknown *>(0x1);
        HRESULT hr = FqCreateComInstance(cls, nullptr, IID_IUnknown, (void **)&object);
        if (present) {
            EXPECT_EQ(S_OK, hr);
            if (SUCCEEDED(hr))
                object->Release();
        } else {
            EXPECT_EQ(E_FAIL, hr);
            EXPECT_EQ(nullptr, object);
        }

        // A class without a registration row can be made through COM only, so there is no second
        // path to compare.
        const FqRegistrationRow *row = FqFindRegistration(cls);
        if (!row)
            continue;
        void *out = nullptr;
        switch (row->kind) {
        case FqRegistryKind::Object:
            // The key also serves as the interface id: the registry hands back the object's
            // primary interface and does not query for the iid.
            hr = Util::Fq::CreateObject(row->key, row->key, &out);
            EXPECT_EQ(present ? S_OK : E_FAIL, hr);
            break;
        case FqRegistryKind::Service:
            // An absent class answers differently by kind: an object request gives E_FAIL, a
            // service request gives "not found".
            hr = Util::Fq::GetService(row->key, nullptr, &out);
            EXPECT_EQ(present ? S_OK : kNotFound, hr);
            break;
        case FqRegistryKind::CoreService:
            // A core service needs a core name to select its instance, so one is passed here,
            // while the process-wide kind above takes none.
            hr = Util::Fq::GetService(row->key, L"platform", &out);
            EXPECT_EQ(present ? S_OK : kNotFound, hr);
            break;
        }
        // Returns the caller's reference only. A service stays alive afterwards through the
        // reference its cache holds.
        if (SUCCEEDED(hr) && out)
            static_cast<IUnknown *>(out)->Release();
    }
    // Without a lower bound the loop would also pass if no class had a creator at all, since
    // absent classes are expected to fail.
    EXPECT_GE(creatable, 2) << "the environment and its manager at least";
}
