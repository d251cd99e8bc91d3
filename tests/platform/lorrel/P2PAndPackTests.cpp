// The P2P stand-in, binary packets, and the shared platform services as Lorrel.dll exports them.
#include "lorrel/Lorrel.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records the download callbacks as a compact trace, one letter per kind of event, so a test can
// compare the whole sequence with a single string. Completion is signalled through an event, and
// the tests read the recorded fields once Wait has returned.
class P2PSink : public CP2PDownloadUIInterface
{
public:
    // Manual reset: once completion has signalled the event it stays signalled, so Wait succeeds
    // even if the download ended before the test got round to waiting.
    P2PSink() : done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~P2PSink() override { CloseHandle(done); }
    void OnP2PConnecting(CP2PDownload*) override { order += "c"; }
    void OnP2PBegin(CP2PDownload*) override { order += "b"; }
    void OnP2PProgress(CP2PDownload* p, double dl, double share, DWORD, DWORD) override
    {
        // Runs of progress calls collapse into one letter, because their number depends on timing.
        // Connecting, begin and forty progress calls still give "cbp".
        if (order.empty() || order.back() != 'p')
            order += "p";
        lastPercent = dl;
        lastShare = share;
        // An abortAt of zero means never abort. The flag keeps the request to a single one, even
        // if more progress is reported after it.
        if (abortAt > 0 && dl >= abortAt && !aborted)
        {
            aborted = true;
            p->AbortDownload();
        }
    }
    void OnP2PComplete(CP2PDownload*, int c) override
    {
        order += "e";
        code = c;
        ++ends;
        // Signalled last, because the waiting test may read order, code and ends as soon as this
        // is set.
        SetEvent(done);
    }
    // Returns false after 30 seconds, so a download that never completes fails the test instead of
    // hanging it.
    bool Wait() { return WaitForSingleObject(done, 30000) == WAIT_OBJECT_0; }

    HANDLE done;
    std::string order;
    // The -1 values cannot be confused with a reported 0, so a lastShare of 0.0 proves that a
    // progress call arrived.
    double lastPercent = -1, lastShare = -1, abortAt = 0;
    bool aborted = false;
    int code = -1, ends = 0;
};

