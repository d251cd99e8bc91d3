/*
 * Turns an input into a new one by stacking random edits on it in place. Mutate draws how many
 * edits to make, MutateOnce picks the kind of each, and later edits work on what earlier ones
 * left. Every random choice comes from the caller's generator, so the same seed, words and inputs
 * give the same results. The edits behind the switch may count on at least one byte, because empty
 * data is sent straight to InsertBytes. Single edits may exceed the length limit; Mutate cuts the
 * result back at the end.
 */
#include "CFuzzMutator.h"

#include <string.h>

#include <algorithm>

namespace {

const uint8_t kInterestingBytes[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF, 0x10, 0x20, 0x40, 0x64, 0x0A, 0x0D, 0x25, 0x2B};
const uint32_t kInterestingWords[] = {0u,          1u,          2u,          0x7Fu,       0x80u,       0xFFu,
                                      0x100u,      0x3FFFu,     0x4000u,     0x7FFFu,     0x8000u,     0xFFFFu,
                                      0x10000u,    0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x40000000u,
                                      0x3FFFFFFFu, 1024u,       4096u,       32767u,      32768u,      65535u};
const size_t kMaxStack = 6;         // mutations stacked on one input at most
const size_t kMaxBlock = 256;       // longest block duplicated, removed or inserted
const size_t kSmallDelta = 35;      // arithmetic changes by at most this much

template <typename T, size_t N>
size_t CountOf(const T (&)[N])
{
    return N;
}

// Bytes past the end are dropped, so the data never grows. 0x1234 in two bytes is written as 34 12
// here and as 12 34 by PutBig.
void PutLittle(std::string& data, size_t at, uint32_t value, size_t width)
{
    for (size_t i = 0; i < width && at + i < data.size(); ++i)
        data[at + i] = char((value >> (8 * i)) & 0xFF);
}

void PutBig(std::string& data, size_t at, uint32_t value, size_t width)
{
    for (size_t i = 0; i < width && at + i < data.size(); ++i)
        data[at + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

}  // namespace

uint64_t CFuzzRandom::Next()
{
    // Each step maps a nonzero state to a nonzero one, while zero would stay zero for ever; the
    // constructor therefore replaces a zero seed. The multiplication scrambles only the returned
    // value, not the state.
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 2685821657736338717ull;
}

// The generator and the word list are held by reference and must outlive the mutator.
CFuzzMutator::CFuzzMutator(CFuzzRandom& random, const std::vector<std::string>& words, size_t maxLen)
    : m_random(random), m_words(words), m_maxLen(maxLen)
{
}

void CFuzzMutator::Mutate(std::string& data, const std::string* other)
{
    size_t count = 1 + m_random.Below(kMaxStack);
    for (size_t i = 0; i < count; ++i)
        MutateOnce(data, other);
    if (data.size() > m_maxLen)
        data.resize(m_maxLen);
}

void CFuzzMutator::MutateOnce(std::string& data, const std::string* other)
{
    if (data.empty()) {
        InsertBytes(data);
        return;
    }
    // Thirteen equal slots: words own two, 9 and 10, and slot 12 falls to the default. Without a
    // splice partner slot 11 becomes a second chance for a bit flip.
    switch (m_random.Below(13)) {
    case 0: FlipBit(data); break;
    case 1: SetInterestingByte(data); break;
    case 2: SetInterestingWord(data); break;
    case 3: SetLengthField(data); break;
    case 4: AddSmall(data); break;
    case 5: Truncate(data); break;
    case 6: DuplicateBlock(data); break;
    case 7: RemoveBlock(data); break;
    case 8: InsertBytes(data); break;
    case 9:
    case 10: PutWord(data); break;
    case 11:
        if (other && !other->empty())
            Splice(data, *other);
        else
            FlipBit(data);
        break;
    default: RandomBytes(data); break;
    }
}

void CFuzzMutator::FlipBit(std::string& data)
{
    // Bit 19, for example, is bit 3 of byte 2, so that byte is flipped with the mask 8.
    size_t bit = m_random.Below(data.size() * 8);
    data[bit / 8] = char(uint8_t(data[bit / 8]) ^ (1u << (bit % 8)));
}

void CFuzzMutator::SetInterestingByte(std::string& data)
{
    data[m_random.Below(data.size())] = char(kInterestingBytes[m_random.Below(CountOf(kInterestingBytes))]);
}

void CFuzzMutator::SetInterestingWord(std::string& data)
{
    size_t width = m_random.OneIn(2) ? 2 : 4;
    size_t at = m_random.Below(data.size());
    uint32_t value = kInterestingWords[m_random.Below(CountOf(kInterestingWords))];
    if (m_random.OneIn(2))
        PutLittle(data, at, value, width);
    else
        PutBig(data, at, value, width);
}

// A 16- or 32-bit field set to a length the bytes after it could hold exactly, one more or less, or
// far more: the mistakes readers of counted blocks make.
void CFuzzMutator::SetLengthField(std::string& data)
{
    size_t width = m_random.OneIn(3) ? 2 : 4;
    size_t at = m_random.Below(data.size());
    // The bytes after the field, 0 when the field touches or crosses the end. With 20 bytes, a
    // 4-byte field at 4 leaves 12, and the cases give 12, 13, 11, 6, 25 and 20.
    size_t rest = data.size() > at + width ? data.size() - at - width : 0;
    uint32_t value;
    switch (m_random.Below(6)) {
    case 0: value = uint32_t(rest); break;
    case 1: value = uint32_t(rest + 1); break;
    case 2: value = rest ? uint32_t(rest - 1) : 0; break;
    case 3: value = uint32_t(rest / 2); break;             // UTF-16 units of what follows
    case 4: value = uint32_t(rest * 2 + 1); break;
    default: value = uint32_t(data.size()); break;
    }
    if (m_random.OneIn(4))
        PutBig(data, at, value, width);
    else
        PutLittle(data, at, value, width);
}

void CFuzzMutator::AddSmall(std::string& data)
{
    size_t at = m_random.Below(data.size());
    int delta = int(1 + m_random.Below(kSmallDelta));
    if (m_random.OneIn(2))
        delta = -delta;
    // The sum wraps within the byte: 240 plus 35 is 275, stored as 19.
    data[at] = char(uint8_t(data[at]) + delta);
}

void CFuzzMutator::Truncate(std::string& data)
{
    // The new length is below the old one, so at least one byte goes and the data may become
    // empty.
    data.resize(m_random.Below(data.size()));
}

void CFuzzMutator::DuplicateBlock(std::string& data)
{
    size_t from = m_random.Below(data.size());
    // from lies inside the data, so the block has at least one byte and ends within it: 10 bytes
    // and from 7 allow 1 to 3.
    size_t len = 1 + m_random.Below(std::min(kMaxBlock, data.size() - from));
    size_t to = m_random.Below(data.size() + 1);
    std::string block = data.substr(from, len);
    size_t copies = m_random.OneIn(4) ? 1 + m_random.Below(8) : 1;
    // The limit is tested before each copy, so the last one can overshoot by up to 255 bytes until
    // Mutate trims it.
    for (size_t i = 0; i < copies && data.size() < m_maxLen; ++i)
        data.insert(to, block);
}

void CFuzzMutator::RemoveBlock(std::string& data)
{
    size_t from = m_random.Below(data.size());
    size_t len = 1 + m_random.Below(std::min(kMaxBlock, data.size() - from));
    data.erase(from, len);
}

void CFuzzMutator::InsertBytes(std::string& data)
{
    size_t at = m_random.Below(data.size() + 1);
    // Usually 1 to 8 bytes, but one time in eight up to 256.
    size_t len = 1 + m_random.Below(m_random.OneIn(8) ? kMaxBlock : 8);
    std::string bytes(len, '\0');
    char fill = char(m_random.Next());
    bool same = m_random.OneIn(2);
    for (size_t i = 0; i < len; ++i)
        bytes[i] = same ? fill : char(m_random.Next());
    data.insert(at, bytes);
}

void CFuzzMutator::PutWord(std::string& data)
{
    if (m_words.empty()) {
        SetInterestingWord(data);
        return;
    }
    const std::string& word = m_words[m_random.Below(m_words.size())];
    size_t at = m_random.Below(data.size() + 1);
    // Half the time the word is inserted, otherwise it overwrites. The replaced range is clipped
    // at the end, so a longer word extends the data.
    if (m_random.OneIn(2))
        data.insert(at, word);
    else
        data.replace(at, std::min(word.size(), data.size() - at), word);
}

void CFuzzMutator::Splice(std::string& data, const std::string& other)
{
    // A prefix of data, possibly empty or whole, is joined to a suffix of other. The suffix has at
    // least one byte, as the caller passes only a non-empty other.
    size_t cut = m_random.Below(data.size() + 1);
    size_t from = m_random.Below(other.size());
    data.resize(cut);
    data.append(other, from, std::string::npos);
}

void CFuzzMutator::RandomBytes(std::string& data)
{
    size_t at = m_random.Below(data.size());
    size_t len = 1 + m_random.Below(std::min<size_t>(8, data.size() - at));
    for (size_t i = 0; i < len; ++i)
        data[at + i] = char(m_random.Next());
}
