// An ordered list of plain pointers (the owner keeps the references) with O(1) membership, O(log n)
// removal and O(log n) placement by rank. Each entry may carry a tag of the owner's (a borrowed pointer
// it wants beside the item).
//
// Entries are kept in non-increasing rank; an entry is placed after every entry of equal or greater
// rank, so equal ranks keep their insertion order. Each entry carries a key that grows along the list,
// which finds it again by binary search; a removed entry leaves a hole (trimmed at once at either end)
// that index access and iteration squeeze out first, so a burst of removals costs O(n) in all.
#pragma once

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_map>
#include <vector>

template <class T>
class FqKeyedList {
    struct Entry {
        T *item; // null: a hole left by a removal
        void *tag;
        int rank;
        long long key;
    };

public:
    // Rank of plain appends: every entry of the list ranks at least as high.
    static const int kAppendRank = INT_MIN;

    class const_iterator {
    public:
        explicit const_iterator(typename std::deque<Entry>::const_iterator at) : m_at(at) {}
        T *operator*() const { return m_at->item; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }

    private:
        typename std::deque<Entry>::const_iterator m_at;
    };

    bool Contains(T *item) const { return m_keys.count(item) != 0; }
    size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    T *operator[](size_t index) const
    {
        Compact();
        return m_entries[index].item;
    }
    const_iterator begin() const
    {
        Compact();
        return const_iterator(m_entries.begin());
    }
    const_iterator end() const
    {
        Compact();
        return const_iterator(m_entries.end());
    }
    // f(item, tag) for every entry in order.
    template <class F>
    void ForEachTagged(F f) const
    {
        Compact();
        for (const Entry &e : m_entries)
            f(e.item, e.tag);
    }
    std::vector<T *> ToVector() const
    {
        std::vector<T *> items;
        items.reserve(size());
        for (T *item : *this)
            items.push_back(item);
        return items;
    }

    // Places item after the entries of rank >= rank; false when it is already in the list.
    bool InsertByRank(T *item, int rank, void *tag = nullptr)
    {
        if (!item || Contains(item))
            return false;
        // Holes keep their rank and key, so the order holds across them.
        auto at = std::partition_point(m_entries.begin(), m_entries.end(),
                                       [rank](const Entry &e) { return e.rank >= rank; });
        size_t pos = size_t(at - m_entries.begin());
        long long key = 0;
        if (!KeyBetween(pos, &key)) {
            Renumber();
            pos = size_t(std::partition_point(m_entries.begin(), m_entries.end(),
                                              [rank](const Entry &e) { return e.rank >= rank; }) -
                         m_entries.begin());
            KeyBetween(pos, &key);
        }
        Entry entry = {item, tag, rank, key};
        if (pos == m_entries.size())
            m_entries.push_back(entry);
        else if (pos == 0)
            m_entries.push_front(entry);
        else
            m_entries.insert(m_entries.begin() + pos, entry);
        m_keys[item] = key;
        return true;
    }
    bool Append(T *item) { return InsertByRank(item, kAppendRank); }

    // False when the item is not in the list.
    bool Remove(T *item)
    {
        auto found = m_keys.find(item);
        if (found == m_keys.end())
            return false;
        long long key = found->second;
        m_keys.erase(found);
        auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                   [](const Entry &e, long long k) { return e.key < k; });
        at->item = nullptr;
        ++m_holes;
        while (!m_entries.empty() && !m_entries.front().item) {
            m_entries.pop_front();
            --m_holes;
        }
        while (!m_entries.empty() && !m_entries.back().item) {
            m_entries.pop_back();
            --m_holes;
        }
        return true;
    }

    // Empties the list into items (in order), which the caller then owns.
    void TakeAll(std::vector<T *> &items)
    {
        items = ToVector();
        m_entries.clear();
        m_keys.clear();
        m_holes = 0;
    }

private:
    static const long long kKeyGap = 1LL << 20;

    // A key between the neighbours of position pos; false when they leave no room.
    bool KeyBetween(size_t pos, long long *key) const
    {
        bool hasBefore = pos > 0, hasAfter = pos < m_entries.size();
        if (!hasBefore && !hasAfter)
            *key = 0;
        else if (!hasAfter)
            *key = m_entries[pos - 1].key + kKeyGap;
        else if (!hasBefore)
            *key = m_entries[pos].key - kKeyGap;
        else if (m_entries[pos].key - m_entries[pos - 1].key >= 2)
            *key = m_entries[pos - 1].key + (m_entries[pos].key - m_entries[pos - 1].key) / 2;
        else
            return false;
        return true;
    }
    void Renumber()
    {
        Compact();
        long long key = 0;
        for (Entry &e : m_entries) {
            e.key = key;
            m_keys[e.item] = key;
            key += kKeyGap;
        }
    }
    void Compact() const
    {
        if (!m_holes)
            return;
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return !e.item; }),
                        m_entries.end());
        m_holes = 0;
    }

    mutable std::deque<Entry> m_entries;
    mutable size_t m_holes = 0;
    std::unordered_map<T *, long long> m_keys;
};
