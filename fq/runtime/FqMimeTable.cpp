/*
 * Maps file extensions to MIME types with a fixed table and a linear search over it.
 */
#include "FqMimeTable.h"

#include <cwchar>

const FqMimeTypePair g_fqMimeTypes[14] = {
    {L"bmp", L"image/bmp"},
    {L"css", L"text/css"},
    {L"gif", L"image/gif"},
    {L"htm", L"text/html"},
    {L"html", L"text/html"},
    {L"ico", L"image/x-icon"},
    {L"jfif", L"image/pipeg"},
    {L"jpe", L"image/jpeg"},
    {L"jpeg", L"image/jpeg"},
    {L"jpg", L"image/jpeg"},
    {L"png", L"image/png"},
    {L"mht", L"message/rfc822"},
    {L"mhtml", L"message/rfc822"},
    {L"js", L"application/x-javascript"},
};

// The comparison is exact and case-sensitive: "png" finds image/png, but "PNG" or ".png" gives
// null. The returned text is static and must not be freed.
LPCWSTR FqFindMimeType(LPCWSTR extension)
{
    if (!extension)
        return nullptr;
    for (const FqMimeTypePair &pair : g_fqMimeTypes)
        if (wcscmp(pair.extension, extension) == 0)
            return pair.mimeType;
    return nullptr;
}
