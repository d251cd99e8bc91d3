// The numbered state-report fields the automatic strategies write, and their values: the two prompt
// classes share one layout, the forced classes and the version update another.
#pragma once

// The prompt classes' report.
enum
{
    PROMPTRP_KIND = 0,  // 0 downloads without asking, 1 asks first
    PROMPTRP_VERSION_UPDATE = 1,
    PROMPTRP_DOWNLOAD_DECLINED = 2,
    PROMPTRP_TIP_NOT_SHOWN_AT_SELECT = 3,
    PROMPTRP_DOWNLOAD_POSTPONED = 4,
    PROMPTRP_DOWNLOAD_STARTED = 5,
    PROMPTRP_DOWNLOAD_FAILED = 6,
    PROMPTRP_QUERY_OR_INSTALL = 7,
    PROMPTRP_INSTALL_VERSION = 8,
    PROMPTRP_INSTALL_DECLINED = 9,
    PROMPTRP_LICENCE = 10,
    PROMPTRP_TIP_NOT_SHOWN = 11,
    PROMPTRP_POSTPONED = 12,
    PROMPTRP_SHUT_REFUSED = 13,
    PROMPTRP_INSTALL_RESULT = 14,
};

// The forced classes' and the version update's report.
enum
{
    FORCERP_KIND = 0,  // FORCEKIND_*
    FORCERP_DOWNLOAD_DECLINED = 1,
    FORCERP_DOWNLOAD = 2,  // DOWNLOADRP_*
    FORCERP_INSTALL_KIND = 4,  // FORCEKIND_*
    FORCERP_INSTALL_DECLINED = 5,  // declined, or nothing newer to install
    FORCERP_LICENCE_DECLINED = 6,
    FORCERP_SHUT_REFUSED = 7,
    FORCERP_INSTALL_RESULT = 8,
};
enum
{
    FORCEKIND_DNP = 0,
    FORCEKIND_DP = 1,
    FORCEKIND_NP = 2,
    FORCEKIND_VERSION = 3,
};
enum
{
    DOWNLOADRP_CANCELLED = 0,
    DOWNLOADRP_STARTED = 1,
    DOWNLOADRP_FAILED = 2,
};

// The start parameter of a run that is to be taken up again at the next start.
const int STARTPARAM_AGAIN = 2;
