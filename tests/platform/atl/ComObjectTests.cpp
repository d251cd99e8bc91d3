// The object root, its wrappers, the class factory and the module object, in this process.
#include <gtest/gtest.h>

#include <stdexcept>

#include "AtlTestSupport.h"
#include "atl/ComLayer.h"

using namespace atl;

// The widget's own interface; Poke reports a number through its out parameter, so a call can be
// seen to arrive.
struct IWidget : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Poke(LONG* pokes) = 0;
};
// Gives __uuidof(IWidget) its value for the interface maps and the queries below. It stands
// outside the unnamed namespace because it specialises a global template.
__CRT_UUID_DECL(IWidget, 0x2d5b7a10, 0x61f3, 0x4c0e, 0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x01)
struct IGadget : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Kind(LONG* kind) = 0;
};
__CRT_UUID_DECL(IGadget, 0x2d5b7a10, 0x61f3, 0x4c0e, 0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x02)

namespace {

const CLSID CLSID_TestWidget = {0x2d5b7a10, 0x61f3, 0x4c0e, {0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x10}};
const CLSID CLSID_TestPart = {0x2d5b7a10, 0x61f3, 0x4c0e, {0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x11}};
const CLSID CLSID_TestRecorderA = {0x2d5b7a10, 0x61f3, 0x4c0e, {0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x12}};
const CLSID CLSID_TestRecorderB = {0x2d5b7a10, 0x61f3, 0x4c0e, {0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x13}};
// Listed in the object map as not creatable, so asking for its class object has to fail.
const CLSID CLSID_TestRegisteredOnly = {0x2d5b7a10, 0x61f3, 0x4c0e, {0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x14}};
// Not in the object map at all.
const CLSID CLSID_Unknown = {0x4af7e153, 0x633a, 0x4cf0, {0xa5, 0x7f, 0x26, 0x1c, 0xdf, 0xe8, 0xe4, 0x4a}};
// No interface type goes with this id; it is there to reach the function entry of the widget's
// map.
const IID IID_ISprocket = {0x2d5b7a10, 0x61f3, 0x4c0e, {0x9a, 0x51, 0x0b, 0x7e, 0x3c, 0x44, 0x12, 0x20}};

// Raised while g_testModule is being constructed. A constant initialiser sets it before any
// constructor runs, so the count is not wiped afterwards.
int g_widgetObjectMainStarts = 0;
// Shows whether the inner object goes away together with the widget that owns it.
int g_partsAlive = 0;
// The data value SprocketFunc was last called with.
DWORD_PTR g_sprocketData = 0;

// Built only aggregated: the widget's IPersist.
class CTestPart : public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CTestPart, &CLSID_TestPart>,
                  public IPersist {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_ONLY_AGGREGATABLE(CTestPart)
    BEGIN_COM_MAP(CTestPart)
        COM_INTERFACE_ENTRY(IPersist)
    END_COM_MAP()
    CTestPart() { ++g_partsAlive; }
    ~CTestPart() { --g_partsAlive; }
    // The id returned tells a test that the part answered and not the widget around it.
    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        *clsid = CLSID_TestPart;
        return S_OK;
    }
};

// A base class with its own interface table, which the widget chains to.
class CGadgetBase : public CComObjectRootEx<CComMultiThreadModel>, public IGadget {
public:
    BEGIN_COM_MAP(CGadgetBase)
        COM_INTERFACE_ENTRY(IGadget)
    END_COM_MAP()
    STDMETHOD(Kind)(LONG* kind) override
    {
        *kind = 7;
        return S_OK;
    }
};

