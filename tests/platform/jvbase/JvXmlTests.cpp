/*
 * Checks how XML becomes a data tree, from files and from memory. Attributes turn into string
 * values, child elements into arrays keyed by tag, and element text into the value #text. The
 * helpers read that tree back, so a missing value shows up as an unequal result and not as a
 * crash. Other tests cover load failures, refused document types, the cost of converting many
 * children, and the expansion of labels in XML text.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestHelpers.h"
#include "XmlNodeListSteps.h"
#include "jv/JvXml.h"

namespace {

// Gives each test a COM apartment of its own for the XML parser. The locals of a test body are
// destroyed before TearDown runs, so their references are released while COM is still up.
class JvXml : public ::testing::Test {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};

std::wstring Str(IJvDataRead* d, LPCWSTR name)
{
    LPCWSTR s = nullptr;
    int n = 0;
    if (FAILED(d->GetStringRef(name, &s, &n))) return L"<none>";
    return std::wstring(s, n);
}

// The node at index i of the array under key.
bool Item(IJvDataRead* d, LPCWSTR key, int i, Ref<IJvData>& out)
{
    // The array reference is released on return, while out keeps its own. Pass an empty Ref as
    // out, since its operator& hands over the pointer without releasing what it held.
    Ref<IJvArray> a;
    if (FAILED(d->GetArray(key, &a))) return false;
    return SUCCEEDED(a->GetData(i, &out));
}

// Returns -1 when the key has no array, so that differs from an empty array.
int Count(IJvDataRead* d, LPCWSTR key)
{
    Ref<IJvArray> a;
    if (FAILED(d->GetArray(key, &a))) return -1;
    return a->GetCount();
}

// Writes the bytes without a terminator and replaces a file left from an earlier run. The caller
// deletes the file.
std::wstring TempFile(const wchar_t* name, const char* utf8)
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD w = 0;
    WriteFile(h, utf8, (DWORD)strlen(utf8), &w, nullptr);
    CloseHandle(h);
    return path;
}

} // namespace

TEST_F(JvXml, ConvertsAttributesToStringsAndChildrenToArraysByTag)
{
    Ref<IJvData> tree;
    Util::Data::CreateJvData(&tree);
    CJvStringW err;
    std::wstring path = SourcePath("tests/platform/jvbase/data/platform.xml");
    ASSERT_TRUE(Util::Convert::ConvertXMLToJvData(path.c_str(), err, tree, L"platform")) << err.GetString();
    EXPECT_TRUE(err.IsEmpty());

    EXPECT_EQ(L"1", Str(tree, L"version"));
    EXPECT_EQ(L"中文标题", Str(tree, L"标题"));

    Ref<IJvData> themes, theme1, configs, config, windows, xtml, colorinfo, str, item;
    // Even a tag that occurs once is stored as an array, so each level is reached through an
    // index, here 0.
    ASSERT_TRUE(Item(tree, L"themes", 0, themes));
    EXPECT_EQ(1, Count(tree, L"themes"));
    EXPECT_EQ(2, Count(themes, L"theme"));
    ASSERT_TRUE(Item(themes, L"theme", 0, theme1));
    EXPECT_EQ(L"skin:主题/默认.xml", Str(theme1, L"file"));
    ASSERT_TRUE(Item(tree, L"configs", 0, configs));
    ASSERT_TRUE(Item(configs, L"config", 0, config));
    EXPECT_EQ(L"按钮.cf", Str(config, L"file"));
    ASSERT_TRUE(Item(tree, L"colorinfo", 0, colorinfo));
    EXPECT_EQ(L"FF8000", Str(colorinfo, L"color"));
    ASSERT_TRUE(Item(tree, L"windows", 0, windows));
    EXPECT_EQ(2, Count(windows, L"xtml"));
    ASSERT_TRUE(Item(windows, L"xtml", 1, xtml));
    EXPECT_EQ(L"设置", Str(xtml, L"window"));
    EXPECT_EQ(L"settings.xml", Str(xtml, L"file"));

    // element text, and an attribute that shares its name with a child tag
    ASSERT_TRUE(Item(tree, L"string", 0, str));
    EXPECT_EQ(L"你好，世界", Str(str, L"#text"));
    EXPECT_EQ(L"hello", Str(str, L"id"));
    ASSERT_TRUE(Item(tree, L"item", 0, item));
    EXPECT_EQ(L"attribute wins", Str(item, L"name"));

    // keys in document order: attributes, then tags as first seen
    LPCWSTR first = nullptr;
    tree->GetNameRefAt(0, &first);
    EXPECT_STREQ(L"version", first);
    // Two keys come before the first tag, so themes sits at index 2.
    tree->GetNameRefAt(2, &first);
    EXPECT_STREQ(L"themes", first);

    // the root name is compared without regard to case; another root fails and changes nothing
    Ref<IJvData> other;
    Util::Data::CreateJvData(&other);
    EXPECT_TRUE(Util::Convert::ConvertXMLToJvData(path.c_str(), err, other, L"PLATFORM"));
    Ref<IJvData> untouched;
    Util::Data::CreateJvData(&untouched);
    // One value is put in first: a conversion that fails halfway would change the count of 1.
    untouched->PutInt(L"keep", 1);
    EXPECT_FALSE(Util::Convert::ConvertXMLToJvData(path.c_str(), err, untouched, L"xtml"));
    EXPECT_FALSE(err.IsEmpty());
    EXPECT_EQ(1, untouched->GetCount());
}

TEST_F(JvXml, MissingAndMalformedFilesFailWithAReason)
{
    Ref<IJvData> tree;
    Util::Data::CreateJvData(&tree);
    CJvStringW err;
    EXPECT_FALSE(Util::Convert::ConvertXMLToJvData(L"C:\\no\\such\\file.xml", err, tree, L"platform"));
    EXPECT_FALSE(err.IsEmpty());

    std::wstring bad = TempFile(L"jvbase_bad.xml", "<platform><unclosed></platform>");
    // Emptied so that the reason checked next must come from this call.
    err.Empty();
    EXPECT_FALSE(Util::Convert::ConvertXMLToJvData(bad.c_str(), err, tree, L"platform"));
    EXPECT_FALSE(err.IsEmpty());
    EXPECT_EQ(0, tree->GetCount());
    DeleteFileW(bad.c_str());

    // A non-null marker that is never followed; the failed load must overwrite it with null.
    IXMLDOMDocument* doc = (IXMLDOMDocument*)1;
    EXPECT_FAILED(Util::FS::LoadXmlFromOSPath(L"C:\\no\\such\\file.xml", &doc));
    EXPECT_EQ(nullptr, doc);
}

TEST_F(JvXml, LoadsFromMemoryWithTheDocumentsOwnEncoding)
{
    // The two characters are written as GBK bytes, which are not valid UTF-8, so the title comes
    // out right only if the declared encoding is used.
    const char gbk[] = "<?xml version=\"1.0\" encoding=\"GBK\"?><ui title=\"\xD6\xD0\xCE\xC4\"/>";
    IXMLDOMDocument* doc = nullptr;
    ASSERT_EQ(S_OK, Util::FS::LoadXmlFromMemory(gbk, sizeof(gbk) - 1, &doc));
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(S_OK, doc->get_documentElement(&root));
    Ref<IJvData> tree;
    Util::Data::CreateJvData(&tree);
    CJvStringW err;
    // With a null root name the root element is not compared, so ui is accepted.
    EXPECT_TRUE(Util::Convert::ConvertXMLElementToJvData(root, err, tree, nullptr));
    EXPECT_EQ(L"中文", Str(tree, L"title"));
    // These are plain pointers, so they are released by hand, before the fixture shuts COM down.
    root->Release();
    doc->Release();
}

// An element of many children, text between them, converts in node-list steps that grow with the
// children, not with their square (a list read by index walks from the first child).
TEST_F(JvXml, ManyChildrenConvertInStepsThatGrowWithTheChildren)
{
    // Two sizes tell linear from quadratic growth. At 800 children the limit is 3200 steps, while
    // walking from the first child for each index would take about 800 * 800 / 2 = 320000.
    for (int count : {200, 800}) {
        std::string xml = "<ui>";
        for (int i = 0; i < count; ++i)
            xml += "<item n=\"" + std::to_string(i) + "\"><sub/></item> ";
        xml += "</ui>";
        Ref<IXMLDOMDocument> doc;
        ASSERT_EQ(S_OK, Util::FS::LoadXmlFromMemory(xml.data(), (DWORD)xml.size(), &doc));
        Ref<IXMLDOMElement> root;
        ASSERT_EQ(S_OK, doc->get_documentElement(&root));
        Ref<IJvData> tree;
        Util::Data::CreateJvData(&tree);
        CJvStringW err;
        XmlNodeListSteps steps;
        // Asserted first, because an upper limit alone would also hold if no steps were counted.
        ASSERT_TRUE(steps.Installed());
        ASSERT_TRUE(Util::Convert::ConvertXMLElementToJvData(root, err, tree, L"ui")) << err.GetString();
        EXPECT_EQ(count, Count(tree, L"item"));
        Ref<IJvData> last;
        ASSERT_TRUE(Item(tree, L"item", count - 1, last));
        EXPECT_EQ(std::to_wstring(count - 1), Str(last, L"n"));
        EXPECT_LE(XmlNodeListSteps::Steps(), 4LL * count) << count << " children";
    }
}

TEST_F(JvXml, DocumentsWithADtdDoNotLoad)
{
    // An internal entity (the seed of an expansion bomb) and an external one.
    const char* texts[] = {
        "<!DOCTYPE r [<!ENTITY e \"boom\">]><r a=\"&e;\"/>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///c:/windows/win.ini\">]><r>&x;</r>",
    };
    for (const char* text : texts) {
        IXMLDOMDocument* doc = nullptr;
        EXPECT_FAILED(Util::FS::LoadXmlFromMemory(text, (DWORD)strlen(text), &doc)) << text;
        EXPECT_EQ(nullptr, doc);
        // Runs only if a document did load against expectation, so a failing test does not leak
        // it.
        if (doc) doc->Release();
    }
}

TEST(JvXmlLabels, SpecialLabelsExpandForTheCore)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* core;
        const wchar_t* expected;
    } cases[] = {
        {L"<img file=\"%SKIN%a.png\"/>", L"Fq", L"<img file=\"Fqskin:a.png\"/>"},
        {L"%CORE%|%CORE%", L"Main", L"Main|Main"},
        {L"width=\"50%\" %core% %SKIN", L"Fq", L"width=\"50%\" %core% %SKIN"},
        {L"%SKIN%x", nullptr, L"skin:x"},
        {L"", L"Fq", L""},
    };
    // %SKIN% becomes the core name followed by "skin:", and %CORE% the core name alone. Labels are
    // case-sensitive and need their closing percent sign; anything else stays. A null core counts
    // as empty.
    for (const Case& c : cases) {
        BSTR out = nullptr;
        ASSERT_EQ(S_OK, Util::Convert::ConvertXMLSpecialLabel(c.text, c.core, &out));
        EXPECT_STREQ(c.expected, out);
        // The result is a BSTR that belongs to the caller.
        SysFreeString(out);
    }
}
