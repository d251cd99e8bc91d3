/*
 * Turns a tree of nodes and arrays into one flat little-endian run of bytes and back. Saving
 * writes a short header, then walks the tree: Node and Array write a count and pass their children
 * to Value, which writes a type byte and a payload and calls back into Node or Array for nested
 * ones. Loading makes the same calls in the same order over a bounded cursor, so a change of
 * layout on one side needs its twin on the other. The bool results stop the walk, while hr in the
 * writer or reader holds the reason. The reader also keeps per-load tables that share repeated
 * names and values.
 */
#include "JvDataBinaryIO.h"

#include "atl/ComPtr.h"

#include <string.h>
#include <utility>
#include <vector>

#include "CJvBuffer.h"
#include "CJvDataArray.h"
#include "CJvDataNode.h"
#include "JvHeap.h"
#include "JvKey.h"
#include "jv/JvDataBinary.h"

namespace JvDataBinaryIO {
namespace {

// ---- writer

// Writes into one growing block of the process heap, which the output buffer adopts at the end.
class Writer {
public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { JvHeap::Free(m_p); }

    // A failure in Grow stays here and makes later writes do nothing, so U8, Text and the like
    // need no result of their own; Finish looks at it at the end.
    HRESULT hr = S_OK;

    void Bytes(const void* p, size_t n)
    {
        if (n == 0) return;
        if (BYTE* at = Grow(n)) memcpy(at, p, n);
    }
    void U8(BYTE v)
    {
        if (BYTE* at = Grow(1)) *at = v;
    }
    void U16(WORD v) { BYTE b[2] = {(BYTE)v, (BYTE)(v >> 8)}; Bytes(b, 2); }
    void U32(DWORD v) { BYTE b[4] = {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)}; Bytes(b, 4); }
    // UTF-16 units little-endian, as they lie in memory here.
    void Text(const wchar_t* p, size_t n)
    {
        static_assert(sizeof(wchar_t) == 2, "text is written as it lies in memory");
        // The count is in code units, not bytes: "ab" becomes 02 00 00 00 61 00 62 00.
        U32((DWORD)n);
        Bytes(p, n * sizeof(wchar_t));
    }
    size_t Size() const { return m_size; }
    // Gives the bytes to out: our own buffer adopts the block, any other one gets a copy.
    HRESULT HandTo(IJvBuffer* out);

    // In these three, false ends the walk at once, but true does not prove that the bytes were
    // stored: a failed Grow shows only in hr.
    bool Node(const CJvDataNode& node, int depth);
    bool Array(const CJvDataArray& array, int depth);
    bool Value(const JvValue& v, int depth);

private:
    // Room for n more bytes at the end; null (hr set) when the block cannot grow.
    BYTE* Grow(size_t n)
    {
        if (FAILED(hr)) return nullptr;
        // Written as a subtraction because m_size + n could wrap where size_t has 32 bits. m_size
        // never exceeds kMaxOutput, so the difference cannot go below zero.
        if (n > kMaxOutput - m_size) {
            hr = E_OUTOFMEMORY;
            return nullptr;
        }
        if (m_size + n > m_cap) {
            // Doubling keeps reallocations few: with 4000 bytes used in a 4096-byte block, 200
            // more need 4200 and the block grows to 8192. JvHeap refuses blocks above 1 GB, so
            // growth past that ends in E_OUTOFMEMORY before kMaxOutput is reached.
            size_t cap = m_cap < kFirstBlock ? kFirstBlock : m_cap;
            while (cap < m_size + n) cap = cap > kMaxOutput / 2 ? kMaxOutput : cap * 2;
            // The result goes to p first because a failed Realloc leaves the old block alive, and
            // m_p must still name it for the destructor to free.
            BYTE* p = (BYTE*)JvHeap::Realloc(m_p, cap);
            if (!p) {
                hr = E_OUTOFMEMORY;
                return nullptr;
            }
            m_p = p;
            m_cap = cap;
        }
        // Taken after the possible Realloc, which may move the block; a pointer from an earlier
        // Grow must not be used any more.
        BYTE* at = m_p + m_size;
        m_size += n;
        return at;
    }

