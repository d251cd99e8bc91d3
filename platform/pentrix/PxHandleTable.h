// Integer handles for objects: nonzero, tagged by kind, with a generation so that a deleted handle
// (or a handle of the other kind) is refused instead of reaching freed memory.
#pragma once

#include <windows.h>

#include <vector>

namespace px {

template <class T>
class PxHandleTable {
public:
    explicit PxHandleTable(unsigned tag) : tag_(tag & 3) { InitializeCriticalSection(&cs_); }
    ~PxHandleTable() { DeleteCriticalSection(&cs_); }
    PxHandleTable(const PxHandleTable&) = delete;
    PxHandleTable& operator=(const PxHandleTable&) = delete;

    // 0 when the table is full (or p is null).
    UINT_PTR Add(T* p) {
        if (!p) return 0;
        Lock lock(&cs_);
        unsigned index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxIndex) return 0;
            index = (unsigned)slots_.size();
            slots_.push_back(Slot());
        }
        Slot& s = slots_[index];
        s.object = p;
        return Encode(index, s.generation);
    }

    T* Get(UINT_PTR h) {
        Lock lock(&cs_);
        unsigned index;
        Slot* s = Find(h, &index);
        return s ? s->object : nullptr;
    }

    // Forgets the handle and gives its object back (null for an unknown handle).
    T* Remove(UINT_PTR h) {
        Lock lock(&cs_);
        unsigned index;
        Slot* s = Find(h, &index);
        if (!s) return nullptr;
        T* p = s->object;
        s->object = nullptr;
        s->generation = (s->generation + 1) & kGenMask;
        free_.push_back(index);
        return p;
    }

private:
    static const unsigned kIndexBits = 21;
    static const unsigned kMaxIndex = (1u << kIndexBits) - 2;
    static const unsigned kGenMask = 0x1FF;  // 9 bits

    struct Slot {
        T* object = nullptr;
        unsigned generation = 0;
    };

    struct Lock {
        explicit Lock(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
        ~Lock() { LeaveCriticalSection(cs_); }
        CRITICAL_SECTION* cs_;
    };

    UINT_PTR Encode(unsigned index, unsigned gen) const {
        return ((UINT_PTR)tag_ << 30) | ((UINT_PTR)gen << kIndexBits) | (index + 1);
    }

    Slot* Find(UINT_PTR h, unsigned* index) {
        if (((unsigned)(h >> 30) & 3) != tag_) return nullptr;
        unsigned low = (unsigned)(h & ((1u << kIndexBits) - 1));
        if (low == 0) return nullptr;
        *index = low - 1;
        if (*index >= slots_.size()) return nullptr;
        Slot& s = slots_[*index];
        if (!s.object || s.generation != ((unsigned)(h >> kIndexBits) & kGenMask)) return nullptr;
        return &s;
    }

    CRITICAL_SECTION cs_;
    unsigned tag_;
    std::vector<Slot> slots_;
    std::vector<unsigned> free_;
};

}  // namespace px
