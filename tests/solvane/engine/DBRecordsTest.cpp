/*
 * Runs the engine's stored state through real files in a temporary folder and compares what comes
 * back. The tree class CDBOperation comes first, with its typed access, entered nodes, refusal of
 * damaged bytes and replacement of a file as a whole. The package record functions are then
 * checked key by key, followed by the three classes that keep packages, proxy settings and tasks
 * in such trees. Most tests write with one object and read with a fresh one, so a value can only
 * come from the file. The write function is a process-wide hook that the failure tests swap and
 * must put back.
 */
#include "DBOperation.h"
#include "PkgInfoIO.h"
#include "PkgRecord.h"
#include "SysInfoIO.h"
#include "UpdateTaskIO.h"
#include "UserDataProtection.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// Goes through c_str(), so the copy ends at the first NUL in the text.
CString C(const std::wstring& s)
{
    return CString(s.c_str());
}

// Takes the length from the CString, so an embedded NUL stays part of the comparison. The
// std::wstring result lets gtest compare by content and print both sides on a failure.
std::wstring W(const CString& s)
{
    return std::wstring(s.GetString(), s.GetLength());
}

// A record with a distinct value in every field.
tagUPDATEPKGINFO MakeRecord(const wchar_t* guid, int seed)
{
    // The seed shifts selected fields so that two records can be told apart. With seed 3 the
    // assist flag is 4, the type 5, the patch number 0xFFFC and the update strategy 203. Fields
    // set to constants are equal in records of different seeds, so only the seeded ones and the
    // GUID show a mix-up.
    tagUPDATEPKGINFO r;
    r.cPACKAGE_ASSISTFLAG = BYTE(seed + 1);
    r.strPACKAGE_GUID = guid;
    r.strPACKAGE_NAME = L"\x5347\x7ea7\x5305 name";
    // The top bit is set, so the value lies outside the range of a signed int. The KB number
    // below, above 4000000000, does the same in decimal.
    r.dwPACKAGE_VERSION = 0x80000000u + seed;
    r.wPACKAGE_WPATCHNUM = WORD(0xFFFF - seed);
    r.dwPACKAGE_KBNUM = 4000000000u + seed;
    r.strPACKAGE_DESCRIPTION = L"description";
    r.cPACKAGE_TYPE = BYTE(seed + 2);
    r.dwPACKAGE_FILESIZE = 123456 + seed;
    r.strPACKAGE_FILENAME = L"core";
    for (int i = 0; i < 16; ++i)
    {
        // With seed 3 this hash runs 0x03, 0x13 up to 0xF3 and the next one 252 down to 237. The
        // bytes differ by position, so a shifted or swapped buffer is noticed.
        r.bufPACKAGE_FILEHASH[i] = BYTE(i * 16 + seed);
        r.bufPACKAGE_EURAHASH[i] = BYTE(255 - i - seed);
    }
    r.strPACKAGE_EURAURL = L"http://e/eula.txt";
    r.strPACKAGE_MODULETYPEGUID = L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}";
    r.dwPACKAGE_MODULEBITMAPID = 2047;
    r.cPACKAGE_SELECTFLAG = 1;
    r.cPACKAGE_UPDATESTRATEGY = BYTE(200 + seed);
    r.cPACKAGE_MECHANISM = 3;
    r.strPACKAGE_URL = L"http://h/core.zip";
    r.strPACKAGE_PEERUDPIP = L"10.0.0.1";
    r.wPACKAGE_PEERUDPPORT = 8001;
    r.strPACKAGE_PEERTCPIP = L"10.0.0.2";
    r.wPACKAGE_PEERTCPPORT = 8002;
    r.strPACKAGE_STUNIP = L"10.0.0.3";
    r.wPACKAGE_STUNPORT = 3478;
    r.strPACKAGE_TORRENTURL = L"http://h/core.torrent";
    r.dwPACKAGE_HTTPSPEEDLIMIT = 100;
    r.dwPACKAGE_HTTPCONNECTIONLIMIT = 4;
    r.dwPACKAGE_TARGETSHARERATE = 15000;
    r.strPACKAGE_DEPENDENCYLIST = L"{A};{B}";
    r.strPACKAGE_REAL_DEPENDENCYLIST = L"{A}";
    r.strPACKAGE_SIGNATURE = L"c2lnbmF0dXJl";
    return r;
}

