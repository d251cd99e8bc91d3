// CJvHttpDownload against the local update server: the wire form of fields, answers, bodies, the
// order and thread of notifications, cancel, chained downloads, failures and the destructor.
#include <winsock2.h>

#include "lorrel/Lorrel.h"

#include "RecordingSink.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Builds the body expected from the server's /gen/ paths. Byte i is its low byte XOR its second
// byte: byte 255 is 255, byte 256 is 0 ^ 1 = 1. Neighbouring blocks of 256 bytes therefore differ,
// and a lost or swapped block shows up in the comparison.
std::string GenPattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i & 0xFF) ^ ((i >> 8) & 0xFF));
    return s;
}

// Binds to port 0 so that the system picks a free port, reads the number back and closes the
// socket. The socket never listens, so a connection to that port is expected to fail.
int FreePort()
{
    WSADATA wsa;
    // Winsock has to be started before the first socket call.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    closesocket(s);
    return port;
}

std::vector<std::string> FieldsOf(const std::vector<std::string>& logLine)
{
    // The first four entries of a log line are not fields. A line with four entries or fewer gives
    // an empty list instead of a start beyond the end.
    return std::vector<std::string>(logLine.begin() + (logLine.size() > 4 ? 4 : logLine.size()),
                                    logLine.end());
}

// Gives each test a folder of its own and makes it the place for download bodies. That directory
// is set on the class, not on an object, so TearDown resets it before the folder is removed.
class HttpDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temp = TempFolder(L"http");
        ASSERT_TRUE(CJvHttpDownload::InitDownloadTempDirectory(temp.c_str()));
    }
    void TearDown() override
    {
        CJvHttpDownload::InitDownloadTempDirectory(nullptr);
        fqtest::RemoveTree(temp);
    }
    // Counts the body files still in the temp folder. Tests use it to show that moved or abandoned
    // bodies leave nothing behind.
    int TempFileCount()
    {
        int n = 0;
        WIN32_FIND_DATAW fd;
        HANDLE f = FindFirstFileW((temp + L"\\jvd*.tmp").c_str(), &fd);
        // The find call fails when no file matches, and the count then stays 0.
        if (f != INVALID_HANDLE_VALUE)
        {
            do
                ++n;
            while (FindNextFileW(f, &fd));
            FindClose(f);
        }
        return n;
    }
    std::wstring temp;
};

} // namespace

// Sends fields of several types to a path that answers with the same fields, then reads them back
// in the end notification. The server's log shows the exact text and order that were sent.
TEST_F(HttpDownloadTest, FieldsTravelInOrderAndAnswersReadBackByType)
{
    REQUIRE_SERVER();
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    const wchar_t chinese[] = L"\u5347\u7ea7 client/1";
    const BYTE hash[4] = {0xDE, 0xAD, 0x00, 0x7F};
    ASSERT_TRUE(dl.AddInfo(L"VERSION", L"2"));
    ASSERT_TRUE(dl.AddInfo(L"LOCAL_VERSION", DWORD(20004)));
    ASSERT_TRUE(dl.AddInfo(L"KEY", L"first"));
    // Sent as unsigned decimal: 4294967296 - 480 = 4294966816. Reading the answer into an int
    // further down gives -480 again.
    ASSERT_TRUE(dl.AddInfo(L"TIMEDIFF", DWORD(-480)));
    ASSERT_TRUE(dl.AddInfo(L"CLIENTIDENTITY", chinese));
    ASSERT_TRUE(dl.AddInfo(L"HASH", hash, 4));
    ASSERT_TRUE(dl.AddInfo(L"EMPTY", L""));
    ASSERT_TRUE(dl.AddInfo(L"ZERO", 0)); // a literal 0 is the number
    ASSERT_TRUE(dl.AddInfo(L"UINT", UINT(7)));
    ASSERT_TRUE(dl.AddInfo(L"KEY", L"second")); // replaces the value, keeps the place
    // Ten calls succeeded but KEY came twice, so there are nine fields.
    EXPECT_EQ(dl.GetInfoCount(), 9);
    // Names that are not header tokens, and null texts, are refused.
    EXPECT_FALSE(dl.AddInfo(L"BAD NAME", L"x"));
    EXPECT_FALSE(dl.AddInfo(L"Host:", L"x"));
    EXPECT_FALSE(dl.AddInfo(L"", L"x"));
    // The cast picks the text overload; a bare nullptr would not say which pointer type is meant.
    EXPECT_FALSE(dl.AddInfo(L"NULLTEXT", static_cast<LPCWSTR>(nullptr)));

    // The flags start as the opposite of what is expected, FALSE for queries that should succeed
    // and TRUE for those that should fail. A handler that never ran therefore can't pass.
    struct Answers
    {
        BOOL version = FALSE, local = FALSE, diffInt = FALSE, text = FALSE, bytes = FALSE, jvText = FALSE;
        DWORD localValue = 0;
        int diffValue = 0;
        wchar_t textValue[64] = {};
        BYTE bytesValue[8] = {};
        DWORD bytesLen = 8;
        CJvStringW jv;
        BOOL missing = TRUE, numberFromText = TRUE, small = TRUE;
        DWORD smallSize = 2;
    } got;
    // The queries run inside the end notification, on the object passed in. Their results are kept
    // in got and checked on the test's own thread after the wait.
    sink.onComplete = [&](CJvHttpDownload* p, int)
    {
        DWORD v = 0;
        got.version = p->QueryInfo(L"VERSION", &v) && v == 2;
        got.local = p->QueryInfo(L"local_version", &got.localValue); // names ignore case
        got.diffInt = p->QueryInfo(L"TIMEDIFF", &got.diffValue);
        // In: the room in the buffer, in characters.
        DWORD cch = 64;
        got.text = p->QueryInfo(L"CLIENTIDENTITY", got.textValue, &cch);
        got.bytes = p->QueryInfo(L"HASH", got.bytesValue, &got.bytesLen);
        got.jvText = p->QueryInfo(L"KEY", got.jv);
        got.missing = p->QueryInfo(L"NOT_THERE", &v);
        // The answer is there, but "second" is not a number, so the numeric query fails.
        got.numberFromText = p->QueryInfo(L"KEY", &v);
        wchar_t tiny[2];
        // Two characters are too few. The query fails and puts the size needed into smallSize: 11
        // characters and the terminator make 12.
        got.small = p->QueryInfo(L"CLIENTIDENTITY", tiny, &got.smallSize);
    };
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/echo").c_str()));
    ASSERT_TRUE(sink.WaitComplete());
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_OK);
    EXPECT_TRUE(got.version);
    EXPECT_TRUE(got.local);
    EXPECT_EQ(got.localValue, 20004u);
    EXPECT_TRUE(got.diffInt);
    EXPECT_EQ(got.diffValue, -480);
    EXPECT_TRUE(got.text);
    EXPECT_STREQ(got.textValue, chinese);
    EXPECT_TRUE(got.bytes);
    EXPECT_EQ(got.bytesLen, 4u);
    EXPECT_EQ(memcmp(got.bytesValue, hash, 4), 0);
    EXPECT_TRUE(got.jvText);
    EXPECT_STREQ(got.jv.GetString(), L"second");
    EXPECT_FALSE(got.missing);
    EXPECT_FALSE(got.numberFromText);
    EXPECT_FALSE(got.small);
    EXPECT_EQ(got.smallSize, DWORD(wcslen(chinese) + 1));

    auto log = TestServer::Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], "/echo");
    // KEY stays in third place with its later value, bytes travel as hexadecimal digits, and an
    // empty value is still sent.
    std::vector<std::string> want = {"VERSION=2",
                                     "LOCAL_VERSION=20004",
                                     "KEY=second",
                                     "TIMEDIFF=4294966816",
                                     "CLIENTIDENTITY=" + ToUtf8(chinese),
                                     "HASH=DEAD007F",
                                     "EMPTY=",
                                     "ZERO=0",
                                     "UINT=7"};
    EXPECT_EQ(FieldsOf(log[0]), want);

    // The fields stay with the object for the next download; ClearRequestHeader drops them.
    sink.Clear();
    // Without this call the nine earlier fields would travel again beside ONLY.
    dl.ClearRequestHeader();
    dl.AddInfo(L"ONLY", L"1");
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/echo").c_str()));
    ASSERT_TRUE(sink.WaitComplete());
    log = TestServer::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(FieldsOf(log[1]), std::vector<std::string>{"ONLY=1"});
}

