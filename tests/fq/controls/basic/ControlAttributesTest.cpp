/*
 * Checks the helpers behind the basic controls: a table that turns a message and part of a state
 * into a new state, a reader that gets a font from a data node, and functions that create
 * framework objects. The font tests set the out pointer to a marker first, so they can tell a read
 * that left it alone from one that wrote to it. Two tests change state shared by the whole
 * process, the environment stack and the core's object factory, and undo the change themselves.
 */
#include <gtest/gtest.h>

#include "atl/ComPtr.h"
#include "elements/kit/FqControlAttributes.h"
#include "controls/basic/StateTransitionTable.h"
#include "fq/FqObjectApi.h"
#include "FqRuntime.h"
#include "jv/JvData.h"
#include "jv/JvString.h"
#include "mirrane/JvCore.h"
#include "runtime/FqRegistry.h"

using atl::CComPtr;

namespace {

const DWORD kMsgEnter = 102, kMsgLeave = 103, kMsgDown = 105, kMsgClick = 109;

// A failed creation is only recorded here; the test goes on with a null pointer.
CComPtr<IJvData> NewNode()
{
    CComPtr<IJvData> node;
    EXPECT_EQ(S_OK, Util::Data::CreateJvData(&node));
    return node;
}

// The one id serves both as the class to create and as the interface to return. Failure gives a
// null pointer, so callers assert on the result where they depend on it.
template <class I>
CComPtr<I> NewObject(REFIID iid)
{
    CComPtr<I> object;
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(iid, iid, reinterpret_cast<void **>(&object)));
    return object;
}

// A marker address that is only ever compared, never dereferenced or released.
IFqFont *const kUntouched = reinterpret_cast<IFqFont *>(0x4321);

TEST(StateTransitionTableTest, AppliesMaskedEntriesAndKeepsOtherBits)
{
    // With mask 15 only the low four bits pick the entry and get replaced. State 0x230 gives key
    // 0, whose entry for kMsgEnter is 1, so the result is 0x230 with its low bits set to 1, that
    // is 0x231.
    StateTransitionTable table(15);
    table.Add(0, kMsgEnter, 1);
    table.Add(1, kMsgLeave, 0);
    table.Add(0x10 | 0, kMsgDown, 2); // the bits outside the mask do not take part in the key

    struct Case {
        DWORD state, message;
        // Apply returns 0 when an entry matched and 1 when none did.
        int result;
        DWORD after;
    } cases[] = {
        {0, kMsgEnter, 0, 1},
        {0x230, kMsgEnter, 0, 0x231},   // face, default and focus bits survive
        {0x201, kMsgLeave, 0, 0x200},
        {0x20, kMsgDown, 0, 0x22},
        {1, kMsgEnter, 1, 1},           // no entry for a highlighted button entering again
        {0x232, kMsgClick, 1, 0x232},   // unknown message: every bit unchanged
    };
    for (const Case &c : cases) {
        DWORD state = c.state;
        EXPECT_EQ(c.result, table.Apply(c.message, &state)) << std::hex << c.state << " msg " << std::dec << c.message;
        EXPECT_EQ(c.after, state) << std::hex << c.state << " msg " << std::dec << c.message;
    }
}

TEST(StateTransitionTableTest, MessageAndStateDoNotAlias)
{
    // The key keeps message and state apart: (state 105, message 0) is not (state 0, message 105).
    StateTransitionTable table(0xFFFFFFFF);
    // If the key were just the sum of both numbers, this entry and the lookup below would both
    // give 105 and the lookup would succeed.
    table.Add(0, 105, 7);
    DWORD state = 105;
    EXPECT_EQ(1, table.Apply(0, &state));
    EXPECT_EQ(105u, state);
    state = 0;
    EXPECT_EQ(0, table.Apply(105, &state));
    EXPECT_EQ(7u, state);
}

TEST(ReadFontAttributeTest, StoredInterfaces)
{
    CComPtr<IFqFont> font = NewObject<IFqFont>(IID_IFqFont);
    ASSERT_TRUE(font);
    CComPtr<IJvData> node = NewNode();
    // Font and brush are both stored as plain IUnknown, so the reader can tell them apart only by
    // asking the object itself.
    node->PutInterface(L"font", IID_IUnknown, font);
    node->PutInterface(L"nullFont", IID_IUnknown, nullptr);
    CComPtr<IFqBrush> brush = NewObject<IFqBrush>(IID_IFqBrush);
    ASSERT_TRUE(brush);
    node->PutInterface(L"brush", IID_IUnknown, brush);
    node->PutString(L"text", L"Tahoma");

    CJvBSTR name(L"font");
    IFqFont *out = kUntouched;
    ASSERT_EQ(S_OK, ReadFontAttribute(node, name, &out));
    ASSERT_TRUE(atl::IsSameObject(out, font));
    // A successful read hands over a reference in a raw pointer, so it must be released here.
    out->Release();

    struct Case {
        LPCWSTR name;
        HRESULT hr;
    } cases[] = {
        {L"nullFont", S_OK}, // empty value: the caller's font stays
        {L"brush", E_FAIL},  // not a font
        {L"text", E_FAIL},   // plain text is not a font
        {L"absent", E_FAIL},
    };
    for (const Case &c : cases) {
        CJvBSTR key(c.name);
        // Set again for each key, so that a value written for one case cannot hide in the next.
        out = kUntouched;
        EXPECT_EQ(c.hr, ReadFontAttribute(node, key, &out)) << c.name;
        EXPECT_EQ(kUntouched, out) << c.name;
    }
}

