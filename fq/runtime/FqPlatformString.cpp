/*
 * Looks the key up in the string bundle under a fixed prefix; a null key asks for the bare prefix.
 */
#include "FqPlatformString.h"

#include "jv/JvString.h"
#include "mirrane/JvStringBundle.h"

LPCWSTR LoadPlatformString(LPCWSTR key)
{
    CJvStringW full(L"platform:");
    full += key ? key : L"";
    return JvStringBundle::LoadStringW(full.GetString());
}
