// Creation helpers of the parts controls hold (texts, textures), and the attribute reader they read
// their markup with (ReadFontAttribute among its markup value reads).
#pragma once

#include <windows.h>

#include "FqAttributeReader.h"
#include "FqDraw.h"
#include "FqFontString.h"

// Creates through the platform core's object creation (classes of every module). TRUE on success;
// FALSE also when there is no platform core, and then *out is not touched.
BOOL CreateCoreObject(REFGUID key, REFIID iid, void **out);
// A texture made by the platform core.
BOOL CreateCoreTexture(IFqTexture **out);
// A font string made by the framework's object registry.
BOOL CreateFontStringElement(IFqFontString **out);
