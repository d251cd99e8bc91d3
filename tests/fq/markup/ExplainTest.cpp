// Metadata explain: element trees from metadata nodes (made here from markup by the shipped typedefs):
// classes by "iid", children in order, placeholders and failing children, command declarations reused
// by name, command groups, and failures that leave no element alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvXml.h"
#include "FqDraw.h"
#include "FqFrame.h"
#include "FqWin.h"

#include "MarkupFakes.h"
#include "MarkupTestSupport.h"

namespace {

// Builds element trees from metadata nodes that are themselves converted from short markup
// strings, then looks into the result. Metadata turns markup into a node through the typedef
// manager, Build hands that node to RawCreateFqElementByMetadata, and ChildNames and Find inspect
// the tree that comes back. Tests that need an odd or broken node take it from Metadata and edit
// it before building. The element count taken in SetUp is compared in TearDown, so each test has
// to destroy its root and let go of its references by the end of its body.
class Explain : public MarkupFixture {
protected:
    void SetUp() override
    {
        MarkupFixture::SetUp();
        // Taken after the base SetUp, so elements that are already alive belong to the baseline.
        // TearDown compares before the base fixture is taken down for the same reason.
        m_elementsBefore = GetFqElementCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_elementsBefore, GetFqElementCount()) << "every element of the test is gone";
        MarkupFixture::TearDown();
    }

    // The metadata node of one markup element.
    atl::CComPtr<IJvData> Metadata(const std::string &markup)
    {
        atl::CComPtr<IFqTypedefMgr> typedefs;
        Util::Fq::GetTypedefMgr(&typedefs);
        atl::CComPtr<IXMLDOMDocument> document;
        atl::CComPtr<IXMLDOMElement> root;
        atl::CComPtr<IXMLDOMNode> rootNode;
        atl::CComPtr<IJvData> tree, node;
        Util::Data::CreateJvData(&tree);
        // The chain stops at the first failure and leaves the node null. ConvertXmlNode stores its
        // result in the tree under the key it is given, here "x", and the same key fetches it
        // back.
        if (typedefs &&
            SUCCEEDED(Util::FS::LoadXmlFromMemory(markup.data(), static_cast<DWORD>(markup.size()), &document)) &&
            SUCCEEDED(document->get_documentElement(&root)) &&
            SUCCEEDED(rootNode.QueryFrom(root, IID_IXMLDOMNode)) &&
            SUCCEEDED(typedefs->ConvertXmlNode(CJvBSTR(L"x"), rootNode, CJvBSTR(L""), tree)))
            tree->GetData(L"x", &node);
        return node;
    }

    HRESULT Build(const std::string &markup, atl::CComPtr<IFqElement> &out)
    {
        atl::CComPtr<IJvData> node = Metadata(markup);
        // Markup that did not convert gets its own code, so it cannot be mistaken for the E_FAIL
        // that a refused creation returns.
        if (!node)
            return E_UNEXPECTED;
        return Util::Fq::RawCreateFqElementByMetadata(node, &out, nullptr, L"");
    }

    static std::vector<std::wstring> ChildNames(IFqElement *element)
    {
        std::vector<std::wstring> names;
        // An element that is no frame gives an empty list, because the count then stays 0.
        atl::CComQIPtr<IFqFrame> frame(element);
        int count = 0;
        if (frame)
            frame->GetChildCount(&count);
        for (int i = 0; i < count; ++i) {
            atl::CComPtr<IFqFrame> child;
            CJvBSTR name;
            if (SUCCEEDED(frame->GetChild(i, &child)) && child)
                child->get_name(&name);
            names.push_back(name.GetString());
        }
        return names;
    }

    // A frame tree goes with its root's Destroy.
    static void Destroy(atl::CComPtr<IFqElement> &root)
    {
        // The parameter is a reference, so clearing it below empties the caller's pointer as well.
        // An element that is not a frame skips Destroy and is just released.
        atl::CComQIPtr<IFqFrame> frame(root);
        if (frame)
            frame->Destroy();
        root = nullptr;
    }

    // The result is null when no element has the name, so callers check it or query it for an
    // interface. It holds a reference of its own until it is cleared or leaves scope.
    static atl::CComPtr<IFqElement> Find(IFqElement *root, LPCWSTR name)
    {
        atl::CComPtr<IFqElement> found;
        root->FindElementByName(CJvBSTR(name), &found);
        return found;
    }

    unsigned int m_elementsBefore = 0;
};

