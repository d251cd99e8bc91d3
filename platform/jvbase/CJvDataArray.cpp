#include "CJvDataArray.h"

#include <string.h>
#include <wchar.h>
#include <new>

#include "CJvBuffer.h"
#include "CJvDataNode.h"
#include "JvDataBinaryIO.h"

namespace {
// {0C3E5A77-61D4-4B0B-8C2A-5E7F1D9B3A44}
const IID IID_JvDataArrayImpl = {0x0C3E5A77, 0x61D4, 0x4B0B, {0x8C, 0x2A, 0x5E, 0x7F, 0x1D, 0x9B, 0x3A, 0x44}};
}

CJvDataArray* CJvDataArray::Create() { return new (std::nothrow) CJvDataArray(); }
namespace {
// Another DLL with its own copy of this class answers the same private IID; the tag tells them apart.
const char g_moduleTag = 0;
}

CJvDataArray::CJvDataArray() : m_refs(1), m_module(&g_moduleTag) {}
CJvDataArray::~CJvDataArray() {}

CJvDataArray* CJvDataArray::FromInterface(IUnknown* p)
{
    if (!p) return nullptr;
    void* impl = nullptr;
    if (FAILED(p->QueryInterface(IID_JvDataArrayImpl, &impl)) || !impl) return nullptr;
    CJvDataArray* a = static_cast<CJvDataArray*>(impl);
    a->Release();
    return a->m_module == &g_moduleTag ? a : nullptr;
}

