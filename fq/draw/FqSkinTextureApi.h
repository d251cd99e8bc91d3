// What textures ask of the skin manager beyond the listener exports: the current skin's replacement
// for an image path. Without a skin manager nothing is replaced.
#pragma once

#include <windows.h>

#include "jv/JvString.h"

// TRUE and *out = the replacement path when the current skin replaces the image; FALSE, *out
// untouched, otherwise.
BOOL FqGetReplaceTexture(LPCWSTR path, CJvStringW *out);
