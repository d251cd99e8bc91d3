/*
 * Creates the library's data objects for callers, copies a field from one node to another by a
 * dotted path, and keeps small structures as binary fields. The create functions pass on the
 * reference that Create gave and report failure by HRESULT. CopyJvDataField finishes its copy
 * before it changes the destination. The Put functions store a structure's raw memory, and the
 * matching Get functions accept only a field of exactly that size.
 */
#include "jv/JvData.h"

#include "atl/ComPtr.h"

#include <string.h>
#include <wchar.h>
#include <string>

#include "CJvBuffer.h"
#include "CJvDataArray.h"
#include "CJvDataNode.h"
#include "CJvTypedValue.h"

namespace Util {
namespace Data {

HRESULT CreateJvData(IJvData** ppData)
{
    if (!ppData) return E_POINTER;
    CJvDataNode* n = CJvDataNode::Create();
    if (!n) return E_OUTOFMEMORY;
    *ppData = n;
    return S_OK;
}

HRESULT CreateJvArray(IJvArray** ppArray)
{
    if (!ppArray) return E_POINTER;
    CJvDataArray* a = CJvDataArray::Create();
    if (!a) return E_OUTOFMEMORY;
    *ppArray = a;
    return S_OK;
}

HRESULT CreateJvBuffer(IJvBuffer** ppBuffer)
{
    if (!ppBuffer) return E_POINTER;
    CJvBuffer* b = CJvBuffer::Create();
    if (!b) return E_OUTOFMEMORY;
    *ppBuffer = b;
    return S_OK;
}

HRESULT CreateJvBuffer(const void* pv, DWORD cb, IJvBuffer** ppBuffer)
{
    if (!ppBuffer) return E_POINTER;
    // Null is refused only with a non-zero count; null with 0 goes on to SetData.
    if (!pv && cb) return E_INVALIDARG;
    atl::CComPtr<CJvBuffer> b;
    b.Attach(CJvBuffer::Create());
    if (!b) return E_OUTOFMEMORY;
    HRESULT hr = b->SetData(pv, cb);
    // Until Detach the smart pointer owns the buffer, so this return releases it.
    if (FAILED(hr)) return hr;
    *ppBuffer = b.Detach();
    return S_OK;
}

HRESULT CreateJvTypedValue(const void* pv, DWORD cb, IJvTypedValue** ppValue)
{
    if (!ppValue) return E_POINTER;
    if (!pv && cb) return E_INVALIDARG;
    CJvTypedValue* v = CJvTypedValue::Create(pv, cb);
    if (!v) return E_OUTOFMEMORY;
    *ppValue = v;
    return S_OK;
}

HRESULT CreateJvEnumValue(int value, IJvTypedValue** ppValue)
{
    return CreateJvTypedValue(&value, sizeof(value), ppValue);
}

HRESULT CreateJvIntPairValue(int first, int second, IJvTypedValue** ppValue)
{
    // The ints lie side by side: an 8-byte value with first at offset 0.
    int pair[2] = {first, second};
    return CreateJvTypedValue(pair, sizeof(pair), ppValue);
}

HRESULT CreateJvObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_JvData) return CLASS_E_CLASSNOTAVAILABLE;
    atl::CComPtr<CJvDataNode> n;
    n.Attach(CJvDataNode::Create());
    if (!n) return E_OUTOFMEMORY;
    // On success the caller holds the reference QueryInterface added; n drops its own on return,
    // which frees the node if the interface was refused.
    return n->QueryInterface(riid, ppv);
}

// ---- copying one field

namespace {

bool IsIndex(const std::wstring& s, size_t* out)
{
    // Nine digits keep the value at 999999999 or below, so it cannot overflow. "12" gives 12 and
    // "007" gives 7; "-1" and "1a" are refused.
    if (s.empty() || s.size() > 9) return false;
    size_t v = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + (size_t)(c - L'0');
    }
    *out = v;
    return true;
}

} // namespace