// Runs two queries on one object. The first reads its answer from the reply's fields; the second
// also gets a package list as its body, which is moved to a file and checked as text.
TEST_F(HttpDownloadTest, QueryAnswersAndPackageListBody)
{
    REQUIRE_SERVER();
    // Sets what the server will answer: one update for the program itself, two packages, and the
    // flag that the second query reads back as 1.
    ASSERT_TRUE(TestServer::Scenario(R"({
        "self_update": {"RESULT": 1, "UPDATE_VERSION": 20005, "UPDATE_URL": "http://h/trovel.zip",
                        "UPDATE_HASH": "00112233445566778899AABBCCDDEEFF"},
        "packages": [{"PACKAGE_GUID": "{11111111-2222-3333-4444-555555555555}", "PACKAGE_NAME": "\u5347\u7ea7"},
                     {"PACKAGE_GUID": "{AAAAAAAA-2222-3333-4444-555555555555}", "PACKAGE_NAME": "two"}],
        "update_first": 1})"));
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    DWORD result = 0, version = 0, listCount = 0, first = 0;
    wchar_t url[128] = {};
    BYTE hash[16] = {};
    // In: the room for the hash in bytes. Out: the bytes written, 16 for 32 hexadecimal digits.
    DWORD hashLen = 16;
    std::wstring listFile = temp + L"\\updatelist.db";
    sink.onComplete = [&](CJvHttpDownload* p, int)
    {
        DWORD cch = 128;
        p->QueryInfo(L"RESULT", &result);
        p->QueryInfo(L"UPDATE_VERSION", &version);
        p->QueryInfo(L"UPDATE_URL", url, &cch);
        p->QueryInfo(L"UPDATE_HASH", hash, &hashLen);
        p->QueryInfo(L"LIST_COUNT", &listCount);
        p->QueryInfo(L"UPDATEFIRST_FLAG", &first);
    };
    dl.AddInfo(L"VERSION", L"2");
    dl.SetEventMask(0x3F);
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/QueryUpdateUpdate").c_str(), nullptr, nullptr, 0));
    ASSERT_TRUE(sink.WaitComplete());
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_OK);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(version, 20005u);
    EXPECT_STREQ(url, L"http://h/trovel.zip");
    EXPECT_EQ(hashLen, 16u);
    EXPECT_EQ(hash[0], 0x00);
    EXPECT_EQ(hash[15], 0xFF);

    sink.Clear();
    // The second query gets a handler of its own, which also moves the body out while the
    // notification runs.
    sink.onComplete = [&](CJvHttpDownload* p, int)
    {
        p->QueryInfo(L"LIST_COUNT", &listCount);
        p->QueryInfo(L"UPDATEFIRST_FLAG", &first);
        p->MoveDownloadFile(listFile.c_str(), TRUE);
    };
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/QueryModuleUpdate").c_str()));
    ASSERT_TRUE(sink.WaitComplete());
    EXPECT_EQ(listCount, 2u);
    EXPECT_EQ(first, 1u);
    std::string body = ReadWholeFile(listFile);
    // A position of 0 means that nothing, not even a byte order mark, comes before the first
    // section.
    EXPECT_EQ(
        body.find("[INSTALL_PACKAGE0_BEGIN]\r\nPACKAGE_GUID:{11111111-2222-3333-4444-555555555555}\r\n"), 0u);
    // The name is expected as UTF-8 directly before the end mark, so it is the last line of its
    // section.
    EXPECT_NE(body.find("PACKAGE_NAME:" + ToUtf8(L"\u5347\u7ea7") + "\r\n[INSTALL_PACKAGE0_END]"),
              std::string::npos);
    EXPECT_NE(body.find("[INSTALL_PACKAGE1_END]"), std::string::npos);
    // The list was moved away, and nothing is left of the first query's body either.
    EXPECT_EQ(TempFileCount(), 0);
}

