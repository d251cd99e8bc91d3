/*
 * Fills text templates: named values are stored in a map, and %name% in a template is replaced by
 * the value of that name. The number setters print into a small buffer and go through SetParam, so
 * values are held as text. DoFormat builds its result in the same Impl that owns the map, and the
 * pointer it returns is good until the next DoFormat, Reset or destruction. If Impl could not be
 * allocated, the setters return false and the text is empty.
 */
#include "jv/JvFmtString.h"

#include <wchar.h>
#include <map>
#include <new>
#include <string>

struct CFmtString::Impl {
    std::map<std::wstring, std::wstring> params;
    std::wstring text;
};

namespace {
bool NameChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}
// DoFormat gives up on a name after this many characters, so a longer one stays literal text even
// if SetParam stored it.
const size_t kMaxName = 64;
} // namespace

CFmtString::CFmtString() : m_impl(new (std::nothrow) Impl()) {}
CFmtString::~CFmtString() { delete m_impl; }

bool CFmtString::SetParam(LPCWSTR name, LPCWSTR text)
{
    if (!m_impl || !name || !*name) return false;
    try {
        m_impl->params[name] = text ? text : L"";
    } catch (...) {
        return false;
    }
    return true;
}

bool CFmtString::SetParamNumber(LPCWSTR name, int number, LPCWSTR format)
{
    wchar_t buf[33];
    int n = _snwprintf(buf, 32, format ? format : L"%d", number);
    // _snwprintf writes no terminator when the text fills all 32 places, and returns a negative
    // count when it cuts the text; both cases end at 32. A plain -5 gives n = 2 and ends at
    // buf[2].
    buf[(n >= 0 && n < 32) ? n : 32] = 0;
    return SetParam(name, buf);
}

bool CFmtString::SetParamNumber(LPCWSTR name, unsigned int number, LPCWSTR format)
{
    wchar_t buf[33];
    int n = _snwprintf(buf, 32, format ? format : L"%u", number);
    buf[(n >= 0 && n < 32) ? n : 32] = 0;
    return SetParam(name, buf);
}

bool CFmtString::SetParamNumber(LPCWSTR name, long number, LPCWSTR format)
{
    wchar_t buf[33];
    int n = _snwprintf(buf, 32, format ? format : L"%ld", number);
    buf[(n >= 0 && n < 32) ? n : 32] = 0;
    return SetParam(name, buf);
}

bool CFmtString::SetParamNumber(LPCWSTR name, unsigned long number, LPCWSTR format)
{
    wchar_t buf[33];
    int n = _snwprintf(buf, 32, format ? format : L"%lu", number);
    buf[(n >= 0 && n < 32) ? n : 32] = 0;
    return SetParam(name, buf);
}

bool CFmtString::SetParamNumber(LPCWSTR name, double number, LPCWSTR format)
{
    wchar_t buf[33];
    int n = _snwprintf(buf, 32, format ? format : L"%g", number);
    buf[(n >= 0 && n < 32) ? n : 32] = 0;
    return SetParam(name, buf);
}

void CFmtString::Reset()
{
    if (!m_impl) return;
    m_impl->params.clear();
    m_impl->text.clear();
}

LPCWSTR CFmtString::DoFormat(LPCWSTR templ)
{
    if (!m_impl) return L"";
    std::wstring& out = m_impl->text;
    out.clear();
    if (!templ) return out.c_str();
    try {
        const wchar_t* p = templ;
        while (*p) {
            if (*p != L'%') {
                const wchar_t* q = wcschr(p, L'%');
                size_t n = q ? (size_t)(q - p) : wcslen(p);
                out.append(p, n);
                p += n;
                continue;
            }
            if (p[1] == L'%') {
                out += L'%';
                p += 2;
                continue;
            }
            const wchar_t* q = p + 1;
            while (NameChar(*q) && (size_t)(q - p - 1) < kMaxName) ++q;
            if (*q == L'%' && q > p + 1) {
                auto it = m_impl->params.find(std::wstring(p + 1, q));
                if (it != m_impl->params.end()) {
                    out += it->second;
                    p = q + 1;
                    continue;
                }
            }
            // No known name here: keep this percent sign and go on one character later, so that
            // the closing sign can still open the next name. With only y set, to 7, %x%y% becomes
            // %x7.
            out += L'%';
            ++p;
        }
    } catch (...) {
        // Half-built text is dropped.
        out.clear();
    }
    return out.c_str();
}

LPCWSTR CFmtString::GetText() const { return m_impl ? m_impl->text.c_str() : L""; }
int CFmtString::GetParamCount() const { return m_impl ? (int)m_impl->params.size() : 0; }