    static const size_t kFirstBlock = 4096;
    static const size_t kMaxOutput = 0x7FFFFFF0u;
    BYTE* m_p = nullptr;
    size_t m_size = 0;
    size_t m_cap = 0;
};

HRESULT Writer::HandTo(IJvBuffer* out)
{
    if (CJvBuffer* own = CJvBuffer::FromInterface(out)) {
        own->Adopt(m_p, (DWORD)m_size, (DWORD)m_cap);
        // The buffer owns the block now; clearing m_p keeps the destructor from freeing it.
        m_p = nullptr;
        m_size = m_cap = 0;
        return S_OK;
    }
    return out->SetData(m_p, (DWORD)m_size);
}

bool Writer::Value(const JvValue& v, int depth)
{
    // The type goes first because the reader needs it to choose which payload to parse.
    U8(v.type);
    switch (v.type) {
    case JVDT_BOOL:
    case JVDT_DWORD:
    case JVDT_INT: U32(v.u); return true;
    case JVDT_CHAR:
    case JVDT_BYTE: U8((BYTE)v.u); return true;
    case JVDT_WORD: U16((WORD)v.u); return true;
    case JVDT_DOUBLE: {
        unsigned long long bits;
        // The double travels as its raw bits, low half first, so no precision is lost and -0.0
        // keeps its sign.
        memcpy(&bits, &v.d, 8);
        U32((DWORD)bits);
        U32((DWORD)(bits >> 32));
        return true;
    }
    case JVDT_GUID: {
        const GUID& g = *v.guid;
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        Bytes(g.Data4, 8);
        return true;
    }
    case JVDT_STRING:
    case JVDT_NAME: Text(v.Text(), v.TextLength()); return true;
    case JVDT_BINARY:
        U32(v.bytes->cb);
        Bytes(v.bytes->data, v.bytes->cb);
        return true;
    case JVDT_INTERFACE: {
        // A live object pointer means nothing outside this process, so it fails the whole save. A
        // null one is stored as its interface id and a zero byte, the only value the reader
        // accepts there.
        if (v.itf->unk) {
            hr = E_NOTIMPL;
            return false;
        }
        const GUID& g = v.itf->iid;
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        Bytes(g.Data4, 8);
        U8(0);
        return true;
    }
    // Nesting recurses on the call stack, so each container adds one to depth, and Node and Array
    // check it on entry.
    case JVDT_DATA: return Node(*v.node, depth + 1);
    case JVDT_ARRAY: return Array(*v.array, depth + 1);
    default:
        hr = E_UNEXPECTED;
        return false;
    }
}

bool Writer::Node(const CJvDataNode& node, int depth)
{
    // The reader has the same limit and also starts with the root at 1, so a tree that is too deep
    // fails here instead of giving bytes that could not be loaded.
    if (depth > JVDATA_BINARY_MAX_DEPTH) {
        hr = E_FAIL;
        return false;
    }
    U32((DWORD)node.Size());
    for (size_t i = 0; i < node.Size(); ++i) {
        const CJvDataNode::Entry& e = node.At(i);
        Text(e.key.data(), e.key.size());
        if (!Value(e.value, depth)) return false;
    }
    return true;
}

bool Writer::Array(const CJvDataArray& array, int depth)
{
    if (depth > JVDATA_BINARY_MAX_DEPTH) {
        hr = E_FAIL;
        return false;
    }
    U32((DWORD)array.Size());
    for (size_t i = 0; i < array.Size(); ++i)
        if (!Value(array.At(i), depth)) return false;
    return true;
}

// Nine bytes: signature (4), version (2), a reserved zero (2) and the kind of root (1).
void Header(Writer& w, char root)
{
    w.Bytes(JVDATA_BINARY_SIGNATURE, 4);
    w.U16(JVDATA_BINARY_VERSION);
    w.U16(0);
    w.U8((BYTE)root);
}

HRESULT Finish(Writer& w, bool ok, IJvBuffer* pOut)
{
    // Both signals count: ok can be true after a failed Grow, and hr can hold no error when ok is
    // false, which becomes E_FAIL. pOut is not touched before this check passes.
    if (!ok || FAILED(w.hr)) return FAILED(w.hr) ? w.hr : E_FAIL;
    return w.HandTo(pOut);
}

// ---- reader

// A hash of a run of bytes for the reader's per-load tables, four bytes a step (the bytes need not be
// aligned). A long run is hashed by its length and its two ends: the tables compare whole bytes anyway.
inline unsigned Rotl(unsigned x, int r) { return (x << r) | (x >> (32 - r)); }

inline unsigned HashWord(unsigned h, unsigned k)
{
    k = Rotl(k * 0xCC9E2D51u, 15) * 0x1B873593u;
    return Rotl(h ^ k, 13) * 5 + 0xE6546B64u;
}

unsigned SpanHash(const BYTE* p, DWORD cb, unsigned seed)
{
    const DWORD kEnd = 16;
    unsigned h = seed ^ cb;
    DWORD i = 0;
    // For 40 bytes the first loop reads 0 to 15, i jumps to 24 and the next loop reads 24 to 39,
    // so bytes 16 to 23 do not count. Runs of 32 bytes or fewer are hashed whole.
    if (cb > 2 * kEnd) {
        for (; i < kEnd; i += 4) {
            unsigned k;
            memcpy(&k, p + i, 4);
            h = HashWord(h, k);
        }
        i = cb - kEnd;
    }
    for (; i + 4 <= cb; i += 4) {
        unsigned k;
        memcpy(&k, p + i, 4);
        h = HashWord(h, k);
    }
    unsigned k = 0;
    // Up to three bytes may be left: for cb = 6, k becomes p[4] | p[5] << 8. With none left k
    // stays 0 and is mixed in all the same.
    for (int shift = 0; i < cb; ++i, shift += 8) k |= (unsigned)p[i] << shift;
    h = HashWord(h, k);
    // The closing shifts and multiplications carry high bits down, which matters because the
    // tables pick a bucket from the low 8 bits alone.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

// Whether cb bytes at a (aligned or not) equal those at b: inline, four bytes a step, for the short
// names and values the tables compare on every entry.
inline bool SameBytes(const void* a, const BYTE* b, DWORD cb)
{
    const BYTE* x = static_cast<const BYTE*>(a);
    DWORD i = 0;
    for (; i + 4 <= cb; i += 4) {
        unsigned u, v;
        memcpy(&u, x + i, 4);
        memcpy(&v, b + i, 4);
        if (u != v) return false;
    }
    for (; i < cb; ++i)
        if (x[i] != b[i]) return false;
    return true;
}

// A cursor over bytes that it neither copies nor owns; they must stay valid as long as it is in
// use. A read that would pass the end fails without moving the cursor.
class Reader {
public:
    Reader(const BYTE* p, DWORD cb) : m_p(p), m_left(cb) {}
    ~Reader()
    {
        // Each filled slot holds a reference of its own, apart from those of the loaded values, so
        // the values outlive the reader.
        for (Recent(&bucket)[kWays] : m_recent)
            for (Recent& r : bucket) JvBytesRelease(r.bytes);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    DWORD Left() const { return m_left; }
    bool Bytes(void* dst, DWORD n)
    {
        if (n > m_left) return false;
        if (n) memcpy(dst, m_p, n);
        m_p += n;
        m_left -= n;
        return true;
    }
    const BYTE* Take(DWORD n)
    {
        if (n > m_left) return nullptr;
        const BYTE* p = m_p;
        m_p += n;
        m_left -= n;
        return p;
    }
    bool U8(BYTE* v) { return Bytes(v, 1); }
    bool U16(WORD* v)
    {
        BYTE b[2];
        if (!Bytes(b, 2)) return false;
        *v = (WORD)(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(DWORD* v)
    {
        BYTE b[4];
        if (!Bytes(b, 4)) return false;
        *v = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
        return true;
    }
    bool Guid(GUID* g)
    {
        return U32(&g->Data1) && U16(&g->Data2) && U16(&g->Data3) && Bytes(g->Data4, 8);
    }
    // A string's code units, bounded by what is left; p is not aligned.
    bool TextSpan(const BYTE** p, DWORD* chars)
    {
        DWORD n;
        // Comparing with m_left / 2 also keeps n * 2 from wrapping: n = 0x80000001 would give 2 in
        // 32 bits and pass a check made after the multiplication.
        if (!U32(&n) || n > m_left / 2) return false;
        *p = Take(n * 2);
        *chars = n;
        return true;
    }

    bool Node(CJvDataNode& node, int depth);
    bool Array(CJvDataArray& array, int depth);
    bool Value(BYTE type, JvValue& v, int depth);

    // Bad data is the reason assumed for a false result. Code that fails for another cause, such
    // as lack of memory, must set hr before it returns.
    HRESULT hr = E_INVALIDARG;

private:
    // The key of the next entry. A name met before in this load is given the shared record found
    // then: markup repeats a few dozen names on every element, and the shared table takes a lock.
    bool Key(JvKey& key);

    // A short string or binary met before in this load is shared with the value that has it: markup
    // repeats its class ids, rectangles and texts on every element.
    bool BytesValue(BYTE type, const BYTE* p, DWORD cb, JvValue& v);

    // Both tables keep two per bucket, the last met first, so that two things met in turn that hash
    // alike do not push each other out on every element.
    static const size_t kBuckets = 256, kWays = 2;
    // Text and binary live in one table, so separate seeds make it unlikely that equal bytes of
    // the two kinds compete for a bucket.
    static const unsigned kTextSeed = 0x74787431u, kBinarySeed = 0x62696E31u, kNameSeed = 0x6E616D31u;
    // In bytes, so at most 48 code units of text; longer values skip the table.
    static const DWORD kLongestShared = 96;
    struct Recent {
        JvBytes* bytes = nullptr; // one reference held
        bool text = false;
    };
    Recent m_recent[kBuckets][kWays];
    const JvKeyRecord* m_names[kBuckets][kWays] = {}; // records of the shared table: never freed
    std::vector<wchar_t> m_keyText;               // an aligned copy of a name not met before
    const BYTE* m_p;
    DWORD m_left;
};

bool Reader::BytesValue(BYTE type, const BYTE* p, DWORD cb, JvValue& v)
{
    // JVDT_STRING and JVDT_NAME count as one kind here: a hit shares the bytes, while v still gets
    // the type that was read.
    const bool text = type != JVDT_BINARY;
    Recent* bucket = nullptr;
    if (cb <= kLongestShared) {
        bucket = m_recent[SpanHash(p, cb, text ? kTextSeed : kBinarySeed) & (kBuckets - 1)];
        for (size_t w = 0; w < kWays; ++w) {
            Recent& r = bucket[w];
            if (r.bytes && r.text == text && r.bytes->cb == cb && SameBytes(r.bytes->data, p, cb)) {
                v.ShareBytes(type, r.bytes);
                // The hit moves to the front, leaving the last slot as the next to be dropped.
                // This must follow ShareBytes, since r names the slot and would refer to the other
                // entry after the swap.
                if (w) std::swap(bucket[0], bucket[w]);
                return true;
            }
        }
    }
    if (!(text ? v.SetText(type, p, cb / 2) : v.SetBinary(p, cb))) {
        hr = E_OUTOFMEMORY;
        return false;
    }
    if (bucket) {
        // The last slot gives up its reference, the others move back one place and the new bytes
        // take slot 0. The shift copies pointers without changing counts, and the final hold pays
        // for slot 0, so each filled slot again owns exactly one reference.
        JvBytesRelease(bucket[kWays - 1].bytes);
        for (size_t w = kWays - 1; w > 0; --w) bucket[w] = bucket[w - 1];
        bucket[0].bytes = v.bytes;
        bucket[0].text = text;
        JvBytesHold(v.bytes);
    }
    return true;
}

bool Reader::Key(JvKey& key)
{
    const BYTE* p;
    DWORD n;
    if (!TextSpan(&p, &n)) return false;
    // The bucket comes from the raw, possibly unaligned bytes. JvHashKey, which the process-wide
    // table needs, runs only on a miss and on the aligned copy.
    const JvKeyRecord** bucket = m_names[SpanHash(p, n * 2, kNameSeed) & (kBuckets - 1)];
    for (size_t w = 0; w < kWays; ++w) {
        const JvKeyRecord* known = bucket[w];
        if (known && known->length == n && SameBytes(known->text, p, n * 2)) {
            key.AssignShared(known);
            if (w) std::swap(bucket[0], bucket[w]);
            return true;
        }
    }
    try {
        // The buffer only grows, so a later miss with a name no longer than an earlier one
        // allocates nothing here.
        if (m_keyText.size() < n) m_keyText.resize(n);
    } catch (...) {
        hr = E_OUTOFMEMORY;
        return false;
    }
    if (n) memcpy(m_keyText.data(), p, n * 2);
    if (!key.Assign(m_keyText.data(), n, JvHashKey(m_keyText.data(), n))) {
        hr = E_OUTOFMEMORY;
        return false;
    }
    // Only records of the shared table are remembered. One owned by its key is freed with the
    // entry and would leave a dangling pointer in m_names.
    if (const JvKeyRecord* shared = key.SharedRecord()) {
        for (size_t w = kWays - 1; w > 0; --w) bucket[w] = bucket[w - 1];
        bucket[0] = shared;
    }
    return true;
}

bool Reader::Value(BYTE type, JvValue& v, int depth)
{
    switch (type) {
    case JVDT_BOOL:
    case JVDT_DWORD:
    case JVDT_INT: {
        DWORD x;
        if (!U32(&x)) return false;
        v.SetScalar(type, x);
        return true;
    }
    case JVDT_CHAR:
    case JVDT_BYTE: {
        BYTE x;
        if (!U8(&x)) return false;
        v.SetScalar(type, x);
        return true;
    }
    case JVDT_WORD: {
        WORD x;
        if (!U16(&x)) return false;
        v.SetScalar(type, x);
        return true;
    }
    case JVDT_DOUBLE: {
        DWORD lo, hi;
        if (!U32(&lo) || !U32(&hi)) return false;
        unsigned long long bits = ((unsigned long long)hi << 32) | lo;
        double d;
        memcpy(&d, &bits, 8);
        v.SetDouble(d);
        return true;
    }
    case JVDT_GUID: {
        GUID g;
        if (!Guid(&g)) return false;
        if (!v.SetGuid(g)) { hr = E_OUTOFMEMORY; return false; }
        return true;
    }
    case JVDT_STRING:
    case JVDT_NAME: {
        const BYTE* p;
        DWORD n;
        if (!TextSpan(&p, &n)) return false;
        return BytesValue(type, p, n * 2, v);
    }
    case JVDT_BINARY: {
        DWORD n;
        // The length is in bytes here, unlike that of text, and once it is checked Take cannot
        // fail.
        if (!U32(&n) || n > Left()) return false;
        const BYTE* p = Take(n);
        return BytesValue(type, p, n, v);
    }
    case JVDT_INTERFACE: {
        GUID g;
        BYTE live;
        if (!Guid(&g) || !U8(&live) || live != 0) return false;
        if (!v.SetInterface(g, nullptr)) { hr = E_OUTOFMEMORY; return false; }
        return true;
    }
    case JVDT_DATA: {
        atl::CComPtr<CJvDataNode> n;
        n.Attach(CJvDataNode::Create());
        if (!n) { hr = E_OUTOFMEMORY; return false; }
        // The child is filled before v receives it, so after a failed parse the smart pointer
        // drops the partial subtree and v never refers to it.
        bool ok = Node(*n, depth + 1);
        if (ok) v.SetNode(n);
        return ok;
    }
    case JVDT_ARRAY: {
        atl::CComPtr<CJvDataArray> a;
        a.Attach(CJvDataArray::Create());
        if (!a) { hr = E_OUTOFMEMORY; return false; }
        bool ok = Array(*a, depth + 1);
        if (ok) v.SetArray(a);
        return ok;
    }
    // The length of an unknown type's payload is unknown too, so it cannot be skipped and the load
    // fails.
    default: return false;
    }
}

bool Reader::Node(CJvDataNode& node, int depth)
{
    if (depth > JVDATA_BINARY_MAX_DEPTH) return false;
    DWORD count;
    // the smallest entry: an empty key (4), a type (1) and a one-byte value
    if (!U32(&count) || count > Left() / 6) return false;
    // The check above bounds this reservation: with 60 bytes left at most 10 entries pass,
    // whatever the count field claims.
    node.Reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        JvKey key;
        if (!Key(key)) return false;
        BYTE type;
        if (!U8(&type)) return false;
        JvValue v;
        if (!Value(type, v, depth)) return false;
        const HRESULT added = node.AddNew(static_cast<JvKey&&>(key), static_cast<JvValue&&>(v));
        // S_FALSE is a success code that FAILED would let through, so it needs its own test; hr
        // keeps E_INVALIDARG.
        if (added == S_FALSE) return false; // the same key twice
        if (FAILED(added)) {
            hr = added;
            return false;
        }
    }
    return true;
}

bool Reader::Array(CJvDataArray& array, int depth)
{
    if (depth > JVDATA_BINARY_MAX_DEPTH) return false;
    DWORD count;
    // Elements have no key, so the smallest takes two bytes: a type and a one-byte value.
    if (!U32(&count) || count > Left() / 2) return false;
    array.Reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        BYTE type;
        if (!U8(&type)) return false;
        JvValue v;
        if (!Value(type, v, depth)) return false;
        if (!array.Append(static_cast<JvValue&&>(v))) {
            hr = E_OUTOFMEMORY;
            return false;
        }
    }
    return true;
}

// On success the cursor stands at the root's count, where Node or Array begins to read.
bool ReadHeader(Reader& r, char root)
{
    char sig[4];
    WORD version, reserved;
    BYTE kind;
    if (!r.Bytes(sig, 4) || memcmp(sig, JVDATA_BINARY_SIGNATURE, 4) != 0) return false;
    if (!r.U16(&version) || version != JVDATA_BINARY_VERSION) return false;
    if (!r.U16(&reserved) || reserved != 0) return false;
    if (!r.U8(&kind) || kind != (BYTE)root) return false;
    return true;
}

} // namespace

HRESULT SaveNode(const CJvDataNode& node, IJvBuffer* pOut)
{
    // Declared outside the try block; its destructor frees the block on each way out that did not
    // hand it over.
    Writer w;
    try {
        Header(w, JVDATA_BINARY_ROOT_NODE);
        bool ok = w.Node(node, 1);
        return Finish(w, ok, pOut);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT SaveArray(const CJvDataArray& array, IJvBuffer* pOut)
{
    Writer w;
    try {
        Header(w, JVDATA_BINARY_ROOT_ARRAY);
        bool ok = w.Array(array, 1);
        return Finish(w, ok, pOut);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT LoadNode(const BYTE* p, DWORD cb, CJvDataNode& node)
{
    Reader r(p, cb);
    if (!ReadHeader(r, JVDATA_BINARY_ROOT_NODE)) return E_INVALIDARG;
    if (!r.Node(node, 1)) return r.hr;
    // Leftover bytes mean that the input is not exactly one tree, so a load that parsed well still
    // fails.
    return r.Left() == 0 ? S_OK : E_INVALIDARG;
}

HRESULT LoadArray(const BYTE* p, DWORD cb, CJvDataArray& array)
{
    Reader r(p, cb);
    if (!ReadHeader(r, JVDATA_BINARY_ROOT_ARRAY)) return E_INVALIDARG;
    if (!r.Array(array, 1)) return r.hr;
    return r.Left() == 0 ? S_OK : E_INVALIDARG;
}

} // namespace JvDataBinaryIO
