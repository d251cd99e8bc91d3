// CArray: a growable array indexed from 0, and the named arrays built on it.
// Indexes outside the array are the caller's fault (ASSERT); GetAt/operator[] then give a default
// value instead of reading out of bounds, SetAt ignores the write.
#pragma once

#include "mfc/CString.h"
#include <vector>

// Keeps its elements in one std::vector and puts signed indexes and forgiving bounds rules in
// front of it. Plain reads and writes ask Valid whether the index exists, and GetAt falls back to
// the spare element from Dummy when it does not. SetAtGrow and InsertAt instead enlarge the vector
// for an index past the end. Pointers and references into the array must not be kept across a call
// that changes its size.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray
{
public:
    CArray() : m_nGrowBy(0) {}
    virtual ~CArray() = default;

    INT_PTR GetSize() const { return INT_PTR(m_v.size()); }
    INT_PTR GetCount() const { return INT_PTR(m_v.size()); }
    BOOL IsEmpty() const { return m_v.empty(); }
    INT_PTR GetUpperBound() const { return INT_PTR(m_v.size()) - 1; }
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        m_v.resize(nNewSize < 0 ? 0 : size_t(nNewSize));
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }

    const TYPE& GetAt(INT_PTR i) const { return Valid(i) ? m_v[size_t(i)] : Dummy(); }
    TYPE& GetAt(INT_PTR i) { return Valid(i) ? m_v[size_t(i)] : Dummy(); }
    void SetAt(INT_PTR i, ARG_TYPE e)
    {
        if (Valid(i))
            m_v[size_t(i)] = e;
    }
    const TYPE& ElementAt(INT_PTR i) const { return GetAt(i); }
    TYPE& ElementAt(INT_PTR i) { return GetAt(i); }
    const TYPE* GetData() const { return m_v.empty() ? nullptr : m_v.data(); }
    TYPE* GetData() { return m_v.empty() ? nullptr : m_v.data(); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }

    void SetAtGrow(INT_PTR i, ARG_TYPE e)
    {
        if (i < 0)
            return;
        // The copy comes first because e may refer to an element of this array, which the resize
        // can move. With 3 elements, index 5 grows the array to 6 and leaves 3 and 4 at default
        // values.
        TYPE copy(e);
        if (size_t(i) >= m_v.size())
            m_v.resize(size_t(i) + 1);
        m_v[size_t(i)] = copy;
    }
    INT_PTR Add(ARG_TYPE e)
    {
        m_v.push_back(TYPE(e));
        return INT_PTR(m_v.size()) - 1;
    }
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = GetSize();
        // Copying first makes appending an array to itself work, as insert must not read from the
        // vector it is changing.
        std::vector<TYPE> copy(src.m_v);
        m_v.insert(m_v.end(), copy.begin(), copy.end());
        return old;
    }
    void Copy(const CArray& src)
    {
        if (this != &src)
            m_v = src.m_v;
    }
    void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR nCount = 1)
    {
        if (i < 0 || nCount <= 0)
            return;
        TYPE copy(e);
        // An index past the end is padded with default elements: with 3 elements, inserting one at
        // 5 grows the array to 5, then to 6.
        if (size_t(i) > m_v.size())
            m_v.resize(size_t(i));
        m_v.insert(m_v.begin() + i, size_t(nCount), copy);
    }
    void InsertAt(INT_PTR i, const CArray* pNew)
    {
        if (!pNew || i < 0)
            return;
        std::vector<TYPE> copy(pNew->m_v);
        if (size_t(i) > m_v.size())
            m_v.resize(size_t(i));
        m_v.insert(m_v.begin() + i, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR i, INT_PTR nCount = 1)
    {
        if (!Valid(i) || nCount <= 0)
        {
            ASSERT(FALSE);
            return;
        }
        // A count running past the end is cut: with 5 elements, i 3 and nCount 10 give 13, then 5,
        // so elements 3 and 4 go.
        size_t end = size_t(i) + size_t(nCount);
        if (end > m_v.size())
            end = m_v.size();
        m_v.erase(m_v.begin() + i, m_v.begin() + INT_PTR(end));
    }

private:
    bool Valid(INT_PTR i) const
    {
        bool ok = i >= 0 && size_t(i) < m_v.size();
        ASSERT(ok);
        return ok;
    }
    static TYPE& Dummy()
    {
        static TYPE d{};
        // Reset on each call, so a value written through an earlier bad index is not read back
        // later.
        d = TYPE();
        return d;
    }

    std::vector<TYPE> m_v;
    INT_PTR m_nGrowBy;
};

class CStringArray : public CArray<CString, const CString&>
{
};
class CPtrArray : public CArray<void*, void*>
{
};
class CDWordArray : public CArray<DWORD, DWORD>
{
};
class CUIntArray : public CArray<UINT, UINT>
{
};
class CWordArray : public CArray<WORD, WORD>
{
};
class CByteArray : public CArray<BYTE, BYTE>
{
};
