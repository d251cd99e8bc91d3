/*
 * Builds elements from metadata nodes and checks the result together with the state left behind:
 * the parent's lock, its temporary link in the metadata and the stack of environments. ElementNode
 * makes the input, and the fixture supplies a parent and an environment of its own to compare
 * with. What held during the creation is read from the shared record behind ExplainSeen, which a
 * test can also preset to make the creation fail. The fixture resets that record before and after
 * each of its tests. The last test needs none of this and creates objects by type name alone.
 */
#include <gtest/gtest.h>

#include "ElementTestDoubles.h"
#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "jv/JvUtil.h"

namespace {

// {"iid": IFqElement, "properties": {"name": name}, "children": {...}}
IJvData *ElementNode(LPCWSTR name, std::initializer_list<IJvData *> children = {})
{
    // The caller receives the only reference and has to attach it or pass the node on as a child
    // of another one.
    IJvData *node = NewData();
    node->PutString(L"iid", Util::Com::GuidToString(IID_IFqElement));
    CComPtr<IJvData> properties;
    properties.Attach(NewData());
    properties->PutString(L"name", name);
    node->PutData(L"properties", properties);
    // Without children the key is left out altogether, so a leaf has no empty "children" tree.
    if (children.size()) {
        CComPtr<IJvData> list;
        list.Attach(NewData());
        int i = 0;
        for (IJvData *child : children) {
            list->PutData((L"child" + std::to_wstring(i++)).c_str(), child);
            // The list was given the child above, so the reference passed in is dropped here. This
            // lets calls be nested without temporaries, but a caller must not release a child
            // again or pass it twice.
            child->Release();
        }
        node->PutData(L"children", list);
    }
    return node;
}

std::wstring NameOf(IFqElement *element)
{
    CJvBSTR name;
    element->get_name(&name);
    // The return value is a copy, made before the local string frees its buffer.
    return name.GetString();
}

class ElementCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExplainSeen() = ExplainObservation();
        ASSERT_TRUE(Util::Fq::GetEnvironmentMgr(&environments));
        environments->PushEnvironment(nullptr);
        outer = CurrentEnvironment();
        parent.Attach(NewPlainElement(L"parent"));
    }
    void TearDown() override
    {
        // Compared before the fixture pops its own environment. A creation that left one behind
        // would show up here as a different current environment.
        EXPECT_EQ(outer, CurrentEnvironment()) << "the creation popped what it pushed";
        environments->PopEnvironment();
        ExplainSeen() = ExplainObservation();
    }
    // The result serves only to compare identities, since the local smart pointer gives up its
    // reference on return.
    IFqEnvironment *CurrentEnvironment()
    {
        CComPtr<IFqEnvironment> current;
        environments->GetCurrentEnvironment(&current);
        return current;
    }
    BOOL ParentLocked()
    {
        // Starts as neither TRUE nor FALSE, so an IsLocked that wrote nothing would fail either
        // comparison.
        BOOL locked = 2;
        parent->IsLocked(&locked);
        return locked;
    }

    CComPtr<IFqEnvironmentMgr> environments;
    IFqEnvironment *outer = nullptr;
    CComPtr<IFqElement> parent;
};

} // namespace

TEST_F(ElementCreation, TreeIsBuiltInAFreshEnvironmentWithTheParentLocked)
{
    // Taken after SetUp made the parent, so the growth of three at the end is root, a and b.
    const unsigned int before = GetFqElementCount();
    CComPtr<IJvData> metadata;
    metadata.Attach(ElementNode(L"root", {ElementNode(L"a"), ElementNode(L"b")}));

    CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(metadata, &root, parent, L""));
    ASSERT_TRUE(root);

    // One call for the whole tree: the two children do not add calls of their own.
    EXPECT_EQ(1, ExplainSeen().calls);
    EXPECT_TRUE(ExplainSeen().sawParentKey);
    EXPECT_EQ(TRUE, ExplainSeen().parentLocked);
    EXPECT_NE(nullptr, ExplainSeen().environment);
    EXPECT_NE(outer, ExplainSeen().environment) << "a fresh environment was on top meanwhile";
    EXPECT_EQ(FALSE, ParentLocked());
    EXPECT_FALSE(metadata->HasKey(L"parent"));

    EXPECT_EQ(L"root", NameOf(root));
    CComPtr<IFqElement> host;
    ASSERT_EQ(S_OK, root->GetHost(&host));
    EXPECT_EQ(parent.p, host.p);
    int count = 0;
    root->GetAttachedCount(&count);
    ASSERT_EQ(2, count);
    CComPtr<IFqElement> b;
    // The search starts at the parent and finds b two levels down, so the new tree is reachable
    // from there.
    EXPECT_EQ(S_OK, parent->FindElementByName(CJvBSTR(L"b"), &b));
    EXPECT_EQ(before + 3, GetFqElementCount());
}

TEST_F(ElementCreation, ParentLockedByTheCallerStaysLocked)
{
    // The creation may undo only a lock it took itself. Unlocking regardless would take away the
    // caller's lock.
    parent->Lock();
    CComPtr<IJvData> metadata;
    metadata.Attach(ElementNode(L"root"));
    CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(metadata, &root, parent, L""));
    EXPECT_EQ(TRUE, ParentLocked());
}

