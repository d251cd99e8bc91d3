// IJvBuffer implementation over one block of the process heap.
#pragma once

#include "jv/JvData.h"

class CJvBuffer final : public IJvBuffer {
public:
    static CJvBuffer* Create();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    DWORD STDMETHODCALLTYPE GetSize() override;
    BYTE* STDMETHODCALLTYPE GetData() override;
    HRESULT STDMETHODCALLTYPE SetSize(DWORD cb) override;
    HRESULT STDMETHODCALLTYPE SetData(const void* pv, DWORD cb) override;
    HRESULT STDMETHODCALLTYPE Append(const void* pv, DWORD cb) override;
    HRESULT STDMETHODCALLTYPE Empty() override;
    HRESULT STDMETHODCALLTYPE Reserve(DWORD cb) override;

    // Hands over a block made with JvHeap::Alloc (the buffer frees it).
    void Adopt(BYTE* p, DWORD cb, DWORD cap);
    // The buffer behind the interface when it is one of this library's, else null (borrowed).
    static CJvBuffer* FromInterface(IJvBuffer* buffer);

private:
    CJvBuffer();
    ~CJvBuffer();

    LONG m_refs;
    BYTE* m_p;
    DWORD m_cb;
    DWORD m_cap;
};
