/*
 * Checks the binary form of the JvData trees and arrays in both directions: what is saved loads
 * back the same, and bytes that break the format are refused without touching the target. Helpers
 * build a tree with all the storable types, save it to a byte vector, or assemble a blob by hand
 * from a header and little-endian numbers. The round-trip tests save, load and save again or read
 * single values; the damage tests feed cut or hand-made blobs to the loaders. The last tests cover
 * names and values that repeat across many nodes, and output buffers of two implementations.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "TestHelpers.h"
#include "jv/JvData.h"
#include "jv/JvDataBinary.h"

namespace {

const GUID kGuid = {0xA1B2C3D4, 0x1122, 0x3344, {0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}};

// Saves into a fresh buffer and copies the bytes out, so the result outlives the buffer. A failure
// is recorded with EXPECT, because ASSERT cannot be used in a function that returns a value, and
// the caller then gets an empty vector.
std::vector<BYTE> Save(IJvDataRead* d)
{
    Ref<IJvBuffer> b;
    Util::Data::CreateJvBuffer(&b);
    HRESULT hr = d->SaveBinary(b);
    EXPECT_EQ(S_OK, hr);
    if (FAILED(hr)) return {};
    return std::vector<BYTE>(b->GetData(), b->GetData() + b->GetSize());
}

// A tree holding every storable type, an empty string, an empty key and nested arrays.
void FillAllTypes(IJvData* d)
{
    d->PutBOOL(L"bTrue", 12345);  // the stored 32-bit value survives, not just "true"
    d->PutChar(L"c", (char)-128);
    d->PutByte(L"by", 255);
    d->PutWORD(L"w", 0xBEEF);
    d->PutDWORD(L"dw", 0xFFFFFFFFu);
    // The smallest int. It is written as a difference because 2147483648 does not fit an int
    // literal.
    d->PutInt(L"n", -2147483647 - 1);
    d->PutDouble(L"d", -1.0 / 3.0);
    d->PutGUID(L"guid", kGuid);
    d->PutString(L"str", L"中文 \x00e9\x20ac");
    d->PutString(L"empty", L"");
    // The explicit length of 3 carries the zero in the middle; a length found by searching for the
    // terminator would stop after "a".
    d->PutStringLen(L"zeros", L"a\0b", 3);
    d->PutName(L"ref", L"named");
    BYTE blob[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
    d->PutBinary(L"buf", blob, sizeof(blob));
    d->PutBinary(L"emptyBuf", nullptr, 0);
    // A null interface can be stored, since its IID is all there is to write; a live pointer is
    // refused, as WriterRefusesWhatHasNoByteForm shows.
    d->PutInterface(L"nullItf", kGuid, nullptr);
    d->PutInt(L"", 1);
    Ref<IJvData> child;
    Util::Data::CreateJvData(&child);
    child->PutString(L"inner", L"value");
    Ref<IJvData> itemNode;
    Util::Data::CreateJvData(&itemNode);
    itemNode->PutWORD(L"wItem", 1);
    Ref<IJvArray> arr, sub;
    Util::Data::CreateJvArray(&arr);
    Util::Data::CreateJvArray(&sub);
    sub->AddDouble(2.5);
    arr->AddData(itemNode);
    arr->AddString(L"text item");
    arr->AddArray(sub);
    arr->AddBinary("\x01\x02", 2);
    arr->AddGUID(kGuid);
    child->PutArray(L"list", arr);
    d->PutData(L"child", child);
}

std::vector<BYTE> AllTypesBlob()
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    FillAllTypes(d);
    return Save(d);
}

// Loads into a new tree each time, so only the result code matters to the caller. An empty vector
// is passed as a null pointer with size 0.
HRESULT Load(const std::vector<BYTE>& bytes)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    return d->LoadBinary((DWORD)bytes.size(), bytes.empty() ? nullptr : bytes.data());
}

// Appends the lowest byte first, whatever the machine's own order: 0x40000000 becomes 00 00 00 40.
void PutU32(std::vector<BYTE>& v, DWORD x)
{
    for (int i = 0; i < 4; ++i) v.push_back((BYTE)(x >> (8 * i)));
}

// Nine bytes: four of signature, two of version with the low byte first, two reserved zeros and
// the root letter, 'N' for a node or 'A' for an array. The caller appends the count of entries or
// items next, so a header plus PutU32(v, 0) is a complete empty tree.
std::vector<BYTE> Header(char root = 'N', WORD version = 1)
{
    std::vector<BYTE> v = {'J', 'V', 'D', 'T', (BYTE)version, (BYTE)(version >> 8), 0, 0, (BYTE)root};
    return v;
}

} // namespace

TEST(JvDataBinary, EveryTypeRoundTripsExactly)
{
    std::vector<BYTE> first = AllTypesBlob();
    ASSERT_GT(first.size(), (size_t)JVDATA_BINARY_HEADER_SIZE);
    Ref<IJvData> loaded;
    Util::Data::CreateJvData(&loaded);
    ASSERT_EQ(S_OK, loaded->LoadBinary((DWORD)first.size(), first.data()));

    // byte-identical when written again: every value, type and key order survived
    EXPECT_EQ(first, Save(loaded));

    // The byte comparison above cannot notice a value that the first save already lost, since both
    // blobs would lack it. Single values are therefore read back and compared with what
    // FillAllTypes put in.
    BOOL b = 0;
    EXPECT_EQ(S_OK, loaded->GetBOOL(L"bTrue", &b));
    EXPECT_EQ(12345, b);
    char c = 0;
    EXPECT_EQ(S_OK, loaded->GetChar(L"c", &c));
    EXPECT_EQ((char)-128, c);
    double dbl = 0;
    EXPECT_EQ(S_OK, loaded->GetDouble(L"d", &dbl));
    EXPECT_EQ(-1.0 / 3.0, dbl);
    LPCWSTR s = nullptr;
    int len = 0;
    EXPECT_EQ(S_OK, loaded->GetStringRef(L"zeros", &s, &len));
    EXPECT_EQ(3, len);
    // Six bytes are the three wide characters, the zero in the middle included; a string
    // comparison would end at that zero.
    EXPECT_EQ(0, memcmp(L"a\0b", s, 6));
    DWORD t = 0;
    loaded->GetType(L"ref", &t);
    EXPECT_EQ((DWORD)JVDT_NAME, t);
    loaded->GetType(L"nullItf", &t);
    EXPECT_EQ((DWORD)JVDT_INTERFACE, t);
    IID iid;
    EXPECT_EQ(S_OK, loaded->GetInterfaceIID(L"nullItf", &iid));
    EXPECT_TRUE(IsEqualIID(kGuid, iid));
    Ref<IJvData> child;
    ASSERT_EQ(S_OK, loaded->GetData(L"child", &child));
    Ref<IJvArray> arr;
    ASSERT_EQ(S_OK, child->GetArray(L"list", &arr));
    EXPECT_EQ(5, arr->GetCount());
    Ref<IJvArray> sub;
    // Index 2 is the nested array: the list holds the node, the text, this array, the binary and
    // the GUID, in that order.
    ASSERT_EQ(S_OK, arr->GetArray(2, &sub));
    EXPECT_EQ(S_OK, sub->GetDouble(0, &dbl));
    EXPECT_EQ(2.5, dbl);
}

TEST(JvDataBinary, ArraysHaveTheirOwnRootForm)
{
    Ref<IJvArray> a, back;
    Util::Data::CreateJvArray(&a);
    Util::Data::CreateJvArray(&back);
    Ref<IJvData> n;
    Util::Data::CreateJvData(&n);
    n->PutString(L"strAUGuid", L"{guid}");
    a->AddData(n);
    a->AddInt(7);
    Ref<IJvBuffer> buf;
    Util::Data::CreateJvBuffer(&buf);
    ASSERT_EQ(S_OK, a->SaveBinary(buf));
    // Byte 8 is the root letter, right after the signature, version and reserved field.
    EXPECT_EQ('A', buf->GetData()[8]);
    ASSERT_EQ(S_OK, back->LoadBuffer(buf));
    EXPECT_EQ(2, back->GetCount());
    // a node form is not an array form, and the other way round
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    EXPECT_EQ(E_INVALIDARG, d->LoadBuffer(buf));
    std::vector<BYTE> nodeBlob = AllTypesBlob();
    EXPECT_EQ(E_INVALIDARG, back->LoadBinary((DWORD)nodeBlob.size(), nodeBlob.data()));
    // The refused load must leave the two items from the earlier good load in place.
    EXPECT_EQ(2, back->GetCount());
}

TEST(JvDataBinary, EveryTruncationFailsAndKeepsTheOldContent)
{
    std::vector<BYTE> blob = AllTypesBlob();
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    // This entry is the witness: the same tree takes every failed load below, so a single one that
    // cleared or added something would show in the final count.
    d->PutString(L"before", L"kept");
    for (size_t cut = 0; cut < blob.size(); ++cut) {
        // a copy of exactly cut bytes, so that reading past it is a real overrun
        std::vector<BYTE> part(blob.begin(), blob.begin() + cut);
        HRESULT hr = d->LoadBinary((DWORD)part.size(), part.empty() ? nullptr : part.data());
        ASSERT_EQ(E_INVALIDARG, hr) << "cut at " << cut;
    }
    EXPECT_EQ(1, d->GetCount());
    EXPECT_TRUE(d->HasKey(L"before"));
    // and one byte too many
    std::vector<BYTE> longer = blob;
    // The reader must use up the blob exactly, so even one harmless zero after a complete tree is
    // an error. The unchanged blob is loaded next to prove that the extra byte alone was the
    // cause.
    longer.push_back(0);
    EXPECT_EQ(E_INVALIDARG, Load(longer));
    EXPECT_EQ(S_OK, Load(blob));
}

TEST(JvDataBinary, DamagedFormsFailCleanly)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // Each blob is meant to be wrong in one respect and well formed otherwise, so that a refusal
    // points at the check named in its text.
    std::vector<Case> cases;
    {
        std::vector<BYTE> v = Header();
        v[0] = 'X';
        PutU32(v, 0);
        cases.push_back({"bad signature", v});
    }
    {
        std::vector<BYTE> v = Header('N', 2);
        PutU32(v, 0);
        cases.push_back({"unknown version", v});
    }
    {
        std::vector<BYTE> v = Header('N', 0);
        PutU32(v, 0);
        cases.push_back({"version 0", v});
    }
    {
        std::vector<BYTE> v = Header();
        v[6] = 1;
        PutU32(v, 0);
        cases.push_back({"reserved field set", v});
    }
    {
        std::vector<BYTE> v = Header('Q');
        PutU32(v, 0);
        cases.push_back({"unknown root", v});
    }
    {
        std::vector<BYTE> v = Header();
        // No entry follows the count, so a reader that reserved memory by the count before
        // checking it against the bytes left would ask for billions of entries.
        PutU32(v, 0xFFFFFFFFu);
        cases.push_back({"huge entry count", v});
    }
    {
        std::vector<BYTE> v = Header('A');
        PutU32(v, 0x7FFFFFFFu);
        cases.push_back({"huge item count", v});
    }
    {
        std::vector<BYTE> v = Header();
        PutU32(v, 1);
        // The length counts 16-bit characters, so this one means 0x80000000 bytes, too much for a
        // signed 32-bit size. Only eight bytes follow.
        PutU32(v, 0x40000000u);  // key length
        v.insert(v.end(), 8, 'a');
        cases.push_back({"huge key length", v});
    }
    {
        std::vector<BYTE> v = Header();
        PutU32(v, 1);
        PutU32(v, 1);
        v.push_back('k');
        v.push_back(0);
        v.push_back(JVDT_STRING);
        // So close to the top of the DWORD range that 32-bit arithmetic can wrap: adding 16 gives
        // 0. A bounds check that adds before it compares could let it pass.
        PutU32(v, 0xFFFFFFF0u);
        v.insert(v.end(), 4, 'x');
        cases.push_back({"huge string length", v});
    }
    {
        std::vector<BYTE> v = Header();
        PutU32(v, 1);
        PutU32(v, 1);
        v.push_back('k');
        v.push_back(0);
        v.push_back(JVDT_BINARY);
        // Declares 100 bytes while 99 follow, the smallest possible shortage, to catch a bounds
        // check that is off by one.
        PutU32(v, 100);
        v.insert(v.end(), 99, 'x');
        cases.push_back({"binary one byte short", v});
    }
    for (BYTE badType : {(BYTE)0, (BYTE)5, (BYTE)15, (BYTE)17, (BYTE)200}) {
        std::vector<BYTE> v = Header();
        PutU32(v, 1);
        PutU32(v, 1);
        v.push_back('k');
        v.push_back(0);
        v.push_back(badType);
        // Eight zero bytes follow the type, so the blob does not simply end at the code under
        // test.
        PutU32(v, 0);
        PutU32(v, 0);
        cases.push_back({"unknown type code", v});
    }
    {
        std::vector<BYTE> v = Header();
        PutU32(v, 1);
        PutU32(v, 1);
        v.push_back('k');
        v.push_back(0);
        v.push_back(JVDT_INTERFACE);
        // Sixteen bytes fill the place of the IID, and the byte after them says whether a pointer
        // was there. A pointer cannot be restored from bytes, so 1 is refused.
        v.insert(v.end(), 16, 0);
        v.push_back(1);  // "live" interface
        cases.push_back({"live interface", v});
    }
    {
        std::vector<BYTE> v = Header();
        PutU32(v, 2);
        // Both entries are complete and differ only in their value, 0 and 1, which leaves the
        // repeated key as the one fault.
        for (int i = 0; i < 2; ++i) {
            PutU32(v, 1);
            v.push_back('k');
            v.push_back(0);
            v.push_back(JVDT_BYTE);
            v.push_back((BYTE)i);
        }
        cases.push_back({"duplicate key", v});
    }
    {
        // nodes nested one level deeper than allowed
        std::vector<BYTE> v = Header();
        // Each round writes a node's count of 1, an empty key and the type of a child node; the
        // next round's count then belongs to that child. With the root that makes
        // JVDATA_BINARY_MAX_DEPTH + 1 nodes, and the zero after the loop closes the innermost.
        for (int i = 0; i < JVDATA_BINARY_MAX_DEPTH; ++i) {
            PutU32(v, 1);
            PutU32(v, 0);
            v.push_back(JVDT_DATA);
        }
        PutU32(v, 0);
        cases.push_back({"nesting too deep", v});
    }
    {
        // arrays nested far beyond the limit, in a small blob
        std::vector<BYTE> v = Header('A');
        // Array items have no key, so a level costs five bytes and the whole blob is 500,013
        // bytes. A reader that recursed without a limit could run out of stack here.
        for (int i = 0; i < 100000; ++i) {
            PutU32(v, 1);
            v.push_back(JVDT_ARRAY);
        }
        PutU32(v, 0);
        cases.push_back({"array nesting far too deep", v});
    }

    // The same name twice in one node, where a reader that keeps the names it met could miss it: a
    // name an earlier node used, and a name too long for the shared table.
    for (const std::wstring& name : {std::wstring(L"k"), std::wstring(L"properties"), std::wstring(60, L'n')}) {
        std::vector<BYTE> v = Header();
        // Writes the current name as its length in characters and then its UTF-16 units, low byte
        // first. It appends to this round's blob by reference, so the calls must come in the order
        // of the format.
        auto key = [&] {
            PutU32(v, (DWORD)name.size());
            for (wchar_t c : name) {
                v.push_back((BYTE)c);
                v.push_back((BYTE)(c >> 8));
            }
        };
        // The root has two children. The first, stored under the name, holds that name once more,
        // which is allowed because a name must be unique only within its node. The second, under
        // "z", holds it twice, and that pair is the only fault.
        PutU32(v, 2);
        key();
        v.push_back(JVDT_DATA);
        PutU32(v, 1);
        key();
        v.push_back(JVDT_BYTE);
        v.push_back(1);
        PutU32(v, 1);
        v.push_back('z');
        v.push_back(0);
        v.push_back(JVDT_DATA);
        PutU32(v, 2);
        for (int i = 0; i < 2; ++i) {
            key();
            v.push_back(JVDT_BYTE);
            v.push_back((BYTE)i);
        }
        cases.push_back({"duplicate key met before", v});
    }
    // Counts that lie about a nested node and array: one more than there are (the reader runs out),
    // one fewer (bytes are left over).
    for (int lie : {1, -1}) {
        for (BYTE kind : {(BYTE)JVDT_DATA, (BYTE)JVDT_ARRAY}) {
            std::vector<BYTE> v = Header();
            PutU32(v, 1);
            PutU32(v, 1);
            v.push_back('c');
            v.push_back(0);
            v.push_back(kind);
            // Three entries really follow, and the count says 4 or 2. With 4 the reader looks for
            // an entry past the end; with 2 the third is left over, because the root has only this
            // one entry.
            PutU32(v, (DWORD)(3 + lie));
            for (int i = 0; i < 3; ++i) {
                // Entries of a node start with a key, "a" to "c" here, while array items go
                // straight to their type.
                if (kind == JVDT_DATA) {
                    PutU32(v, 1);
                    v.push_back((BYTE)('a' + i));
                    v.push_back(0);
                }
                v.push_back(JVDT_BYTE);
                v.push_back((BYTE)i);
            }
            cases.push_back({lie > 0 ? "count one too many" : "count one too few", v});
        }
    }

    for (const Case& c : cases) {
        Ref<IJvData> d;
        Util::Data::CreateJvData(&d);
        Ref<IJvArray> a;
        Util::Data::CreateJvArray(&a);
        // Both loaders get every blob. The one whose root letter does not match refuses it for
        // that alone, so the named damage is tested by the other.
        EXPECT_EQ(E_INVALIDARG, d->LoadBinary((DWORD)c.bytes.size(), c.bytes.data())) << c.what;
        EXPECT_EQ(E_INVALIDARG, a->LoadBinary((DWORD)c.bytes.size(), c.bytes.data())) << c.what;
        EXPECT_EQ(0, d->GetCount()) << c.what;
    }

    // the deepest allowed nesting loads
    std::vector<BYTE> ok = Header();
    // One round fewer than in the too-deep case, which makes exactly JVDATA_BINARY_MAX_DEPTH nodes
    // with the root. Together the two cases fix the limit from both sides.
    for (int i = 0; i < JVDATA_BINARY_MAX_DEPTH - 1; ++i) {
        PutU32(ok, 1);
        PutU32(ok, 0);
        ok.push_back(JVDT_DATA);
    }
    PutU32(ok, 0);
    EXPECT_EQ(S_OK, Load(ok));
}

TEST(JvDataBinary, WriterRefusesWhatHasNoByteForm)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    Ref<IJvData> other;
    Util::Data::CreateJvData(&other);
    d->PutInterface(L"live", IID_IJvData, other);
    Ref<IJvBuffer> b;
    Util::Data::CreateJvBuffer(&b);
    // Known bytes are put in first so that a failed save can be seen to leave them alone.
    b->SetData("old", 3);
    EXPECT_EQ(E_NOTIMPL, d->SaveBinary(b));
    EXPECT_EQ(3u, b->GetSize());  // the output keeps its bytes

    // a tree that holds itself through an array ends at the depth limit instead of running forever
    Ref<IJvData> loop;
    Util::Data::CreateJvData(&loop);
    Ref<IJvArray> arr;
    Util::Data::CreateJvArray(&arr);
    // The array holds the node and the node holds the array, so following the children never
    // reaches an end.
    arr->AddData(loop);
    loop->PutArray(L"again", arr);
    EXPECT_EQ(E_FAIL, loop->SaveBinary(b));
    Ref<IJvData> copy;
    Util::Data::CreateJvData(&copy);
    EXPECT_FAILED(loop->CopyTo(copy));
    loop->Remove(L"again", JVDT_ARRAY);  // break the cycle so both are freed
}

TEST(JvDataBinary, TenThousandNodesRoundTrip)
{
    Ref<IJvData> root;
    Util::Data::CreateJvData(&root);
    Ref<IJvArray> list;
    Util::Data::CreateJvArray(&list);
    for (int i = 0; i < 10000; ++i) {
        Ref<IJvData> n;
        Util::Data::CreateJvData(&n);
        n->PutInt(L"nIndex", i);
        n->PutString(L"strName", L"节点");
        list->AddData(n);
    }
    root->PutArray(L"nodes", list);
    std::vector<BYTE> bytes = Save(root);
    Ref<IJvData> back;
    Util::Data::CreateJvData(&back);
    ASSERT_EQ(S_OK, back->LoadBinary((DWORD)bytes.size(), bytes.data()));
    Ref<IJvArray> got;
    ASSERT_EQ(S_OK, back->GetArray(L"nodes", &got));
    ASSERT_EQ(10000, got->GetCount());
    Ref<IJvData> last;
    // The last node is the one to check: a slip in reading any earlier node would shift everything
    // after it.
    ASSERT_EQ(S_OK, got->GetData(9999, &last));
    int idx = 0;
    EXPECT_EQ(S_OK, last->GetInt(L"nIndex", &idx));
    EXPECT_EQ(9999, idx);
}

// Names read back as written on every node whatever the shared name table holds: common names, names
// past its longest, more new names than it has room for, and long names that differ only in the
// middle. The loaded tree writes the same bytes again.
TEST(JvDataBinary, NamesOfEveryKindReadBackOnEveryNode)
{
    // The names of 48 and 49 characters agree in all of the shorter one, so they can be told apart
    // only by length.
    std::vector<std::wstring> names = {L"", L"a", L"iid", L"properties", std::wstring(48, L'n'),
                                       std::wstring(49, L'n'), std::wstring(200, L'x')};
    for (int i = 0; i < 20; ++i) {
        std::wstring middle(40, L'm');
        // Twenty names of 40 characters that differ only at index 20, from 'A' to 'T'. A lookup
        // that judged a name by its length and its ends would mix them up.
        middle[20] = (wchar_t)(L'A' + i);
        names.push_back(middle);
    }
    for (int i = 0; i < 6000; ++i) // more than the table's room, whatever it held before
        names.push_back(L"binary name " + std::to_wstring(i));
    Ref<IJvData> root;
    Util::Data::CreateJvData(&root);
    // Three nodes repeat the same names, so from the second node on the reader meets names it has
    // seen before. The value i * 3 + n is unique to each pair of name and node: name 5 on node 1
    // holds 16, and a mix-up of either shows.
    for (int n = 0; n < 3; ++n) {
        Ref<IJvData> node;
        Util::Data::CreateJvData(&node);
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(S_OK, node->PutInt(names[i].c_str(), (int)(i * 3 + n))) << i;
        root->PutData((L"#" + std::to_wstring(n)).c_str(), node);
    }
    const std::vector<BYTE> bytes = Save(root);
    Ref<IJvData> back;
    Util::Data::CreateJvData(&back);
    ASSERT_EQ(S_OK, back->LoadBinary((DWORD)bytes.size(), bytes.data()));
    EXPECT_EQ(bytes, Save(back));
    for (int n = 0; n < 3; ++n) {
        Ref<IJvData> node;
        ASSERT_EQ(S_OK, back->GetData((L"#" + std::to_wstring(n)).c_str(), &node));
        ASSERT_EQ((int)names.size(), node->GetCount());
        for (size_t i = 0; i < names.size(); ++i) {
            BSTR copy = nullptr;
            // Names are fetched by position, which also checks that loading kept their order. The
            // returned BSTR belongs to the caller and is freed in each round.
            ASSERT_EQ(S_OK, node->GetNameAt((int)i, &copy));
            EXPECT_EQ(names[i], std::wstring(copy, SysStringLen(copy))) << i;
            SysFreeString(copy);
            int value = -1;
            EXPECT_EQ(S_OK, node->GetInt(names[i].c_str(), &value)) << i;
            EXPECT_EQ((int)(i * 3 + n), value) << i;
        }
    }
}

// Values repeated through a load (a class id, a rectangle, a text on every element) read back as put on
// every node: a string and a binary of the same bytes keep their own kinds (the string its
// terminator), and each node keeps its values when the nodes that shared them are gone.
TEST(JvDataBinary, RepeatedValuesReadBackOnEveryNodeAfterTheOthersAreGone)
{
    const BYTE rect[16] = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 10, 0, 0, 0};
    const wchar_t text[] = L"ABCDEFGH"; // the same 16 bytes as the string's code units
    Ref<IJvData> root;
    Util::Data::CreateJvData(&root);
    Ref<IJvArray> list;
    Util::Data::CreateJvArray(&list);
    for (int i = 0; i < 600; ++i) {
        Ref<IJvData> n;
        Util::Data::CreateJvData(&n);
        n->PutString(L"iid", L"70551436-19C4-4F25-BFC8-322D86AE1A9C");
        n->PutBinary(L"rect", rect, sizeof(rect));
        // The same 16 bytes go in as a binary and as 8 characters of text, so a reader that shared
        // values by their bytes alone would give one of them the wrong kind.
        n->PutBinary(L"asBytes", text, 16);
        n->PutStringLen(L"asText", text, 8);
        // The only value that differs between nodes; it shows that sharing the others does not
        // hand a node its neighbour's text.
        n->PutString(L"own", std::to_wstring(i).c_str());
        list->AddData(n);
    }
    root->PutArray(L"nodes", list);
    const std::vector<BYTE> bytes = Save(root);
    Ref<IJvData> back;
    Util::Data::CreateJvData(&back);
    ASSERT_EQ(S_OK, back->LoadBinary((DWORD)bytes.size(), bytes.data()));
    Ref<IJvArray> got;
    ASSERT_EQ(S_OK, back->GetArray(L"nodes", &got));
    ASSERT_EQ(600, got->GetCount());
    // Keep every third node alone, then read what it holds.
    std::vector<IJvData*> kept;
    // Takes 200 of the 600 nodes. Each GetData gives a reference that is held as a raw pointer and
    // released at the end of the checking loop.
    for (int i = 0; i < 600; i += 3) {
        IJvData* n = nullptr;
        ASSERT_EQ(S_OK, got->GetData(i, &n));
        kept.push_back(n);
    }
    // The list and the root are released by hand before anything is read, which drops the nodes
    // not kept. Setting the pointers to null stops the Ref destructors from releasing them a
    // second time.
    got.p->Release();
    got.p = nullptr;
    back.p->Release();
    back.p = nullptr;
    for (size_t k = 0; k < kept.size(); ++k) {
        IJvData* n = kept[k];
        LPCWSTR s = nullptr;
        int len = 0;
        ASSERT_EQ(S_OK, n->GetStringRef(L"iid", &s, &len));
        // Comparing with a bare pointer reads up to the terminator, so this also fails if the
        // shared text lost it.
        EXPECT_EQ(std::wstring(L"70551436-19C4-4F25-BFC8-322D86AE1A9C"), s);
        ASSERT_EQ(S_OK, n->GetStringRef(L"asText", &s, &len));
        EXPECT_EQ(8, len);
        EXPECT_EQ(std::wstring(text), s) << "the text ends with its terminator";
        DWORD type = 0;
        EXPECT_EQ(S_OK, n->GetType(L"asBytes", &type));
        EXPECT_EQ((DWORD)JVDT_BINARY, type);
        // Twice the size needed, so the 16 in cb must come from the stored value and not from the
        // room offered.
        BYTE out[32] = {};
        DWORD cb = 0;
        EXPECT_EQ(S_OK, n->GetBinary(L"asBytes", out, sizeof(out), &cb));
        EXPECT_EQ(16u, cb);
        EXPECT_EQ(0, memcmp(out, text, 16));
        EXPECT_EQ(S_OK, n->GetBinary(L"rect", out, sizeof(out), &cb));
        EXPECT_EQ(16u, cb);
        EXPECT_EQ(0, memcmp(out, rect, 16));
        ASSERT_EQ(S_OK, n->GetStringRef(L"own", &s, &len));
        // The kept node k is node 3k of the list: the sixth one, k = 5, must say "15".
        EXPECT_EQ(std::to_wstring(k * 3), s);
        n->Release();
    }
}

namespace {
// An output buffer of another implementation: it gets the saved bytes as a copy.
class VectorBuffer : public IJvBuffer {
public:
    // Public, so that the test can compare the result without going through the interface.
    std::vector<BYTE> bytes;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IJvBuffer) {
            *ppv = static_cast<IJvBuffer*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object lives on the test's stack and no Release may destroy
    // it. QueryInterface can therefore hand out the pointer without counting.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWORD STDMETHODCALLTYPE GetSize() override { return (DWORD)bytes.size(); }
    BYTE* STDMETHODCALLTYPE GetData() override { return bytes.empty() ? nullptr : bytes.data(); }
    HRESULT STDMETHODCALLTYPE SetSize(DWORD cb) override
    {
        bytes.resize(cb);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetData(const void* pv, DWORD cb) override
    {
        // Replaces whatever was there, unlike Append, which adds at the end.
        bytes.assign((const BYTE*)pv, (const BYTE*)pv + cb);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Append(const void* pv, DWORD cb) override
    {
        bytes.insert(bytes.end(), (const BYTE*)pv, (const BYTE*)pv + cb);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Empty() override
    {
        bytes.clear();
        return S_OK;
    }
    // Nothing to prepare, since the vector grows by itself whenever bytes arrive.
    HRESULT STDMETHODCALLTYPE Reserve(DWORD) override { return S_OK; }
};
} // namespace

// The saved block is handed to our own buffers and copied into any other; both hold the same bytes,
// and our buffer stays an ordinary buffer afterwards.
TEST(JvDataBinary, SaveHandsTheBytesToEitherKindOfBuffer)
{
    Ref<IJvData> d;
    Util::Data::CreateJvData(&d);
    FillAllTypes(d);
    std::vector<wchar_t> wide(5000, L'字');
    // 5000 characters are 10,000 bytes of text.
    d->PutStringLen(L"strLong", wide.data(), (int)wide.size()); // grows the block several times
    VectorBuffer foreign;
    ASSERT_EQ(S_OK, d->SaveBinary(&foreign));
    Ref<IJvBuffer> own;
    Util::Data::CreateJvBuffer(&own);
    // Old content that the save must replace; if it were kept, the size comparison with the other
    // buffer would fail.
    own->SetData("old", 3);
    ASSERT_EQ(S_OK, d->SaveBinary(own));
    ASSERT_EQ(foreign.bytes.size(), own->GetSize());
    EXPECT_EQ(0, memcmp(foreign.bytes.data(), own->GetData(), own->GetSize()));

    Ref<IJvData> back;
    Util::Data::CreateJvData(&back);
    ASSERT_EQ(S_OK, back->LoadBuffer(own));
    LPCWSTR text = nullptr;
    int length = 0;
    ASSERT_EQ(S_OK, back->GetStringRef(L"strLong", &text, &length));
    EXPECT_EQ(5000, length);
    // The last character, to show that the text is complete to its end.
    EXPECT_EQ(L'字', text[4999]);

    // The size is taken before appending, so the three new bytes must sit at saved to saved + 2,
    // with 'z' the last of them.
    DWORD saved = own->GetSize();
    EXPECT_EQ(S_OK, own->Append("xyz", 3));
    EXPECT_EQ(saved + 3, own->GetSize());
    EXPECT_EQ('z', own->GetData()[saved + 2]);
}
