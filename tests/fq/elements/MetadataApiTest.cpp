/*
 * Checks that the Util::Metadata calls store and read typed values on a data node, and that
 * ConvertConfigMd turns the string props of a config tree into typed values in a second file
 * beside the source. The value tests stay in memory: Put stores, Get reads back, and both the
 * HRESULT and the out value are compared. The conversion tests go through real files: ConfigNode
 * builds a tree, WriteTree saves it at the source path, the conversion runs, and ReadTree loads
 * the twin, whose path is the source path plus .cf. The fixture clears both paths around each
 * test, because whether a twin exists is itself a checked result.
 */
#include <gtest/gtest.h>

#include <string>

#include "ElementTestDoubles.h"
#include "fq/FqMetadataApi.h"

namespace {

// Reads a string with Get and gives the buffer back with FreeData, so each successful call also
// checks that the caller owns what Get hands out. A failure comes back as the text "(failed)";
// pass hr to tell it from stored text.
std::wstring GetText(IJvData *node, LPCWSTR name, HRESULT *hr = nullptr)
{
    // The marker is neither null nor a real buffer, so an untouched pointer can be told from one
    // that Get set to null. It must not reach FreeData, which is why the failure branch returns
    // first.
    wchar_t *value = reinterpret_cast<wchar_t *>(0x1);
    HRESULT result = Util::Metadata::Get(node, name, &value);
    if (hr)
        *hr = result;
    if (FAILED(result)) {
        EXPECT_EQ(reinterpret_cast<wchar_t *>(0x1), value) << "a failed read writes nothing";
        return L"(failed)";
    }
    EXPECT_NE(nullptr, value);
    // EXPECT_NE does not stop the function, and building a wstring from a null pointer is
    // undefined, so null is caught again here. The text is copied before the buffer is freed.
    std::wstring text = value ? value : L"(null)";
    EXPECT_EQ(S_OK, Util::Metadata::FreeData(value));
    return text;
}

std::wstring Trans(LPCWSTR text)
{
    CJvBSTR result = Util::Metadata::TransStringValue(CJvBSTR(text));
    return result.GetString();
}

} // namespace

TEST(MetadataValues, TypedValuesRoundTrip)
{
    CComPtr<IJvData> node;
    // NewData hands over a reference; Attach takes it as it is, where an assignment would add a
    // second one and leak the node.
    node.Attach(NewData());
    using namespace Util::Metadata;

    // Several values lie above the signed range of their width, so a sign slip on the way in or
    // out would show: 0xFFFFFFFE would turn into -2, WORD 65535 into -1 and BYTE 200 into -56.
    EXPECT_EQ(S_OK, Put(node, L"dw", DWORD(0xFFFFFFFE)));
    EXPECT_EQ(S_OK, Put(node, L"u", 4000000000u));
    // The members are given in the order blue, green, red, alpha: 0x33, 0x22, 0x11, 0x80. Read
    // back as a DWORD further down, the same key gives 0x80112233.
    EXPECT_EQ(S_OK, Put(node, L"argb", tagARGB{0x33, 0x22, 0x11, 0x80}));
    EXPECT_EQ(S_OK, Put(node, L"w", WORD(65535)));
    EXPECT_EQ(S_OK, PutBOOL(node, L"b", TRUE));
    EXPECT_EQ(S_OK, Put(node, L"n", -7));
    EXPECT_EQ(S_OK, Put(node, L"d", 2.5));
    EXPECT_EQ(S_OK, Put(node, L"by", BYTE(200)));
    EXPECT_EQ(S_OK, Put(node, L"c", char(-5)));
    EXPECT_EQ(S_OK, Put(node, L"s", L"^$kept as written"));

    DWORD dw = 0;
    EXPECT_EQ(S_OK, Get(node, L"dw", &dw));
    EXPECT_EQ(0xFFFFFFFEu, dw);
    unsigned int u = 0;
    EXPECT_EQ(S_OK, Get(node, L"u", &u));
    EXPECT_EQ(4000000000u, u);
    tagARGB argb = {};
    EXPECT_EQ(S_OK, Get(node, L"argb", &argb));
    EXPECT_EQ(0x80, argb.alpha);
    EXPECT_EQ(0x11, argb.red);
    EXPECT_EQ(S_OK, Get(node, L"argb", &dw));
    EXPECT_EQ(0x80112233u, dw) << "a colour is the DWORD 0xAARRGGBB";
    WORD w = 0;
    EXPECT_EQ(S_OK, Get(node, L"w", &w));
    EXPECT_EQ(65535, w);
    BOOL b = FALSE;
    EXPECT_EQ(S_OK, GetBOOL(node, L"b", &b));
    EXPECT_EQ(TRUE, b);
    int n = 0;
    EXPECT_EQ(S_OK, Get(node, L"n", &n));
    EXPECT_EQ(-7, n);
    double d = 0;
    EXPECT_EQ(S_OK, Get(node, L"d", &d));
    EXPECT_EQ(2.5, d);
    BYTE by = 0;
    EXPECT_EQ(S_OK, Get(node, L"by", &by));
    EXPECT_EQ(200, by);
    char c = 0;
    EXPECT_EQ(S_OK, Get(node, L"c", &c));
    EXPECT_EQ(-5, c);

    // Put stores a string unchanged; Get applies the rules.
    CJvBSTR raw;
    node->GetString(L"s", &raw);
    EXPECT_STREQ(L"^$kept as written", raw.GetString());
    // One leading ^ is taken off and the rest is returned literally, so the $ behind it does not
    // start a bundle lookup.
    EXPECT_EQ(L"$kept as written", GetText(node, L"s"));

    CComPtr<IJvData> child, childBack;
    CComPtr<IJvArray> list, listBack;
    child.Attach(NewData());
    list.Attach(NewArray());
    EXPECT_EQ(S_OK, PutInterface(node, L"child", child));
    EXPECT_EQ(S_OK, PutInterface(node, L"list", list));
    EXPECT_EQ(S_OK, GetInterface(node, L"child", &childBack));
    EXPECT_EQ(S_OK, GetInterface(node, L"list", &listBack));
    // Pointers are compared, not contents: the node must give back the very object that was put
    // in.
    EXPECT_EQ(child.p, childBack.p);
    EXPECT_EQ(list.p, listBack.p);
    CComPtr<IJvData> notANode;
    // The key exists but holds an array, so asking for it as a node has to fail and not yield a
    // pointer of the wrong interface.
    EXPECT_TRUE(FAILED(GetInterface(node, L"list", &notANode)));
}

