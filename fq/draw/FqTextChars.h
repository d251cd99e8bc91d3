// Where a text may be cut or a row may end without splitting a character: a character is a base with
// the combining marks that follow it, or a surrogate pair. Line ends: a line feed, a lone carriage
// return, or a carriage return and line feed, each one end.
#pragma once

#include <windows.h>

#include <vector>

// starts[i] (i in 0..length): a whole character starts at i (0 and length always do).
void FqCharStarts(const wchar_t *text, int length, std::vector<BYTE> &starts);
// The last whole character start at or before pos (pos is cut to 0..length).
int FqCharStartAtOrBefore(const wchar_t *text, int length, int pos);

inline bool FqIsLineBreakChar(wchar_t c) { return c == L'\r' || c == L'\n'; }
// Characters of the line end at pos (2 for a carriage return and line feed, 1 for a lone one or a line
// feed); 0 when there is none at pos.
inline int FqLineEndLength(const wchar_t *text, int length, int pos)
{
    if (pos < 0 || pos >= length || !FqIsLineBreakChar(text[pos]))
        return 0;
    return text[pos] == L'\r' && pos + 1 < length && text[pos + 1] == L'\n' ? 2 : 1;
}
