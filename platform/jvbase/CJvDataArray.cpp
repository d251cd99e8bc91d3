/*
 * Implements a COM array of typed values on top of a vector of JvValue. Adders and setters let a
 * JvValueAccess::Make* call fill a local value, then move it in through AddValue or Replace;
 * getters find the item by index and leave type checks and conversion to JvValueAccess. Whole
 * arrays are copied item by item or pass through JvDataBinaryIO as bytes. Old values are released
 * only after the vector is consistent again, because a release can run foreign code that calls
 * back.
 */
#include "CJvDataArray.h"

#include "atl/ComPtr.h"

#include <string.h>
#include <wchar.h>
#include <new>

#include "CJvDataNode.h"
#include "JvDataBinaryIO.h"
#include "JvValueAccess.h"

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
    a->Release();  // the answer is borrowed: the caller's interface keeps the object alive
    // The address is compared, not the value: each module has its own g_moduleTag, and an object
    // of another copy may be laid out differently.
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
    // A bad index becomes null here, and the getters pass that null on to JvValueAccess in place
    // of a value.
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
    // Only a hint: if the memory can't be had now, Append still grows the vector step by step.
    try { m_items.reserve(n); } catch (...) {}
}

bool CJvDataArray::AppendCopiesOf(const CJvDataArray& src, int depth)
{
    // Fixed before the loop, since appending to itself must turn 3 items into 6 and then stop.
    size_t n = src.m_items.size(); // src may be this array
    for (size_t i = 0; i < n; ++i) {
        JvValue v;
        // Copied into a local first, because push_back may move the storage that holds the source
        // item. A failure part-way leaves the copies made so far in place.
        if (!v.CopyFrom(src.m_items[i], depth)) return false;
        if (!Append(static_cast<JvValue&&>(v))) return false;
    }
    return true;
}

