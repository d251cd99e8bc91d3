/*
 * Checks the log at two levels. One test fills a tagLogObj directly and compares its fields with
 * values read just before and after the call. The others write through LogPrintf, LogString or the
 * XML loader and read the result back through the fixture's Lines(), which gives the written lines
 * split into fields. Fields are addressed by position, so a change to the order of the columns
 * breaks these tests.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqXmlApi.h"
#include "mirrane/JvLog.h"
#include "runtime/FqLog.h"

#include "LogCapture.h"

namespace {

using Log = LogCapture;

} // namespace

TEST_F(Log, RecordFields)
{
    tagLogObj record;
    // No byte is zero before the call, so the zero checks on the counter and the reserved fields
    // prove that the fill writes them itself.
    memset(&record, 0xCC, sizeof(record));
    DWORD tickBefore = GetTickCount();
    __int64 timeBefore = _time64(nullptr);
    FqFillLogRecord(record, L"file", 42, L"func", 3);
    EXPECT_EQ(3, record.nLevel);
    EXPECT_EQ(42, record.nLine);
    EXPECT_STREQ(L"file", record.pszFile);
    EXPECT_STREQ(L"func", record.pszFunc);
    EXPECT_EQ(GetCurrentThreadId(), record.dwThreadId);
    EXPECT_GE(record.dwTickCount, tickBefore);
    EXPECT_LE(record.dwTickCount, GetTickCount());
    EXPECT_GE(record.tTime, timeBefore);
    EXPECT_LE(record.tTime, _time64(nullptr));
    EXPECT_EQ(0, record.llPerfCounter) << "level 3 does not read the counter";
    EXPECT_EQ(0u, record.dwReserved1);
    EXPECT_EQ(0u, record.dwReserved2);
    EXPECT_EQ(0u, record.dwReserved3);
    EXPECT_EQ(0u, record.dwReserved4);

    LARGE_INTEGER before;
    QueryPerformanceCounter(&before);
    // The record is reused: its counter is 0 from the level 3 call, so a value at or above the
    // reading just taken must come from a fresh read at level 4.
    FqFillLogRecord(record, L"file", 7, L"func", 4);
    EXPECT_GE(record.llPerfCounter, before.QuadPart) << "level 4 does";
}

// A line names where it was written: the source file's name, the function and the line, so a reader of
// the log finds the code that wrote it.
TEST_F(Log, LinesNameTheirSourceFileAndFunction)
{
    struct Case {
        const char *what;
        int (*write)(); // writes one line, answers the line number of the call when it knows it
        const char *file;
        const char *function;
    } cases[] = {
        {"a line of this file", [] {
             // The log call must stay on the very next line, or the expected number no longer
             // matches the one JV_LOG_HERE passes.
             const int line = __LINE__ + 1;
             LogPrintf(JV_LOG_HERE, 2, L"Assert", L"%s", L"here");
             return line;
         }, "LogTest.cpp", "operator()"},
        {"the XML loader", [] {
             // A core name that expands into malformed XML fails the parse, which is logged.
             wchar_t temp[MAX_PATH];
             GetTempPathW(MAX_PATH, temp);
             const std::wstring path = std::wstring(temp) + L"fq_log_labels.xml";
             // With the core name "x<y" the attribute becomes a="x<y", and XML does not allow a
             // bare "<" in an attribute value.
             std::ofstream(path.c_str()) << "<r a=\"%CORE%\"/>";
             CoInitialize(nullptr);
             {
                 // The inner scope releases the node before CoUninitialize; a COM pointer must not
                 // outlive the apartment it was made in.
                 atl::CComPtr<IXMLDOMNode> root;
                 Util::Fq::LoadXml(path.c_str(), L"x<y", &root);
             }
             CoUninitialize();
             DeleteFileW(path.c_str());
             return 0;
         }, "FqXmlLoad.cpp", "LogParseError"},
    };
    size_t written = 0;
    for (const Case &c : cases) {
        const int line = c.write();
        auto lines = Lines();
        // Lines() returns the earlier lines too, so the size goes 1, 2 as the cases run. Asking
        // for exactly one more line catches a case that logs nothing or logs twice.
        ASSERT_EQ(written + 1, lines.size()) << c.what;
        written = lines.size();
        const auto &fields = lines.back();
        ASSERT_GE(fields.size(), 8u) << c.what;
        EXPECT_EQ(c.file, fields[4]) << c.what;
        EXPECT_EQ(c.function, fields[5]) << c.what;
        if (line)
            EXPECT_EQ(std::to_string(line), fields[6]) << c.what;
        else
            EXPECT_NE("0", fields[6]) << c.what;
    }
}

TEST_F(Log, PrintfAndStringWriteOneLineEach)
{
    LogPrintf(L"file", 120, L"func", 2, L"Assert", L"装载Fq配置文件%s失败", L"platform.xml");
    // The argument holds "%25", "%d" and "%s" on purpose: a second formatting pass over the
    // finished text would change them.
    LogString(L"file", 121, L"func", 3, L"Url", L"put_url = %s", CJvStringW(L"http://x/?a=100%25&b=%d%s"));
    LogPrintf(L"file", 122, L"func", 2, L"Perf.Summary.Startup", L"%s\t%s\t%u", L"CFqCoThemeMgr::ParseThemeGroup",
              L"theme.xml", 15u);

    auto lines = Lines();
    ASSERT_EQ(3u, lines.size());
    // time, thread, level, category, file, function, line, text
    for (const auto &fields : lines) {
        ASSERT_GE(fields.size(), 8u);
        EXPECT_EQ(std::to_string(GetCurrentThreadId()), fields[1]);
        EXPECT_EQ("file", fields[4]);
        EXPECT_EQ("func", fields[5]);
    }
    EXPECT_EQ("2", lines[0][2]);
    EXPECT_EQ("Assert", lines[0][3]);
    EXPECT_EQ("120", lines[0][6]);
    EXPECT_EQ(Utf8(L"装载Fq配置文件platform.xml失败"), lines[0][7]);

    EXPECT_EQ("3", lines[1][2]);
    EXPECT_EQ("Url", lines[1][3]);
    EXPECT_EQ("put_url = http://x/?a=100%25&b=%d%s", lines[1][7]) << "the text is an argument, not a format";

    // Seven fields come before the text, and its two tabs split it into three more: 7 + 3 = 10.
    ASSERT_EQ(10u, lines[2].size()) << "tabs of the text stay in it";
    EXPECT_EQ("Perf.Summary.Startup", lines[2][3]);
    EXPECT_EQ("CFqCoThemeMgr::ParseThemeGroup", lines[2][7]);
    EXPECT_EQ("theme.xml", lines[2][8]);
    EXPECT_EQ("15", lines[2][9]);
}