TEST(MetadataValues, FailedReadsLeaveTheValueAlone)
{
    CComPtr<IJvData> node;
    node.Attach(NewData());
    node->PutString(L"word", L"not a number");
    using namespace Util::Metadata;

    // 42 is a value neither read could produce, so it shows that a missing key and unreadable text
    // both leave the variable untouched, not set to 0.
    int n = 42;
    EXPECT_TRUE(FAILED(Get(node, L"missing", &n)));
    EXPECT_TRUE(FAILED(Get(node, L"word", &n)));
    EXPECT_EQ(42, n);

    // The unsigned-int form maps every failure to E_FAIL; the DWORD form passes the accessor's code on.
    unsigned int u = 9;
    EXPECT_EQ(E_FAIL, Get(node, L"missing", &u));
    EXPECT_EQ(E_FAIL, Get(node, L"word", &u));
    EXPECT_EQ(9u, u);
    // The cast picks the DWORD overload, as a bare nullptr would fit several. The node and key are
    // valid here, so the null out pointer alone decides the answer.
    EXPECT_EQ(E_POINTER, Get(node, L"word", static_cast<DWORD *>(nullptr)));
    EXPECT_EQ(E_FAIL, Get(static_cast<IJvData *>(nullptr), L"x", &u));
}

TEST(MetadataValues, StringRules)
{
    CComPtr<IJvData> node;
    node.Attach(NewData());
    struct Case {
        LPCWSTR stored;
        LPCWSTR got;        // Get of the string; null: E_FAIL
        LPCWSTR translated; // TransStringValue of the same text
    };
    // Only the first character counts. A leading $ looks the rest up in the bundle, a leading ^ is
    // dropped and shields what follows, and other text passes unchanged. The two functions part
    // ways where the lookup finds nothing: for $IDS_UNKNOWN Get fails, while TransStringValue
    // returns the text as it came. Just one ^ goes, so ^^a becomes ^a.
    const Case cases[] = {
        {L"$IDS_GREETING", L"Hello", L"Hello"},
        {L"$IDS_UNKNOWN", nullptr, L"$IDS_UNKNOWN"},
        {L"$IDS_DOLLAR", L"$IDS_GREETING", L"$IDS_GREETING"}, // a bundle text is not translated again
        {L"$", nullptr, L"$"},                                   // asks the bundle for the empty key
        {L"^$IDS_GREETING", L"$IDS_GREETING", L"$IDS_GREETING"},
        {L"^^a", L"^a", L"^a"},
        {L"^", L"", L""},
        {L"", L"", L""},
        {L"plain $ text ^", L"plain $ text ^", L"plain $ text ^"},
    };
    for (const Case &c : cases) {
        node->PutString(L"text", c.stored);
        HRESULT hr = S_OK;
        std::wstring got = GetText(node, L"text", &hr);
        if (c.got) {
            EXPECT_EQ(S_OK, hr) << CJvStringA(CJvStringW(c.stored)).GetString();
            EXPECT_EQ(std::wstring(c.got), got) << CJvStringA(CJvStringW(c.stored)).GetString();
        } else {
            EXPECT_EQ(E_FAIL, hr) << CJvStringA(CJvStringW(c.stored)).GetString();
        }
        EXPECT_EQ(std::wstring(c.translated), Trans(c.stored)) << CJvStringA(CJvStringW(c.stored)).GetString();
    }

    HRESULT hr = S_OK;
    GetText(node, L"absent", &hr);
    EXPECT_EQ(E_FAIL, hr);
    node->PutInt(L"number", 5);
    GetText(node, L"number", &hr);
    EXPECT_EQ(E_FAIL, hr) << "only string values are read as text";
    // A value stored with PutName is readable as text too, and the leading ^ is taken off it just
    // the same.
    node->PutName(L"reference", L"^named");
    EXPECT_EQ(L"named", GetText(node, L"reference"));
}

