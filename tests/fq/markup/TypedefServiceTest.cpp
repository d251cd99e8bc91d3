// The type-definition service: value conversion by type, element markup into metadata nodes, type
// resolution, type objects, and typedef documents that are refused whole.
#include <gtest/gtest.h>

#include <string>

#include "atl/ComPtr.h"
#include "jv/JvXml.h"
#include "typedefs/FqTypedefs.h"

#include "MarkupTestSupport.h"
#include "XmlNodeListSteps.h"

namespace {

// Gives each test the shipped type definitions and a new, empty metadata node as the target of
// conversions.
class TypedefService : public ::testing::Test {
protected:
    void SetUp() override
    {
        typedefs = LoadShippedTypedefs();
        ASSERT_TRUE(typedefs);
        Util::Data::CreateJvData(&node);
    }

    // Stores the result in the shared node under the key "value", so a later conversion replaces
    // an earlier one. Tests that check for refusal empty the node first.
    HRESULT Convert(LPCWSTR type, LPCWSTR text)
    {
        return typedefs->ConvertValue(CJvBSTR(L"value"), CJvBSTR(text), CJvBSTR(type), node);
    }

    // The markup element of the text converted under "x".
    HRESULT ConvertMarkup(const char *markup, atl::CComPtr<IJvData> &out)
    {
        atl::CComPtr<IXMLDOMDocument> document;
        // Text that is not XML gives E_UNEXPECTED, which differs from the E_INVALIDARG the service
        // answers with. A typing error in a test's markup thus cannot pass for a refusal by the
        // service.
        if (FAILED(Util::FS::LoadXmlFromMemory(markup, static_cast<DWORD>(strlen(markup)), &document)))
            return E_UNEXPECTED;
        atl::CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        atl::CComPtr<IXMLDOMNode> rootNode;
        rootNode.QueryFrom(root, IID_IXMLDOMNode);
        HRESULT hr = typedefs->ConvertXmlNode(CJvBSTR(L"x"), rootNode, CJvBSTR(L""), node);
        // The converted node is handed out on success; after a failure the caller's pointer stays
        // as it was.
        if (SUCCEEDED(hr))
            node->GetData(L"x", &out);
        return hr;
    }