// For the path "items.2.name" it finds items in the source, takes element 2 of that array, then
// finds name in the node there. A null or empty path means the whole source. Dots always separate
// steps, so a key containing one cannot be reached.
BOOL CopyJvDataField(IJvDataRead* pSource, IJvData* pDest, LPCWSTR path, LPCWSTR destField)
{
    CJvDataNode* src = CJvDataNode::FromInterface(pSource);
    CJvDataNode* dst = CJvDataNode::FromInterface(pDest);
    if (!src || !dst || !destField) return FALSE;
    if (!path) path = L"";
    try {
        JvValue copy;
        if (!*path) {
            // the whole source as a nested node
            atl::CComPtr<CJvDataNode> n;
            n.Attach(CJvDataNode::Create());
            if (!n) return FALSE;
            bool ok = n->CopyContentFrom(*src, 0);
            if (ok) copy.SetNode(n);
            if (!ok) return FALSE;
        } else {
            const CJvDataNode* node = src;
            const CJvDataArray* array = nullptr;
            const JvValue* found = nullptr;
            const wchar_t* p = path;
            for (;;) {
                const wchar_t* dot = wcschr(p, L'.');
                std::wstring step = dot ? std::wstring(p, dot) : std::wstring(p);
                // Exactly one of node and array is set at each step, and it decides whether the
                // step is a key or an index.
                if (node) {
                    found = node->FindN(step.data(), step.size());
                } else {
                    size_t i;
                    found = (IsIndex(step, &i) && i < array->Size()) ? &array->At(i) : nullptr;
                }
                if (!found) return FALSE;
                // The last step may end on a value of any type; those before it must be nodes or
                // arrays.
                if (!dot) break;
                p = dot + 1;
                if (found->type == JVDT_DATA) {
                    node = found->node;
                    array = nullptr;
                } else if (found->type == JVDT_ARRAY) {
                    array = found->array;
                    node = nullptr;
                } else {
                    return FALSE;
                }
            }
            // found points into the source tree, so the copy must be complete before Set, which
            // may change that same tree when source and destination are one node.
            if (!copy.CopyFrom(*found, 0)) return FALSE;
        }
        // A node stored directly in itself would make a tree without end.
        if (copy.type == JVDT_DATA && copy.node == dst) return FALSE;
        return dst->Set(destField, wcslen(destField), static_cast<JvValue&&>(copy)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

// ---- blobs

namespace {
template <class T>
HRESULT GetExact(IJvDataRead* pData, LPCWSTR name, T* out)
{
    if (!pData || !out) return E_POINTER;
    DWORD cb = 0;
    // This call asks only for the size. The value is then read into tmp, so *out keeps its old
    // content on failure.
    HRESULT hr = pData->GetBinary(name, nullptr, 0, &cb);
    if (FAILED(hr)) return hr;
    if (cb != sizeof(T)) return E_FAIL;
    T tmp;
    hr = pData->GetBinary(name, &tmp, sizeof(T), &cb);
    if (FAILED(hr)) return hr;
    *out = tmp;
    return S_OK;
}
} // namespace

HRESULT GetRect(IJvDataRead* pData, LPCWSTR name, RECT* pRect) { return GetExact(pData, name, pRect); }
HRESULT GetPoint(IJvDataRead* pData, LPCWSTR name, POINT* pPoint) { return GetExact(pData, name, pPoint); }
HRESULT GetSize(IJvDataRead* pData, LPCWSTR name, SIZE* pSize) { return GetExact(pData, name, pSize); }

HRESULT PutRect(IJvData* pData, LPCWSTR name, const RECT& rect)
{
    return pData ? pData->PutBinary(name, &rect, sizeof(rect)) : E_POINTER;
}
HRESULT PutPoint(IJvData* pData, LPCWSTR name, const POINT& point)
{
    return pData ? pData->PutBinary(name, &point, sizeof(point)) : E_POINTER;
}
HRESULT PutSize(IJvData* pData, LPCWSTR name, const SIZE& size)
{
    return pData ? pData->PutBinary(name, &size, sizeof(size)) : E_POINTER;
}

} // namespace Data
} // namespace Util
