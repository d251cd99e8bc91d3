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
