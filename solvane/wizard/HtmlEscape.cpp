/*
 * Escapes in one pass over the input, so an ampersand it adds is not escaped again; null gives an
 * empty string.
 */
#include "HtmlEscape.h"

CString HtmlEscape(LPCWSTR text)
{
    CString out;
    if (!text)
        return out;
    for (LPCWSTR p = text; *p; ++p)
    {
        switch (*p)
        {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&#39;"; break;
        default: out += *p; break;
        }
    }
    return out;
}