// Uses EXPECT throughout so one run reports each differing field instead of stopping at the first.
// A field added to the record needs a line here and a value in MakeRecord, or its loss goes
// unnoticed.
void ExpectSameRecord(const tagUPDATEPKGINFO& a, const tagUPDATEPKGINFO& b)
{
    EXPECT_EQ(a.cPACKAGE_ASSISTFLAG, b.cPACKAGE_ASSISTFLAG);
    EXPECT_EQ(W(a.strPACKAGE_GUID), W(b.strPACKAGE_GUID));
    EXPECT_EQ(W(a.strPACKAGE_NAME), W(b.strPACKAGE_NAME));
    EXPECT_EQ(a.dwPACKAGE_VERSION, b.dwPACKAGE_VERSION);
    EXPECT_EQ(a.wPACKAGE_WPATCHNUM, b.wPACKAGE_WPATCHNUM);
    EXPECT_EQ(a.dwPACKAGE_KBNUM, b.dwPACKAGE_KBNUM);
    EXPECT_EQ(W(a.strPACKAGE_DESCRIPTION), W(b.strPACKAGE_DESCRIPTION));
    EXPECT_EQ(a.cPACKAGE_TYPE, b.cPACKAGE_TYPE);
    EXPECT_EQ(a.dwPACKAGE_FILESIZE, b.dwPACKAGE_FILESIZE);
    EXPECT_EQ(W(a.strPACKAGE_FILENAME), W(b.strPACKAGE_FILENAME));
    // The hashes are arrays, which EXPECT_EQ would compare by address, so their 16 bytes are
    // compared with memcmp.
    EXPECT_EQ(0, memcmp(a.bufPACKAGE_FILEHASH, b.bufPACKAGE_FILEHASH, 16));
    EXPECT_EQ(W(a.strPACKAGE_EURAURL), W(b.strPACKAGE_EURAURL));
    EXPECT_EQ(0, memcmp(a.bufPACKAGE_EURAHASH, b.bufPACKAGE_EURAHASH, 16));
    EXPECT_EQ(W(a.strPACKAGE_MODULETYPEGUID), W(b.strPACKAGE_MODULETYPEGUID));
    EXPECT_EQ(a.dwPACKAGE_MODULEBITMAPID, b.dwPACKAGE_MODULEBITMAPID);
    EXPECT_EQ(a.cPACKAGE_SELECTFLAG, b.cPACKAGE_SELECTFLAG);
    EXPECT_EQ(a.cPACKAGE_UPDATESTRATEGY, b.cPACKAGE_UPDATESTRATEGY);
    EXPECT_EQ(a.cPACKAGE_MECHANISM, b.cPACKAGE_MECHANISM);
    EXPECT_EQ(W(a.strPACKAGE_URL), W(b.strPACKAGE_URL));
    EXPECT_EQ(W(a.strPACKAGE_PEERUDPIP), W(b.strPACKAGE_PEERUDPIP));
    EXPECT_EQ(a.wPACKAGE_PEERUDPPORT, b.wPACKAGE_PEERUDPPORT);
    EXPECT_EQ(W(a.strPACKAGE_PEERTCPIP), W(b.strPACKAGE_PEERTCPIP));
    EXPECT_EQ(a.wPACKAGE_PEERTCPPORT, b.wPACKAGE_PEERTCPPORT);
    EXPECT_EQ(W(a.strPACKAGE_STUNIP), W(b.strPACKAGE_STUNIP));
    EXPECT_EQ(a.wPACKAGE_STUNPORT, b.wPACKAGE_STUNPORT);
    EXPECT_EQ(W(a.strPACKAGE_TORRENTURL), W(b.strPACKAGE_TORRENTURL));
    EXPECT_EQ(a.dwPACKAGE_HTTPSPEEDLIMIT, b.dwPACKAGE_HTTPSPEEDLIMIT);
    EXPECT_EQ(a.dwPACKAGE_HTTPCONNECTIONLIMIT, b.dwPACKAGE_HTTPCONNECTIONLIMIT);
    EXPECT_EQ(a.dwPACKAGE_TARGETSHARERATE, b.dwPACKAGE_TARGETSHARERATE);
    EXPECT_EQ(W(a.strPACKAGE_DEPENDENCYLIST), W(b.strPACKAGE_DEPENDENCYLIST));
    EXPECT_EQ(W(a.strPACKAGE_REAL_DEPENDENCYLIST), W(b.strPACKAGE_REAL_DEPENDENCYLIST));
    EXPECT_EQ(W(a.strPACKAGE_SIGNATURE), W(b.strPACKAGE_SIGNATURE));
}

// The caller owns the returned node and must Release it. The check is an EXPECT because gtest's
// ASSERT macros return without a value and cannot be used in a function that returns one.
IJvData* NewNode()
{
    IJvData* node = nullptr;
    EXPECT_EQ(S_OK, Util::Data::CreateJvData(&node));
    return node;
}

