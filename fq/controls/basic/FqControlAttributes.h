// Attribute and creation helpers shared by the controls.
#pragma once

#include <windows.h>

#include "FqDraw.h"
#include "FqFont.h"
#include "FqFontString.h"
#include "jv/JvData.h"

// A font-valued markup attribute: a stored interface, a nested markup node built into an element, or
// a name looked up in the thread's environments. S_OK with a referenced font in *font; S_OK with *font
// untouched when the value is empty (a null interface, a node that builds nothing); E_FAIL for anything
// else (absent, not a font, plain text). *font is never written on failure.
HRESULT ReadFontAttribute(IJvData *node, BSTR name, IFqFont **font);

// Creates through the platform core's object creation (classes of every module). TRUE on success;
// FALSE also when there is no platform core, and then *out is not touched.
BOOL CreateCoreObject(REFGUID key, REFIID iid, void **out);
// A texture made by the platform core.
BOOL CreateCoreTexture(IFqTexture **out);
// A font string made by the framework's object registry.
BOOL CreateFontStringElement(IFqFontString **out);
