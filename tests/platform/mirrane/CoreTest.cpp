// The core centre and its cores: names, services, creation, the class object, the platform
// configuration, and (in a child process) the stop with its dead queue.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

// {9C5D1C1B-7E0A-4C65-9A43-4F7E3E0B5C11}
const GUID kServiceA = {0x9C5D1C1B, 0x7E0A, 0x4C65, {0x9A, 0x43, 0x4F, 0x7E, 0x3E, 0x0B, 0x5C, 0x11}};
// {9C5D1C1B-7E0A-4C65-9A43-4F7E3E0B5C12}
const GUID kServiceB = {0x9C5D1C1B, 0x7E0A, 0x4C65, {0x9A, 0x43, 0x4F, 0x7E, 0x3E, 0x0B, 0x5C, 0x12}};
// {9C5D1C1B-7E0A-4C65-9A43-4F7E3E0B5C13}
const GUID kClassC = {0x9C5D1C1B, 0x7E0A, 0x4C65, {0x9A, 0x43, 0x4F, 0x7E, 0x3E, 0x0B, 0x5C, 0x13}};

// The core names the fake service factory was called with, in call order. It is shared by the
// process, so a test clears it before counting.
std::vector<std::wstring> g_serviceCalls;
// The class keys the fake object factory was asked for, in call order, including those it refused.
std::vector<GUID> g_createCalls;

// Notes the call before looking at the GUID, so refused requests are counted too. For kServiceB it
// returns a new data node that carries the asking core's name, which lets a test see what name the
// core passed; the caller owns the reference.
HRESULT FakeGetService(REFGUID service, LPCWSTR coreName, void** ppv)
{
    g_serviceCalls.push_back(coreName ? coreName : L"(null)");
    if (!IsEqualGUID(service, kServiceB)) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    IJvData* data = nullptr;
    Util::Data::CreateJvData(&data);
    data->PutString(L"core", coreName);
    *ppv = static_cast<IUnknown*>(data);
    return S_OK;
}

// Hands back an IJvArray pointer whatever interface is asked for, so a caller must request kClassC
// as IID_IJvArray.
HRESULT FakeCreateObject(REFGUID key, REFIID riid, void** ppv)
{
    (void)riid;
    g_createCalls.push_back(key);
    // E_FAIL differs from the REGDB_E_CLASSNOTREG that the core gives without a factory, so a test
    // can tell whose answer it got.
    if (!IsEqualGUID(key, kClassC)) return E_FAIL;
    IJvArray* array = nullptr;
    Util::Data::CreateJvArray(&array);
    *ppv = array;
    return S_OK;
}

// The made entry marks the object as coming from this creator. QueryInterface takes the caller's
// reference, so the local one is released either way, and if the interface is refused that release
// frees the object.
HRESULT CoreOwnCreator(REFIID riid, void** ppv)
{
    IJvData* data = nullptr;
    Util::Data::CreateJvData(&data);
    data->PutString(L"made", L"by the core");
    HRESULT hr = data->QueryInterface(riid, ppv);
    data->Release();
    return hr;
}

// The caller of GetName owns the BSTR, so it is copied and freed here; a null name becomes an
// empty string.
std::wstring NameOf(IJvCore* core)
{
    BSTR name = nullptr;
    core->GetName(&name);
    std::wstring text = name ? name : L"";
    SysFreeString(name);
    return text;
}