// Converts UTF-16 to code page 936, the narrow form in which the tests hand local paths to
// SetLocalFileName.
std::string Gbk(const std::wstring& w)
{
    // The -1 length makes the count include the terminator. Two Chinese characters take two bytes
    // each, so n is 5, and the final resize drops the null to leave 4.
    int n = WideCharToMultiByte(936, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(936, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    return s;
}

} // namespace

TEST(P2PStandIn, DownloadsTheFileUrlAndReportsAsP2P)
{
    REQUIRE_SERVER();
    std::wstring dir = TempFolder(L"p2p");
    std::wstring local = dir + L"\\\u5347\u7ea7.zip"; // a GBK path, as the engine passes it
    CP2PDownloadParam param;
    ASSERT_TRUE(param.Init());
    param.SetPeerServer("10.0.0.1", 8001, "10.0.0.2", 8002);
    param.SetStunServer("stun.example", 3478);
    param.SetFileURL(ToUtf8(TestServer::Url(L"/gen/3000000")).c_str());
    param.SetTorrentURL("http://t.example/x.torrent");
    param.SetLocalFileName(Gbk(local).c_str());
    param.SetDownloadMechanism(0);
    param.SetHttpConnectionLimit(4);
    param.SetHttpSpeedLimit(100000);
    P2PStatSvrAddrPara rec = {};
    rec.byEnable = 1;
    strcpy(rec.szHost, "stat.example");
    rec.wPort1 = rec.wPort2 = 8000;
    param.SetP2PStatReport(&rec, 1);
    param.SetApplicationType(1);
    param.SetPartInfo(7, 3);
    param.SetUserPrefer(1);
    // The path went in as GBK bytes and must come back as the original wide string, which shows
    // that the parameter object decodes it.
    EXPECT_STREQ(param.GetLocalFileName().GetString(), local.c_str());
    // SetPeerServer takes the UDP pair first and the TCP pair second: the TCP address is the
    // second host, and the UDP port is 8001 rather than 8002.
    EXPECT_STREQ(param.GetPeerTcpAddress().GetString(), L"10.0.0.2");
    EXPECT_EQ(param.GetPeerUdpPort(), 8001);
    EXPECT_EQ(param.GetStunPort(), 3478);
    P2PStatSvrAddrPara back = {};
    ASSERT_TRUE(param.GetStatReport(0, &back));
    EXPECT_STREQ(back.szHost, "stat.example");
    EXPECT_EQ(sizeof(P2PStatSvrAddrPara), 262u);
    int a = 0, b = 0;
    param.GetPartInfo(&a, &b);
    // Checks both values and their order at once; swapped parts would give 37.
    EXPECT_EQ(a * 10 + b, 73);

    // Declared before p2p, so it is destroyed after it, and the interface pointer held by the
    // download stays valid for the object's whole life.
    P2PSink sink;
    CP2PDownload p2p;
    p2p.SetP2PFile(L"C:\\client\\Bin\\Drommel.dll");
    p2p.SetUIInterface(&sink);
    p2p.EnableShareTimeout(TRUE, 15000);
    ASSERT_TRUE(p2p.Download(param));
    p2p.SetTargetShareRate(0.25);
    ASSERT_TRUE(sink.Wait());
    // A target share rate of 0.25 was requested, yet the run ends without sharing and the share
    // figure stays at 0.0. The rate is only stored and read back.
    EXPECT_EQ(sink.code, JVP2P_END_COMPLETE_NO_SHARE);
    EXPECT_EQ(sink.ends, 1);
    // One connecting, one begin, at least one progress and one completion, in that order. A
    // progress call between completion and this check would append another letter.
    EXPECT_EQ(sink.order, "cbpe");
    EXPECT_DOUBLE_EQ(sink.lastPercent, 100.0);
    EXPECT_DOUBLE_EQ(sink.lastShare, 0.0);
    EXPECT_DOUBLE_EQ(p2p.GetTargetShareRate(), 0.25);
    DWORD ms = 0;
    EXPECT_TRUE(p2p.IsShareTimeoutEnabled(&ms));
    EXPECT_EQ(ms, 15000u);
    EXPECT_EQ(ReadWholeFile(local).size(), 3000000u);
    fqtest::RemoveTree(dir);
}

TEST(P2PStandIn, AbortFailureAndRefusedParameters)
{
    REQUIRE_SERVER();
    std::wstring dir = TempFolder(L"p2pfail");
    CP2PDownload p2p;
    CP2PDownloadParam param;
    EXPECT_FALSE(p2p.Download(param)); // no URL, no local file
    // The local path is valid this time, so only the malformed URL can cause the refusal.
    param.SetFileURL("not a url");
    param.SetLocalFileName(Gbk(dir + L"\\x.zip").c_str());
    EXPECT_FALSE(p2p.Download(param));

    {
        ASSERT_TRUE(TestServer::Config(R"({"fail": {"/files/": 404}})"));
        P2PSink sink;
        p2p.SetUIInterface(&sink);
        param.SetFileURL(ToUtf8(TestServer::Url(L"/files/missing.zip")).c_str());
        // Starting succeeds although the server will answer 404. The HTTP failure is reported
        // through OnP2PComplete, not through this return value.
        ASSERT_TRUE(p2p.Download(param));
        ASSERT_TRUE(sink.Wait());
        EXPECT_EQ(sink.code, JVP2P_END_FAILED);
        EXPECT_FALSE(FileExists(dir + L"\\x.zip"));
    }
    {
        ASSERT_TRUE(TestServer::Config(R"({"slow": {"/gen/": 500000}})"));
        P2PSink sink;
        // Percent, not a fraction: of 5000000 bytes this is 50000, so the abort is issued from
        // inside the first progress call at or beyond that point, well before the end.
        sink.abortAt = 1.0;
        p2p.SetUIInterface(&sink);
        param.SetFileURL(ToUtf8(TestServer::Url(L"/gen/5000000")).c_str());
        ASSERT_TRUE(p2p.Download(param));
        ASSERT_TRUE(sink.Wait());
        EXPECT_EQ(sink.code, JVP2P_END_ABORTED);
        EXPECT_EQ(sink.ends, 1);
        EXPECT_FALSE(FileExists(dir + L"\\x.zip"));
        // p2p outlives this block, so the pointer is cleared before the sink it refers to is
        // destroyed.
        p2p.SetUIInterface(nullptr);
    }
    fqtest::RemoveTree(dir);
}

TEST(CommPack, FieldsInCallOrderInBothByteOrders)
{
    const BYTE buf[3] = {0xAA, 0xBB, 0xCC};
    struct Case
    {
        DWORD flags;
        std::vector<BYTE> want;
    };
    // Both rows are 12 bytes: 1 + 2 + 4 + 2 for the length word + 3 of data. Byte order changes
    // the word, the double word and the length word (00 03 or 03 00), while the buffer bytes keep
    // their order.
    const Case cases[] = {
        {JVCOMMPACK_BIGENDIAN, {0x01, 0x12, 0x34, 0xA4, 0x00, 0x40, 0x00, 0x00, 0x03, 0xAA, 0xBB, 0xCC}},
        {0, {0x01, 0x34, 0x12, 0x00, 0x40, 0x00, 0xA4, 0x03, 0x00, 0xAA, 0xBB, 0xCC}},
    };
    for (const Case& c : cases)
    {
        CJvCommPack pack(c.flags);
        EXPECT_TRUE(pack.AddByte(0x01));
        EXPECT_TRUE(pack.AddWord(0x1234));
        EXPECT_TRUE(pack.AddDWord(0xA4004000));
        EXPECT_TRUE(pack.AddBufLenWord(buf, 3));
        DWORD cb = 0;
        const BYTE* out = pack.GetBufferOut(&cb);
        ASSERT_EQ(cb, c.want.size());
        EXPECT_EQ(std::vector<BYTE>(out, out + cb), c.want);

        // The packet carries no mark of its byte order, so the reader has to be built with the
        // writer's flags.
        CJvCommPack reader(c.flags);
        ASSERT_TRUE(reader.SetBufferIn(out, cb));
        BYTE b = 0;
        WORD w = 0;
        DWORD d = 0;
        BYTE got[8] = {};
        WORD len = 0;
        EXPECT_TRUE(reader.GetByte(&b));
        EXPECT_TRUE(reader.GetWord(&w));
        EXPECT_TRUE(reader.GetDWord(&d));
        EXPECT_FALSE(reader.GetBufLenWord(got, 2, &len)); // does not fit: nothing consumed
        // 1 + 2 + 4 bytes have been read. The length word was given back too, which is why the
        // retry with a larger buffer can read it again.
        EXPECT_EQ(reader.GetReadPos(), 7u);
        EXPECT_TRUE(reader.GetBufLenWord(got, sizeof(got), &len));
        EXPECT_EQ(b, 0x01);
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(d, 0xA4004000u);
        EXPECT_EQ(len, 3);
        EXPECT_EQ(memcmp(got, buf, 3), 0);
        EXPECT_EQ(reader.GetRemaining(), 0u);
        EXPECT_FALSE(reader.GetByte(&b));
    }
}

TEST(CommPack, ShortReadsFailAndKeepThePosition)
{
    const BYTE three[3] = {1, 2, 3};
    CJvCommPack r(JVCOMMPACK_BIGENDIAN);
    ASSERT_TRUE(r.SetBufferIn(three, 3));
    // Preset so that the failed read can be seen to leave the output untouched.
    DWORD d = 0x55;
    BYTE big[8];
    EXPECT_FALSE(r.GetDWord(&d));
    EXPECT_EQ(d, 0x55u);
    EXPECT_FALSE(r.GetBuf(big, 4));
    EXPECT_EQ(r.GetReadPos(), 0u);
    WORD w = 0;
    EXPECT_TRUE(r.GetWord(&w));
    EXPECT_EQ(w, 0x0102);
    // One byte is left, too few for a word, so the position stays at 2.
    EXPECT_FALSE(r.GetWord(&w));
    EXPECT_EQ(r.GetReadPos(), 2u);
    // A length word that claims more than remains.
    const BYTE claim[4] = {0x00, 0x09, 0xAA, 0xBB};
    // Loading new input also restarts reading: the position was 2 and must be 0 after the failed
    // read below.
    ASSERT_TRUE(r.SetBufferIn(claim, 4));
    WORD len = 0;
    EXPECT_FALSE(r.GetBufLenWord(big, sizeof(big), &len));
    EXPECT_EQ(r.GetReadPos(), 0u);
    // Four bytes are still unread, so the null pointer is the only reason to fail.
    EXPECT_FALSE(r.GetByte(nullptr));
    CJvCommPack w2;
    // One more than a 16-bit length can hold. It has to be refused on the length alone, since big
    // has only 8 bytes, and no stray length word may remain in the output.
    EXPECT_FALSE(w2.AddBufLenWord(big, 65536));
    EXPECT_EQ(w2.GetOutSize(), 0u);
}

TEST(CommPack, StatisticsRecordBuiltAcrossAReset)
{
    // Items are packed, taken out, the packer reset, then the record holds them (id, length, items).
    CJvCommPack pack(JVCOMMPACK_BIGENDIAN);
    pack.AddByte(1);
    pack.AddByte(2);
    pack.AddWord(0x0304);
    DWORD cb = 0;
    const BYTE* items = pack.GetBufferOut(&cb);
    IJvBuffer* copy = nullptr;
    // This overload hands out a buffer object that the caller must release. It is taken before
    // Reset to show that its contents survive the reuse of the packer.
    ASSERT_EQ(pack.GetBufferOut(&copy), S_OK);
    pack.Reset();
    EXPECT_EQ(pack.GetOutSize(), 0u);
    pack.AddDWord(0x8C004000);
    pack.AddBufLenWord(items, cb); // the taken-out bytes are still there after Reset
    DWORD n = 0;
    const BYTE* rec = pack.GetBufferOut(&n);
    // Four bytes of id, the length 00 04, then the four item bytes, all big-endian.
    std::vector<BYTE> want = {0x8C, 0x00, 0x40, 0x00, 0x00, 0x04, 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(std::vector<BYTE>(rec, rec + n), want);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSize(), 4u);
    // items is read again after the record was built, so packing the record must not have
    // overwritten those bytes; otherwise the first would be 8C instead of 01.
    EXPECT_EQ(memcmp(copy->GetData(), items, 4), 0);
    copy->Release();
}

TEST(LorrelServices, DataTreeRoundTripAndDamagedBytes)
{
    IJvData* root = nullptr;
    ASSERT_EQ(Util::Data::CreateJvData(&root), S_OK);
    const BYTE hash[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    root->PutBOOL(L"bFlag", TRUE);
    root->PutChar(L"cType", 3);
    root->PutWORD(L"wPort", 8000);
    root->PutDWORD(L"dwVersion", 20005);
    root->PutInt(L"nStartMode", -2);
    root->PutString(L"strName", L"\u5347\u7ea7");
    root->PutBinary(L"bufHash", hash, 16);
    IJvData* child = nullptr;
    Util::Data::CreateJvData(&child);
    child->PutString(L"strInner", L"x");
    root->PutData(L"node", child);
    IJvArray* arr = nullptr;
    Util::Data::CreateJvArray(&arr);
    arr->AddData(child);
    arr->AddString(L"text");
    root->PutArray(L"LAST_QUERY_PKGLIST", arr);
    // The child sits in the tree twice, under "node" and inside the array. Only the local
    // references are dropped here; the tree must keep both objects alive by itself until it is
    // saved.
    child->Release();
    arr->Release();

    IJvBuffer* buf = nullptr;
    ASSERT_EQ(Util::Data::CreateJvBuffer(&buf), S_OK);
    ASSERT_EQ(root->SaveBinary(buf), S_OK);
    IJvData* back = nullptr;
    Util::Data::CreateJvData(&back);
    ASSERT_EQ(back->LoadBuffer(buf), S_OK);
    // The type codes must survive saving and loading: the signed nStartMode comes back as 7, not
    // as the 6 of a DWORD.
    const struct
    {
        LPCWSTR key;
        DWORD type;
    } types[] = {{L"bFlag", 1},     {L"cType", 2},      {L"wPort", 4},
                 {L"dwVersion", 6}, {L"nStartMode", 7}, {L"strName", 8},
                 {L"bufHash", 9},   {L"node", 11},      {L"LAST_QUERY_PKGLIST", 12}};
    for (const auto& t : types)
    {
        DWORD type = 0;
        EXPECT_EQ(back->GetType(t.key, &type), S_OK) << ToUtf8(t.key);
        EXPECT_EQ(type, t.type) << ToUtf8(t.key);
    }
    int n = 0;
    back->GetInt(L"nStartMode", &n);
    EXPECT_EQ(n, -2);
    BYTE h[16] = {};
    DWORD size = 0;
    back->GetBinary(L"bufHash", h, 16, &size);
    EXPECT_EQ(memcmp(h, hash, 16), 0);
    IJvBuffer* again = nullptr;
    Util::Data::CreateJvBuffer(&again);
    back->SaveBinary(again);
    // Saving the loaded tree must reproduce the same bytes. The size is asserted first because
    // memcmp reads that many bytes from both buffers.
    ASSERT_EQ(again->GetSize(), buf->GetSize());
    EXPECT_EQ(memcmp(again->GetData(), buf->GetData(), buf->GetSize()), 0);

    // Truncated forms fail and leave the node as it was.
    IJvData* victim = nullptr;
    Util::Data::CreateJvData(&victim);
    victim->PutInt(L"nKeep", 1);
    bool allFailed = true;
    // Cuts at 0, 7, 14 and so on stay below the full size, so each input is incomplete and the
    // first is empty.
    for (DWORD cut = 0; cut < buf->GetSize(); cut += 7)
        if (SUCCEEDED(victim->LoadBinary(cut, buf->GetData())))
            allFailed = false;
    EXPECT_TRUE(allFailed);
    // A failed load may neither clear the existing entry nor leave part of the new ones behind.
    EXPECT_EQ(victim->GetCount(), 1);
    // The casts give the list one element type. child and arr are absent because their references
    // were released earlier.
    for (IUnknown* u :
         {static_cast<IUnknown*>(root), static_cast<IUnknown*>(back), static_cast<IUnknown*>(victim),
          static_cast<IUnknown*>(buf), static_cast<IUnknown*>(again)})
        u->Release();
}

TEST(LorrelServices, FileSystemRootsBundlesNlsAndTheLoggerOrdinal)
{
    std::wstring dir = TempFolder(L"services");
    ASSERT_TRUE(SUCCEEDED(FS::AddFileSystem(FILESYSTEM_NATIVE, dir.c_str(), L"RootUpdate:", 0, 0, 1)));
    // The directory was registered without a trailing backslash and is returned with one.
    EXPECT_STREQ(FS::GetFileSystemDirectory(L"RootUpdate:").GetString(), (dir + L"\\").c_str());
    IJvFile* f = nullptr;
    ASSERT_EQ(FS::CreateFileW(L"RootUpdate:\\drtmp.dat", 0x1002, &f), S_OK);
    DWORD written = 0;
    f->Write("abc", 3, &written);
    f->Close();
    f->Release();
    EXPECT_TRUE(FS::IsFileExist(L"RootUpdate:\\drtmp.dat"));
    // A path that climbs out of the registered directory with ".." is refused, not resolved.
    EXPECT_EQ(FS::CreateFileW(L"RootUpdate:\\..\\outside.dat", 0x1002, &f), E_ACCESSDENIED);
    EXPECT_TRUE(FS::DeleteFileW(L"RootUpdate:\\drtmp.dat"));

    // A bundle configured for "platform", looked up with the ":" form the update client uses.
    CreateDirectoryW((dir + L"\\2052").c_str(), nullptr);
    // Writes through Win32 with real paths, while the bundle loader below reads the same files
    // through the RootUpdate: root. The 2052 folder is created first because CreateFileW does not
    // create directories.
    auto write = [](const std::wstring& path, const std::string& text)
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD w = 0;
        WriteFile(h, text.data(), DWORD(text.size()), &w, nullptr);
        CloseHandle(h);
    };
    write(dir + L"\\config.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><I18N default=\"2052\"><Language "
                                 "lcid=\"2052\" file=\"2052\\strings.xml\"/></I18N>");
    write(dir + L"\\2052\\strings.xml",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?><StringBundle><String key=\"IDS_ERR_NETWORKBUSY\">" +
              ToUtf8(L"\u7f51\u7edc\u7e41\u5fd9") + "</String></StringBundle>");
    JvI18N::SetUserLCID(2052);
    ASSERT_EQ(JvI18N::SetConfigFile(L"platform", L"RootUpdate:\\config.xml"), S_OK);
    LPCWSTR text = JvStringBundle::LoadStringW(L":IDS_ERR_NETWORKBUSY");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, L"\u7f51\u7edc\u7e41\u5fd9");
    // An unknown key yields null rather than an empty string or the key itself, so callers must
    // check the result.
    EXPECT_EQ(JvStringBundle::LoadStringW(L":IDS_NO_SUCH_KEY"), nullptr);

    TIME_ZONE_INFORMATION tz;
    DWORD zone = GetTimeZoneInformation(&tz);
    LONG bias =
        tz.Bias + (zone == TIME_ZONE_ID_DAYLIGHT ? tz.DaylightBias
                                                 : (zone == TIME_ZONE_ID_STANDARD ? tz.StandardBias : 0));
    // Windows defines the bias as UTC minus local time in minutes, hence the sign change: at UTC+8
    // the bias is -480 and the offset 480. With a bias of 300 and a daylight bias of -60 the
    // result is -240.
    EXPECT_EQ(NLS::GetTimeOffsetUTC(), -int(bias));

    // The log writer answers to ordinal 37 as well as to its name.
    typedef int (*LogWriter)(tagLogObj*, LPCWSTR, LPCWSTR, va_list);
    // Does not add a reference to the module, so there is nothing to free afterwards.
    HMODULE lorrel = GetModuleHandleW(L"Lorrel.dll");
    ASSERT_NE(lorrel, nullptr);
    LogWriter byOrdinal = reinterpret_cast<LogWriter>(GetProcAddress(lorrel, MAKEINTRESOURCEA(37)));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(byOrdinal), reinterpret_cast<void*>(&JvLog_DoJvLogVW));
    ASSERT_EQ(JvLog::SetLogDirectory((dir + L"\\log").c_str()), S_OK);
    tagLogObj rec = {};
    rec.nLevel = 3;
    rec.nLine = 42;
    rec.pszFile = L"file";
    rec.pszFunc = L"func";
    // The exported writer takes a va_list, so this variadic wrapper builds one and ends it only
    // after the writer has returned.
    auto call = [&](LPCWSTR fmt, ...)
    {
        va_list a;
        va_start(a, fmt);
        int r = byOrdinal(&rec, L"Autoupdate", fmt, a);
        va_end(a);
        return r;
    };
    EXPECT_NE(call(L"strategy:%d----startmode:%d", 3, 4), 0);
    // Read before JvLog::Close, so the line must already be visible to another reader when the
    // writer returns.
    std::string line = ReadWholeFile(JvLog::GetLogFilePath().GetString());
    EXPECT_NE(line.find("Autoupdate\tfile\tfunc\t42\tstrategy:3----startmode:4"), std::string::npos);
    // The log is closed and the root unregistered before the folder is deleted, since an open file
    // can block the removal and the root would otherwise point to a missing directory.
    JvLog::Close();
    JvLog::SetLogDirectory(nullptr);
    FS::RemoveFileSystem(L"RootUpdate:");
    fqtest::RemoveTree(dir);
}