TEST_F(Explain, ClassesAttributesAndChildrenInOrder)
{
    atl::CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Build("<Frame name='root' rect='0,0,100,50'><children>"
                          "<Frame name='c'/><Win name='b'/><Frame name='a' hidden='true'/>"
                          "</children></Frame>",
                          root));
    ASSERT_TRUE(root);
    // The names are in reverse alphabetical order, so a tree that sorted its children by key would
    // give a, b, c and fail here.
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"b", L"a"}), ChildNames(root));
    atl::CComQIPtr<IFqFrame> frame(root);
    RECT r = {};
    frame->get_rect(&r);
    EXPECT_EQ(100, r.right);
    atl::CComQIPtr<IFqWin> win(Find(root, L"b"));
    EXPECT_TRUE(win) << "the child's class comes from its iid";
    atl::CComQIPtr<IFqFrame> a(Find(root, L"a"));
    BOOL hidden = FALSE;
    a->get_hidden(&hidden);
    EXPECT_TRUE(hidden);
    win = nullptr;
    a = nullptr;
    frame = nullptr;
    Destroy(root);
}

// Three of the five children get a different iid after conversion: all zeros, text that is no
// GUID, and a well-formed GUID without a class. None of them produces a child, yet the whole call
// still returns S_OK and the first and last are built.
TEST_F(Explain, PlaceholdersAndFailingChildrenLeaveTheirSiblingsBuilt)
{
    atl::CComPtr<IJvData> node = Metadata("<Frame name='root'><children>"
                                          "<Frame name='first'/><Frame name='hole'/><Frame name='bad'/>"
                                          "<Frame name='unregistered'/><Frame name='last'/></children></Frame>");
    ASSERT_TRUE(node);
    atl::CComPtr<IJvData> children, hole, bad, unregistered;
    // Children are keyed by their name attribute. The edits below rely on GetData handing out the
    // stored node itself, so that a changed iid is seen when the top node is built.
    node->GetData(L"children", &children);
    children->GetData(L"hole", &hole);
    hole->PutString(L"iid", L"00000000-0000-0000-0000-000000000000");
    children->GetData(L"bad", &bad);
    bad->PutString(L"iid", L"not a guid");
    children->GetData(L"unregistered", &unregistered);
    unregistered->PutString(L"iid", L"00112233-4455-6677-8899-AABBCCDDEEFF");

    atl::CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(node, &root, nullptr, L""));
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"last"}), ChildNames(root));
    // Both levels are checked because "hole" builds nothing: the key must be gone from a skipped
    // child as well as from the list that holds it.
    EXPECT_FALSE(children->HasKey(L"parent") || hole->HasKey(L"parent")) << "\"parent\" is taken out again";
    Destroy(root);
}

TEST_F(Explain, AFailingTopNodeBuildsNothing)
{
    for (LPCWSTR iid : {L"not a guid", L"00112233-4455-6677-8899-AABBCCDDEEFF"}) {
        // The two child frames are valid on purpose. If they were built before the top node failed
        // and then left behind, the element count in TearDown would show it.
        atl::CComPtr<IJvData> node = Metadata("<Frame name='root'><children><Frame/><Frame/></children></Frame>");
        node->PutString(L"iid", iid);
        atl::CComPtr<IFqElement> root;
        EXPECT_EQ(E_FAIL, Util::Fq::RawCreateFqElementByMetadata(node, &root, nullptr, L"")) << iid;
        EXPECT_FALSE(root);
    }
    // An all-zero iid at the top is not a failure: the call succeeds and the pointer stays null.
    // Success alone therefore does not mean that there is an element.
    atl::CComPtr<IJvData> placeholder;
    Util::Data::CreateJvData(&placeholder);
    placeholder->PutString(L"iid", L"00000000-0000-0000-0000-000000000000");
    atl::CComPtr<IFqElement> nothing;
    EXPECT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(placeholder, &nothing, nullptr, L""));
    EXPECT_FALSE(nothing);
}