TEST(CoreTest, PlatformCoreAndNamedCores)
{
    EXPECT_FALSE(Util::CoreCenter::IsStopped());
    IJvCore* platform = nullptr;
    ASSERT_EQ(S_OK, Util::Core::GetPlatformCore(&platform));
    EXPECT_EQ(L"platform", NameOf(platform));
    EXPECT_EQ(std::wstring(L"platform"), std::wstring(platform->GetNameRef()));
    EXPECT_TRUE(platform->IsPlatformCore());
    BSTR skin = nullptr;
    EXPECT_EQ(S_OK, platform->GetSkinRoot(&skin));
    EXPECT_EQ(std::wstring(L"platformskin:"), std::wstring(skin));
    SysFreeString(skin);

    IJvCore* same = nullptr;
    // A null name stands for the platform core. Each successful GetCore returns a reference of its
    // own, hence the Release after every comparison.
    ASSERT_EQ(S_OK, Util::CoreCenter::GetCore(nullptr, &same));
    EXPECT_EQ(platform, same);
    same->Release();
    ASSERT_EQ(S_OK, Util::CoreCenter::GetCore(L"PLATFORM", &same));
    EXPECT_EQ(platform, same);
    same->Release();
    // Looking up an unknown name fails and does not create a core; that takes CreateCore.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), Util::CoreCenter::GetCore(L"NoSuchCore", &same));
    EXPECT_EQ(E_POINTER, Util::Core::GetPlatformCore(nullptr));

    IJvCore* second = nullptr;
    ASSERT_EQ(S_OK, Util::CoreCenter::CreateCore(L"second", &second));
    EXPECT_NE(platform, second);
    EXPECT_FALSE(second->IsPlatformCore());
    ASSERT_EQ(S_OK, Util::CoreCenter::GetCore(L"Second", &same));
    EXPECT_EQ(second, same);
    same->Release();
    ASSERT_EQ(S_OK, Util::CoreCenter::CreateCore(L"second", &same));   // made once
    EXPECT_EQ(second, same);
    same->Release();
    EXPECT_EQ(E_INVALIDARG, Util::CoreCenter::CreateCore(L"", &same));

    // The class object of the module hands out the platform core.
    typedef HRESULT(STDAPICALLTYPE * GetClassObjectFn)(REFCLSID, REFIID, void**);
    // Fetched by name from the loaded module, the way COM reaches a class object, so the export
    // itself is tested as well.
    GetClassObjectFn getClassObject =
        reinterpret_cast<GetClassObjectFn>(GetProcAddress(GetModuleHandleW(L"Mirrane.dll"), "DllGetClassObject"));
    ASSERT_NE(nullptr, getClassObject);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, getClassObject(CLSID_JvPlatformCore, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    IJvCore* made = nullptr;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IJvCore, reinterpret_cast<void**>(&made)));
    // CreateInstance makes nothing new here: it returns the one platform core with another
    // reference.
    EXPECT_EQ(platform, made);
    made->Release();
    factory->Release();
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(kClassC, IID_IClassFactory, reinterpret_cast<void**>(&factory)));

    second->Release();
    platform->Release();
}

TEST(CoreTest, ServicesOwnFirstThenTheFrameworkFactoryWithTheCoreName)
{
    IJvCore* platform = nullptr;
    IJvCore* second = nullptr;
    ASSERT_EQ(S_OK, Util::Core::GetPlatformCore(&platform));
    // Works whether or not an earlier test in this process has already made the core, since
    // CreateCore returns an existing one of that name.
    ASSERT_EQ(S_OK, Util::CoreCenter::CreateCore(L"second", &second));
    g_serviceCalls.clear();

    IUnknown* out = nullptr;
    // With neither an own service nor a factory set, the lookup ends in not found.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), platform->GetService(kServiceA, &out));

    IJvData* own = nullptr;
    Util::Data::CreateJvData(&own);
    EXPECT_EQ(S_OK, platform->RegisterService(kServiceA, own));
    EXPECT_TRUE(platform->HasOwnService(kServiceA));
    EXPECT_FALSE(second->HasOwnService(kServiceA));
    ASSERT_EQ(S_OK, platform->GetService(kServiceA, &out));
    // The same pointer comes back, not a copy or a wrapper.
    EXPECT_EQ(static_cast<IUnknown*>(own), out);
    out->Release();

    Util::CoreCenter::SetGetServiceFactory(&FakeGetService);
    EXPECT_EQ(&FakeGetService, Util::CoreCenter::GetGetServiceFactory());
    ASSERT_EQ(S_OK, platform->GetService(kServiceA, &out));   // the core's own: the factory is not asked
    out->Release();
    EXPECT_TRUE(g_serviceCalls.empty());

    ASSERT_EQ(S_OK, platform->GetService(kServiceB, &out));
    // The cast holds because the fake factory stored an IJvData as the IUnknown.
    IJvData* fromFactory = static_cast<IJvData*>(out);
    BSTR core = nullptr;
    fromFactory->GetString(L"core", &core);
    EXPECT_EQ(std::wstring(L"platform"), std::wstring(core));
    SysFreeString(core);
    out->Release();
    ASSERT_EQ(S_OK, second->GetService(kServiceB, &out));
    out->Release();
    ASSERT_EQ(2u, g_serviceCalls.size());
    // Entry 0 is the platform core's request and entry 1 this one, so each core passes its own
    // name.
    EXPECT_EQ(L"second", g_serviceCalls[1]);

    // Removing the own service hands the GUID to the factory; withdrawing the factory ends that.
    EXPECT_EQ(S_OK, platform->RegisterService(kServiceA, nullptr));
    // AddRef returns the new count: one reference held by the test plus the one just taken is 2. A
    // higher number would mean that the core or a GetService call above had kept one.
    EXPECT_EQ(2u, own->AddRef());   // only this test's reference and the one just taken
    own->Release();
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), platform->GetService(kServiceA, &out));
    // The factory does not know kServiceA and refuses it, but being asked at all raises the count
    // from 2 to 3.
    EXPECT_EQ(3u, g_serviceCalls.size());
    Util::CoreCenter::SetGetServiceFactory(nullptr);
    EXPECT_EQ(nullptr, Util::CoreCenter::GetGetServiceFactory());
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), platform->GetService(kServiceB, &out));
    // Still 3: after the withdrawal the old factory is no longer called.
    EXPECT_EQ(3u, g_serviceCalls.size());
    EXPECT_EQ(E_POINTER, platform->GetService(kServiceB, nullptr));

    own->Release();
    second->Release();
    platform->Release();
}