// A tree serialised the way a file holds it.
std::string Serialise(IJvData* node)
{
    IJvBuffer* buffer = nullptr;
    Util::Data::CreateJvBuffer(&buffer);
    node->SaveBinary(buffer);
    // The bytes are copied with an explicit size, since binary data holds NULs, and before the
    // Release below, after which the pointer from GetData must not be used.
    std::string bytes(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
    buffer->Release();
    return bytes;
}

// Serialises the current node, so the result equals the saved file only while no child node is
// entered. The tests that compare it with a file stay at the root.
std::string FileOf(CDBOperation& db)
{
    return Serialise(db.GetCurrentNode());
}

BOOL ShortWrite(HANDLE file, const void* data, DWORD size, DWORD* written)
{
    // Like a full disk: only part of the bytes reach the file.
    return WriteFile(file, data, size / 2, written, nullptr);
}

BOOL FailedWrite(HANDLE, const void*, DWORD, DWORD* written)
{
    *written = 0;
    // Sets the last error too, so the code under test sees what a real WriteFile on a full disk
    // would leave behind.
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// Swaps the write function for one scope. The hook is static and affects each CDBOperation in the
// process, so the destructor clears it even when an ASSERT leaves the test early. It sets null and
// not the earlier function, so guards must not be nested.
struct WriteFunctionGuard
{
    explicit WriteFunctionGuard(CDBOperation::PFN_WRITE f) { CDBOperation::SetWriteFunctionForTest(f); }
    ~WriteFunctionGuard() { CDBOperation::SetWriteFunctionForTest(nullptr); }
};

}  // namespace

TEST(DBOperation, OpenMissingThenSaveCreatesFile)
{
    TestFolder dir;
    const CString path = C(dir / L"new.db");
    CDBOperation db;
    // FALSE here means nothing was loaded, yet the object is usable: it remembers the path and
    // holds an empty tree. That is what lets the Save below, called without a path, create the
    // file.
    EXPECT_FALSE(db.Open(path));
    EXPECT_EQ(W(path), W(db.GetFilePath()));
    ASSERT_NE(nullptr, db.GetCurrentNode());
    EXPECT_TRUE(db.SetDWord(L"dwValue", 42));
    EXPECT_TRUE(db.Save());

    // A second object reads the value, so the 42 must come from the file and not from memory.
    CDBOperation again;
    ASSERT_TRUE(again.Open(path));
    DWORD value = 0;
    EXPECT_TRUE(again.GetDWord(L"dwValue", value));
    EXPECT_EQ(42u, value);
    // A tree already there is kept.
    EXPECT_FALSE(again.CreateNew());
    EXPECT_TRUE(again.GetDWord(L"dwValue", value));

    // Neither Open nor CreateNew was called, so there is no tree. Setters, getters and Save all
    // refuse, and the 7 shows that a failed getter does not touch its output.
    CDBOperation none;
    EXPECT_FALSE(none.SetBool(L"bX", 1));
    BOOL b = 7;
    EXPECT_FALSE(none.GetBool(L"bX", b));
    EXPECT_EQ(7, b);
    EXPECT_FALSE(none.Save(path));
}

TEST(DBOperation, TypedAccessChecksTheStoredType)
{
    CDBOperation db;
    ASSERT_TRUE(db.CreateNew());
    // 70000 does not fit in 16 bits: a getter that converted would hand back 70000 - 65536 = 4464.
    // GetWord must refuse instead and leave w at 5.
    ASSERT_TRUE(db.SetDWord(L"dwPort", 70000));
    ASSERT_TRUE(db.SetWord(L"wPort", 80));
    ASSERT_TRUE(db.SetChar(L"cFlag", 0xFE));
    ASSERT_TRUE(db.SetBool(L"bOn", TRUE));
    ASSERT_TRUE(db.SetString(L"strText", L"abc"));

    WORD w = 5;
    EXPECT_FALSE(db.GetWord(L"dwPort", w));
    EXPECT_EQ(5, w);
    DWORD dw = 9;
    // Widening is refused as well, although 80 would fit in a DWORD. The stored type has to match
    // exactly, and a missing key behaves the same way: FALSE, with the output kept.
    EXPECT_FALSE(db.GetDWord(L"wPort", dw));
    EXPECT_FALSE(db.GetDWord(L"missing", dw));
    EXPECT_EQ(9u, dw);
    BYTE c = 0;
    EXPECT_TRUE(db.GetChar(L"cFlag", c));
    EXPECT_EQ(0xFE, c);
    CString text = L"keep";
    EXPECT_FALSE(db.GetString(L"bOn", text));
    EXPECT_EQ(L"keep", W(text));
    int n = 3;
    // An int and a DWORD count as different stored types, even though both are 32 bits wide.
    EXPECT_FALSE(GetDataInt(db.GetCurrentNode(), L"dwPort", n));
    EXPECT_EQ(3, n);

    // RemoveKey tells whether there was something to remove, so the second call returns FALSE.
    EXPECT_TRUE(db.RemoveKey(L"wPort"));
    EXPECT_FALSE(db.RemoveKey(L"wPort"));
    EXPECT_FALSE(db.GetWord(L"wPort", w));

    // A buffer copies at most the size given, and at most its own length.
    const BYTE four[4] = {1, 2, 3, 4};
    db.GetCurrentNode()->PutBinary(L"bufX", four, 4);
    BYTE out[16];
    // The 0xEE filler makes a write past the copied part visible. With size 16 and 4 stored bytes
    // only 4 are copied, so out[4] keeps the filler.
    memset(out, 0xEE, sizeof(out));
    EXPECT_TRUE(GetDataBuffer(db.GetCurrentNode(), L"bufX", out, 16));
    EXPECT_EQ(0, memcmp(out, four, 4));
    EXPECT_EQ(0xEE, out[4]);
    memset(out, 0xEE, sizeof(out));
    // Here the caller's size is the smaller one: 2 of the 4 bytes are copied and out[2] keeps the
    // filler. The call still returns TRUE, so a truncated copy is not reported as a failure.
    EXPECT_TRUE(GetDataBuffer(db.GetCurrentNode(), L"bufX", out, 2));
    EXPECT_EQ(0xEE, out[2]);
    // A negative size must be refused before it is used as a length, where it would turn into a
    // huge unsigned number. The next line shows that a string is not handed out as a buffer.
    EXPECT_FALSE(GetDataBuffer(db.GetCurrentNode(), L"bufX", out, -1));
    EXPECT_FALSE(GetDataBuffer(db.GetCurrentNode(), L"strText", out, 4));
}

TEST(DBOperation, EnteredNodesAreFoldedBackOnSave)
{
    TestFolder dir;
    CDBOperation db;
    ASSERT_TRUE(db.CreateNew());
    // Child does not exist yet, so entering it creates it. The save below happens while the child
    // is still the current node.
    ASSERT_TRUE(db.EnterNode(CString(L"Child")));
    ASSERT_TRUE(db.SetString(L"strInner", L"x"));
    ASSERT_TRUE(db.Save(C(dir / L"tree.db")));

    CDBOperation again;
    ASSERT_TRUE(again.Open(C(dir / L"tree.db")));
    // A freshly opened tree stands at its root, so there is nothing to leave.
    EXPECT_FALSE(again.LeaveNode());  // only the root
    ASSERT_TRUE(again.EnterNode(CString(L"Child")));
    CString inner;
    // This read is the real proof. EnterNode can create a missing child, so entering Child would
    // succeed even if the save had lost it; the text inside would then be absent.
    EXPECT_TRUE(again.GetString(L"strInner", inner));
    EXPECT_EQ(L"x", W(inner));
}

TEST(DBOperation, DamagedFilesAreRefused)
{
    TestFolder dir;
    CDBOperation good;
    good.CreateNew();
    good.SetString(L"strKey", L"value");
    good.SetDWord(L"dwKey", 5);
    const std::string bytes = FileOf(good);
    // Guards the offsets used below: the samples change the first byte and one near the end, and
    // cut one off.
    ASSERT_GT(bytes.size(), 20u);

    std::string flipped = bytes;
    flipped[0] ^= 0x20;  // signature
    std::string typeCode = bytes;
    // The last value is a DWORD, whose 4 data bytes end the file, so its type byte is the fifth
    // from the end. This holds only while dwKey is the last value set on the tree and is stored as
    // a DWORD.
    typeCode[bytes.size() - 5] = 0x7F;  // type byte of the last value
    const std::string damaged[] = {
        std::string(),                        // empty
        bytes.substr(0, bytes.size() - 1),    // cut short
        bytes + "x",                          // bytes left over
        flipped,
        typeCode,
        std::string("not a data tree at all"),
    };
    int i = 0;
    for (const std::string& d : damaged)
    {
        const std::wstring path = dir / (L"damaged" + std::to_wstring(i++) + L".db");
        ASSERT_TRUE(TestFolder::WriteFile(path, d));
        CDBOperation db;
        EXPECT_FALSE(db.Open(C(path))) << i;
        // A refused file leaves the object in the same state as a missing one: an empty tree and
        // no half-read values.
        ASSERT_NE(nullptr, db.GetCurrentNode());
        EXPECT_EQ(0, db.GetCurrentNode()->GetCount());  // an empty tree, ready to be filled
        // LoadTree reports the same refusal without an object. The node stays null, so the caller
        // has nothing to release.
        IJvData* node = nullptr;
        EXPECT_FALSE(CDBOperation::LoadTree(C(path), &node));
        EXPECT_EQ(nullptr, node);
    }

    // The counter-check: the unchanged bytes open, so the refusals above come from the damage and
    // not from the way the samples are written.
    const std::wstring path = dir / L"good.db";
    ASSERT_TRUE(TestFolder::WriteFile(path, bytes));
    CDBOperation db;
    EXPECT_TRUE(db.Open(C(path)));
}

TEST(DBOperation, SaveReplacesTheWholeFile)
{
    TestFolder dir;
    const CString path = C(dir / L"state.db");
    CDBOperation big;
    big.CreateNew();
    // The long content is written first on purpose. If the smaller tree were written over it
    // without dropping the rest, the tail of the 5000 characters would remain and the byte
    // comparison below would fail.
    big.SetString(L"strLong", CString(L'x', 5000));
    ASSERT_TRUE(big.Save(path));

    CDBOperation small;
    small.CreateNew();
    small.SetBool(L"bSmall", TRUE);
    ASSERT_TRUE(small.Save(path));
    EXPECT_EQ(FileOf(small), TestFolder::ReadFile(W(path)));
    // Save works through a file of the same name with .tmp added, which must be gone once the save
    // has succeeded.
    EXPECT_FALSE(TestFolder::Exists(W(path) + L".tmp"));

    // A temporary file left by a crash does not stand in the way.
    ASSERT_TRUE(TestFolder::WriteFile(W(path) + L".tmp", "left over"));
    ASSERT_TRUE(big.Save(path));
    // Comparing the whole content shows that nothing of the left-over temporary text ended up in
    // the result.
    EXPECT_EQ(FileOf(big), TestFolder::ReadFile(W(path)));
    EXPECT_FALSE(TestFolder::Exists(W(path) + L".tmp"));
}

TEST(DBOperation, FailedWriteKeepsThePreviousFile)
{
    TestFolder dir;
    const CString path = C(dir / L"sysinfo.db");
    CDBOperation old;
    old.CreateNew();
    old.SetString(L"strOld", L"previous state");
    ASSERT_TRUE(old.Save(path));
    // Kept as raw bytes, so each failure below can be checked for an unchanged file and not just
    // for one that still opens.
    const std::string oldBytes = TestFolder::ReadFile(W(path));

    CDBOperation next;
    next.CreateNew();
    next.SetString(L"strNew", CString(L'n', 3000));

    {
        // The inner block ends the guard before the next one starts, so the normal write function
        // is back in between.
        WriteFunctionGuard guard(ShortWrite);
        EXPECT_FALSE(next.Save(path));
    }
    EXPECT_EQ(oldBytes, TestFolder::ReadFile(W(path)));
    // A failed save also cleans up after itself. Otherwise the partly written temporary file would
    // stay beside the good one.
    EXPECT_FALSE(TestFolder::Exists(W(path) + L".tmp"));
    {
        WriteFunctionGuard guard(FailedWrite);
        EXPECT_FALSE(next.Save(path));
    }
    EXPECT_EQ(oldBytes, TestFolder::ReadFile(W(path)));
    EXPECT_FALSE(TestFolder::Exists(W(path) + L".tmp"));

    // A tree that cannot be serialised (a live interface value) leaves the file alone.
    IJvData* other = NewNode();
    next.GetCurrentNode()->PutInterface(L"live", IID_IUnknown, other);
    EXPECT_FALSE(next.Save(path));
    EXPECT_EQ(oldBytes, TestFolder::ReadFile(W(path)));
    // The interface value has to go before the next save, or that save would fail for this reason
    // and the test of the open reader would prove nothing.
    next.GetCurrentNode()->Remove(L"live", 0);
    // Gives up the reference that NewNode returned.
    other->Release();

    // The file held open by a reader: the replacement fails and the old content stays.
    HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    EXPECT_FALSE(next.Save(path));
    CloseHandle(reader);
    EXPECT_EQ(oldBytes, TestFolder::ReadFile(W(path)));
    EXPECT_FALSE(TestFolder::Exists(W(path) + L".tmp"));

    // And the old file still opens with its values.
    CDBOperation check;
    ASSERT_TRUE(check.Open(path));
    CString text;
    EXPECT_TRUE(check.GetString(L"strOld", text));
    EXPECT_EQ(L"previous state", W(text));

    // With the hook cleared and the reader closed the same object saves normally, so the failed
    // attempts did not spoil its tree.
    EXPECT_TRUE(next.Save(path));
}

TEST(PkgRecord, RoundTripKeepsEveryFieldUnderItsKeyAndType)
{
    const tagUPDATEPKGINFO written = MakeRecord(L"{11111111-2222-3333-4444-555555555555}", 3);
    IJvData* node = NewNode();
    ASSERT_TRUE(WritePkgRecord(&written, node));
    // The stored form's 31 keys, then the package signature.
    EXPECT_EQ(32, node->GetCount());

    // Lists the keys in the order in which WritePkgRecord must store them, each with its stored
    // type. The type follows the prefix: c is 2, w is 4, dw is 6, str is 8 and buf is 9. A new key
    // needs a row here, a higher count above and a higher loop bound below.
    struct
    {
        const wchar_t* key;
        DWORD type;
    } const keys[] = {
        {L"cPACKAGE_ASSISTFLAG", 2},        {L"cPACKAGE_TYPE", 2},
        {L"strPACKAGE_GUID", 8},            {L"strPACKAGE_NAME", 8},
        {L"dwPACKAGE_VERSION", 6},          {L"wPACKAGE_WPATCHNUM", 4},
        {L"dwPACKAGE_KBNUM", 6},            {L"strPACKAGE_DESCRIPTION", 8},
        {L"strPACKAGE_DEPENDENCYLIST", 8},  {L"strPACKAGE_REAL_DEPENDENCYLIST", 8},
        {L"cPACKAGE_MECHANISM", 2},         {L"strPACKAGE_URL", 8},
        {L"strPACKAGE_PEERTCPIP", 8},       {L"wPACKAGE_PEERTCPPORT", 4},
        {L"strPACKAGE_PEERUDPIP", 8},       {L"wPACKAGE_PEERUDPPORT", 4},
        {L"strPACKAGE_STUNIP", 8},          {L"wPACKAGE_STUNPORT", 4},
        {L"strPACKAGE_TORRENTURL", 8},      {L"dwPACKAGE_TARGETSHARERATE", 6},
        {L"dwPACKAGE_HTTPCONNECTIONLIMIT", 6}, {L"dwPACKAGE_HTTPSPEEDLIMIT", 6},
        {L"bufPACKAGE_EURAHASH", 9},        {L"strPACKAGE_EURAURL", 8},
        {L"dwPACKAGE_FILESIZE", 6},         {L"bufPACKAGE_FILEHASH", 9},
        {L"strPACKAGE_FILENAME", 8},        {L"strPACKAGE_MODULETYPEGUID", 8},
        {L"dwPACKAGE_MODULEBITMAPID", 6},   {L"cPACKAGE_SELECTFLAG", 2},
        {L"cPACKAGE_UPDATESTRATEGY", 2},   {L"strPACKAGE_SIGNATURE", 8},
    };
    for (int i = 0; i < 32; ++i)
    {
        LPCWSTR name = nullptr;
        // Checks the name at position i, so a missing, extra or moved key fails at its place. The
        // type is then looked up by key.
        ASSERT_EQ(S_OK, node->GetNameRefAt(i, &name));
        EXPECT_EQ(std::wstring(keys[i].key), name) << "order";
        DWORD type = 0;
        EXPECT_EQ(S_OK, node->GetType(keys[i].key, &type));
        EXPECT_EQ(keys[i].type, type) << keys[i].key;
    }

    // Through a file, as pkginfo.db and updatetask.db keep it.
    IJvData* loaded = NewNode();
    std::string bytes = Serialise(node);
    ASSERT_EQ(S_OK, loaded->LoadBinary(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data())));
    tagUPDATEPKGINFO read;
    ASSERT_TRUE(ReadPkgRecord(loaded, &read));
    ExpectSameRecord(written, read);

    // Missing or mistyped keys leave their fields alone.
    loaded->Remove(L"strPACKAGE_NAME", 0);
    // The version is now a string and the name is gone. The read still returns TRUE, does not turn
    // the text into the number 7, and leaves 99 in the field. Callers must therefore give the
    // fields sensible values before reading.
    loaded->PutString(L"dwPACKAGE_VERSION", L"7");
    tagUPDATEPKGINFO partial;
    partial.strPACKAGE_NAME = L"untouched";
    partial.dwPACKAGE_VERSION = 99;
    ASSERT_TRUE(ReadPkgRecord(loaded, &partial));
    EXPECT_EQ(L"untouched", W(partial.strPACKAGE_NAME));
    EXPECT_EQ(99u, partial.dwPACKAGE_VERSION);

    // A null node or a null record is the case that does return FALSE, unlike missing keys.
    EXPECT_FALSE(ReadPkgRecord(nullptr, &partial));
    EXPECT_FALSE(WritePkgRecord(nullptr, node));
    node->Release();
    loaded->Release();
}

