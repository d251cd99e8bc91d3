// An ordered list of plain pointers (the owner keeps the references) with O(1) membership, O(log n)
// removal and O(log n) placement by rank. Each entry may carry a tag of the owner's (a borrowed pointer
// it wants beside the item).
//
// Entries are kept in non-increasing rank; an entry is placed after every entry of equal or greater
// rank, so equal ranks keep their insertion order. Each entry carries a key that grows along the list,
// which finds it again by binary search; a removed entry leaves a hole (trimmed at once at either end)
// that index access and iteration squeeze out first, so a burst of removals costs O(n) in all.
//
// Every frame and element holds such lists, most of them empty or short: an empty list makes no block,
// the entries sit in one vector with room kept in front (so entries put first and removals at the front
// stay O(1) amortised), and the map from item to key is only made once the list grows past kScanned
// entries; below that membership is a scan of a few entries.
#pragma once

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

template <class T>
class FqKeyedList {
    struct Entry {
        T *item; // null: a hole left by a removal, or room in front of the list
        void *tag;
        int rank;
        long long key;
    };
    typedef typename std::vector<Entry>::const_iterator EntryIterator;

public:
    // Rank of plain appends: every entry of the list ranks at least as high.
    static const int kAppendRank = INT_MIN;
    // The length up to which membership is found by a scan instead of the map.
    static const size_t kScanned = 16;

    class const_iterator {
    public:
        explicit const_iterator(EntryIterator at) : m_at(at) {}
        T *operator*() const { return m_at->item; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }

    private:
        EntryIterator m_at;
    };

    bool Contains(T *item) const { return item && FindKey(item, nullptr); }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    T *operator[](size_t index) const
    {
        Compact();
        return m_entries[m_head + index].item;
    }
    const_iterator begin() const
    {
        Compact();
        return const_iterator(m_entries.begin() + m_head);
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
        for (size_t i = m_head; i < m_entries.size(); ++i)
            f(m_entries[i].item, m_entries[i].tag);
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
        size_t pos = PlaceOf(rank);
        long long key = 0;
        if (!KeyBetween(pos, &key)) {
            Renumber();
            pos = PlaceOf(rank);
            KeyBetween(pos, &key);
        }
        const Entry entry = {item, tag, rank, key};
        if (pos == Length())
            m_entries.push_back(entry);
        else if (pos == 0)
            PushFront(entry);
        else
            m_entries.insert(m_entries.begin() + m_head + pos, entry);
        ++m_count;
        if (!m_keys.empty())
            m_keys[item] = key;
        else if (m_count > kScanned)
            Index();
        return true;
    }
    bool Append(T *item) { return InsertByRank(item, kAppendRank); }

    // False when the item is not in the list.
    bool Remove(T *item)
    {
        long long key = 0;
        if (!item || !FindKey(item, &key))
            return false;
        if (!m_keys.empty())
            m_keys.erase(item);
        auto at = std::lower_bound(m_entries.begin() + m_head, m_entries.end(), key,
                                   [](const Entry &e, long long k) { return e.key < k; });
        at->item = nullptr;
        ++m_holes;
        --m_count;
        while (m_head < m_entries.size() && !m_entries[m_head].item) {
            ++m_head;
            --m_holes;
        }
        while (m_head < m_entries.size() && !m_entries.back().item) {
            m_entries.pop_back();
            --m_holes;
        }
        if (m_head == m_entries.size()) {
            m_entries.clear();
            m_head = 0;
        } else if (m_head > kScanned && m_head > Length()) {
            // Removals at the front left more room than list: give it back, or the vector only grows.
            m_entries.erase(m_entries.begin(), m_entries.begin() + m_head);
            m_head = 0;
        }
        return true;
    }

    // Empties the list into items (in order), which the caller then owns.
    void TakeAll(std::vector<T *> &items)
    {
        items = ToVector();
        std::vector<Entry>().swap(m_entries);
        m_keys.clear();
        m_head = m_holes = m_count = 0;
    }

private:
    static const long long kKeyGap = 1LL << 20;

    // Entries and holes of the list (without the room in front).
    size_t Length() const { return m_entries.size() - m_head; }
    const Entry &At(size_t pos) const { return m_entries[m_head + pos]; }

    // Where an entry of rank goes: after every entry (or hole) of rank >= rank.
    size_t PlaceOf(int rank) const
    {
        return size_t(std::partition_point(m_entries.begin() + m_head, m_entries.end(),
                                           [rank](const Entry &e) { return e.rank >= rank; }) -
                      (m_entries.begin() + m_head));
    }

    // Whether item is in the list, and its key.
    bool FindKey(T *item, long long *key) const
    {
        if (!m_keys.empty()) {
            auto found = m_keys.find(item);
            if (found == m_keys.end())
                return false;
            if (key)
                *key = found->second;
            return true;
        }
        for (size_t i = m_head; i < m_entries.size(); ++i)
            if (m_entries[i].item == item) {
                if (key)
                    *key = m_entries[i].key;
                return true;
            }
        return false;
    }

    void Index()
    {
        for (size_t i = m_head; i < m_entries.size(); ++i)
            if (m_entries[i].item)
                m_keys[m_entries[i].item] = m_entries[i].key;
    }

    // Puts entry first; when no room is left in front, the list moves up by its own length.
    void PushFront(const Entry &entry)
    {
        if (m_head == 0) {
            const size_t room = std::max<size_t>(Length(), 4);
            m_entries.insert(m_entries.begin(), room, Entry{nullptr, nullptr, INT_MAX, LLONG_MIN});
            m_head = room;
        }
        m_entries[--m_head] = entry;
    }

    // A key between the neighbours of position pos; false when they leave no room.
    bool KeyBetween(size_t pos, long long *key) const
    {
        bool hasBefore = pos > 0, hasAfter = pos < Length();
        if (!hasBefore && !hasAfter)
            *key = 0;
        else if (!hasAfter)
            *key = At(pos - 1).key + kKeyGap;
        else if (!hasBefore)
            *key = At(pos).key - kKeyGap;
        else if (At(pos).key - At(pos - 1).key >= 2)
            *key = At(pos - 1).key + (At(pos).key - At(pos - 1).key) / 2;
        else
            return false;
        return true;
    }
    void Renumber()
    {
        Compact();
        long long key = 0;
        for (size_t i = m_head; i < m_entries.size(); ++i) {
            Entry &e = m_entries[i];
            e.key = key;
            if (!m_keys.empty())
                m_keys[e.item] = key;
            key += kKeyGap;
        }
    }
    void Compact() const
    {
        if (!m_holes)
            return;
        m_entries.erase(std::remove_if(m_entries.begin() + m_head, m_entries.end(),
                                       [](const Entry &e) { return !e.item; }),
                        m_entries.end());
        m_holes = 0;
    }

    mutable std::vector<Entry> m_entries; // [m_head, end) is the list, holes among it
    size_t m_head = 0;
    mutable size_t m_holes = 0;
    size_t m_count = 0;                          // entries without holes
    std::unordered_map<T *, long long> m_keys; // made once the list outgrew kScanned
};
