// The exported locale helpers.
#include "mirrane/JvNls.h"

#include "mirrane/JvStringBundle.h"

namespace NLS {

LCID GetLCID() { return JvI18N::GetUserLCID(); }

HRESULT GetDate(CJvStringW& text, const SYSTEMTIME& date, DWORD flags, LPCWSTR format)
{
    text.Empty();
    LCID lcid = GetLCID();
    // This call only measures. The count includes the terminator, which is why ReleaseBuffer below
    // gets one less.
    int n = GetDateFormatW(lcid, flags, &date, format, nullptr, 0);
    if (n <= 0) return E_INVALIDARG;
    LPWSTR buffer = text.GetBuffer(n);
    int written = GetDateFormatW(lcid, flags, &date, format, buffer, n);
    text.ReleaseBuffer(written > 0 ? written - 1 : 0);
    return written > 0 ? S_OK : E_INVALIDARG;
}

int GetTimeOffsetUTC()
{
    TIME_ZONE_INFORMATION tz;
    DWORD state = GetTimeZoneInformation(&tz);
    // Windows defines the bias as UTC minus local time in minutes, so the sign is turned at the
    // end. A bias of -60 with a daylight bias of -60 gives -120, returned as 120.
    LONG bias = tz.Bias;
    if (state == TIME_ZONE_ID_DAYLIGHT) bias += tz.DaylightBias;
    else if (state == TIME_ZONE_ID_STANDARD) bias += tz.StandardBias;
    return (int)-bias;
}

} // namespace NLS