TEST(PkgInfoIO, LastQueryAnswerRoundTrip)
{
    TestFolder dir;
    const CString path = C(dir / L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}\\pkginfo.db");
    const wchar_t* g1 = L"{00000000-0000-0000-0000-000000000001}";
    const wchar_t* g2 = L"{00000000-0000-0000-0000-000000000002}";
    {
        CPkgInfoIO io;
        // TRUE asks for a fresh list instead of adding to a stored one. The module folder does not
        // exist yet, so opening for write has to make it.
        ASSERT_TRUE(io.OpenForWrite(path, TRUE));  // creates the folder
        tagUPDATEPKGINFO a = MakeRecord(g1, 1), b = MakeRecord(g2, 2), b2 = MakeRecord(g2, 5);
        EXPECT_TRUE(io.WritePkgInfo(&a));
        EXPECT_TRUE(io.WritePkgInfo(&b));
        EXPECT_TRUE(io.WritePkgInfo(&b2));  // a later node with the same GUID wins
        EXPECT_TRUE(io.SetUpdateFirst(2));
        BYTE flag = 0;
        // An object opened for writing refuses to read, and further down one opened for reading
        // refuses to write. One object serves one direction per open.
        EXPECT_FALSE(io.GetUpdateFirst(flag));
        EXPECT_FALSE(io.ReadPkgInfo(CString(g1), &a));
        EXPECT_TRUE(io.Save());
    }
    CPkgInfoIO io;
    ASSERT_TRUE(io.OpenForRead(path));
    BYTE flag = 0;
    EXPECT_TRUE(io.GetUpdateFirst(flag));
    EXPECT_EQ(2, flag);
    EXPECT_FALSE(io.SetUpdateFirst(1));
    tagUPDATEPKGINFO r;
    EXPECT_FALSE(io.WritePkgInfo(&r));

    ASSERT_TRUE(io.ReadPkgInfo(CString(g1), &r));
    // The expected record is rebuilt from the same GUID and seed, so no copy of the written one
    // has to be kept.
    ExpectSameRecord(MakeRecord(g1, 1), r);
    ASSERT_TRUE(io.ReadPkgInfo(CString(g2), &r));
    // Two records were written under this GUID, with seeds 2 and 5. The one with seed 5 came later
    // and must be returned.
    ExpectSameRecord(MakeRecord(g2, 5), r);
    EXPECT_FALSE(io.ReadPkgInfo(CString(L"{00000000-0000-0000-0000-000000000003}"), &r));

    tagPKGSUMMARY s;
    ASSERT_TRUE(io.GetPkgSummary(CString(g2), s));
    // The summary must come from the same winning record: with seed 5 the flag is 5 + 1 = 6, the
    // type 5 + 2 = 7 and the KB number 4000000000 + 5.
    EXPECT_EQ(6, s.assistFlag);
    EXPECT_EQ(7, s.type);
    EXPECT_EQ(g2, W(s.guid));
    EXPECT_EQ(0x80000005u, s.version);
    EXPECT_EQ(0xFFFF - 5, s.patchNum);
    EXPECT_EQ(4000000005u, s.kbNum);
    EXPECT_EQ(L"{D99AB25B-93A0-44fb-B89A-242D2FAB87B7}", W(s.moduleTypeGuid));
    EXPECT_EQ(L"{A}", W(s.realDependencyList));

    int count = 0;
    // Three records were written but two GUIDs exist, so the walk must give 2. It visits each GUID
    // once and does not return the replaced record.
    io.ResetPkgIteration();
    while (io.GetNextPkgSummary(s))
        ++count;
    EXPECT_EQ(2, count);

    // Without delete first the stored list grows; with it the file starts afresh.
    {
        CPkgInfoIO more;
        ASSERT_TRUE(more.OpenForWrite(path, FALSE));
        tagUPDATEPKGINFO c = MakeRecord(L"{00000000-0000-0000-0000-000000000003}", 0);
        more.WritePkgInfo(&c);
        ASSERT_TRUE(more.Save());
    }
    // The same reader is opened again and must take over the file's new content. After the fresh
    // save below, the lookup of the first GUID fails, so records from an earlier open do not
    // linger.
    ASSERT_TRUE(io.OpenForRead(path));
    EXPECT_TRUE(io.ReadPkgInfo(CString(g1), &r));
    EXPECT_TRUE(io.ReadPkgInfo(CString(L"{00000000-0000-0000-0000-000000000003}"), &r));
    {
        CPkgInfoIO fresh;
        ASSERT_TRUE(fresh.OpenForWrite(path, TRUE));
        ASSERT_TRUE(fresh.Save());
    }
    ASSERT_TRUE(io.OpenForRead(path));
    EXPECT_FALSE(io.ReadPkgInfo(CString(g1), &r));

    // A file without the list, a damaged file and no path are refused.
    CDBOperation other;
    other.CreateNew();
    other.SetBool(L"bX", 1);
    ASSERT_TRUE(other.Save(C(dir / L"other.db")));
    // This file is a valid tree but lacks the package list, which counts as a failed open and not
    // as an empty list.
    EXPECT_FALSE(io.OpenForRead(C(dir / L"other.db")));
    ASSERT_TRUE(TestFolder::WriteFile(dir / L"bad.db", "JVDT garbage"));
    EXPECT_FALSE(io.OpenForRead(C(dir / L"bad.db")));
    EXPECT_FALSE(io.OpenForRead(CString()));
    EXPECT_FALSE(io.OpenForWrite(CString(), TRUE));
}

