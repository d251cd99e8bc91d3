/*
 * Splits a comma-separated name list in one pass, treating the terminating null as a last comma so
 * that the final piece is stored too.
 */
#include "FqConfigNames.h"

std::vector<std::wstring> FqSplitConfigNames(LPCWSTR names)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (const wchar_t *c = names ? names : L""; ; ++c) {
        if (*c == L',' || *c == L'\0') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
            if (!*c)
                break;
        } else if (*c != L' ') {
            piece += *c;
        }
    }
    return pieces;
}
