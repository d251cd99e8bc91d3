// Reading the arguments of a named call. A handler dereferences an argument only after it checked the
// argument's type: what a peer sends never decides which pointer is followed.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace VelkinArgs {

// A 32-bit number of any of the 32-bit integer types.
inline bool Number(const VARIANT& v, DWORD* out)
{
    switch (v.vt) {
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
        *out = v.ulVal;
        return true;
    default:
        return false;
    }
}

inline bool Bool(const VARIANT& v, VARIANT_BOOL* out)
{
    if (v.vt != VT_BOOL) return false;
    *out = v.boolVal;
    return true;
}

inline bool Text(const VARIANT& v, BSTR* out)
{
    if (v.vt != VT_BSTR) return false;
    *out = v.bstrVal;
    return true;
}

// A by-reference 32-bit integer the callee may write.
inline bool NumberOut(const VARIANT& v)
{
    VARTYPE base = v.vt & ~VT_BYREF;
    return (v.vt & VT_BYREF) && v.byref && (base == VT_I4 || base == VT_UI4 || base == VT_INT || base == VT_UINT);
}

inline bool IsRef(const VARIANT& v, VARTYPE base) { return v.vt == (VT_BYREF | base) && v.byref; }

// Writes an object id or a window handle the way the caller reads it: as a by-reference VT_I4.
inline void WriteNumber(VARIANT& v, DWORD value)
{
    v.vt = VT_BYREF | VT_I4;
    *v.plVal = LONG(value);
}

} // namespace VelkinArgs