// Downloads a body large enough for many progress notifications, then checks their order, their
// thread, the running totals and the bytes of the file.
TEST_F(HttpDownloadTest, FiftyMegabytesWithProgressOnTheWorkerThread)
{
    REQUIRE_SERVER();
    const DWORD size = 50u * 1024 * 1024;
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    std::wstring target = temp + L"\\big.bin";
    BOOL moved = FALSE;
    sink.onComplete = [&](CJvHttpDownload* p, int code)
    {
        // Moves the body only after a full success, so moved also shows which code the handler
        // received.
        if (code == JVHTTP_END_OK)
            moved = p->MoveDownloadFile(target.c_str(), TRUE);
    };
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/" + std::to_wstring(size)).c_str()));
    EXPECT_TRUE(dl.IsDownloading());
    EXPECT_FALSE(dl.Download(TestServer::Url(L"/echo").c_str())); // one at a time
    // Allows two minutes, since the whole 52428800 bytes have to arrive and be written.
    ASSERT_TRUE(sink.WaitComplete(1, 120000));
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_OK);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(dl.IsDownloading());
    EXPECT_EQ(dl.GetDownloadedSize(), size);
    EXPECT_EQ(dl.GetStatusCode(), 200u);

    auto events = sink.Events();
    // Connecting, connected, begin, at least one progress and complete make five.
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0].kind, EvConnecting);
    EXPECT_EQ(events[1].kind, EvConnected);
    EXPECT_EQ(events[2].kind, EvBegin);
    EXPECT_EQ(events.back().kind, EvComplete);
    // Starting at 0 makes the first progress report more than nothing.
    DWORD last = 0;
    bool monotonic = true, sameThread = true, totalsRight = true;
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (events[i].thread != events[0].thread)
            sameThread = false;
        if (events[i].kind != EvProgress)
            continue;
        // Each progress must exceed the one before it; an equal count would be a notification
        // without new bytes.
        if (events[i].a <= last)
            monotonic = false;
        if (events[i].b != size)
            totalsRight = false;
        last = events[i].a;
    }
    // The notifications come from a thread other than the one that called Download, and all from
    // the same one.
    EXPECT_NE(events[0].thread, GetCurrentThreadId());
    EXPECT_TRUE(sameThread);
    EXPECT_TRUE(monotonic);
    EXPECT_TRUE(totalsRight);
    // The last progress has to report the full size, so no final piece goes unannounced.
    EXPECT_EQ(last, size);
    EXPECT_EQ(sink.Count(EvComplete), 1);
    EXPECT_EQ(sink.Count(EvReserved), 0);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 50 megabytes.
    EXPECT_TRUE(ReadWholeFile(target) == GenPattern(size));
    EXPECT_EQ(TempFileCount(), 0);
}

// The server leaves out the length. Progress then gives 0 as the total, and the end has a success
// code of its own, as the size could not be checked against anything.
TEST_F(HttpDownloadTest, UnknownLengthReportsTotalZeroAndCodeOne)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Config(R"({"nolength": {"/gen/": true}})"));
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    std::wstring target = temp + L"\\nolen.bin";
    sink.onComplete = [&](CJvHttpDownload* p, int) { p->MoveDownloadFile(target.c_str(), TRUE); };
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/300000").c_str()));
    ASSERT_TRUE(sink.WaitComplete());
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_OK_UNSIZED);
    bool zeroTotals = true;
    for (const SinkEvent& e : sink.Events())
        if (e.kind == EvProgress && e.b != 0)
            zeroTotals = false;
    EXPECT_TRUE(zeroTotals);
    // Without at least one progress, the check for zero totals would pass on an empty list.
    EXPECT_GT(sink.Count(EvProgress), 0);
    EXPECT_TRUE(ReadWholeFile(target) == GenPattern(300000));
}

TEST_F(HttpDownloadTest, CancelInsideProgressEndsWithNineOnce)
{
    REQUIRE_SERVER();
    // At 400000 bytes a second the 4000000 bytes would take about ten seconds, so the cancel comes
    // while most of the body is still to come.
    ASSERT_TRUE(TestServer::Config(R"({"slow": {"/gen/": 400000}})"));
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    int progressAfterCancel = 0;
    bool cancelled = false;
    BOOL cancelResult = FALSE;
    sink.onProgress = [&](CJvHttpDownload* p, DWORD, DWORD)
    {
        if (cancelled)
            ++progressAfterCancel;
        // Cancels in the first progress only. Any later one is counted, and none may come.
        if (!cancelled)
        {
            cancelled = true;
            cancelResult = p->CancelDownload();
        }
    };
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/4000000").c_str()));
    ASSERT_TRUE(sink.WaitComplete(1, 10000));
    ::Sleep(200);
    EXPECT_TRUE(cancelResult);
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_CANCELLED);
    // Counted after a pause, so that a second end or a late progress would have had time to
    // arrive.
    EXPECT_EQ(sink.Count(EvComplete), 1);
    EXPECT_EQ(progressAfterCancel, 0);
    EXPECT_FALSE(dl.CancelDownload()); // nothing left to cancel
}