HRESULT CJvDataArray::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IJvArrayRead || riid == IID_IJvArray) {
        *ppv = static_cast<IJvArray*>(this);
    } else if (riid == IID_JvDataArrayImpl) {
        *ppv = this;
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CJvDataArray::AddRef() { return (ULONG)InterlockedIncrement(&m_refs); }

ULONG CJvDataArray::Release()
{
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return (ULONG)n;
}

const JvValue* CJvDataArray::Item(int index) const
{
    if (index < 0 || (size_t)index >= m_items.size()) return nullptr;
    return &m_items[(size_t)index];
}

bool CJvDataArray::Append(JvValue&& v)
{
    try {
        m_items.push_back(static_cast<JvValue&&>(v));
    } catch (...) {
        return false;
    }
    return true;
}

void CJvDataArray::Reserve(size_t n)
{
    try { m_items.reserve(n); } catch (...) {}
}

bool CJvDataArray::AppendCopiesOf(const CJvDataArray& src, int depth)
{
    size_t n = src.m_items.size(); // src may be this array
    for (size_t i = 0; i < n; ++i) {
        JvValue v;
        if (!v.CopyFrom(src.m_items[i], depth)) return false;
        if (!Append(static_cast<JvValue&&>(v))) return false;
    }
    return true;
}

HRESULT CJvDataArray::Replace(int index, JvValue&& v)
{
    if (index < 0 || (size_t)index >= m_items.size()) return E_INVALIDARG;
    JvValue old = static_cast<JvValue&&>(m_items[(size_t)index]);
    m_items[(size_t)index] = static_cast<JvValue&&>(v);
    return S_OK;
}

int CJvDataArray::GetCount() { return (int)m_items.size(); }

HRESULT CJvDataArray::GetType(int index, DWORD* pType)
{
    if (!pType) return E_POINTER;
    const JvValue* v = Item(index);
    *pType = v ? v->type : JVDT_NONE;
    return v ? S_OK : E_FAIL;
}

HRESULT CJvDataArray::GetBOOL(int index, BOOL* pValue)
{
    if (!pValue) return E_POINTER;
    const JvValue* v = Item(index);
    BOOL b;
    if (!v || !v->ToBool(&b)) return E_FAIL;
    *pValue = b;
    return S_OK;
}

HRESULT CJvDataArray::GetInt(int index, int* pValue)
{
    if (!pValue) return E_POINTER;
    const JvValue* v = Item(index);
    long long i;
    if (!v || !v->ToInt64(&i)) return E_FAIL;
    *pValue = (int)i;
    return S_OK;
}

HRESULT CJvDataArray::GetDWORD(int index, DWORD* pValue)
{
    if (!pValue) return E_POINTER;
    const JvValue* v = Item(index);
    long long i;
    if (!v || !v->ToInt64(&i)) return E_FAIL;
    *pValue = (DWORD)i;
    return S_OK;
}

HRESULT CJvDataArray::GetDouble(int index, double* pValue)
{
    if (!pValue) return E_POINTER;
    const JvValue* v = Item(index);
    double d;
    if (!v || !v->ToDouble(&d)) return E_FAIL;
    *pValue = d;
    return S_OK;
}

HRESULT CJvDataArray::GetGUID(int index, GUID* pValue)
{
    if (!pValue) return E_POINTER;
    const JvValue* v = Item(index);
    GUID g;
    if (!v || !v->ToGuid(&g)) return E_FAIL;
    *pValue = g;
    return S_OK;
}

HRESULT CJvDataArray::GetString(int index, BSTR* pValue)
{
    if (!pValue) return E_POINTER;
    const JvValue* v = Item(index);
    if (!v || (v->type != JVDT_STRING && v->type != JVDT_NAME)) return E_FAIL;
    BSTR b = SysAllocStringLen(v->Text(), v->TextLength());
    if (!b) return E_OUTOFMEMORY;
    *pValue = b;
    return S_OK;
}

HRESULT CJvDataArray::GetStringRef(int index, LPCWSTR* ppValue, int* pLength)
{
    if (!ppValue) return E_POINTER;
    const JvValue* v = Item(index);
    if (!v || (v->type != JVDT_STRING && v->type != JVDT_NAME)) return E_FAIL;
    *ppValue = v->Text();
    if (pLength) *pLength = (int)v->TextLength();
    return S_OK;
}

HRESULT CJvDataArray::GetBuffer(int index, IJvBuffer** ppBuffer, DWORD* pFlags)
{
    if (!ppBuffer) return E_POINTER;
    const JvValue* v = Item(index);
    if (!v || (v->type != JVDT_BINARY && v->type != JVDT_NAME)) return E_FAIL;
    CJvBuffer* b = CJvBuffer::Create();
    if (!b) return E_OUTOFMEMORY;
    if (v->bytes && v->bytes->cb && FAILED(b->SetData(v->bytes->data, v->bytes->cb))) {
        b->Release();
        return E_OUTOFMEMORY;
    }
    *ppBuffer = b;
    if (pFlags) *pFlags = 0;
    return S_OK;
}

HRESULT CJvDataArray::GetInterface(int index, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    const JvValue* v = Item(index);
    if (!v || v->type != JVDT_INTERFACE) return E_FAIL;
    if (!v->itf->unk) {
        *ppv = nullptr;
        return S_OK;
    }
    void* p = nullptr;
    HRESULT hr = v->itf->unk->QueryInterface(riid, &p);
    if (FAILED(hr)) return hr;
    *ppv = p;
    return S_OK;
}

HRESULT CJvDataArray::GetData(int index, IJvData** ppData)
{
    if (!ppData) return E_POINTER;
    const JvValue* v = Item(index);
    if (!v || v->type != JVDT_DATA) return E_FAIL;
    v->node->AddRef();
    *ppData = v->node;
    return S_OK;
}

HRESULT CJvDataArray::GetArray(int index, IJvArray** ppArray)
{
    if (!ppArray) return E_POINTER;
    const JvValue* v = Item(index);
    if (!v || v->type != JVDT_ARRAY) return E_FAIL;
    v->array->AddRef();
    *ppArray = v->array;
    return S_OK;
}

HRESULT CJvDataArray::CopyTo(IJvArray* pDest)
{
    CJvDataArray* d = FromInterface(pDest);
    if (!d) return pDest ? E_NOINTERFACE : E_POINTER;
    return d->AppendCopiesOf(*this, 0) ? S_OK : E_FAIL;
}

HRESULT CJvDataArray::SaveBinary(IJvBuffer* pOut)
{
    if (!pOut) return E_POINTER;
    return JvDataBinaryIO::SaveArray(*this, pOut);
}

#define JV_ADD(body)                                   \
    {                                                  \
        JvValue v;                                     \
        body;                                          \
        return Append(static_cast<JvValue&&>(v)) ? S_OK : E_OUTOFMEMORY; \
    }

HRESULT CJvDataArray::AddBOOL(BOOL value) JV_ADD(v.SetScalar(JVDT_BOOL, (DWORD)value))
HRESULT CJvDataArray::AddInt(int value) JV_ADD(v.SetScalar(JVDT_INT, (DWORD)value))
HRESULT CJvDataArray::AddDWORD(DWORD value) JV_ADD(v.SetScalar(JVDT_DWORD, value))
HRESULT CJvDataArray::AddDouble(double value) JV_ADD(v.SetDouble(value))
HRESULT CJvDataArray::AddGUID(REFGUID value) JV_ADD(if (!v.SetGuid(value)) return E_OUTOFMEMORY)
HRESULT CJvDataArray::AddString(LPCWSTR value) JV_ADD(if (!v.SetText(JVDT_STRING, value, value ? (DWORD)wcslen(value) : 0)) return E_OUTOFMEMORY)
HRESULT CJvDataArray::AddInterface(REFIID riid, IUnknown* pUnk) JV_ADD(if (!v.SetInterface(riid, pUnk)) return E_OUTOFMEMORY)

HRESULT CJvDataArray::AddBinary(const void* pv, DWORD cb)
{
    if (!pv && cb) return E_INVALIDARG;
    JvValue v;
    if (!v.SetBinary(pv, cb)) return E_OUTOFMEMORY;
    return Append(static_cast<JvValue&&>(v)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CJvDataArray::AddData(IJvData* pData)
{
    CJvDataNode* n = CJvDataNode::FromInterface(pData);
    if (!n) return pData ? E_NOINTERFACE : E_INVALIDARG;
    JvValue v;
    v.SetNode(n);
    return Append(static_cast<JvValue&&>(v)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CJvDataArray::AddArray(IJvArray* pArray)
{
    CJvDataArray* a = FromInterface(pArray);
    if (!a) return pArray ? E_NOINTERFACE : E_INVALIDARG;
    if (a == this) return E_INVALIDARG;
    JvValue v;
    v.SetArray(a);
    return Append(static_cast<JvValue&&>(v)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CJvDataArray::InsertData(int index, IJvData* pData)
{
    if (index < 0 || (size_t)index > m_items.size()) return E_INVALIDARG;
    CJvDataNode* n = CJvDataNode::FromInterface(pData);
    if (!n) return pData ? E_NOINTERFACE : E_INVALIDARG;
    JvValue v;
    v.SetNode(n);
    try {
        m_items.insert(m_items.begin() + index, static_cast<JvValue&&>(v));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CJvDataArray::SetData(int index, IJvData* pData)
{
    CJvDataNode* n = CJvDataNode::FromInterface(pData);
    if (!n) return pData ? E_NOINTERFACE : E_INVALIDARG;
    JvValue v;
    v.SetNode(n);
    return Replace(index, static_cast<JvValue&&>(v));
}

HRESULT CJvDataArray::SetString(int index, LPCWSTR value)
{
    JvValue v;
    if (!v.SetText(JVDT_STRING, value, value ? (DWORD)wcslen(value) : 0)) return E_OUTOFMEMORY;
    return Replace(index, static_cast<JvValue&&>(v));
}

HRESULT CJvDataArray::SetInt(int index, int value)
{
    JvValue v;
    v.SetScalar(JVDT_INT, (DWORD)value);
    return Replace(index, static_cast<JvValue&&>(v));
}

HRESULT CJvDataArray::SetInterface(int index, REFIID riid, IUnknown* pUnk)
{
    JvValue v;
    if (!v.SetInterface(riid, pUnk)) return E_OUTOFMEMORY;
    return Replace(index, static_cast<JvValue&&>(v));
}

HRESULT CJvDataArray::RemoveAt(int index)
{
    if (index < 0 || (size_t)index >= m_items.size()) return E_INVALIDARG;
    JvValue old = static_cast<JvValue&&>(m_items[(size_t)index]);
    m_items.erase(m_items.begin() + index);
    return S_OK;
}

HRESULT CJvDataArray::RemoveAll()
{
    std::vector<JvValue> old;
    old.swap(m_items);
    return S_OK;
}

HRESULT CJvDataArray::LoadBinary(DWORD cb, const BYTE* pBytes)
{
    if (!pBytes && cb) return E_POINTER;
    CJvDataArray* tmp = Create();
    if (!tmp) return E_OUTOFMEMORY;
    HRESULT hr = JvDataBinaryIO::LoadArray(pBytes, cb, *tmp);
    if (SUCCEEDED(hr)) Swap(*tmp);
    tmp->Release();
    return hr;
}

HRESULT CJvDataArray::LoadBuffer(IJvBuffer* pBuffer)
{
    if (!pBuffer) return E_POINTER;
    return LoadBinary(pBuffer->GetSize(), pBuffer->GetData());
}
