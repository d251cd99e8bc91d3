/*
 * Splits root names from paths and checks paths component by component. JoinUnder appends the
 * components to a root's folder and refuses "..", which could climb out of it. CheckOsPath has no
 * such folder, so it allows "..", checks the prefix as well and lets Windows make the path
 * absolute. Both go through SplitComponents and IsSafeComponent. The public methods keep no state
 * and write their output strings only on success.
 */
#include "CJvPathRules.h"

#include <vector>

namespace {

bool IsRootChar(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L'_' ||
           ch == L'-' || ch == L'.';
}

wchar_t Upper(wchar_t ch) { return (ch >= L'a' && ch <= L'z') ? (wchar_t)(ch - L'a' + L'A') : ch; }

// a is bounded by len and needs no terminator. Both must end together, so "CONS" does not match
// "CON".
bool EqualsNoCase(LPCWSTR a, size_t len, LPCWSTR b)
{
    size_t i = 0;
    for (; i < len && b[i]; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return i == len && b[i] == 0;
}

// Components of rest, with "" and "." dropped. False when one is refused.
bool SplitComponents(LPCWSTR rest, bool allowDotDot, std::vector<std::wstring>& parts)
{
    LPCWSTR p = rest;
    while (*p) {
        while (CJvPathRules::IsSeparator(*p)) ++p;
        // Reached after trailing separators; repeated ones are skipped too, so "a//b/" gives "a"
        // and "b".
        if (!*p) break;
        LPCWSTR start = p;
        while (*p && !CJvPathRules::IsSeparator(*p)) ++p;
        size_t len = (size_t)(p - start);
        if (len == 1 && start[0] == L'.') continue;
        if (!CJvPathRules::IsSafeComponent(start, len, allowDotDot)) return false;
        parts.emplace_back(start, len);
    }
    return true;
}

} // namespace

bool CJvPathRules::SplitRoot(LPCWSTR path, std::wstring& name, LPCWSTR* pRest)
{
    if (!path) return false;
    LPCWSTR p = path;
    while (*p && *p != L':') {
        if (!IsRootChar(*p)) return false;
        ++p;
    }
    // The minimum of two characters keeps drive letters apart from roots: "C:" has one character
    // before its colon.
    if (*p != L':' || p - path < 2) return false;
    name.assign(path, (size_t)(p - path) + 1);
    if (pRest) *pRest = p + 1;
    return true;
}

bool CJvPathRules::NormalizeRootName(LPCWSTR root, std::wstring& name)
{
    if (!root) return false;
    std::wstring text(root);
    if (text.empty()) return false;
    if (text.back() != L':') text += L':';
    LPCWSTR rest = nullptr;
    std::wstring parsed;
    // Text after the colon is refused: "AB:c" becomes "AB:c:", which splits into "AB:" and a rest
    // of "c:".
    if (!SplitRoot(text.c_str(), parsed, &rest) || *rest) return false;
    name = parsed;
    return true;
}

bool CJvPathRules::IsDeviceName(LPCWSTR comp, size_t len)
{
    // The base name before the first dot, without trailing blanks, is what Windows compares.
    size_t base = 0;
    while (base < len && comp[base] != L'.') ++base;
    while (base > 0 && comp[base - 1] == L' ') --base;
    static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* name : kPlain)
        if (EqualsNoCase(comp, base, name)) return true;
    // The base must be four long, so "COM1.txt" is a device name and "COM10" is not. The three
    // codes below are the superscript digits 1, 2 and 3, which Windows also takes as port numbers.
    if (base == 4 && (EqualsNoCase(comp, 3, L"COM") || EqualsNoCase(comp, 3, L"LPT"))) {
        wchar_t d = comp[3];
        if ((d >= L'0' && d <= L'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3) return true;
    }
    return false;
}

bool CJvPathRules::IsSafeComponent(LPCWSTR comp, size_t len, bool allowDotDot)
{
    if (len == 0) return false;
    if (len == 2 && comp[0] == L'.' && comp[1] == L'.') return allowDotDot;
    for (size_t i = 0; i < len; ++i) {
        wchar_t ch = comp[i];
        // A colon inside a component would address an alternate data stream of a file.
        if (ch < 0x20 || ch == L':' || ch == L'<' || ch == L'>' || ch == L'"' || ch == L'|' || ch == L'?' ||
            ch == L'*')
            return false;
    }
    // Windows strips trailing dots and blanks, so "a." would open "a", a different name from the
    // one checked.
    if (comp[len - 1] == L'.' || comp[len - 1] == L' ') return false;
    return !IsDeviceName(comp, len);
}

HRESULT CJvPathRules::JoinUnder(const std::wstring& folder, LPCWSTR rest, std::wstring& out)
{
    std::vector<std::wstring> parts;
    if (!SplitComponents(rest ? rest : L"", false, parts)) return E_ACCESSDENIED;
    std::wstring path = folder;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The folder already ends in a backslash, so none goes before the first part: "C:\data\"
        // with "a/b" gives "C:\data\a\b". An empty rest gives the folder itself.
        if (i) path += L'\\';
        path += parts[i];
    }
    out.swap(path);
    return S_OK;
}

HRESULT CJvPathRules::CheckOsPath(LPCWSTR rest, std::wstring& out)
{
    std::wstring text(rest ? rest : L"");
    for (wchar_t& ch : text)
        if (ch == L'/') ch = L'\\';
    if (text.empty()) return E_INVALIDARG;

    LPCWSTR body = text.c_str();
    if (text.size() >= 2 && text[0] == L'\\' && text[1] == L'\\') {
        // UNC: \\server\share\...; the device namespaces \\?\ and \\.\ are refused.
        if (text.size() >= 3 && (text[2] == L'?' || text[2] == L'.')) return E_ACCESSDENIED;
        body = text.c_str() + 2;
    } else if (text.size() >= 2 && text[1] == L':') {
        wchar_t d = Upper(text[0]);
        if (d < L'A' || d > L'Z') return E_ACCESSDENIED;
        if (text.size() == 2 || text[2] != L'\\') return E_ACCESSDENIED;  // "C:x" is relative to a drive's folder
        // The check starts after the drive prefix, whose colon IsSafeComponent would refuse.
        body = text.c_str() + 3;
    } else if (text.compare(0, 4, L"\\??\\") == 0) {
        return E_ACCESSDENIED;
    }
    std::vector<std::wstring> parts;
    // Only the verdict counts here; the parts are dropped and Windows works on the whole text.
    if (!SplitComponents(body, true, parts)) return E_ACCESSDENIED;

    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(text.c_str(), (DWORD)(sizeof(buffer) / sizeof(buffer[0])), buffer, nullptr);
    // When the buffer is too small, n is the size needed, so a value at or above the buffer's size
    // means the path did not fit.
    if (n == 0 || n >= sizeof(buffer) / sizeof(buffer[0])) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    std::wstring full(buffer, n);
    // Checked again on the result, because Windows may turn a name into a device path while making
    // it absolute.
    if (full.compare(0, 4, L"\\\\.\\") == 0 || full.compare(0, 4, L"\\\\?\\") == 0) return E_ACCESSDENIED;
    out.swap(full);
    return S_OK;
}
