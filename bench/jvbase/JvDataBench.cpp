// Data-tree figures: typed put/get of 1,000,000 values and the binary round trip of a 10,000-node tree,
// whose save is set against a plain length-prefixed writer of the same data (ratio, median of runs).
// Run by hand under Wine: wine jvbase_bench.exe
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "jv/JvData.h"

namespace {

// Runs three independent workloads, each of which creates its own data objects, reads the clock
// between phases, prints its figures and releases what it made. The first two write values and
// read them back by key, one over many small nodes and one over a single huge node. The third
// saves and loads a whole tree, and repeats the save beside a hand-written writer fed from a
// parallel copy of the data. Report turns a phase's seconds into a total and a cost per operation,
// so its count must match the operations really done in that phase.
void Report(const char* what, double seconds, double count)
{
    printf("%-52s %9.1f ms  %8.1f ns/op\n", what, seconds * 1000.0, seconds * 1e9 / count);
}

// 1,000 nodes of 1,000 values each: int, DWORD, string, double and BOOL in turn.
int MixedPutGet()
{
    const int kNodes = 1000, kKeys = 1000;
    // Key texts are formatted before the clock starts, so the loops time the nodes alone. The
    // longest, key999, fits in 16 characters with its terminator.
    std::vector<std::vector<wchar_t>> keys(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        keys[k].resize(16);
        swprintf(keys[k].data(), 16, L"key%d", k);
    }
    std::vector<IJvData*> nodes(kNodes);
    for (auto& n : nodes) Util::Data::CreateJvData(&n);

    double t0 = BenchNow();
    for (int n = 0; n < kNodes; ++n) {
        IJvData* d = nodes[n];
        for (int k = 0; k < kKeys; ++k) {
            const wchar_t* key = keys[k].data();
            // The key's index picks the type: k = 7 gives 2, a string. Each node gets 200 values
            // of each type.
            switch (k % 5) {
            case 0: d->PutInt(key, k); break;
            case 1: d->PutDWORD(key, (DWORD)k); break;
            case 2: d->PutString(key, L"value text"); break;
            case 3: d->PutDouble(key, k * 0.5); break;
            default: d->PutBOOL(key, k & 1); break;
            }
        }
    }
    double t1 = BenchNow();
    // Takes in something from each value read, so that the reads have a use; only its lowest bit
    // leaves the function.
    long long sum = 0;
    for (int n = 0; n < kNodes; ++n) {
        IJvData* d = nodes[n];
        for (int k = 0; k < kKeys; ++k) {
            const wchar_t* key = keys[k].data();
            // Must choose the types exactly as the put loop does, or a key is read as a type it
            // was not stored as.
            switch (k % 5) {
            case 0: { int v; d->GetInt(key, &v); sum += v; break; }
            case 1: { DWORD v; d->GetDWORD(key, &v); sum += v; break; }
            // The string is lent with its length, so nothing is freed here, unlike the BSTR pass
            // below.
            case 2: { LPCWSTR s; int len; d->GetStringRef(key, &s, &len); sum += len; break; }
            case 3: { double v; d->GetDouble(key, &v); sum += (long long)v; break; }
            default: { BOOL v; d->GetBOOL(key, &v); sum += v; break; }
            }
        }
    }
    double t2 = BenchNow();
    // strings handed out as BSTR, as most callers take them
    for (int n = 0; n < kNodes; n += 5) {
        IJvData* d = nodes[n];
        for (int k = 2; k < kKeys; k += 5) {
            BSTR b = nullptr;
            d->GetString(keys[k].data(), &b);
            sum += SysStringLen(b);
            // The caller owns each BSTR, so freeing it is part of the timed cost.
            SysFreeString(b);
        }
    }
    double t3 = BenchNow();
    for (auto n : nodes) n->Release();
    double t4 = BenchNow();
    Report("put 1,000,000 mixed values (1,000 nodes x 1,000)", t1 - t0, 1e6);
    Report("get 1,000,000 mixed values", t2 - t1, 1e6);
    Report("get 40,000 strings as BSTR", t3 - t2, 40000);
    Report("release 1,000 nodes", t4 - t3, 1000);
    return (int)(sum & 1);
}

// One node with 1,000,000 int keys (the hashed lookup at scale).
int FlatPutGet()
{
    const int kKeys = 1000000;
    IJvData* d = nullptr;
    Util::Data::CreateJvData(&d);
    wchar_t key[16];
    double t0 = BenchNow();
    for (int k = 0; k < kKeys; ++k) {
        // The text is formatted inside both timed loops, as one buffer serves all keys; k999999
        // fits with room to spare.
        swprintf(key, 16, L"k%d", k);
        d->PutInt(key, k);
    }
    double t1 = BenchNow();
    // Needs 64 bits: the values 0 to 999,999 add up to 499,999,500,000.
    long long sum = 0;
    for (int k = 0; k < kKeys; ++k) {
        swprintf(key, 16, L"k%d", k);
        int v = 0;
        d->GetInt(key, &v);
        sum += v;
    }
    double t2 = BenchNow();
    d->Release();
    Report("put 1,000,000 ints into one node (incl. key text)", t1 - t0, kKeys);
    Report("get 1,000,000 ints from one node (incl. key text)", t2 - t1, kKeys);
    return (int)(sum & 1);
}

// The tree's data as plain records, and a writer that puts each key and value behind its length into
// one byte vector and copies it into the output buffer: what the binary save is measured against.
struct PlainLeaf {
    int index;
    DWORD version;
    std::wstring guid;
    BOOL selected;
};
struct PlainGroup {
    int group;
    std::wstring name;
    std::vector<PlainLeaf> leaves;
};

// Appends only and never resets, so each save needs a new writer, and growing the vector is part
// of the measured cost.
class PlainWriter {
public:
    std::vector<BYTE> out;
    void U32(DWORD v) { Bytes(&v, 4); }
    void Bytes(const void* p, size_t n) { out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n); }
    void Text(const wchar_t* p, size_t n)
    {
        // The length counts characters while the bytes are twice that, with no terminator: a
        // two-character name takes 4 + 4 = 8 bytes.
        U32((DWORD)n);
        Bytes(p, n * 2);
    }
    void Key(const wchar_t* key, BYTE type)
    {
        // Length, characters, then one type byte: nGroup takes 4 + 12 + 1 = 17 bytes.
        Text(key, wcslen(key));
        Bytes(&type, 1);
    }
};

