#include "CFqRSTokenizer.h"

namespace {

bool IsLatinLetter(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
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
    bool noLineFeed = true;
    std::wstring word;
    for (wchar_t ch : text) {
        if (IsLatinLetter(ch)) {
            word += ch;
            continue;
        }
        if (!word.empty()) {
            tokens.push_back(word);
            word.clear();
        }
        if (ch == L'\n')
            noLineFeed = false;
        tokens.emplace_back(1, ch);
    }
    if (!word.empty())
        tokens.push_back(word);
    return noLineFeed;
}

void CFqRSTokenizer::SplitAll(const std::wstring &text, const std::wstring &separator,
                              std::vector<std::wstring> &tokens) const
{
    tokens.clear();
    if (separator.empty()) {
        tokens.push_back(text);
        return;
    }
    size_t begin = 0;
    for (;;) {
        const size_t found = text.find(separator, begin);
        if (found == std::wstring::npos) {
            if (begin < text.size())
                tokens.push_back(text.substr(begin));
            return;
        }
        tokens.push_back(text.substr(begin, found - begin));
        tokens.push_back(separator);
        begin = found + separator.size();
    }
}
