// The platform log: one line per call with the record's fields, read back from the file.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

// Fills the record the way the framework's logging helper does, then logs.
int LogPrintf(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR category, LPCWSTR format, ...)
{
    // The record starts uninitialised, so every field is set by hand below, the reserved ones to
    // zero.
    tagLogObj rec;
    rec.nLevel = level;
    rec.nLine = line;
    rec.dwReserved1 = 0;
    rec.dwThreadId = GetCurrentThreadId();
    rec.dwTickCount = GetTickCount();
    rec.dwReserved2 = 0;
    rec.tTime = 1700000000;   // 2023-11-14 22:13:20 UTC
    LARGE_INTEGER pc = {};
    // Only records of level 4 and up carry a performance counter value; the lower levels log with
    // pc still zero.
    if (level >= 4) QueryPerformanceCounter(&pc);
    rec.llPerfCounter = pc.QuadPart;
    rec.dwReserved3 = 0;
    rec.pszFile = file;
    rec.pszFunc = func;
    rec.dwReserved4 = 0;
    va_list args;
    va_start(args, format);
    // The variable arguments go on as a va_list. The result is handed back unchanged, so the tests
    // can tell a written record (1) from a filtered one (0).
    int written = JvLog_DoJvLogVW(&rec, category, format, args);
    va_end(args);
    return written;
}

// Cuts text at each sep; a maxParts of 0 means no limit. Otherwise, once maxParts - 1 pieces are
// stored, the rest goes uncut into the last one: "a\tb\tc" with a limit of 2 gives "a" and "b\tc".
// Empty pieces are kept, so the field positions stay fixed. Without a limit sep must not be empty,
// or start would never move on.
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& sep, size_t maxParts = 0)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        if (at == std::wstring::npos || (maxParts && parts.size() + 1 == maxParts)) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
}

// Builds the time text a log line should begin with. Unix seconds become 100 ns ticks, and the
// constant moves the origin from 1970 to 1601, as FILETIME counts: 1700000000 gives
// 133444736000000000. The null time zone means the machine's current one, so the expected text
// follows the zone the test runs in.
std::wstring ExpectedStamp(__int64 seconds)
{
    ULONGLONG ticks = (ULONGLONG)seconds * 10000000ULL + 116444736000000000ULL;
    FILETIME ft = {(DWORD)ticks, (DWORD)(ticks >> 32)};
    SYSTEMTIME utc, local;
    FileTimeToSystemTime(&ft, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    wchar_t buf[32];
    wsprintfW(buf, L"%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
              local.wSecond);
    return buf;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test logs into its own temporary folder. A failed ASSERT in SetUp keeps the test
        // body from running, so no test writes its lines elsewhere.
        ASSERT_EQ(S_OK, JvLog::SetLogDirectory(m_dir.File(L"logs").c_str()));
        JvLog::SetMaxLevel(INT_MAX);
    }
    void TearDown() override
    {
        // Both settings belong to the process, not to the fixture, so a level lowered by one test
        // would filter the next one's records. The directory is reset while the folder still
        // exists: m_dir is destroyed only after TearDown.
        JvLog::SetMaxLevel(INT_MAX);
        JvLog::SetLogDirectory(nullptr);
    }
    // The file's lines, each split into its eight fields.
    std::vector<std::vector<std::wstring>> Lines()
    {
        std::wstring path = JvLog::GetLogFilePath().GetString();
        std::wstring text = FromUtf8(ReadBytes(path));
        std::vector<std::vector<std::wstring>> lines;
        // A line break at the end of the file leaves an empty last piece, which is skipped. The
        // limit of 8 keeps tabs inside the text from making extra fields.
        for (const std::wstring& line : Split(text, L"\r\n"))
            if (!line.empty()) lines.push_back(Split(line, L"\t", 8));
        return lines;
    }

    TestFolder m_dir;
};

