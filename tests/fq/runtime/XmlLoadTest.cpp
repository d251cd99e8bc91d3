/*
 * Writes small XML files to a temporary directory, loads them through Util::Fq::LoadXml and checks
 * the returned root node, the result code and the captured log. The fixture owns the directory and
 * removes what its Write helper created, while its Attribute helper turns a node's attribute into
 * comparable text. The cases cover label expansion with a given or default core name, both
 * encodings, and the ways a load is refused. Of the failures checked against the log, only text
 * broken by the expansion itself is expected to leave a line.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "atl/ComBSTR.h"
#include "atl/ComPtr.h"
#include "fq/FqObjectApi.h"
#include "fq/FqXmlApi.h"

#include "LogCapture.h"

namespace {

class XmlLoad : public LogCapture {
protected:
    void SetUp() override
    {
        LogCapture::SetUp();
        // The XML nodes are COM objects, so COM has to be initialised on this thread before a test
        // loads anything. TearDown undoes the steps in reverse order.
        CoInitialize(nullptr);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        files = std::wstring(temp) + L"fq_xmlload_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(files.c_str(), nullptr);
    }
    void TearDown() override
    {
        // The files have to go first, since RemoveDirectoryW only removes an empty directory.
        for (const std::wstring &path : written)
            DeleteFileW(path.c_str());
        RemoveDirectoryW(files.c_str());
        CoUninitialize();
        LogCapture::TearDown();
    }

    // Writes the bytes exactly as given, so UTF-16 content passes through as well as UTF-8. A name
    // used twice replaces the earlier file.
    std::wstring Write(const wchar_t *name, const std::string &utf8)
    {
        std::wstring path = files + L"\\" + name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, utf8.data(), (DWORD)utf8.size(), &done, nullptr);
        CloseHandle(h);
        written.push_back(path);
        return path;
    }

    // Failures come back as marker texts instead of stopping the test, so the caller's comparison
    // prints what went wrong.
    static std::wstring Attribute(IXMLDOMNode *node, const wchar_t *name)
    {
        atl::CComPtr<IXMLDOMElement> element;
        if (FAILED(element.QueryFrom(node, IID_IXMLDOMElement)))
            return L"<not an element>";
        VARIANT value;
        VariantInit(&value);
        element->getAttribute(atl::CComBSTR(name), &value);
        // A missing attribute yields a variant that is not a string, which becomes the absent
        // marker. The text is copied here because VariantClear frees the string next.
        std::wstring text = value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"<absent>";
        VariantClear(&value);
        return text;
    }

    std::wstring files;
    std::vector<std::wstring> written;
};

} // namespace

TEST_F(XmlLoad, ExpandsTheCoreLabelsAndHandsOutTheDocumentElement)
{
    std::wstring path = Write(L"labels.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                             "<platform a=\"%CORE%/x\" b=\"%SKIN%y\"><c/></platform>");
    atl::CComPtr<IXMLDOMNode> root;
    ASSERT_EQ(S_OK, Util::Fq::LoadXml(path.c_str(), L"core7", &root));
    ASSERT_TRUE(root);
    atl::CComBSTR name;
    root->get_nodeName(&name);
    EXPECT_STREQ(L"platform", name.m_str);
    EXPECT_EQ(L"core7/x", Attribute(root, L"a"));
    // %SKIN% stands for the core name followed by "skin:", so "%SKIN%y" with core7 gives
    // "core7skin:y".
    EXPECT_EQ(L"core7skin:y", Attribute(root, L"b"));
    EXPECT_TRUE(Lines().empty());
}

// A document reads back the same whether or not it holds a label, in either encoding: labels written
// through character references are expanded too, other references and a lone '%' read as written.
TEST_F(XmlLoad, DocumentsWithAndWithoutLabelsReadBackWhole)
{
    // Builds little-endian UTF-16 with its byte order mark: the low byte goes first, so '<'
    // becomes 3C 00. The character U+2525 in the last case becomes 25 25, two bytes that each
    // equal '%', which would mislead a search that went byte by byte.
    auto utf16 = [](const wchar_t *text) {
        std::string bytes = "\xFF\xFE";
        for (const wchar_t *p = text; *p; ++p) {
            bytes += static_cast<char>(*p & 0xFF);
            bytes += static_cast<char>(*p >> 8);
        }
        return bytes;
    };
    // In the second case &#37; and &#x25; are the decimal and hexadecimal references for '%', so
    // the parser sees %CORE% although the file never spells it.
    const struct {
        const char *what;
        std::string bytes;
        const wchar_t *a;
    } cases[] = {
        {"no label", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"plain \xC3\xBC\"><c/><c>t</c></r>", L"plain \x00FC"},
        {"label by references", "<r a=\"&#37;CORE&#x25;/x\"><c/><c>t</c></r>", L"k/x"},
        {"other reference", "<r a=\"x &amp; y\"><c/><c>t</c></r>", L"x & y"},
        {"lone percent", "<r a=\"100%\"><c/><c>t</c></r>", L"100%"},
        {"UTF-16 label", utf16(L"<r a=\"%CORE%\"><c/><c>t</c></r>"), L"k"},
        {"UTF-16 without label", utf16(L"<r a=\"\x0101\x2525\"><c/><c>t</c></r>"), L"\x0101\x2525"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring path = Write((L"whole" + std::to_wstring(n++) + L".xml").c_str(), c.bytes);
        atl::CComPtr<IXMLDOMNode> root;
        ASSERT_EQ(S_OK, Util::Fq::LoadXml(path.c_str(), L"k", &root));
        ASSERT_TRUE(root);
        EXPECT_EQ(c.a, Attribute(root, L"a"));
        atl::CComPtr<IXMLDOMNodeList> children;
        ASSERT_EQ(S_OK, root->get_childNodes(&children));
        long count = 0;
        children->get_length(&count);
        // Each document has the same two children, an empty c and one holding "t". The count and
        // the text together show that nothing was cut off behind the attribute.
        EXPECT_EQ(2, count);
        atl::CComBSTR text;
        root->get_text(&text);
        EXPECT_STREQ(L"t", text.m_str);
    }
    EXPECT_TRUE(Lines().empty());
}

TEST_F(XmlLoad, NullOrEmptyCoreNameIsThePlatformCore)
{
    std::wstring path = Write(L"core.xml", "<r a=\"%CORE%\"/>");
    atl::CComBSTR own;
    Util::Fq::GetPlatformCoreName(&own);
    // Null and the empty string must both expand to the name that GetPlatformCoreName reports.
    // That string may itself be null, which the comparison treats as empty.
    for (LPCWSTR core : {(LPCWSTR) nullptr, L""}) {
        atl::CComPtr<IXMLDOMNode> root;
        ASSERT_EQ(S_OK, Util::Fq::LoadXml(path.c_str(), core, &root));
        EXPECT_EQ(std::wstring(own.m_str ? own.m_str : L""), Attribute(root, L"a"));
    }
}

TEST_F(XmlLoad, MissingOrUnparsableFileFailsWithoutALogLineAndLeavesOutAlone)
{
    std::wstring broken = Write(L"broken.xml", "<r><unclosed></r>");
    for (const std::wstring &path : {files + L"\\absent.xml", broken}) {
        // A recognisable non-null value shows that a failed load does not even reset the out
        // pointer to null.
        IXMLDOMNode *untouched = reinterpret_cast<IXMLDOMNode *>(0x1234); // borrowed sentinel, never used
        EXPECT_EQ(E_FAIL, Util::Fq::LoadXml(path.c_str(), L"c", &untouched));
        EXPECT_EQ(reinterpret_cast<IXMLDOMNode *>(0x1234), untouched);
    }
    EXPECT_TRUE(Lines().empty());
    // A null path together with a null out pointer must also end in E_FAIL.
    EXPECT_EQ(E_FAIL, Util::Fq::LoadXml(nullptr, L"c", nullptr));
}

TEST_F(XmlLoad, LabelsThatExpandIntoMalformedXmlAreLoggedWithTheirPositionInTheConvertedText)
{
    // Well formed as written; the core name puts a bare '<' into the attribute on line 2.
    std::wstring path = Write(L"expand.xml", "<r>\n<a v=\"%CORE%\"/></r>");
    atl::CComPtr<IXMLDOMNode> root;
    // With this name v="%CORE%" turns into v="x<y", and XML forbids a bare '<' in an attribute
    // value. The error therefore exists only in the converted text, not in the file.
    EXPECT_EQ(E_FAIL, Util::Fq::LoadXml(path.c_str(), L"x<y", &root));
    EXPECT_FALSE(root);
    auto lines = Lines();
    ASSERT_EQ(1u, lines.size());
    // The message is the last field of the captured record.
    const std::string &text = lines[0].back();
    EXPECT_NE(std::string::npos, text.find("Util::Fq::LoadXml Fail: ")) << text;
    EXPECT_NE(std::string::npos, text.find("expand.xml")) << text;
    // Wine's parser reports no line or position; the record still carries both fields.
    EXPECT_NE(std::string::npos, text.find(", Error 0x")) << text;
    EXPECT_NE(std::string::npos, text.find(" on line ")) << text;
    EXPECT_NE(std::string::npos, text.find(", position ")) << text;
}

TEST_F(XmlLoad, DocumentsWithADtdAreRefused)
{
    // The cases are an entity declared inside the document, an external DTD, and nested entities
    // that multiply: a holds 10 characters, b ten times that, c 1000. All must fail, even though
    // the entity cases are well formed.
    const char *cases[] = {
        "<!DOCTYPE r [<!ENTITY e \"boom\">]><r a=\"&e;\"/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/x.dtd\"><r/>",
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r v=\"&c;\"/>",
    };
    int n = 0;
    for (const char *text : cases) {
        std::wstring path = Write((L"dtd" + std::to_wstring(n++) + L".xml").c_str(), text);
        atl::CComPtr<IXMLDOMNode> root;
        EXPECT_EQ(E_FAIL, Util::Fq::LoadXml(path.c_str(), L"c", &root)) << text;
        EXPECT_FALSE(root);
    }
}
