/*
 * Turns typed reads and writes of one JvValue into HRESULT calls for containers that have already
 * looked the value up. Reads test the output pointer first and then whether the value is there and
 * of a fitting type; what they hand out is a copy or a new reference, except in GetStringRef,
 * which lends a pointer. Writes check their arguments, call the matching setter and turn its false
 * into E_OUTOFMEMORY.
 */
#include "JvValueAccess.h"

#include "atl/ComPtr.h"

#include <wchar.h>

#include "CJvBuffer.h"
#include "CJvDataArray.h"
#include "CJvDataNode.h"

namespace JvValueAccess {

// ---- reads

HRESULT GetType(const JvValue* v, DWORD* pType)
{
    if (!pType) return E_POINTER;
    *pType = v ? v->type : JVDT_NONE;
    return v ? S_OK : E_FAIL;
}

HRESULT GetBool(const JvValue* v, BOOL* pValue) { return Convert(v, pValue, &JvValue::ToBool); }
HRESULT GetDouble(const JvValue* v, double* pValue) { return Convert(v, pValue, &JvValue::ToDouble); }
HRESULT GetGuid(const JvValue* v, GUID* pValue) { return Convert(v, pValue, &JvValue::ToGuid); }

HRESULT GetString(const JvValue* v, BSTR* pValue)
{
    if (!pValue) return E_POINTER;
    // Numbers are not turned into text: only strings and names can be read this way.
    if (!v || (v->type != JVDT_STRING && v->type != JVDT_NAME)) return E_FAIL;
    BSTR b = SysAllocStringLen(v->Text(), v->TextLength());
    if (!b) return E_OUTOFMEMORY;
    *pValue = b;
    return S_OK;
}

HRESULT GetStringRef(const JvValue* v, LPCWSTR* ppValue, int* pLength)
{
    if (!ppValue) return E_POINTER;
    if (!v || (v->type != JVDT_STRING && v->type != JVDT_NAME)) return E_FAIL;
    *ppValue = v->Text();
    if (pLength) *pLength = (int)v->TextLength();
    return S_OK;
}

HRESULT GetBuffer(const JvValue* v, IJvBuffer** ppBuffer, DWORD* pFlags)
{
    if (!ppBuffer) return E_POINTER;
    // a name reads as its UTF-16 bytes
    if (!v || (v->type != JVDT_BINARY && v->type != JVDT_NAME)) return E_FAIL;
    atl::CComPtr<CJvBuffer> b;
    b.Attach(CJvBuffer::Create());
    if (!b) return E_OUTOFMEMORY;
    // An empty value skips SetData and yields the buffer as Create made it. On failure b releases
    // the buffer and *ppBuffer is not touched.
    if (v->bytes && v->bytes->cb && FAILED(b->SetData(v->bytes->data, v->bytes->cb))) return E_OUTOFMEMORY;
    *ppBuffer = b.Detach();
    if (pFlags) *pFlags = 0;
    return S_OK;
}

HRESULT GetInterface(const JvValue* v, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (!v || v->type != JVDT_INTERFACE) return E_FAIL;
    // A stored null interface counts as a value that is there, so it reads as success with a null
    // result.
    if (!v->itf->unk) {
        *ppv = nullptr;
        return S_OK;
    }
    // The result goes through a local, so a failed QueryInterface leaves *ppv as it was. The
    // stored iid is not consulted; riid alone decides.
    void* p = nullptr;
    HRESULT hr = v->itf->unk->QueryInterface(riid, &p);
    if (FAILED(hr)) return hr;
    *ppv = p;
    return S_OK;
}

HRESULT GetData(const JvValue* v, IJvData** ppData)
{
    if (!ppData) return E_POINTER;
    if (!v || v->type != JVDT_DATA) return E_FAIL;
    // This reference belongs to the caller, who must release it.
    v->node->AddRef();
    *ppData = v->node;
    return S_OK;
}

HRESULT GetArray(const JvValue* v, IJvArray** ppArray)
{
    if (!ppArray) return E_POINTER;
    if (!v || v->type != JVDT_ARRAY) return E_FAIL;
    v->array->AddRef();
    *ppArray = v->array;
    return S_OK;
}

// ---- writes

HRESULT MakeScalar(JvValue& v, BYTE type, DWORD value)
{
    v.SetScalar(type, value);
    return S_OK;
}

HRESULT MakeDouble(JvValue& v, double value)
{
    v.SetDouble(value);
    return S_OK;
}

HRESULT MakeGuid(JvValue& v, REFGUID value)
{
    return v.SetGuid(value) ? S_OK : E_OUTOFMEMORY;
}

HRESULT MakeText(JvValue& v, BYTE type, LPCWSTR value, DWORD length)
{
    return v.SetText(type, value, length) ? S_OK : E_OUTOFMEMORY;
}

HRESULT MakeText(JvValue& v, BYTE type, LPCWSTR value)
{
    return MakeText(v, type, value, value ? (DWORD)wcslen(value) : 0);
}

HRESULT MakeBinary(JvValue& v, const void* pv, DWORD cb)
{
    // SetBinary would take a null pointer as an empty binary and drop the size without a word, so
    // the mismatch is caught here.
    if (!pv && cb) return E_INVALIDARG;
    return v.SetBinary(pv, cb) ? S_OK : E_OUTOFMEMORY;
}

HRESULT MakeInterface(JvValue& v, REFIID riid, IUnknown* pUnk)
{
    return v.SetInterface(riid, pUnk) ? S_OK : E_OUTOFMEMORY;
}

namespace {
template <class Impl, class Itf>
HRESULT MakeChild(JvValue& v, Itf* p, const void* self, void (JvValue::*set)(Impl*))
{
    Impl* c = Impl::FromInterface(p);
    // A null c with a non-null p means an object that FromInterface does not accept as Impl; a
    // null p is a bad argument.
    if (!c) return p ? E_NOINTERFACE : E_INVALIDARG;
    // A container that held itself would keep its own reference count above zero and never be
    // freed.
    if (static_cast<const void*>(c) == self) return E_INVALIDARG;
    (v.*set)(c);
    return S_OK;
}
} // namespace

HRESULT MakeNode(JvValue& v, IJvData* pData, const void* self) { return MakeChild(v, pData, self, &JvValue::SetNode); }
HRESULT MakeArray(JvValue& v, IJvArray* pArray, const void* self) { return MakeChild(v, pArray, self, &JvValue::SetArray); }

} // namespace JvValueAccess
