// The update engine's parsers of outside input: its ".db" files (the tree file itself and the
// package, task and system readers over it), stored package records, the package list text of a query
// answer, and the sectional command line.
#include <windows.h>

#include <string.h>

#include "CFuzzRunner.h"
#include "CmdLineSection.h"
#include "DBOperation.h"
#include "FuzzTarget.h"
#include "FuzzTrees.h"
#include "MutexInstanceLock.h"
#include "PKGFileParser.h"
#include "PackageListText.h"
#include "PkgInfoIO.h"
#include "PkgRecord.h"
#include "SectionDoubles.h"
#include "SysInfoIO.h"
#include "UpdateCenterWorkFlow.h"
#include "UpdateDataCenter.h"
#include "UpdateTaskIO.h"

namespace {

const size_t kDbMaxLen = 64 * 1024;
const size_t kRecordMaxLen = 16 * 1024;
const size_t kCmdLineMaxLen = 2 * 1024;
const size_t kPkgListMaxLen = 16 * 1024;
const int kPkgListReads = 24;  // sections asked for per input (a refused one does not end the list)

CString DbPath(LPCWSTR name)
{
    return CString((FuzzScratchDir() + L"\\" + name).c_str());
}

tagUPDATEPKGINFO SampleRecord(LPCWSTR guid)
{
    tagUPDATEPKGINFO r;
    r.strPACKAGE_GUID = guid;
    r.strPACKAGE_NAME = L"Package \x540D";
    r.dwPACKAGE_VERSION = 205;
    r.wPACKAGE_WPATCHNUM = 3;
    r.dwPACKAGE_KBNUM = 4021;
    r.strPACKAGE_DESCRIPTION = L"a description";
    r.cPACKAGE_TYPE = 1;
    r.dwPACKAGE_FILESIZE = 123456;
    r.strPACKAGE_FILENAME = L"pkg.zip";
    // One hash runs 0, 17, 34 up to 255, the other 255 down to 240. They differ at each position,
    // so mixing them up would change the stored bytes.
    for (int i = 0; i < 16; ++i) {
        r.bufPACKAGE_FILEHASH[i] = BYTE(i * 17);
        r.bufPACKAGE_EURAHASH[i] = BYTE(255 - i);
    }
    r.strPACKAGE_EURAURL = L"http://example.invalid/eula.txt";
    r.strPACKAGE_MODULETYPEGUID = L"{00000000-0000-0000-0000-000000000001}";
    r.cPACKAGE_MECHANISM = 1;
    r.strPACKAGE_URL = L"http://example.invalid/pkg.zip";
    r.strPACKAGE_PEERUDPIP = L"10.0.0.1";
    r.wPACKAGE_PEERUDPPORT = 4000;
    r.dwPACKAGE_TARGETSHARERATE = 2500;
    r.strPACKAGE_DEPENDENCYLIST = L"{A};{B}";
    r.strPACKAGE_REAL_DEPENDENCYLIST = L"{A}";
    return r;
}

// The tree file reads back what it wrote byte for byte, and every reader over it copes with any tree.
int DbFile(const uint8_t* data, size_t size)
{
    const CString path = DbPath(L"input.db");
    // A scratch file that cannot be written says nothing about the parser, so the input is skipped
    // and not reported.
    if (!FuzzWriteFile(std::wstring(path), data, size))
        return 0;
    atl::CComPtr<IJvData> tree;
    // Input that LoadTree refuses skips the round trip but still goes to the three readers below.
    // What it accepts must be written back as exactly the input bytes, so a loader that tolerates
    // trailing or altered bytes fails here.
    if (CDBOperation::LoadTree(path, &tree) && tree) {
        const CString copy = DbPath(L"copy.db");
        FUZZ_CHECK(CDBOperation::WriteTree(copy, tree));
        std::string written;
        FUZZ_CHECK(FuzzReadFile(std::wstring(copy), written));
        FUZZ_CHECK(written == std::string(reinterpret_cast<const char*>(data), size));
    }

    CPkgInfoIO packages;
    if (packages.OpenForRead(path)) {
        BYTE first = 0;
        packages.GetUpdateFirst(first);
        packages.ResetPkgIteration();
        tagPKGSUMMARY summary;
        // A guid that the iteration hands out must also be found by a direct lookup. The result of
        // ReadPkgInfo is ignored, because an arbitrary tree may list a package whose record cannot
        // be read.
        while (packages.GetNextPkgSummary(summary)) {
            tagUPDATEPKGINFO record;
            packages.ReadPkgInfo(summary.guid, &record);
            tagPKGSUMMARY again;
            FUZZ_CHECK(packages.GetPkgSummary(summary.guid, again));
        }
    }

    CUpdateTaskIO task;
    if (task.Open(path)) {
        BYTE b = 0;
        BOOL flag = FALSE;
        // The results of these getters are ignored: a value may be absent from an arbitrary tree,
        // and only a crash, hang or similar failure counts here.
        task.GetCurrentActivity(b);
        task.GetHaveSelectList(flag);
        task.GetUpdateStrategy(b);
        task.GetUpdateSwitch(b);
        task.GetVersionUpdate(flag);
        CUpdatePkgInfoMap map;
        // A failed read must not leave a half-filled map behind. After a successful one the map
        // holds heap records, which DeletePkgInfos releases.
        if (!task.ReadPkgInfos(map))
            FUZZ_CHECK(map.GetCount() == 0);
        DeletePkgInfos(map);
        CStringList guids;
        task.ReadGuidList(guids);
    }

    CSysInfoIO sys;
    if (sys.Open(path)) {
        DWORD type = 0;
        CString address, user, password;
        WORD port = 0;
        BOOL authentic = FALSE;
        sys.GetProxyType(type);
        sys.GetProxyServer(address, port);
        sys.GetProxyAuth(authentic, user, password);
        sys.GetDefProxyAuth(authentic, user, password);
        CStringList cancelled;
        sys.GetCancelledPkgs(cancelled);
    }
    return 0;
}

// Makes one seed for each of the three readers that DbFile runs, using that reader's own write
// methods. The steps are chained with &&, so a seed is added only when every write, the save and
// the read back succeeded.
void DbSeeds(std::vector<std::string>& seeds)
{
    std::string bytes;
    const CString path = DbPath(L"seed.db");
    {
        // The inner scope destroys the writer before the file is deleted, and the deletion lets
        // the next writer start without this one's content.
        CPkgInfoIO packages;
        tagUPDATEPKGINFO a = SampleRecord(L"{A}"), b = SampleRecord(L"{B}");
        if (packages.OpenForWrite(path, TRUE) && packages.WritePkgInfo(&a) && packages.WritePkgInfo(&b) &&
            packages.SetUpdateFirst(1) && packages.Save() && FuzzReadFile(std::wstring(path), bytes))
            seeds.push_back(bytes);
    }
    DeleteFileW(path);
    {
        CUpdateTaskIO task;
        // The result is not checked, since the file was deleted just above; the chain of writes
        // below decides whether there is a seed.
        task.Open(path);
        CUpdatePkgInfoMap map;
        // The map stores a raw pointer, so the record has to be released by DeletePkgInfos below,
        // whether or not the seed was made.
        map[L"{A}"] = new tagUPDATEPKGINFO(SampleRecord(L"{A}"));
        CStringList guids;
        guids.AddTail(L"{A}");
        // {C} has no record in the map, so the seed also covers a listed guid without package
        // data.
        guids.AddTail(L"{C}");
        if (task.SetCurrentActivity(2) && task.SetHaveSelectList(TRUE) && task.SetUpdateStrategy(1) && task.WritePkgInfos(map) &&
            task.WriteGuidList(guids) && task.Save(path) && FuzzReadFile(std::wstring(path), bytes))
            seeds.push_back(bytes);
        DeletePkgInfos(map);
    }
    DeleteFileW(path);
    {
        CSysInfoIO sys;
        sys.Open(path);
        CStringList cancelled;
        cancelled.AddTail(L"{B}");
        if (sys.SetProxyType(2) && sys.SetProxyServer(L"proxy.invalid", 8080) && sys.SetProxyAuth(TRUE, L"user", L"secret") &&
            sys.SetDefProxyType(1) && sys.AddCancelledPkgs(cancelled) && sys.Save(path) && FuzzReadFile(std::wstring(path), bytes))
            seeds.push_back(bytes);
    }
    DeleteFileW(path);
}

// A stored record read and written again is stable: the second write equals the first.
int Record(const uint8_t* data, size_t size)
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    // Bytes that do not load as a tree are ordinary refused input. From here on nothing may fail:
    // ReadPkgRecord has to accept any tree that loads, even one with fields missing or of an
    // unexpected type.
    if (FAILED(node->LoadBinary(DWORD(size), data)))
        return 0;
    tagUPDATEPKGINFO record;
    FUZZ_CHECK(ReadPkgRecord(node, &record));
    // The input is not compared with the first write, because it may hold entries that are no part
    // of a record. Both trees compared below come from the writer, so a difference means that a
    // field did not survive the trip.
    atl::CComPtr<IJvData> first, second;
    Util::Data::CreateJvData(&first);
    Util::Data::CreateJvData(&second);
    FUZZ_CHECK(WritePkgRecord(&record, first));
    tagUPDATEPKGINFO again;
    FUZZ_CHECK(ReadPkgRecord(first, &again));
    FUZZ_CHECK(WritePkgRecord(&again, second));
    FUZZ_CHECK(TreeBytes(first.p) == TreeBytes(second.p));
    return 0;
}

