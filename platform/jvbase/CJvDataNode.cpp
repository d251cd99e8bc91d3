/*
 * Implements a COM dictionary of named, typed values. Entries stay in the order they were added; a
 * lookup first asks m_keyFilter, which can rule a name out cheaply, and then scans the entries or,
 * in bigger nodes, the hash table m_index of entry positions. Putters build a value with
 * JvValueAccess and store it through PutValue, Set and Push. The entries, filter and index
 * describe the same content, so code that changes the keys must bring all three into line. Copy,
 * merge and move work on whole nodes, and JvDataBinaryIO turns nodes into bytes and back.
 */
#include "CJvDataNode.h"

#include "atl/ComPtr.h"

#include <string.h>
#include <wchar.h>
#include <new>

#include "CJvDataArray.h"
#include "CJvTypedValue.h"
#include "JvDataBinaryIO.h"
#include "JvValueAccess.h"
#include "jv/JvDataBinary.h"

namespace {

// {6F1C0B53-2B1E-4C55-9F0E-3A9D8E1B7C21}: asks an object whether it is this library's node.
const IID IID_JvDataNodeImpl = {0x6F1C0B53, 0x2B1E, 0x4C55, {0x9F, 0x0E, 0x3A, 0x9D, 0x8E, 0x1B, 0x7C, 0x21}};

// Up to this many entries are compared one by one; with more, Push and RebuildIndex keep a hash
// table.
const size_t kLinearLimit = 8;

// Stops the build when a new field or padding would make each stored entry bigger.
static_assert(sizeof(CJvDataNode::Entry) == 16, "an entry is its name's pointer and a packed value");

size_t KeyLen(LPCWSTR p) { return wcslen(p); }

} // namespace

namespace {
const unsigned kHashStart = 2166136261u;
// The product wraps at 32 bits. Find runs these steps itself and must agree with JvHashKey, or
// names stored under one hash would be looked up under another.
inline unsigned HashStep(unsigned h, wchar_t c) { return (h ^ (unsigned)c) * 16777619u; }
} // namespace

unsigned JvHashKey(const wchar_t* p, size_t n)
{
    unsigned h = kHashStart;
    for (size_t i = 0; i < n; ++i) h = HashStep(h, p[i]);
    return h;
}

CJvDataNode* CJvDataNode::Create()
{
    return new (std::nothrow) CJvDataNode();
}

namespace {
// Another DLL with its own copy of this class answers the same private IID; the tag tells them apart.
const char g_moduleTag = 0;
}

CJvDataNode::CJvDataNode() : m_refs(1), m_module(&g_moduleTag), m_keyFilter(0) {}
CJvDataNode::~CJvDataNode() {}

CJvDataNode* CJvDataNode::FromInterface(IUnknown* p)
{
    if (!p) return nullptr;
    void* impl = nullptr;
    if (FAILED(p->QueryInterface(IID_JvDataNodeImpl, &impl)) || !impl) return nullptr;
    CJvDataNode* n = static_cast<CJvDataNode*>(impl);
    n->Release();  // the answer is borrowed: the caller's interface keeps the object alive
    // An object from another module's copy of the class is refused, as its layout and allocator
    // may differ from ours.
    return n->m_module == &g_moduleTag ? n : nullptr;
}

