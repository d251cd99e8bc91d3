// Every text of the wizard comes by its "IDS_" key from the "platform" string bundle.
#pragma once

#include "mfc/CString.h"

// The text of key, "" when the bundle has none.
CString LoadResString(LPCWSTR key);
