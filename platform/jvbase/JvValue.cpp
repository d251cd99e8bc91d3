/*
 * Stores, converts and copies one tagged value: type tells which member of the union is live, and
 * Clear uses it to release what the value owns. The setters here obtain the new content before
 * they call Clear, so a failed allocation leaves the old value in place and an argument may come
 * from the value being replaced. Text and binaries live in counted JvBytes blocks that are not
 * changed after NewBytes fills them, which lets CopyFrom share them. Nodes and arrays are copied
 * deeply, with a depth limit.
 */
#include "JvValue.h"

#include "atl/ComPtr.h"

#include <string.h>
#include <wchar.h>
#include <math.h>
#include <stdlib.h>

#include "CJvDataArray.h"
#include "CJvDataNode.h"
#include "JvHeap.h"
#include "jv/JvDataBinary.h"
#include "jv/JvUtil.h"

JvValue& JvValue::operator=(JvValue&& o) noexcept
{
    if (this != &o) {
        Clear();
        type = o.type;
        // d spans all eight bytes of the union, so this moves whichever member is live. Emptying o
        // afterwards keeps its destructor from releasing the same content.
        d = o.d;
        o.type = JVDT_NONE;
        o.d = 0;
    }
    return *this;
}

void JvValue::Clear()
{
    switch (type) {
    case JVDT_GUID: JvHeap::Free(guid); break;
    case JVDT_STRING:
    case JVDT_NAME:
    case JVDT_BINARY: JvBytesRelease(bytes); break;
    case JVDT_INTERFACE:
        if (itf) {
            // The JvItf block exists even when the interface stored in it is null, so the two are
            // tested separately.
            if (itf->unk) itf->unk->Release();
            JvHeap::Free(itf);
        }
        break;
    case JVDT_DATA: if (node) node->Release(); break;
    case JVDT_ARRAY: if (array) array->Release(); break;
    default: break;
    }
    // Back to the empty state, so a second Clear, or the destructor after it, releases nothing
    // twice.
    type = JVDT_NONE;
    d = 0;
}

bool JvValue::SetGuid(const GUID& g)
{
    GUID* p = (GUID*)JvHeap::Alloc(sizeof(GUID));
    if (!p) return false;
    *p = g;
    Clear();
    type = JVDT_GUID;
    guid = p;
    return true;
}

void JvBytesHold(JvBytes* b)
{
    if (b) InterlockedIncrement(&b->refs);
}

void JvBytesRelease(JvBytes* b)
{
    // The decrement is atomic and its result is tested directly, so exactly one of several threads
    // letting go sees zero and frees the block.
    if (b && InterlockedDecrement(&b->refs) == 0) JvHeap::Free(b);
}

static JvBytes* NewBytes(const void* p, DWORD cb, DWORD extra)
{
    // The cap keeps header, cb and extra from wrapping a 32-bit size.
    if (cb > 0x3FFFFFF0u) return nullptr;
    // The header takes 8 bytes, so a text of three characters needs 8 + 6 + 2 = 16. cb records 6,
    // without the terminator, and TextLength gives 6 / 2 = 3.
    JvBytes* b = (JvBytes*)JvHeap::Alloc(offsetof(JvBytes, data) + cb + extra);
    if (!b) return nullptr;
    b->refs = 1;
    b->cb = cb;
    if (cb) memcpy(b->data, p, cb);
    memset(b->data + cb, 0, extra);
    return b;
}

bool JvValue::SetText(BYTE t, const void* p, DWORD chars)
{
    // Checked before doubling, which could wrap: 0x80000000 characters would come out as 0 bytes.
    if (chars > 0x1FFFFFF0u) return false;
    JvBytes* b = NewBytes(p, chars * 2, 2);
    if (!b) return false;
    Clear();
    type = t;
    bytes = b;
    return true;
}

bool JvValue::SetBinary(const void* p, DWORD cb)
{
    // A null p makes an empty binary whatever cb says. It still gets a block, with cb 0.
    JvBytes* b = NewBytes(p, p ? cb : 0, 0);
    if (!b) return false;
    Clear();
    type = JVDT_BINARY;
    bytes = b;
    return true;
}

void JvValue::ShareBytes(BYTE t, JvBytes* b)
{
    // Hold first: if b is the block this value already has, Clear could otherwise free it as the
    // last holder. SetNode and SetArray take their reference before Clear for the same reason.
    JvBytesHold(b);
    Clear();
    type = t;
    bytes = b;
}