TEST_F(HttpDownloadTest, CancelFromAnotherThreadWhileTheServerStalls)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Config(R"({"stall": {"/gen/": 1000}})"));
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    // Set far above the times waited below, so the end must come from the cancel and not from the
    // idle timeout.
    dl.SetIdleTimeout(20000);
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/10000000").c_str()));
    // Waiting for the first bytes makes sure the transfer has begun. The server sends nothing
    // after 1000 bytes, so the worker is then waiting for data.
    ASSERT_TRUE(sink.WaitProgress(10000));
    DWORD t0 = GetTickCount();
    EXPECT_TRUE(dl.CancelDownload());
    ASSERT_TRUE(sink.WaitComplete(1, 10000));
    EXPECT_LT(GetTickCount() - t0, 3000u); // a blocked read does not hold the cancel
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_CANCELLED);
    // The part received stays available.
    std::wstring part = temp + L"\\part.bin";
    EXPECT_TRUE(dl.MoveDownloadFile(part.c_str(), TRUE));
    EXPECT_EQ(ReadWholeFile(part), GenPattern(1000));
}

// The server stops after 10 bytes. The download must give up by itself after 700 ms without data;
// the limit of 8 seconds leaves room for a slow machine.
TEST_F(HttpDownloadTest, IdleTimeoutEndsAStalledDownload)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Config(R"({"stall": {"/gen/": 10}})"));
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    dl.SetIdleTimeout(700);
    DWORD t0 = GetTickCount();
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/1000000").c_str()));
    ASSERT_TRUE(sink.WaitComplete(1, 15000));
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_TIMEOUT);
    EXPECT_LT(GetTickCount() - t0, 8000u);
}

// Starts the second and third download from inside the end notification of the one before. Each
// must be accepted there, run after the current one and send its own value of N.
TEST_F(HttpDownloadTest, NewDownloadsStartedFromTheEndNotification)
{
    REQUIRE_SERVER();
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    int started = 1;
    std::vector<DWORD> echoed;
    std::vector<BOOL> restarts;
    sink.onComplete = [&](CJvHttpDownload* p, int code)
    {
        DWORD n = 0;
        p->QueryInfo(L"N", &n);
        echoed.push_back(n);
        // Stops at three downloads, and a failed one starts no other, so the test can't go on
        // without end.
        if (code == JVHTTP_END_OK && started < 3)
        {
            ++started;
            // Replaces the value of the one field, so each request carries a single N.
            p->AddInfo(L"N", DWORD(started));
            BOOL r = p->Download(TestServer::Url(L"/echo").c_str());
            restarts.push_back(r);
            // The new download has not started yet: the old body is no longer ours to move.
            EXPECT_FALSE(p->MoveDownloadFile((temp + L"\\x").c_str(), TRUE));
        }
    };
    dl.AddInfo(L"N", DWORD(1));
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/echo").c_str()));
    ASSERT_TRUE(sink.WaitComplete(3, 15000));
    ::Sleep(200);
    EXPECT_EQ(sink.Count(EvComplete), 3);
    EXPECT_EQ(echoed, (std::vector<DWORD>{1, 2, 3}));
    EXPECT_EQ(restarts, (std::vector<BOOL>{TRUE, TRUE}));
    auto log = TestServer::Log();
    ASSERT_EQ(log.size(), 3u);
    // The server must have seen N=1, N=2 and N=3, one request each and in this order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FieldsOf(log[size_t(i)]), std::vector<std::string>{"N=" + std::to_string(i + 1)});
    // Each download: connecting, connected, begin, progress, complete, in that order.
    auto ev = sink.Events();
    std::vector<int> kinds;
    for (const SinkEvent& e : ev)
        kinds.push_back(e.kind);
    std::vector<int> one = {EvConnecting, EvConnected, EvBegin, EvProgress, EvComplete};
    std::vector<int> want;
    for (int i = 0; i < 3; ++i)
        want.insert(want.end(), one.begin(), one.end());
    // Comparing the whole sequence also shows that the downloads do not overlap: each one's
    // complete comes before the next one's connecting.
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(TempFileCount(), 1); // only the last body, not moved, until the object goes
}

// Goes through the ways a download can end badly, from no connection to a body cut short. For each
// it checks the end code and whether there is a body to move.
TEST_F(HttpDownloadTest, FailuresAndTheirEndCodes)
{
    REQUIRE_SERVER();
    // Nothing listens: connecting, then the end, and nothing between.
    {
        RecordingSink sink;
        CJvHttpDownload dl(&sink);
        // The port was just released by FreePort, so no server should answer on it.
        ASSERT_TRUE(dl.Download((L"http://127.0.0.1:" + std::to_wstring(FreePort()) + L"/x").c_str()));
        ASSERT_TRUE(sink.WaitComplete());
        EXPECT_EQ(sink.LastCode(), JVHTTP_END_CONNECT);
        EXPECT_EQ(sink.Count(EvConnecting), 1);
        EXPECT_EQ(sink.Count(EvConnected), 0);
        EXPECT_EQ(sink.Count(EvBegin), 0);
        EXPECT_FALSE(dl.MoveDownloadFile((temp + L"\\none").c_str(), TRUE));
    }
    // An error status keeps no body.
    ASSERT_TRUE(TestServer::Config(R"({"fail": {"/files/": 404, "/QueryModuleUpdate": 500}})"));
    for (const wchar_t* path : {L"/files/nothing.zip", L"/QueryModuleUpdate"})
    {
        RecordingSink sink;
        CJvHttpDownload dl(&sink);
        ASSERT_TRUE(dl.Download(TestServer::Url(path).c_str()));
        ASSERT_TRUE(sink.WaitComplete());
        EXPECT_EQ(sink.LastCode(), JVHTTP_END_HTTP_STATUS) << path;
        EXPECT_EQ(dl.GetStatusCode(), std::wstring(path) == L"/QueryModuleUpdate" ? 500u : 404u);
        // The status is known before the body, so an error status ends the download without a
        // begin notification.
        EXPECT_EQ(sink.Count(EvBegin), 0);
        EXPECT_FALSE(dl.MoveDownloadFile((temp + L"\\none").c_str(), TRUE));
    }
    // A body cut short: code 4, and the part can still be moved.
    ASSERT_TRUE(TestServer::Config(R"({"damage": {"/gen/": "truncate"}})"));
    {
        RecordingSink sink;
        CJvHttpDownload dl(&sink);
        ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/200000").c_str()));
        ASSERT_TRUE(sink.WaitComplete());
        EXPECT_EQ(sink.LastCode(), JVHTTP_END_BROKEN);
        std::wstring part = temp + L"\\cut.bin";
        EXPECT_TRUE(dl.MoveDownloadFile(part.c_str(), FALSE));
        // The server announces 200000 bytes and sends half, so the part holds exactly the first
        // 100000.
        EXPECT_EQ(ReadWholeFile(part), GenPattern(100000));
    }
    // Refused at once: bad URLs and flags.
    CJvHttpDownload dl;
    // These calls return FALSE themselves. There is no sink here and no end to wait for.
    EXPECT_FALSE(dl.Download(nullptr));
    EXPECT_FALSE(dl.Download(L"not a url"));
    EXPECT_FALSE(dl.Download(L"ftp://127.0.0.1/x"));
    // A flag bit that the class does not accept makes it refuse the call instead of ignoring the
    // bit.
    EXPECT_FALSE(dl.Download(TestServer::Url(L"/echo").c_str(), nullptr, nullptr, 0x80));
    // The line break would end the date field early and start a header line of its own, so the
    // text is refused.
    EXPECT_FALSE(dl.Download(TestServer::Url(L"/echo").c_str(), L"date\r\nX-Evil: 1"));
}

