/*
 * Exercises the registries behind Util::Fq: object creators, process-wide and core-bound services,
 * services provided from outside, and the custom factory that is asked when the object registry
 * fails. Small creators count their calls and hand out CountedObject or BoundService instances, so
 * a test can tell who created what and who holds references. Registrations and cached services are
 * process-wide and outlive a test, so the scenarios mostly use keys of their own or compare a
 * counter with its earlier value. The last test checks the key order on its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jv/JvString.h"
#include "jv/JvUtil.h"
#include "runtime/FqRegistry.h"
#include "TestObjects.h"

// The static member needs exactly one definition in the program, and this is it.
int CountedObject::s_destroyed = 0;

namespace {

// Keys of these tests only; none of them is in the module's tables.
const GUID kKeyA = {0x1d5a0001, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x01}};
const GUID kKeyB = {0x1d5a0002, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x02}};
const GUID kKeyFailing = {0x1d5a0003, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x03}};
const GUID kUnknownKey = {0x1d5a0004, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x04}};
const GUID kOtherIid = {0x1d5a0005, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x05}};
// Mostly one id per scenario. A service once created stays cached under its id, so reusing an id
// could hand a test the instance of another.
const GUID kService = {0x1d5a0010, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x10}};
const GUID kCoreService = {0x1d5a0011, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x11}};
const GUID kPlainCoreService = {0x1d5a0012, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x12}};
const GUID kBothRegistries = {0x1d5a0013, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x13}};
const GUID kEmptyService = {0x1d5a0014, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x14}};
const GUID kFailingService = {0x1d5a0015, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x15}};
const GUID kStopService = {0x1d5a0016, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x16}};
const GUID kGetterService = {0x1d5a0017, 0x7c1e, 0x4b2a, {0x9e, 0x11, 0x52, 0x00, 0x00, 0x00, 0x00, 0x17}};
// GetService answers "not found" for this id until a test gives it an instance through
// ProvideService.
const GUID kTypedefMgr = {0x7992FE3F, 0xD7F3, 0x4988, {0xB6, 0xFB, 0xBA, 0xA3, 0x7C, 0x86, 0xD7, 0x58}};
// The HRESULT form of ERROR_NOT_FOUND: 0x490 is 1168.
const HRESULT kNotFound = (HRESULT)0x80070490;

// Remembers the latest object for comparison and holds no reference of its own; the pointer is
// good only until the test releases the object.
IUnknown *g_lastA = nullptr;
int g_createdA = 0, g_createdB = 0;

// The new object starts with one reference, which passes to the caller through out. The counters
// of CreateA and CreateB tell which of the two creators ran.
HRESULT CreateA(void **out)
{
    ++g_createdA;
    g_lastA = new CountedObject;
    *out = g_lastA;
    return S_OK;
}

HRESULT CreateB(void **out)
{
    ++g_createdB;
    *out = new CountedObject;
    return S_OK;
}

// Leaves out untouched. The signature is the same for objects and services, so both kinds of test
// use it.
HRESULT CreateFailing(void **) { return E_OUTOFMEMORY; }

CountedObject *g_service = nullptr;
int g_serviceCreations = 0;
HRESULT CreateService(void **out)
{
    ++g_serviceCreations;
    g_service = new CountedObject;
    *out = g_service;
    // Lets a test tell a fresh creation from a cache hit: the first GetService returns this
    // S_FALSE, later ones return S_OK.
    return S_FALSE; // a success code other than S_OK
}

// Lists the instances in order of creation without owning them. The pointers stay usable after the
// callers have released theirs, because the service cache keeps a reference.
std::vector<BoundService *> g_boundServices;
HRESULT CreateBoundService(void **out)
{
    BoundService *service = new BoundService;
    g_boundServices.push_back(service);
    *out = static_cast<IFqCoreBoundService *>(service);
    return S_OK;
}

int g_plainCoreCreations = 0;
// Its object lacks the naming interface, for the case where a core-bound service cannot be told
// its core.
HRESULT CreatePlainCoreService(void **out)
{
    ++g_plainCoreCreations;
    *out = new CountedObject;
    return S_OK;
}

int g_emptyCreations = 0;
// Reports success but delivers no object, the case in which there is nothing to cache.
HRESULT CreateNothing(void **out)
{
    ++g_emptyCreations;
    *out = nullptr;
    return S_OK;
}

// What the custom factory received.
struct FactoryCall {
    GUID key;
    GUID iid;
    void **out;
};
std::vector<FactoryCall> g_factoryCalls;
IUnknown *g_factoryObject = nullptr;
BOOL g_factoryAnswer = TRUE;

// Records the call before deciding, so refused requests are counted too. A null out pointer is
// recorded and not written through. The added reference belongs to the caller, while the fixture
// keeps its own.
BOOL CustomFactory(REFGUID key, REFIID iid, void **out)
{
    g_factoryCalls.push_back({key, iid, out});
    if (g_factoryAnswer && out) {
        g_factoryObject->AddRef();
        *out = g_factoryObject;
    }
    return g_factoryAnswer;
}

// Prepares the custom factory's object and answer but does not install the factory; a test that
// wants it does so itself.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_factoryCalls.clear();
        g_factoryAnswer = TRUE;
        g_factoryObject = new CountedObject;
    }
    void TearDown() override
    {
        // The slot is emptied before the object is released, so the registry cannot reach the
        // factory once its object may be gone.
        Util::Fq::SetCustomObjectFactory(nullptr);
        g_factoryObject->Release();
    }
};

} // namespace

TEST_F(Registry, RegisteringAgainReplacesTheCreator)
{
    EXPECT_EQ(0, Util::Fq::RegisterObjectCreator(kKeyA, &CreateA));
    // The second registration returns 0 like the first; that it replaced the creator shows only in
    // the counter after the next creation.
    EXPECT_EQ(0, Util::Fq::RegisterObjectCreator(kKeyA, &CreateB));
    int before = g_createdB;
    IUnknown *object = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(kKeyA, IID_IUnknown, (void **)&object));
    EXPECT_EQ(before + 1, g_createdB);
    object->Release();
    // Puts CreateA back, so the key does not keep this test's replacement.
    Util::Fq::RegisterObjectCreator(kKeyA, &CreateA);
}

TEST_F(Registry, ObjectComesBackAsItsPrimaryInterfaceWhateverTheIid)
{
    Util::Fq::RegisterObjectCreator(kKeyA, &CreateA);
    Util::Fq::SetCustomObjectFactory(&CustomFactory);
    void *object = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(kKeyA, kOtherIid, &object));
    EXPECT_EQ(g_lastA, object) << "no QueryInterface for the iid";
    // One reference means that the creator's own went straight to the caller, with nothing added
    // on the way.
    EXPECT_EQ(1, static_cast<CountedObject *>(g_lastA)->refs());
    EXPECT_TRUE(g_factoryCalls.empty()) << "the factory is not asked when the registry succeeds";
    g_lastA->Release();
}

TEST_F(Registry, CustomFactoryMakesWhatTheRegistryCannot)
{
    Util::Fq::SetCustomObjectFactory(&CustomFactory);
    void *object = nullptr;
    // No creator exists for this key, so the request falls through to the factory, whose TRUE
    // becomes S_OK.
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(kUnknownKey, kOtherIid, &object));
    EXPECT_EQ(g_factoryObject, object);
    ASSERT_EQ(1u, g_factoryCalls.size());
    EXPECT_TRUE(IsEqualGUID(kUnknownKey, g_factoryCalls[0].key));
    EXPECT_TRUE(IsEqualGUID(kOtherIid, g_factoryCalls[0].iid)) << "the factory alone sees the iid";
    EXPECT_EQ(&object, g_factoryCalls[0].out);
    static_cast<IUnknown *>(object)->Release();

    // The registry path alone never asks it.
    object = nullptr;
    EXPECT_EQ(E_FAIL, Util::Fq::CreateRegisteredObject(kUnknownKey, kOtherIid, &object));
    EXPECT_EQ(1u, g_factoryCalls.size());
}

TEST_F(Registry, CustomFactoryIsAskedWheneverTheRegistryFails)
{
    Util::Fq::RegisterObjectCreator(kKeyFailing, &CreateFailing);
    Util::Fq::SetCustomObjectFactory(&CustomFactory);
    // The factory now refuses, so each request fails and only the recorded calls show that it was
    // asked.
    g_factoryAnswer = FALSE;

    void *object = nullptr;
    EXPECT_EQ(E_OUTOFMEMORY, Util::Fq::CreateRegisteredObject(kKeyFailing, IID_IUnknown, &object));
    // The creator's E_OUTOFMEMORY does not come through here: once the factory has refused as
    // well, CreateObject answers E_FAIL.
    EXPECT_EQ(E_FAIL, Util::Fq::CreateObject(kKeyFailing, IID_IUnknown, &object)) << "failing creator";
    EXPECT_EQ(E_FAIL, Util::Fq::CreateObject(kUnknownKey, IID_IUnknown, &object)) << "unknown key";
    EXPECT_EQ(E_FAIL, Util::Fq::CreateObject(kKeyA, IID_IUnknown, nullptr)) << "null out pointer";
    // Three calls for the three CreateObject requests; the CreateRegisteredObject request before
    // them added none.
    ASSERT_EQ(3u, g_factoryCalls.size());
    EXPECT_EQ(nullptr, g_factoryCalls[2].out) << "it receives the null out pointer as it is";
    EXPECT_EQ(nullptr, object);

    // An emptied slot: nothing is asked any more.
    Util::Fq::SetCustomObjectFactory(nullptr);
    EXPECT_EQ(E_FAIL, Util::Fq::CreateObject(kUnknownKey, IID_IUnknown, &object));
    EXPECT_EQ(3u, g_factoryCalls.size());
}

TEST_F(Registry, ProcessWideServiceIsCreatedOnceAndCachedWithOneMoreReference)
{
    Util::Fq::RegisterService(kService, &CreateService);
    void *found = nullptr;
    // Looking for an instance does not create one, even though the creator is already registered.
    EXPECT_EQ(kNotFound, Util::Fq::FindServiceInstance(kService, nullptr, &found)) << "not created yet";

    IUnknown *first = nullptr, *second = nullptr;
    EXPECT_EQ(S_FALSE, Util::Fq::GetService(kService, nullptr, (void **)&first)) << "the creator's own result";
    ASSERT_EQ(g_service, first);
    EXPECT_EQ(2, g_service->refs()) << "the caller's and the cache's";
    // The core name plays no part for a process-wide service, so this finds the instance cached by
    // the request without a name.
    EXPECT_EQ(S_OK, Util::Fq::GetService(kService, L"any core", (void **)&second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(3, g_service->refs());
    EXPECT_EQ(1, g_serviceCreations);

    EXPECT_EQ(S_OK, Util::Fq::FindServiceInstance(kService, nullptr, &found));
    EXPECT_EQ(first, found);
    // One reference for each of the three callers and one for the cache. After the releases below,
    // the cache's remains.
    EXPECT_EQ(4, g_service->refs());
    first->Release();
    second->Release();
    static_cast<IUnknown *>(found)->Release();
}

TEST_F(Registry, CoreBoundServiceHasOneInstancePerCoreToldItsName)
{
    Util::Fq::RegisterCoreService(kCoreService, &CreateBoundService);
    // Registering a core service also enters its id in this set.
    EXPECT_EQ(1u, GetCoreServiceGuids().count(kCoreService));

    IFqCoreBoundService *one = nullptr, *two = nullptr, *oneAgain = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(kCoreService, L"alpha", (void **)&one));
    ASSERT_EQ(S_OK, Util::Fq::GetService(kCoreService, L"beta", (void **)&two));
    ASSERT_EQ(S_OK, Util::Fq::GetService(kCoreService, L"alpha", (void **)&oneAgain));
    // Three requests, two creations: "alpha" is asked for twice. The count is absolute, which
    // holds because in file order no earlier test creates a BoundService.
    ASSERT_EQ(2u, g_boundServices.size());
    EXPECT_NE(one, two);
    EXPECT_EQ(one, oneAgain);

    BoundService *alpha = g_boundServices[0], *beta = g_boundServices[1];
    EXPECT_EQ(L"alpha", alpha->coreName);
    EXPECT_EQ(L"beta", beta->coreName);
    // The second request for "alpha" must not name the instance again; naming belongs to creation.
    EXPECT_EQ(1, alpha->namings);
    // Named while held by the creator's reference and the query only: before it was cached.
    EXPECT_EQ(2, alpha->refsWhenNamed);
    EXPECT_EQ(3, alpha->refs()) << "two callers and the cache";

    // A null core name and the empty one name the same core.
    IFqCoreBoundService *unnamed = nullptr, *empty = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(kCoreService, nullptr, (void **)&unnamed));
    ASSERT_EQ(S_OK, Util::Fq::GetService(kCoreService, L"", (void **)&empty));
    EXPECT_EQ(unnamed, empty);
    EXPECT_EQ(3u, g_boundServices.size());

    // Gives back the callers' references only, so the three instances live on in the cache.
    for (IFqCoreBoundService *p : {one, two, oneAgain, unnamed, empty})
        p->Release();
}

TEST_F(Registry, CoreBoundInstanceWithoutTheNamingInterfaceIsCachedAllTheSame)
{
    Util::Fq::RegisterCoreService(kPlainCoreService, &CreatePlainCoreService);
    IUnknown *first = nullptr, *second = nullptr;
    // The missing naming interface is no error: the request succeeds and the instance is cached
    // under "gamma".
    ASSERT_EQ(S_OK, Util::Fq::GetService(kPlainCoreService, L"gamma", (void **)&first));
    ASSERT_EQ(S_OK, Util::Fq::GetService(kPlainCoreService, L"gamma", (void **)&second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, g_plainCoreCreations);
    first->Release();
    second->Release();
}

TEST_F(Registry, GuidInBothServiceRegistriesIsProcessWide)
{
    // The core registration comes first and the process-wide one still wins, so the outcome does
    // not depend on being registered first.
    Util::Fq::RegisterCoreService(kBothRegistries, &CreateBoundService);
    Util::Fq::RegisterService(kBothRegistries, &CreateBoundService);
    size_t before = g_boundServices.size();
    IFqCoreBoundService *one = nullptr, *two = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(kBothRegistries, L"alpha", (void **)&one));
    ASSERT_EQ(S_OK, Util::Fq::GetService(kBothRegistries, L"beta", (void **)&two));
    // Different core names give the same object, which shows that the name is not part of the
    // cache key here.
    EXPECT_EQ(one, two);
    ASSERT_EQ(before + 1, g_boundServices.size());
    EXPECT_EQ(0, g_boundServices.back()->namings) << "a process-wide service is not told a core name";
    one->Release();
    two->Release();
}

TEST_F(Registry, UnknownServicesAndTheTypeDefinitionService)
{
    // A marker that is neither null nor an object. It has to survive the failed requests, as these
    // leave the out pointer alone and do not clear it.
    void *out = reinterpret_cast<void *>(0x1);
    EXPECT_EQ(kNotFound, Util::Fq::GetService(kTypedefMgr, nullptr, &out));
    EXPECT_EQ(kNotFound, Util::Fq::GetService(kTypedefMgr, L"platform", &out));
    EXPECT_EQ(kNotFound, Util::Fq::GetService(kUnknownKey, nullptr, &out));
    EXPECT_EQ(kNotFound, Util::Fq::FindServiceInstance(kTypedefMgr, nullptr, &out));
    EXPECT_EQ(reinterpret_cast<void *>(0x1), out) << "nothing written";
}

// Answers one interface id besides IUnknown, as another module's service would.
class ProvidedService : public CountedObject {
public:
    explicit ProvidedService(REFIID answered) : m_answered(answered) {}
    // Hands out its IUnknown for the answered id, which is enough for tests that only compare
    // pointers and count references. Other ids go to the base class.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (IsEqualIID(iid, m_answered)) {
            *out = static_cast<IUnknown *>(this);
            AddRef();
            return S_OK;
        }
        return CountedObject::QueryInterface(iid, out);
    }

private:
    IID m_answered;
};

TEST_F(Registry, AServiceOfAnotherModuleIsReachableOnlyWhileProvided)
{
    ProvidedService *provider = new ProvidedService(kTypedefMgr);
    // Registering adds a reference: the provider goes from 1 to 2 and the caller keeps its own.
    ASSERT_EQ(S_OK, Util::Fq::ProvideService(kTypedefMgr, provider));
    // The same provider answers with and without a core name. Each round releases what it got, so
    // the count is back at 2 after the loop.
    for (LPCWSTR core : {static_cast<LPCWSTR>(nullptr), L"platform"}) {
        void *out = nullptr;
        ASSERT_EQ(S_OK, Util::Fq::GetService(kTypedefMgr, core, &out));
        EXPECT_EQ(static_cast<IUnknown *>(provider), out);
        static_cast<IUnknown *>(out)->Release();
    }
    EXPECT_EQ(2, provider->refs()) << "the caller's reference plus the registration's";

    // The module's own services stay its own.
    Util::Fq::RegisterService(kService, &CreateService);
    // An id registered as the module's own service cannot be provided from outside, even before an
    // instance of it exists.
    EXPECT_EQ(E_INVALIDARG, Util::Fq::ProvideService(kService, provider));

    // A provider that does not answer the service's interface is not handed out.
    ProvidedService *wrong = new ProvidedService(kOtherIid);
    // Accepted although the object does not answer this id: the interface is checked when the
    // service is requested, not when it is provided.
    ASSERT_EQ(S_OK, Util::Fq::ProvideService(kTypedefMgr, wrong));
    EXPECT_EQ(1, provider->refs()) << "replaced: its registration reference is gone";
    void *out = reinterpret_cast<void *>(0x1);
    EXPECT_EQ(kNotFound, Util::Fq::GetService(kTypedefMgr, nullptr, &out));

    // A null provider removes the registration and its reference, so the two releases at the end
    // give up the last reference of each object.
    ASSERT_EQ(S_OK, Util::Fq::ProvideService(kTypedefMgr, nullptr));
    EXPECT_EQ(kNotFound, Util::Fq::GetService(kTypedefMgr, nullptr, &out));
    EXPECT_EQ(reinterpret_cast<void *>(0x1), out);
    provider->Release();
    wrong->Release();
}

TEST_F(Registry, NullOutPointers)
{
    // Makes sure that the service is known, so that E_FAIL comes from the null pointer and not
    // from a missing registration.
    Util::Fq::RegisterService(kService, &CreateService);
    EXPECT_EQ(E_FAIL, Util::Fq::CreateRegisteredObject(kKeyA, IID_IUnknown, nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::GetService(kService, nullptr, nullptr));
    EXPECT_EQ(E_FAIL, Util::Fq::FindServiceInstance(kService, nullptr, nullptr));
}

TEST_F(Registry, ServiceCreatorResults)
{
    Util::Fq::RegisterService(kFailingService, &CreateFailing);
    void *out = nullptr;
    // The creator's error reaches the caller as it is; service requests have no custom factory
    // that could turn it into E_FAIL.
    EXPECT_EQ(E_OUTOFMEMORY, Util::Fq::GetService(kFailingService, nullptr, &out));
    EXPECT_EQ(nullptr, out);

    // Success without a pointer caches nothing: the next request creates again.
    Util::Fq::RegisterService(kEmptyService, &CreateNothing);
    int before = g_emptyCreations;
    EXPECT_EQ(S_OK, Util::Fq::GetService(kEmptyService, nullptr, &out));
    EXPECT_EQ(S_OK, Util::Fq::GetService(kEmptyService, nullptr, &out));
    // Both requests ran the creator. Had the empty result been cached, the count would have risen
    // by one only.
    EXPECT_EQ(before + 2, g_emptyCreations);
    EXPECT_EQ(kNotFound, Util::Fq::FindServiceInstance(kEmptyService, nullptr, &out));
}

TEST_F(Registry, StopStepBeforeThePlatformStoppedChangesNothing)
{
    Util::Fq::RegisterObjectCreator(kKeyB, &CreateB);
    Util::Fq::RegisterService(kStopService, &CreateB);
    Util::Fq::SetCustomObjectFactory(&CustomFactory);
    IUnknown *service = nullptr;
    ASSERT_TRUE(SUCCEEDED(Util::Fq::GetService(kStopService, nullptr, (void **)&service)));
    // Taken after the service is cached, so a reference dropped by the stop step would show as a
    // lower number.
    LONG refs = static_cast<CountedObject *>(service)->refs();

    Util::Fq::SetStopCreateCompoent();
    // The second call shows that repeating the step is harmless as well.
    Util::Fq::SetStopCreateCompoent();

    EXPECT_EQ(refs, static_cast<CountedObject *>(service)->refs()) << "the cached instance is kept";
    IUnknown *again = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::GetService(kStopService, nullptr, (void **)&again));
    EXPECT_EQ(service, again);
    IUnknown *object = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(kKeyB, IID_IUnknown, (void **)&object));
    object->Release();
    // This key has no creator, so success proves that the custom factory is still installed.
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(kUnknownKey, IID_IUnknown, (void **)&object)) << "factory kept";
    object->Release();
    service->Release();
    again->Release();
}

TEST_F(Registry, ServiceGettersPassThePlatformCoreNameForCoreBoundServices)
{
    Util::Fq::RegisterCoreService(kGetterService, &CreateBoundService);
    CJvBSTR platformName;
    EXPECT_EQ(0, Util::Fq::GetPlatformCoreName(&platformName));
    EXPECT_FALSE(platformName.IsEmpty());

    IFqCoreBoundService *viaGetter = nullptr, *direct = nullptr;
    // The getter takes no core name and answers true or false instead of an HRESULT. Comparing its
    // object with the one requested under the platform's name shows which core it used.
    ASSERT_TRUE(Util::Fq::GetServiceForGetter(kGetterService, (void **)&viaGetter));
    ASSERT_EQ(S_OK, Util::Fq::GetService(kGetterService, platformName, (void **)&direct));
    EXPECT_EQ(direct, viaGetter);
    viaGetter->Release();
    direct->Release();

    IFqEnvironmentMgr *manager = nullptr;
    ASSERT_TRUE(Util::Fq::GetEnvironmentMgr(&manager));
    IFqEnvironmentMgr *again = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::GetService(IID_IFqEnvironmentMgr, nullptr, (void **)&again));
    EXPECT_EQ(manager, again) << "process-wide: the same without a core name";
    manager->Release();
    again->Release();
}

// The registries' key order is memcmp's over the GUID's bytes: a difference in any byte decides, the
// earliest difference first, whatever the words around it hold.
TEST(GuidOrder, IsTheByteOrderOfMemcmp)
{
    // The first number lies in memory as 10 20 40 80 on little-endian Windows, so comparing it as
    // a number would start from the wrong end and order some keys differently from memcmp.
    const GUID base = {0x80402010, 0x0804, 0x0201, {0x10, 0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08}};
    std::vector<GUID> keys = {base, GUID_NULL};
    for (int byte = 0; byte < 16; ++byte) {
        // None of these values occurs in base, so each changed key really differs from it. They
        // lie on both sides of 0x80, where comparing signed bytes would go wrong: 0xFF would count
        // as -1 and sort before 0x7F.
        for (unsigned char value : {0x00, 0x7F, 0xFF}) {
            GUID changed = base;
            reinterpret_cast<unsigned char *>(&changed)[byte] = value;
            keys.push_back(changed);
        }
    }
    // 16 bytes with 3 values each, plus base and the null GUID, give 50 keys and 2500 ordered
    // pairs. A key is also compared with itself, where less must be false.
    const FqGuidLess less;
    for (const GUID &a : keys) {
        for (const GUID &b : keys) {
            const int order = memcmp(&a, &b, sizeof(GUID));
            EXPECT_EQ(order < 0, less(a, b)) << Util::Com::GuidToString(a, 0).GetString() << " < "
                                             << Util::Com::GuidToString(b, 0).GetString();
        }
    }
}