// Records the data of its map entry and refuses, so a test can see both that the entry was asked
// and that its answer was final.
HRESULT WINAPI SprocketFunc(void*, REFIID, void** ppv, DWORD_PTR data)
{
    g_sprocketData = data;
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Has one map entry of each kind under test: plain, function, aggregate and chained. IWidget comes
// first in the map and so supplies the object's IUnknown, although CGadgetBase is the first base
// class.
class CTestWidget : public CGadgetBase, public CComCoClass<CTestWidget, &CLSID_TestWidget>, public IWidget {
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CTestWidget)
        COM_INTERFACE_ENTRY(IWidget)
        COM_INTERFACE_ENTRY_FUNC(IID_ISprocket, 7, SprocketFunc)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IPersist, m_part)
        COM_INTERFACE_ENTRY_CHAIN(CGadgetBase)
    END_COM_MAP()

    static void WINAPI ObjectMain(bool starting)
    {
        // Counts starts only; the call for the end of the module is ignored.
        if (starting)
            ++g_widgetObjectMainStarts;
    }

    // Creates the part with the widget's controlling unknown as its outer object, so the part
    // takes the identity of the widget, or of whatever the widget itself is aggregated into. An
    // aggregated object must first be asked for IID_IUnknown, which yields its own, non-delegating
    // IUnknown. A failure here becomes the failure of the widget's creation.
    HRESULT FinalConstruct()
    {
        return CTestPart::_CreatorClass::CreateInstance(GetControllingUnknown(), IID_IUnknown,
                                                        reinterpret_cast<void**>(&m_part));
    }
    void FinalRelease()
    {
        // FinalRelease also runs after a failed FinalConstruct, when there may be no part.
        if (m_part)
            m_part->Release();
        m_part = nullptr;
    }
    STDMETHOD(Poke)(LONG* pokes) override
    {
        *pokes = ++m_pokes;
        return S_OK;
    }

    // The one owning reference to the part, on its non-delegating IUnknown; releasing it destroys
    // the part and does not touch the widget's count.
    IUnknown* m_part = nullptr;
    LONG m_pokes = 0;
};

// Totals over all CTestLife objects; a test that reads them resets them first.
struct LifeCounts {
    int constructed = 0;
    int finalReleased = 0;
    int destroyed = 0;
};
LifeCounts g_life;
// What the next FinalConstruct returns. A test that changes it has to put S_OK back, since other
// tests create CTestLife too.
HRESULT g_finalConstructResult = S_OK;
bool g_selfQueryInFinalConstruct = false;

// Reports its life through g_life and takes its behaviour in FinalConstruct from the two globals
// above, because CreateInstance offers no way to pass arguments.
class CTestLife : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CTestLife>,
                  public IWidget {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_NOT_AGGREGATABLE(CTestLife)
    BEGIN_COM_MAP(CTestLife)
        COM_INTERFACE_ENTRY(IWidget)
    END_COM_MAP()
    CTestLife() { ++g_life.constructed; }
    ~CTestLife() { ++g_life.destroyed; }
    HRESULT FinalConstruct()
    {
        if (g_selfQueryInFinalConstruct) {
            IWidget* self = nullptr;
            // The query adds a reference and the release below takes it back. The count must not
            // reach zero there, so the creator has to hold a reference of its own during
            // FinalConstruct.
            QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&self));
            self->Release();  // would delete an unguarded object
        }
        return g_finalConstructResult;
    }
    void FinalRelease() { ++g_life.finalReleased; }
    STDMETHOD(Poke)(LONG* pokes) override
    {
        *pokes = 1;
        return S_OK;
    }
};

// Registration hooks that record what they see.
struct RecorderState {
    int registerCalls = 0;
    int unregisterCalls = 0;
    // The thread's locale as seen inside the hook, not as the caller set it.
    LCID locale = 0;
    HRESULT result = S_OK;
    bool throws = false;
};
// One state for each recorder class, so the calls of the two can be told apart.
RecorderState g_recorderA, g_recorderB;

// UpdateRegistry is static and has no object to record into, so the state is a template argument.
// That also makes the two recorders distinct classes, each with its own class id.
template <RecorderState* state, const CLSID* clsid>
class CTestRecorder : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CTestRecorder<state, clsid>, clsid>,
                      public IWidget {
public:
    // Counts the call and notes the locale before it throws or returns, so a failing call is
    // recorded as well.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)
    {
        (bRegister ? state->registerCalls : state->unregisterCalls)++;
        state->locale = ::GetThreadLocale();
        if (state->throws)
            throw std::runtime_error("registry");
        return state->result;
    }
    BEGIN_COM_MAP(CTestRecorder)
        COM_INTERFACE_ENTRY(IWidget)
    END_COM_MAP()
    STDMETHOD(Poke)(LONG*) override { return S_OK; }
};
typedef CTestRecorder<&g_recorderA, &CLSID_TestRecorderA> CTestRecorderA;
typedef CTestRecorder<&g_recorderB, &CLSID_TestRecorderB> CTestRecorderB;