HRESULT CJvDataNode::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IJvDataRead || riid == IID_IJvData) {
        *ppv = static_cast<IJvData*>(this);
    } else if (riid == IID_JvDataNodeImpl) {
        *ppv = this;
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CJvDataNode::AddRef() { return (ULONG)InterlockedIncrement(&m_refs); }

ULONG CJvDataNode::Release()
{
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return (ULONG)n;
}

// ---- lookup

int CJvDataNode::IndexOf(const wchar_t* name, size_t len, unsigned hash) const
{
    // A no from the filter is final, because the bits of each stored key were added to it. A yes
    // may be mistaken, so Scan still compares names.
    if (!JvKeyFilterMayHold(m_keyFilter, JvKeyFilterBits(name, len))) return -1;
    return Scan(name, len, hash);
}

int CJvDataNode::Scan(const wchar_t* name, size_t len, unsigned hash) const
{
    // No table means a short list, or one whose table could not be allocated; both are searched in
    // order.
    if (m_index.empty()) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            if (e.key.Equals(name, len, hash)) return (int)i;
        }
        return -1;
    }
    size_t mask = m_index.size() - 1;
    // Open addressing with linear probing. In a table of 16 a hash ending in hex F starts at slot
    // 15 and, if another name sits there, goes on at slot 0. A slot of -1 ends the search, so the
    // table must always have a free one; keeping it at most half full sees to that.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        int i = m_index[slot];
        if (i < 0) return -1;
        const Entry& e = m_entries[(size_t)i];
        if (e.key.Equals(name, len, hash)) return i;
    }
}

void CJvDataNode::RebuildKeyFilter()
{
    JvKeyFilter filter = 0;
    // Different names can share bits, so the bits of one removed name can't simply be cleared; the
    // filter is put together again from the keys that remain.
    for (const Entry& e : m_entries) filter |= JvKeyFilterBits(e.key.data(), e.key.size());
    m_keyFilter = filter;
}

void CJvDataNode::RebuildIndex()
{
    if (m_entries.size() <= kLinearLimit) {
        // Swapping with an empty vector gives the memory back, which clear() would not, and an
        // empty m_index is what sends Scan down the list.
        std::vector<int>().swap(m_index);
        return;
    }
    // A power of two, so that the mask can replace a division, and at least twice the entry count:
    // 9 entries need 18 and get 32, 17 need 34 and get 64.
    size_t cap = 16;
    while (cap < m_entries.size() * 2) cap *= 2;
    m_index.assign(cap, -1);
    size_t mask = cap - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        size_t slot = m_entries[i].key.hash() & mask;
        while (m_index[slot] >= 0) slot = (slot + 1) & mask;
        m_index[slot] = (int)i;
    }
}

// For names that come with a length and need no terminator. The pointer leads into m_entries, so
// it is good only until the node changes.
const JvValue* CJvDataNode::FindN(const wchar_t* name, size_t len) const
{
    int i = IndexOf(name, len, JvHashKey(name, len));
    return i < 0 ? nullptr : &m_entries[(size_t)i].value;
}

const JvValue* CJvDataNode::Find(LPCWSTR name) const
{
    if (!name) return nullptr;
    // Most names asked are not there: the filter answers most of them before any pass over the name,
    // the rest get the length and the hash in one pass.
    if (!JvKeyFilterMayHold(m_keyFilter, JvKeyFilterBits(name))) return nullptr;
    unsigned h = kHashStart;
    const wchar_t* p = name;
    for (; *p; ++p) h = HashStep(h, *p);
    int i = Scan(name, (size_t)(p - name), h); // the filter passed above
    return i < 0 ? nullptr : &m_entries[(size_t)i].value;
}

// A known name keeps its position and its key and only gets the new value; an unknown one goes to
// the end. False means that memory ran out.
bool CJvDataNode::Set(const wchar_t* name, size_t len, JvValue&& v)
{
    unsigned h = JvHashKey(name, len);
    int i = IndexOf(name, len, h);
    if (i >= 0) {
        // the old value goes after the node holds the new one (its release may call back into us)
        JvValue old = static_cast<JvValue&&>(m_entries[(size_t)i].value);
        m_entries[(size_t)i].value = static_cast<JvValue&&>(v);
        return true;
    }
    JvKey key;
    if (!key.Assign(name, len, h)) return false;
    return Push(static_cast<JvKey&&>(key), static_cast<JvValue&&>(v));
}

// A name already present gives S_FALSE and leaves key and v unmoved. SUCCEEDED is true for that
// too, so callers who care must compare with S_OK.
HRESULT CJvDataNode::AddNew(JvKey&& key, JvValue&& v)
{
    if (IndexOf(key.data(), key.size(), key.hash()) >= 0) return S_FALSE;
    return Push(static_cast<JvKey&&>(key), static_cast<JvValue&&>(v)) ? S_OK : E_OUTOFMEMORY;
}