bool JvValue::SetInterface(REFIID iid, IUnknown* unk)
{
    JvItf* p = (JvItf*)JvHeap::Alloc(sizeof(JvItf));
    if (!p) return false;
    p->iid = iid;
    p->unk = unk;
    if (unk) unk->AddRef();
    Clear();
    type = JVDT_INTERFACE;
    itf = p;
    return true;
}

void JvValue::SetNode(CJvDataNode* n)
{
    n->AddRef();
    Clear();
    type = JVDT_DATA;
    node = n;
}

void JvValue::SetArray(CJvDataArray* a)
{
    a->AddRef();
    Clear();
    type = JVDT_ARRAY;
    array = a;
}

namespace JvValueUtil {

// A whole text that is one number: optional blanks, sign, decimal digits or 0x hex digits, or (for the
// double form) a decimal fraction with exponent; blanks after it.
bool ParseNumber(const wchar_t* p, DWORD n, long long* outInt, double* outDouble, bool* isInt)
{
    // Blanks count towards the 64 characters. The copy gives the scans below a terminator to stop
    // at, whatever follows p[n - 1].
    if (n == 0 || n > 64) return false;
    wchar_t buf[72];
    memcpy(buf, p, n * sizeof(wchar_t));
    buf[n] = 0;
    if (wcslen(buf) != n) return false;  // embedded zero
    const wchar_t* s = buf;
    while (*s == L' ' || *s == L'\t') ++s;
    const wchar_t* e = buf + n;
    while (e > s && (e[-1] == L' ' || e[-1] == L'\t')) --e;
    if (e == s) return false;
    *(wchar_t*)e = 0;
    const wchar_t* q = s;
    bool neg = false;
    if (*q == L'+' || *q == L'-') { neg = *q == L'-'; ++q; }
    if (q[0] == L'0' && (q[1] == L'x' || q[1] == L'X')) {
        q += 2;
        if (!*q) return false;
        unsigned long long v = 0;
        for (; *q; ++q) {
            int dgt;
            if (*q >= L'0' && *q <= L'9') dgt = *q - L'0';
            else if (*q >= L'a' && *q <= L'f') dgt = *q - L'a' + 10;
            else if (*q >= L'A' && *q <= L'F') dgt = *q - L'A' + 10;
            else return false;
            // Any higher and the next multiplication by 16 would push bits out at the top. Sixteen
            // digits still fit: 0xFFFFFFFFFFFFFFFF is accepted and comes out as -1.
            if (v > 0x0FFFFFFFFFFFFFFFull) return false;
            v = v * 16 + (unsigned)dgt;
        }
        long long r = neg ? -(long long)v : (long long)v;
        *outInt = r;
        *outDouble = (double)r;
        *isInt = true;
        return true;
    }
    bool digits = false, allDigits = true;
    for (const wchar_t* t = q; *t; ++t) {
        if (*t >= L'0' && *t <= L'9') digits = true;
        else allDigits = false;
    }
    // A text without a single digit, such as "-" or "inf", is refused here, before wcstod could
    // accept the latter.
    if (!digits) return false;
    if (allDigits) {
        unsigned long long v = 0;
        for (; *q; ++q) {
            if (v > 922337203685477580ull) return false;
            v = v * 10 + (unsigned)(*q - L'0');
        }
        long long r = neg ? -(long long)v : (long long)v;
        *outInt = r;
        *outDouble = (double)r;
        *isInt = true;
        return true;
    }
    wchar_t* end = nullptr;
    // Starts at s, not q, so that wcstod applies the sign itself. "1e3" comes this way too and is
    // reported as a double, not as an integer.
    double dv = wcstod(s, &end);
    if (!end || *end) return false;
    // Text such as "1e999" overflows to infinity and is refused.
    if (!isfinite(dv)) return false;
    *outDouble = dv;
    *outInt = (long long)dv;
    *isInt = false;
    return true;
}

} // namespace JvValueUtil

