// Splits the rich static's texts for line breaking and link matching. Stateless: one shared instance.
#pragma once

#include <string>
#include <vector>

class CFqRSTokenizer {
public:
    static const CFqRSTokenizer &Instance();

    // Latin words (A-Z, a-z) stay whole; every other character is a token of its own, so a line may
    // break before or after it. Answers false when a line feed was met.
    bool SplitWords(const std::wstring &text, std::vector<std::wstring> &tokens) const;
    // The text cut at every occurrence of the separator, the separator kept as a token of its own;
    // empty pieces before a separator are kept, an empty rest is not. An empty separator gives the text.
    void SplitAll(const std::wstring &text, const std::wstring &separator, std::vector<std::wstring> &tokens) const;
};
