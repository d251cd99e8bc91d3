// A theme group of 1,000, 10,000 and 50,000 values parsed by the theme manager, against MSXML's own walk
// of the same file in the same run: the file loaded into a DOM document and walked from sibling to
// sibling, each value's name, type and value read. For each size: the median of several alternated runs
// of both, their ratio, the node-list steps per value the theme parse made (a node list read by index
// walks from the first child under Wine), and the growth exponent from one size to the next.
// Arguments: sizes to run instead of the three ("fq_theme_bench.exe 2000 4000").
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "atl/ComPtr.h"
#include "jv/JvXml.h"
#include "jv/JvXmlChildren.h"
#include "markup/CFqCoThemeMgr.h"
#include "BenchTiming.h"
#include "XmlNodeListSteps.h"

namespace {

const int kRuns = 5;
const int kSizes[] = {1000, 10000, 50000};

std::wstring WriteTheme(int values)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Theme namespace=\"ui\"><TG name=\"group\">\n";
    char line[128];
    for (int i = 0; i < values; ++i) {
        snprintf(line, sizeof(line), "<TV name=\"v%d\" type=\"color\" value=\"#%06X\"/>\n", i, (i * 2654435761u) & 0xFFFFFF);
        xml += line;
    }
    xml += "</TG></Theme>\n";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"fq_theme_bench_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(values) + L".xml";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, xml.data(), static_cast<DWORD>(xml.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// Seconds for a fresh theme manager to parse the file; steps gets the node-list steps it made.
double ThemeParse(const std::wstring &path, long long *steps)
{
    atl::CComObject<CFqCoThemeMgr> *created = nullptr;
    if (FAILED(atl::CComObject<CFqCoThemeMgr>::CreateInstance(&created)))
        return -1;
    atl::CComPtr<CFqCoThemeMgr> themes = created;
    XmlNodeListSteps counter;
    const double start = BenchNow();
    const HRESULT hr = themes->ParseThemeGroup(atl::CComBSTR(path.c_str()), atl::CComBSTR(L"core"));
    const double seconds = BenchNow() - start;
    *steps = counter.Installed() ? XmlNodeListSteps::Steps() : -1;
    return SUCCEEDED(hr) ? seconds : -1;
}

std::wstring Attribute(IXMLDOMElement *element, LPCWSTR name)
{
    VARIANT value;
    VariantInit(&value);
    std::wstring text;
    if (element->getAttribute(atl::CComBSTR(name), &value) == S_OK && value.vt == VT_BSTR && value.bstrVal)
        text.assign(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return text;
}

// Seconds for MSXML to load the file and walk it from sibling to sibling, reading what the theme
// manager reads of each value; values gets how many it read.
double SiblingWalk(const std::wstring &path, int *values)
{
    *values = 0;
    const double start = BenchNow();
    atl::CComPtr<IXMLDOMDocument> document;
    atl::CComPtr<IXMLDOMElement> root;
    if (FAILED(Util::FS::LoadXmlFromOSPath(path.c_str(), &document)) || !document ||
        FAILED(document->get_documentElement(&root)) || !root)
        return -1;
    size_t characters = 0;
    Util::FS::ForEachXmlChild(root, [&](IXMLDOMNode *group) {
        Util::FS::ForEachXmlChild(group, [&](IXMLDOMNode *value) {
            atl::CComPtr<IXMLDOMElement> element;
            if (SUCCEEDED(element.QueryFrom(value, IID_IXMLDOMElement)) && element) {
                characters += Attribute(element, L"name").size() + Attribute(element, L"type").size() +
                              Attribute(element, L"value").size();
                ++*values;
            }
            return true;
        });
        return true;
    });
    const double seconds = BenchNow() - start;
    return characters ? seconds : -1;
}

struct Row {
    int size;
    double theme, walk;
    double stepsPerValue;
};

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (_wtoi(argv[i]) > 0)
            sizes.push_back(_wtoi(argv[i]));
    if (sizes.empty())
        sizes.assign(std::begin(kSizes), std::end(kSizes));

    std::vector<Row> rows;
    for (int size : sizes) {
        const std::wstring path = WriteTheme(size);
        std::vector<double> theme, walk;
        long long steps = 0;
        int read = 0;
        for (int run = 0; run < kRuns; ++run) {
            walk.push_back(SiblingWalk(path, &read));
            theme.push_back(ThemeParse(path, &steps));
        }
        DeleteFileW(path.c_str());
        if (read != size) {
            fprintf(stderr, "the walk read %d of %d values\n", read, size);
            return 2;
        }
        rows.push_back({size, BenchMedian(theme), BenchMedian(walk), double(steps) / size});
    }

    printf("%8s %12s %12s %8s %14s %10s %10s\n", "values", "theme ms", "walk ms", "ratio", "steps/value",
           "exp theme", "exp walk");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        char growth[2][16] = {"-", "-"};
        if (i > 0) {
            const double n = std::log(double(r.size) / rows[i - 1].size);
            snprintf(growth[0], sizeof(growth[0]), "%.2f", std::log(r.theme / rows[i - 1].theme) / n);
            snprintf(growth[1], sizeof(growth[1]), "%.2f", std::log(r.walk / rows[i - 1].walk) / n);
        }
        printf("%8d %12.1f %12.1f %8.2f %14.2f %10s %10s\n", r.size, r.theme * 1000, r.walk * 1000, r.theme / r.walk,
               r.stepsPerValue, growth[0], growth[1]);
    }
    CoUninitialize();
    return 0;
}