TEST(UserDataProtection, RoundTripForTheCurrentUser)
{
    CString stored;
    ASSERT_TRUE(ProtectForUser(CString(L"s3cr\x00e9t"), stored));
    // The stored text must not contain the beginning of the plain text.
    EXPECT_EQ(-1, stored.Find(L"s3cr"));
    CString plain;
    ASSERT_TRUE(UnprotectForUser(stored, plain));
    EXPECT_EQ(L"s3cr\x00e9t", W(plain));

    // Unprotecting is strict: neither ordinary text nor well-formed hex that did not come from
    // ProtectForUser is accepted.
    EXPECT_FALSE(UnprotectForUser(CString(L"plain password"), plain));
    EXPECT_FALSE(UnprotectForUser(CString(L"00112233445566778899AABBCCDDEEFF"), plain));
    CString damaged = stored;
    // Swaps one hex digit near the end for a different one: a 0 becomes 1 and anything else
    // becomes 0. The text stays valid hex, so the refusal must come from checking the protected
    // data itself.
    damaged.SetAt(damaged.GetLength() - 2, damaged[damaged.GetLength() - 2] == L'0' ? L'1' : L'0');
    EXPECT_FALSE(UnprotectForUser(damaged, plain));
}

TEST(SysInfoIO, ProxySetsRoundTripWithProtectedPasswords)
{
    TestFolder dir;
    const CString path = C(dir / L"mod\\sysinfo.db");
    {
        // No file is opened first: a new object already holds a tree that the setters can fill,
        // and the path is given only at the save.
        CSysInfoIO io;
        EXPECT_TRUE(io.SetProxyType(2));
        EXPECT_TRUE(io.SetProxyServer(L"proxy.local", 3128));
        EXPECT_TRUE(io.SetProxyAuth(TRUE, L"alice", L"pa55w0rd"));
        EXPECT_TRUE(io.SetDefProxyType(1));
        EXPECT_TRUE(io.SetDefProxyServer(L"def.local", 8080));
        EXPECT_TRUE(io.SetDefProxyAuth(TRUE, L"bob", L"d3f-secret"));
        EXPECT_TRUE(io.Save(path));  // creates the folder
    }
    // The password is not in the file in clear.
    const std::string file = TestFolder::ReadFile(W(path));
    const std::wstring secret = L"pa55w0rd";
    // Searches for the UTF-16 bytes of the text, since wchar_t has 2 bytes on Windows: 8
    // characters make 16 bytes. A search for the narrow form would miss a wide string stored in
    // clear.
    EXPECT_EQ(std::string::npos,
              file.find(std::string(reinterpret_cast<const char*>(secret.data()), secret.size() * 2)));

    CSysInfoIO io;
    ASSERT_TRUE(io.Open(path));
    DWORD type = 0;
    CString address, user, password;
    WORD port = 0;
    BOOL auth = FALSE;
    EXPECT_TRUE(io.GetProxyType(type));
    EXPECT_EQ(2u, type);
    EXPECT_TRUE(io.GetProxyServer(address, port));
    EXPECT_EQ(L"proxy.local", W(address));
    EXPECT_EQ(3128, port);
    EXPECT_TRUE(io.GetProxyAuth(auth, user, password));
    EXPECT_TRUE(auth);
    EXPECT_EQ(L"alice", W(user));
    EXPECT_EQ(L"pa55w0rd", W(password));
    CString stored;
    // Reads the tree directly, past the decoding in GetProxyAuth, to see what is really stored.
    EXPECT_TRUE(io.GetDB().GetString(L"strSysInfo_N_strPassword", stored));
    EXPECT_NE(L"pa55w0rd", W(stored));

    // The default proxy set has its own keys. Its values all differ from the first set, so a
    // getter reading the wrong set would be caught.
    EXPECT_TRUE(io.GetDefProxyType(type));
    EXPECT_EQ(1u, type);
    EXPECT_TRUE(io.GetDefProxyServer(address, port));
    EXPECT_EQ(L"def.local", W(address));
    EXPECT_EQ(8080, port);
    EXPECT_TRUE(io.GetDefProxyAuth(auth, user, password));
    EXPECT_EQ(L"bob", W(user));
    EXPECT_EQ(L"d3f-secret", W(password));
}

