// Mutations of one input: bit flips, interesting bytes and words, length fields set to what the bytes
// around them could or could not hold, arithmetic, truncation, block duplication, removal and
// insertion, words of the target's list, and splicing with another input of the corpus.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// A small fast generator (xorshift64*), seeded for repeatable runs.
class CFuzzRandom {
public:
    explicit CFuzzRandom(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next();
    // 0 .. n-1 (0 for n == 0).
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
    bool OneIn(size_t n) { return Below(n) == 0; }

private:
    uint64_t m_state;
};

class CFuzzMutator {
public:
    CFuzzMutator(CFuzzRandom& random, const std::vector<std::string>& words, size_t maxLen);

    // Applies one to several stacked mutations; other (may be null or empty) is a splice partner.
    void Mutate(std::string& data, const std::string* other);

private:
    void MutateOnce(std::string& data, const std::string* other);
    void FlipBit(std::string& data);
    void SetInterestingByte(std::string& data);
    void SetInterestingWord(std::string& data);
    void SetLengthField(std::string& data);
    void AddSmall(std::string& data);
    void Truncate(std::string& data);
    void DuplicateBlock(std::string& data);
    void RemoveBlock(std::string& data);
    void InsertBytes(std::string& data);
    void PutWord(std::string& data);
    void Splice(std::string& data, const std::string& other);
    void RandomBytes(std::string& data);

    CFuzzRandom& m_random;
    const std::vector<std::string>& m_words;
    size_t m_maxLen;
};
