/*
 * Splits an archive name into components, normalizes them and refuses the whole name as soon as
 * one component could lead out of the target folder or reach something other than a plain file.
 * Check drives the loop and asks IsDeviceName about the components it keeps. The outputs are set
 * only on success, so a caller must look at the return code first.
 */
#include "ZipEntryName.h"

#include "zip/NqZip.h"

#include <wctype.h>

namespace
{

// Longest name part Windows file systems keep.
const size_t kMaxNamePart = 255;
const wchar_t kSuperscriptOne = 0x00B9;
const wchar_t kSuperscriptTwo = 0x00B2;
const wchar_t kSuperscriptThree = 0x00B3;

bool IsForbiddenChar(wchar_t c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c)
    {
    case L'<':
    case L'>':
    case L'"':
    case L'|':
    case L'?':
    case L'*':
    case L':':
        return true;
    default:
        return false;
    }
}

} // namespace

bool CZipEntryName::IsDeviceName(const std::wstring& component)
{
    // Only the part before the first dot counts, less trailing spaces: "con .txt" is cut to "con
    // ", trimmed and upper-cased to CON, and matches.
    std::wstring base = component;
    size_t dot = base.find(L'.');
    if (dot != std::wstring::npos)
        base.resize(dot);
    while (!base.empty() && (base.back() == L' ' || base.back() == L'.'))
        base.pop_back();
    for (auto& c : base)
        c = wchar_t(towupper(c));
    static const wchar_t* const names[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* n : names)
        if (base == n)
            return true;
    // COM0-COM9 and LPT0-LPT9, and with the superscript digits one to three, which Windows also
    // takes for those ports.
    const bool digit = base.size() == 4 && ((base[3] >= L'0' && base[3] <= L'9') || base[3] == kSuperscriptOne ||
                                            base[3] == kSuperscriptTwo || base[3] == kSuperscriptThree);
    if (digit && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0))
        return true;
    return false;
}

int CZipEntryName::Check(const std::wstring& name, std::wstring* relPath, bool* isDir)
{
    if (name.empty())
        return NQZIP_E_UNSAFE_NAME;
    std::wstring n = name;
    for (auto& c : n)
        if (c == L'\\')
            c = L'/';
    // Absolute names, including "//server/share" forms.
    if (n[0] == L'/')
        return NQZIP_E_UNSAFE_NAME;
    // The trailing separator is noted before the loop, which drops empty components and so would
    // lose it: "docs/" gives the path "docs" with isDir set.
    bool dir = n.back() == L'/';
    std::wstring out;
    size_t i = 0;
    bool any = false;
    while (i < n.size())
    {
        size_t j = n.find(L'/', i);
        if (j == std::wstring::npos)
            j = n.size();
        std::wstring comp = n.substr(i, j - i);
        i = j + 1;
        if (comp.empty() || comp == L".")
            continue; // "a//b" and "./a" are harmless
        if (comp == L"..")
            return NQZIP_E_UNSAFE_NAME;
        for (wchar_t c : comp)
            if (IsForbiddenChar(c))
                return NQZIP_E_UNSAFE_NAME; // ':' covers drive letters and streams
        // Windows drops trailing dots and spaces, so "..." or ". ." could still mean the parent.
        std::wstring trimmed = comp;
        while (!trimmed.empty() && (trimmed.back() == L'.' || trimmed.back() == L' '))
            trimmed.pop_back();
        if (trimmed.empty())
            return NQZIP_E_UNSAFE_NAME;
        if (IsDeviceName(comp))
            return NQZIP_E_UNSAFE_NAME;
        if (trimmed.size() > kMaxNamePart)
            return NQZIP_E_NAME_TOO_LONG;
        if (!out.empty())
            out += L'\\';
        // The trimmed form is kept: "a.txt." and "a.txt" become one path, which UnzipToFolder then
        // reports as a duplicate.
        out += trimmed;
        any = true;
    }
    // A name like "./" has no component left and would mean the target folder itself.
    if (!any)
        return NQZIP_E_UNSAFE_NAME;
    *relPath = out;
    *isDir = dir;
    return NQZIP_E_NONE;
}