void RecordSeeds(std::vector<std::string>& seeds)
{
    tagUPDATEPKGINFO record = SampleRecord(L"{11111111-2222-3333-4444-555555555555}");
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    // TreeBytes yields the form that Record loads again with LoadBinary.
    if (WritePkgRecord(&record, node))
        seeds.push_back(TreeBytes(node.p));
}

// A record in its stored form, for comparing two records whole.
std::string RecordBytes(const tagUPDATEPKGINFO& record)
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    WritePkgRecord(&record, node);
    return TreeBytes(node.p);
}

bool HasReplacementChar(const CString& text)
{
    return text.Find(L'\xFFFD') >= 0;
}

// Every section read, in blocks with UTF-8 sequences cut at block ends: what is accepted has a braced
// GUID and a bare file name, valid UTF-8 never turns into U+FFFD, and Rewind reads the same again.
int PkgList(const uint8_t* data, size_t size)
{
    const std::wstring path = FuzzScratchDir() + L"\\pkglist.txt";
    if (!FuzzWriteFile(path, data, size))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // With MB_ERR_INVALID_CHARS the conversion returns 0 for a malformed sequence. It also returns
    // 0 for a length of zero, so empty input is accepted separately. Input that already spells out
    // U+FFFD is excluded, since finding that character in a record would then be correct.
    const bool validUtf8 = (size == 0 || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(size), nullptr, 0) > 0) &&
                           bytes.find("\xEF\xBF\xBD") == std::string::npos;  // U+FFFD written as such
    CPKGFileParser parser;
    FUZZ_CHECK(parser.Open(path.c_str()));
    std::vector<std::string> first;
    // ReadNext returns false both for a refused section and at the end of the list, so the loop
    // cannot stop at the first false. It makes a fixed number of calls, which also exercises
    // reading past the end; in a list of 30 sections the last 6 are not reached.
    for (int i = 0; i < kPkgListReads; ++i) {
        tagUPDATEPKGINFO record;
        if (!parser.ReadNext(&record))
            continue;
        const CString& guid = record.strPACKAGE_GUID;
        // The length test comes first: it refuses "{}" and keeps both index expressions in range
        // for an empty guid.
        FUZZ_CHECK(guid.GetLength() > 2 && guid[0] == L'{' && guid[guid.GetLength() - 1] == L'}');
        // A name holding a separator or a colon, such as "..\a" or "C:a", could point outside the
        // folder it is meant for.
        FUZZ_CHECK(record.strPACKAGE_FILENAME.FindOneOf(L"\\/:") < 0);
        if (validUtf8)
            FUZZ_CHECK(!HasReplacementChar(record.strPACKAGE_NAME) && !HasReplacementChar(record.strPACKAGE_DESCRIPTION));
        first.push_back(RecordBytes(record));
    }
    parser.Rewind();
    size_t index = 0;
    for (int i = 0; i < kPkgListReads; ++i) {
        tagUPDATEPKGINFO record;
        if (!parser.ReadNext(&record))
            continue;
        // The bound is tested before first[index] is read, which catches a second pass that
        // accepts more sections than the first. The check after the loop catches one that accepts
        // fewer: with 3 records at first, a fourth fails here and only two fail there.
        FUZZ_CHECK(index < first.size() && RecordBytes(record) == first[index]);
        ++index;
    }
    FUZZ_CHECK(index == first.size());
    return 0;
}

