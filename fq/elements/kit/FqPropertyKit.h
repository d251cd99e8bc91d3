// The control kit's property shapes: the bodies that get_ and put_ methods of elements, frames, controls
// and windows repeat, each one call or one line. A getter of a field:
//     HRESULT CFqButton::get_style(int *value) { return FqGetValue(m_style, value); }
// or, for a run of them, FQ_FIELD_GETTER(CFqButton, style, int, m_style). A setter that stores and then
// does one thing: FQ_FIELD_SETTER(CFqButton, internalGap, int, m_internalGap, Rearrange()).
//
// What a getter answers for a null out pointer differs by control: each getter shape takes it (ifNull),
// E_POINTER unless said. A class whose getters answer otherwise declares its answer once,
//     static const HRESULT kNullOutAnswer = E_INVALIDARG;
// which the field macros use and its own getters pass on; a getter with an answer of its own passes that.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "atl/ComPtr.h"

// The answer of a class that declares none.
const HRESULT kNullOutAnswer = E_POINTER;

// A field copied out; ifNull for a null out pointer.
template <class Field, class Out> HRESULT FqGetValue(const Field &field, Out *out, HRESULT ifNull = E_POINTER)
{
    if (!out)
        return ifNull;
    *out = static_cast<Out>(field);
    return S_OK;
}

// A point or size as two ints; ifNull when either out pointer is null.
inline HRESULT FqGetPair(const POINT &pair, int *x, int *y, HRESULT ifNull = E_POINTER)
{
    if (!x || !y)
        return ifNull;
    *x = pair.x;
    *y = pair.y;
    return S_OK;
}

inline HRESULT FqGetPair(const SIZE &pair, int *cx, int *cy, HRESULT ifNull = E_POINTER)
{
    return FqGetPair(POINT{pair.cx, pair.cy}, cx, cy, ifNull);
}

// A rectangle as four ints (left, top, right, bottom); ifNull when any out pointer is null.
inline HRESULT FqGetRect(const RECT &rect, int *left, int *top, int *right, int *bottom, HRESULT ifNull = E_POINTER)
{
    if (!left || !top || !right || !bottom)
        return ifNull;
    *left = rect.left;
    *top = rect.top;
    *right = rect.right;
    *bottom = rect.bottom;
    return S_OK;
}

// An object field handed out with a reference; S_OK and nothing written when the field is empty; ifNull
// for a null out pointer.
template <class T> HRESULT FqGetObject(const atl::CComPtr<T> &field, T **out, HRESULT ifNull = E_POINTER)
{
    if (!out)
        return ifNull;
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

// A new BSTR with the text (empty for null); ifNull for a null out pointer.
HRESULT CopyText(LPCWSTR text, BSTR *out, HRESULT ifNull = E_POINTER);
// The whole text of a BSTR (its length, not its first null); empty for null.
inline std::wstring FqTextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// A getter of one field (the class's kNullOutAnswer for a null out pointer), and a setter that stores
// the value and then runs the statements given (none, or for example Rearrange()).
#define FQ_FIELD_GETTER(Class, name, Type, field)                                                             \
    HRESULT Class::get_##name(Type *value) { return FqGetValue(field, value, kNullOutAnswer); }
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
