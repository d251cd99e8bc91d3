// The control kit's property shapes: the bodies that get_ and put_ methods of elements, frames, controls
// and windows repeat, each one call or one line. A getter of a field:
//     HRESULT CFqButton::get_style(int *value) { return FqGetValue(m_style, value); }
// or, for a run of them, FQ_FIELD_GETTER(CFqButton, style, int, m_style). A setter that stores and then
// does one thing: FQ_FIELD_SETTER(CFqButton, internalGap, int, m_internalGap, Rearrange()).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "atl/ComPtr.h"

// A field copied out: E_POINTER for a null out pointer.
template <class Field, class Out> HRESULT FqGetValue(const Field &field, Out *out)
{
    if (!out)
        return E_POINTER;
    *out = static_cast<Out>(field);
    return S_OK;
}

// A point or size as two ints; E_POINTER when either out pointer is null.
inline HRESULT FqGetPair(const POINT &pair, int *x, int *y)
{
    if (!x || !y)
        return E_POINTER;
    *x = pair.x;
    *y = pair.y;
    return S_OK;
}

inline HRESULT FqGetPair(const SIZE &pair, int *cx, int *cy) { return FqGetPair(POINT{pair.cx, pair.cy}, cx, cy); }

// A rectangle as four ints (left, top, right, bottom); E_POINTER when any out pointer is null.
inline HRESULT FqGetRect(const RECT &rect, int *left, int *top, int *right, int *bottom)
{
    if (!left || !top || !right || !bottom)
        return E_POINTER;
    *left = rect.left;
    *top = rect.top;
    *right = rect.right;
    *bottom = rect.bottom;
    return S_OK;
}

// An object field handed out with a reference; S_OK and nothing written when the field is empty.
template <class T> HRESULT FqGetObject(const atl::CComPtr<T> &field, T **out)
{
    if (!out)
        return E_POINTER;
    return field ? field.CopyTo(out) : S_OK;
}

// A property of a part the element holds (a pointer or a CComPtr): E_FAIL while there is no part, else
// the part's own answer.
template <class Part, class Method, class... Args> HRESULT FqGetFromPart(const Part &part, Method method, Args... args)
{
    if (!part)
        return E_FAIL;
    return ((&*part)->*method)(args...);
}

// A new BSTR with the text (empty for null); E_POINTER for a null out pointer.
HRESULT CopyText(LPCWSTR text, BSTR *out);
// The whole text of a BSTR (its length, not its first null); empty for null.
inline std::wstring FqTextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// A getter of one field, and a setter that stores the value and then runs the statements given (none,
// or for example Rearrange()).
#define FQ_FIELD_GETTER(Class, name, Type, field)                                                             \
    HRESULT Class::get_##name(Type *value) { return FqGetValue(field, value); }
#define FQ_FIELD_SETTER(Class, name, Type, field, ...)                                                        \
    HRESULT Class::put_##name(Type value)                                                                     \
    {                                                                                                         \
        field = value;                                                                                        \
        __VA_ARGS__;                                                                                          \
        return S_OK;                                                                                          \
    }
// A write-only property declared in a class: put_ answers what the expression gives (the value is
// `value`), get_ answers S_OK and writes nothing.
#define FQ_PUT_ONLY_PROPERTY(name, Type, ...)                                                                 \
    HRESULT put_##name(Type value) { return __VA_ARGS__; }                                                   \
    HRESULT get_##name(Type *) { return S_OK; }
// Both of a field's accessors.
#define FQ_FIELD_PROPERTY(Class, name, Type, field, ...)                                                      \
    FQ_FIELD_GETTER(Class, name, Type, field)                                                                 \
    FQ_FIELD_SETTER(Class, name, Type, field, __VA_ARGS__)
