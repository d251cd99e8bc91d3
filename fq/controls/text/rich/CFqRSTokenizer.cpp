/*
 * Cuts a text into tokens in two ways. SplitWords walks it one whole character at a time and joins
 * neighbouring letters of one script into words, for choosing where a row may break. SplitAll cuts
 * at a given separator and keeps it. Both clear the caller's vector first and keep no state
 * between calls.
 */
#include "CFqRSTokenizer.h"

#include "draw/FqTextChars.h"

namespace {

enum WordKind { kNoWord, kLatinWord, kRightToLeftWord };

bool InRange(wchar_t ch, wchar_t low, wchar_t high) { return ch >= low && ch <= high; }

// Letters that make words a row does not break: Latin (A-Z, a-z), and the right-to-left scripts
// (Hebrew, Arabic and their neighbours), whose digits and punctuation stay tokens of their own.
WordKind KindOf(wchar_t ch)
{
    if (InRange(ch, L'A', L'Z') || InRange(ch, L'a', L'z'))
        return kLatinWord;
    // Tested before the wider ranges below: these digits and punctuation marks lie inside
    // 0x0590-0x08FF and would otherwise join the words.
    if (InRange(ch, 0x0660, 0x0669) || InRange(ch, 0x06F0, 0x06F9) || ch == 0x060C || ch == 0x061B || ch == 0x061F)
        return kNoWord;
    if (InRange(ch, 0x0590, 0x08FF) || InRange(ch, 0xFB1D, 0xFDFF) || InRange(ch, 0xFE70, 0xFEFF))
        return kRightToLeftWord;
    return kNoWord;
}

} // namespace

const CFqRSTokenizer &CFqRSTokenizer::Instance()
{
    static const CFqRSTokenizer tokenizer;
    return tokenizer;
}

bool CFqRSTokenizer::SplitWords(const std::wstring &text, std::vector<std::wstring> &tokens) const
{
    tokens.clear();
    const wchar_t *chars = text.c_str();
    const int n = static_cast<int>(text.size());
    std::vector<BYTE> starts;
    FqCharStarts(chars, n, starts);
    // Steps at least one unit, then past units that start no character, so marks and low
    // surrogates stay with their base.
    auto nextChar = [&](int pos) {
        do
            ++pos;
        while (pos < n && !starts[pos]);
        return pos;
    };
    bool noLineEnd = true;
    for (int pos = 0; pos < n;) {
        int end = pos + FqLineEndLength(chars, n, pos);
        if (end > pos) {
            noLineEnd = false;
        } else {
            end = nextChar(pos);
            const WordKind kind = KindOf(chars[pos]);
            // Only the first unit of each character is tested, so marks never end a word. "ab12"
            // gives "ab", "1", "2".
            if (kind != kNoWord)
                while (end < n && KindOf(chars[end]) == kind && starts[end])
                    end = nextChar(end);
        }
        tokens.emplace_back(chars + pos, chars + end);
        pos = end;
    }
    return noLineEnd;
}

void CFqRSTokenizer::SplitAll(const std::wstring &text, const std::wstring &separator,
                              std::vector<std::wstring> &tokens) const
{
    tokens.clear();
    // Without this exit the loop would never end: an empty separator is found at begin each time
    // and begin would not move.
    if (separator.empty()) {
        tokens.push_back(text);
        return;
    }
    size_t begin = 0;
    for (;;) {
        const size_t found = text.find(separator, begin);
        if (found == std::wstring::npos) {
            // "a,b," cut at "," gives "a", ",", "b", ","; ",a" gives an empty token, "," and "a".
            if (begin < text.size())
                tokens.push_back(text.substr(begin));
            return;
        }
        tokens.push_back(text.substr(begin, found - begin));
        tokens.push_back(separator);
        begin = found + separator.size();
    }
}
