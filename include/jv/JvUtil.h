// Small helpers of the platform library: GUID text and UTF-8 conversion.
#pragma once

#include <windows.h>

#include "jv/JvApi.h"
#include "jv/JvString.h"

// Flags of Util::Com::GuidToString.
#define JV_GUID_NOBRACES 0x1   // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" instead of "{...}"
#define JV_GUID_LOWERCASE 0x2  // hexadecimal digits in lower case

namespace Util {
namespace Com {

// Flag 0: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as the registry writes class ids.
JV_API CJvStringW GuidToString(REFGUID guid, DWORD flags = 0);
// Reads a GUID with or without braces, in either case, with blanks around it allowed. On failure
// (E_INVALIDARG) *pGuid is set to GUID_NULL; E_POINTER for a null pGuid.
JV_API HRESULT GuidFromString(LPCWSTR text, GUID* pGuid);

} // namespace Com

namespace Convert {

// UTF-8 bytes to UTF-16; a leading byte order mark is dropped, invalid bytes become U+FFFD.
// cb < 0: the bytes end at the first zero.
JV_API CJvStringW Utf8ToWS(const void* data, int cb);
JV_API CJvStringW Utf8ToWS(LPCSTR text);
JV_API CJvStringA WSToUtf8(LPCWSTR text, int cch = -1);

} // namespace Convert
} // namespace Util
