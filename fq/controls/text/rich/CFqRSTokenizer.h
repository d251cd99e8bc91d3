// Splits the rich static's texts for line breaking and link matching. Stateless: one shared instance.
#pragma once

#include <string>
#include <vector>

class CFqRSTokenizer {
public:
    static const CFqRSTokenizer &Instance();

    // Latin words (A-Z, a-z) and right-to-left words stay whole; every other character (a base with its
    // marks, a surrogate pair) is a token of its own, so a line may break before or after it; a line end
    // (a line feed, a lone carriage return, or both) is one token. Answers false when a line end was met.
    bool SplitWords(const std::wstring &text, std::vector<std::wstring> &tokens) const;
    // The text cut at every occurrence of the separator, the separator kept as a token of its own;
    // empty pieces before a separator are kept, an empty rest is not. An empty separator gives the text.
    void SplitAll(const std::wstring &text, const std::wstring &separator, std::vector<std::wstring> &tokens) const;
};
