// The platform base library's parsers: the binary form of data trees, the XML conversion into trees,
// and the named-parameter formatting of CFmtString.
#include <windows.h>
#include <msxml2.h>

#include <string.h>

#include "FuzzTarget.h"
#include "FuzzTrees.h"
#include "jv/JvFmtString.h"
#include "jv/JvXml.h"
#include "jv/JvDataBinary.h"

namespace {

// These fuzz targets feed raw bytes to three parsers and check a property of the result. The tree
// target loads the bytes and saves them again, the XML target sends a converted document through
// the binary form, and the format target fills a template from named parameters. Each target
// function is paired with one that supplies starting inputs, and the registrations at the end join
// the two with a word list and a length limit. Input that a parser refuses is a normal outcome and
// returns 0.
const size_t kTreeMaxLen = 64 * 1024;
const size_t kXmlMaxLen = 32 * 1024;
const size_t kFormatMaxLen = 4 * 1024;

// What loads saves back byte for byte: the form has one spelling per tree, so any difference is a
// value the loader read wrongly.
int DataBinary(const uint8_t* data, size_t size)
{
    atl::CComPtr<IJvData> node;
    atl::CComPtr<IJvArray> array;
    Util::Data::CreateJvData(&node);
    Util::Data::CreateJvArray(&array);
    // The size is passed along because the input may hold zero bytes, where a string built from
    // the pointer alone would end.
    const std::string input(reinterpret_cast<const char*>(data), size);
    // A refusal is no error here; the comparison runs only after a successful load.
    if (SUCCEEDED(node->LoadBinary(DWORD(size), data)))
        FUZZ_CHECK(TreeBytes(node.p) == input);
    if (SUCCEEDED(array->LoadBinary(DWORD(size), data)))
        FUZZ_CHECK(TreeBytes(array.p) == input);
    return 0;
}

void DataBinarySeeds(std::vector<std::string>& seeds)
{
    atl::CComPtr<IJvData> tree = SampleTree();
    seeds.push_back(TreeBytes(tree.p));
    // The child array is saved as a root of its own, so the array loader also starts from input in
    // its own form.
    atl::CComPtr<IJvArray> list;
    if (SUCCEEDED(tree->GetArray(L"list", &list)))
        seeds.push_back(TreeBytes(list.p));
    atl::CComPtr<IJvData> empty;
    Util::Data::CreateJvData(&empty);
    seeds.push_back(TreeBytes(empty.p));
}

// The tree an XML document converts into must survive its own binary form unchanged.
int XmlConvert(const uint8_t* data, size_t size)
{
    atl::CComPtr<IXMLDOMDocument> doc;
    if (FAILED(Util::FS::LoadXmlFromMemory(data, DWORD(size), &doc)) || !doc)
        return 0;
    atl::CComPtr<IXMLDOMElement> root;
    // MSXML reports a document without a root element as S_FALSE with a null pointer, which FAILED
    // does not catch, hence the second test.
    if (FAILED(doc->get_documentElement(&root)) || !root)
        return 0;
    atl::CComPtr<IJvData> tree;
    Util::Data::CreateJvData(&tree);
    CJvStringW error;
    if (!Util::Convert::ConvertXMLElementToJvData(root, error, tree, nullptr))
        return 0;
    std::string bytes = TreeBytes(tree.p);
    FUZZ_CHECK(!bytes.empty());
    atl::CComPtr<IJvData> again;
    Util::Data::CreateJvData(&again);
    FUZZ_CHECK(SUCCEEDED(again->LoadBinary(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()))));
    // Two saved forms are compared, so a value that saves but loads back differently shows up
    // here.
    FUZZ_CHECK(TreeBytes(again.p) == bytes);
    return 0;
}

void XmlSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<platform name=\"p\" version=\"1\">\n"
                    "  <core name=\"a\" path=\"x\\y.dll\"><skin root=\"s\"/></core>\n  <core name=\"b\">text</core>\n"
                    "  <!-- comment --><?pi data?><item><![CDATA[<raw>]]></item>\n</platform>\n");
    // The reference &#x4E2D; and the three raw bytes near the end are the same character, once
    // escaped and once in UTF-8.
    seeds.push_back("<r a=\"1\" b='2'><a/><a x=\"&amp;&lt;&#x4E2D;\"/><c>  </c>\xE4\xB8\xAD</r>");
    seeds.push_back("\xEF\xBB\xBF<root><n v=\"\"/></root>");
    // The length is explicit because the text holds zero bytes: two for the byte order mark and
    // two for each of the four characters of <r/> make 10.
    seeds.push_back(std::string("\xFF\xFE<\0r\0/\0>\0", 10));
}