void PkgListSeeds(std::vector<std::string>& seeds)
{
    pkgtext::Section main = pkgtext::CompleteSection();
    pkgtext::Section plugin = pkgtext::CompleteSection("{11111111-2222-3333-4444-000000000002}");
    pkgtext::Set(plugin, "PACKAGE_MODULETYPEGUID:", pkgtext::kPluginGuid);
    pkgtext::Set(plugin, "PACKAGE_MECHANISM:", "1");
    pkgtext::Remove(plugin, "PACKAGE_PEERUDPIP:");
    // A name of three-byte characters long enough to cross a block end.
    std::string name;
    // This gives 600 bytes. A block end that falls inside the name splits a character at two of
    // every three positions.
    for (int i = 0; i < 200; ++i)
        name += "\xE5\x8D\x87";
    pkgtext::Set(plugin, "PACKAGE_NAME:", name);
    seeds.push_back(pkgtext::List({main, plugin}));
    seeds.push_back(pkgtext::List({plugin}, 1));
}

// Feeds the parser from a list of strings in place of the process's own command line, so that
// CmdLine can choose the arguments.
class CArgWalker : public CCmdLineParserVodidodov
{
public:
    explicit CArgWalker(const std::vector<std::wstring>& args) : m_args(args) {}
    void ParseCommandLine(CCommandLineInfo& info) override
    {
        std::vector<const wchar_t*> argv;
        // The first entry takes the place of the program name and is not an argument: three lines
        // make four entries here, while CmdLine expects a count of three.
        argv.push_back(L"Solvane.exe");
        for (const std::wstring& a : m_args)
            argv.push_back(a.c_str());
        WalkCommandLine(int(argv.size()), argv.data(), info);
    }

private:
    // Only a reference, and the argv pointers lead into these strings, so the vector must outlive
    // the walker.
    const std::vector<std::wstring>& m_args;
};