bool JvValue::ToInt64(long long* out) const
{
    switch (type) {
    case JVDT_BOOL:
    // Going through int brings the sign back: a stored 0xFFFFFFFF reads as -1 here, but as
    // 4294967295 when the type is JVDT_DWORD.
    case JVDT_INT: *out = (int)u; return true;
    case JVDT_CHAR: *out = (signed char)(BYTE)u; return true;
    case JVDT_BYTE: *out = (BYTE)u; return true;
    case JVDT_WORD: *out = (WORD)u; return true;
    case JVDT_DWORD: *out = (DWORD)u; return true;
    case JVDT_DOUBLE:
        // 9.2e18 lies just below 2^63, about 9.223e18, so the cast that follows stays in range.
        // The fraction is cut off: 2.9 gives 2.
        if (!isfinite(d) || d > 9.2e18 || d < -9.2e18) return false;
        *out = (long long)d;
        return true;
    case JVDT_BINARY:
        if (bytes && bytes->cb == 4) {
            int v;
            memcpy(&v, bytes->data, 4);
            *out = v;
            return true;
        }
        return false;
    case JVDT_STRING: {
        long long i;
        double dd;
        bool isInt;
        // integer getters take integer text only ("2.5" is not an int)
        if (!JvValueUtil::ParseNumber(Text(), TextLength(), &i, &dd, &isInt) || !isInt) return false;
        *out = i;
        return true;
    }
    default: return false;
    }
}

bool JvValue::ToBool(BOOL* out) const
{
    if (type == JVDT_BOOL) {
        *out = (BOOL)u;
        return true;
    }
    if (type == JVDT_STRING) {
        const wchar_t* t = Text();
        // The length test keeps out a text that continues after an embedded zero, which _wcsicmp
        // alone would not see.
        if (TextLength() == 4 && _wcsicmp(t, L"true") == 0) { *out = TRUE; return true; }
        if (TextLength() == 5 && _wcsicmp(t, L"false") == 0) { *out = FALSE; return true; }
    }
    // Other types, and text holding an integer, are true when not zero: "0" is false, "7" is true,
    // "2.5" is refused.
    long long v;
    if (!ToInt64(&v)) return false;
    *out = v != 0;
    return true;
}

bool JvValue::ToDouble(double* out) const
{
    if (type == JVDT_DOUBLE) {
        *out = d;
        return true;
    }
    // Text is parsed here and not through ToInt64, which would refuse a fraction such as "2.5".
    if (type == JVDT_STRING) {
        long long i;
        double dd;
        bool isInt;
        if (!JvValueUtil::ParseNumber(Text(), TextLength(), &i, &dd, &isInt)) return false;
        *out = isInt ? (double)i : dd;
        return true;
    }
    long long v;
    if (!ToInt64(&v)) return false;
    *out = (double)v;
    return true;
}

bool JvValue::ToGuid(GUID* out) const
{
    if (type == JVDT_GUID) {
        *out = *guid;
        return true;
    }
    if (type == JVDT_STRING && TextLength() < 64) {
        GUID g;
        if (SUCCEEDED(Util::Com::GuidFromString(Text(), &g))) {
            *out = g;
            return true;
        }
    }
    return false;
}

bool JvValue::CopyFrom(const JvValue& src, int depth)
{
    switch (src.type) {
    case JVDT_NONE: Clear(); return true;
    case JVDT_DOUBLE: SetDouble(src.d); return true;
    case JVDT_GUID: return SetGuid(*src.guid);
    case JVDT_STRING:
    case JVDT_NAME:
    case JVDT_BINARY:
        // A value without a block reads as empty, so the copy gets an empty block of its own.
        if (!src.bytes) return src.type == JVDT_BINARY ? SetBinary(nullptr, 0) : SetText(src.type, L"", 0);
        ShareBytes(src.type, src.bytes); // never changed once made
        return true;
    case JVDT_INTERFACE: return SetInterface(src.itf->iid, src.itf->unk);
    case JVDT_DATA: {
        if (depth >= JVDATA_BINARY_MAX_DEPTH) return false;
        atl::CComPtr<CJvDataNode> n;
        n.Attach(CJvDataNode::Create());
        if (!n) return false;
        // The new node is filled completely before SetNode stores it, so a failure further down
        // leaves this value as it was. SetNode adds its own reference, and n gives up the one from
        // Create when it goes out of scope.
        bool ok = n->CopyContentFrom(*src.node, depth + 1);
        if (ok) SetNode(n);
        return ok;
    }
    case JVDT_ARRAY: {
        if (depth >= JVDATA_BINARY_MAX_DEPTH) return false;
        atl::CComPtr<CJvDataArray> a;
        a.Attach(CJvDataArray::Create());
        if (!a) return false;
        bool ok = a->AppendCopiesOf(*src.array, depth + 1);
        if (ok) SetArray(a);
        return ok;
    }
    // What remains lives in the 32 bits of u, so type and u are the whole value.
    default: SetScalar(src.type, src.u); return true;
    }
}
