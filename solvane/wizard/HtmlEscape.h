// Outside text (agreement titles and texts from packages) goes into the wizard's pages as text,
// never as markup: & < > " and ' become character references.
#pragma once

#include "mfc/CString.h"

CString HtmlEscape(LPCWSTR text);