TEST(SysInfoIO, PlainPasswordOfAnOlderFileIsReadThenProtected)
{
    TestFolder dir;
    const CString path = C(dir / L"sysinfo.db");
    {
        // Writes the keys through CDBOperation, because the setters of CSysInfoIO would protect
        // the passwords.
        CDBOperation old;  // written as an older version did
        old.CreateNew();
        old.SetBool(L"bSysInfo_N_bAuthentic", TRUE);
        old.SetString(L"strSysInfo_N_strUserName", L"carol");
        old.SetString(L"strSysInfo_N_strPassword", L"plain-old");
        old.SetBool(L"bSysInfo_N_bDefAuthentic", TRUE);
        old.SetString(L"strSysInfo_N_strDefUserName", L"dave");
        old.SetString(L"strSysInfo_N_strDefPassword", L"plain-def");
        ASSERT_TRUE(old.Save(path));
    }
    {
        CSysInfoIO io;
        ASSERT_TRUE(io.Open(path));
        BOOL auth = FALSE;
        CString user, password;
        ASSERT_TRUE(io.GetProxyAuth(auth, user, password));
        EXPECT_EQ(L"plain-old", W(password));
        // Any later write of the file protects both.
        CStringList cancelled;
        cancelled.AddTail(CString(L"{00000000-0000-0000-0000-00000000000A}"));
        // Adds a cancelled package only and calls no proxy setter. The conversion of both
        // passwords therefore has to happen on the save path and not in SetProxyAuth.
        io.AddCancelledPkgs(cancelled);
        ASSERT_TRUE(io.Save());
    }
    CDBOperation raw;
    ASSERT_TRUE(raw.Open(path));
    CString stored;
    ASSERT_TRUE(raw.GetString(L"strSysInfo_N_strPassword", stored));
    // Together with the reads further down this shows both halves: the stored text has changed,
    // and the getter still returns the old password.
    EXPECT_NE(L"plain-old", W(stored));
    ASSERT_TRUE(raw.GetString(L"strSysInfo_N_strDefPassword", stored));
    EXPECT_NE(L"plain-def", W(stored));

    CSysInfoIO io;
    ASSERT_TRUE(io.Open(path));
    BOOL auth = FALSE;
    CString user, password;
    ASSERT_TRUE(io.GetProxyAuth(auth, user, password));
    EXPECT_EQ(L"carol", W(user));
    EXPECT_EQ(L"plain-old", W(password));
    ASSERT_TRUE(io.GetDefProxyAuth(auth, user, password));
    EXPECT_EQ(L"plain-def", W(password));
}