// The order matters to the registration test: recorder A stands before recorder B, so B's count
// shows whether the walk went on after A failed.
BEGIN_OBJECT_MAP(TestObjectMap)
    OBJECT_ENTRY(CLSID_TestWidget, CTestWidget)
    OBJECT_ENTRY(CLSID_TestRecorderA, CTestRecorderA)
    OBJECT_ENTRY(CLSID_TestRecorderB, CTestRecorderB)
    OBJECT_ENTRY_NON_CREATEABLE(CLSID_TestRegisteredOnly, CTestLife)
END_OBJECT_MAP()

CComModule g_testModule(TestObjectMap);

// The module is shared by all tests here and many expect exact counts, so each test must give back
// what it creates.
LONG Locks() { return g_testModule.GetLockCount(); }

}  // namespace

TEST(ComModule, BuiltWithTheObjectMapAndCallsEachClassHookOnce)
{
    EXPECT_EQ(&g_testModule, GetModule());
    EXPECT_FALSE(CComModule::IsInitFailed());
    EXPECT_TRUE(g_testModule.GetCriticalSection().IsReady());
    // Creating widgets must not raise this again; the hook belongs to the class, not to the
    // object.
    EXPECT_EQ(1, g_widgetObjectMainStarts);
    EXPECT_EQ(::GetModuleHandleW(nullptr), g_testModule.GetModuleInstance());
    // Holds in any test order only because the other tests end with no locks.
    EXPECT_EQ(0, Locks());
    EXPECT_EQ(S_OK, g_testModule.DllCanUnloadNow());
}

TEST(ComObject, EveryLiveObjectHoldsOneModuleLock)
{
    IWidget* first = nullptr;
    IWidget* second = nullptr;
    ASSERT_EQ(S_OK, CTestLife::CreateInstance(&first));
    EXPECT_EQ(1, Locks());
    EXPECT_EQ(S_FALSE, g_testModule.DllCanUnloadNow());
    ASSERT_EQ(S_OK, CTestLife::CreateInstance(&second));
    EXPECT_EQ(2, Locks());
    first->AddRef();
    EXPECT_EQ(2, Locks());  // references do not lock, objects do
    first->Release();
    // The first release undid the AddRef; this one drops the last reference, and the lock goes
    // with the object.
    first->Release();
    EXPECT_EQ(1, Locks());
    second->Release();
    EXPECT_EQ(0, Locks());
    EXPECT_EQ(S_OK, g_testModule.DllCanUnloadNow());
}

TEST(ComObject, QueryInterfaceWalksTheInterfaceTable)
{
    IWidget* widget = nullptr;
    ASSERT_EQ(S_OK, CTestWidget::CreateInstance(&widget));

    // One identity whichever interface is asked.
    IGadget* gadget = nullptr;
    // IGadget is not among the widget's own entries, so this query has to go on into the map of
    // CGadgetBase.
    ASSERT_EQ(S_OK, widget->QueryInterface(__uuidof(IGadget), reinterpret_cast<void**>(&gadget)));
    IUnknown* viaWidget = nullptr;
    IUnknown* viaGadget = nullptr;
    widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaWidget));
    gadget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaGadget));
    EXPECT_EQ(viaWidget, viaGadget);
    EXPECT_EQ(static_cast<IUnknown*>(widget), viaWidget);  // the first entry is the identity
    LONG kind = 0;
    EXPECT_EQ(S_OK, gadget->Kind(&kind));  // reached through the chained base map
    EXPECT_EQ(7, kind);

    // A function entry is asked with its data; its refusal stands.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, widget->QueryInterface(IID_ISprocket, &none));
    EXPECT_EQ(nullptr, none);
    // The 7 given in the widget's map entry, not the 7 that Kind returns.
    EXPECT_EQ(7u, g_sprocketData);

    // The aggregate entry hands out the inner object's interface, which keeps the outer identity.
    IPersist* persist = nullptr;
    ASSERT_EQ(S_OK, widget->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)));
    CLSID clsid;
    persist->GetClassID(&clsid);
    EXPECT_TRUE(::IsEqualCLSID(CLSID_TestPart, clsid));
    IUnknown* viaPersist = nullptr;
    // Asks the part, which passes the question to its outer object; its own IUnknown must not show
    // here.
    persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaPersist));
    EXPECT_EQ(viaWidget, viaPersist);

    // A non-null start value makes it visible that a refused query clears the pointer.
    none = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, widget->QueryInterface(IID_IStream, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(E_POINTER, widget->QueryInterface(IID_IUnknown, nullptr));

    EXPECT_EQ(2, Locks());  // widget and its aggregated part
    // Gives back the five references gained by queries and leaves the one from CreateInstance. The
    // part stays alive after that, as the widget holds it.
    for (IUnknown* p : {static_cast<IUnknown*>(gadget), viaWidget, viaGadget, static_cast<IUnknown*>(persist),
                        viaPersist})
        p->Release();
    EXPECT_EQ(1, g_partsAlive);
    // Destroys the widget, whose FinalRelease lets go of the part, so both locks disappear.
    widget->Release();
    EXPECT_EQ(0, g_partsAlive);
    EXPECT_EQ(0, Locks());
}