// Does not look for duplicates: the caller must have found the name missing, or the node would
// hold it twice.
bool CJvDataNode::Push(JvKey&& key, JvValue&& v)
{
    // Read now, because the key is moved away below.
    const unsigned h = key.hash();
    try {
        Entry e;
        e.key = static_cast<JvKey&&>(key);
        e.value = static_cast<JvValue&&>(v);
        m_entries.push_back(static_cast<Entry&&>(e));
    } catch (...) {
        return false;
    }
    // The parameter is empty by now, so the bits come from the stored key. Without them IndexOf
    // would deny a name that is there.
    const JvKey& added = m_entries.back().key;
    m_keyFilter |= JvKeyFilterBits(added.data(), added.size());
    size_t n = m_entries.size();
    if (n > kLinearLimit) {
        // Rebuild when there is no table yet or it would be more than half full: entry 9 creates
        // 32 slots, entry 16 still fits, entry 17 makes it 64. After a failed rebuild m_index is
        // empty, so the next Push tries again.
        if (m_index.empty() || n * 2 > m_index.size()) {
            try {
                RebuildIndex();
            } catch (...) {
                std::vector<int>().swap(m_index); // linear search still finds everything
            }
        } else {
            size_t mask = m_index.size() - 1;
            size_t slot = h & mask;
            while (m_index[slot] >= 0) slot = (slot + 1) & mask;
            // The table stores positions in m_entries, not pointers, so it survives the vector
            // moving its storage.
            m_index[slot] = (int)(n - 1);
        }
    }
    return true;
}

// False stands both for a name already there and for lack of memory.
bool CJvDataNode::AddUnique(const wchar_t* name, size_t len, JvValue&& v)
{
    if (IndexOf(name, len, JvHashKey(name, len)) >= 0) return false;
    return Set(name, len, static_cast<JvValue&&>(v));
}

void CJvDataNode::Reserve(size_t n)
{
    try { m_entries.reserve(n); } catch (...) {}
}

void CJvDataNode::Swap(CJvDataNode& other)
{
    m_entries.swap(other.m_entries);
    // Index and filter describe the entries and must travel with them; the reference counts stay
    // behind with their objects.
    m_index.swap(other.m_index);
    JvKeyFilter filter = m_keyFilter;
    m_keyFilter = other.m_keyFilter;
    other.m_keyFilter = filter;
}

HRESULT CJvDataNode::PutValue(LPCWSTR name, HRESULT made, JvValue& v)
{
    // The error of the Make* call comes first, so a value that could not be built never touches
    // the node.
    if (FAILED(made)) return made;
    if (!name) return E_INVALIDARG;
    return Set(name, KeyLen(name), static_cast<JvValue&&>(v)) ? S_OK : E_OUTOFMEMORY;
}

// ---- keys

int CJvDataNode::GetCount() { return (int)m_entries.size(); }

HRESULT CJvDataNode::GetNameAt(int index, BSTR* pName)
{
    if (!pName) return E_POINTER;
    if (index < 0 || (size_t)index >= m_entries.size()) return E_INVALIDARG;
    const JvKey& k = m_entries[(size_t)index].key;
    // A copy of the name that the caller must free with SysFreeString.
    BSTR b = SysAllocStringLen(k.data(), (UINT)k.size());
    if (!b) return E_OUTOFMEMORY;
    *pName = b;
    return S_OK;
}

HRESULT CJvDataNode::GetNameRefAt(int index, LPCWSTR* ppName)
{
    if (!ppName) return E_POINTER;
    // Unlike GetNameAt this lends the node's own text, which the caller must not free or use after
    // the node changes.
    if (index < 0 || (size_t)index >= m_entries.size()) return E_INVALIDARG;
    *ppName = m_entries[(size_t)index].key.c_str();
    return S_OK;
}

