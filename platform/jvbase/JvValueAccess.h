// Typed reads and writes of one value (internal), shared by nodes, which find a value by name, and
// arrays, which find it by index: each method of theirs is the look-up plus one call here.
#pragma once

#include "JvValue.h"

namespace JvValueAccess {

// Reads. A null value is one that is not there (E_FAIL); on any failure the output is left as it was.
HRESULT GetType(const JvValue* v, DWORD* pType);   // JVDT_NONE when not there
HRESULT GetBool(const JvValue* v, BOOL* pValue);
HRESULT GetDouble(const JvValue* v, double* pValue);
HRESULT GetGuid(const JvValue* v, GUID* pValue);
HRESULT GetString(const JvValue* v, BSTR* pValue);
HRESULT GetStringRef(const JvValue* v, LPCWSTR* ppValue, int* pLength);
HRESULT GetBuffer(const JvValue* v, IJvBuffer** ppBuffer, DWORD* pFlags);
HRESULT GetInterface(const JvValue* v, REFIID riid, void** ppv);
HRESULT GetData(const JvValue* v, IJvData** ppData);
HRESULT GetArray(const JvValue* v, IJvArray** ppArray);

// A getter through one of JvValue's conversions, the result cut to the getter's type.
template <class T, class U>
HRESULT Convert(const JvValue* v, T* pValue, bool (JvValue::*to)(U*) const)
{
    if (!pValue) return E_POINTER;
    U u;
    if (!v || !(v->*to)(&u)) return E_FAIL;
    *pValue = (T)u;
    return S_OK;
}

// Any integer getter: the value as a 64-bit integer, cut to the getter's width.
template <class T>
HRESULT GetIntegral(const JvValue* v, T* pValue)
{
    return Convert(v, pValue, &JvValue::ToInt64);
}

// Writes: fill an empty value from a put's arguments and return S_OK, or the error the put returns.
// The container stores the value only after S_OK.
HRESULT MakeScalar(JvValue& v, BYTE type, DWORD value);
HRESULT MakeDouble(JvValue& v, double value);
HRESULT MakeGuid(JvValue& v, REFGUID value);
HRESULT MakeText(JvValue& v, BYTE type, LPCWSTR value, DWORD length);   // JVDT_STRING or JVDT_NAME
HRESULT MakeText(JvValue& v, BYTE type, LPCWSTR value);                 // zero-terminated; null is empty
HRESULT MakeBinary(JvValue& v, const void* pv, DWORD cb);
HRESULT MakeInterface(JvValue& v, REFIID riid, IUnknown* pUnk);
// Only this library's nodes and arrays are held; self is the container written to, which may not hold itself.
HRESULT MakeNode(JvValue& v, IJvData* pData, const void* self);
HRESULT MakeArray(JvValue& v, IJvArray* pArray, const void* self);

} // namespace JvValueAccess