// A failing FinalConstruct still has to be followed by FinalRelease and the destructor, once each,
// and the caller gets the original error with a null pointer.
TEST(ComObject, FinalConstructFailureDeletesTheObjectAndItsLock)
{
    g_life = LifeCounts();
    g_finalConstructResult = E_ACCESSDENIED;
    IWidget* widget = reinterpret_cast<IWidget*>(1);
    EXPECT_EQ(E_ACCESSDENIED, CTestLife::CreateInstance(&widget));
    // Put back before the checks, so later tests create working objects whatever the outcome here.
    g_finalConstructResult = S_OK;
    EXPECT_EQ(nullptr, widget);
    EXPECT_EQ(1, g_life.constructed);
    EXPECT_EQ(1, g_life.finalReleased);
    EXPECT_EQ(1, g_life.destroyed);
    EXPECT_EQ(0, Locks());
}

TEST(ComObject, FinalConstructMayQueryItselfWithoutDying)
{
    g_life = LifeCounts();
    g_selfQueryInFinalConstruct = true;
    IWidget* widget = nullptr;
    HRESULT hr = CTestLife::CreateInstance(&widget);
    // Switched off before the assert, which may leave the test early.
    g_selfQueryInFinalConstruct = false;
    ASSERT_EQ(S_OK, hr);
    EXPECT_EQ(0, g_life.destroyed);
    LONG pokes = 0;
    EXPECT_EQ(S_OK, widget->Poke(&pokes));
    // A result of 0 shows that the caller held the only reference, so the one that guarded
    // FinalConstruct is gone.
    EXPECT_EQ(0u, widget->Release());
    EXPECT_EQ(1, g_life.destroyed);
    EXPECT_EQ(1, g_life.finalReleased);
}

// Unlike CTestLife::CreateInstance, the wrapper's CreateInstance hands over an object without a
// reference. The caller has to add one before any use that adds and releases, or the first release
// would delete it.
TEST(ComObject, CreateInstanceOfTheWrapperStartsAtZeroReferences)
{
    CComObject<CTestLife>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CTestLife>::CreateInstance(&object));
    // The lock comes with the object, before there is any reference.
    EXPECT_EQ(1, Locks());
    EXPECT_EQ(1u, object->AddRef());
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ(0, Locks());
}

TEST(ComAggObject, AggregatedFormDelegatesToTheOuterUnknown)
{
    // Lives on the stack and only counts, so its Release never deletes it; refs starts at 1.
    atltest::OuterUnknown outer;
    IUnknown* inner = nullptr;
    // With an outer object, only IID_IUnknown may be asked for here; the result is the widget's
    // non-delegating IUnknown, which the outer object then owns.
    ASSERT_EQ(S_OK, CTestWidget::_CreatorClass::CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    // Until this is set, the outer object refuses everything but IUnknown.
    outer.inner = inner;
    EXPECT_EQ(2, Locks());  // the widget and its own part

    IWidget* widget = nullptr;
    ASSERT_EQ(S_OK, outer.QueryInterface(__uuidof(IWidget), reinterpret_cast<void**>(&widget)));
    EXPECT_EQ(2, outer.refs);  // the interface's reference is the outer object's
    IUnknown* identity = nullptr;
    widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(static_cast<IUnknown*>(&outer), identity);
    EXPECT_EQ(3, outer.refs);
    // The part inside the widget is aggregated into the widget's outer object as well.
    IPersist* persist = nullptr;
    ASSERT_EQ(S_OK, widget->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)));
    IUnknown* partIdentity = nullptr;
    persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&partIdentity));
    EXPECT_EQ(static_cast<IUnknown*>(&outer), partIdentity);
    // Four references were taken through the outer object, raising its count from 1 to 5: widget,
    // identity, persist and partIdentity. The four releases bring it back to 1.
    partIdentity->Release();
    persist->Release();
    identity->Release();
    widget->Release();
    EXPECT_EQ(1, outer.refs);

    // This count is separate from outer.refs, so the one reference from the creation is the last,
    // and the widget goes with its part.
    EXPECT_EQ(0u, inner->Release());
    EXPECT_EQ(0, Locks());
}