HRESULT CJvDataNode::GetType(LPCWSTR name, DWORD* pType) { return JvValueAccess::GetType(Find(name), pType); }

HRESULT CJvDataNode::GetTypeAt(int index, DWORD* pType)
{
    if (!pType) return E_POINTER;
    // Here the output is set even on failure, so a caller who ignores the result sees JVDT_NONE.
    if (index < 0 || (size_t)index >= m_entries.size()) {
        *pType = JVDT_NONE;
        return E_INVALIDARG;
    }
    *pType = m_entries[(size_t)index].value.type;
    return S_OK;
}

// Three answers: S_OK for the same type, S_FALSE for another type, E_FAIL for a missing name.
// SUCCEEDED alone does not tell the first two apart.
HRESULT CJvDataNode::CheckType(LPCWSTR name, DWORD type)
{
    const JvValue* v = Find(name);
    if (!v) return E_FAIL;
    return v->type == type ? S_OK : S_FALSE;
}

// A null name counts as missing, because Find answers null for it.
BOOL CJvDataNode::HasKey(LPCWSTR name) { return Find(name) != nullptr; }

// ---- getters

HRESULT CJvDataNode::GetBOOL(LPCWSTR name, BOOL* pValue) { return JvValueAccess::GetBool(Find(name), pValue); }
HRESULT CJvDataNode::GetChar(LPCWSTR name, char* pValue) { return JvValueAccess::GetIntegral(Find(name), pValue); }
HRESULT CJvDataNode::GetByte(LPCWSTR name, BYTE* pValue) { return JvValueAccess::GetIntegral(Find(name), pValue); }
HRESULT CJvDataNode::GetWORD(LPCWSTR name, WORD* pValue) { return JvValueAccess::GetIntegral(Find(name), pValue); }
HRESULT CJvDataNode::GetDWORD(LPCWSTR name, DWORD* pValue) { return JvValueAccess::GetIntegral(Find(name), pValue); }
HRESULT CJvDataNode::GetInt(LPCWSTR name, int* pValue) { return JvValueAccess::GetIntegral(Find(name), pValue); }
HRESULT CJvDataNode::GetDouble(LPCWSTR name, double* pValue) { return JvValueAccess::GetDouble(Find(name), pValue); }
HRESULT CJvDataNode::GetGUID(LPCWSTR name, GUID* pValue) { return JvValueAccess::GetGuid(Find(name), pValue); }
HRESULT CJvDataNode::GetString(LPCWSTR name, BSTR* pValue) { return JvValueAccess::GetString(Find(name), pValue); }

HRESULT CJvDataNode::GetStringRef(LPCWSTR name, LPCWSTR* ppValue, int* pLength)
{
    return JvValueAccess::GetStringRef(Find(name), ppValue, pLength);
}

HRESULT CJvDataNode::GetBuffer(LPCWSTR name, IJvBuffer** ppBuffer, DWORD* pFlags)
{
    return JvValueAccess::GetBuffer(Find(name), ppBuffer, pFlags);
}

HRESULT CJvDataNode::GetBinary(LPCWSTR name, void* pDest, DWORD cbDest, DWORD* pcbValue)
{
    const JvValue* v = Find(name);
    if (!v || v->type != JVDT_BINARY) return E_FAIL;
    DWORD cb = v->bytes ? v->bytes->cb : 0;
    // Copies what fits and still reports the full size: 10 bytes into room for 4 copies 4, sets
    // *pcbValue to 10 and returns S_OK. Callers must compare the sizes, or pass a null pDest first
    // to ask how much is needed.
    if (pDest && cbDest && cb) memcpy(pDest, v->bytes->data, cb < cbDest ? cb : cbDest);
    if (pcbValue) *pcbValue = cb;
    return S_OK;
}

