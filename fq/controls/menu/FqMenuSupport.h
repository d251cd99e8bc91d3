// Small helpers of the menu family.
#pragma once

#include <windows.h>

// A setter that refuses a null value: E_INVALIDARG, the field untouched; else the field takes it.
template <class Field, class Value> HRESULT FqPutRequired(Field &field, Value value)
{
    if (!value)
        return E_INVALIDARG;
    field = value;
    return S_OK;
}

// A getter of an object that may be missing: E_FAIL (the output cleared) when there is none, else the
// object with a reference.
template <class Field, class Out> HRESULT FqGetRequired(const Field &field, Out **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return field ? field.CopyTo(out) : E_FAIL;
}
