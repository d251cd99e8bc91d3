/*
 * Keeps a typed password as one long string of equal blocks, with the real character last in each
 * block and random letters before it. Position arithmetic is password index times m_blockSize, so
 * the block size and the store must always change together, as they do in SetMaskedText. Insert,
 * Delete and SetMaskedText change the store, while RealText picks the last characters back out for
 * Digest. Strings that held password characters go through Wipe when this code is done with them.
 */
#include "CFqPwdStore.h"

#include <cstdlib>
#include <cwchar>

#include "runtime/FqMd5.h"

namespace {

const int kMinBlock = 5, kBlockSpread = 37;
const int kDigestBytes = 16;
const UINT kCodePageGbk = 936;

WCHAR Filler()
{
    return static_cast<WCHAR>(L'a' + rand() % 26);
}

} // namespace

// The remainder runs from 0 to 36, so the size has at most two digits, which is all that
// SetMaskedText accepts before the 'a'.
CFqPwdStore::CFqPwdStore() : m_blockSize(kMinBlock + static_cast<int>(GetTickCount() % kBlockSpread)) {}

CFqPwdStore::~CFqPwdStore()
{
    Wipe(&m_store);
}

void CFqPwdStore::Wipe(std::wstring *text)
{
    // SecureZeroMemory is used because a compiler may drop a plain memset on memory that is about
    // to be freed.
    if (!text->empty())
        SecureZeroMemory(&(*text)[0], text->size() * sizeof(WCHAR));
    text->clear();
    text->shrink_to_fit();
}

void CFqPwdStore::Wipe(std::string *text)
{
    if (!text->empty())
        SecureZeroMemory(&(*text)[0], text->size());
    text->clear();
    text->shrink_to_fit();
}

BOOL CFqPwdStore::Insert(WCHAR ch, int index, int limit)
{
    const int count = GetCount();
    // A limit of 0 or less means no limit; index equal to count appends.
    if ((limit > 0 && count >= limit) || index < 0 || index > count)
        return FALSE;
    std::wstring block(m_blockSize, L'\0');
    for (int i = 0; i < m_blockSize - 1; ++i)
        block[i] = Filler();
    block[m_blockSize - 1] = ch;
    // The store grows in place of a copy that would leave the old characters behind.
    std::wstring grown;
    // Reserving the full size first keeps the appends from reallocating, which would free a buffer
    // still holding password characters.
    grown.reserve(m_store.size() + block.size());
    grown.append(m_store, 0, static_cast<size_t>(index) * m_blockSize);
    grown.append(block);
    grown.append(m_store, static_cast<size_t>(index) * m_blockSize, std::wstring::npos);
    Wipe(&block);
    // The old store is wiped before the swap, while m_store still owns it.
    Wipe(&m_store);
    m_store.swap(grown);
    return TRUE;
}

void CFqPwdStore::Delete(int first, int last)
{
    if (first < 0 || first >= last || last > GetCount())
        return;
    // With blocks of 5, Delete(1, 3) starts at 5 and covers 10 store characters, the blocks of
    // positions 1 and 2.
    const size_t from = static_cast<size_t>(first) * m_blockSize, length = static_cast<size_t>(last - first) * m_blockSize;
    SecureZeroMemory(&m_store[from], length * sizeof(WCHAR));
    m_store.erase(from, length);
}

void CFqPwdStore::Clear()
{
    Wipe(&m_store);
}

std::wstring CFqPwdStore::RealText() const
{
    std::wstring text;
    const int count = GetCount();
    // The reserve also avoids regrowth, which would leave partial copies of the password in freed
    // memory.
    text.reserve(count);
    for (int k = 0; k < count; ++k)
        text.push_back(m_store[static_cast<size_t>(m_blockSize) * (k + 1) - 1]);
    return text;
}

std::wstring CFqPwdStore::GetMaskedText() const
{
    // With blocks of 5 and the single password character X the result looks like "5aqwerX".
    return std::to_wstring(m_blockSize) + L"a" + m_store;
}

BOOL CFqPwdStore::SetMaskedText(const std::wstring &text)
{
    if (text.empty()) {
        Clear();
        return TRUE;
    }
    // The first 'a' is the separator even though the filler may contain more of them, because only
    // digits may come before it. "12a" followed by 24 characters gives a = 2, size = 12 and two
    // password characters.
    const size_t a = text.find(L'a');
    if (a == 0 || a == std::wstring::npos || a > 2)
        return FALSE;
    int size = 0;
    for (size_t i = 0; i < a; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return FALSE;
        size = size * 10 + (text[i] - L'0');
    }
    // A block size of 0 would divide by zero; a store of partial blocks has no last characters to read.
    if (size < 1 || (text.size() - a - 1) % size != 0)
        return FALSE;
    Wipe(&m_store);
    m_blockSize = size;
    m_store.assign(text, a + 1, std::wstring::npos);
    return TRUE;
}

BOOL CFqPwdStore::Digest(BYTE digest[16]) const
{
    std::wstring real = RealText();
    std::string narrow;
    const int bytes = real.empty() ? 0
                                   : WideCharToMultiByte(kCodePageGbk, 0, real.data(), static_cast<int>(real.size()),
                                                         nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
        narrow.resize(bytes);
        WideCharToMultiByte(kCodePageGbk, 0, real.data(), static_cast<int>(real.size()), &narrow[0], bytes, nullptr,
                            nullptr);
    }
    Wipe(&real);
    BYTE block[kDigestBytes] = {};
    // The cut is made in bytes, not characters: nine Chinese characters of two bytes give 18
    // bytes, and only the first eight characters count. MD5 runs over the copied bytes alone,
    // without the zero padding.
    const size_t copied = narrow.size() < kDigestBytes ? narrow.size() : kDigestBytes;
    if (copied)
        memcpy(block, narrow.data(), copied);
    Wipe(&narrow);
    if (copied)
        MD5Digest(digest, block, copied);
    SecureZeroMemory(block, sizeof(block));
    return copied ? TRUE : FALSE;
}

WCHAR FqTranslateKeyMapChar(const BYTE *table, WCHAR ch)
{
    if (!table)
        return ch;
    const BYTE lo = table[0], hi = table[1];
    if (ch < lo || ch > hi)
        return ch;
    const BYTE *entries = table + 2;
    // Entry 0 needs no test, since a match there would give lo, the same as the fallback. With lo
    // 48 and hi 57, a code found at entry 3 becomes 51.
    for (int i = hi - lo - 1; i >= 1; --i)
        if (entries[i] == ch)
            return static_cast<WCHAR>(lo + i);
    return lo;
}
