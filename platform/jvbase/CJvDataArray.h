// IJvArray implementation: an ordered list of typed values.
#pragma once

#include <vector>

#include "common/SmallBlocks.h"
#include "JvValue.h"

// Items are found by position and carry their own type, so one array can mix kinds. The COM
// methods check the index themselves, while At leaves that to its caller. Only the reference count
// is changed atomically; the list has no lock, so threads that share an array must take turns.
class CJvDataArray final : public IJvArray {
public:
    // The caller gets the object's first reference, or null when memory runs out.
    static CJvDataArray* Create();
    // Small blocks of this module, as a node's (CJvDataNode.h).
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return SmallBlocks::Alloc(bytes); }
    // Pairs with the new above: C++ calls it if the constructor throws. As only the nothrow form
    // of new is declared, a plain new of this class does not compile.
    static void operator delete(void* block, const std::nothrow_t&) noexcept { SmallBlocks::Free(block); }
    // Used by the delete in Release, so the block returns to the allocator it came from.
    static void operator delete(void* block) noexcept { SmallBlocks::Free(block); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IJvArrayRead
    int STDMETHODCALLTYPE GetCount() override;
    HRESULT STDMETHODCALLTYPE GetType(int index, DWORD* pType) override;
    HRESULT STDMETHODCALLTYPE GetBOOL(int index, BOOL* pValue) override;
    HRESULT STDMETHODCALLTYPE GetInt(int index, int* pValue) override;
    HRESULT STDMETHODCALLTYPE GetDWORD(int index, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE GetDouble(int index, double* pValue) override;
    HRESULT STDMETHODCALLTYPE GetGUID(int index, GUID* pValue) override;
    HRESULT STDMETHODCALLTYPE GetString(int index, BSTR* pValue) override;
    HRESULT STDMETHODCALLTYPE GetStringRef(int index, LPCWSTR* ppValue, int* pLength) override;
    HRESULT STDMETHODCALLTYPE GetBuffer(int index, IJvBuffer** ppBuffer, DWORD* pFlags) override;
    HRESULT STDMETHODCALLTYPE GetInterface(int index, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetData(int index, IJvData** ppData) override;
    HRESULT STDMETHODCALLTYPE GetArray(int index, IJvArray** ppArray) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IJvArray* pDest) override;
    HRESULT STDMETHODCALLTYPE SaveBinary(IJvBuffer* pOut) override;

    // IJvArray
    HRESULT STDMETHODCALLTYPE AddBOOL(BOOL value) override;
    HRESULT STDMETHODCALLTYPE AddInt(int value) override;
    HRESULT STDMETHODCALLTYPE AddDWORD(DWORD value) override;
    HRESULT STDMETHODCALLTYPE AddDouble(double value) override;
    HRESULT STDMETHODCALLTYPE AddGUID(REFGUID value) override;
    HRESULT STDMETHODCALLTYPE AddString(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE AddBinary(const void* pv, DWORD cb) override;
    HRESULT STDMETHODCALLTYPE AddInterface(REFIID riid, IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE AddData(IJvData* pData) override;
    HRESULT STDMETHODCALLTYPE AddArray(IJvArray* pArray) override;
    HRESULT STDMETHODCALLTYPE InsertData(int index, IJvData* pData) override;
    HRESULT STDMETHODCALLTYPE SetData(int index, IJvData* pData) override;
    HRESULT STDMETHODCALLTYPE SetString(int index, LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE SetInt(int index, int value) override;
    HRESULT STDMETHODCALLTYPE SetInterface(int index, REFIID riid, IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE RemoveAt(int index) override;
    HRESULT STDMETHODCALLTYPE RemoveAll() override;
    HRESULT STDMETHODCALLTYPE LoadBinary(DWORD cb, const BYTE* pBytes) override;
    HRESULT STDMETHODCALLTYPE LoadBuffer(IJvBuffer* pBuffer) override;

    // Inside the library
    size_t Size() const { return m_items.size(); }
    // Unchecked: i must be below Size(). The reference is good only until the list changes.
    const JvValue& At(size_t i) const { return m_items[i]; }
    bool Append(JvValue&& v);
    bool AppendCopiesOf(const CJvDataArray& src, int depth);
    void Reserve(size_t n);
    // Reference counts and module tags stay with their objects, so pointers held to either array
    // remain valid.
    void Swap(CJvDataArray& other) { m_items.swap(other.m_items); }
    // Borrowed pointer, or null for an object another module made.
    static CJvDataArray* FromInterface(IUnknown* p);

private:
    CJvDataArray();
    // Private, so that outside code can't delete an array that others still hold; Release does it
    // at zero.
    ~CJvDataArray();
    const JvValue* Item(int index) const;
    // Append / replace with (move in) a value a JvValueAccess::Make* call filled, or return the error it made.
    HRESULT AddValue(HRESULT made, JvValue& v);
    // An error in made is returned first, then a bad index; in both cases the list is unchanged.
    HRESULT Replace(int index, HRESULT made, JvValue& v);

    LONG m_refs;
    // Address of g_moduleTag in the module that built the object.
    const void* m_module;   // identifies this module's copy of the class
    using Items = std::vector<JvValue, SmallBlocks::Allocator<JvValue>>;
    Items m_items;
};