    atl::CComPtr<IFqTypedefMgr> typedefs;
    atl::CComPtr<IJvData> node;
};

TEST_F(TypedefService, ValuesBecomeTheTypedFormsTheAttributeReadersExpect)
{
    // Each row gives a type, a text and the kind of value that must be stored. The samples include
    // the edges of the ranges, 255 for a byte and 65535 for a word, and 4000000000, which does not
    // fit a signed int. Rectangles, sizes and the enumeration are stored as binary values.
    struct Case {
        LPCWSTR type, text;
        DWORD storedType;
    } cases[] = {
        {L"int", L"-12", JVDT_INT},          {L"int", L"0x10", JVDT_INT},     {L"uint", L"4000000000", JVDT_DWORD},
        {L"bool", L"true", JVDT_BOOL},       {L"bool", L"0", JVDT_BOOL},      {L"byte", L"255", JVDT_BYTE},
        {L"word", L"65535", JVDT_WORD},      {L"double", L"0.25", JVDT_DOUBLE}, {L"color", L"#102030", JVDT_DWORD},
        {L"color", L"#80102030", JVDT_DWORD}, {L"rect", L"1, 2, 3, 4", JVDT_BINARY}, {L"size", L"5,6", JVDT_BINARY},
        {L"rectf", L"0,0.5,1,1", JVDT_BINARY}, {L"clipChild", L"auto", JVDT_BINARY}, {L"string", L"$IDS_X", JVDT_STRING},
    };
    for (const Case &c : cases) {
        // Emptied for each row, so that the kind read back cannot come from the row before.
        node->RemoveAll();
        ASSERT_EQ(S_OK, Convert(c.type, c.text)) << c.type << " " << c.text;
        DWORD stored = 0;
        node->GetType(L"value", &stored);
        EXPECT_EQ(c.storedType, stored) << c.type << " " << c.text;
    }

    node->RemoveAll();
    ASSERT_EQ(S_OK, Convert(L"color", L"#102030"));
    DWORD argb = 0;
    node->GetDWORD(L"value", &argb);
    EXPECT_EQ(0xFF102030u, argb) << "six digits are opaque";
    // Written over the colour under the same key without emptying the node, so a new value must
    // replace one of another kind.
    ASSERT_EQ(S_OK, Convert(L"rect", L"1,2,3,4"));
    atl::CComPtr<IJvTypedValue> rect;
    ASSERT_EQ(S_OK, node->GetTypedValue(L"value", &rect));
    RECT r = {};
    rect->GetRect(&r);
    // The fourth number is the bottom edge; reading 4 here shows that all four parts were taken
    // and in the order of a RECT.
    EXPECT_EQ(4, r.bottom);
    ASSERT_EQ(S_OK, Convert(L"clipChild", L"auto"));
    int clip = 0;
    // The enumeration is stored as binary but still reads back as a number through the integer
    // getter.
    node->GetInt(L"value", &clip);
    EXPECT_EQ(4, clip) << "an enumeration item by name";
    ASSERT_EQ(S_OK, Convert(L"clipChild", L"1"));
    node->GetInt(L"value", &clip);
    EXPECT_EQ(1, clip) << "or by number";
}

TEST_F(TypedefService, TextsOfTheWrongTypeAreRefusedAndWriteNothing)
{
    // Each text comes close to a valid one: trailing characters, a number outside its type's
    // range, a colour name or five digits instead of six, three or five parts for a rectangle. The
    // last row names a type that does not exist.
    struct Case {
        LPCWSTR type, text;
    } cases[] = {
        {L"int", L"12px"}, {L"int", L""},          {L"int", L"99999999999"}, {L"byte", L"256"},   {L"byte", L"-1"},
        {L"bool", L"yes"}, {L"color", L"red"},     {L"color", L"#12345"},    {L"rect", L"1,2,3"}, {L"rect", L"1,2,3,4,5"},
        {L"size", L"a,b"}, {L"clipChild", L"some"}, {L"double", L"1.5x"},    {L"noSuchType", L"1"},
    };
    for (const Case &c : cases) {
        node->RemoveAll();
        EXPECT_EQ(E_INVALIDARG, Convert(c.type, c.text)) << c.type << " '" << c.text << "'";
        // A refused text must leave no key at all, not even one with a default value.
        EXPECT_EQ(0, node->GetCount()) << c.type << " '" << c.text << "'";
    }
}

// Follows one element through the conversion. The class identity, name, command group, attach
// parameters, commands and children are found on the node itself, while attributes such as alpha
// and background go into its "properties" node.
TEST_F(TypedefService, ElementMarkupBecomesAMetadataNode)
{
    atl::CComPtr<IJvData> x;
    ASSERT_EQ(S_OK, ConvertMarkup("<Frame name='top' rect='0,0,10,10' cmd.group='g' alpha='128'>"
                                  "<background><Brush clrFrom='#FF0000'/></background>"
                                  "<attachParam dock='left'/>"
                                  "<commands><declare><Brush name='shared' clrFrom='#00FF00'/></declare></commands>"
                                  "<children><Frame name='b'/><Frame name='a'/><Frame name='a'/><Frame/></children>"
                                  "</Frame>",
                                  x));
    CJvBSTR text;
    // The tag name is turned into the creation key of its class, from which an object can later be
    // made.
    ASSERT_EQ(S_OK, x->GetString(L"iid", &text));
    EXPECT_STREQ(L"A5DFF81A-B003-4967-A286-87EB38041C7C", text.GetString());
    x->GetString(L"name", &text);
    EXPECT_STREQ(L"top", text.GetString());
    x->GetString(L"cmd.group", &text);
    EXPECT_STREQ(L"g", text.GetString());

    atl::CComPtr<IJvData> props, background, backgroundProps, children, commands, declare, attach;
    ASSERT_EQ(S_OK, x->GetData(L"properties", &props));
    BYTE alpha = 0;
    EXPECT_EQ(S_OK, props->GetByte(L"alpha", &alpha));
    EXPECT_EQ(128, alpha);
    EXPECT_EQ(S_OK, props->GetString(L"name", &text)) << "the element reads its name from its properties too";
    // The group was read from the node itself above; finding it here as well would mean that it
    // was stored twice.
    EXPECT_NE(S_OK, props->CheckType(L"cmd.group", JVDT_STRING)) << "node-level names stay out of properties";
    ASSERT_EQ(S_OK, props->GetData(L"background", &background)) << "a draw object is a nested node";
    background->GetString(L"iid", &text);
    EXPECT_STREQ(L"02E0D433-A732-417B-9109-4054079CDD74", text.GetString());
    ASSERT_EQ(S_OK, background->GetData(L"properties", &backgroundProps));
    DWORD from = 0;
    backgroundProps->GetDWORD(L"clrFrom", &from);
    // The colour inside the nested brush goes through the same conversion as one at the top: six
    // digits, made opaque.
    EXPECT_EQ(0xFFFF0000u, from);

    ASSERT_EQ(S_OK, x->GetData(L"attachParam", &attach));
    EXPECT_EQ(S_OK, attach->GetString(L"dock", &text));
    ASSERT_EQ(S_OK, x->GetData(L"commands", &commands));
    ASSERT_EQ(S_OK, commands->GetData(L"declare", &declare));
    EXPECT_EQ(1, declare->GetCount());

    // Children keep document order under unique keys: a repeated or missing name gets one of its own.
    ASSERT_EQ(S_OK, x->GetData(L"children", &children));
    // Four children went in, two of them called "a" and one without a name. With the names used
    // directly as keys, one "a" would overwrite the other and the count would be lower.
    ASSERT_EQ(4, children->GetCount());
    LPCWSTR keys[4] = {};
    for (int i = 0; i < 4; ++i)
        children->GetNameRefAt(i, &keys[i]);
    EXPECT_STREQ(L"b", keys[0]);
    EXPECT_STREQ(L"a", keys[1]);
    // Checks that the second "a" got some other key, and the nameless child yet another. How such
    // a key looks is left open.
    EXPECT_STRNE(L"a", keys[2]);
    EXPECT_STRNE(keys[2], keys[3]);
}

// An element with many children converts in steps that grow with the children, not with their square.
TEST_F(TypedefService, ManyChildrenConvertInStepsPerChildThatStayTheSame)
{
    // The same bound per child at both sizes rules out quadratic reading. For 100 children 400
    // steps are allowed, while fetching each by index from the first child would take about 5,000.
    for (int count : {100, 400}) {
        std::string markup = "<Frame name='top'><children>";
        // Each child has a child list of its own, so nested lists count towards the bound as well.
        // None has a name, so a key must be made up for each one.
        for (int i = 0; i < count; ++i)
            markup += "<Frame rect='0,0,1,1'><children><Frame/></children></Frame>";
        markup += "</children></Frame>";
        atl::CComPtr<IXMLDOMDocument> document;
        ASSERT_EQ(S_OK, Util::FS::LoadXmlFromMemory(markup.data(), static_cast<DWORD>(markup.size()), &document));
        atl::CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        atl::CComPtr<IXMLDOMNode> rootNode;
        rootNode.QueryFrom(root, IID_IXMLDOMNode);
        // Created once the document is parsed and the root is fetched, so that it covers the
        // conversion.
        XmlNodeListSteps steps;
        ASSERT_TRUE(steps.Installed());
        // The second round converts under the same key without emptying the node. The count of 400
        // below shows that the earlier tree was replaced and not added to.
        ASSERT_EQ(S_OK, typedefs->ConvertXmlNode(CJvBSTR(L"x"), rootNode, CJvBSTR(L""), node));
        atl::CComPtr<IJvData> x, children;
        ASSERT_EQ(S_OK, node->GetData(L"x", &x));
        ASSERT_EQ(S_OK, x->GetData(L"children", &children));
        EXPECT_EQ(count, children->GetCount());
        EXPECT_LE(XmlNodeListSteps::Steps(), 4LL * count) << count << " children";
    }
}

TEST_F(TypedefService, BadElementMarkupFailsWhole)
{
    // All six are well-formed XML, so each refusal comes from the type definitions and not from
    // the parser.
    const char *cases[] = {
        "<Gadget name='g'/>",                                    // unknown class
        "<Frame><children><Gadget/></children></Frame>",         // unknown class deep down
        "<Frame colour='#FFFFFF'/>",                             // no such attribute
        "<Frame alpha='half'/>",                                 // wrong type
        "<Shape><fill><Brush/><Brush/></fill></Shape>",          // a field holds one element
        "<Frame><nothing/></Frame>",                             // no such field
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // Emptied first, so that a leftover "x" from another case cannot be mistaken for output of
        // this one.
        node->RemoveAll();
        atl::CComPtr<IJvData> x;
        EXPECT_EQ(E_INVALIDARG, ConvertMarkup(cases[i], x)) << cases[i];
        // An error deep in the tree must discard the outer element too, so callers see either the
        // complete node or none.
        EXPECT_FALSE(node->HasKey(L"x")) << cases[i];
    }
}

TEST_F(TypedefService, StructuredValuesAsTextAndByName)
{
    // For a structured type the text itself is parsed as markup, and the result is stored as a
    // nested node.
    ASSERT_EQ(S_OK, Convert(L"Brush", L"<Brush clrFrom='#010203'/>"));
    EXPECT_EQ(S_OK, node->CheckType(L"value", JVDT_DATA));
    // A leading '@' marks a reference by name. The conversion succeeds although nothing called
    // "shared" was declared here, so the name is stored and not looked up.
    ASSERT_EQ(S_OK, Convert(L"object", L"@shared"));
    EXPECT_EQ(S_OK, node->CheckType(L"value", JVDT_NAME)) << "a name of the environment";
    // The markup is valid in itself, but its class must suit the type that was asked for.
    EXPECT_EQ(E_INVALIDARG, Convert(L"Brush", L"<Frame/>")) << "a frame is no brush";
    EXPECT_EQ(E_INVALIDARG, Convert(L"Brush", L"not markup"));
    // The form the object-by-name export uses: a bare class tag.
    node->RemoveAll();
    // Both the key and the type differ from those in Convert, so the service is called directly.
    // An element without attributes is enough to get a node that carries the class identity.
    ASSERT_EQ(S_OK, typedefs->ConvertValue(CJvBSTR(L"Element"), CJvBSTR(L"<Win/>"), CJvBSTR(L"Win"), node));
    atl::CComPtr<IJvData> described;
    ASSERT_EQ(S_OK, node->GetData(L"Element", &described));
    CJvBSTR iid;
    described->GetString(L"iid", &iid);
    EXPECT_STREQ(L"070D8469-C7A1-489A-ADCD-B234CE528731", iid.GetString());
}

// Whatever form a caller uses, the answer is the spelling from the declaration, so resolved names
// can be compared directly. Creation keys are accepted with or without braces and in either letter
// case.
TEST_F(TypedefService, TypesResolveByNameInAnyCaseOrByCreationKey)
{
    struct Case {
        LPCWSTR text, canonical;
    } cases[] = {
        {L"Frame", L"Frame"},
        {L"frame", L"Frame"},
        {L"{A5DFF81A-B003-4967-A286-87EB38041C7C}", L"Frame"},
        {L"a5dff81a-b003-4967-a286-87eb38041c7c", L"Frame"},
        {L"CLIPCHILD", L"clipChild"},
        {L"Int", L"int"},
        {L"STATELIST", L"stateList"},
        {L"configprops", L"configProps"},
    };
    for (const Case &c : cases) {
        CJvBSTR type;
        ASSERT_EQ(S_OK, typedefs->ResolveType(CJvBSTR(c.text), &type)) << c.text;
        EXPECT_STREQ(c.canonical, type.GetString()) << c.text;
    }
    CJvBSTR none;
    EXPECT_EQ(E_INVALIDARG, typedefs->ResolveType(CJvBSTR(L"Gadget"), &none));

    atl::CComPtr<IUnknown> win, integer;
    ASSERT_EQ(S_OK, typedefs->GetType(CJvBSTR(L"Win"), &win));
    atl::CComPtr<IFqStructType> structure;
    ASSERT_EQ(S_OK, structure.QueryFrom(win));
    CJvBSTR field;
    EXPECT_EQ(S_OK, structure->GetFieldType(CJvBSTR(L"topmost"), &field));
    EXPECT_STREQ(L"bool", field.GetString());
    // Win does not declare this field itself; the lookup continues in its base structure.
    EXPECT_EQ(S_OK, structure->GetFieldType(CJvBSTR(L"rect"), &field)) << "inherited from Frame";
    EXPECT_STREQ(L"rect", field.GetString());
    EXPECT_EQ(E_INVALIDARG, structure->GetFieldType(CJvBSTR(L"nothing"), &field));
    ASSERT_EQ(S_OK, typedefs->GetType(CJvBSTR(L"int"), &integer));
    atl::CComPtr<IFqStructType> notStructured;
    // A plain type has a type object as well, but one without fields. The failed query is how a
    // caller tells the two apart.
    EXPECT_EQ(E_NOINTERFACE, notStructured.QueryFrom(integer));
}

TEST(TypedefDocumentsLoad, ABadDocumentIsRefusedWholeAndTheTypesStayAsTheyWere)
{
    atl::CComPtr<IUnknown> object;
    // Uses a manager of its own instead of the shipped documents, so that the short names A and B
    // cannot clash with shipped types. Both interfaces below belong to this one object.
    ASSERT_EQ(S_OK, FqCreateTypedefMgr(&object));
    atl::CComQIPtr<IFqTypedefLoader> loader(object);
    atl::CComQIPtr<IFqTypedefMgr> typedefs(object);
    const std::wstring folder = ProgramFolder() + L"typedefs_test\\";
    const std::string head = "<?xml version='1.0'?><typedefs>";
    ASSERT_TRUE(WriteTextFile(folder + L"good.xml", head + "<struct name='A' iid='11111111-2222-3333-4444-555555555555'>"
                                                         "<field name='n' type='int'/></struct></typedefs>"));
    // Loaded first to give the manager a type that each refused document must leave in place.
    ASSERT_EQ(S_OK, loader->LoadTypedefs(CJvBSTR((folder + L"good.xml").c_str())));

    // One fault per document. Some show up only when declarations are seen together, such as B and
    // C being each other's base. Names clash regardless of letter case: "Int" collides with the
    // built-in int, and the enum "b" with the structure "B".
    struct Case {
        const char *what;
        std::string text;
    } cases[] = {
        {"a field of an unknown type", head + "<struct name='B'><field name='x' type='nope'/></struct></typedefs>"},
        {"an unknown base", head + "<struct name='B' base='Nope'/></typedefs>"},
        {"bases in a cycle", head + "<struct name='B' base='C'/><struct name='C' base='B'/></typedefs>"},
        {"a built-in name taken", head + "<struct name='Int'/></typedefs>"},
        {"an enum item without a number", head + "<enum name='E'><item name='a' value='x'/></enum></typedefs>"},
        {"a structure declared twice with other field types",
         head + "<struct name='B'><field name='x' type='int'/></struct>"
                "<struct name='B'><field name='x' type='string'/></struct></typedefs>"},
        {"an enum and a structure of one name in other letter case",
         head + "<enum name='b'/><struct name='B'/></typedefs>"},
        {"another root", "<?xml version='1.0'?><types/>"},
        {"no XML at all", "not xml"},
    };
    for (const Case &c : cases) {
        // The same file is overwritten for each case, so there is just one to delete at the end.
        ASSERT_TRUE(WriteTextFile(folder + L"bad.xml", c.text));
        EXPECT_FALSE(SUCCEEDED(loader->LoadTypedefs(CJvBSTR((folder + L"bad.xml").c_str())))) << c.what;
        CJvBSTR type;
        // In several documents B is itself a valid declaration, or the first of two. It must stay
        // unknown too, so types may be taken in only after the whole document has been checked.
        EXPECT_EQ(E_INVALIDARG, typedefs->ResolveType(CJvBSTR(L"B"), &type)) << c.what << ": nothing taken in";
        EXPECT_EQ(S_OK, typedefs->ResolveType(CJvBSTR(L"A"), &type)) << c.what << ": the earlier types stay";
    }
    // A file that does not exist must be reported as a failure, not treated as an empty document.
    EXPECT_FALSE(SUCCEEDED(loader->LoadTypedefs(CJvBSTR((folder + L"missing.xml").c_str()))));
    DeleteFileW((folder + L"good.xml").c_str());
    DeleteFileW((folder + L"bad.xml").c_str());
    // Removes only an empty folder, so both files have to be deleted before it.
    RemoveDirectoryW(folder.c_str());
}

} // namespace
