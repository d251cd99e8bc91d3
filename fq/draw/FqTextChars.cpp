#include "FqTextChars.h"

#include <algorithm>

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A mark that belongs to the character before it (nonspacing, or a spacing vowel sign).
bool IsCombining(WORD type3) { return (type3 & (C3_NONSPACING | C3_VOWELMARK)) != 0; }

bool StartsAt(const wchar_t *text, int pos, WORD type3)
{
    const wchar_t before = text[pos - 1];
    if (IsLowSurrogate(text[pos]) && IsHighSurrogate(before))
        return false;
    // A mark after a line end or a lone surrogate has no base to stay with.
    return !IsCombining(type3) || FqIsLineBreakChar(before);
}

} // namespace

void FqCharStarts(const wchar_t *text, int length, std::vector<BYTE> &starts)
{
    length = std::max(length, 0);
    starts.assign(length + 1, 1);
    if (length < 2)
        return;
    std::vector<WORD> types(length, 0);
    if (!GetStringTypeW(CT_CTYPE3, text, length, types.data()))
        std::fill(types.begin(), types.end(), 0);
    for (int i = 1; i < length; ++i)
        starts[i] = StartsAt(text, i, types[i]) ? 1 : 0;
}

int FqCharStartAtOrBefore(const wchar_t *text, int length, int pos)
{
    pos = std::max(0, std::min(pos, length));
    while (pos > 0 && pos < length) {
        WORD type3 = 0;
        if (!GetStringTypeW(CT_CTYPE3, text + pos, 1, &type3))
            type3 = 0;
        if (StartsAt(text, pos, type3))
            break;
        --pos;
    }
    return pos;
}