HRESULT CJvDataNode::GetTypedValue(LPCWSTR name, IJvTypedValue** ppValue)
{
    if (!ppValue) return E_POINTER;
    const JvValue* v = Find(name);
    if (!v) return E_FAIL;
    if (v->type == JVDT_BINARY) return Util::Data::CreateJvTypedValue(v->bytes->data, v->bytes->cb, ppValue);
    // Depends on the numeric order of the JVDT_ codes: a type placed between these two would be
    // treated as a whole number too.
    if (v->type >= JVDT_BOOL && v->type <= JVDT_INT) {
        long long i;
        if (!v->ToInt64(&i)) return E_FAIL;
        return Util::Data::CreateJvEnumValue((int)i, ppValue);
    }
    return E_FAIL;
}

HRESULT CJvDataNode::GetInterface(LPCWSTR name, REFIID riid, void** ppv)
{
    return JvValueAccess::GetInterface(Find(name), riid, ppv);
}

HRESULT CJvDataNode::GetInterfaceIID(LPCWSTR name, IID* pIID)
{
    if (!pIID) return E_POINTER;
    const JvValue* v = Find(name);
    if (!v || v->type != JVDT_INTERFACE) return E_FAIL;
    *pIID = v->itf->iid;
    return S_OK;
}

HRESULT CJvDataNode::GetData(LPCWSTR name, IJvData** ppData) { return JvValueAccess::GetData(Find(name), ppData); }
HRESULT CJvDataNode::GetArray(LPCWSTR name, IJvArray** ppArray) { return JvValueAccess::GetArray(Find(name), ppArray); }

// ---- whole node

bool CJvDataNode::CopyContentFrom(const CJvDataNode& src, int depth)
{
    // Copying onto itself would only replace each value with its own copy.
    if (&src == this) return true;
    for (size_t i = 0; i < src.m_entries.size(); ++i) {
        const Entry& e = src.m_entries[i];
        JvValue v;
        if (!v.CopyFrom(e.value, depth)) return false;
        // Names the target already has are overwritten and its other names stay. A failure
        // part-way leaves the entries copied so far.
        if (!Set(e.key.data(), e.key.size(), static_cast<JvValue&&>(v))) return false;
    }
    return true;
}

// Existing values win, and only nested nodes present on both sides are merged further. Merging
// a=2, b={x=5, y=6}, c=3 into a=1, b={x=1} gives a=1, b={x=1, y=6}, c=3.
bool CJvDataNode::MergeContentFrom(const CJvDataNode& src, int depth)
{
    if (&src == this) return true;
    // Bounds the recursion, and with it the stack. Nodes nested this deep on both sides make the
    // whole merge fail, though what was added before stays.
    if (depth >= JVDATA_BINARY_MAX_DEPTH) return false;
    for (size_t i = 0; i < src.m_entries.size(); ++i) {
        const Entry& e = src.m_entries[i];
        // The key's stored hash is used again, so the name is not hashed a second time.
        int at = IndexOf(e.key.data(), e.key.size(), e.key.hash());
        if (at >= 0) {
            JvValue& mine = m_entries[(size_t)at].value;
            if (mine.type == JVDT_DATA && e.value.type == JVDT_DATA) {
                // Changes the nested node in place instead of replacing it.
                if (!mine.node->MergeContentFrom(*e.value.node, depth + 1)) return false;
            }
            continue;
        }
        JvValue v;
        if (!v.CopyFrom(e.value, depth)) return false;
        if (!Set(e.key.data(), e.key.size(), static_cast<JvValue&&>(v))) return false;
    }
    return true;
}

bool CJvDataNode::MoveContentTo(CJvDataNode& dest)
{
    if (&dest == this) return true;
    bool ok = true;
    for (size_t i = 0; i < m_entries.size() && ok; ++i) {
        Entry& e = m_entries[i];
        // Hands over the value itself without a deep copy; a value of the same name in dest is
        // replaced.
        ok = dest.Set(e.key.data(), e.key.size(), static_cast<JvValue&&>(e.value));
    }
    // Runs after a failure as well, when some values have already left. This node therefore ends
    // up empty either way, and on false the values not yet moved are released.
    RemoveAll();
    return ok;
}

