// The script items of short texts, remembered for the whole process: itemizing depends on nothing but
// the characters (the layout's script control and state never change), and the same few labels are
// laid out again and again, once per element that shows them. A bounded table (two texts per set,
// the one used longer ago is replaced); longer texts and texts of many items are not kept.
#pragma once

#include <windows.h>
#include <usp10.h>

class CFqTextLayoutItemMemo {
public:
    static const int kMaxChars = 32;
    static const int kMaxItems = 8;

    struct Items {
        int count = 0;
        SCRIPT_ITEM items[kMaxItems]; // iCharPos and analysis of each
    };

    static CFqTextLayoutItemMemo &Instance();

    // The items last stored for exactly these characters.
    bool Find(const wchar_t *text, int length, Items &items);
    // Keeps count items for the characters; ignored when either does not fit.
    void Store(const wchar_t *text, int length, const SCRIPT_ITEM *items, int count);
    // Drops every entry (a first layout measured as such; tests comparing with fresh itemizing).
    void Forget();

private:
    static const int kSets = 128;
    static const int kWays = 2;

    struct Entry {
        UINT generation; // valid while it is the table's
        int length;
        wchar_t text[kMaxChars];
        Items items;
    };
    struct Set {
        Entry ways[kWays];
        int recent; // the way found or stored last
    };

    CFqTextLayoutItemMemo();
    static UINT SetOf(const wchar_t *text, int length);
    bool Holds(const Entry &entry, const wchar_t *text, int length) const;

    CRITICAL_SECTION m_lock;
    UINT m_generation;
    Set m_sets[kSets];
};