void SavePlain(const std::vector<PlainGroup>& groups, IJvBuffer* buf)
{
    PlainWriter w;
    w.U32(1);
    w.Key(L"groups", 12);
    w.U32((DWORD)groups.size());
    for (const PlainGroup& g : groups) {
        // Number of keys that follow for this group, as the 1 above is for the root and the 4
        // below for a leaf. Adding a key means raising its count.
        w.U32(3);
        w.Key(L"nGroup", 3);
        w.U32((DWORD)g.group);
        w.Key(L"strName", 8);
        w.Text(g.name.data(), g.name.size());
        w.Key(L"leaves", 12);
        w.U32((DWORD)g.leaves.size());
        for (const PlainLeaf& l : g.leaves) {
            w.U32(4);
            w.Key(L"nIndex", 3);
            w.U32((DWORD)l.index);
            w.Key(L"dwVersion", 2);
            w.U32(l.version);
            w.Key(L"strPACKAGE_GUID", 8);
            w.Text(l.guid.data(), l.guid.size());
            w.Key(L"bSelected", 1);
            w.U32((DWORD)l.selected);
        }
    }
    buf->SetData(w.out.data(), (DWORD)w.out.size());
}

// 10,000 nodes: 100 groups of 100 nodes (root + 100 + 9,900 leaves = 10,001), 4 values per node.
int BinaryRoundTrip()
{
    IJvData* root = nullptr;
    Util::Data::CreateJvData(&root);
    IJvArray* groups = nullptr;
    Util::Data::CreateJvArray(&groups);
    // Filled in step with the tree, value for value. A change to one must be made to the other, or
    // the ratio compares different data.
    std::vector<PlainGroup> plain;
    // Starts at one for the root, which no loop below counts.
    int made = 1;
    for (int g = 0; g < 100; ++g) {
        plain.push_back({g, L"分组", {}});
        for (int l = 0; l < 99; ++l)
            plain.back().leaves.push_back({l, 0x01020304, L"{8856F961-340A-11D0-A96B-00C04FD705A2}", l & 1});
        IJvData* group = nullptr;
        Util::Data::CreateJvData(&group);
        group->PutInt(L"nGroup", g);
        group->PutString(L"strName", L"分组");
        IJvArray* leaves = nullptr;
        Util::Data::CreateJvArray(&leaves);
        for (int l = 0; l < 99; ++l) {
            IJvData* leaf = nullptr;
            Util::Data::CreateJvData(&leaf);
            leaf->PutInt(L"nIndex", l);
            leaf->PutDWORD(L"dwVersion", 0x01020304);
            leaf->PutString(L"strPACKAGE_GUID", L"{8856F961-340A-11D0-A96B-00C04FD705A2}");
            leaf->PutBOOL(L"bSelected", l & 1);
            leaves->AddData(leaf);
            // The creating reference is given back as soon as the array has the leaf; the groups
            // and both arrays are handed over in the same way.
            leaf->Release();
            ++made;
        }
        group->PutArray(L"leaves", leaves);
        leaves->Release();
        groups->AddData(group);
        group->Release();
        ++made;
    }
    root->PutArray(L"groups", groups);
    groups->Release();

    IJvBuffer* buf = nullptr;
    Util::Data::CreateJvBuffer(&buf);
    const int kRounds = 20;
    double t0 = BenchNow();
    // Must come before the loads, which read what these saves leave in buf.
    for (int i = 0; i < kRounds; ++i) root->SaveBinary(buf);
    double t1 = BenchNow();
    int ok = 0;
    for (int i = 0; i < kRounds; ++i) {
        IJvData* back = nullptr;
        Util::Data::CreateJvData(&back);
        // Each load goes into a new, empty node. Only the success of the call is counted; the
        // loaded values are not compared with the tree.
        ok += SUCCEEDED(back->LoadBuffer(buf));
        back->Release();
    }
    double t2 = BenchNow();
    printf("tree of %d nodes: %lu bytes in binary form\n", made, (unsigned long)buf->GetSize());
    {
        const int kRuns = 7;
        std::vector<double> save, ref, ratio;
        IJvBuffer* other = nullptr;
        Util::Data::CreateJvBuffer(&other);
        // Both writers run back to back within each run, so a slow spell of the machine tends to
        // affect both. The ratio is taken per run and its median printed, which need not equal the
        // ratio of the two medians.
        for (int r = 0; r < kRuns; ++r) {
            double a = BenchNow();
            for (int i = 0; i < kRounds; ++i) root->SaveBinary(buf);
            double b = BenchNow();
            for (int i = 0; i < kRounds; ++i) SavePlain(plain, other);
            double c = BenchNow();
            save.push_back((b - a) / kRounds);
            ref.push_back((c - b) / kRounds);
            ratio.push_back((b - a) / (c - b));
        }
        printf("binary save against a length-prefixed writer (%lu bytes), median of %d runs of %d:\n",
               (unsigned long)other->GetSize(), kRuns, kRounds);
        printf("| writer | ms per save |\n|---|---|\n| SaveBinary | %.3f |\n| length-prefixed | %.3f |\n",
               BenchMedian(save) * 1e3, BenchMedian(ref) * 1e3);
        printf("| ratio | %.2f |\n", BenchMedian(ratio));
        other->Release();
    }
    // Divided by rounds and then by nodes: a mean save of 10 ms would show as about 1,000 ns for
    // each of the 10,001 nodes.
    Report("save 10,000-node tree (mean of 20)", (t1 - t0) / kRounds, made);
    Report("load 10,000-node tree (mean of 20, incl. release)", (t2 - t1) / kRounds, made);
    buf->Release();
    root->Release();
    return ok == kRounds ? 0 : 1;
}

} // namespace

// Only the round trip decides the exit code. The first two functions return the parity of their
// sums in bit 0, and the final shift drops it: parity 1 with a failed load gives 3 >> 1 = 1, and
// with good loads 1 >> 1 = 0.
int main()
{
    int r = MixedPutGet();
    r |= FlatPutGet();
    r |= BinaryRoundTrip() << 1;
    return r >> 1;
}