// One argument per line, given to the sections in the program's order; every argument is counted.
int CmdLine(const uint8_t* data, size_t size)
{
    // There is at least one line, so empty input still gives one empty argument and the expected
    // count is 1.
    const std::vector<std::wstring> args = FuzzLines(data, size);
    // Locals are destroyed in reverse order, so the objects declared first outlive the center and
    // the parser, which are given their addresses.
    CUpdateDataCenter dataCenter;
    CNetworkDouble network;
    CSelfUpdateDouble self;
    CModuleDouble module;
    CMutexInstanceLock lock;
    CUpdateCenterWorkFlow center(&dataCenter, nullptr, &network, &self, &module);
    CSectionalCmdLineParser parser;
    parser.AddSection(&center);
    parser.AddSection(&module);
    parser.AddSection(&self);
    parser.AddSection(&network);
    parser.AddSection(&lock);
    CArgWalker walker(args);
    parser.Parse(walker);
    FUZZ_CHECK(parser.IsParsed());
    FUZZ_CHECK(parser.GetParamCount() == int(args.size()));
    return 0;
}

void CmdLineSeeds(std::vector<std::string>& seeds)
{
    // Each line break separates two arguments: "/MU\n/G\nx" becomes three. The last seed adds a
    // trailing backslash and embedded quotes, the characters that matter in command line quoting.
    for (const char* line : {"/MU\n/G\nx", "/AU\n1\n/UID\n7\n/G\n{A}", "-MU\n-G\nx\n/copy\nc:\\a.exe", "/VU\n/network\n2\n/MutexKey\nk",
                             "/RU\n/I\nident\\\n/G\nkey \"q\""})
        seeds.push_back(line);
}

// The arguments fill FuzzTargetInfo in field order. Words with NUL bytes must go through FuzzWord:
// as a plain literal, "\x01\x00\x00\x00" would end at its first NUL and shrink from four bytes to
// one. The registrar's name comes from __LINE__, so two targets cannot share a line.
FUZZ_TARGET("db", DbFile, DbSeeds,
            {"JVDT", FuzzWord("\x01\x00\x00\x00"), FuzzWord("\x0B"), FuzzWord("\x0C"), FuzzWord("\x08"), FuzzWord("\x09"),
             FuzzWord("\x10\x00\x00\x00"), FuzzWord("\x00\x00\x00\x00")},
            kDbMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("record", Record, RecordSeeds,
            {FuzzWord("\x08"), FuzzWord("\x09"), FuzzWord("\x03"), FuzzWord("\x06"), FuzzWord("\x04"), FuzzWord("\x10\x00\x00\x00"),
             FuzzWord("\x0F\x00\x00\x00"), FuzzWord("\x11\x00\x00\x00")},
            kRecordMaxLen, FUZZ_KNOWN_NONE);
// The section marker comes in pieces, so the mutator can build whole markers, such as
// "[INSTALL_PACKAGE" with "0" and "_BEGIN]", as well as broken ones.
FUZZ_TARGET("pkglist", PkgList, PkgListSeeds,
            {"[INSTALL_PACKAGE", "_BEGIN]", "_END]", "0", "1", "\r\n", "PACKAGE_GUID:", "PACKAGE_FILENAME:", "PACKAGE_NAME:",
             "PACKAGE_DESCRIPTION:", "PACKAGE_FILEHASH:", "PACKAGE_MECHANISM:", "PACKAGE_VERSION:", "PACKAGE_DEPENDENCYLIST:", "{", "}",
             "..\\", "C:", FuzzWord("\xE5\x8D\x87"), FuzzWord("\xF0\x9F\x98\x80"), FuzzWord("\xEF\xBB\xBF")},
            kPkgListMaxLen, FUZZ_KNOWN_NONE);
// The "\n" entry matters because CmdLine cuts at line breaks: inserting it splits one argument
// into two.
FUZZ_TARGET("cmdline", CmdLine, CmdLineSeeds,
            {"/MU", "/AU", "/VU", "/RU", "/G", "/UID", "/I", "/copy", "/network", "/MutexKey", "-", "/", "\n", "\"", "\\"},
            kCmdLineMaxLen, FUZZ_KNOWN_NONE);

}  // namespace
