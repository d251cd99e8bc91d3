/*
 * Exercises the stack of environments that the manager keeps for each thread, and the named
 * objects and texts inside a single environment. The fixture takes the manager and empties this
 * thread's stack around each case, so a case sees only its own pushes. Names are then looked up
 * either on an environment directly or through the manager, which asks the top of the stack and
 * after it the default environment. Reference counts of CountedObject show who still holds an
 * object.
 */
#include <gtest/gtest.h>

#include <thread>

#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "TestObjects.h"

namespace {

// Takes over a reference the caller already owns, without adding one, and gives it back at the end
// of the scope. This also covers an ASSERT that leaves the test early.
class ComPtrGuard {
public:
    explicit ComPtrGuard(IUnknown *p) : m_p(p) {}
    ~ComPtrGuard()
    {
        if (m_p)
            m_p->Release();
    }

private:
    IUnknown *m_p;
};

// The caller owns the one reference of the result and has to release it. A failed creation is only
// recorded here, and the test goes on.
IFqEnvironment *NewEnvironment()
{
    IFqEnvironment *environment = nullptr;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqEnvironment, IID_IFqEnvironment, (void **)&environment));
    return environment;
}

class Environments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Util::Fq::GetEnvironmentMgr(&manager));
        // Each case starts with an empty stack on this thread.
        while (SUCCEEDED(manager->PopEnvironment())) {
        }
    }
    void TearDown() override
    {
        // A case that an ASSERT cut short may have left environments pushed. The stack belongs to
        // the thread and not to the fixture, so they would outlive the case.
        while (SUCCEEDED(manager->PopEnvironment())) {
        }
        manager->Release();
    }

    // Gives a borrowed pointer, or null when the stack is empty. It is good only while the
    // environment stays on the stack or the test holds a reference of its own.
    IFqEnvironment *Current()
    {
        IFqEnvironment *current = nullptr;
        if (FAILED(manager->GetCurrentEnvironment(&current)))
            return nullptr;
        current->Release(); // the stack still holds it
        return current;
    }

    // Holds one reference from SetUp to TearDown.
    IFqEnvironmentMgr *manager = nullptr;
};

} // namespace

TEST_F(Environments, PushAndPopPerThread)
{
    IFqEnvironment *a = NewEnvironment(), *b = NewEnvironment();
    // The guards keep both environments alive past their pops, so the pointers can still be
    // compared.
    ComPtrGuard ga(a), gb(b);
    EXPECT_EQ(S_OK, manager->PushEnvironment(a));
    EXPECT_EQ(S_OK, manager->PushEnvironment(b));
    EXPECT_EQ(b, Current());
    EXPECT_EQ(S_OK, manager->PopEnvironment());
    EXPECT_EQ(a, Current());
    EXPECT_EQ(S_OK, manager->PopEnvironment());
    // A marker no call would return: finding it unchanged shows that a failed call leaves the out
    // parameter alone, which a null start could not show.
    IFqEnvironment *none = reinterpret_cast<IFqEnvironment *>(0x1);
    EXPECT_EQ(E_FAIL, manager->GetCurrentEnvironment(&none));
    EXPECT_EQ(reinterpret_cast<IFqEnvironment *>(0x1), none);
    EXPECT_EQ(E_FAIL, manager->PopEnvironment());
}

TEST_F(Environments, PushingNullMakesAFreshEmptyEnvironmentEachTime)
{
    EXPECT_EQ(S_OK, manager->PushEnvironment(nullptr));
    IFqEnvironment *first = Current();
    ASSERT_NE(nullptr, first);
    // Any IUnknown serves as the value here. The name lands in the first environment because that
    // is the top one now.
    EXPECT_EQ(S_OK, manager->SetObject(L"x", first));
    EXPECT_EQ(S_OK, manager->PushEnvironment(nullptr));
    IFqEnvironment *second = Current();
    ASSERT_NE(nullptr, second);
    // The first environment is still on the stack below, so the second cannot have got a reused
    // address.
    EXPECT_NE(first, second);
    IUnknown *found = nullptr;
    EXPECT_EQ(E_FAIL, second->GetObject(L"x", &found)) << "new environments are empty";
}

TEST_F(Environments, ValuesAreSetOnceAndObjectsAndTextsAreIndependent)
{
    IFqEnvironment *environment = NewEnvironment();
    ComPtrGuard guard(environment);
    CountedObject *first = new CountedObject, *second = new CountedObject;
    EXPECT_EQ(S_OK, environment->SetObject(L"name", first));
    // One reference from creation and one held by the environment make 2.
    EXPECT_EQ(2, first->refs());
    EXPECT_EQ(E_FAIL, environment->SetObject(L"name", second));
    // The refused call kept no reference, so the count is still 1.
    EXPECT_EQ(1, second->refs());
    // Null is refused even under a name that is still unused.
    EXPECT_EQ(E_FAIL, environment->SetObject(L"other", nullptr));

    IUnknown *found = nullptr;
    ASSERT_EQ(S_OK, environment->GetObject(L"name", &found));
    EXPECT_EQ(first, found);
    // GetObject handed out a reference of its own.
    found->Release();
    EXPECT_EQ(E_FAIL, environment->GetObject(L"missing", &found));

    // The name already holds an object, yet a text fits under it: the two kinds do not share
    // names.
    EXPECT_EQ(S_OK, environment->SetString(L"name", L"text"));
    EXPECT_EQ(E_FAIL, environment->SetString(L"name", L"again"));
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, environment->GetString(L"name", &text));
    EXPECT_STREQ(L"text", text);
    text[0] = L'T'; // a copy: changing or freeing it leaves the stored text alone
    SysFreeString(text);
    ASSERT_EQ(S_OK, environment->GetString(L"name", &text));
    EXPECT_STREQ(L"text", text);
    SysFreeString(text);
    EXPECT_EQ(E_FAIL, environment->GetString(L"missing", &text));

    second->Release();
    // The environment still holds its reference to this object; it goes when the guard releases
    // the environment at the end of the test.
    first->Release();
}