TEST(ReadFontAttributeTest, NamesInTheEnvironment)
{
    CComPtr<IFqEnvironmentMgr> environments;
    ASSERT_TRUE(Util::Fq::GetEnvironmentMgr(&environments));
    ASSERT_TRUE(environments);
    ASSERT_EQ(S_OK, environments->PushEnvironment(nullptr));
    CComPtr<IFqFont> font = NewObject<IFqFont>(IID_IFqFont);
    CComPtr<IFqBrush> brush = NewObject<IFqBrush>(IID_IFqBrush);
    ASSERT_EQ(S_OK, environments->SetObject(L"attrTestFont", font));
    ASSERT_EQ(S_OK, environments->SetObject(L"attrTestBrush", brush));

    CComPtr<IJvData> node = NewNode();
    // An ASSERT inside this lambda leaves only the lambda; the test records the failure and goes
    // on.
    auto putName = [&](LPCWSTR key, LPCWSTR value) {
        // A name reference is type 16; the node's name putter stores it.
        ASSERT_EQ(S_OK, node->PutName(key, value));
        DWORD type = 0;
        ASSERT_EQ(S_OK, node->GetType(key, &type));
        ASSERT_EQ(static_cast<DWORD>(JVDT_NAME), type);
    };
    putName(L"font", L"attrTestFont");
    putName(L"brush", L"attrTestBrush");
    putName(L"missing", L"attrTestNoSuchObject");
    putName(L"empty", L"");

    CJvBSTR fontKey(L"font");
    IFqFont *out = kUntouched;
    ASSERT_EQ(S_OK, ReadFontAttribute(node, fontKey, &out));
    EXPECT_TRUE(atl::IsSameObject(out, font));
    out->Release();
    // An object of the wrong type, an unknown name and an empty name all end alike: E_FAIL, with
    // the out pointer as it was.
    for (LPCWSTR key : {L"brush", L"missing", L"empty"}) {
        CJvBSTR name(key);
        out = kUntouched;
        EXPECT_EQ(E_FAIL, ReadFontAttribute(node, name, &out)) << key;
        EXPECT_EQ(kUntouched, out) << key;
    }
    // Balances the push above, so the two test names do not outlive this test.
    environments->PopEnvironment();
}

TEST(ReadFontAttributeTest, NestedNodeWithoutExplainServiceFails)
{
    CComPtr<IJvData> node = NewNode();
    CComPtr<IJvData> nested = NewNode();
    node->PutData(L"font", nested);
    CJvBSTR name(L"font");
    IFqFont *out = kUntouched;
    EXPECT_EQ(E_FAIL, ReadFontAttribute(node, name, &out));
    EXPECT_EQ(kUntouched, out);
}

TEST(CreationHelpersTest, FontStringComesFromTheRegistry)
{
    CComPtr<IFqFontString> text;
    // This helper reports success as true, unlike the HRESULT calls elsewhere, where S_OK is zero.
    ASSERT_TRUE(CreateFontStringElement(&text));
    EXPECT_TRUE(text);
}

} // namespace

namespace {

TEST(CreationHelpersTest, CoreCreatesFrameworkTexturesAndRefusesUnknownClasses)
{
    // Fq.dll hands the core its object factory when it loads; the test program links the objects.
    PFN_JvCreateObjectFactory before = Util::CoreCenter::GetCreateObjectFactory();
    Util::CoreCenter::SetCreateObjectFactory(&Util::Fq::CreateRegisteredObject);
    CComPtr<IFqTexture> texture;
    EXPECT_TRUE(CreateCoreTexture(&texture)) << "the core falls back to the framework's object factory";
    EXPECT_TRUE(texture);
    // Put back before the refusal check, which therefore runs with whatever factory was set before
    // the test.
    Util::CoreCenter::SetCreateObjectFactory(before);

    const GUID unknownKey = {0x1d2c3b4a, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
    IUnknown *out = nullptr;
    EXPECT_FALSE(CreateCoreObject(unknownKey, IID_IUnknown, reinterpret_cast<void **>(&out)));
    EXPECT_EQ(nullptr, out);
}

} // namespace