namespace {

bool FileExists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// CREATE_ALWAYS empties an existing file, so a test can write the same path again and again. The
// ASSERT leaves this helper only, not the test that called it.
void WriteBytes(const std::wstring &path, const void *bytes, DWORD size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    // With size 0 the file is still created and stays empty, which is the state the empty-file
    // test needs.
    if (size)
        WriteFile(file, bytes, size, &written, nullptr);
    CloseHandle(file);
}

// Saves in the binary form that ReadTree loads again with LoadBinary.
void WriteTree(const std::wstring &path, IJvData *tree)
{
    CComPtr<IJvBuffer> buffer;
    Util::Data::CreateJvBuffer(&buffer);
    ASSERT_EQ(S_OK, tree->SaveBinary(buffer));
    WriteBytes(path, buffer->GetData(), buffer->GetSize());
}

// Returns a reference the caller has to attach or release, or null when the file cannot be opened
// or its bytes are not a tree. A missing twin therefore shows up as a null pointer in the test.
IJvData *ReadTree(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    std::vector<BYTE> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(file, bytes.data(), (DWORD)bytes.size(), &read, nullptr);
    CloseHandle(file);
    IJvData *tree = NewData();
    // The length passed is the count of bytes really read, not the file size. On failure the fresh
    // node has no other owner, so it is released here.
    if (FAILED(tree->LoadBinary(read, bytes.data()))) {
        tree->Release();
        return nullptr;
    }
    return tree;
}

// A config node: {"properties": {"configType": type, "configProp": [{"field", "value"}...]}}.
IJvData *ConfigNode(LPCWSTR type, std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> props)
{
    // Kept as a raw pointer because its reference goes to the caller. The other nodes are smart
    // pointers whose references end with their scope; from then on the tree's containers keep them
    // alive.
    IJvData *config = NewData();
    CComPtr<IJvData> properties;
    CComPtr<IJvArray> list;
    properties.Attach(NewData());
    list.Attach(NewArray());
    for (const auto &prop : props) {
        CComPtr<IJvData> item;
        item.Attach(NewData());
        item->PutString(L"field", prop.first);
        item->PutString(L"value", prop.second);
        list->AddData(item);
    }
    properties->PutString(L"configType", type);
    properties->PutArray(L"configProp", list);
    config->PutData(L"properties", properties);
    return config;
}

// Gives each test its own pair of paths, built from the test's name, so that one test does not
// meet the files of another.
class ConfigConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        source = ScratchFolder() + std::wstring(CJvStringW(info->name()).GetString()) + L".xml.gmd";
        twin = source + L".cf";
        DeleteFileW(source.c_str());
        DeleteFileW(twin.c_str());
        // The twin can be a folder, since one test creates it as such. DeleteFileW does not remove
        // folders and RemoveDirectoryW does not remove files, so both are called and the one that
        // does not fit simply fails.
        RemoveDirectoryW(twin.c_str());
    }
    void TearDown() override
    {
        DeleteFileW(source.c_str());
        DeleteFileW(twin.c_str());
        RemoveDirectoryW(twin.c_str());
    }
    std::wstring source;
    std::wstring twin;
};

} // namespace