TEST(CoreTest, CreateObjectThroughTheCore)
{
    IJvCore* platform = nullptr;
    ASSERT_EQ(S_OK, Util::Core::GetPlatformCore(&platform));
    g_createCalls.clear();

    // The data tree is the platform's own class.
    IJvData* node = nullptr;
    ASSERT_EQ(S_OK, platform->CreateObject(CLSID_JvData, IID_IJvData, reinterpret_cast<void**>(&node)));
    EXPECT_EQ(S_OK, node->PutString(L"URL", L"http://example.invalid/"));
    EXPECT_EQ(1, node->GetCount());
    node->Release();
    IJvDataRead* reader = nullptr;
    // The same class is asked for by a second interface, so the core has to honour the requested
    // interface id.
    ASSERT_EQ(S_OK, platform->CreateObject(CLSID_JvData, IID_IJvDataRead, reinterpret_cast<void**>(&reader)));
    reader->Release();

    // A marker value that is only compared and not dereferenced, to show whether a failing call
    // writes to its output.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, platform->CreateObject(kClassC, IID_IUnknown, &out));
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), out);   // untouched on failure

    Util::CoreCenter::SetCreateObjectFactory(&FakeCreateObject);
    IJvArray* array = nullptr;
    ASSERT_EQ(S_OK, platform->CreateObject(kClassC, IID_IJvArray, reinterpret_cast<void**>(&array)));
    EXPECT_EQ(0, array->GetCount());
    array->Release();
    ASSERT_EQ(1u, g_createCalls.size());
    EXPECT_TRUE(IsEqualGUID(kClassC, g_createCalls[0]));
    // The factory's error is passed on unchanged instead of becoming REGDB_E_CLASSNOTREG. This is
    // also the second recorded call, after kClassC.
    EXPECT_EQ(E_FAIL, platform->CreateObject(kServiceA, IID_IUnknown, &out));   // the factory's own answer

    // A class registered on the core comes before the framework's factory.
    EXPECT_EQ(S_OK, platform->RegisterObjectClass(kClassC, &CoreOwnCreator));
    ASSERT_EQ(S_OK, platform->CreateObject(kClassC, IID_IJvData, reinterpret_cast<void**>(&node)));
    // The entry proves that CoreOwnCreator built the object, and the count below, still 2, that
    // the factory was not asked.
    EXPECT_EQ(S_OK, node->CheckType(L"made", JVDT_STRING));
    node->Release();
    EXPECT_EQ(2u, g_createCalls.size());
    // The platform core and the factory setting are shared by the whole process, so both
    // registrations are taken back for the tests that follow.
    EXPECT_EQ(S_OK, platform->RegisterObjectClass(kClassC, nullptr));
    Util::CoreCenter::SetCreateObjectFactory(nullptr);
    EXPECT_EQ(E_POINTER, platform->CreateObject(CLSID_JvData, IID_IJvData, nullptr));

    // Configuration tree; the extension framework's places refuse what is no listener (ExtensionTest
    // covers them).
    IJvData* config = nullptr;
    ASSERT_EQ(S_OK, platform->GetConfig(&config));
    config->Release();
    EXPECT_EQ(E_POINTER, platform->GetExtensionPoint(&kServiceA, nullptr));
    EXPECT_EQ(E_INVALIDARG, platform->Subscribe(&kServiceA, nullptr));
    // The platform core is a valid object but no listener, so the error is a missing interface and
    // not the invalid argument that null gives.
    EXPECT_EQ(E_NOINTERFACE, platform->Subscribe(&kServiceA, platform));
    EXPECT_EQ(E_INVALIDARG, platform->Unsubscribe(&kServiceA, nullptr));
    platform->Release();
}