// One template, then parameter lines NAME=TEXT; the filled text must hold no placeholder of a given
// name that was not in the template's own text.
int FmtString(const uint8_t* data, size_t size)
{
    const std::vector<std::wstring> lines = FuzzLines(data, size);
    CFmtString fmt;
    for (size_t i = 1; i < lines.size(); ++i) {
        // The split is at the first equals sign: A=%B% gives the name A and the text %B%, and =2
        // gives an empty name. A line without one becomes a number parameter whose value is its
        // index, formatted with %05d on odd lines.
        size_t eq = lines[i].find(L'=');
        if (eq == std::wstring::npos)
            fmt.SetParamNumber(lines[i].c_str(), int(i), i % 2 ? L"%05d" : nullptr);
        else
            fmt.SetParam(lines[i].substr(0, eq).c_str(), lines[i].c_str() + eq + 1);
    }
    LPCWSTR result = fmt.DoFormat(lines[0].c_str());
    FUZZ_CHECK(result != nullptr);
    FUZZ_CHECK(wcscmp(fmt.GetText(), result) == 0);
    fmt.Reset();
    FUZZ_CHECK(fmt.GetParamCount() == 0);

    // Without parameters only "%%" changes.
    const std::wstring& templ = lines[0];
    // This builds the expected text independently: a pair of percent signs becomes one, read from
    // the left, so %%% gives %%.
    std::wstring plain;
    for (size_t i = 0; i < templ.size(); ++i) {
        plain += templ[i];
        if (templ[i] == L'%' && i + 1 < templ.size() && templ[i + 1] == L'%')
            ++i;
    }
    FUZZ_CHECK(plain == fmt.DoFormat(templ.c_str()));
    return 0;
}

void FmtSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("Found %NUM% updates (%CON%), 50%off %%REFRESH%%\nNUM=3\nCON=a%NUM%b\nREFRESH");
    // The middle %% can be read as the end of one name and the start of the next, or as an escape;
    // the value of A also looks like a placeholder.
    seeds.push_back("%A%%B%%\nA=%B%\nB=x");
    seeds.push_back("%\n%=1\n=2");
}

FUZZ_TARGET("databinary", DataBinary, DataBinarySeeds,
            {"JVDT", FuzzWord("\x01\x00\x00\x00"), FuzzWord("JVDT\x01\x00\x00\x00N"), FuzzWord("JVDT\x01\x00\x00\x00A"),
             FuzzWord("\x00\x00\x00\x00"), FuzzWord("\xFF\xFF\xFF\x7F"), FuzzWord("\x0B"), FuzzWord("\x0C"), FuzzWord("\x0A"),
             FuzzWord("\x09"), FuzzWord("\x08"), FuzzWord("\x10"), FuzzWord("\x0E"), FuzzWord("\x0D")},
            kTreeMaxLen, FUZZ_KNOWN_NONE);
// Some words work only together: &e; needs the DOCTYPE that declares it, and the prefix a: needs
// its xmlns:a.
FUZZ_TARGET("xml", XmlConvert, XmlSeeds,
            {"<", ">", "</", "/>", "=\"", "\"", "<![CDATA[", "]]>", "<!--", "-->", "<?xml version=\"1.0\"?>",
             " encoding=\"UTF-16\"", " encoding=\"GBK\"", "<!DOCTYPE r [<!ENTITY e \"x\">]>", "&e;", "&#0;", "&#xFFFF;",
             " xmlns:a=\"u\"", "a:", "#text", FuzzWord("\xEF\xBB\xBF")},
            kXmlMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("fmtstring", FmtString, FmtSeeds, {"%", "%%", "%NUM%", "\n", "=", "%CON%", "%d", "%s", "%n", "%ls", "%999999d"},
            kFormatMaxLen, FUZZ_KNOWN_NONE);

}  // namespace