// The four refusals are an outer object combined with an interface other than IUnknown, an outer
// object for a class that forbids one, no outer object for a class that requires one, and an
// interface missing from the map.
TEST(ComAggObject, AggregationRulesOfTheCreators)
{
    atltest::OuterUnknown outer;
    struct Case {
        CreatorFunc creator;
        IUnknown* outer;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {&CTestWidget::_CreatorClass::CreateInstance, &outer, &__uuidof(IWidget), CLASS_E_NOAGGREGATION},
        {&CTestLife::_CreatorClass::CreateInstance, &outer, &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {&CTestPart::_CreatorClass::CreateInstance, nullptr, &IID_IUnknown, E_FAIL},
        {&CTestWidget::_CreatorClass::CreateInstance, nullptr, &IID_IStream, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.expected, c.creator(c.outer, *c.iid, &object));
        EXPECT_EQ(nullptr, object);
    }
    // Whatever a creator had built before it refused is gone, and no reference to the outer object
    // stays behind.
    EXPECT_EQ(0, Locks());
    EXPECT_EQ(1, outer.refs);
}

TEST(ComClassFactory, MadeOnFirstRequestKeptAndLockingOnlyWhileHeld)
{
    IClassFactory* first = nullptr;
    IClassFactory* second = nullptr;
    ASSERT_EQ(S_OK, g_testModule.DllGetClassObject(CLSID_TestWidget, IID_IClassFactory, reinterpret_cast<void**>(&first)));
    ASSERT_EQ(S_OK, g_testModule.DllGetClassObject(CLSID_TestWidget, IID_IClassFactory, reinterpret_cast<void**>(&second)));
    EXPECT_EQ(first, second);
    // Two references to the factory make one lock, which stays until the last client reference
    // goes.
    EXPECT_EQ(1, Locks());  // held by a client
    second->Release();
    EXPECT_EQ(1, Locks());

    IWidget* widget = nullptr;
    ASSERT_EQ(S_OK, first->CreateInstance(nullptr, __uuidof(IWidget), reinterpret_cast<void**>(&widget)));
    EXPECT_EQ(3, Locks());  // factory, widget and its part
    widget->Release();
    first->Release();
    EXPECT_EQ(0, Locks());
    EXPECT_EQ(S_OK, g_testModule.DllCanUnloadNow());  // the kept factory holds no lock

    ASSERT_EQ(S_OK, g_testModule.DllGetClassObject(CLSID_TestWidget, IID_IClassFactory, reinterpret_cast<void**>(&first)));
    // second was released above and is used here only as an address to compare with.
    EXPECT_EQ(first, second);  // the same, kept factory
    EXPECT_EQ(S_OK, first->LockServer(TRUE));
    // The lock from LockServer outlives the reference to the factory, so the count stays at 1.
    first->Release();
    EXPECT_EQ(1, Locks());
    EXPECT_EQ(S_FALSE, g_testModule.DllCanUnloadNow());

    // An unlock without a matching lock cannot take away the lock of a live object.
    ASSERT_EQ(S_OK, g_testModule.DllGetClassObject(CLSID_TestWidget, IID_IClassFactory, reinterpret_cast<void**>(&first)));
    ASSERT_EQ(S_OK, CTestLife::CreateInstance(&widget));
    // One from LockServer, one for the held factory and one for the CTestLife object.
    EXPECT_EQ(3, Locks());
    EXPECT_EQ(S_OK, first->LockServer(FALSE));
    EXPECT_EQ(2, Locks());
    EXPECT_EQ(S_OK, first->LockServer(FALSE));
    // The first unlock used up the LockServer lock, taking 3 to 2. The second has nothing to
    // match: it still returns S_OK, but the factory and the object keep their locks.
    EXPECT_EQ(2, Locks());
    first->Release();
    widget->Release();
    EXPECT_EQ(0, Locks());

    void* object = reinterpret_cast<void*>(1);
    atltest::OuterUnknown outer;
    ASSERT_EQ(S_OK, g_testModule.DllGetClassObject(CLSID_TestWidget, IID_IClassFactory, reinterpret_cast<void**>(&first)));
    // The widget can be aggregated; it is the request for IWidget instead of IUnknown that is
    // refused.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, first->CreateInstance(&outer, __uuidof(IWidget), &object));
    EXPECT_EQ(nullptr, object);
    first->Release();
}

TEST(ComModule, DllGetClassObjectRefusesUnknownClassesAndBadArguments)
{
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, g_testModule.DllGetClassObject(CLSID_Unknown, IID_IClassFactory, &object));
    EXPECT_EQ(nullptr, object);
    object = reinterpret_cast<void*>(1);
    // Being in the object map is not enough; a class entered as not creatable gets the same answer
    // as an unknown one.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              g_testModule.DllGetClassObject(CLSID_TestRegisteredOnly, IID_IClassFactory, &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(E_POINTER, g_testModule.DllGetClassObject(CLSID_TestWidget, IID_IClassFactory, nullptr));
    object = reinterpret_cast<void*>(1);
    // The class is known here but its factory has no IStream, so the error differs, and the lock
    // check below shows that the attempt leaves nothing held.
    EXPECT_EQ(E_NOINTERFACE, g_testModule.DllGetClassObject(CLSID_TestWidget, IID_IStream, &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(0, Locks());
}

TEST(ComModule, RegistrationRunsUnderTheSystemLocaleAndRestoresTheCallers)
{
    // Has to differ from the system locale, or the test could not tell a switch and its
    // restoration from no change at all.
    const LCID callerLocale = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    const LCID systemLocale = ::GetSystemDefaultLCID();
    ASSERT_NE(callerLocale, systemLocale) << "pick another caller locale for this machine";
    // Recorder A behaves as the row says and B always succeeds. Success codes other than S_OK come
    // out as S_OK. An exception ends the walk in both directions, while a failure code ends only
    // registration.
    struct Case {
        const char* name;
        bool registering;
        HRESULT resultA;
        bool throwsA;
        HRESULT expected;
        int callsOfB;  // registration stops at the first failure, unregistration goes on
    } cases[] = {
        {"register", true, S_OK, false, S_OK, 1},
        {"register, other success code", true, S_FALSE, false, S_OK, 1},
        {"register, failure", true, E_ACCESSDENIED, false, E_ACCESSDENIED, 0},
        {"register, exception", true, S_OK, true, E_UNEXPECTED, 0},
        {"unregister", false, S_OK, false, S_OK, 1},
        {"unregister, failure", false, E_ACCESSDENIED, false, E_ACCESSDENIED, 1},
        {"unregister, exception", false, S_OK, true, E_UNEXPECTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the counts of the row before, so each row expects exactly one call of A.
        g_recorderA = RecorderState();
        g_recorderB = RecorderState();
        g_recorderA.result = c.resultA;
        g_recorderA.throws = c.throwsA;
        ::SetThreadLocale(callerLocale);
        HRESULT hr = c.registering ? g_testModule.DllRegisterServer() : g_testModule.DllUnregisterServer();
        EXPECT_EQ(c.expected, hr);
        EXPECT_EQ(callerLocale, ::GetThreadLocale());
        EXPECT_EQ(1, c.registering ? g_recorderA.registerCalls : g_recorderA.unregisterCalls);
        EXPECT_EQ(c.callsOfB, c.registering ? g_recorderB.registerCalls : g_recorderB.unregisterCalls);
        // The thread locale may be reported as the actual id or as the LOCALE_SYSTEM_DEFAULT
        // constant, and both mean the system's.
        EXPECT_TRUE(g_recorderA.locale == systemLocale || g_recorderA.locale == LOCALE_SYSTEM_DEFAULT)
            << std::hex << g_recorderA.locale;
    }
    ::SetThreadLocale(::GetUserDefaultLCID());
}

TEST(ComModule, TermFunctionsAreRefusedWithoutAFunction)
{
    // A null function is turned away when it is added, not when the module ends and would call it.
    EXPECT_EQ(E_INVALIDARG, g_testModule.AddTermFunc(nullptr, 0));
}
