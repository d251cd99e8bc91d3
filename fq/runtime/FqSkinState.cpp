/*
 * Holds the skin flag, the skin colour and the alias map as process-wide state. Alias functions
 * pass their root through Lower, so adding, removing and finding agree on the key.
 */
#include "FqSkinState.h"

#include "fq/FqSkinApi.h"

#include <map>
#include <string>

#include <wctype.h>

namespace {

BOOL g_skinChanging = FALSE;
// Zero is also a valid colour, black, so the flag below tells whether one was set.
COLORREF g_skinColor = 0;
BOOL g_hasSkinColor = FALSE; // no skin has given a colour yet

std::map<std::wstring, std::wstring> &PathAliases()
{
    // Never destroyed: a late caller at process exit still finds a map.
    static std::map<std::wstring, std::wstring> *aliases = new std::map<std::wstring, std::wstring>;
    return *aliases;
}

// Null gives an empty string.
std::wstring Lower(LPCWSTR text)
{
    std::wstring lower = text ? text : L"";
    for (wchar_t &c : lower)
        c = static_cast<wchar_t>(towlower(c));
    return lower;
}

} // namespace

namespace Util {
namespace Fq {

BOOL SetSkinChanging(BOOL value)
{
    // Returning the old value lets a nested caller restore it.
    BOOL previous = g_skinChanging;
    g_skinChanging = value;
    return previous;
}

BOOL IsSkinChanging() { return g_skinChanging; }

void SetSkinColor(COLORREF color)
{
    g_skinColor = color;
    g_hasSkinColor = TRUE;
}

BOOL GetSkinColor(COLORREF *color)
{
    if (!color || !g_hasSkinColor)
        return FALSE;
    *color = g_skinColor;
    return TRUE;
}

} // namespace Fq
} // namespace Util

// The folder is lowered too, so FindPathAlias returns it in lower case.
void AddPathAlias(LPCWSTR root, LPCWSTR folder) { PathAliases()[Lower(root)] = Lower(folder); }

void RemovePathAlias(LPCWSTR root) { PathAliases().erase(Lower(root)); }

CJvStringW FindPathAlias(LPCWSTR root)
{
    auto found = PathAliases().find(Lower(root));
    return found == PathAliases().end() ? CJvStringW() : CJvStringW(found->second.c_str());
}
