// CMap: a hash map, and the named maps built on it (CMapStringToPtr, CMapPtrToPtr, ...).
//
// Keys are compared exactly (strings case-sensitively). Iteration with GetStartPosition and
// GetNextAssoc visits the entries in the order their keys were first inserted; removing an entry
// does not disturb the order of the others. The hash table grows as needed; InitHashTable and the
// block size of the constructor only size the first table.
#pragma once

#include "mfc/CString.h"

// Stores key and value pairs in nodes that sit in two structures at once: a bucket chain for
// finding a key and a doubly linked list for insertion order. The MfcHashKey overloads turn a key
// into a number, Find and RemoveKey follow the one chain it selects, and Insert adds to both
// structures, growing the table first when needed. Iteration and Rehash follow the order list
// alone. Text is hashed by content, with null treated as empty, so a lookup by plain pointer
// reaches the entry stored under an equal string object.
inline UINT MfcHashKey(const wchar_t* key)
{
    UINT h = 2166136261u;
    if (key)
        for (; *key; ++key)
            h = (h ^ UINT(*key)) * 16777619u;
    return h;
}
// The cast to unsigned char prevents sign extension: byte 0xE9 enters as 233, not as 0xFFFFFFE9.
// Plain ASCII text thus hashes the same as its wide form.
inline UINT MfcHashKey(const char* key)
{
    UINT h = 2166136261u;
    if (key)
        for (; *key; ++key)
            h = (h ^ UINT(static_cast<unsigned char>(*key))) * 16777619u;
    return h;
}
inline UINT MfcHashKey(const CStringW& key)
{
    return MfcHashKey(key.GetString());
}
inline UINT MfcHashKey(const CStringA& key)
{
    return MfcHashKey(key.GetString());
}
// Hashes the address, not what it points to; const char* and const wchar_t* arguments go to the
// text overloads instead. Aligned addresses end in zero bits, so the value shifted by four is
// mixed in: 0x1230 gives 0x123 ^ 0x1230 = 0x1313.
template <class K> inline UINT MfcHashKey(K* key)
{
    UINT_PTR v = reinterpret_cast<UINT_PTR>(key);
    return UINT(v >> 4) ^ UINT(v);
}
inline UINT MfcHashKey(UINT_PTR key)
{
    return UINT(key >> 4) ^ UINT(key);
}
inline UINT MfcHashKey(WORD key)
{
    // The cast selects the UINT_PTR overload; without it the call would resolve to this function
    // again.
    return MfcHashKey(UINT_PTR(key));
}
inline UINT MfcHashKey(DWORD key)
{
    return MfcHashKey(UINT_PTR(key));
}
inline UINT MfcHashKey(int key)
{
    return MfcHashKey(UINT_PTR(key));
}