TEST_F(ConfigConversion, PropsBecomeTypedValuesAndOtherKeysStayAsTheyAre)
{
    CComPtr<IJvData> root, button, plain;
    root.Attach(NewData());
    button.Attach(ConfigNode(L"Button", {{L"width", L"12"}, {L"text", L"Hi"}, {L"shapeless", L""}}));
    plain.Attach(NewData());
    plain->PutInt(L"x", 1);
    root->PutData(L"okButton", button);
    root->PutData(L"plain", plain);
    WriteTree(source, root);

    ASSERT_EQ(S_OK, Util::Metadata::ConvertConfigMd(source.c_str()));
    CComPtr<IJvData> converted;
    converted.Attach(ReadTree(twin));
    ASSERT_TRUE(converted);
    CComPtr<IJvData> okButton, properties, values, plainBack;
    ASSERT_EQ(S_OK, converted->GetData(L"okButton", &okButton));
    ASSERT_EQ(S_OK, okButton->GetData(L"properties", &properties));
    ASSERT_EQ(S_OK, properties->GetData(L"configProp", &values)) << "the array became a node";
    int width = 0;
    // The type is checked apart from the value, so a twin that still held the string "12" would
    // not pass.
    EXPECT_EQ(S_OK, values->CheckType(L"width", JVDT_INT));
    values->GetInt(L"width", &width);
    EXPECT_EQ(12, width);
    CJvBSTR text;
    values->GetString(L"text", &text);
    EXPECT_STREQ(L"Hi", text.GetString());
    EXPECT_FALSE(values->HasKey(L"shapeless")) << "an empty value is dropped";
    // Three props went in; width and text are what is left.
    EXPECT_EQ(2, values->GetCount());
    CJvBSTR type;
    properties->GetString(L"configType", &type);
    EXPECT_STREQ(L"Button", type.GetString());

    ASSERT_EQ(S_OK, converted->GetData(L"plain", &plainBack));
    int x = 0;
    plainBack->GetInt(L"x", &x);
    EXPECT_EQ(1, x);
}

TEST_F(ConfigConversion, MissingFileIsNoErrorAndEmptyFileAnswersSFalse)
{
    // Neither a missing nor an empty source produces a twin, but the codes differ. S_FALSE also
    // counts as success, so the exact value is compared, not SUCCEEDED.
    EXPECT_EQ(S_OK, Util::Metadata::ConvertConfigMd(source.c_str()));
    EXPECT_FALSE(FileExists(twin));
    WriteBytes(source, nullptr, 0);
    EXPECT_EQ(S_FALSE, Util::Metadata::ConvertConfigMd(source.c_str()));
    EXPECT_FALSE(FileExists(twin));
}

TEST_F(ConfigConversion, ValuesThatCannotBeConvertedLeaveNoTwin)
{
    struct Case {
        const char *name;
        LPCWSTR type;
        std::pair<LPCWSTR, LPCWSTR> prop;
    };
    const Case cases[] = {
        {"a field the type does not have", L"Button", {L"height", L"3"}},
        {"a config type without definition", L"NoSuchType", {L"width", L"3"}},
        {"a value the service cannot explain", L"Button", {L"shape", L"round"}},
    };
    for (const Case &c : cases) {
        CComPtr<IJvData> root, config;
        root.Attach(NewData());
        // For the Button cases the width prop is convertible, so a failure shows that one bad prop
        // fails the whole conversion and no partial twin is written.
        config.Attach(ConfigNode(c.type, {{L"width", L"5"}, c.prop}));
        root->PutData(L"cfg", config);
        WriteTree(source, root);
        EXPECT_TRUE(FAILED(Util::Metadata::ConvertConfigMd(source.c_str()))) << c.name;
        EXPECT_FALSE(FileExists(twin)) << c.name << ": the twin would have lost the value";
    }
}

TEST_F(ConfigConversion, TwinThatCannotBeWrittenIsAFailure)
{
    CComPtr<IJvData> root, config;
    root.Attach(NewData());
    config.Attach(ConfigNode(L"Button", {{L"width", L"5"}}));
    root->PutData(L"cfg", config);
    WriteTree(source, root);
    ASSERT_TRUE(CreateDirectoryW(twin.c_str(), nullptr)); // the twin's name is taken by a folder
    // Only the code is checked: FileExists would answer true for the folder that holds the twin's
    // name.
    EXPECT_TRUE(FAILED(Util::Metadata::ConvertConfigMd(source.c_str())));
}

TEST_F(ConfigConversion, DamagedSourceIsAFailureAndLeavesNoTwin)
{
    const char garbage[] = "this is not a serialised data tree";
    WriteBytes(source, garbage, sizeof(garbage));
    // Unreadable bytes are a real failure, unlike the empty file, which answers S_FALSE.
    EXPECT_TRUE(FAILED(Util::Metadata::ConvertConfigMd(source.c_str())));
    EXPECT_FALSE(FileExists(twin));
}
