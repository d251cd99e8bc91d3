#pragma once

#include <windows.h>

#include <cstddef>

// A scope object that lists itself on its thread while it runs (a paint pass, a message route) derives
// this: its mark ties it to its entry in the thread's list and is wiped when it ends.
class CFqStackScope {
public:
    CFqStackScope() = default;
    ~CFqStackScope() { m_scopeMark = 0; }
    CFqStackScope(const CFqStackScope &) = delete;
    CFqStackScope &operator=(const CFqStackScope &) = delete;

private:
    template <class T, size_t N> friend class CFqStackScopes;
    volatile unsigned m_scopeMark = 0;
};

// A thread's list of the scopes of one kind that run on its stack, innermost last. Each scope leaves the
// list in its destructor; but a fault inside a window procedure that the system's callback dispatch
// swallows (Wine's does, as 64-bit Windows' does for some callbacks) unwinds to the dispatcher without
// running the destructors of our frames in between, and such a scope stays listed, naming stack memory
// that later calls reuse (a new scope made there would list itself as its own outer one). So an entry
// counts only while it lies on this thread's stack above the code looking at it and still carries the
// mark it was listed with; any other entry is dropped unread. Meant for a thread_local.
template <class T, size_t N>
class CFqStackScopes {
public:
    constexpr CFqStackScopes() : m_entries(), m_count(0), m_lastMark(0) {}

    // Lists scope as the innermost. Entries at or below it on the stack are dropped first: their frames
    // are gone. False (scope runs unlisted) when the list is full or scope does not lie on this
    // thread's stack.
    bool Push(T *scope)
    {
        const char *at = reinterpret_cast<const char *>(scope);
        if (!OnStack(at))
            return false;
        while (m_count > 0 && !Live(m_entries[m_count - 1], at))
            --m_count;
        if (m_count == N)
            return false;
        unsigned mark = ++m_lastMark;
        if (mark == 0)
            mark = ++m_lastMark;
        static_cast<CFqStackScope *>(scope)->m_scopeMark = mark;
        m_entries[m_count++] = {scope, mark};
        return true;
    }
    // Takes scope and every entry listed after it off the list (they ended before it, or were left).
    void Pop(const T *scope)
    {
        for (size_t i = m_count; i-- > 0;)
            if (m_entries[i].scope == scope) {
                m_count = i;
                return;
            }
    }
    // The innermost live scope, or null.
    T *Innermost()
    {
        const char *here = Here();
        while (m_count > 0 && !Live(m_entries[m_count - 1], here))
            --m_count;
        return m_count > 0 ? m_entries[m_count - 1].scope : nullptr;
    }
    // f(scope) for every live scope, innermost first; a left one is skipped.
    template <class F> void ForEach(F f)
    {
        const char *here = Here();
        while (m_count > 0 && !Live(m_entries[m_count - 1], here))
            --m_count;
        for (size_t i = m_count; i-- > 0;)
            if (Live(m_entries[i], here))
                f(m_entries[i].scope);
    }
    void Clear() { m_count = 0; }

private:
    struct Entry {
        T *scope;
        unsigned mark;
    };

    // The thread's information block, whose stack bounds these are (i686: its own address at fs:0x18).
    static const NT_TIB *Tib()
    {
        const NT_TIB *tib;
        __asm__("movl %%fs:0x18, %0" : "=r"(tib));
        return tib;
    }
    static bool OnStack(const char *p)
    {
        const NT_TIB *tib = Tib();
        return p >= static_cast<const char *>(tib->StackLimit) &&
               p + sizeof(T) <= static_cast<const char *>(tib->StackBase);
    }
    // A point below every frame of the caller: what lies lower on the stack has ended.
    __attribute__((noinline)) static const char *Here()
    {
        return static_cast<const char *>(__builtin_frame_address(0));
    }
    static bool Live(const Entry &entry, const char *floor)
    {
        const char *p = reinterpret_cast<const char *>(entry.scope);
        return p > floor && OnStack(p) && static_cast<const CFqStackScope *>(entry.scope)->m_scopeMark == entry.mark;
    }

    Entry m_entries[N];
    size_t m_count;
    unsigned m_lastMark;
};
