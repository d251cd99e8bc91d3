// A visual-state transition table: (state & mask, frame message) -> new masked state bits. Tables are
// process-wide statics of the classes that use them, filled once by their first constructor.
#pragma once

#include <windows.h>

#include <map>

class StateTransitionTable {
public:
    explicit StateTransitionTable(DWORD mask = 0) : m_mask(mask) {}

    void SetMask(DWORD mask) { m_mask = mask; }
    DWORD Mask() const { return m_mask; }
    bool Empty() const { return m_map.empty(); }
    void Clear() { m_map.clear(); }
    // Enters (from & mask, message) -> (to & mask).
    void Add(DWORD from, DWORD message, DWORD to);
    // 0 when an entry matched and *state took the new masked bits; 1 with *state unchanged otherwise.
    int Apply(DWORD message, DWORD *state) const;

private:
    // The message id is the high half, so entries sort by message, then by state.
    static ULONGLONG Key(DWORD state, DWORD message) { return (static_cast<ULONGLONG>(message) << 32) | state; }

    DWORD m_mask;
    std::map<ULONGLONG, DWORD> m_map;
};