HRESULT CJvDataNode::CopyTo(IJvData* pDest)
{
    CJvDataNode* d = FromInterface(pDest);
    // Null gives E_POINTER, a node of another library or module E_NOINTERFACE. The copy needs
    // direct access to the target's entries, which only our own class offers.
    if (!d) return pDest ? E_NOINTERFACE : E_POINTER;
    return d->CopyContentFrom(*this, 0) ? S_OK : E_FAIL;
}

HRESULT CJvDataNode::MergeInto(IJvData* pDest)
{
    CJvDataNode* d = FromInterface(pDest);
    if (!d) return pDest ? E_NOINTERFACE : E_POINTER;
    // This node is the source and stays as it is; the target keeps its own value where both have a
    // name.
    return d->MergeContentFrom(*this, 0) ? S_OK : E_FAIL;
}

HRESULT CJvDataNode::SaveBinary(IJvBuffer* pOut)
{
    if (!pOut) return E_POINTER;
    return JvDataBinaryIO::SaveNode(*this, pOut);
}

// ---- putters

HRESULT CJvDataNode::PutBOOL(LPCWSTR name, BOOL value) { JvValue v; return PutValue(name, JvValueAccess::MakeScalar(v, JVDT_BOOL, (DWORD)value), v); }
// Through BYTE so that a negative char is not sign-extended: -1 is passed as 0xFF, not 0xFFFFFFFF.
HRESULT CJvDataNode::PutChar(LPCWSTR name, char value) { JvValue v; return PutValue(name, JvValueAccess::MakeScalar(v, JVDT_CHAR, (BYTE)value), v); }
HRESULT CJvDataNode::PutByte(LPCWSTR name, BYTE value) { JvValue v; return PutValue(name, JvValueAccess::MakeScalar(v, JVDT_BYTE, value), v); }
HRESULT CJvDataNode::PutWORD(LPCWSTR name, WORD value) { JvValue v; return PutValue(name, JvValueAccess::MakeScalar(v, JVDT_WORD, value), v); }
HRESULT CJvDataNode::PutDWORD(LPCWSTR name, DWORD value) { JvValue v; return PutValue(name, JvValueAccess::MakeScalar(v, JVDT_DWORD, value), v); }
HRESULT CJvDataNode::PutInt(LPCWSTR name, int value) { JvValue v; return PutValue(name, JvValueAccess::MakeScalar(v, JVDT_INT, (DWORD)value), v); }
HRESULT CJvDataNode::PutDouble(LPCWSTR name, double value) { JvValue v; return PutValue(name, JvValueAccess::MakeDouble(v, value), v); }
HRESULT CJvDataNode::PutGUID(LPCWSTR name, REFGUID value) { JvValue v; return PutValue(name, JvValueAccess::MakeGuid(v, value), v); }

HRESULT CJvDataNode::PutString(LPCWSTR name, LPCWSTR value)
{
    // A null value is passed on as null with length 0, which PutStringLen accepts.
    return PutStringLen(name, value, value ? (int)wcslen(value) : 0);
}

HRESULT CJvDataNode::PutStringLen(LPCWSTR name, LPCWSTR value, int length)
{
    // Must come before the cast to DWORD below, where a length of -1 would turn into 4294967295.
    if (length < 0 || (!value && length > 0)) return E_INVALIDARG;
    JvValue v;
    return PutValue(name, JvValueAccess::MakeText(v, JVDT_STRING, value, (DWORD)length), v);
}

HRESULT CJvDataNode::PutName(LPCWSTR name, LPCWSTR value)
{
    JvValue v;
    return PutValue(name, JvValueAccess::MakeText(v, JVDT_NAME, value), v);
}

HRESULT CJvDataNode::PutBuffer(LPCWSTR name, IJvBuffer* pBuffer)
{
    JvValue v;
    // A null buffer is no error: the name gets an empty binary value, whereas PutTypedValue
    // refuses null.
    bool ok = pBuffer ? v.SetBinary(pBuffer->GetData(), pBuffer->GetSize()) : v.SetBinary(nullptr, 0);
    return PutValue(name, ok ? S_OK : E_OUTOFMEMORY, v);
}

