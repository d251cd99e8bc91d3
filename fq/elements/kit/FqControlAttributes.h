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
// The same, asking for T: out holds the object when TRUE and is empty otherwise.
template <class T>
BOOL CreateCoreObject(REFGUID key, atl::CComPtr<T> &out)
{
    T *made = nullptr;
    BOOL ok = CreateCoreObject(key, __uuidof(T), reinterpret_cast<void **>(&made));
    out.Attach(ok ? made : nullptr);
    return ok;
}
// A texture made by the platform core.
BOOL CreateCoreTexture(IFqTexture **out);
// A font string made by the framework's object registry.
BOOL CreateFontStringElement(IFqFontString **out);