// By default all notifications are on. With a mask of two, a full download must deliver just those
// two, and the wait for the end still works because complete is one of them.
TEST_F(HttpDownloadTest, EventMaskChoosesTheNotifications)
{
    REQUIRE_SERVER();
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    EXPECT_EQ(dl.GetEventMask(), DWORD(JVHTTP_EVENT_ALL));
    dl.SetEventMask(JVHTTP_EVENT_CONNECTING | JVHTTP_EVENT_COMPLETE);
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/100000").c_str()));
    ASSERT_TRUE(sink.WaitComplete());
    auto ev = sink.Events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, EvConnecting);
    EXPECT_EQ(ev[1].kind, EvComplete);
    EXPECT_EQ(ev[1].a, DWORD(JVHTTP_END_OK));
}

// Uses a named root in place of a native path, for the temp directory and for the targets of
// moves. The moves run in order: a refused one must leave the body in place for the next.
TEST_F(HttpDownloadTest, MoveRespectsReplaceAndTheFileSystemRoots)
{
    REQUIRE_SERVER();
    // Maps the name TestDownloads: to the test's folder, so the paths below can be checked through
    // native paths as well.
    ASSERT_TRUE(SUCCEEDED(FS::AddFileSystem(FILESYSTEM_NATIVE, temp.c_str(), L"TestDownloads:", 0, 0, 1)));
    ASSERT_TRUE(CJvHttpDownload::InitDownloadTempDirectory(L"TestDownloads:\\bodies"));
    // The directory is returned as a native path and ends with a backslash.
    EXPECT_EQ(std::wstring(CJvHttpDownload::GetDownloadTempDirectory().GetString()), temp + L"\\bodies\\");
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    // Starts at -1 so that a handler that never ran differs from one that found no file.
    int bodiesDuringEnd = -1;
    sink.onComplete = [&](CJvHttpDownload*, int)
    {
        WIN32_FIND_DATAW fd;
        bodiesDuringEnd = 0;
        HANDLE f = FindFirstFileW((temp + L"\\bodies\\jvd*.tmp").c_str(), &fd);
        if (f != INVALID_HANDLE_VALUE)
        {
            do
                ++bodiesDuringEnd;
            while (FindNextFileW(f, &fd));
            FindClose(f);
        }
    };
    std::wstring existing = temp + L"\\have.txt";
    HANDLE h = CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD w = 0;
    WriteFile(h, "old", 3, &w, nullptr);
    CloseHandle(h);
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/echo").c_str()));
    ASSERT_TRUE(sink.WaitComplete());
    EXPECT_EQ(bodiesDuringEnd, 1); // the body sat below the root's folder
    // The target exists and may not be replaced. The move fails, the old file keeps its text, and
    // the body stays for the later move.
    EXPECT_FALSE(dl.MoveDownloadFile(L"TestDownloads:\\have.txt", FALSE));
    EXPECT_EQ(ReadWholeFile(existing), "old");
    EXPECT_FALSE(dl.MoveDownloadFile(L"TestDownloads:\\..\\escape.txt", TRUE)); // refused path
    EXPECT_TRUE(dl.MoveDownloadFile(L"TestDownloads:\\have.txt", TRUE));
    // The move after two refused ones still finds the body, here the four bytes "echo".
    EXPECT_EQ(ReadWholeFile(existing), "echo");
    EXPECT_FALSE(dl.MoveDownloadFile(L"TestDownloads:\\again.txt", TRUE)); // moved already
    EXPECT_FALSE(CJvHttpDownload::InitDownloadTempDirectory(L"NoSuchRoot:\\x"));
    FS::RemoveFileSystem(L"TestDownloads:");
}

// Deletes the object from the test's thread during a download. The destructor must stop the
// transfer, wait for the worker and remove the partial body, and no notification may follow its
// return.
TEST_F(HttpDownloadTest, DestructorCancelsJoinsAndDeliversNothingMore)
{
    REQUIRE_SERVER();
    // At 300000 bytes a second the 5000000 bytes need more than 16 seconds, so the download is
    // still running when the object goes.
    ASSERT_TRUE(TestServer::Config(R"({"slow": {"/gen/": 300000}})"));
    RecordingSink sink;
    volatile LONG deleted = 0, afterDelete = 0;
    sink.onProgress = [&](CJvHttpDownload*, DWORD, DWORD)
    {
        // The flag is set once delete has returned, so a notification that sees it came too late.
        if (deleted)
            InterlockedIncrement(&afterDelete);
    };
    sink.onComplete = [&](CJvHttpDownload*, int)
    {
        if (deleted)
            InterlockedIncrement(&afterDelete);
    };
    auto* dl = new CJvHttpDownload(&sink);
    ASSERT_TRUE(dl->Download(TestServer::Url(L"/gen/5000000").c_str()));
    ASSERT_TRUE(sink.WaitProgress());
    DWORD t0 = GetTickCount();
    delete dl;
    InterlockedExchange(&deleted, 1);
    // The time covers the whole delete with its wait for the worker, far less than the rest of the
    // body needs.
    EXPECT_LT(GetTickCount() - t0, 5000u);
    ::Sleep(300);
    EXPECT_EQ(afterDelete, 0);
    EXPECT_EQ(sink.Count(EvComplete), 0); // not even the end of the cancelled download
    EXPECT_EQ(TempFileCount(), 0);        // its partial body is gone too
}