// Here the element exists first and the metadata is applied to it. The node's iid must be one the
// element answers, so the Frame node fills it and the Win node is refused.
TEST_F(Explain, FillingAnElementThatMustAnswerTheIid)
{
    atl::CComPtr<IFqFrame> frame;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&frame)));
    atl::CComQIPtr<IFqElement> element(frame);
    EXPECT_EQ(S_OK, Util::Fq::RawInitFqElementByMetadata(Metadata("<Frame name='filled' rect='1,2,3,4'/>"), element,
                                                          nullptr, L""));
    CJvBSTR name;
    element->get_name(&name);
    EXPECT_STREQ(L"filled", name.GetString());
    EXPECT_EQ(E_FAIL, Util::Fq::RawInitFqElementByMetadata(Metadata("<Win name='w'/>"), element, nullptr, L""))
        << "a frame is no window";
    frame->Destroy();
}

// The child in "holder" has the declared name but no rect of its own. ChildNames shows that an
// element of that name sits under the holder, and its rect shows that it is the declared one.
TEST_F(Explain, DeclaredCommandsAreReusedByNameUnderTheChildsParent)
{
    atl::CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Build("<Frame name='root'><commands><declare><Frame name='shared' rect='5,5,9,9'/></declare>"
                          "</commands><children><Frame name='holder'><children><Frame name='shared'/></children>"
                          "</Frame></children></Frame>",
                          root));
    atl::CComPtr<IFqElement> holder = Find(root, L"holder");
    ASSERT_TRUE(holder);
    EXPECT_EQ((std::vector<std::wstring>{L"shared"}), ChildNames(holder));
    atl::CComQIPtr<IFqFrame> shared(Find(holder, L"shared"));
    // A rect is given as edges, not as a size: for "5,5,9,9" the right edge is 9, where a width of
    // 9 would give 5 + 9 = 14.
    RECT r = {};
    shared->get_rect(&r);
    EXPECT_EQ(9, r.right) << "the declared element itself, not a new one";
    shared = nullptr;
    holder = nullptr;
    Destroy(root);
}

// Members and owners are mixed on purpose. "m1" arrives before either owner and "m2" between them,
// yet both end up with "owner2". A member whose group nobody creates is still built and does not
// fail the tree.
TEST_F(Explain, CommandGroupsJoinTheirLastOwner)
{
    atl::CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Build("<Frame name='root'><children>"
                          "<Element name='m1' cmd.group='g'/>"
                          "<Element name='owner1' cmd.createGroup='g'/>"
                          "<Element name='m2' cmd.group='g'/>"
                          "<Element name='owner2' cmd.createGroup='g'/>"
                          "<Element name='lonely' cmd.group='nobody'/>"
                          "</children></Frame>",
                          root));
    // Starts at -1 so that a first GetAttachedCount that wrote nothing could not pass for the
    // expected 0.
    int count = -1;
    atl::CComPtr<IFqElement> owner1 = Find(root, L"owner1"), owner2 = Find(root, L"owner2"), lonely = Find(root, L"lonely");
    ASSERT_TRUE(owner1 && owner2 && lonely);
    owner1->GetAttachedCount(&count);
    EXPECT_EQ(0, count) << "replaced by the later owner";
    owner2->GetAttachedCount(&count);
    ASSERT_EQ(2, count) << "both members";
    atl::CComPtr<IFqElement> first;
    owner2->GetAttached(0, &first);
    CJvBSTR name;
    first->get_name(&name);
    EXPECT_STREQ(L"m1", name.GetString()) << "in arrival order";
    lonely->GetAttachedCount(&count);
    EXPECT_EQ(0, count);
    // Runs from right to left: "first" is emptied, then each pointer takes the null of its right
    // neighbour and releases what it held.
    owner1 = owner2 = lonely = first = nullptr;
    Destroy(root);
}

