/*
 * Replaces the masked bits of a state by looking up those bits with a message: with mask 0x0F and
 * an entry 1 -> 2, state 0xF1 becomes 0xF2.
 */
#include "StateTransitionTable.h"

void StateTransitionTable::Add(DWORD from, DWORD message, DWORD to)
{
    // Adding the same masked state and message again overwrites the earlier target.
    m_map[Key(from & m_mask, message)] = to & m_mask;
}

int StateTransitionTable::Apply(DWORD message, DWORD *state) const
{
    if (!state)
        return 1;
    auto found = m_map.find(Key(*state & m_mask, message));
    if (found == m_map.end())
        return 1;
    *state = (*state & ~m_mask) | found->second;
    return 0;
}
