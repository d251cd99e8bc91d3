/*
 * Converts between comma-separated text and vectors of integers or text pieces. ParseIntList and
 * SplitTextList both cut the text through WalkPieces, so they agree on where pieces begin and end.
 * Both append to the caller's vector, while JoinIntList replaces its output.
 */
#include "FqValueList.h"

#include <climits>
#include <cwctype>

int ReadLeadingInt(const wchar_t *text)
{
    if (!text)
        return 0;
    while (*text && iswspace(*text))
        ++text;
    bool negative = false;
    if (*text == L'-' || *text == L'+')
        negative = *text++ == L'-';
    long long value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        // Holding at 2147483648 lets a minus reach exactly -2147483648, while a positive value is
        // cut to 2147483647 at the end.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // held: further digits change nothing
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

namespace {

// Calls piece(start, length) for every comma-separated piece by the list rule.
template <class Piece> void WalkPieces(const std::wstring &text, Piece &&piece)
{
    size_t comma = text.find(L',');
    // ",5" is therefore one piece, which ParseIntList reads as 0 because reading stops at the
    // comma, whereas "1,,2" gives 1, 0, 2.
    if (comma == std::wstring::npos || comma == 0) {
        piece(0, text.size());
        return;
    }
    size_t start = 0;
    while (comma != std::wstring::npos) {
        piece(start, comma - start);
        start = comma + 1;
        comma = text.find(L',', start);
    }
    // The rest after the last comma is a piece even when empty.
    piece(start, text.size() - start);
}

} // namespace

bool ParseIntList(const std::wstring &text, std::vector<int> &values)
{
    WalkPieces(text, [&](size_t start, size_t length) {
        values.push_back(ReadLeadingInt(text.substr(start, length).c_str()));
    });
    return !values.empty();
}

bool SplitTextList(const std::wstring &text, std::vector<std::wstring> &pieces)
{
    WalkPieces(text, [&](size_t start, size_t length) { pieces.push_back(text.substr(start, length)); });
    return true;
}

bool JoinIntList(const std::vector<int> &values, std::wstring &text)
{
    text.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += L',';
        text += std::to_wstring(values[i]);
    }
    // Only an empty vector gives an empty text, and so false.
    return !text.empty();
}
