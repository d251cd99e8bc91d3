// The in-memory store of the password edit: each typed character sits at the end of a block of n
// characters, the n - 1 others random letters. This only keeps the characters out of the native window
// and out of a plain memory scan; it protects nothing: the text form (GetMaskedText) gives the password
// back to anyone who has it, so it is never written to a file or a log. Every buffer that held password
// characters is overwritten with zeros before it is freed.
#pragma once

#include <windows.h>

#include <string>

class CFqPwdStore {
public:
    // n from 5 to 41, chosen from the tick count.
    CFqPwdStore();
    ~CFqPwdStore();
    CFqPwdStore(const CFqPwdStore &) = delete;
    CFqPwdStore &operator=(const CFqPwdStore &) = delete;

    int GetBlockSize() const { return m_blockSize; }
    // Password characters held.
    int GetCount() const { return static_cast<int>(m_store.size()) / m_blockSize; }
    // Inserts at password position index unless a positive limit is reached; FALSE when refused.
    BOOL Insert(WCHAR ch, int index, int limit);
    // Removes password positions [first, last) when 0 <= first < last <= count.
    void Delete(int first, int last);
    void Clear();
    // The password itself; the caller wipes it (Wipe) when done.
    std::wstring RealText() const;
    // "%da%s": the block size, the letter a, the store.
    std::wstring GetMaskedText() const;
    // From the text form; an empty text clears. FALSE, the store unchanged, for a text without a block size
    // of 1 or more before its 'a', or whose store is not whole blocks.
    BOOL SetMaskedText(const std::wstring &text);

    // The 16-byte digest handed out for the password: MD5 of the first at most 16 bytes of its GBK form;
    // FALSE (digest untouched) for an empty password.
    BOOL Digest(BYTE digest[16]) const;

    // Overwrites the characters before the string lets them go.
    static void Wipe(std::wstring *text);
    static void Wipe(std::string *text);

private:
    int m_blockSize;
    std::wstring m_store;
};

// The on-screen keyboard's substitution: a table of byte lo, byte hi, then entries indexed from 0. A null
// table or a code outside [lo, hi] is kept; otherwise lo + i for the largest i from hi - lo - 1 down to
// 1 whose entry equals the code, lo when none does.
WCHAR FqTranslateKeyMapChar(const BYTE *table, WCHAR ch);