// Callers write the Make* call and v in one argument list. Either evaluation order works, because
// v is passed by reference and read only in here, after the Make* call has run.
HRESULT CJvDataArray::AddValue(HRESULT made, JvValue& v)
{
    if (FAILED(made)) return made;
    return Append(static_cast<JvValue&&>(v)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CJvDataArray::Replace(int index, HRESULT made, JvValue& v)
{
    if (FAILED(made)) return made;
    if (index < 0 || (size_t)index >= m_items.size()) return E_INVALIDARG;
    // The old value lives until return, so its release finds the new one already in its slot.
    JvValue old = static_cast<JvValue&&>(m_items[(size_t)index]);
    m_items[(size_t)index] = static_cast<JvValue&&>(v);
    return S_OK;
}

int CJvDataArray::GetCount() { return (int)m_items.size(); }

HRESULT CJvDataArray::GetType(int index, DWORD* pType) { return JvValueAccess::GetType(Item(index), pType); }
HRESULT CJvDataArray::GetBOOL(int index, BOOL* pValue) { return JvValueAccess::GetBool(Item(index), pValue); }
HRESULT CJvDataArray::GetInt(int index, int* pValue) { return JvValueAccess::GetIntegral(Item(index), pValue); }
HRESULT CJvDataArray::GetDWORD(int index, DWORD* pValue) { return JvValueAccess::GetIntegral(Item(index), pValue); }
HRESULT CJvDataArray::GetDouble(int index, double* pValue) { return JvValueAccess::GetDouble(Item(index), pValue); }
HRESULT CJvDataArray::GetGUID(int index, GUID* pValue) { return JvValueAccess::GetGuid(Item(index), pValue); }
HRESULT CJvDataArray::GetString(int index, BSTR* pValue) { return JvValueAccess::GetString(Item(index), pValue); }

HRESULT CJvDataArray::GetStringRef(int index, LPCWSTR* ppValue, int* pLength)
{
    return JvValueAccess::GetStringRef(Item(index), ppValue, pLength);
}

HRESULT CJvDataArray::GetBuffer(int index, IJvBuffer** ppBuffer, DWORD* pFlags)
{
    return JvValueAccess::GetBuffer(Item(index), ppBuffer, pFlags);
}

HRESULT CJvDataArray::GetInterface(int index, REFIID riid, void** ppv)
{
    return JvValueAccess::GetInterface(Item(index), riid, ppv);
}

HRESULT CJvDataArray::GetData(int index, IJvData** ppData) { return JvValueAccess::GetData(Item(index), ppData); }
HRESULT CJvDataArray::GetArray(int index, IJvArray** ppArray) { return JvValueAccess::GetArray(Item(index), ppArray); }

HRESULT CJvDataArray::CopyTo(IJvArray* pDest)
{
    CJvDataArray* d = FromInterface(pDest);
    // Null and foreign destinations get different errors. A valid one keeps its items and receives
    // the copies at its end.
    if (!d) return pDest ? E_NOINTERFACE : E_POINTER;
    return d->AppendCopiesOf(*this, 0) ? S_OK : E_FAIL;
}

HRESULT CJvDataArray::SaveBinary(IJvBuffer* pOut)
{
    if (!pOut) return E_POINTER;
    return JvDataBinaryIO::SaveArray(*this, pOut);
}

HRESULT CJvDataArray::AddBOOL(BOOL value) { JvValue v; return AddValue(JvValueAccess::MakeScalar(v, JVDT_BOOL, (DWORD)value), v); }
// The cast keeps all 32 bits, so -1 goes in as 0xFFFFFFFF; the type code passed with it tells how
// to read them.
HRESULT CJvDataArray::AddInt(int value) { JvValue v; return AddValue(JvValueAccess::MakeScalar(v, JVDT_INT, (DWORD)value), v); }
HRESULT CJvDataArray::AddDWORD(DWORD value) { JvValue v; return AddValue(JvValueAccess::MakeScalar(v, JVDT_DWORD, value), v); }
HRESULT CJvDataArray::AddDouble(double value) { JvValue v; return AddValue(JvValueAccess::MakeDouble(v, value), v); }
HRESULT CJvDataArray::AddGUID(REFGUID value) { JvValue v; return AddValue(JvValueAccess::MakeGuid(v, value), v); }
HRESULT CJvDataArray::AddString(LPCWSTR value) { JvValue v; return AddValue(JvValueAccess::MakeText(v, JVDT_STRING, value), v); }
HRESULT CJvDataArray::AddBinary(const void* pv, DWORD cb) { JvValue v; return AddValue(JvValueAccess::MakeBinary(v, pv, cb), v); }
HRESULT CJvDataArray::AddInterface(REFIID riid, IUnknown* pUnk) { JvValue v; return AddValue(JvValueAccess::MakeInterface(v, riid, pUnk), v); }
HRESULT CJvDataArray::AddData(IJvData* pData) { JvValue v; return AddValue(JvValueAccess::MakeNode(v, pData, this), v); }
HRESULT CJvDataArray::AddArray(IJvArray* pArray) { JvValue v; return AddValue(JvValueAccess::MakeArray(v, pArray, this), v); }

HRESULT CJvDataArray::InsertData(int index, IJvData* pData)
{
    // One past the last is allowed and appends: with 3 items 0 to 3 are valid here, but only 0 to
    // 2 in Replace and RemoveAt.
    if (index < 0 || (size_t)index > m_items.size()) return E_INVALIDARG;
    JvValue v;
    HRESULT hr = JvValueAccess::MakeNode(v, pData, this);
    if (FAILED(hr)) return hr;
    try {
        m_items.insert(m_items.begin() + index, static_cast<JvValue&&>(v));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CJvDataArray::SetData(int index, IJvData* pData) { JvValue v; return Replace(index, JvValueAccess::MakeNode(v, pData, this), v); }
HRESULT CJvDataArray::SetString(int index, LPCWSTR value) { JvValue v; return Replace(index, JvValueAccess::MakeText(v, JVDT_STRING, value), v); }
HRESULT CJvDataArray::SetInt(int index, int value) { JvValue v; return Replace(index, JvValueAccess::MakeScalar(v, JVDT_INT, (DWORD)value), v); }

HRESULT CJvDataArray::SetInterface(int index, REFIID riid, IUnknown* pUnk)
{
    JvValue v;
    return Replace(index, JvValueAccess::MakeInterface(v, riid, pUnk), v);
}

HRESULT CJvDataArray::RemoveAt(int index)
{
    if (index < 0 || (size_t)index >= m_items.size()) return E_INVALIDARG;
    // Taken out before the erase, so that its release comes after the gap is closed.
    JvValue old = static_cast<JvValue&&>(m_items[(size_t)index]);
    m_items.erase(m_items.begin() + index);
    return S_OK;
}

HRESULT CJvDataArray::RemoveAll()
{
    // The array is empty before the first item is released, which happens when old goes out of
    // scope; the vector's memory goes with it.
    Items old;
    old.swap(m_items);
    return S_OK;
}

HRESULT CJvDataArray::LoadBinary(DWORD cb, const BYTE* pBytes)
{
    // Null with zero bytes passes on purpose: an empty CJvBuffer answers LoadBuffer with just that
    // pair.
    if (!pBytes && cb) return E_POINTER;
    atl::CComPtr<CJvDataArray> tmp;
    // Attach takes over the one reference Create returned and adds none.
    tmp.Attach(Create());
    if (!tmp) return E_OUTOFMEMORY;
    HRESULT hr = JvDataBinaryIO::LoadArray(pBytes, cb, *tmp);
    // The bytes were read into a separate array, so input that fails to load leaves this one
    // unchanged. After the swap tmp holds the old items and releases them on return.
    if (SUCCEEDED(hr)) Swap(*tmp);
    return hr;
}

HRESULT CJvDataArray::LoadBuffer(IJvBuffer* pBuffer)
{
    if (!pBuffer) return E_POINTER;
    return LoadBinary(pBuffer->GetSize(), pBuffer->GetData());
}
