// The two halves of a plain property.
#pragma once

#include <windows.h>

// Read: a null out pointer is refused, else the value is written.
template <class T, class V>
inline HRESULT FqGetProperty(T *out, const V &value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// Write: the field takes the value as it is.
template <class T>
inline HRESULT FqSetProperty(T &field, T value)
{
    field = value;
    return S_OK;
}