TEST_F(LogTest, OneLinePerCallWithTheRecordFields)
{
    EXPECT_EQ(1, LogPrintf(L"file", 120, L"func", 2, L"Assert", L"装载Fq配置文件%s失败", L"C:\\skin\\platform.xml"));
    EXPECT_EQ(1, LogPrintf(L"file", 121, L"func", 2, L"Assert", L"里个文件打不开： %s flag=%08X", L"skin:a.png", 0x1002));
    EXPECT_EQ(1, LogPrintf(L"file", 122, L"func", 2, L"Perf.Summary.Startup", L"%s\t%s\t%u",
                           L"CFqCoThemeMgr::ParseThemeGroup", L"theme.xml", 42u));
    // The line feeds in this format must come back as a backslash and an n, or one call would
    // spread over several lines of the file.
    EXPECT_EQ(1, LogPrintf(L"file", 123, L"func", 2, L"Crash.Expection",
                           L"WinMsgReceiver销毁，但是窗口没有销毁。\n 当前堆栈为: \n %s", L"a.dll+0x1|b.dll+0x2"));
    EXPECT_EQ(1, LogPrintf(L"file", 124, L"func", 3, L"Url", L"%s", L"100% sure %d %s"));
    EXPECT_EQ(1, LogPrintf(L"file", 125, L"func", 4, L"IE_LoadComplete", L"IE uses %d milliseconds to load this page!", -5));

    std::wstring path = JvLog::GetLogFilePath().GetString();
    // Position 0 means that the path begins with the test's own folder.
    EXPECT_EQ(0u, path.find(m_dir.File(L"logs\\")));
    auto lines = Lines();
    // The loop below indexes three tables of six entries by line number, so a wrong count has to
    // end the test here.
    ASSERT_EQ(6u, lines.size());
    const wchar_t* texts[] = {
        L"装载Fq配置文件C:\\skin\\platform.xml失败",
        L"里个文件打不开： skin:a.png flag=00001002",
        L"CFqCoThemeMgr::ParseThemeGroup\ttheme.xml\t42",   // tabs inside the text stay: it is the last field
        L"WinMsgReceiver销毁，但是窗口没有销毁。\\n 当前堆栈为: \\n a.dll+0x1|b.dll+0x2",
        L"100% sure %d %s",                                // an argument, not a format
        L"IE uses -5 milliseconds to load this page!",
    };
    const wchar_t* categories[] = {L"Assert", L"Assert", L"Perf.Summary.Startup", L"Crash.Expection", L"Url",
                                   L"IE_LoadComplete"};
    const wchar_t* levels[] = {L"2", L"2", L"2", L"2", L"3", L"4"};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        // Stops before the fields are indexed, since a short line would be read past its end.
        ASSERT_EQ(8u, lines[i].size());
        EXPECT_EQ(ExpectedStamp(1700000000), lines[i][0]);
        EXPECT_EQ(std::to_wstring(GetCurrentThreadId()), lines[i][1]);
        EXPECT_EQ(levels[i], lines[i][2]);
        EXPECT_EQ(categories[i], lines[i][3]);
        EXPECT_EQ(L"file", lines[i][4]);
        EXPECT_EQ(L"func", lines[i][5]);
        // The calls passed the line numbers 120 to 125 in order, so this also proves the order of
        // the lines: the last one, i = 5, must hold 125.
        EXPECT_EQ(std::to_wstring(120 + i), lines[i][6]);
        EXPECT_EQ(texts[i], lines[i][7]);
    }
}

TEST_F(LogTest, EmptyRecordsLabelsAndFilter)
{
    tagLogObj rec = {};
    rec.nLevel = 2;
    rec.pszFile = L"a\tb";   // a tab inside a label would split the line: escaped
    // A null category and a null format still write a line, with fields 3 and 7 empty.
    EXPECT_EQ(1, JvLog_DoJvLogW(&rec, nullptr, nullptr));
    // A null record is accepted too: its line shows level 0 and the calling thread's id.
    EXPECT_EQ(1, JvLog_DoJvLogW(nullptr, L"Logout", L"%s", L"bye\r\n"));

    // The limit is inclusive: with 2 set, the record of level 3 is dropped and answers 0, while
    // the one of level 2 is written.
    JvLog::SetMaxLevel(2);
    rec.pszFile = nullptr;
    rec.nLevel = 3;
    EXPECT_EQ(0, JvLog_DoJvLogW(&rec, L"Trace", L"dropped"));
    rec.nLevel = 2;
    EXPECT_EQ(1, JvLog_DoJvLogW(&rec, L"Assert", L"kept"));

    auto lines = Lines();
    // Four calls but three lines, as the dropped record leaves no trace in the file.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(L"", lines[0][3]);
    EXPECT_EQ(L"a\\tb", lines[0][4]);
    EXPECT_EQ(L"", lines[0][7]);
    EXPECT_EQ(L"0", lines[1][2]);
    EXPECT_EQ(L"Logout", lines[1][3]);
    EXPECT_EQ(L"bye\\r\\n", lines[1][7]);
    EXPECT_EQ(std::to_wstring(GetCurrentThreadId()), lines[1][1]);   // a record without a thread id
    EXPECT_EQ(L"kept", lines[2][7]);
}

TEST_F(LogTest, SessionAndFileName)
{
    DWORD session = JvLog::GetSession();
    EXPECT_NE(0u, session);
    EXPECT_EQ(session, JvLog::GetSession());
    JvLog_DoJvLogW(nullptr, L"Assert", L"x");
    std::wstring path = JvLog::GetLogFilePath().GetString();
    wchar_t hex[16];
    // The suffix has 13 characters: an underscore, eight hex digits and ".log".
    wsprintfW(hex, L"_%08X.log", session);
    EXPECT_NE(std::wstring::npos, path.find(L"mirrane_tests_"));
    // The last match must start exactly one suffix length before the end, so the name ends in the
    // session number.
    EXPECT_EQ(path.size() - wcslen(hex), path.rfind(hex));

    // Closing and logging again appends to the same file.
    JvLog::Close();
    JvLog_DoJvLogW(nullptr, L"Assert", L"y");
    EXPECT_EQ(path, std::wstring(JvLog::GetLogFilePath().GetString()));
    EXPECT_EQ(2u, Lines().size());
    // The path ends in NUL, a device name and not a folder, and must be refused.
    EXPECT_EQ(E_ACCESSDENIED, JvLog::SetLogDirectory(L"OSRoot:C:\\x\\NUL"));
}

} // namespace
