#include "FqSkinState.h"

#include <map>
#include <string>

#include <wctype.h>

namespace {

BOOL g_skinChanging = FALSE;

std::map<std::wstring, std::wstring> &PathAliases()
{
    // Never destroyed: a late caller at process exit still finds a map.
    static std::map<std::wstring, std::wstring> *aliases = new std::map<std::wstring, std::wstring>;
    return *aliases;
}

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
    BOOL previous = g_skinChanging;
    g_skinChanging = value;
    return previous;
}

BOOL IsSkinChanging() { return g_skinChanging; }

} // namespace Fq
} // namespace Util

void AddPathAlias(LPCWSTR root, LPCWSTR folder) { PathAliases()[Lower(root)] = Lower(folder); }

void RemovePathAlias(LPCWSTR root) { PathAliases().erase(Lower(root)); }

CJvStringW FindPathAlias(LPCWSTR root)
{
    auto found = PathAliases().find(Lower(root));
    return found == PathAliases().end() ? CJvStringW() : CJvStringW(found->second.c_str());
}