TEST(CoreTest, PlatformConfigurationMountsAndConfigures)
{
    TestFolder dir;
    dir.Write(L"data\\hello.txt", "hello");
    dir.WriteUtf8(L"I18N\\config.xml", L"<I18N default=\"2052\"><Language lcid=\"2052\" file=\"zh.xml\"/></I18N>");
    dir.WriteUtf8(L"I18N\\zh.xml", L"<StringBundle><String key=\"QCF_KEY\">配置</String></StringBundle>");
    dir.WriteUtf8(L"platform.qcf",
                  L"<platform>"
                  L"<filesystem root=\"QcfRoot:\" path=\"data\" readonly=\"1\"/>"
                  L"<log folder=\"logs\" level=\"3\"/>"
                  L"<bundle name=\"qcf\" file=\"I18N\\config.xml\"/>"
                  L"</platform>");
    // A configuration file that does not exist makes the call return false.
    EXPECT_FALSE(Util::CoreCenter::InitPlatform(dir.File(L"missing.qcf").c_str()));
    // The log folder is process-wide, so the old one is saved here and restored at the end.
    CJvStringW oldLog = JvLog::GetLogDirectory();

    // The relative paths in the file are taken from the folder that holds it: data is found below
    // the test folder, as are the logs folder and the bundle file checked later.
    ASSERT_TRUE(Util::CoreCenter::InitPlatform(dir.File(L"platform.qcf").c_str()));
    EXPECT_TRUE(FS::IsFileExist(L"QcfRoot:hello.txt"));
    IJvFile* file = nullptr;
    // The line above shows that the file exists, so the refusal comes from the mount being
    // read-only.
    EXPECT_EQ(E_ACCESSDENIED, FS::CreateFileW(L"QcfRoot:hello.txt", 0x1002, &file));

    // The second step, run after InitPlatform has read the file; the log settings and the bundle
    // are checked once it is done.
    ASSERT_TRUE(Util::Boot::InitPlatformCoreConfig());
    // The file says logs, and the directory reported back is the full path with a closing
    // backslash.
    EXPECT_EQ(dir.File(L"logs\\"), std::wstring(JvLog::GetLogDirectory().GetString()));
    EXPECT_EQ(3, JvLog::GetMaxLevel());
    LPCWSTR text = JvStringBundle::LoadStringW(L"qcf:QCF_KEY");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::wstring(L"配置"), std::wstring(text));

    // Undoes the mount, bundle and log settings while the folder they refer to still exists.
    FS::RemoveFileSystem(L"QcfRoot:");
    JvI18N::SetConfigFile(L"qcf", nullptr);
    JvLog::SetLogDirectory(oldLog);
    JvLog::SetMaxLevel(INT_MAX);
}

TEST(CoreTest, StopRunsTheDeadQueueInOrderAndRefusesWorkAfterwards)
{
    // The stop is final for a process, so it runs in a child process of this program.
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --stop-child";
    // Makes both pipe ends inheritable, which the child needs for the write end; the read end is
    // taken back out below so that it stays with the parent.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE readPipe = nullptr, writePipe = nullptr;
    ASSERT_TRUE(CreatePipe(&readPipe, &writePipe, &sa, 0));
    SetHandleInformation(readPipe, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writePipe;
    si.hStdError = writePipe;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // Handle inheritance must be on here, or the child could not use the pipe given as its output.
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    // The parent's copy of the write end has to go before reading. While it stayed open, ReadFile
    // would not see the end of the pipe after the child exits, and the loop below would wait
    // forever.
    CloseHandle(writePipe);
    std::string output;
    char buf[512];
    DWORD n = 0;
    while (ReadFile(readPipe, buf, sizeof(buf), &n, nullptr) && n) output.append(buf, n);
    CloseHandle(readPipe);
    // Waiting comes after the output has been read to its end: a child blocked on a full pipe
    // could not exit while the parent only waited.
    WaitForSingleObject(pi.hProcess, 30000);
    // Starts as a failure, so a code that cannot be read does not pass for success. A child still
    // running after the wait reports STILL_ACTIVE, 259, which fails the check as well.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(0u, code) << output;
    // The whole sequence is matched as one string, so an entry that is missing or out of order
    // fails the test, while other output around it does no harm.
    EXPECT_NE(std::string::npos, output.find("dead queue: m100 n100 f102 s104")) << output;
    EXPECT_NE(std::string::npos, output.find("stop child ok")) << output;
}

} // namespace
