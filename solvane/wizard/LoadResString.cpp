/*
 * Looks the key up under the "platform:" prefix; an empty key or null result gives an empty
 * string.
 */
#include "LoadResString.h"

#include "mirrane/JvStringBundle.h"

CString LoadResString(LPCWSTR key)
{
    if (!key || !*key)
        return CString();
    CString full(L"platform:");
    full += key;
    LPCWSTR text = JvStringBundle::LoadStringW(full.GetString());
    return CString(text ? text : L"");
}
