// Locale helpers: the user language, dates in the user's form, the local time offset.
#pragma once

#include <windows.h>

#include "jv/JvApi.h"
#include "jv/JvString.h"

namespace NLS {

// The language id in use (JvI18N::GetUserLCID: the one set, else the user's default).
JV_API LCID GetLCID();
// The date in the form of the language in use: GetDateFormatW with flags and format (null format: the
// locale's short date for flags 0). S_OK; E_INVALIDARG for a date the system refuses; text is then empty.
JV_API HRESULT GetDate(CJvStringW& text, const SYSTEMTIME& date, DWORD flags = 0, LPCWSTR format = nullptr);
// Local time minus UTC, in minutes, daylight saving included (480 for UTC+8, -300 for UTC-5).
JV_API int GetTimeOffsetUTC();

} // namespace NLS