HRESULT CJvDataNode::PutBinary(LPCWSTR name, const void* pv, DWORD cb)
{
    JvValue v;
    return PutValue(name, JvValueAccess::MakeBinary(v, pv, cb), v);
}

HRESULT CJvDataNode::PutTypedValue(LPCWSTR name, IJvTypedValue* pValue)
{
    if (!pValue) return E_INVALIDARG;
    // Stored as plain binary, so GetType reports no separate kind for it; GetTypedValue builds the
    // object again from the bytes.
    return PutBinary(name, pValue->GetBytes(), pValue->GetSize());
}

HRESULT CJvDataNode::PutInterface(LPCWSTR name, REFIID riid, IUnknown* pUnk)
{
    JvValue v;
    return PutValue(name, JvValueAccess::MakeInterface(v, riid, pUnk), v);
}

HRESULT CJvDataNode::PutData(LPCWSTR name, IJvData* pData)
{
    JvValue v;
    return PutValue(name, JvValueAccess::MakeNode(v, pData, this), v);
}

HRESULT CJvDataNode::PutArray(LPCWSTR name, IJvArray* pArray)
{
    JvValue v;
    return PutValue(name, JvValueAccess::MakeArray(v, pArray, this), v);
}

HRESULT CJvDataNode::Remove(LPCWSTR name, DWORD type)
{
    if (!name) return E_INVALIDARG;
    size_t len = KeyLen(name);
    int i = IndexOf(name, len, JvHashKey(name, len));
    if (i < 0) return E_FAIL;
    // JVDT_NONE removes the name whatever its type. A wrong type gives the same E_FAIL as a
    // missing name, and nothing is removed.
    if (type != JVDT_NONE && m_entries[(size_t)i].value.type != type) return E_FAIL;
    JvValue old = static_cast<JvValue&&>(m_entries[(size_t)i].value); // released once the node is consistent
    m_entries.erase(m_entries.begin() + i);
    RebuildKeyFilter();
    try {
        // The erase moved each later entry down by one, so the positions in the table are out of
        // date. If 8 or fewer entries remain, the table is dropped.
        RebuildIndex();
    } catch (...) {
        std::vector<int>().swap(m_index);
    }
    return S_OK;
}

HRESULT CJvDataNode::RemoveAll()
{
    Entries old;
    // The node is already empty, with filter and index reset, when old releases the values at
    // return, so a callback from a release can't meet a half-cleared node.
    old.swap(m_entries);
    std::vector<int>().swap(m_index);
    m_keyFilter = 0;
    return S_OK;
}

namespace Util {
namespace Data {

const JvKeyFilter* GetKeyFilter(IJvDataRead* node)
{
    // Takes no reference, so the caller must keep the node alive while using the filter. Null
    // means the node is not ours and must be asked by name.
    CJvDataNode* own = CJvDataNode::FromInterface(node);
    return own ? own->KeyFilter() : nullptr;
}

} // namespace Data
} // namespace Util

HRESULT CJvDataNode::LoadBinary(DWORD cb, const BYTE* pBytes)
{
    if (!pBytes && cb) return E_POINTER;
    atl::CComPtr<CJvDataNode> tmp;
    tmp.Attach(Create());
    if (!tmp) return E_OUTOFMEMORY;
    HRESULT hr = JvDataBinaryIO::LoadNode(pBytes, cb, *tmp);
    // Reached only when all the bytes were read, so a failed load keeps the present content. The
    // old entries go to tmp and are released with it.
    if (SUCCEEDED(hr)) Swap(*tmp);
    return hr;
}

HRESULT CJvDataNode::LoadBuffer(IJvBuffer* pBuffer)
{
    if (!pBuffer) return E_POINTER;
    // An empty CJvBuffer gives size 0 and a null pointer, a pair that LoadBinary lets through.
    return LoadBinary(pBuffer->GetSize(), pBuffer->GetData());
}
