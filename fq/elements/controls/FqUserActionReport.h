// The click report of controls: a control that the user clicked tells the platform's user-action
// report extensions its frame's "reportId".
#pragma once

#include <windows.h>

// Hands the report id to every agent of the user-action report service, in the order of their
// extensions. A null or empty id, or a platform without the service, does nothing.
void ReportUserAction(LPCWSTR reportId);