TEST(SysInfoIO, MissingValuesAndCancelledPackages)
{
    CSysInfoIO io;
    DWORD type = 5;
    CString address = L"x", user = L"u", password = L"p";
    WORD port = 9;
    BOOL auth = FALSE;
    EXPECT_FALSE(io.GetProxyType(type));
    // The failed getter resets its output from 5 to 0. This differs from the getters of
    // CDBOperation, which leave the output as it was, so a default set before the call does not
    // survive here.
    EXPECT_EQ(0u, type);
    EXPECT_FALSE(io.GetProxyServer(address, port));
    EXPECT_EQ(L"", W(address));
    EXPECT_FALSE(io.GetProxyAuth(auth, user, password));

    // An address without a port.
    io.GetDB().SetString(L"strSysInfo_N_strProxyIP", L"host");
    // An address is of use only with its port, so half a pair counts as missing. The stored host
    // is not handed out and the port goes from 9 to 0.
    EXPECT_FALSE(io.GetProxyServer(address, port));
    EXPECT_EQ(L"", W(address));
    EXPECT_EQ(0, port);

    // Authentication on but no password stored: both texts emptied.
    io.GetDB().SetBool(L"bSysInfo_N_bAuthentic", TRUE);
    io.GetDB().SetString(L"strSysInfo_N_strUserName", L"eve");
    user = L"u";
    password = L"p";
    // The user name is stored, but without a password the pair is incomplete, so neither text may
    // keep a value.
    EXPECT_FALSE(io.GetProxyAuth(auth, user, password));
    EXPECT_EQ(L"", W(user));
    EXPECT_EQ(L"", W(password));

    // Authentication off: TRUE, both texts emptied; user and password are not written.
    EXPECT_TRUE(io.SetDefProxyAuth(FALSE, L"ignored", L"ignored"));
    user = L"u";
    password = L"p";
    // TRUE means the setting was found, not that authentication is on; the caller must look at
    // auth as well.
    EXPECT_TRUE(io.GetDefProxyAuth(auth, user, password));
    EXPECT_FALSE(auth);
    EXPECT_EQ(L"", W(user));
    CString stored;
    EXPECT_FALSE(io.GetDB().GetString(L"strSysInfo_N_strDefUserName", stored));

    CStringList list;
    EXPECT_FALSE(io.GetCancelledPkgs(list));
    CStringList add;
    add.AddTail(CString(L"{A}"));
    // An empty entry is skipped, so the first call adds two GUIDs and the second one more, which
    // gives the 3 expected below. New entries go behind the stored ones, with {A} first and {C}
    // last.
    add.AddTail(CString());
    add.AddTail(CString(L"{B}"));
    EXPECT_TRUE(io.AddCancelledPkgs(add));
    CStringList more;
    more.AddTail(CString(L"{C}"));
    EXPECT_TRUE(io.AddCancelledPkgs(more));
    ASSERT_TRUE(io.GetCancelledPkgs(list));
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(L"{A}", W(list.GetHead()));
    EXPECT_EQ(L"{C}", W(list.GetTail()));
    EXPECT_TRUE(io.ClearCancelledPkgs());
    list.RemoveAll();
    // A cleared list reads as FALSE, the same answer as for a list that was never written.
    EXPECT_FALSE(io.GetCancelledPkgs(list));

    // Open of a missing file forgets the path: Save needs one.
    TestFolder dir;
    EXPECT_FALSE(io.Open(C(dir / L"missing.db")));
    // Here CSysInfoIO differs from CDBOperation, which keeps the path of a missing file and can
    // then save without an argument.
    EXPECT_FALSE(io.Save());
}

