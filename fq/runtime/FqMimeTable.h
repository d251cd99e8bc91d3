// Extension-to-MIME-type pairs for files served from packages by the browser's URL protocol.
#pragma once

#include <windows.h>

struct FqMimeTypePair {
    const wchar_t *extension; // lower case, without the point
    const wchar_t *mimeType;
};

extern const FqMimeTypePair g_fqMimeTypes[14];

// The MIME type of a lower-cased extension, or null.
LPCWSTR FqFindMimeType(LPCWSTR extension);
