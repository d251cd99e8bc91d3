// The name of a node's entry: its text (zero-terminated), length and hash in one record. Names that
// many nodes share ("properties", "children", "#0", an attribute name) are kept once for the process
// in a bounded table and never freed; other names (past the table's room or length) are owned by
// their entry.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <wchar.h>

struct JvKeyRecord {
    unsigned hash;
    DWORD length;
    bool shared; // in the table: never freed
    wchar_t text[1]; // length + 1 code units
};

// Owns its record unless the record is shared; moves, never copies.
class JvKey {
public:
    JvKey() = default;
    ~JvKey() { Reset(); }
    JvKey(JvKey&& other) noexcept : m_record(other.m_record) { other.m_record = nullptr; }
    JvKey& operator=(JvKey&& other) noexcept;
    JvKey(const JvKey&) = delete;
    JvKey& operator=(const JvKey&) = delete;

    // The key for name (hash: JvHashKey of it); false when out of memory.
    bool Assign(const wchar_t* name, size_t length, unsigned hash);
    // The record of a key the shared table holds, or null when the key owns its record: a reader that
    // meets the same name on many nodes keeps it and gives it to the later keys without the table.
    const JvKeyRecord* SharedRecord() const { return m_record && m_record->shared ? m_record : nullptr; }
    void AssignShared(const JvKeyRecord* shared); // a record SharedRecord gave

    const wchar_t* data() const { return m_record ? m_record->text : L""; }
    const wchar_t* c_str() const { return data(); }
    size_t size() const { return m_record ? m_record->length : 0; }
    unsigned hash() const { return m_record ? m_record->hash : 0; }
    // Inline: look-ups compare every entry of a small node.
    bool Equals(const wchar_t* name, size_t length, unsigned hash) const
    {
        if (!m_record) return length == 0;
        return m_record->hash == hash && m_record->length == length && wmemcmp(m_record->text, name, length) == 0;
    }

    // Names held by the shared table now.
    static size_t SharedCount();

private:
    void Reset();
    JvKeyRecord* m_record = nullptr;
};