// ARG_KEY must hash and compare consistently with KEY, since entries are stored as one and looked
// up as the other.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap
{
public:
    struct CPair
    {
        // Constant because the node's bucket follows from the key; an entry whose key changed
        // could no longer be found.
        const KEY key;
        VALUE value;

    protected:
        // value() zero-initialises plain types, so a key first touched through operator[] reads as
        // null or 0.
        CPair(ARG_KEY k) : key(k), value() {}
    };

private:
    struct CAssoc : CPair
    {
        explicit CAssoc(ARG_KEY k) : CPair(k) {}
        CAssoc* pNextInBucket = nullptr;
        CAssoc* pNextOrder = nullptr;
        CAssoc* pPrevOrder = nullptr;
        // The full hash, before the modulo, lets Rehash place the node in a table of a different
        // size without reading the key.
        UINT nHash = 0;
    };

public:
    // No table is allocated yet; m_nBuckets is the size the first Insert will use.
    explicit CMap(INT_PTR nBlockSize = 10)
        : m_ppBuckets(nullptr), m_nBuckets(17), m_nCount(0), m_pFirst(nullptr), m_pLast(nullptr)
    {
        (void)nBlockSize;
    }
    virtual ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nBuckets; }
    void InitHashTable(UINT nHashSize, BOOL = TRUE)
    {
        // A new size would leave existing entries in the wrong chains, so a map with entries
        // ignores the call.
        if (m_nCount == 0 && nHashSize > 0)
        {
            delete[] m_ppBuckets;
            m_ppBuckets = nullptr;
            m_nBuckets = nHashSize;
        }
    }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        CAssoc* p = Find(key, MfcHashKey(key));
        if (!p)
            return FALSE;
        rValue = p->value;
        return TRUE;
    }
    const CPair* PLookup(ARG_KEY key) const { return Find(key, MfcHashKey(key)); }
    CPair* PLookup(ARG_KEY key) { return Find(key, MfcHashKey(key)); }
    // Inserts a missing key, so use Lookup or PLookup just to test for one. The reference stays
    // valid until that entry is removed, since growth relinks nodes without moving them.
    VALUE& operator[](ARG_KEY key)
    {
        UINT h = MfcHashKey(key);
        CAssoc* p = Find(key, h);
        if (!p)
            p = Insert(key, h);
        return p->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (!m_ppBuckets)
            return FALSE;
        UINT h = MfcHashKey(key);
        // pp addresses the link that leads to p, either the bucket head or the previous node's
        // pNextInBucket, so one assignment unlinks the node in both cases.
        CAssoc** pp = &m_ppBuckets[h % m_nBuckets];
        for (CAssoc* p = *pp; p; pp = &p->pNextInBucket, p = *pp)
        {
            if (p->nHash == h && p->key == key)
            {
                *pp = p->pNextInBucket;
                if (p->pPrevOrder)
                    p->pPrevOrder->pNextOrder = p->pNextOrder;
                else
                    m_pFirst = p->pNextOrder;
                if (p->pNextOrder)
                    p->pNextOrder->pPrevOrder = p->pPrevOrder;
                else
                    m_pLast = p->pPrevOrder;
                delete p;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        CAssoc* p = m_pFirst;
        while (p)
        {
            CAssoc* n = p->pNextOrder;
            delete p;
            p = n;
        }
        // m_nBuckets keeps its value, so the next Insert allocates a table of the size reached
        // before.
        delete[] m_ppBuckets;
        m_ppBuckets = nullptr;
        m_pFirst = m_pLast = nullptr;
        m_nCount = 0;
    }

    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(m_pFirst); }
    void GetNextAssoc(POSITION& rPos, KEY& rKey, VALUE& rValue) const
    {
        CAssoc* p = reinterpret_cast<CAssoc*>(rPos);
        ASSERT(p);
        if (!p)
            return;
        rKey = p->key;
        rValue = p->value;
        // The position is already on the next entry, or null after the last, so the key just
        // returned may be removed during the walk.
        rPos = reinterpret_cast<POSITION>(p->pNextOrder);
    }
    const CPair* PGetFirstAssoc() const { return m_pFirst; }
    CPair* PGetFirstAssoc() { return m_pFirst; }
    const CPair* PGetNextAssoc(const CPair* p) const
    {
        // p must come from this map: its pairs are created as CAssoc nodes, which is what makes
        // the downcast valid.
        return p ? static_cast<const CAssoc*>(p)->pNextOrder : nullptr;
    }
    CPair* PGetNextAssoc(const CPair* p) { return p ? static_cast<const CAssoc*>(p)->pNextOrder : nullptr; }

private:
    CAssoc* Find(ARG_KEY key, UINT h) const
    {
        if (!m_ppBuckets)
            return nullptr;
        // Comparing the stored hashes first spares the key comparison when two different hashes
        // share a bucket.
        for (CAssoc* p = m_ppBuckets[h % m_nBuckets]; p; p = p->pNextInBucket)
            if (p->nHash == h && p->key == key)
                return p;
        return nullptr;
    }
    CAssoc* Insert(ARG_KEY key, UINT h)
    {
        // Growth must come before the bucket is chosen below, as it changes m_nBuckets. With 17
        // buckets, the 35th key finds m_nCount at 34 and enlarges the table to 35.
        if (!m_ppBuckets)
            Rehash(m_nBuckets);
        else if (UINT_PTR(m_nCount) >= UINT_PTR(m_nBuckets) * 2)
            Rehash(m_nBuckets * 2 + 1);
        CAssoc* p = new CAssoc(key);
        p->nHash = h;
        CAssoc*& b = m_ppBuckets[h % m_nBuckets];
        p->pNextInBucket = b;
        b = p;
        p->pPrevOrder = m_pLast;
        if (m_pLast)
            m_pLast->pNextOrder = p;
        else
            m_pFirst = p;
        m_pLast = p;
        ++m_nCount;
        return p;
    }
    void Rehash(UINT n)
    {
        CAssoc** nb = new CAssoc*[n]();
        // The order list reaches each entry once, and only the bucket links are rewritten.
        for (CAssoc* p = m_pFirst; p; p = p->pNextOrder)
        {
            CAssoc*& b = nb[p->nHash % n];
            p->pNextInBucket = b;
            b = p;
        }
        delete[] m_ppBuckets;
        m_ppBuckets = nb;
        m_nBuckets = n;
    }

    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    CAssoc** m_ppBuckets;
    UINT m_nBuckets;
    INT_PTR m_nCount;
    CAssoc* m_pFirst;
    CAssoc* m_pLast;
};

class CObject;

// Copies the key text but holds only the pointer value, and never deletes what it points to.
class CMapStringToPtr : public CMap<CString, LPCWSTR, void*, void*>
{
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapStringToOb : public CMap<CString, LPCWSTR, CObject*, CObject*>
{
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
// Both key and value text are copied; SetAt with a null value stores empty text.
class CMapStringToString : public CMap<CString, LPCWSTR, CString, LPCWSTR>
{
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*>
{
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD>
{
public:
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*>
{
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