// Deletes the object on the worker thread, inside a progress notification. The destructor can't
// wait for the thread it runs on, yet nothing may be delivered afterwards and the temp file must
// still go.
TEST_F(HttpDownloadTest, DeletingTheObjectInsideItsOwnNotification)
{
    REQUIRE_SERVER();
    ASSERT_TRUE(TestServer::Config(R"({"slow": {"/gen/": 300000}})"));
    RecordingSink sink;
    // A manual-reset event, not yet set. The test waits on it because no end notification will
    // come after the deletion.
    HANDLE deletedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CJvHttpDownload* dl = new CJvHttpDownload(&sink);
    sink.onProgress = [&](CJvHttpDownload* p, DWORD, DWORD)
    {
        // Once dl is null the handler does nothing, so the object can't be deleted twice.
        if (p == dl && dl)
        {
            delete dl; // from the worker thread, inside the notification
            dl = nullptr;
            SetEvent(deletedEvent);
        }
    };
    ASSERT_TRUE(dl->Download(TestServer::Url(L"/gen/5000000").c_str()));
    ASSERT_EQ(WaitForSingleObject(deletedEvent, 15000), WAIT_OBJECT_0);
    // Taken after the deletion. The count must not move during the pause that follows.
    int progressSoFar = sink.Count(EvProgress);
    ::Sleep(500);
    EXPECT_EQ(sink.Count(EvProgress), progressSoFar);
    EXPECT_EQ(sink.Count(EvComplete), 0);
    CloseHandle(deletedEvent);
    ::Sleep(200);
    EXPECT_EQ(TempFileCount(), 0);
}

// Cancels a body of 300000000 bytes that arrives at full speed. The end must come promptly, and
// the server's own count of sent bytes must show that the rest was not read to the end.
TEST_F(HttpDownloadTest, CancelOfAFastLargeBodyEndsAtOnceAndLetsTheConnectionGo)
{
    REQUIRE_SERVER();
    const std::wstring path = L"/fast/300000000";
    RecordingSink sink;
    DWORD cancelledAt = 0;
    bool cancelled = false; // a flag of its own: forcing the tick odd made it a tick later than the clock
    {
        CJvHttpDownload dl(&sink);
        sink.onProgress = [&](CJvHttpDownload* p, DWORD, DWORD)
        {
            // Only the first progress takes the time and cancels, so cancelledAt is the moment of
            // the first cancel.
            if (!cancelled)
            {
                cancelled = true;
                cancelledAt = GetTickCount();
                p->CancelDownload();
            }
        };
        ASSERT_TRUE(dl.Download(TestServer::Url(path).c_str()));
        ASSERT_TRUE(sink.WaitComplete(1, 30000));
        EXPECT_EQ(sink.LastCode(), JVHTTP_END_CANCELLED);
        EXPECT_LT(GetTickCount() - cancelledAt, 3000u); // not the time the rest of the body takes
    }
    // The server saw the connection end long before the whole body was out.
    std::string streams;
    // Asks up to 100 times, 50 ms apart, because the server may list the stream only some time
    // after the connection ended.
    for (int i = 0; i < 100 && streams.find(ToUtf8(path)) == std::string::npos; ++i)
    {
        ::Sleep(50);
        streams = TestServer::Get(L"/_ctl/streams");
    }
    const size_t at = streams.find(ToUtf8(path) + "\t");
    ASSERT_NE(at, std::string::npos) << streams;
    // The number of bytes sent stands after the path and a tab, hence the + 1. The path is plain
    // ASCII, so its wide length is also its length in the UTF-8 text.
    const unsigned long long sent = _strtoui64(streams.c_str() + at + path.size() + 1, nullptr, 10);
    // A third of the body is allowed, since data already on its way still counts as sent.
    EXPECT_LT(sent, 100000000ull) << streams;
}

// Follows chains just within and just beyond the limit, and a loop. When the limit is reached, the
// download ends with the redirect's own status and not with a success.
TEST_F(HttpDownloadTest, RedirectsAreFollowedAtMostTenTimes)
{
    REQUIRE_SERVER();
    const struct
    {
        const wchar_t* path;
        int code;
        DWORD status;
        // All requests the server sees, the first included: ten redirects followed make 11.
        size_t requests;
    } cases[] = {
        {L"/redirect/hops/9?to=/echo", JVHTTP_END_OK, 200, 11},          // ten redirects
        {L"/redirect/hops/10?to=/echo", JVHTTP_END_HTTP_STATUS, 302, 11}, // the eleventh is not followed
        {L"/redirect/loop/0", JVHTTP_END_HTTP_STATUS, 302, 11},
    };
    for (const auto& c : cases)
    {
        // Empties the server's log, so the count below belongs to this case alone.
        ASSERT_TRUE(TestServer::Reset());
        RecordingSink sink;
        CJvHttpDownload dl(&sink);
        ASSERT_TRUE(dl.Download(TestServer::Url(c.path).c_str()));
        ASSERT_TRUE(sink.WaitComplete(1, 15000)) << c.path;
        EXPECT_EQ(sink.LastCode(), c.code) << c.path;
        EXPECT_EQ(dl.GetStatusCode(), c.status) << c.path;
        // Connected is reported once per download, however many redirects lie between.
        EXPECT_EQ(sink.Count(EvConnected), 1) << c.path;
        EXPECT_EQ(TestServer::Log().size(), c.requests) << c.path;
    }
}

