// IJvTypedValue implementation: a copy of a small binary value; its kind is its size.
#pragma once

#include "jv/JvData.h"

// Declares a reference-counted COM object that owns a copied byte block. Create is the way in,
// since the constructor and destructor are private; it hands over one reference, and the last
// Release deletes the object. Size and kind both come from m_cb.
class CJvTypedValue final : public IJvTypedValue {
public:
    static CJvTypedValue* Create(const void* pv, DWORD cb);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    DWORD STDMETHODCALLTYPE GetKind() override;
    DWORD STDMETHODCALLTYPE GetSize() override;
    const BYTE* STDMETHODCALLTYPE GetBytes() override;
    HRESULT STDMETHODCALLTYPE GetInt(int* pValue) override;
    HRESULT STDMETHODCALLTYPE GetIntPair(int* pFirst, int* pSecond) override;
    HRESULT STDMETHODCALLTYPE GetRect(RECT* pRect) override;

private:
    CJvTypedValue() : m_refs(1), m_p(nullptr), m_cb(0) {}
    ~CJvTypedValue();

    LONG m_refs;
    BYTE* m_p;
    DWORD m_cb;
};