TEST_F(Explain, DrawObjectsAsNestedMarkupOrByTheNameOfADeclaredOne)
{
    atl::CComPtr<IFqElement> root;
    ASSERT_EQ(S_OK, Build("<Frame name='root'><commands><declare><Brush name='shared' clrFrom='#00FF00'/></declare>"
                          "</commands><children><Frame name='byName' background='@shared'/></children></Frame>",
                          root));
    atl::CComQIPtr<IFqFrame> byName(Find(root, L"byName"));
    atl::CComPtr<IFqDraw> background;
    ASSERT_EQ(S_OK, byName->get_background(&background));
    atl::CComQIPtr<IFqBrush> brush(background);
    EXPECT_TRUE(brush) << "the declared brush itself";
    byName = nullptr;
    background = nullptr;
    brush = nullptr;
    Destroy(root);

    // A control's state backgrounds are built from markup like a frame's background, one element each;
    // the blend that shows them is made with the first one shown (a bare control has none).
    auto alive = [&](const char *markup) {
        // The count is a difference taken while the control is still alive. Elements from earlier
        // calls do not matter, as each call destroys its control before it returns.
        const unsigned int before = GetFqElementCount();
        atl::CComPtr<IFqElement> control;
        EXPECT_EQ(S_OK, Build(markup, control)) << markup;
        const unsigned int count = GetFqElementCount() - before;
        Destroy(control);
        return count;
    };
    // What a control creates for itself is measured, not assumed, and the two expectations below
    // are relative to it.
    const unsigned int bare = alive("<Control name='c'/>");
    EXPECT_EQ(bare + 2, alive("<Control name='c'><normalBackground><Brush clrFrom='#FF0000'/></normalBackground>"
                              "</Control>"))
        << "the brush and the blend";
    // Two brushes and one blend make 3. A blend for each state would make 4, so this case shows
    // that the states share it.
    EXPECT_EQ(bare + 3, alive("<Control name='c'><normalBackground><Brush clrFrom='#FF0000'/></normalBackground>"
                              "<pushedBackground><Brush/></pushedBackground></Control>"))
        << "both brushes and the blend";
}

TEST_F(Explain, TheDrawAttributeReaderByStoredType)
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    // Text that looks like markup is not parsed by the reader: a plain string fails just as an
    // absent key does.
    node->PutString(L"text", L"<Brush/>");
    // A stored null interface is a valid way to say "no draw object". It succeeds with a null
    // pointer, while a missing key fails.
    node->PutInterface(L"none", IID_IUnknown, nullptr);
    node->PutName(L"unknownName", L"nobody");
    node->PutData(L"brush", Metadata("<Brush clrFrom='#010203'/>"));
    // This node converts well, but a frame is no draw object, so the call fails. TearDown's count
    // also covers a frame made on the way.
    node->PutData(L"frame", Metadata("<Frame/>"));
    struct Case {
        LPCWSTR name;
        HRESULT hr;
        bool draw;
    } cases[] = {
        {L"absent", E_FAIL, false},  {L"text", E_FAIL, false}, {L"none", S_OK, false},
        {L"unknownName", E_FAIL, false}, {L"brush", S_OK, true}, {L"frame", E_FAIL, false},
    };
    for (const Case &c : cases) {
        atl::CComPtr<IFqDraw> draw;
        EXPECT_EQ(c.hr, Util::Metadata::GetElement(node, c.name, &draw)) << c.name;
        EXPECT_EQ(c.draw, draw != nullptr) << c.name;
    }
}

TEST_F(Explain, ConfigAgentsPrepareTheNodeUntilItCarriesTheirChangeCount)
{
    // The alpha of 10 would come back if the element read the node itself instead of the copy the
    // agents prepared.
    atl::CComPtr<IJvData> node = Metadata("<Frame name='f' config='blue, glass' alpha='10'/>");
    ASSERT_TRUE(node);
    // Returns the alpha the built element ended up with, or 0 if there is no frame. The same node
    // is used each time, so whatever one build stores in it is there for the next.
    auto build = [&]() {
        atl::CComPtr<IFqElement> element;
        EXPECT_EQ(S_OK, Util::Fq::RawCreateFqElementByMetadata(node, &element, nullptr, L""));
        atl::CComQIPtr<IFqFrame> frame(element);
        BYTE alpha = 0;
        if (frame)
            frame->get_alpha(&alpha);
        Destroy(element);
        return alpha;
    };
    // Cleared after the conversion, so the list holds only what the builds record.
    Calls().clear();
    EXPECT_EQ(ConfigAgentMgrFake::kAgentAlpha, build()) << "the prepared copy is what the element reads";
    EXPECT_EQ((std::vector<std::wstring>{L"prepare:blue, glass"}), Calls());
    EXPECT_EQ(S_OK, node->CheckType(L"configs", JVDT_DATA)) << "the prepared copy is kept in the node";
    build();
    EXPECT_EQ(2u, Calls().size()) << "no change count in the node: prepared again";

    // The copy kept under "configs" is reused only once the node also carries the matching change
    // count. The recorded calls go 1, 2 and then stay at 2.
    node->PutDWORD(L"ModifyTime", ConfigAgentMgrFake::kChangeCount);
    EXPECT_EQ(ConfigAgentMgrFake::kAgentAlpha, build()) << "the kept copy";
    EXPECT_EQ(2u, Calls().size()) << "the node carries the agents' change count: not prepared again";
}

} // namespace
