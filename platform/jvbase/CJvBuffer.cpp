/*
 * Keeps a growable byte block behind a reference-counted COM interface. m_cb bytes are in use out
 * of m_cap allocated; SetData and Append grow through SetSize, which rounds the size up and leaves
 * the allocation to Reserve. Shrinking and emptying only lower m_cb, so the block stays for later
 * use until Adopt replaces it or the last Release frees it.
 */
#include "CJvBuffer.h"

#include <string.h>
#include <new>

#include "JvHeap.h"

namespace {
const DWORD kMaxBuffer = 0x40000000; // 1 GB
}

namespace {
// Answered by this library's buffers alone, with the object itself: lets the library hand one a block.
const IID kIidJvBufferSelf = {0x6b1f2c3e, 0x91d4, 0x4a57, {0x8e, 0x2b, 0x3c, 0x70, 0xd5, 0x19, 0xa4, 0x62}};
}

CJvBuffer* CJvBuffer::Create() { return new (std::nothrow) CJvBuffer(); }

CJvBuffer* CJvBuffer::FromInterface(IJvBuffer* buffer)
{
    void* self = nullptr;
    if (!buffer || FAILED(buffer->QueryInterface(kIidJvBufferSelf, &self)) || !self) return nullptr;
    CJvBuffer* own = static_cast<CJvBuffer*>(self);
    own->Release(); // the caller holds the interface
    return own;
}
CJvBuffer::CJvBuffer() : m_refs(1), m_p(nullptr), m_cb(0), m_cap(0) {}
CJvBuffer::~CJvBuffer() { JvHeap::Free(m_p); }

HRESULT CJvBuffer::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IJvBuffer) {
        *ppv = static_cast<IJvBuffer*>(this);
        AddRef();
        return S_OK;
    }
    // FromInterface casts this pointer straight back to CJvBuffer, so it must be the object
    // itself, not an interface pointer.
    if (riid == kIidJvBufferSelf) {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CJvBuffer::AddRef() { return (ULONG)InterlockedIncrement(&m_refs); }

ULONG CJvBuffer::Release()
{
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return (ULONG)n;
}

DWORD CJvBuffer::GetSize() { return m_cb; }
BYTE* CJvBuffer::GetData() { return m_cb ? m_p : nullptr; }

HRESULT CJvBuffer::Reserve(DWORD cb)
{
    if (cb <= m_cap) return S_OK;
    if (cb > kMaxBuffer) return E_OUTOFMEMORY;
    BYTE* p = (BYTE*)JvHeap::Realloc(m_p, cb);
    if (!p) return E_OUTOFMEMORY;
    m_p = p;
    m_cap = cb;
    return S_OK;
}

HRESULT CJvBuffer::SetSize(DWORD cb)
{
    if (cb > m_cap) {
        DWORD cap = m_cap < 64 ? 64 : m_cap;
        while (cap < cb) cap = cap > kMaxBuffer / 2 ? kMaxBuffer : cap * 2;
        HRESULT hr = Reserve(cap);
        // The doubled size is only a wish: 100 bytes in an empty buffer ask for 128, and if that
        // fails the exact 100 is tried.
        if (FAILED(hr)) hr = Reserve(cb);
        if (FAILED(hr)) return hr;
    }
    // Bytes beyond the old size may be left from earlier, longer content, so growth clears them
    // even when nothing was allocated.
    if (cb > m_cb) memset(m_p + m_cb, 0, cb - m_cb);
    m_cb = cb;
    return S_OK;
}

HRESULT CJvBuffer::SetData(const void* pv, DWORD cb)
{
    if (!pv && cb) return E_INVALIDARG;
    if (cb && pv >= m_p && pv < m_p + m_cb) {
        // a part of our own bytes
        DWORD off = (DWORD)((const BYTE*)pv - m_p);
        // With 10 bytes held and pv at offset 4, at most 6 can be kept.
        if (cb > m_cb - off) return E_INVALIDARG;
        memmove(m_p, pv, cb);
        m_cb = cb;
        return S_OK;
    }
    // The old content is given up here, so a failed SetSize leaves the buffer empty.
    m_cb = 0;
    HRESULT hr = SetSize(cb);
    if (FAILED(hr)) return hr;
    if (cb) memcpy(m_p, pv, cb);
    return S_OK;
}

HRESULT CJvBuffer::Append(const void* pv, DWORD cb)
{
    if (!cb) return S_OK;
    if (!pv) return E_INVALIDARG;
    if (cb > kMaxBuffer - m_cb) return E_OUTOFMEMORY;
    if (pv >= m_p && pv < m_p + m_cap) return E_INVALIDARG; // would move under our feet
    DWORD old = m_cb;
    HRESULT hr = SetSize(old + cb);
    if (FAILED(hr)) return hr;
    memcpy(m_p + old, pv, cb);
    return S_OK;
}

HRESULT CJvBuffer::Empty()
{
    m_cb = 0;
    return S_OK;
}

void CJvBuffer::Adopt(BYTE* p, DWORD cb, DWORD cap)
{
    JvHeap::Free(m_p);
    m_p = p;
    m_cb = cb;
    m_cap = cap;
}