TEST_F(ElementCreation, FailedExplainStillUnlocksAndUnlinksTheParent)
{
    ExplainSeen().answer = E_ABORT;
    CComPtr<IJvData> metadata;
    metadata.Attach(ElementNode(L"root"));
    // A marker that is only compared. It has to survive, because a failed creation leaves the
    // output as it was.
    IFqElement *root = reinterpret_cast<IFqElement *>(0x1);
    EXPECT_EQ(E_ABORT, Util::Fq::RawCreateFqElementByMetadata(metadata, &root, parent, L""));
    EXPECT_EQ(reinterpret_cast<IFqElement *>(0x1), root);
    EXPECT_EQ(TRUE, ExplainSeen().parentLocked);
    EXPECT_EQ(FALSE, ParentLocked());
    EXPECT_FALSE(metadata->HasKey(L"parent"));
}

TEST_F(ElementCreation, WithoutParentNothingIsLinkedButTheEnvironmentIsPushed)
{
    CComPtr<IJvData> metadata;
    metadata.Attach(ElementNode(L"loose"));
    CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(metadata, &root, nullptr, L""));
    EXPECT_FALSE(ExplainSeen().sawParentKey);
    EXPECT_NE(outer, ExplainSeen().environment);
    CComPtr<IFqElement> host;
    EXPECT_EQ(E_FAIL, root->GetHost(&host));

    // A null metadata node reaches the service as it is.
    CComPtr<IFqElement> none;
    // A parent is passed along with the null node, so the next line can check that this failure
    // does not leave it locked.
    EXPECT_EQ(E_FAIL, Util::Fq::RawCreateFqElementByMetadata(nullptr, &none, parent, L""));
    EXPECT_EQ(FALSE, ParentLocked());
}

TEST_F(ElementCreation, InitFillsTheGivenElement)
{
    CComPtr<IFqElement> existing;
    existing.Attach(NewPlainElement());
    CComPtr<IJvData> metadata;
    metadata.Attach(ElementNode(L"filled", {ElementNode(L"inner")}));
    ASSERT_EQ(S_OK, Util::Fq::RawInitFqElementByMetadata(metadata, existing, parent, L""));
    EXPECT_EQ(L"filled", NameOf(existing));
    CComPtr<IFqElement> found;
    EXPECT_EQ(S_OK, parent->FindElementByName(CJvBSTR(L"filled"), &found));
    EXPECT_EQ(existing.p, found.p) << "the element keeps its identity";
    // Empties the pointer before its address is passed again, or the first reference would be
    // lost.
    found.Release();
    EXPECT_EQ(S_OK, existing->FindElementByName(CJvBSTR(L"inner"), &found));
}

TEST_F(ElementCreation, CoreObjectFormsUseThePlatformCoreForNull)
{
    CComPtr<IJvData> metadata;
    metadata.Attach(ElementNode(L"viaCore"));
    CComPtr<IFqElement> root;
    // The last argument can also be a string, as in the other tests, so a bare nullptr would fit
    // both pointer types. The cast picks the core object form.
    EXPECT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(metadata, &root, parent, static_cast<IJvCore *>(nullptr)));
    EXPECT_EQ(L"viaCore", NameOf(root));
}

TEST_F(ElementCreation, XtmlFormsFailWithoutAnXtmlManager)
{
    CComPtr<IFqElement> root;
    EXPECT_EQ(E_FAIL, Util::Fq::RawCreateFqElementByXtml(L"main.xtml", &root, parent, L""));
    EXPECT_EQ(E_FAIL, Util::Fq::RawInitFqElementByXtml(L"main.xtml", parent, nullptr, L""));
    // No call was recorded, so both forms gave up before anything was explained.
    EXPECT_EQ(0, ExplainSeen().calls);
}

TEST(ObjectByName, CreatesTheClassTheTypeDefinitionNames)
{
    CComPtr<IFqElement> element;
    ASSERT_EQ(S_OK, Util::Fq::RawCreateFqObjectByName(L"element", &element));
    ASSERT_TRUE(element);
    CComPtr<IFqStateMachine> machine;
    CComPtr<IFqElement> asElement;
    // The result is received as an element and only then queried for the state machine interface,
    // so the object has to answer to both.
    ASSERT_EQ(S_OK, Util::Fq::RawCreateFqObjectByName(L"statemachine", &asElement, static_cast<IJvCore *>(nullptr)));
    EXPECT_EQ(S_OK, machine.QueryFrom(asElement));

    for (LPCWSTR unknown : {L"noSuchClass", L"badiid", L"unregistered"}) {
        IFqElement *untouched = reinterpret_cast<IFqElement *>(0x1);
        EXPECT_EQ(E_FAIL, Util::Fq::RawCreateFqObjectByName(unknown, &untouched));
        // The three names fail alike, with E_FAIL and the marker still in place.
        EXPECT_EQ(reinterpret_cast<IFqElement *>(0x1), untouched);
    }
}
