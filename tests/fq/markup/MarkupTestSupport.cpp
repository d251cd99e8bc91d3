/*
 * Supplies the set-up and helpers the markup tests share. SetUp starts log capture, provides the
 * typedefs and derives m_core and m_folder from the running test's name; Write and Logged then
 * work on that folder and the captured lines, and TearDown removes the folder before ending the
 * capture.
 */
#include "MarkupTestSupport.h"

#include <stdio.h>

#include "TestFiles.h"

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::wstring GuidText(REFGUID guid)
{
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    std::wstring out = text;
    return out.substr(1, 36);
}

BOOL WriteTextFile(const std::wstring &path, const std::string &text)
{
    // The search starts at index 3 to skip a drive root such as "C:\". CreateDirectoryW fails
    // harmlessly on folders that already exist.
    for (size_t at = path.find_first_of(L"\\/", 3); at != std::wstring::npos; at = path.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    FILE *file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return FALSE;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so the file is closed even after a short write.
    return fclose(file) == 0 && ok;
}

void ProvideShippedTypedefs()
{
    // Loaded on the first call only, but provided again on each, which restores the service after
    // a test has replaced it with null.
    static atl::CComPtr<IFqTypedefMgr> typedefs = LoadShippedTypedefs();
    Util::Fq::ProvideService(IID_IFqTypedefMgr, typedefs);
}

void MarkupFixture::SetUp()
{
    LogCapture::SetUp();
    ProvideShippedTypedefs();
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    m_core = std::wstring(name.begin(), name.end());
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"fq_markup_" + std::to_wstring(GetCurrentProcessId()) + L"_" + m_core + L"\\";
}

void MarkupFixture::TearDown()
{
    fqtest::RemoveTree(m_folder.substr(0, m_folder.size() - 1));
    LogCapture::TearDown();
}

std::wstring MarkupFixture::Write(const std::wstring &name, const std::string &text)
{
    std::wstring path = m_folder + name;
    WriteTextFile(path, text);
    return path;
}

bool MarkupFixture::Logged(std::initializer_list<std::wstring> parts)
{
    for (const auto &fields : Lines()) {
        if (fields.empty())
            continue;
        const std::string &text = fields.back();
        bool all = true;
        // An empty list of parts matches the first line that has fields.
        for (const std::wstring &part : parts)
            all = all && text.find(Utf8(part)) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}
