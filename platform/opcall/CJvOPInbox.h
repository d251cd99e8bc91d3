// What the reader threads of this process's connections received and the service's thread has not
// served yet. Each connection has a queue of its own and the connections are served in turn, one item
// at a time, so a peer that sends much delays the others by one of its frames, not by all of them.
// What one connection may have waiting is bounded (kMaxUnservedBytes): past it the frame is refused
// and the reader cuts the peer off, as the write side does with a peer that does not read.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "mirrane/JvOPCall.h"

class CJvOPConnection;

class CJvOPInbox {
public:
    enum Kind { kAccepted, kFrame, kClosed };
    struct Item {
        std::shared_ptr<CJvOPConnection> conn;
        Kind kind = kFrame;
        std::vector<BYTE> body;
    };

    // Four of the largest frames: a peer that keeps to the protocol waits for its call's answer, so it
    // has one call or answer waiting and a few one-way releases.
    static const size_t kMaxUnservedBytes = 4u * JV_OPCALL_MAX_FRAME;
    // What an item costs besides its body (the record and its allocation), so that a flood of empty
    // frames is bounded too.
    static const size_t kItemCost = 64;

    CJvOPInbox();
    ~CJvOPInbox();

    // From reader threads. false, and nothing is queued, when the frame would leave the connection
    // more than kMaxUnservedBytes waiting. kClosed drops what the connection still had waiting (it
    // would not be served). *wake: the service's thread must be woken by a message (none is pending).
    bool Put(const std::shared_ptr<CJvOPConnection>& conn, Kind kind, std::vector<BYTE> body, bool* wake);
    // The next item, from the next connection in turn; false when nothing waits.
    bool Take(Item* item);
    bool Empty();
    // The wake-up message was taken: the next Put wakes again.
    void Woken();
    // Whether a wake-up message must be posted now for what still waits (at most one is pending).
    bool NeedsWake();

private:
    struct Queue {
        std::deque<Item> items;
        size_t bytes = 0;
    };

    CRITICAL_SECTION m_lock;
    std::map<const CJvOPConnection*, Queue> m_queues;  // only connections with something waiting
    std::deque<const CJvOPConnection*> m_turns;        // each of them once, in the order they are served
    bool m_wakePending = false;
};
