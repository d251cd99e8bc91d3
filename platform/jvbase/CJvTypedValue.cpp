/*
 * Holds a private copy of a small block of bytes behind a reference-counted COM object. Create
 * fills the object once and nothing here changes the bytes later, so the getters only read them.
 * The byte count doubles as the kind, and the typed getters check it before they copy anything
 * out.
 */
#include "CJvTypedValue.h"

#include <string.h>
#include <new>

#include "JvHeap.h"

// Null means out of memory or a null pv with a nonzero cb. With cb 0 the object is still made, and
// GetBytes then returns null.
CJvTypedValue* CJvTypedValue::Create(const void* pv, DWORD cb)
{
    if (!pv && cb) return nullptr;
    CJvTypedValue* v = new (std::nothrow) CJvTypedValue();
    if (!v) return nullptr;
    if (cb) {
        v->m_p = (BYTE*)JvHeap::Alloc(cb);
        if (!v->m_p) {
            delete v;
            return nullptr;
        }
        memcpy(v->m_p, pv, cb);
        v->m_cb = cb;
    }
    return v;
}

CJvTypedValue::~CJvTypedValue() { JvHeap::Free(m_p); }

HRESULT CJvTypedValue::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IJvTypedValue) {
        *ppv = static_cast<IJvTypedValue*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CJvTypedValue::AddRef() { return (ULONG)InterlockedIncrement(&m_refs); }

ULONG CJvTypedValue::Release()
{
    // The count is kept in a local because m_refs is gone once delete has run.
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return (ULONG)n;
}

DWORD CJvTypedValue::GetKind() { return m_cb; }
DWORD CJvTypedValue::GetSize() { return m_cb; }
const BYTE* CJvTypedValue::GetBytes() { return m_p; }

HRESULT CJvTypedValue::GetInt(int* pValue)
{
    if (!pValue) return E_POINTER;
    if (m_cb != JVVK_ENUM) return E_FAIL;
    memcpy(pValue, m_p, 4);
    return S_OK;
}

HRESULT CJvTypedValue::GetIntPair(int* pFirst, int* pSecond)
{
    if (!pFirst || !pSecond) return E_POINTER;
    // On a kind mismatch neither output is written.
    if (m_cb != JVVK_INTPAIR) return E_FAIL;
    memcpy(pFirst, m_p, 4);
    memcpy(pSecond, m_p + 4, 4);
    return S_OK;
}

HRESULT CJvTypedValue::GetRect(RECT* pRect)
{
    if (!pRect) return E_POINTER;
    if (m_cb != JVVK_RECT) return E_FAIL;
    memcpy(pRect, m_p, 16);
    return S_OK;
}
