/*
 * Queues received items per connection and hands them out in turn, with one lock over all of it.
 * Put appends to the connection's queue; Take serves the front item of the first connection in
 * m_turns and sends that connection to the back if it has more. A connection with items stands in
 * both m_queues and m_turns, otherwise in neither.
 */
#include "CJvOPInbox.h"

#include "CJvOPConnection.h"

namespace {

struct Locked {
    CRITICAL_SECTION& cs;
    explicit Locked(CRITICAL_SECTION& c) : cs(c) { EnterCriticalSection(&cs); }
    ~Locked() { LeaveCriticalSection(&cs); }
};

} // namespace

CJvOPInbox::CJvOPInbox() { InitializeCriticalSection(&m_lock); }

CJvOPInbox::~CJvOPInbox() { DeleteCriticalSection(&m_lock); }

bool CJvOPInbox::Put(const std::shared_ptr<CJvOPConnection>& conn, Kind kind, std::vector<BYTE> body, bool* wake)
{
    const size_t cost = body.size() + kItemCost;
    std::deque<Item> dropped;  // freed outside the lock
    Locked lock(m_lock);
    auto found = m_queues.find(conn.get());
    // Only frames can be refused; kAccepted and kClosed get in even at the limit. An empty frame
    // still costs 64 bytes.
    if (kind == kFrame && found != m_queues.end() && found->second.bytes + cost > kMaxUnservedBytes) return false;
    if (found == m_queues.end()) {
        found = m_queues.emplace(conn.get(), Queue()).first;
        m_turns.push_back(conn.get());
    }
    Queue& queue = found->second;
    if (kind == kClosed) {
        dropped.swap(queue.items);
        queue.bytes = 0;
    }
    queue.items.push_back(Item{conn, kind, std::move(body)});
    queue.bytes += cost;
    *wake = !m_wakePending;
    m_wakePending = true;
    return true;
}

bool CJvOPInbox::Take(Item* item)
{
    Locked lock(m_lock);
    if (m_turns.empty()) return false;
    const CJvOPConnection* conn = m_turns.front();
    m_turns.pop_front();
    auto found = m_queues.find(conn);
    // A connection in m_turns has a queue with at least one item, so neither lookup needs a check.
    Queue& queue = found->second;
    *item = std::move(queue.items.front());
    queue.items.pop_front();
    queue.bytes -= item->body.size() + kItemCost;
    if (queue.items.empty()) {
        m_queues.erase(found);
    } else {
        m_turns.push_back(conn);
    }
    return true;
}

bool CJvOPInbox::Empty()
{
    Locked lock(m_lock);
    return m_turns.empty();
}

void CJvOPInbox::Woken()
{
    Locked lock(m_lock);
    m_wakePending = false;
}

bool CJvOPInbox::NeedsWake()
{
    Locked lock(m_lock);
    if (m_turns.empty() || m_wakePending) return false;
    // Claims the wake-up under the lock; the caller that gets true must post the message.
    m_wakePending = true;
    return true;
}
