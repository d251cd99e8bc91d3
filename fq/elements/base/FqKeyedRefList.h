// The keyed list of interface pointers that holds one reference per entry. What goes in is held;
// what comes out (Remove, TakeAll) comes back in owning pointers, so it is released by the caller once
// the list is consistent again: a final release may re-enter the list's owner.
#pragma once

#include <vector>

#include "atl/ComPtr.h"

#include "FqKeyedList.h"

template <class T>
class FqKeyedRefList {
public:
    typedef typename FqKeyedList<T>::const_iterator const_iterator;
    static const int kAppendRank = FqKeyedList<T>::kAppendRank;

    FqKeyedRefList() = default;
    FqKeyedRefList(const FqKeyedRefList &) = delete;
    FqKeyedRefList &operator=(const FqKeyedRefList &) = delete;
    ~FqKeyedRefList() { TakeAll(); }

    bool Contains(T *item) const { return m_list.Contains(item); }
    size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    // Borrowed: the list keeps the reference.
    T *operator[](size_t index) const { return m_list[index]; }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }
    template <class F>
    void ForEachTagged(F f) const
    {
        m_list.ForEachTagged(f);
    }
    // The entries in order, each with a reference of its own: safe to call out while walking it.
    std::vector<atl::CComPtr<T>> Snapshot() const
    {
        std::vector<T *> items = m_list.ToVector();
        return std::vector<atl::CComPtr<T>>(items.begin(), items.end());
    }

    // False, holding nothing, when the item is null or already in the list.
    bool InsertByRank(T *item, int rank, void *tag = nullptr)
    {
        if (!m_list.InsertByRank(item, rank, tag))
            return false;
        item->AddRef(); // the list's reference, handed back by Remove or TakeAll
        return true;
    }
    bool Append(T *item) { return InsertByRank(item, kAppendRank); }

    // The list's reference of the item; null when it was not in the list.
    atl::CComPtr<T> Remove(T *item)
    {
        atl::CComPtr<T> taken;
        if (m_list.Remove(item))
            taken.Attach(item);
        return taken;
    }
    // Empties the list; its references come back in order.
    std::vector<atl::CComPtr<T>> TakeAll()
    {
        std::vector<T *> items;
        m_list.TakeAll(items);
        std::vector<atl::CComPtr<T>> taken(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            taken[i].Attach(items[i]);
        return taken;
    }

private:
    FqKeyedList<T> m_list;
};
