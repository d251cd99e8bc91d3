#include "JvKey.h"

#include <string.h>
#include <wchar.h>

#include "common/SmallBlocks.h"

namespace {

// At most kTableSlots / 2 shared names, each at most kLongestShared code units: the table's memory is
// bounded whatever names the data brings.
const size_t kTableSlots = 8192;
const size_t kMostShared = kTableSlots / 2;
const size_t kLongestShared = 48;

// Zero-initialised data only: data nodes may be made before any constructor of the module runs.
JvKeyRecord* g_table[kTableSlots];
size_t g_shared;
SRWLOCK g_lock = SRWLOCK_INIT;

JvKeyRecord* NewRecord(const wchar_t* name, size_t length, unsigned hash, bool shared)
{
    void* block = SmallBlocks::Alloc(offsetof(JvKeyRecord, text) + (length + 1) * sizeof(wchar_t));
    if (!block) return nullptr;
    JvKeyRecord* r = static_cast<JvKeyRecord*>(block);
    r->hash = hash;
    r->length = (DWORD)length;
    r->shared = shared;
    if (length) wmemcpy(r->text, name, length);
    r->text[length] = 0;
    return r;
}

bool Same(const JvKeyRecord* r, const wchar_t* name, size_t length, unsigned hash)
{
    return r->hash == hash && r->length == length && wmemcmp(r->text, name, length) == 0;
}

// The shared record of name, or null when the table has none. A record is complete before its slot
// is published, a filled slot never changes and records are never freed, so a look-up needs no lock:
// one that misses a record being published meanwhile finds it again under the lock.
JvKeyRecord* Lookup(const wchar_t* name, size_t length, unsigned hash, size_t* freeSlot)
{
    const size_t mask = kTableSlots - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        JvKeyRecord* r = __atomic_load_n(&g_table[slot], __ATOMIC_ACQUIRE);
        if (!r) {
            *freeSlot = slot;
            return nullptr;
        }
        if (Same(r, name, length, hash)) return r;
    }
}

JvKeyRecord* Shared(const wchar_t* name, size_t length, unsigned hash)
{
    if (length > kLongestShared) return nullptr;
    size_t slot = 0;
    JvKeyRecord* found = Lookup(name, length, hash, &slot);
    if (found) return found;
    // A full table takes no more names: a miss is final.
    if (__atomic_load_n(&g_shared, __ATOMIC_ACQUIRE) >= kMostShared) return nullptr;
    AcquireSRWLockExclusive(&g_lock);
    found = Lookup(name, length, hash, &slot);
    if (!found && g_shared < kMostShared) {
        found = NewRecord(name, length, hash, true);
        if (found) {
            __atomic_store_n(&g_table[slot], found, __ATOMIC_RELEASE);
            __atomic_store_n(&g_shared, g_shared + 1, __ATOMIC_RELEASE);
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
    return found;
}

} // namespace

JvKey& JvKey::operator=(JvKey&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_record = other.m_record;
        other.m_record = nullptr;
    }
    return *this;
}

bool JvKey::Assign(const wchar_t* name, size_t length, unsigned hash)
{
    JvKeyRecord* r = Shared(name, length, hash);
    if (!r) r = NewRecord(name, length, hash, false);
    if (!r) return false;
    Reset();
    m_record = r;
    return true;
}

void JvKey::AssignShared(const JvKeyRecord* shared)
{
    Reset();
    m_record = const_cast<JvKeyRecord*>(shared); // never freed nor changed once in the table
}

void JvKey::Reset()
{
    if (m_record && !m_record->shared) SmallBlocks::Free(m_record);
    m_record = nullptr;
}

size_t JvKey::SharedCount()
{
    return __atomic_load_n(&g_shared, __ATOMIC_ACQUIRE);
}
