// CList: a doubly linked list walked with POSITION values, and the named lists built on it
// (CStringList, CPtrList). A POSITION stays valid until its element is removed. The block size of
// the constructor is accepted for compatibility; nodes are allocated one by one.
#pragma once

#include "mfc/CString.h"

// Keeps elements in separately allocated nodes joined both ways, with head, tail and count held in
// the list object. A POSITION is a node's address under another type, so reading, stepping and
// removing go straight to the node without a search. Insertions end in InsertNode and single
// removals in Unlink, where neighbours, ends and count change together. The list owns its nodes
// and the values copied into them, but not what a stored pointer points to.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList
{
    // InsertNode fills this struct by position, so the members must stay in this order.
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) : m_pHead(nullptr), m_pTail(nullptr), m_nCount(0)
    {
        (void)nBlockSize;
    }
    virtual ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead()
    {
        ASSERT(m_pHead);
        return m_pHead->data;
    }
    const TYPE& GetHead() const
    {
        ASSERT(m_pHead);
        return m_pHead->data;
    }
    TYPE& GetTail()
    {
        ASSERT(m_pTail);
        return m_pTail->data;
    }
    const TYPE& GetTail() const
    {
        ASSERT(m_pTail);
        return m_pTail->data;
    }

    TYPE RemoveHead()
    {
        ASSERT(m_pHead);
        CNode* p = m_pHead;
        // The value is copied out first because Unlink deletes the node that holds it.
        TYPE r(p->data);
        Unlink(p);
        return r;
    }
    TYPE RemoveTail()
    {
        ASSERT(m_pTail);
        CNode* p = m_pTail;
        TYPE r(p->data);
        Unlink(p);
        return r;
    }
    POSITION AddHead(ARG_TYPE e) { return Pos(InsertNode(nullptr, m_pHead, e)); }
    POSITION AddTail(ARG_TYPE e) { return Pos(InsertNode(m_pTail, nullptr, e)); }
    void AddHead(const CList* pNew)
    {
        if (!pNew)
            return;
        // Walking the source backwards keeps its order at the new head: adding {1, 2} to {3} gives
        // {1, 2, 3}.
        for (CNode* p = pNew->m_pTail; p; p = p->pPrev)
            AddHead(p->data);
    }
    void AddTail(const CList* pNew)
    {
        // Appending a list to itself would keep extending the chain being walked, so the loop
        // would never reach its end.
        if (!pNew || pNew == this)
            return;
        for (CNode* p = pNew->m_pHead; p; p = p->pNext)
            AddTail(p->data);
    }
    void RemoveAll()
    {
        CNode* p = m_pHead;
        while (p)
        {
            CNode* n = p->pNext;
            delete p;
            p = n;
        }
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }
    TYPE& GetNext(POSITION& pos)
    {
        CNode* p = Node(pos);
        // pos moves on before the element is returned and becomes null after the last one. A copy
        // of the earlier pos can therefore go to RemoveAt without disturbing the walk.
        pos = Pos(p->pNext);
        return p->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        CNode* p = Node(pos);
        pos = Pos(p->pNext);
        return p->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        CNode* p = Node(pos);
        pos = Pos(p->pPrev);
        return p->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        CNode* p = Node(pos);
        pos = Pos(p->pPrev);
        return p->data;
    }
    TYPE& GetAt(POSITION pos) { return Node(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return Node(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE e) { Node(pos)->data = e; }
    void RemoveAt(POSITION pos) { Unlink(Node(pos)); }
    POSITION InsertBefore(POSITION pos, ARG_TYPE e)
    {
        // Without a position the element goes to the head; InsertAfter likewise falls back to the
        // tail.
        if (!pos)
            return AddHead(e);
        CNode* p = Node(pos);
        return Pos(InsertNode(p->pPrev, p, e));
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE e)
    {
        if (!pos)
            return AddTail(e);
        CNode* p = Node(pos);
        return Pos(InsertNode(p, p->pNext, e));
    }
    POSITION Find(ARG_TYPE search, POSITION startAfter = nullptr) const
    {
        // The search begins after startAfter, not at it, so passing the last hit finds the next
        // duplicate.
        CNode* p = startAfter ? Node(startAfter)->pNext : m_pHead;
        for (; p; p = p->pNext)
            if (p->data == search)
                return Pos(p);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* p = m_pHead;
        while (nIndex-- > 0)
            p = p->pNext;
        return Pos(p);
    }

private:
    static POSITION Pos(CNode* p) { return reinterpret_cast<POSITION>(p); }
    // Null is caught only by ASSERT, so the position must belong to a live node of this list.
    static CNode* Node(POSITION pos)
    {
        ASSERT(pos);
        return reinterpret_cast<CNode*>(pos);
    }
    CNode* InsertNode(CNode* prev, CNode* next, ARG_TYPE e)
    {
        // The element is copied before any link changes, so e may refer to a value already in this
        // list.
        CNode* n = new CNode{next, prev, TYPE(e)};
        if (prev)
            prev->pNext = n;
        else
            m_pHead = n;
        if (next)
            next->pPrev = n;
        else
            m_pTail = n;
        ++m_nCount;
        return n;
    }
    void Unlink(CNode* p)
    {
        // A null neighbour means p is at that end, so the head or tail moves instead. Removing the
        // only node sets both to null.
        if (p->pPrev)
            p->pPrev->pNext = p->pNext;
        else
            m_pHead = p->pNext;
        if (p->pNext)
            p->pNext->pPrev = p->pPrev;
        else
            m_pTail = p->pPrev;
        --m_nCount;
        delete p;
    }

    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    CNode* m_pHead;
    CNode* m_pTail;
    INT_PTR m_nCount;
};

class CStringList : public CList<CString, const CString&>
{
public:
    explicit CStringList(INT_PTR nBlockSize = 10) : CList<CString, const CString&>(nBlockSize) {}
};

// Removing an element or destroying the list leaves the pointed-to objects alone; their owner must
// delete them.
class CPtrList : public CList<void*, void*>
{
public:
    explicit CPtrList(INT_PTR nBlockSize = 10) : CList<void*, void*>(nBlockSize) {}
};