TEST_F(HttpDownloadTest, RequestFieldsNeverGoToAnotherHost)
{
    REQUIRE_SERVER();
    const std::wstring port = std::to_wstring(TestServer::Port());
    const struct
    {
        std::wstring url;
        bool fieldsAtTheEnd;
    } cases[] = {
        // Same host: the fields follow.
        {TestServer::Url(L"/redirect/hops/1?to=/echo"), true},
        // "localhost" is another host name than the one asked, though the same server answers.
        {TestServer::Url(L"/redirect/to?url=http%3A%2F%2Flocalhost%3A" + port + L"%2Fecho"), false},
        {TestServer::Url(L"/redirect/to?url=http%3A%2F%2Fuser%3Apass%40localhost%3A" + port + L"%2Fecho"), false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(TestServer::Reset());
        RecordingSink sink;
        CJvHttpDownload dl(&sink);
        ASSERT_TRUE(dl.AddInfo(L"KEY", L"secret-token"));
        ASSERT_TRUE(dl.AddInfo(L"CLIENTIDENTITY", L"me"));
        ASSERT_TRUE(dl.Download(c.url.c_str()));
        ASSERT_TRUE(sink.WaitComplete(1, 15000));
        EXPECT_EQ(sink.LastCode(), JVHTTP_END_OK);
        auto log = TestServer::Log();
        // At least the redirect and the request that followed it.
        ASSERT_GE(log.size(), 2u);
        const std::vector<std::string> all = {"KEY=secret-token", "CLIENTIDENTITY=me"};
        // The first request carries the fields in each case; only the last one depends on the
        // host.
        EXPECT_EQ(FieldsOf(log.front()), all);
        EXPECT_EQ(log.back()[1], "/echo");
        EXPECT_EQ(FieldsOf(log.back()), c.fieldsAtTheEnd ? all : std::vector<std::string>());
    }
    // Told not to follow, the download ends with the redirect itself.
    ASSERT_TRUE(TestServer::Reset());
    // With the no-redirect flag, the 302 is treated as an error status and the server sees a
    // single request.
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/redirect/hops/1?to=/echo").c_str(), nullptr, nullptr,
                            JVHTTP_DOWNLOAD_NO_REDIRECT));
    ASSERT_TRUE(sink.WaitComplete(1, 15000));
    EXPECT_EQ(sink.LastCode(), JVHTTP_END_HTTP_STATUS);
    EXPECT_EQ(dl.GetStatusCode(), 302u);
    EXPECT_EQ(TestServer::Log().size(), 1u);
}

namespace
{

// A digest by the system's own provider, to check ours against.
std::string SystemDigest(ALG_ID algorithm, const std::string& bytes)
{
    // Both handles start at 0, so the cleanup below frees just what was opened. A failed step
    // leaves the result empty, which can't equal a digest of 16 or 32 bytes.
    HCRYPTPROV prov = 0;
    HCRYPTHASH hash = 0;
    std::string out;
    if (CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(prov, algorithm, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), 0))
    {
        // Larger than either digest asked for here. The call then sets size to the true length, 16
        // for MD5 and 32 for SHA-256.
        BYTE value[64];
        DWORD size = sizeof(value);
        if (CryptGetHashParam(hash, HP_HASHVAL, value, &size, 0))
            out.assign(reinterpret_cast<const char*>(value), size);
    }
    // The hash belongs to the provider, so it goes first.
    if (hash)
        CryptDestroyHash(hash);
    if (prov)
        CryptReleaseContext(prov, 0);
    return out;
}

} // namespace

// The digests come from the bytes as they were written: equal to the file's, for bodies below one
// hashing block, across several blocks (more than the ring holds) and for the part of a broken body.
TEST_F(HttpDownloadTest, BodyDigestsAreThoseOfTheBodyFile)
{
    REQUIRE_SERVER();
    struct
    {
        const wchar_t* path;
        const char* damage;
        int code;
    } cases[] = {
        {L"/gen/0", nullptr, JVHTTP_END_OK},
        {L"/gen/1000", nullptr, JVHTTP_END_OK},
        {L"/gen/1048576", nullptr, JVHTTP_END_OK},
        {L"/gen/10485777", nullptr, JVHTTP_END_OK},
        {L"/gen/300001", "truncate", JVHTTP_END_BROKEN},
    };
    // The sizes cover an empty body, a small one, exactly one mebibyte, and ten mebibytes plus 17
    // bytes, which leaves an uneven rest at the end.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(ToUtf8(c.path));
        ASSERT_TRUE(TestServer::Reset());
        if (c.damage) {
            ASSERT_TRUE(TestServer::Config(std::string(R"({"damage": {"/gen/": ")") + c.damage + "\"}}"));
        }
        RecordingSink sink;
        CJvHttpDownload dl(&sink);
        // Has to be set before the download, because the digests are built while the body is
        // written.
        dl.SetBodyDigests(TRUE);
        BYTE md5[16], sha256[32];
        EXPECT_FALSE(dl.GetBodyDigests(md5, sha256)); // nothing downloaded yet
        const std::wstring target = temp + L"\\digest.bin";
        // The body is moved before the digests are asked for, so they can't depend on the temp
        // file still being there.
        sink.onComplete = [&](CJvHttpDownload* p, int) { p->MoveDownloadFile(target.c_str(), TRUE); };
        ASSERT_TRUE(dl.Download(TestServer::Url(c.path).c_str()));
        ASSERT_TRUE(sink.WaitComplete(1, 60000));
        // The broken body has its digests too. They cover the bytes that were kept, not the whole
        // that was announced.
        EXPECT_EQ(c.code, sink.LastCode());
        ASSERT_TRUE(dl.GetBodyDigests(md5, sha256));
        const std::string body = ReadWholeFile(target);
        EXPECT_EQ(SystemDigest(CALG_MD5, body), std::string(reinterpret_cast<char*>(md5), 16));
        EXPECT_EQ(SystemDigest(CALG_SHA_256, body), std::string(reinterpret_cast<char*>(sha256), 32));
    }
    // Without asking there are none; an error status writes no body, so there are none either.
    RecordingSink sink;
    CJvHttpDownload dl(&sink);
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/10").c_str()));
    ASSERT_TRUE(sink.WaitComplete());
    BYTE md5[16], sha256[32];
    EXPECT_FALSE(dl.GetBodyDigests(md5, sha256));
    dl.SetBodyDigests(TRUE);
    ASSERT_TRUE(TestServer::Config(R"({"fail": {"/gen/": 404}})"));
    ASSERT_TRUE(dl.Download(TestServer::Url(L"/gen/10").c_str()));
    // The sink was not cleared after the first download, so this waits for the second end.
    ASSERT_TRUE(sink.WaitComplete(2));
    // Digests are switched on now, but the 404 wrote no body to take them from.
    EXPECT_FALSE(dl.GetBodyDigests(md5, sha256));
}

