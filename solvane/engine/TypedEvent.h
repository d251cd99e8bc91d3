// Typed events: an owner fires an event synchronously, on the raising thread, to the member
// functions its subscribers hooked, newest hook first.
//
// A subscriber carries a CAliveGuard. Its hooks hold a reference to a small liveness token that the
// guard clears in its destructor, so the next firing drops them without touching the subscriber's
// memory (which may already be released or reused).
#pragma once

#include <windows.h>
#include <string.h>

#include <new>
#include <utility>

#include "atl/ComPtr.h"

class CAliveToken
{
public:
    CAliveToken() : m_refs(1), m_alive(1) {}
    void AddRef() { InterlockedIncrement(&m_refs); }
    void Release()
    {
        if (InterlockedDecrement(&m_refs) == 0)
            delete this;
    }
    bool IsAlive() const { return InterlockedCompareExchange(const_cast<LONG*>(&m_alive), 0, 0) != 0; }
    void Kill() { InterlockedExchange(&m_alive, 0); }

private:
    ~CAliveToken() {}
    LONG m_refs;
    LONG m_alive;
};

class CAliveGuard
{
public:
    CAliveGuard() { m_token.Attach(new CAliveToken); memset(m_marks, '#', sizeof(m_marks)); }
    ~CAliveGuard()
    {
        // Unhooks every subscription of the subscriber: the events drop them at their next firing.
        m_token->Kill();
        m_token.Release();
        memset(m_marks, 0, sizeof(m_marks));
    }
    CAliveToken* GetToken() const { return m_token; } // borrowed
    bool HasMarks() const
    {
        for (char c : m_marks)
            if (c != '#')
                return false;
        return true;
    }

private:
    CAliveGuard(const CAliveGuard&) = delete;
    CAliveGuard& operator=(const CAliveGuard&) = delete;
    char m_marks[16];
    atl::CComPtr<CAliveToken> m_token;
};

// Subscriber classes declare their guard with this.
#define DECLARE_ALIVE_GUARD() \
public: \
    CAliveGuard* GetAliveGuard() { return &m_aliveGuard; } \
private: \
    CAliveGuard m_aliveGuard;

template <class... Args>
class CTypedEvent
{
public:
    CTypedEvent() : m_head(nullptr) { InitializeCriticalSection(&m_lock); }
    ~CTypedEvent()
    {
        Node* node = m_head;
        m_head = nullptr;
        while (node)
        {
            Node* next = node->next;
            node->next = nullptr;
            node->Release();
            node = next;
        }
        DeleteCriticalSection(&m_lock);
    }

    // FALSE for a null subscriber or one without a guard.
    template <class S>
    BOOL Hook(S* subscriber, void (S::*handler)(Args...), int adjustment = 0)
    {
        if (!subscriber || !handler)
            return FALSE;
        CAliveGuard* guard = subscriber->GetAliveGuard();
        if (!guard || !guard->GetToken())
            return FALSE;
        Node* node = new (std::nothrow) Handler<S>(subscriber, handler, adjustment, guard->GetToken());
        if (!node)
            return FALSE;
        EnterCriticalSection(&m_lock);
        node->next = m_head;
        m_head = node;
        LeaveCriticalSection(&m_lock);
        return TRUE;
    }

    template <class... A>
    void Fire(A&&... args)
    {
        EnterCriticalSection(&m_lock);
        Node* prev = nullptr;
        Node* node = m_head;
        while (node)
        {
            Node* next = node->next;
            if (node->removed || !node->IsAlive())
            {
                if (prev)
                    prev->next = next;
                else
                    m_head = next;
                node->next = nullptr;
                node->Release();
                node = next;
                continue;
            }
            if (next)
            {
                node->Invoke(args...);
                prev = node;
                node = node->next;
                continue;
            }
            // The tail runs outside the lock; the reference keeps it valid meanwhile.
            atl::CComPtr<Node> hold(node);
            LeaveCriticalSection(&m_lock);
            hold->Invoke(args...);
            return;
        }
        LeaveCriticalSection(&m_lock);
    }

    int GetHandlerCount()
    {
        EnterCriticalSection(&m_lock);
        int n = 0;
        for (Node* p = m_head; p; p = p->next)
            ++n;
        LeaveCriticalSection(&m_lock);
        return n;
    }

private:
    CTypedEvent(const CTypedEvent&) = delete;
    CTypedEvent& operator=(const CTypedEvent&) = delete;

    struct Node
    {
        Node() : removed(0), next(nullptr), refs(1) {}
        virtual bool IsAlive() = 0;
        virtual void Invoke(Args... args) = 0;
        virtual ~Node() {}
        void AddRef() { InterlockedIncrement(&refs); }
        void Release()
        {
            if (InterlockedDecrement(&refs) == 0)
                delete this;
        }
        BYTE removed;
        Node* next;
        LONG refs;
    };

    template <class S>
    struct Handler : Node
    {
        Handler(S* s, void (S::*h)(Args...), int adj, CAliveToken* t)
            : subscriber(s), handler(h), adjustment(adj), token(t)
        {
        }
        bool IsAlive() override { return token->IsAlive(); }
        void Invoke(Args... args) override
        {
            S* target = reinterpret_cast<S*>(reinterpret_cast<char*>(subscriber) + adjustment);
            (target->*handler)(args...);
        }
        S* subscriber;
        void (S::*handler)(Args...);
        int adjustment;
        atl::CComPtr<CAliveToken> token;
    };

    CRITICAL_SECTION m_lock;
    // The list of hooks; each link holds one reference to the node it names, dropped when the node
    // leaves the list (bare: the links are rewritten under the lock while the list is walked).
    Node* m_head;
};

// Declares the event member Evt<Name> with its HookEvt<Name> and FireEvt<Name> on the owner.
#define DECLARE_TYPED_EVENT(Name, ...) \
public: \
    CTypedEvent<__VA_ARGS__> Evt##Name; \
    template <class S> \
    BOOL HookEvt##Name(S* subscriber, void (S::*handler)(__VA_ARGS__), int adjustment = 0) \
    { \
        return Evt##Name.Hook(subscriber, handler, adjustment); \
    } \
    template <class... A> \
    void FireEvt##Name(A&&... args) \
    { \
        Evt##Name.Fire(std::forward<A>(args)...); \
    }

// An event without arguments.
#define DECLARE_TYPED_EVENT0(Name) \
public: \
    CTypedEvent<> Evt##Name; \
    template <class S> \
    BOOL HookEvt##Name(S* subscriber, void (S::*handler)(), int adjustment = 0) \
    { \
        return Evt##Name.Hook(subscriber, handler, adjustment); \
    } \
    void FireEvt##Name() { Evt##Name.Fire(); }