TEST(UpdateTaskIO, TaskRoundTrip)
{
    TestFolder dir;
    const CString path = C(dir / L"updatetask.db");
    CUpdatePkgInfoMap map;
    const wchar_t* g1 = L"{00000000-0000-0000-0000-0000000000B1}";
    const wchar_t* g2 = L"{00000000-0000-0000-0000-0000000000B2}";
    // The map holds pointers to heap records. They stay alive until DeletePkgInfos at the end of
    // the test frees them.
    map.SetAt(g1, new tagUPDATEPKGINFO(MakeRecord(g1, 1)));
    map.SetAt(g2, new tagUPDATEPKGINFO(MakeRecord(g2, 2)));
    {
        CUpdateTaskIO io;
        CUpdatePkgInfoMap empty;
        // An empty map is refused instead of being stored as a task without packages.
        EXPECT_FALSE(io.WritePkgInfos(empty));
        EXPECT_TRUE(io.SetCurrentActivity(4));
        EXPECT_TRUE(io.SetHaveSelectList(TRUE));
        EXPECT_TRUE(io.SetUpdateStrategy(5));
        EXPECT_TRUE(io.SetUpdateSwitch(3));
        EXPECT_TRUE(io.SetVersionUpdate(FALSE));
        EXPECT_TRUE(io.WritePkgInfos(map));
        CStringList guids;
        guids.AddTail(CString(g2));
        // The empty GUID is dropped on writing, so three entries give two on reading. The order g2
        // before g1 must survive, which the head and tail checks confirm.
        guids.AddTail(CString());
        guids.AddTail(CString(g1));
        EXPECT_TRUE(io.WriteGuidList(guids));
        EXPECT_TRUE(io.Save(path));
    }
    CUpdateTaskIO io;
    ASSERT_TRUE(io.Open(path));
    BYTE c = 0;
    BOOL b = TRUE;
    EXPECT_TRUE(io.GetCurrentActivity(c));
    EXPECT_EQ(4, c);
    EXPECT_TRUE(io.GetHaveSelectList(b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(io.GetUpdateStrategy(c));
    EXPECT_EQ(5, c);
    EXPECT_TRUE(io.GetUpdateSwitch(c));
    EXPECT_EQ(3, c);
    EXPECT_TRUE(io.GetVersionUpdate(b));
    EXPECT_FALSE(b);

    CUpdatePkgInfoMap read;
    ASSERT_TRUE(io.ReadPkgInfos(read));
    ASSERT_EQ(2, read.GetCount());
    // Points into the map, which still owns the record, so it must not be deleted here.
    tagUPDATEPKGINFO* r = nullptr;
    ASSERT_TRUE(read.Lookup(g1, r));
    ExpectSameRecord(MakeRecord(g1, 1), *r);
    ASSERT_TRUE(read.Lookup(g2, r));
    ExpectSameRecord(MakeRecord(g2, 2), *r);

    CStringList guids;
    ASSERT_TRUE(io.ReadGuidList(guids));
    ASSERT_EQ(2, guids.GetCount());
    EXPECT_EQ(g2, W(guids.GetHead()));
    EXPECT_EQ(g1, W(guids.GetTail()));

    DeletePkgInfos(map);
    DeletePkgInfos(read);
}

TEST(UpdateTaskIO, DamagedTaskRestoresNothing)
{
    TestFolder dir;
    // A package array whose second item is not a package node.
    {
        CDBOperation db;
        db.CreateNew();
        IJvArray* array = nullptr;
        Util::Data::CreateJvArray(&array);
        IJvData* node = NewNode();
        tagUPDATEPKGINFO r = MakeRecord(L"{00000000-0000-0000-0000-0000000000C1}", 0);
        WritePkgRecord(&r, node);
        array->AddData(node);
        array->AddString(L"not a node");
        // The node and, below, the array are released before the save, so the array and the tree
        // have to hold references of their own.
        node->Release();
        db.SetArray(L"UpdateTask_G_NqDataArrayPkgInfo", array);
        array->Release();
        ASSERT_TRUE(db.Save(C(dir / L"updatetask.db")));
    }
    CUpdateTaskIO io;
    ASSERT_TRUE(io.Open(C(dir / L"updatetask.db")));
    CUpdatePkgInfoMap map;
    // The first item is a complete record, yet the map must stay empty: one bad item rejects the
    // whole array, so a task is never restored with part of its packages.
    EXPECT_FALSE(io.ReadPkgInfos(map));
    EXPECT_EQ(0, map.GetCount());

    // A damaged file opens as an empty tree: nothing to restore.
    ASSERT_TRUE(TestFolder::WriteFile(dir / L"bad.db", std::string("JVDT\x01\x00\x00\x00N\xFF\xFF", 11)));
    CUpdateTaskIO bad;
    EXPECT_FALSE(bad.Open(C(dir / L"bad.db")));
    EXPECT_FALSE(bad.ReadPkgInfos(map));
    EXPECT_EQ(0, map.GetCount());
    CStringList guids;
    EXPECT_FALSE(bad.ReadGuidList(guids));
}