TEST_F(Environments, EnvironmentReleasesItsObjectsWhenDiscarded)
{
    CountedObject *object = new CountedObject;
    IFqEnvironment *environment = NewEnvironment();
    environment->SetObject(L"o", object);
    EXPECT_EQ(2, object->refs());
    // This is the last reference to the environment, so its stored one goes with it and the
    // object's count falls from 2 to 1.
    environment->Release();
    EXPECT_EQ(1, object->refs());
    object->Release();
}

TEST_F(Environments, DefaultEnvironmentAnswersWhatTheCurrentOneLacks)
{
    IFqEnvironment *defaults = nullptr;
    ASSERT_EQ(S_OK, manager->GetDefaultEnvironment(&defaults));
    ComPtrGuard guard(defaults);
    CountedObject *shared = new CountedObject;
    defaults->SetObject(L"sharedName", shared);

    // No environment on this thread: no value, S_OK, and the default is not asked.
    IUnknown *found = nullptr;
    EXPECT_EQ(S_OK, manager->GetObject(L"sharedName", &found));
    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(E_FAIL, manager->SetObject(L"x", shared)) << "nothing to write into";

    manager->PushEnvironment(nullptr);
    ASSERT_EQ(S_OK, manager->GetObject(L"sharedName", &found));
    EXPECT_EQ(shared, found);
    found->Release();
    found = nullptr;
    // With an environment on the stack, a name that neither it nor the default holds is an error,
    // while the empty stack above gave S_OK and null.
    EXPECT_EQ(E_FAIL, manager->GetObject(L"nowhere", &found));

    // Names set through the manager go to the current environment, never to the default one.
    CountedObject *local = new CountedObject;
    EXPECT_EQ(S_OK, manager->SetObject(L"local", local));
    EXPECT_EQ(E_FAIL, manager->SetObject(L"local", local));
    EXPECT_EQ(E_FAIL, defaults->GetObject(L"local", &found));
    manager->PopEnvironment();
    local->Release();
    shared->Release();
}

TEST_F(Environments, OnlyTheTopEnvironmentIsSearched)
{
    manager->PushEnvironment(nullptr);
    CountedObject *object = new CountedObject;
    manager->SetObject(L"lower", object);
    manager->PushEnvironment(nullptr);
    IUnknown *found = nullptr;
    // The lookup does not walk down the stack: the lower environment has the name, but the empty
    // one above it hides that until it is popped.
    EXPECT_EQ(E_FAIL, manager->GetObject(L"lower", &found));
    manager->PopEnvironment();
    ASSERT_EQ(S_OK, manager->GetObject(L"lower", &found));
    EXPECT_EQ(object, found);
    found->Release();
    manager->PopEnvironment();
    object->Release();
}

TEST_F(Environments, ThreadsHaveTheirOwnStacks)
{
    manager->PushEnvironment(nullptr);
    IFqEnvironment *mine = Current();
    // Starts as neither null nor a real environment, so null after the join proves that the lookup
    // ran on the other thread and failed there.
    IFqEnvironment *seenByOther = reinterpret_cast<IFqEnvironment *>(0x1);
    HRESULT otherPop = S_OK;
    IFqEnvironment *otherPushed = nullptr;
    std::thread([&] {
        if (FAILED(manager->GetCurrentEnvironment(&seenByOther)))
            seenByOther = nullptr;
        otherPop = manager->PopEnvironment();
        manager->PushEnvironment(nullptr);
        // The reference taken here keeps the environment alive past the pop and the end of the
        // thread, so its address can be compared with this thread's one. It is released after the
        // join.
        manager->GetCurrentEnvironment(&otherPushed);
        manager->PopEnvironment();
    }).join();
    EXPECT_EQ(nullptr, seenByOther);
    EXPECT_EQ(E_FAIL, otherPop);
    ASSERT_NE(nullptr, otherPushed);
    EXPECT_NE(mine, otherPushed);
    otherPushed->Release();
    EXPECT_EQ(mine, Current()) << "the other thread's push and pop left this stack alone";
}

TEST_F(Environments, DispatchComesFromTheTypeLibrary)
{
    atl::CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, dispatch.QueryFrom(manager));
    // GetIDsOfNames takes pointers to non-const text, hence the casts on the literals.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"PopEnvironment")};
    DISPID id = 0;
    EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    names[0] = const_cast<LPOLESTR>(L"NoSuchMethod");
    EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    dispatch.Release();

    IFqEnvironment *environment = NewEnvironment();
    ITypeInfo *info = nullptr;
    ASSERT_EQ(S_OK, environment->GetTypeInfo(0, 0, &info));
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the name of the type itself and not of one of its members.
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(L"IFqEnvironment", name);
    SysFreeString(name);
    info->Release();
    environment->Release();
}
