/*
 * Remembers script items in a table of small sets: a hash of the characters picks the set, and a
 * full comparison then decides, so two texts with the same hash cannot be mistaken for each other.
 * Find and Store take the lock for all work on the entries, and Find copies the items out, so a
 * later Store cannot change what a caller already holds. Forget makes entries stale by moving the
 * generation on instead of clearing them.
 */
#include "CFqTextLayoutItemMemo.h"

#include <string.h>

namespace {

class Locked {
public:
    explicit Locked(CRITICAL_SECTION &lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
    ~Locked() { LeaveCriticalSection(&m_lock); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    CRITICAL_SECTION &m_lock;
};

} // namespace

CFqTextLayoutItemMemo &CFqTextLayoutItemMemo::Instance()
{
    // Lives as long as the process: layouts may run while static objects are torn down.
    static CFqTextLayoutItemMemo *memo = new CFqTextLayoutItemMemo();
    return *memo;
}

CFqTextLayoutItemMemo::CFqTextLayoutItemMemo() : m_generation(1), m_sets() // generation 0: empty
{
    InitializeCriticalSection(&m_lock);
}

UINT CFqTextLayoutItemMemo::SetOf(const wchar_t *text, int length)
{
    UINT hash = 2166136261u;
    for (int i = 0; i < length; ++i)
        hash = (hash ^ static_cast<UINT>(text[i])) * 16777619u;
    // The modulo keeps only the low seven bits, so higher bits are folded into them first.
    return (hash ^ (hash >> 15)) % kSets;
}

// Reads the generation and the entry, so the caller must hold the lock. Comparing lengths first
// keeps a text from matching a longer one that starts with it.
bool CFqTextLayoutItemMemo::Holds(const Entry &entry, const wchar_t *text, int length) const
{
    return entry.generation == m_generation && entry.length == length &&
           memcmp(entry.text, text, length * sizeof(wchar_t)) == 0;
}

bool CFqTextLayoutItemMemo::Find(const wchar_t *text, int length, Items &items)
{
    if (!text || length <= 0 || length > kMaxChars)
        return false;
    const UINT index = SetOf(text, length);
    Locked locked(m_lock);
    Set &set = m_sets[index];
    for (int w = 0; w < kWays; ++w) {
        if (Holds(set.ways[w], text, length)) {
            items.count = set.ways[w].items.count;
            memcpy(items.items, set.ways[w].items.items, items.count * sizeof(SCRIPT_ITEM));
            set.recent = w;
            return true;
        }
    }
    return false;
}

void CFqTextLayoutItemMemo::Store(const wchar_t *text, int length, const SCRIPT_ITEM *items, int count)
{
    if (!text || length <= 0 || length > kMaxChars || !items || count <= 0 || count > kMaxItems)
        return;
    const UINT index = SetOf(text, length);
    Locked locked(m_lock);
    Set &set = m_sets[index];
    int way = -1;
    for (int w = 0; w < kWays && way < 0; ++w)
        if (Holds(set.ways[w], text, length) || set.ways[w].generation != m_generation)
            way = w;
    // Both ways hold other current texts, so the one not used last gives way: with recent 1, (1 +
    // 1) % 2 picks way 0.
    if (way < 0)
        way = (set.recent + 1) % kWays;
    Entry &entry = set.ways[way];
    entry.generation = m_generation;
    entry.length = length;
    memcpy(entry.text, text, length * sizeof(wchar_t));
    entry.items.count = count;
    memcpy(entry.items.items, items, count * sizeof(SCRIPT_ITEM));
    set.recent = way;
}

void CFqTextLayoutItemMemo::Forget()
{
    Locked locked(m_lock);
    if (++m_generation == 0) {
        // After 2^32 generations an old entry could look current again.
        for (Set &set : m_sets)
            set = Set();
        // Zero is skipped because the entries just cleared carry it and would otherwise count as
        // current.
        m_generation = 1;
    }
}