// A body longer than allowed ends the download at once (by its length) or at the first byte past the
// limit (without one; an endless body too), keeping no more than the limit; a transfer slower than the
// minimum rate ends when its time is up, whether the size comes from the limit or from the length.
TEST_F(HttpDownloadTest, TransferBoundsEndTheDownload)
{
    REQUIRE_SERVER();
    // The rows stand one byte above this limit or exactly on it, to show that the limit itself is
    // still allowed.
    const ULONGLONG kLimit = 50000;
    struct
    {
        const char* name;
        const char* config;
        const wchar_t* path;
        // A limit of 0 sets no bound, and a rate of 0 asks for no minimum speed.
        ULONGLONG limit;
        DWORD rate;
        int code;
        size_t kept; // bytes of the body file: -1 none, -2 what came in time, -3 the limit, else the pattern
    } cases[] = {
        {"length above the limit", "{}", L"/gen/50001", kLimit, 0, JVHTTP_END_TOO_LARGE, size_t(-1)},
        {"length at the limit", "{}", L"/gen/50000", kLimit, 0, JVHTTP_END_OK, 50000},
        {"no length, one byte more", R"({"nolength": {"/gen/": true}})", L"/gen/50001", kLimit, 0,
         JVHTTP_END_TOO_LARGE, 50000},
        {"no length, at the limit", R"({"nolength": {"/gen/": true}})", L"/gen/50000", kLimit, 0,
         JVHTTP_END_OK_UNSIZED, 50000},
        {"endless without length", R"({"endless": {"/gen/": 0}})", L"/gen/1000", kLimit, 0, JVHTTP_END_TOO_LARGE,
         size_t(-3)},
        {"endless with a huge length", R"({"endless": {"/gen/": 1000000000000}})", L"/gen/1000", kLimit, 0,
         JVHTTP_END_TOO_LARGE, size_t(-1)},
        // 1000 bytes at 20 bytes a second, where 10000 a second are asked: the time is up at 300 + 100 ms.
        {"trickle within a limit", R"({"slow": {"/gen/": 20}})", L"/gen/1000", 1000, 10000, JVHTTP_END_TOO_SLOW,
         size_t(-2)},
        {"trickle, size from the length", R"({"slow": {"/gen/": 20}})", L"/gen/1000", 0, 10000,
         JVHTTP_END_TOO_SLOW, size_t(-2)},
        {"fast enough", "{}", L"/gen/1000", 1000, 10000, JVHTTP_END_OK, 1000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestServer::Reset());
        ASSERT_TRUE(TestServer::Config(c.config));
        RecordingSink sink;
        CJvHttpDownload dl(&sink);
        dl.SetBodyLimit(c.limit);
        // The time allowed is 300 ms plus the size divided by the rate: 1000 / 10000 of a second
        // gives 100 ms more. At 20 bytes a second only about 8 bytes come in that time.
        dl.SetMinimumRate(c.rate, 300);
        const std::wstring target = temp + L"\\bounded.bin";
        // Removes the file of the case before, so a move that failed can't be hidden by old bytes.
        DeleteFileW(target.c_str());
        BOOL moved = FALSE;
        sink.onComplete = [&](CJvHttpDownload* p, int) { moved = p->MoveDownloadFile(target.c_str(), TRUE); };
        const DWORD t0 = GetTickCount();
        ASSERT_TRUE(dl.Download(TestServer::Url(c.path).c_str()));
        ASSERT_TRUE(sink.WaitComplete(1, 20000));
        EXPECT_EQ(c.code, sink.LastCode());
        // The slow rows would need 1000 / 20 = 50 seconds to finish, and the endless ones would
        // not finish, so ending within five shows that the bound stopped them.
        EXPECT_LT(GetTickCount() - t0, 5000u);
        // The negative marks become the largest size_t values, which no row uses as a real size.
        // They are tested first, so GenPattern is not asked for such a length.
        if (c.kept == size_t(-1))
        {
            EXPECT_FALSE(moved); // refused before any byte of the body
            // The announced length was enough to refuse, so the body never began.
            EXPECT_EQ(0, sink.Count(EvBegin));
        }
        else if (c.kept == size_t(-2))
        {
            EXPECT_TRUE(moved);
            EXPECT_LT(ReadWholeFile(target).size(), 100u); // what arrived in the time
        }
        else if (c.kept == size_t(-3))
        {
            ASSERT_TRUE(moved);
            // The byte past the limit ended the download but must not be in the file, which holds
            // exactly 50000.
            EXPECT_EQ(kLimit, ReadWholeFile(target).size());
        }
        else
        {
            ASSERT_TRUE(moved);
            EXPECT_EQ(GenPattern(c.kept), ReadWholeFile(target));
        }
    }
}
